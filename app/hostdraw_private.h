// Private to the toolkit library: the host record of a Graphics and the
// drawing slots on host targets (windows, controls, bitmaps).
#pragma once
#include "graphics.h"
#include "host.h"

// Kinds of host record.
enum : int {
  GR_KIND_IMAGE = 0,   // no device
  GR_KIND_PAINT = 1,   // device of the paint handling, not released here
  GR_KIND_WINDOW = 2,  // window device, given back at deletion
  GR_KIND_MEMORY = 3,  // memory device, deleted at deletion
};

struct GraphicsHost {
  int kind;
  host_device device;
  host_brush saved_brush;     // the device's own brush, first time one was selected
  host_brush brush;           // current brush of the colour
  host_pen saved_pen;
  host_pen pen;
  host_picture saved_picture; // what the memory device held before the Bitmap's picture
  host_palette saved_palette; // what the device held before the Window's palette
  Colour xor_colour;          // base of exclusive-or mode
};

// The host colour for the red, green and blue bytes of a Colour.
inline host_colour host_colour_of(Colour c) {
  return host_rgb(unsigned(colour_r(c)), unsigned(colour_g(c)), unsigned(colour_b(c)));
}

// Copies onto windows, controls and bitmaps.
int hostdraw_copy_area(Graphics *dst, int32_t dx, int32_t dy, Graphics *src, int32_t sx, int32_t sy,
                       int32_t w, int32_t h);
// The slots on windows and controls.
int hostdraw_window_fill_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h);
int hostdraw_window_draw_line(Graphics *g, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The slots on bitmaps (lines are the run-slice line, gr_line_runs).
int hostdraw_bitmap_fill_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h);
// Text on both (the bitmap's mask is kept when there is one).
int hostdraw_draw_text(Graphics *g, int32_t x, int32_t y, const char *text, int32_t length);

// Clips a segment to the rectangle in place, keeping the clipped ends on the
// pixels of the unclipped line; 1 when something remains.
int hostdraw_clip_line(Rect r, int32_t *x1, int32_t *y1, int32_t *x2, int32_t *y2);
