// Graphics on host targets: construction on Windows, Controls and Bitmaps,
// the host side of the state operations, and deletion.
#include <cstring>

#include "bitmap.h"
#include "control.h"
#include "font.h"
#include "grhost_private.h"
#include "hostdraw_private.h"
#include "image.h"
#include "mem.h"
#include "region.h"
#include "utf8.h"
#include "window.h"

// Builds a Graphics on a paint device, a window, a control or a bitmap, turns its colour, font and
// clip into host state, and undoes that at release. The constructors start from a zeroed record,
// set target, bounds and drawing slots, and end in finish, which gives the first colour and,
// except for bitmaps, a clip. What the device held before is kept in GraphicsHost, so that
// gr_host_release can put it back before the brush, pen and device go. The record's kind decides
// what becomes of the device.
static bool has_window_palette(const Window *w) { return w && w->host_part.palette != host_palette{}; }

// A zeroed Graphics with a host record of the kind on the device.
static Graphics *new_host_graphics(int kind, host_device device) {
  // Zeroed handles count as "nothing selected yet"; select_brush_and_pen and gr_host_release both
  // test for that.
  Graphics *g = static_cast<Graphics *>(mem_alloc_zero(sizeof(Graphics)));
  g->host = static_cast<GraphicsHost *>(mem_alloc_zero(sizeof(GraphicsHost)));
  g->host->kind = kind;
  g->host->device = device;
  g->line_width = 1;
  return g;
}

static void select_window_palette(Graphics *g, const Window *w) {
  if (!has_window_palette(w) || g->host->device == host_device{}) return;
  g->host->saved_palette = host_select_palette(g->host->device, w->host_part.palette, 0);
  host_realize_palette(g->host->device);
}

static void use_window_slots(Graphics *g) {
  g->copy_area = hostdraw_copy_area;
  g->fill_rect = hostdraw_window_fill_rect;
  g->draw_text = hostdraw_draw_text;
  g->draw_line = hostdraw_window_draw_line;
}

// The state every host Graphics starts with: black brush and pen, the
// clip of the target.
static Graphics *finish(Graphics *g, bool clipped) {
  gr_set_colour(g, colour_rgb(0, 0, 0));
  // A bitmap starts with no clip, which lets hostdraw recognise a fill of the whole bitmap and
  // drop its mask.
  if (clipped) gr_set_clip_region(g, nullptr);
  return g;
}

// The device stays the caller's: release restores its brush and pen but does not give it back. The
// window's palette is not selected here.
Graphics *gr_new_paint(Window *window, host_device device) {
  Graphics *g = new_host_graphics(GR_KIND_PAINT, device);
  g->window = window;
  g->app = window->app;
  g->bounds = win_area(window);
  use_window_slots(g);
  return finish(g, true);
}

Graphics *gr_new_window(Window *window) {
  Graphics *g = new_host_graphics(GR_KIND_WINDOW, host_window_device(window->host_part.window));
  g->window = window;
  g->app = window->app;
  g->bounds = win_area(window);
  select_window_palette(g, window);
  use_window_slots(g);
  return finish(g, true);
}

Graphics *gr_new_control(Control *control) {
  Window *window = control_window(control);
  // A control without a window gets no device and no App; release then has no window device to
  // give back.
  host_device dev = window ? host_window_device(window->host_part.window) : host_device{};
  Graphics *g = new_host_graphics(GR_KIND_WINDOW, dev);
  g->window = window;
  g->control = control;
  g->app = window ? window->app : nullptr;
  // The drawing slots add this origin: with the control at (30, 40), a fill at (5, 5) lands at
  // (35, 45) in the window's device.
  g->origin_x = control->abs_x;
  g->origin_y = control->abs_y;
  g->bounds = control_area(control);
  select_window_palette(g, window);
  use_window_slots(g);
  return finish(g, true);
}

Graphics *gr_new_bitmap(Bitmap *bitmap) {
  Graphics *g = new_host_graphics(GR_KIND_MEMORY, host_memory_device(host_device{}));
  g->bitmap = bitmap;
  g->app = bitmap->window ? bitmap->window->app : nullptr;
  g->bounds = bitmap_area(bitmap);
  // The bitmap's picture stays selected until release, so delete the Graphics before the Bitmap.
  if (g->host->device != host_device{})
    g->host->saved_picture = host_select_picture(g->host->device, bitmap->host_part.picture);
  select_window_palette(g, bitmap->window);
  g->copy_area = hostdraw_copy_area;
  g->fill_rect = hostdraw_bitmap_fill_rect;
  g->draw_text = hostdraw_draw_text;
  g->draw_line = gr_line_runs;
  return finish(g, false);
}

GraphicsHost *gr_host_image_record() {
  return static_cast<GraphicsHost *>(mem_alloc_zero(sizeof(GraphicsHost)));
}

// Replaces the device's brush and pen by new ones of the host colour.
static void select_brush_and_pen(Graphics *g, host_colour c) {
  GraphicsHost *h = g->host;
  g->pixel = int32_t(c);
  host_brush brush = host_brush_create(c);
  host_pen pen = host_pen_create(c);
  host_brush old_brush = host_select_brush(h->device, brush);
  host_pen old_pen = host_select_pen(h->device, pen);
  // Only the first call gets the device's own brush and pen back. Later calls get the previous
  // colour's pair, which can be deleted now that the new pair has replaced it in the device.
  if (h->brush == host_brush{}) {
    h->saved_brush = old_brush;
    h->saved_pen = old_pen;
  } else {
    host_brush_delete(h->brush);
    host_pen_delete(h->pen);
  }
  h->brush = brush;
  h->pen = pen;
}

void gr_host_set_colour(Graphics *g, Colour colour) {
  unsigned r = unsigned(colour_r(colour)), gr = unsigned(colour_g(colour)), b = unsigned(colour_b(colour));
  // Drawing then swaps base and colour. With base white and colour (255, 0, 0) the brush is (0,
  // 255, 255): a white pixel turns red, and a second pass turns it white again.
  if (g->xor_mode) {
    const Colour base = g->host->xor_colour;
    r ^= unsigned(colour_r(base));
    gr ^= unsigned(colour_g(base));
    b ^= unsigned(colour_b(base));
  }
  select_brush_and_pen(g, host_rgb(r, gr, b));
}

void gr_host_set_colour_index(Graphics *g, int32_t index) {
  select_brush_and_pen(g, host_palette_index(unsigned(index)));
}

// The current brush keeps its old mix until the colour is set again; copies read the new base at
// once.
void gr_host_set_xor_base(Graphics *g, Colour base) { g->host->xor_colour = base; }

void gr_host_select_font(Graphics *g) {
  // Other fonts are drawn by font_draw_bitmap_text, without the device's font.
  if (g->host->device == host_device{} || !g->font || !(g->font->style & FONT_HOST)) return;
  host_select_font(g->host->device, g->font->host_part);
}

Rect gr_host_area(const Graphics *g) {
  // The control is tested first because its Graphics usually has a window too.
  if (g->control) return control_area(g->control);
  if (g->window) return win_area(g->window);
  if (g->bitmap) return bitmap_area(g->bitmap);
  return rect_set(0, 0, 0, 0);
}

void gr_host_limit_clip(Graphics *g, Region *clip) {
  const Rect area = gr_host_area(g);
  const Window *w = g->window;
  if (g->control) {
    // Clip moves to device coordinates before it is cut, as the rectangle and regions below are
    // placed there. For a 100 x 20 control at (30, 40), a clip of (0, 0, 100, 20) becomes (30, 40,
    // 100, 20).
    region_offset(clip, g->origin_x, g->origin_y);
    if (g->control->visible_region)
      region_intersect(clip, g->control->visible_region, clip);
    else
      region_intersect_rect(clip, g->control->abs_x, g->control->abs_y, area.width, area.height, clip);
    if (w && w->paint_region) region_intersect(clip, w->paint_region, clip);
  } else if (w) {
    if (w->open_region)
      region_intersect(clip, w->open_region, clip);
    else
      region_intersect_rect(clip, area.x, area.y, area.width, area.height, clip);
    if (w->paint_region) region_intersect(clip, w->paint_region, clip);
  } else {
    region_intersect_rect(clip, area.x, area.y, area.width, area.height, clip);
  }
}

void gr_host_release(Graphics *g) {
  GraphicsHost *h = g->host;
  if (!h || h->kind == GR_KIND_IMAGE) return;
  host_device dev = h->device;
  // Each saved object is selected back before ours is deleted, so nothing is deleted while in use.
  // The handles are not cleared, so call this once per Graphics.
  if (h->brush != host_brush{}) {
    host_select_brush(dev, h->saved_brush);
    host_brush_delete(h->brush);
    host_select_pen(dev, h->saved_pen);
    host_pen_delete(h->pen);
  }
  // A memory device lets go of the bitmap's picture even when no earlier picture was saved.
  if (h->saved_picture != host_picture{} || h->kind == GR_KIND_MEMORY) host_select_picture(dev, h->saved_picture);
  if (h->saved_palette != host_palette{}) host_select_palette(dev, h->saved_palette, 0);
  if (h->kind == GR_KIND_WINDOW && g->window)
    host_release_device(g->window->host_part.window, dev);
  else if (h->kind == GR_KIND_MEMORY)
    host_delete_device(dev);
}

uint8_t *gr_host_text_ink(const Font *font, const char *text, int32_t length, int32_t *width,
                          int32_t *height) {
  // On every path that returns null, *width and *height are left untouched.
  if (!font || !(font->style & FONT_HOST) || !text || length <= 0) return nullptr;
  char *bytes = nullptr;
  long n = length;
  if (!utf8_is_ascii(text, length)) {
    // n becomes the converted byte count, which can differ from the UTF-8 length.
    bytes = utf8_to_bytes(text, &n);
    text = bytes;
  }
  int32_t w = 0, h = 0;
  uint8_t *ink = nullptr;
  host_text_extent(font->host_part, text, int(n), &w, &h);
  host_picture pic = w > 0 && h > 0 ? host_picture_create(w, h, 32) : host_picture{};
  host_device dev = pic != host_picture{} ? host_memory_device(host_device{}) : host_device{};
  if (dev != host_device{}) {
    // White on the picture's black, read back as ink where it is bright.
    host_select_picture(dev, pic);
    host_select_font(dev, font->host_part);
    host_set_text_colour(dev, host_rgb(255, 255, 255));
    host_text_out(dev, 0, 0, text, int(n));
    int stride = 0;
    const uint8_t *data = static_cast<const uint8_t *>(host_picture_data(pic, &stride));
    ink = static_cast<uint8_t *>(mem_alloc(int64_t(w) * int64_t(h)));
    for (int32_t y = 0; y < h; y++) {
      const uint32_t *row = reinterpret_cast<const uint32_t *>(data + size_t(y) * size_t(stride));
      // One colour byte serves as brightness, so smoothed edges are cut at half: 128 counts as
      // ink, 127 as background.
      for (int32_t x = 0; x < w; x++) ink[size_t(y) * size_t(w) + size_t(x)] = ((row[x] >> 8) & 255) >= 128;
    }
    // The picture must leave the device before it is deleted below.
    host_select_picture(dev, host_picture{});
    host_delete_device(dev);
    *width = w;
    *height = h;
  }
  if (pic != host_picture{}) host_picture_delete(pic);
  string_free(bytes);
  return ink;
}
