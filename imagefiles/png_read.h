// PNG files into the reader's rows with libpng: 32-bit Colours with
// transparency, or 8-bit indexes into the caller's palette, the file's own,
// a colour cube with greys, or a grey ramp.
#pragma once
#include <cstdint>

#include "colour.h"
#include "image_read.h"

// Parameters of the 8-bit row converters.
struct PngRowInfo {
  int32_t width;      // pixels per row
  int32_t height;
  int32_t row_bytes;  // bytes of one transformed row
  int32_t cube_side;  // levels per channel of the cube, 0 without one
  int32_t cube_size;  // cube_side cubed
  int32_t grey_count;  // entries of the grey ramp
  int32_t grey_base;   // palette index of the first ramp entry
  int32_t black_index;
  int32_t white_index;
  int32_t has_transparent;
  int32_t transparent_index;
  Colour transparent_colour;
  const Palette *palette;
};

// Turns one row of transformed PNG pixels into width palette indexes.
typedef void (*PngRowConverter)(const PngRowInfo *info, const uint8_t *scratch, uint8_t *out);

// Reads the PNG file at the reader's stream: 0 on success, -1 on failure.
int image_read_png(ImageReader *reader);

// 2, 4 or 16 grey levels for bit depths 1, 2 and 4; 256 otherwise.
int grey_levels_for_depth(int bit_depth);
// A black-to-white ramp of a entries, the last one transparent white when t
// is 1; fills info.
Palette *palette_grey_ramp(int a, int t, PngRowInfo *info);
// A colour cube of up to 6 levels a channel, greys strictly between black
// and white, and transparent white when t is 1: a entries; fills info.
Palette *palette_colour_cube(int a, int t, PngRowInfo *info);

void row_copy(const PngRowInfo *info, const uint8_t *scratch, uint8_t *out);
void row_grey_ramp(const PngRowInfo *info, const uint8_t *scratch, uint8_t *out);
void row_grey_alpha_ramp(const PngRowInfo *info, const uint8_t *scratch, uint8_t *out);
void row_rgb_cube(const PngRowInfo *info, const uint8_t *scratch, uint8_t *out);
void row_rgba_cube(const PngRowInfo *info, const uint8_t *scratch, uint8_t *out);
void row_grey_nearest(const PngRowInfo *info, const uint8_t *scratch, uint8_t *out);
void row_grey_alpha_nearest(const PngRowInfo *info, const uint8_t *scratch, uint8_t *out);
void row_rgb_nearest(const PngRowInfo *info, const uint8_t *scratch, uint8_t *out);
void row_rgba_nearest(const PngRowInfo *info, const uint8_t *scratch, uint8_t *out);
