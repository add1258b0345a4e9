// Packed colours and colour tables.
#pragma once
#include <cstdint>

// Byte 0 transparency (0 opaque, 255 fully transparent), byte 1 red,
// byte 2 green, byte 3 blue. All bits set marks a missing pixel.
typedef uint32_t Colour;

constexpr Colour COLOUR_MISSING = 0xFFFFFFFFu;

// An opaque colour; components are taken modulo 256.
inline Colour colour_rgb(int r, int g, int b) {
  return (uint32_t(b & 255) << 24) | (uint32_t(g & 255) << 16) | (uint32_t(r & 255) << 8);
}
// A colour with transparency t.
inline Colour colour_trgb(int t, int r, int g, int b) { return colour_rgb(r, g, b) | uint32_t(t & 255); }
inline int colour_t(Colour c) { return int(c & 255); }
inline int colour_r(Colour c) { return int((c >> 8) & 255); }
inline int colour_g(Colour c) { return int((c >> 16) & 255); }
inline int colour_b(Colour c) { return int(c >> 24); }
// Where a colour is either shown or not (masks, glyph ink, opaque
// backgrounds, skipped pixels), a transparency of 128 or more counts as
// transparent.
inline bool colour_is_transparent(Colour c) { return colour_t(c) >= 128; }
// 1 when all four bytes are equal.
inline int colour_equal(Colour a, Colour b) { return a == b; }
// Each component becomes (3c + 3) / 4; transparency kept.
Colour colour_darker(Colour c);
// One of five greys (0, 96, 128, 192, 255) for c; transparency kept.
Colour colour_grey4(Colour c);

// An indexed colour table owning its entries.
struct Palette {
  int32_t count;
  Colour *colours;
};

// A palette of count entries, copied from colours when given.
Palette *palette_create(int32_t count, const Colour *colours);
// Frees the entries and the record; none is ignored.
void palette_free(Palette *palette);
// Writes into out the index of the nearest entry for each of the n colours
// (255 with an empty palette); returns out.
uint8_t *palette_nearest(const Palette *palette, uint8_t *out, int32_t n, const Colour *colours);
