// Images: in-memory pictures of 8-bit palette indices or 32-bit Colours,
// one row per line. The rows image_create makes lie in one block; rows a
// caller puts in are separate allocations of its own.
#pragma once
#include <cstdint>

#include "colour.h"
#include "geometry.h"

// A picture. Rows are reached only through the row arrays, never by a
// stride, so an image may be built around rows that already exist.
struct Image {
  int32_t depth;          // 8 or 32
  int32_t width;          // pixels per row
  int32_t height;         // number of rows
  int32_t palette_count;  // entries in palette; 0 for 32-bit images
  Colour *palette;        // owned; none when palette_count is 0
  uint8_t **rows8;        // depth 8: height rows of width palette indices
  Colour **rows32;        // depth 32: height rows of width Colours
  // The memory of the rows made in one block, block_bytes long; none for
  // rows allocated one by one. image_free frees every row outside it on its
  // own, as it always has, so a row replaced by a caller's is freed too.
  uint8_t *block;
  long block_bytes;
};

// A new image of width x height pixels of depth 8 or 32 (none for any other
// depth or a negative size). Pixels are undefined; an 8-bit image starts
// without a palette.
Image *image_create(int32_t width, int32_t height, int32_t depth);
// A new image equal to image, palette included; none gives none.
Image *image_copy(const Image *image);
// Frees the rows, the row arrays, the palette and the record; none is ignored.
void image_free(Image *image);
// An array of height rows of row_bytes each in one block (zeroed when asked),
// the block in *block and its size in *block_bytes; none when out of memory.
void **image_rows_alloc(int32_t height, long row_bytes, int zeroed, uint8_t **block, long *block_bytes);
// Frees the image's rows and row arrays (each row outside the block on its
// own, then the block) and leaves it without rows; the record and palette
// stay.
void image_free_rows(Image *image);
// (0, 0, width, height).
Rect image_rect(const Image *image);
// Replaces the palette by a copy of count colours (which may lie in the old
// palette).
void image_set_palette(Image *image, int32_t count, const Colour *colours);
// 1 when any pixel is transparent (transparency byte of the pixel or of its
// palette entry 128 or more); none gives 0.
int image_has_transparency(const Image *image);
// A new 8-bit image of the same picture: a copy for an 8-bit source; an exact
// palette of the distinct colours when there are at most 256; otherwise the
// fixed palette of a 6 x 6 x 6 cube, 39 greys and transparent white.
Image *image_to_8bit(const Image *image);
// The colour of pixel (x, y); COLOUR_MISSING outside the image (and for an
// index beyond the palette).
Colour image_pixel(const Image *image, int32_t x, int32_t y);
// colour_grey4 of image_pixel.
Colour image_pixel_grey4(const Image *image, int32_t x, int32_t y);
// A new image of dw x dh pixels and the same depth resampled from the source
// rectangle (sx, sy, sw, sh): nearest samples, except that shrinking a 32-bit
// image takes a weighted mean of four pixels and makes it opaque.
Image *image_scaled(const Image *image, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dw, int32_t dh);
// The palette index nearest to c (palette_nearest); 0 without a palette.
int image_nearest_index(const Image *image, Colour c);
