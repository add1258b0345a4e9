// Graphics: the Image constructor, the state operations for every target
// (the host side lives in app/), deletion, and the run-slice line.
#include "graphics.h"

#include <algorithm>
#include <cstdlib>

#include "font.h"
#include "grhost_private.h"
#include "image.h"
#include "mem.h"
#include "region.h"
#include "render_private.h"

// Holds the drawing state and sends drawing to one of two kinds of target, chosen by whether
// g->image is set. For an image the state is kept here and drawing goes through the render
// functions; otherwise changes of colour, font and clip are also passed to the gr_host functions.
// Drawing calls go through function pointers in the record, so gr_line_runs can build a line from
// fill_rect runs without knowing the target.
static bool is_image_target(const Graphics *g) { return g->image != nullptr; }

Graphics *gr_new_image(Image *image) {
  if (!image) return nullptr;
  Graphics *g = static_cast<Graphics *>(mem_alloc_zero(sizeof(Graphics)));
  g->image = image;
  g->bounds = image_rect(image);
  g->line_width = 1;
  g->colour = colour_rgb(0, 0, 0);
  // With a palette, pixel holds an index and has to follow the colour.
  g->pixel = image->palette_count > 0 ? image_nearest_index(image, g->colour) : 0;
  g->copy_area = render_copy_area;
  g->fill_rect = render_fill_rect;
  g->draw_text = render_draw_text;
  g->draw_line = gr_line_runs;
  // The record belongs to g and is freed in gr_del; the image is only borrowed.
  g->host = gr_host_image_record();
  return g;
}

void gr_del(Graphics *g) {
  if (!g) return;
  // The host side is released first, while g->host and the clip still exist.
  gr_host_release(g);
  region_free(g->clip);
  mem_free(g->host);
  mem_free(g);
}

Colour gr_set_colour(Graphics *g, Colour colour) {
  if (is_image_target(g)) {
    if (g->image->palette_count > 0) g->pixel = image_nearest_index(g->image, colour);
    g->colour = colour;
  } else {
    gr_host_set_colour(g, colour);
    g->colour = colour;
  }
  return colour;
}

void gr_set_colour_index(Graphics *g, int32_t index) {
  if (is_image_target(g)) {
    // An index outside the palette, or an image without one, leaves the colour as it was. A valid
    // index is stored directly, with no nearest-colour search.
    if (g->image->palette_count > 0 && index >= 0 && index < g->image->palette_count) {
      g->colour = g->image->palette[index];
      g->pixel = index;
    }
    return;
  }
  gr_host_set_colour_index(g, index);
}

void gr_set_xor(Graphics *g, Colour base) {
  if (!is_image_target(g)) gr_host_set_xor_base(g, base);
  g->xor_mode = 1;
  // Sets the same colour again so that it is applied with the xor base and mode in place.
  gr_set_colour(g, g->colour);
}

void gr_set_copy(Graphics *g) { g->xor_mode = 0; }

int32_t gr_set_line_width(Graphics *g, int32_t n) {
  g->line_width = n;
  return n;
}

uint32_t gr_set_text_flags(Graphics *g, uint32_t flags) {
  g->text_flags = flags;
  return flags;
}

void gr_set_font(Graphics *g, Font *font) {
  // Stored before the host call, which is given only g.
  g->font = font;
  if (!is_image_target(g)) gr_host_select_font(g);
}

void gr_set_default_font(Graphics *g) {
  // Without an App nobody would own the Font: the font stays none and text
  // takes the default font for each call.
  if (!g->app) {
    gr_set_font(g, nullptr);
    return;
  }
  gr_set_font(g, font_default(g->app));
}

void gr_set_clip_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h) {
  Region *r = region_create_rect(x, y, w, h);
  gr_set_clip_region(g, r);
  // gr_set_clip_region works on a duplicate, so the temporary region can go.
  region_free(r);
}

void gr_set_clip_region(Graphics *g, const Region *region) {
  Rect area = is_image_target(g) ? image_rect(g->image) : gr_host_area(g);
  region_free(g->clip);
  // No region means the whole target. Either way the clip is then limited to the target's area.
  Region *clip = region ? region_duplicate(region) : region_create_rect(area.x, area.y, area.width, area.height);
  if (is_image_target(g))
    region_intersect_rect(clip, area.x, area.y, area.width, area.height, clip);
  else
    gr_host_limit_clip(g, clip);
  g->clip = clip;
}

int32_t gr_clip_rects(const Graphics *g, const Rect **rects) {
  if (g->clip) {
    *rects = g->clip->rects;
    // The rectangles belong to the clip and are valid only until it is replaced. An empty clip
    // gives 0, unlike no clip, which gives the bounds as one rectangle.
    return g->clip->count;
  }
  *rects = &g->bounds;
  return 1;
}

// Orders the parts of an overlapping move so that none is overwritten before it is copied. Moving
// down by 10, the band at y = 10 goes before the band at y = 0, which lands on it; within a row
// the same holds for x.
void gr_order_for_move(Rect *rects, int32_t count, int32_t mx, int32_t my) {
  std::sort(rects, rects + count, [mx, my](const Rect &a, const Rect &b) {
    if (a.y != b.y) return my > 0 ? a.y > b.y : a.y < b.y;
    return mx > 0 ? a.x > b.x : a.x < b.x;
  });
}

// One run of a line, line_width thick across it.
static int run(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h) { return g->fill_rect(g, x, y, w, h); }

int gr_line_runs(Graphics *g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t n = g->line_width;
  // Swapping the ends makes y grow in every case, leaving only the direction of x to step.
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int32_t step = x2 >= x1 ? 1 : -1;
  const int32_t dx = std::abs(x2 - x1), dy = y2 - y1;
  // Both ends belong to the line, hence the + 1. A single point also ends here, n wide and 1 high.
  if (dx == 0) return run(g, x1, y1, n, dy + 1);
  if (dy == 0) return run(g, std::min(x1, x2), y1, dx + 1, n);
  int ok = 1;
  int32_t x = x1, y = y1;
  if (dx == dy) {
    for (int32_t i = 0; i <= dx; i++, x += step, y++) ok &= run(g, x, y, n, 1);
    return ok;
  }
  const int32_t along = std::max(dx, dy), across = std::min(dx, dy);
  // From (0, 0) to (10, 3): whole = 3, rem = 1, error = -2, first = last = 2. The middle runs are
  // 3 and 4 long, and 2 + 3 + 4 + 2 = 11 pixels, which is dx + 1.
  const int32_t whole = along / across, rem = along % across;
  const int32_t adjust_up = 2 * rem, adjust_down = 2 * across;
  int32_t error = rem - 2 * across + ((whole & 1) ? across : 0);
  int32_t first = whole / 2 + 1, last = whole / 2 + 1;
  // An even whole without remainder would give one pixel too many: 8 by 2 needs 2 + 4 + 3 = 9.
  if (adjust_up == 0 && (whole & 1) == 0) first--;
  if (dy > dx) {
    // Steep: vertical runs, one per column.
    auto vertical = [&](int32_t len) {
      ok &= run(g, x, y, n, len);
      x += step;
      y += len;
    };
    vertical(first);
    for (int32_t i = 0; i < across - 1; i++) {
      error += adjust_up;
      int32_t len = whole;
      if (error > 0) {
        len++;
        error -= adjust_down;
      }
      vertical(len);
    }
    ok &= run(g, x, y, n, last);
    return ok;
  }
  // Shallow: horizontal runs, one per row. Going left, a run of length len
  // covers the len pixels ending at x for the first run and the len pixels
  // before x afterwards, so that the runs stay contiguous.
  auto horizontal = [&](int32_t len, bool first_run) {
    if (step > 0) {
      ok &= run(g, x, y, len, n);
      x += len;
    } else {
      // From x = 10, a first run of 2 covers 9 and 10 and leaves x at 9; a next run of 3 covers 6
      // to 8.
      int32_t left = first_run ? x - len + 1 : x - len;
      ok &= run(g, left, y, len, n);
      x = left;
    }
    y++;
  };
  horizontal(first, true);
  for (int32_t i = 0; i < across - 1; i++) {
    error += adjust_up;
    int32_t len = whole;
    if (error > 0) {
      len++;
      error -= adjust_down;
    }
    horizontal(len, false);
  }
  // Going left, x is already drawn, so the last run ends just before it.
  if (step > 0)
    ok &= run(g, x, y, last, n);
  else
    ok &= run(g, x - last, y, last, n);
  return ok;
}
