// The software renderer: the four drawing slots on Images.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "font.h"
#include "graphics.h"
#include "grhost_private.h"
#include "image.h"
#include "mem.h"
#include "region.h"
#include "render_private.h"

struct ClipRects {
  const Rect *rects;
  int32_t count;
};

static ClipRects clip_rects(const Graphics *g) {
  ClipRects cr;
  cr.count = gr_clip_rects(g, &cr.rects);
  return cr;
}

static bool has_area(Rect r) { return r.width > 0 && r.height > 0; }

// (a - b) * t / 256 truncated toward zero, added to b: byte k of a blend.
static inline uint32_t blend_byte(uint32_t keep, uint32_t over, uint32_t t) {
  int32_t prod = (int32_t(keep) - int32_t(over)) * int32_t(t);
  if (prod < 0) prod += 255;
  return uint32_t(int32_t(over) + (prod >> 8)) & 255u;
}

// Two bytes of a pixel (in the low bytes of its two 16-bit halves) blended:
// over * (256 - t) + keep * t, plus 255 where keep < over so that the shift
// truncates toward zero, fits each half exactly.
static inline uint32_t blend_pair(uint32_t keep, uint32_t over, uint32_t t) {
  const uint32_t below = ((over + 0x00FF00FFu - keep) >> 8) & 0x00010001u;
  return ((over * (256 - t) + keep * t + below * 255) >> 8) & 0x00FF00FFu;
}

// over laid on keep at transparency t: each byte k becomes
// over_k + (keep_k - over_k) * t / 256, truncated toward zero.
static inline Colour blend(Colour keep, Colour over, uint32_t t) {
  return blend_pair(keep & 0x00FF00FFu, over & 0x00FF00FFu, t) |
         blend_pair((keep >> 8) & 0x00FF00FFu, (over >> 8) & 0x00FF00FFu, t) << 8;
}

// Sixteen bytes of pixels, stored whole.
typedef uint32_t Pixels4 __attribute__((vector_size(16), aligned(4)));

// n pixels of one colour. Whole 16-byte stores, four at a time, keep the
// fill near the speed of the memory.
static void fill_row_32(Colour *p, int32_t n, Colour c) {
  const Pixels4 v = {c, c, c, c};
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    *reinterpret_cast<Pixels4 *>(p + i) = v;
    *reinterpret_cast<Pixels4 *>(p + i + 4) = v;
    *reinterpret_cast<Pixels4 *>(p + i + 8) = v;
    *reinterpret_cast<Pixels4 *>(p + i + 12) = v;
  }
  for (; i < n; i++) p[i] = c;
}

// The bytes of a colour laid at transparency t over every possible old
// byte: one table of 256 for each of the four bytes of a pixel.
struct BlendTable {
  uint8_t byte[4][256];
  BlendTable(Colour c, uint32_t t) {
    for (int k = 0; k < 4; k++)
      for (uint32_t v = 0; v < 256; v++) byte[k][v] = uint8_t(blend_byte(v, (c >> (8 * k)) & 255u, t));
  }
};

// n pixels with the table's colour laid over them.
static void blend_row_32(Colour *p, int32_t n, const BlendTable &table) {
  for (int32_t i = 0; i < n; i++) {
    const Colour d = p[i];
    p[i] = Colour(table.byte[0][d & 255]) | Colour(table.byte[1][(d >> 8) & 255]) << 8 |
           Colour(table.byte[2][(d >> 16) & 255]) << 16 | Colour(table.byte[3][d >> 24]) << 24;
  }
}

static void normalise(int32_t *x, int32_t *w) {
  if (*w < 0) {
    *x += *w;
    *w = -*w;
  }
}

int render_fill_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h) {
  const uint32_t t = uint32_t(colour_t(g->colour));
  if (t == 255) return 1;
  normalise(&x, &w);
  normalise(&y, &h);
  x += g->origin_x;
  y += g->origin_y;
  Image *img = g->image;
  const Rect target = rect_set(x, y, w, h);
  // A blended fill of more than a few pixels looks each byte up.
  const bool blended = img->depth == 32 && t != 0;
  const bool small = int64_t(w) * int64_t(h) < 256;
  std::optional<BlendTable> table;
  if (blended && !small) table.emplace(g->colour, t);
  ClipRects cr = clip_rects(g);
  for (int32_t i = 0; i < cr.count; i++) {
    Rect p = rect_intersection(target, cr.rects[i]);
    p = rect_intersection(p, image_rect(img));
    if (!has_area(p)) continue;
    for (int32_t row = p.y; row < p.y + p.height; row++) {
      if (table) {
        blend_row_32(img->rows32[row] + p.x, p.width, *table);
      } else if (img->depth == 8) {
        std::memset(img->rows8[row] + p.x, g->pixel & 255, size_t(p.width));
      } else if (t == 0) {
        fill_row_32(img->rows32[row] + p.x, p.width, g->colour);
      } else {
        Colour *px = img->rows32[row] + p.x;
        for (int32_t k = 0; k < p.width; k++) px[k] = blend(px[k], g->colour, t);
      }
    }
  }
  return 1;
}

// One 32-bit source pixel over a destination pixel.
static inline Colour over(Colour d, Colour s) {
  const uint32_t t = s & 255u;
  return t == 0 ? s : blend(d, s, t);
}

// 32-bit source pixels over a 32-bit row. Blocks of sixteen opaque pixels
// are moved whole in one pass; the rest is blended by the source's
// transparency. The source never overlaps the destination here.
static void copy_row_32(Colour *dst, const Colour *src, int32_t n) {
  const Pixels4 alpha = {255u, 255u, 255u, 255u};
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const Pixels4 a = *reinterpret_cast<const Pixels4 *>(src + i);
    const Pixels4 b = *reinterpret_cast<const Pixels4 *>(src + i + 4);
    const Pixels4 c = *reinterpret_cast<const Pixels4 *>(src + i + 8);
    const Pixels4 d = *reinterpret_cast<const Pixels4 *>(src + i + 12);
    const Pixels4 any = (a | b | c | d) & alpha;
    if ((any[0] | any[1] | any[2] | any[3]) == 0) {
      *reinterpret_cast<Pixels4 *>(dst + i) = a;
      *reinterpret_cast<Pixels4 *>(dst + i + 4) = b;
      *reinterpret_cast<Pixels4 *>(dst + i + 8) = c;
      *reinterpret_cast<Pixels4 *>(dst + i + 12) = d;
    } else {
      for (int32_t k = i; k < i + 16; k++) dst[k] = over(dst[k], src[k]);
    }
  }
  for (; i < n; i++) dst[i] = over(dst[i], src[i]);
}

static void copy_row_8_to_32(Colour *dst, const uint8_t *src, int32_t n, const Colour *lut) {
  for (int32_t i = 0; i < n; i++) {
    dst[i] = over(dst[i], lut[src[i]]);
  }
}

static void copy_row_32_to_8(uint8_t *dst, const Colour *src, int32_t n, const Image *dimg) {
  Palette pal{dimg->palette_count, dimg->palette};
  Colour last = 0;
  uint8_t last_index = 0;
  bool have_last = false;
  for (int32_t i = 0; i < n; i++) {
    if (!have_last || src[i] != last) {
      last = src[i];
      palette_nearest(&pal, &last_index, 1, &last);
      have_last = true;
    }
    dst[i] = last_index;
  }
}

// Source palette indices through the table; a negative entry leaves the
// destination pixel alone.
static void copy_row_8_mapped(uint8_t *dst, const uint8_t *src, int32_t n, const int16_t *map) {
  for (int32_t i = 0; i < n; i++) {
    int16_t m = map[src[i]];
    if (m >= 0) dst[i] = uint8_t(m);
  }
}

// The 256 colours of an 8-bit image's palette; indices past its end are missing.
static void palette_lut(const Image *img, Colour lut[256]) {
  for (int i = 0; i < 256; i++) lut[i] = i < img->palette_count ? img->palette[i] : COLOUR_MISSING;
}

int render_copy_area(Graphics *dst, int32_t dx, int32_t dy, Graphics *src, int32_t sx, int32_t sy,
                     int32_t w, int32_t h) {
  if (!src || !src->image || !dst->image) return 0;
  Image *dimg = dst->image;
  const Image *simg = src->image;
  const int sd = simg->depth, dd = dimg->depth;
  if (!((sd == 8 || sd == 32) && (dd == 8 || dd == 32))) return 0;
  normalise(&sx, &w);
  normalise(&sy, &h);
  sx += src->origin_x;
  sy += src->origin_y;
  dx += dst->origin_x;
  dy += dst->origin_y;
  const int32_t cx = sx - dx, cy = sy - dy;
  const bool same = simg == dimg;
  const Rect target = rect_set(dx, dy, w, h);
  const Rect source_limit = rect_set(-cx, -cy, simg->width, simg->height);

  // Per-pairing set-up.
  Colour lut[256];
  int16_t map[256];
  bool plain_8 = false;
  if (sd == 8 && dd == 32) palette_lut(simg, lut);
  if (sd == 8 && dd == 8) {
    plain_8 = same && !image_has_transparency(simg);
    if (!plain_8) {
      Colour colours[256];
      uint8_t nearest[256];
      palette_lut(simg, colours);
      Palette pal{dimg->palette_count, dimg->palette};
      palette_nearest(&pal, nearest, 256, colours);
      for (int i = 0; i < 256; i++) map[i] = colour_is_transparent(colours[i]) ? int16_t(-1) : int16_t(nearest[i]);
    }
  }

  // A copy within one row of one image goes through a copy of the source
  // stretch, so that it never reads what it has already written.
  Colour *row32 = nullptr;
  uint8_t *row8 = nullptr;
  ClipRects cr = clip_rects(dst);
  // Within one image the parts themselves go against the move too.
  std::vector<Rect> ordered;
  if (same && cr.count > 1) {
    ordered.assign(cr.rects, cr.rects + cr.count);
    gr_order_for_move(ordered.data(), cr.count, -cx, -cy);
    cr.rects = ordered.data();
  }
  for (int32_t i = 0; i < cr.count; i++) {
    Rect p = rect_intersection(target, cr.rects[i]);
    p = rect_intersection(p, image_rect(dimg));
    p = rect_intersection(p, source_limit);
    if (!has_area(p)) continue;
    const bool up = cy < 0;
    for (int32_t k = 0; k < p.height; k++) {
      const int32_t row = up ? p.y + p.height - 1 - k : p.y + k;
      const int32_t srow = row + cy, scol = p.x + cx;
      if (sd == 32) {
        const Colour *s = simg->rows32[srow] + scol;
        if (same && cy == 0) {
          if (!row32) row32 = static_cast<Colour *>(mem_alloc(int64_t(dimg->width) * int64_t(sizeof(Colour))));
          std::memcpy(row32, s, size_t(p.width) * sizeof(Colour));
          s = row32;
        }
        if (dd == 32)
          copy_row_32(dimg->rows32[row] + p.x, s, p.width);
        else
          copy_row_32_to_8(dimg->rows8[row] + p.x, s, p.width, dimg);
      } else {
        const uint8_t *s = simg->rows8[srow] + scol;
        if (same && cy == 0) {
          if (!row8) row8 = static_cast<uint8_t *>(mem_alloc(int64_t(dimg->width)));
          std::memcpy(row8, s, size_t(p.width));
          s = row8;
        }
        if (dd == 32)
          copy_row_8_to_32(dimg->rows32[row] + p.x, s, p.width, lut);
        else if (plain_8)
          std::memmove(dimg->rows8[row] + p.x, s, size_t(p.width));
        else
          copy_row_8_mapped(dimg->rows8[row] + p.x, s, p.width, map);
      }
    }
  }
  mem_free(row32);
  mem_free(row8);
  return 1;
}

// Quick rejection of a text line against the clip's extents (or bounds).
static bool text_line_outside(const Graphics *g, int32_t x, int32_t y, int32_t height) {
  Rect e = g->clip ? g->clip->extents : g->bounds;
  if (y + height <= e.y || y >= e.y + e.height) return true;
  if (g->text_flags & GR_TEXT_RTL) return x <= e.x;
  return x >= e.x + e.width;
}

// Sets the ink pixels of a width x height stamp at (x, y) of the image,
// within g's clip: the colour unchanged on 32 bits, pixel on 8 bits.
static void stamp_ink(Graphics *g, int32_t x, int32_t y, const uint8_t *ink, int32_t width, int32_t height) {
  Image *img = g->image;
  const Rect target = rect_set(x, y, width, height);
  ClipRects cr = clip_rects(g);
  for (int32_t i = 0; i < cr.count; i++) {
    Rect p = rect_intersection(rect_intersection(target, cr.rects[i]), image_rect(img));
    if (!has_area(p)) continue;
    for (int32_t row = p.y; row < p.y + p.height; row++) {
      const uint8_t *src = ink + size_t(row - y) * size_t(width) + (p.x - x);
      for (int32_t col = 0; col < p.width; col++) {
        if (!src[col]) continue;
        if (img->depth == 8)
          img->rows8[row][p.x + col] = uint8_t(g->pixel);
        else
          img->rows32[row][p.x + col] = g->colour;
      }
    }
  }
}

int render_draw_text(Graphics *g, int32_t x, int32_t y, const char *text, int32_t length) {
  if (colour_t(g->colour) == 255) return 1;
  x += g->origin_x;
  y += g->origin_y;
  Font *font = g->font;
  Font *temporary = nullptr;
  if (!font) {
    font = font_default(g->app);
    if (!g->app) temporary = font;
  }
  if (!font) return 0;
  int ok = 1;
  if (!text_line_outside(g, x, y, font_size(font)) && text && length > 0) {
    if (!(font->style & FONT_HOST)) {
      ok = font_draw_bitmap_text(g, font, x, y, text, length);
    } else {
      int32_t width = 0, height = 0;
      uint8_t *ink = gr_host_text_ink(font, text, length, &width, &height);
      if (ink) {
        if (g->text_flags & GR_TEXT_RTL) x -= width;
        stamp_ink(g, x, y, ink, width, height);
        mem_free(ink);
      }
    }
  }
  font_release(temporary);
  return ok;
}
