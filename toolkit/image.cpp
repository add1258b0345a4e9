// Images: construction, copies, pixel access, conversion to 8 bits, scaling.
#include "image.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "mem.h"

// Entries of the fixed palette: the colour cube, then the greys, then
// transparent white.
constexpr int CUBE_SIZE = 216;
// The greys take entries 216 to 254, because 216 + 39 = 255. Together with the transparent entry
// they fill the 256 places an 8-bit index can reach, so another grey would collide with
// FIXED_TRANSPARENT.
constexpr int GREY_LEVELS = 39;
constexpr int FIXED_TRANSPARENT = 255;

// A pixel with its transparency reduced to fully opaque or transparent white.
static Colour normalised(Colour c) { return colour_is_transparent(c) ? COLOUR_MISSING : c & ~Colour(255); }

// The order of the exact palette: transparency, then red, green, blue.
static uint32_t colour_key(Colour c) {
  // With transparency in the top byte, normalised opaque colours (0 there) sort before the
  // transparent one, which therefore comes last in an exact palette.
  return uint32_t(colour_t(c)) << 24 | uint32_t(colour_r(c)) << 16 | uint32_t(colour_g(c)) << 8 | uint32_t(colour_b(c));
}

// Index of the first of the sorted keys that is not below key.
static int find_key(const uint32_t *keys, int count, uint32_t key) {
  // The result equals count when every key is smaller, so a caller that is not sure of a match
  // must test for that before reading keys[at].
  return int(std::lower_bound(keys, keys + count, key) - keys);
}

static Colour *copy_colours(const Colour *colours, int32_t count) {
  if (count <= 0 || !colours) return nullptr;
  Colour *copy = static_cast<Colour *>(mem_alloc(int64_t(count) * int64_t(sizeof(Colour))));
  if (copy) std::memcpy(copy, colours, size_t(count) * sizeof(Colour));
  return copy;
}

// The exact-palette conversion; none when there are more than 256 distinct
// colours.
static Image *to_8bit_exact(const Image *src) {
  // Parallel arrays sorted by key: slot i of both describes the same colour, and i becomes its
  // palette index.
  uint32_t keys[256];
  Colour colours[256];
  int count = 0;
  // Neighbouring pixels mostly repeat, so the last colour found is tried
  // before the search.
  Colour last = 0;
  // The flag is needed because the starting value of last is itself a colour, black. Without it an
  // image that begins with black pixels would skip them and never enter black.
  bool have_last = false;
  for (int32_t y = 0; y < src->height; y++) {
    const Colour *row = src->rows32[y];
    for (int32_t x = 0; x < src->width; x++) {
      Colour c = normalised(row[x]);
      if (have_last && c == last) continue;
      uint32_t key = colour_key(c);
      int at = find_key(keys, count, key);
      if (at == count || keys[at] != key) {
        // A 257th distinct colour ends the attempt. Nothing has been allocated yet, so there is
        // nothing to free.
        if (count == 256) return nullptr;
        // Opens a gap at the insertion point; the ranges overlap, hence memmove. With count 3 and
        // at 1, entries 1 and 2 move to 2 and 3.
        std::memmove(keys + at + 1, keys + at, size_t(count - at) * sizeof(uint32_t));
        std::memmove(colours + at + 1, colours + at, size_t(count - at) * sizeof(Colour));
        keys[at] = key;
        colours[at] = c;
        count++;
      }
      last = c;
      have_last = true;
    }
  }
  // Indices are assigned in a second pass because each insertion shifts the entries behind it, so
  // an index noted during the first pass could go stale.
  Image *out = image_create(src->width, src->height, 8);
  if (!out) return nullptr;
  image_set_palette(out, count, colours);
  for (int32_t y = 0; y < src->height; y++) {
    const Colour *row = src->rows32[y];
    uint8_t *dst = out->rows8[y];
    Colour last_c = 0;
    uint8_t last_i = 0;
    for (int32_t x = 0; x < src->width; x++) {
      Colour c = normalised(row[x]);
      // Testing x == 0 makes each row start with a real search. The first pass entered every
      // normalised colour, so the search hits an exact match and needs no check.
      if (x == 0 || c != last_c) {
        last_c = c;
        last_i = uint8_t(find_key(keys, count, colour_key(c)));
      }
      dst[x] = last_i;
    }
  }
  return out;
}

static uint8_t fixed_index(Colour c) {
  if (colour_is_transparent(c)) return FIXED_TRANSPARENT;
  int r = colour_r(c), g = colour_g(c), b = colour_b(c);
  // Pure greys use the finer ramp: 128 gives level 128 * 38 / 255 = 19, index 235, whose palette
  // value is 127. Level 0 (greys 0 to 6) goes to the cube's black at index 0 instead.
  if (r == g && g == b) {
    int level = g * (GREY_LEVELS - 1) / 255;
    return level > 0 ? uint8_t(CUBE_SIZE + level) : 0;
  }
  // Each channel is cut down to a step from 0 to 5, and only 255 reaches 5. For (255, 128, 0) the
  // steps are 5, 2, 0, giving index 180 + 12 + 0 = 192, which holds (255, 102, 0).
  return uint8_t(36 * (r * 5 / 255) + 6 * (g * 5 / 255) + b * 5 / 255);
}

static Image *to_8bit_fixed(const Image *src) {
  Colour palette[256];
  // The layout 36, 6, 1 must agree with fixed_index; 51 is 255 / 5, so step 5 is full intensity.
  for (int i = 0; i < 6; i++)
    for (int j = 0; j < 6; j++)
      for (int k = 0; k < 6; k++) palette[36 * i + 6 * j + k] = colour_rgb(i * 51, j * 51, k * 51);
  for (int i = 0; i < GREY_LEVELS; i++) {
    int v = i * 255 / (GREY_LEVELS - 1);
    palette[CUBE_SIZE + i] = colour_rgb(v, v, v);
  }
  palette[FIXED_TRANSPARENT] = COLOUR_MISSING;
  Image *out = image_create(src->width, src->height, 8);
  if (!out) return nullptr;
  image_set_palette(out, 256, palette);
  for (int32_t y = 0; y < src->height; y++)
    for (int32_t x = 0; x < src->width; x++) out->rows8[y][x] = fixed_index(src->rows32[y][x]);
  return out;
}

// Source position of output position i of n over a source span of s starting
// at s0: the first and last output pixels hit the first and last source ones.
// Kept in 64 bits so that far-away source rectangles cannot overflow.
static int64_t sample(int32_t s0, int32_t s, int32_t i, int32_t n) {
  // At least 1, so a single output pixel does not divide by zero and simply samples s0. For s0 =
  // 10, s = 5, n = 3 the positions are 10, 12 and 14.
  int64_t d = std::max(n - 1, 1);
  return s0 + int64_t(i) * (int64_t(s) - 1) / d;
}

static bool inside(const Image *image, int64_t x, int64_t y) {
  return x >= 0 && x < image->width && y >= 0 && y < image->height;
}

// The weighted mean used when shrinking: weights 4, 2, 2, 1 for the pixel,
// its right, lower and lower-right neighbours; outside pixels count as white.
static Colour shrunk_pixel(const Image *src, int64_t x, int64_t y) {
  // The weights add up to 9, the divisor below. Transparency is not weighed: a transparent pixel
  // counts with its colour channels.
  static constexpr int dx[4] = {0, 1, 0, 1}, dy[4] = {0, 0, 1, 1}, weight[4] = {4, 2, 2, 1};
  int r = 0, g = 0, b = 0;
  for (int k = 0; k < 4; k++) {
    int64_t px = x + dx[k], py = y + dy[k];
    // White outside lightens the right and lower edges: a black pixel in the bottom right corner
    // keeps weight 4 and becomes 5 * 255 / 9 = 141 in each channel.
    Colour c = inside(src, px, py) ? src->rows32[py][px] : colour_rgb(255, 255, 255);
    r += weight[k] * colour_r(c);
    g += weight[k] * colour_g(c);
    b += weight[k] * colour_b(c);
  }
  return colour_rgb(r / 9, g / 9, b / 9);
}

Image *image_create(int32_t width, int32_t height, int32_t depth) {
  if ((depth != 8 && depth != 32) || width < 0 || height < 0) return nullptr;
  Image *image = static_cast<Image *>(mem_alloc_zero(sizeof(Image)));
  if (!image) return nullptr;
  image->depth = depth;
  image->width = width;
  image->height = height;
  long row_bytes = long(width) * (depth == 8 ? 1 : long(sizeof(Colour)));
  void **rows = image_rows_alloc(height, row_bytes, 0, &image->block, &image->block_bytes);
  if (height > 0 && !rows) {
    image_free(image);
    return nullptr;
  }
  if (depth == 8)
    image->rows8 = reinterpret_cast<uint8_t **>(rows);
  else
    image->rows32 = reinterpret_cast<Colour **>(rows);
  return image;
}

// One block for all rows: one allocation a picture rather than one a row,
// which the allocator keeps for the next picture of the size instead of
// giving its pages back row by row. Rows of 256 bytes or more are laid 32
// bytes apart or a multiple, each 16 bytes past a 32-byte boundary, as the
// allocator's own blocks mostly lie: every row of a picture then has the same
// alignment, and vector code that writes 32-byte aligned rows past the cache
// (libjpeg's colour conversion) finds none.
void **image_rows_alloc(int32_t height, long row_bytes, int zeroed, uint8_t **block, long *block_bytes) {
  *block = nullptr;
  *block_bytes = 0;
  if (height <= 0) return nullptr;
  const int64_t pitch = row_bytes >= 256 ? (int64_t(row_bytes) + 31) / 32 * 32 : int64_t(row_bytes);
  // The block's size must fit a long, which has 32 bits on some systems.
  if (row_bytes > 0 && int64_t(height) * pitch + 32 > int64_t(LONG_MAX)) return nullptr;
  void **rows = static_cast<void **>(mem_alloc_zero(long(height) * long(sizeof(void *))));
  if (!rows) return nullptr;
  const long bytes = row_bytes > 0 ? long(int64_t(height) * pitch + 32) : 0;
  if (bytes > 0) {
    uint8_t *b = static_cast<uint8_t *>(zeroed ? mem_alloc_zero(bytes) : mem_alloc(bytes));
    if (!b) {
      mem_free(rows);
      return nullptr;
    }
    *block = b;
    *block_bytes = bytes;
    uint8_t *first = b + ((48 - (reinterpret_cast<uintptr_t>(b) & 31)) & 31);
    for (int32_t y = 0; y < height; y++) rows[y] = first + int64_t(y) * pitch;
  }
  return rows;
}

void image_free_rows(Image *image) {
  const uint8_t *block = image->block;
  for (void **rows : {reinterpret_cast<void **>(image->rows8), reinterpret_cast<void **>(image->rows32)}) {
    if (!rows) continue;
    for (int32_t y = 0; y < image->height; y++) {
      const auto *row = static_cast<const uint8_t *>(rows[y]);
      if (!(block && row >= block && row < block + image->block_bytes)) mem_free(rows[y]);
    }
    mem_free(rows);
  }
  mem_free(image->block);
  image->rows8 = nullptr;
  image->rows32 = nullptr;
  image->block = nullptr;
  image->block_bytes = 0;
}

Image *image_copy(const Image *image) {
  if (!image) return nullptr;
  Image *copy = image_create(image->width, image->height, image->depth);
  if (!copy) return nullptr;
  size_t row_bytes = size_t(image->width) * (image->depth == 8 ? 1 : sizeof(Colour));
  for (int32_t y = 0; y < image->height; y++) {
    if (image->depth == 8)
      std::memcpy(copy->rows8[y], image->rows8[y], row_bytes);
    else
      std::memcpy(copy->rows32[y], image->rows32[y], row_bytes);
  }
  if (image->depth == 8 && image->palette_count > 0) image_set_palette(copy, image->palette_count, image->palette);
  return copy;
}

void image_free(Image *image) {
  if (!image) return;
  image_free_rows(image);
  mem_free(image->palette);
  mem_free(image);
}

Rect image_rect(const Image *image) { return Rect{0, 0, image->width, image->height}; }

void image_set_palette(Image *image, int32_t count, const Colour *colours) {
  Colour *old = image->palette;
  image->palette = copy_colours(colours, count);
  // The count falls to 0 whenever no copy was made, so it never promises entries that palette
  // lacks.
  image->palette_count = image->palette ? count : 0;
  mem_free(old);
}

int image_has_transparency(const Image *image) {
  if (!image) return 0;
  if (image->depth == 8) {
    // Judging the palette once leaves one lookup per pixel. Indices beyond the palette count as
    // transparent, in line with image_pixel.
    bool transparent[256];
    for (int i = 0; i < 256; i++)
      transparent[i] = i >= image->palette_count || colour_is_transparent(image->palette[i]);
    for (int32_t y = 0; y < image->height; y++)
      for (int32_t x = 0; x < image->width; x++)
        if (transparent[image->rows8[y][x]]) return 1;
    return 0;
  }
  for (int32_t y = 0; y < image->height; y++)
    for (int32_t x = 0; x < image->width; x++)
      if (colour_is_transparent(image->rows32[y][x])) return 1;
  return 0;
}

Image *image_to_8bit(const Image *image) {
  if (!image) return nullptr;
  if (image->depth == 8) return image_copy(image);
  Image *out = to_8bit_exact(image);
  // The fixed palette loses colour precision, so it is tried only after the exact conversion gives
  // none.
  return out ? out : to_8bit_fixed(image);
}

Colour image_pixel(const Image *image, int32_t x, int32_t y) {
  if (!inside(image, x, y)) return COLOUR_MISSING;
  if (image->depth == 32) return image->rows32[y][x];
  uint8_t i = image->rows8[y][x];
  return i < image->palette_count ? image->palette[i] : COLOUR_MISSING;
}

Colour image_pixel_grey4(const Image *image, int32_t x, int32_t y) { return colour_grey4(image_pixel(image, x, y)); }

Image *image_scaled(const Image *image, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
  if (!image || (image->depth != 8 && image->depth != 32)) return nullptr;
  Image *out = image_create(dw, dh, image->depth);
  if (!out) return nullptr;
  if (image->depth == 8) {
    if (image->palette_count > 0) image_set_palette(out, image->palette_count, image->palette);
    // Index for samples outside the source: the first entry with transparency exactly 255, or
    // index 0 with whatever colour it has when there is none.
    uint8_t outside = 0;
    for (int32_t i = 0; i < image->palette_count; i++)
      if (colour_t(image->palette[i]) == 255) {
        outside = uint8_t(i);
        break;
      }
    for (int32_t y = 0; y < dh; y++) {
      int64_t py = sample(sy, sh, y, dh);
      for (int32_t x = 0; x < dw; x++) {
        int64_t px = sample(sx, sw, x, dw);
        // Palette indices cannot be averaged, so 8-bit images take the nearest sample even when
        // shrinking.
        out->rows8[y][x] = inside(image, px, py) ? image->rows8[py][px] : outside;
      }
    }
    return out;
  }
  // One smaller dimension is enough: 10 x 10 drawn to 20 x 5 uses the weighted mean for every
  // pixel. The neighbours it reads may lie beyond the source rectangle, as only the image's edges
  // limit them.
  bool shrinking = dw < sw || dh < sh;
  for (int32_t y = 0; y < dh; y++) {
    int64_t py = sample(sy, sh, y, dh);
    for (int32_t x = 0; x < dw; x++) {
      int64_t px = sample(sx, sw, x, dw);
      if (shrinking)
        out->rows32[y][x] = shrunk_pixel(image, px, py);
      else
        out->rows32[y][x] = inside(image, px, py) ? image->rows32[py][px] : COLOUR_MISSING;
    }
  }
  return out;
}

int image_nearest_index(const Image *image, Colour c) {
  // The 0 returned here does not prove that entry 0 exists; callers that need a real entry must
  // check palette_count.
  if (!image || image->palette_count <= 0) return 0;
  Palette palette{image->palette_count, image->palette};
  uint8_t index;
  palette_nearest(&palette, &index, 1, &c);
  return index;
}
