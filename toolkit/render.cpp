// The software renderer: the four drawing slots on Images.
#include <algorithm>
#include <cstring>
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

// Blends many pixels at once with the processor's vector instructions: the
// bytes of a pixel widened to 16-bit lanes, where over * (256 - t) + keep * t
// + 255 fits, so each byte comes out exactly as blend() gives it. Unpacking a
// register's low and high halves and packing them again keeps the pixels in
// order. Rows are built twice from one body, with 128-bit and, where the
// processor has them, 256-bit instructions; other processors blend one pixel
// at a time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KR_BLEND_ROWS 1
#define KR_WIDE __attribute__((target("avx2")))
static bool wide_rows_allowed = true;
static bool wide_rows() {
  static const bool wide = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return wide && wide_rows_allowed;
}
void render_allow_wide_rows(bool allow) { wide_rows_allowed = allow; }

// The vector operations blends need, on 128 or 256 bits.
struct Narrow {
  typedef __m128i V;
  static constexpr int pixels = 4;
  static V load(const Colour *p) { return _mm_loadu_si128(reinterpret_cast<const V *>(p)); }
  static void store(Colour *p, V v) { _mm_storeu_si128(reinterpret_cast<V *>(p), v); }
  static V set16(int v) { return _mm_set1_epi16(short(v)); }
  static V set32(Colour v) { return _mm_set1_epi32(int(v)); }
  static V zero() { return _mm_setzero_si128(); }
  static V lo(V v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
  static V hi(V v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
  static V pack(V a, V b) { return _mm_packus_epi16(a, b); }
  static V add(V a, V b) { return _mm_add_epi16(a, b); }
  static V sub(V a, V b) { return _mm_sub_epi16(a, b); }
  static V mul(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V shift(V a) { return _mm_srli_epi16(a, 8); }
  static V gt(V a, V b) { return _mm_cmpgt_epi16(a, b); }
  static V band(V a, V b) { return _mm_and_si128(a, b); }
  static V first_lane(V a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0), 0); }
  static bool none(V v, V bits) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, bits), _mm_setzero_si128())) == 0xFFFF;
  }
};
struct Wide {
  typedef __m256i V;
  static constexpr int pixels = 8;
  KR_WIDE static V load(const Colour *p) { return _mm256_loadu_si256(reinterpret_cast<const V *>(p)); }
  KR_WIDE static void store(Colour *p, V v) { _mm256_storeu_si256(reinterpret_cast<V *>(p), v); }
  KR_WIDE static V set16(int v) { return _mm256_set1_epi16(short(v)); }
  KR_WIDE static V set32(Colour v) { return _mm256_set1_epi32(int(v)); }
  KR_WIDE static V zero() { return _mm256_setzero_si256(); }
  KR_WIDE static V lo(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
  KR_WIDE static V hi(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
  KR_WIDE static V pack(V a, V b) { return _mm256_packus_epi16(a, b); }
  KR_WIDE static V add(V a, V b) { return _mm256_add_epi16(a, b); }
  KR_WIDE static V sub(V a, V b) { return _mm256_sub_epi16(a, b); }
  KR_WIDE static V mul(V a, V b) { return _mm256_mullo_epi16(a, b); }
  KR_WIDE static V shift(V a) { return _mm256_srli_epi16(a, 8); }
  KR_WIDE static V gt(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
  KR_WIDE static V band(V a, V b) { return _mm256_and_si256(a, b); }
  KR_WIDE static V first_lane(V a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0), 0); }
  KR_WIDE static bool none(V v, V bits) { return _mm256_testz_si256(v, bits) != 0; }
};

#else
void render_allow_wide_rows(bool) {}
#endif

// One 32-bit source pixel over a destination pixel.
static inline Colour over(Colour d, Colour s) {
  const uint32_t t = s & 255u;
  return t == 0 ? s : blend(d, s, t);
}

// 32-bit source pixels over a 32-bit row. A register of opaque pixels is
// moved whole; others are blended by each source pixel's own transparency
// (a transparency of 0 gives the source pixel itself). The source never
// overlaps the destination here.
#ifdef KR_BLEND_ROWS
// The blend of widened pixels and the two blended rows, made once for each
// width O with its instructions (ATTR), as NAME_plain and NAME_wide:
// - blend_lanes: pixels over keep, each byte over * (256 - t) + keep * t,
//   plus 255 where keep is below over, shifted down;
// - blend_fill: n pixels with colour c laid over them at transparency t;
// - copy_row_32: 32-bit source pixels over a row.
#define KR_BLEND_ROWS_FOR(O, ATTR, WIDTH)                                                                    \
  [[gnu::always_inline]] ATTR inline O::V blend_lanes_##WIDTH(O::V keep, O::V over, O::V t) {             \
    const O::V below = O::band(O::gt(over, keep), O::set16(255));                                          \
    return O::shift(O::add(O::add(O::mul(over, O::sub(O::set16(256), t)), O::mul(keep, t)), below));      \
  }                                                                                                         \
  ATTR static void blend_fill_##WIDTH(Colour *p, int32_t n, Colour c, uint32_t t) {                       \
    const O::V over = O::lo(O::set32(c)), tv = O::set16(int(t));                                           \
    int32_t i = 0;                                                                                          \
    for (; i + O::pixels <= n; i += O::pixels) {                                                            \
      const O::V d = O::load(p + i);                                                                        \
      O::store(p + i, O::pack(blend_lanes_##WIDTH(O::lo(d), over, tv), blend_lanes_##WIDTH(O::hi(d), over, tv))); \
    }                                                                                                       \
    for (; i < n; i++) p[i] = blend(p[i], c, t);                                                            \
  }                                                                                                         \
  ATTR static void copy_row_32_##WIDTH(Colour *dst, const Colour *src, int32_t n) {                       \
    const O::V alpha = O::set32(255u);                                                                      \
    int32_t i = 0;                                                                                          \
    for (; i + O::pixels <= n; i += O::pixels) {                                                            \
      const O::V s = O::load(src + i);                                                                      \
      if (O::none(s, alpha)) {                                                                              \
        O::store(dst + i, s);                                                                               \
        continue;                                                                                           \
      }                                                                                                     \
      const O::V d = O::load(dst + i), slo = O::lo(s), shi = O::hi(s);                                      \
      O::store(dst + i, O::pack(blend_lanes_##WIDTH(O::lo(d), slo, O::first_lane(slo)),                    \
                                blend_lanes_##WIDTH(O::hi(d), shi, O::first_lane(shi))));                  \
    }                                                                                                       \
    for (; i < n; i++) dst[i] = over(dst[i], src[i]);                                                       \
  }
KR_BLEND_ROWS_FOR(Narrow, , plain)
KR_BLEND_ROWS_FOR(Wide, KR_WIDE, wide)
#undef KR_BLEND_ROWS_FOR
#else
static void copy_row_32_plain(Colour *dst, const Colour *src, int32_t n) {
  for (int32_t i = 0; i < n; i++) dst[i] = over(dst[i], src[i]);
}
#endif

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
#ifdef KR_BLEND_ROWS
  const auto blend_fill = wide_rows() ? blend_fill_wide : blend_fill_plain;
#else
  auto blend_fill = [](Colour *px, int32_t n, Colour c, uint32_t t) {
    for (int32_t k = 0; k < n; k++) px[k] = blend(px[k], c, t);
  };
#endif
  ClipRects cr = clip_rects(g);
  for (int32_t i = 0; i < cr.count; i++) {
    Rect p = rect_intersection(target, cr.rects[i]);
    p = rect_intersection(p, image_rect(img));
    if (!has_area(p)) continue;
    for (int32_t row = p.y; row < p.y + p.height; row++) {
      if (img->depth == 8) {
        std::memset(img->rows8[row] + p.x, g->pixel & 255, size_t(p.width));
      } else if (t == 0) {
        fill_row_32(img->rows32[row] + p.x, p.width, g->colour);
      } else {
        blend_fill(img->rows32[row] + p.x, p.width, g->colour, t);
      }
    }
  }
  return 1;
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
#ifdef KR_BLEND_ROWS
  const auto copy_row_32 = wide_rows() ? copy_row_32_wide : copy_row_32_plain;
#else
  const auto copy_row_32 = copy_row_32_plain;
#endif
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
