// Graphics: the one object everything draws through. A Graphics binds a
// target (a Window, a Control of a Window, a Bitmap or an Image) to a drawing
// state (colour, font, line width, clip, origin) and to four drawing slots.
// Shapes, text layout, widgets and the game are written once against the
// slots and work unchanged on every target.
#pragma once
#include <cstdint>

#include "colour.h"
#include "geometry.h"

struct App;
struct Window;
struct Bitmap;
struct Control;
struct Font;
struct Image;
struct Region;
struct GraphicsHost;
enum class host_device : uint32_t;

// Text flags.
constexpr uint32_t GR_TEXT_RTL = 0x80;  // x is the right end; glyphs advance leftwards
constexpr uint32_t GR_TEXT_LTR = 0x40;

struct Graphics;

// The four slots. Each returns 1 on success and 0 when it cannot draw at all;
// drawing that is merely clipped away still returns 1.
// Copies the w x h rectangle at (sx, sy) of src to (dx, dy) of dst. A negative
// w or h moves the source corner left or up by that much; dst's clip alone
// limits the result, and source pixels outside the source's area are skipped.
using GrCopyArea = int (*)(Graphics *dst, int32_t dx, int32_t dy, Graphics *src, int32_t sx,
                           int32_t sy, int32_t w, int32_t h);
// Fills the rectangle with the colour; negative sizes move the corner.
using GrFillRect = int (*)(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h);
// Draws length bytes of UTF-8 text with (x, y) the line's top-left corner
// (top-right with GR_TEXT_RTL); the line is the font's height tall.
using GrDrawText = int (*)(Graphics *g, int32_t x, int32_t y, const char *text, int32_t length);
// Draws the line between the points, both ends included, line_width thick.
using GrDrawLine = int (*)(Graphics *g, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

struct Graphics {
  Colour colour;        // current drawing colour
  int32_t pixel;        // value written for colour: palette index or host colour
  Font *font;           // current font; none means the App's default font
  int32_t line_width;   // thickness of lines in pixels
  uint32_t text_flags;  // GR_TEXT_*
  int32_t xor_mode;     // non-zero while drawing combines by exclusive or (host targets)
  App *app;             // the App of the target; none for images
  Window *window;       // target Window (also set for control Graphics)
  Bitmap *bitmap;       // target Bitmap
  Control *control;     // the Control being drawn
  Image *image;         // target Image
  Rect bounds;          // drawable area in the Graphics' own coordinates
  Region *clip;         // owned; in target coordinates; none clips to bounds
  int32_t origin_x, origin_y;  // added to every coordinate a caller passes
  GrCopyArea copy_area;
  GrFillRect fill_rect;
  GrDrawText draw_text;
  GrDrawLine draw_line;
  GraphicsHost *host;   // the back end's record (kind 0 for images)
};

// Construction. Every Graphics starts with colour black, line width 1, no
// exclusive-or and no text flags.

// A Graphics for the paint handling of a Window on the device it hands in
// (the device is not released here).
Graphics *gr_new_paint(Window *window, host_device device);
// A Graphics on the Window's client area.
Graphics *gr_new_window(Window *window);
// A Graphics on a Control: origin at the Control's place in its Window,
// clipped to its visible region.
Graphics *gr_new_control(Control *control);
// A Graphics on a Bitmap; drawing into it makes the touched area opaque.
Graphics *gr_new_bitmap(Bitmap *bitmap);
// A Graphics on an Image (the software renderer).
Graphics *gr_new_image(Image *image);
// Gives back the host resources and frees the Graphics; never the target or the font.
void gr_del(Graphics *g);

// State.

// Sets the drawing colour and returns it.
Colour gr_set_colour(Graphics *g, Colour colour);
// Selects a colour by palette index.
void gr_set_colour_index(Graphics *g, int32_t index);
// Exclusive-or drawing with base: colour c over pixel d gives d ^ c ^ base,
// so drawing twice restores the pixels. Host targets only.
void gr_set_xor(Graphics *g, Colour base);
// Back to plain drawing; set a colour right after.
void gr_set_copy(Graphics *g);
// Sets the line width and returns it.
int32_t gr_set_line_width(Graphics *g, int32_t n);
// Sets the text flags and returns them.
uint32_t gr_set_text_flags(Graphics *g, uint32_t flags);
// Sets the font (not owned).
void gr_set_font(Graphics *g, Font *font);
// Sets the App's default font.
void gr_set_default_font(Graphics *g);
// Clips to the rectangle (Graphics coordinates), within what the target allows.
void gr_set_clip_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h);
// Clips to a copy of the region, or with none to the whole target, within
// what the target allows (visible region of a Control, open part of a Window,
// the area being painted).
void gr_set_clip_region(Graphics *g, const Region *region);

// The rectangles drawing through g is limited to (target coordinates): the
// clip's rectangles, or the single rectangle bounds without a clip. Returns
// their number and points *rects at them.
int32_t gr_clip_rects(const Graphics *g, const Rect **rects);
// Puts banded clip rectangles in the order a copy inside one picture that
// moves pixels by (mx, my) must take them, so that no rectangle reads what
// an earlier one has already written: the bands against the vertical move,
// the rectangles of a band against the horizontal move.
void gr_order_for_move(Rect *rects, int32_t count, int32_t mx, int32_t my);

// The run-slice line: the line from (x1, y1) to (x2, y2) as runs drawn with
// g's fill_rect, each line_width thick (to the right of steep lines, below
// shallow ones). The draw_line slot of images and bitmaps.
int gr_line_runs(Graphics *g, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
