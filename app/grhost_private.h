// Private to the toolkit library: the host side of the Graphics state
// operations, called by the target-independent parts in toolkit/graphics.cpp
// for Graphics whose target is a Window, a Control or a Bitmap.
#pragma once
#include "graphics.h"

// A zeroed host record of kind 0 (an image target, no device).
GraphicsHost *gr_host_image_record();
// Brush and pen of the colour (combined with the exclusive-or base in
// exclusive-or mode) selected into the device; sets pixel.
void gr_host_set_colour(Graphics *g, Colour colour);
// Brush and pen of the palette-index colour; sets pixel.
void gr_host_set_colour_index(Graphics *g, int32_t index);
// Remembers the exclusive-or base colour.
void gr_host_set_xor_base(Graphics *g, Colour base);
// Selects the Graphics' font into its device when it is a host font.
void gr_host_select_font(Graphics *g);
// Cuts clip (target coordinates) down to what the target allows.
void gr_host_limit_clip(Graphics *g, Region *clip);
// The target's own rectangle (control, window or bitmap area).
Rect gr_host_area(const Graphics *g);
// Gives back brushes, pens, pictures, palettes and the device.
void gr_host_release(Graphics *g);
// The ink of length bytes of UTF-8 text in a host font: *width x *height
// bytes, 1 for ink and 0 for background, rows top to bottom (free with
// mem_free). None when the Font is not a host font or the text is empty.
uint8_t *gr_host_text_ink(const Font *font, const char *text, int32_t length, int32_t *width,
                          int32_t *height);
