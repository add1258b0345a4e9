// Colour helpers and the nearest-colour search used by every conversion to
// palette pixels.
#include "colour.h"

#include <algorithm>
#include <cstring>

#include "mem.h"

// Derives darker and grey variants of packed colours, and maps colours to 8-bit palette indices. A
// table made by palette_create goes through palette_nearest, which runs a full search for each
// colour, and ends in palette_free. Nothing is remembered between calls.
Colour colour_darker(Colour c) {
  // The + 3 rounds up: 255 gives 192, and 0 to 3 stay unchanged, so repeated darkening stops
  // there.
  return colour_trgb(colour_t(c), (3 * colour_r(c) + 3) / 4, (3 * colour_g(c) + 3) / 4, (3 * colour_b(c) + 3) / 4);
}

Colour colour_grey4(Colour c) {
  int r = colour_r(c), g = colour_g(c), b = colour_b(c);
  int lo = std::min({r, g, b}), hi = std::max({r, g, b});
  // The tests run in order and the brightest component decides all but white: (255, 0, 0) has lo 0
  // and hi 255, giving 192.
  int v = lo > 224 ? 255 : hi < 16 ? 0 : hi < 96 ? 96 : hi < 208 ? 128 : 192;
  return colour_trgb(colour_t(c), v, v, v);
}

Palette *palette_create(int32_t count, const Colour *colours) {
  Palette *p = static_cast<Palette *>(mem_alloc_zero(sizeof(Palette)));
  if (!p) return nullptr;
  if (count < 0) count = 0;
  p->count = count;
  p->colours = static_cast<Colour *>(mem_alloc_zero(int64_t(count) * int64_t(sizeof(Colour))));
  if (colours && count > 0) std::memcpy(p->colours, colours, size_t(count) * sizeof(Colour));
  return p;
}

void palette_free(Palette *palette) {
  if (!palette) return;
  mem_free(palette->colours);
  mem_free(palette);
}

static uint8_t nearest_index(const Palette *palette, Colour c) {
  // Transparency is not compared, so COLOUR_MISSING matches like white.
  int cr = colour_r(c), cg = colour_g(c), cb = colour_b(c);
  int best = 255;
  long best_d = -1;
  for (int32_t i = 0; i < palette->count; i++) {
    Colour e = palette->colours[i];
    // Arithmetic shifts of signed values round toward minus infinity.
    long dr = ((cr - colour_r(e)) * 77) >> 8;
    // The weights 77, 151 and 28 add up to 256; a difference of 1 gives 0, but -1 gives -1.
    long dg = ((cg - colour_g(e)) * 151) >> 8;
    long db = ((cb - colour_b(e)) * 28) >> 8;
    long d = dr * dr + dg * dg + db * db;
    // Zero also covers slightly darker entries, such as red lower by 3 (231 >> 8), so the first
    // such entry wins over a later exact one.
    if (d == 0) return uint8_t(i);
    // Strictly less keeps the lowest index on ties.
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return uint8_t(best);
}

uint8_t *palette_nearest(const Palette *palette, uint8_t *out, int32_t n, const Colour *colours) {
  for (int32_t k = 0; k < n; k++) out[k] = (palette && palette->count > 0) ? nearest_index(palette, colours[k]) : 255;
  return out;
}
