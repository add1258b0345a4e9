// Small PNG and JPEG files written with libpng and libjpeg for the reader
// tests.
#pragma once
#include "../support/temp_file.h"
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "streams.h"

// One pixel's samples (as many as the colour type has, 8 or 16 bits each).
using SampleFn = std::function<std::vector<int>(int x, int y)>;

// Builds PNG and JPEG files in memory from a function that gives the samples of a pixel. The
// writers encode into a temporary file with the real library, read it back as Bytes and close it.
// A PNG is described by a layout whose unset parts write no chunk; a JPEG takes plain arguments.
// jpeg_reference goes the other way and decodes such bytes with libjpeg, to give a reader
// something to be compared with.
struct PngLayout {
  int width = 8, height = 8;
  int colour_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  bool interlace = false;
  std::vector<png_color> palette;   // PNG_COLOR_TYPE_PALETTE
  std::vector<png_byte> trns;       // palette alpha, when given
  std::vector<png_color_16> trns_colour;  // grey or RGB transparent colour
  double gamma = 0;                 // gAMA chunk when above 0
  bool srgb = false;
};

inline int png_channels(int colour_type) {
  // A palette pixel is a single sample, its index, although it stands for a colour.
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

inline Bytes png_bytes(const PngLayout &layout, const SampleFn &sample) {
  FILE *f = test_tmpfile();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return {};
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(layout.width), png_uint_32(layout.height), layout.bit_depth, layout.colour_type,
               layout.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
  if (!layout.trns.empty()) png_set_tRNS(png, info, layout.trns.data(), int(layout.trns.size()), nullptr);
  if (!layout.trns_colour.empty()) {
    png_color_16 c = layout.trns_colour[0];
    png_set_tRNS(png, info, nullptr, 0, &c);
  }
  if (layout.gamma > 0) png_set_gAMA(png, info, layout.gamma);
  if (layout.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  int channels = png_channels(layout.colour_type);
  size_t row_bytes = (size_t(layout.width) * size_t(channels) * size_t(layout.bit_depth) + 7) / 8;
  std::vector<std::vector<png_byte>> rows(size_t(layout.height), std::vector<png_byte>(row_bytes, 0));
  for (int y = 0; y < layout.height; y++) {
    for (int x = 0; x < layout.width; x++) {
      std::vector<int> s = sample(x, y);
      for (int c = 0; c < channels; c++) {
        int v = s[size_t(c)];
        long bit = (long(x) * channels + c) * layout.bit_depth;
        png_byte *row = rows[size_t(y)].data();
        if (layout.bit_depth == 16) {
          row[bit / 8] = png_byte(v >> 8);
          row[bit / 8 + 1] = png_byte(v);
        } else if (layout.bit_depth == 8) {
          row[bit / 8] = png_byte(v);
        } else {
          int shift = 8 - layout.bit_depth - int(bit % 8);
          row[bit / 8] = png_byte(row[bit / 8] | (v << shift));
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto &r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  Bytes out = bytes_of(f);
  fclose(f);
  return out;
}

// A JPEG of 1 (grey), 3 (RGB) or 4 (CMYK, stored as given: libjpeg marks it
// as Adobe's, whose ink values are inverted) components at the given quality.
inline Bytes jpeg_bytes(int width, int height, int components, bool progressive,
                        const std::function<std::vector<int>(int, int)> &sample, int quality = 95) {
  FILE *f = test_tmpfile();
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(size_t(width) * size_t(components));
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      std::vector<int> s = sample(x, y);
      for (int k = 0; k < components; k++) row[size_t(x * components + k)] = JSAMPLE(s[size_t(k)]);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out = bytes_of(f);
  fclose(f);
  return out;
}

// A plain libjpeg decode to RGB or grey samples (the reference at depth 32).
inline std::vector<JSAMPLE> jpeg_reference(const Bytes &bytes, int *components) {
  FILE *f = stream_of(bytes);
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, f);
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  *components = d.output_components;
  // The output size is final once decompression has started, so the buffer is sized after that
  // call.
  std::vector<JSAMPLE> out(size_t(d.output_width) * d.output_height * size_t(d.output_components));
  while (d.output_scanline < d.output_height) {
    // libjpeg advances output_scanline as it reads, which moves the target row and ends the loop.
    JSAMPROW r = out.data() + size_t(d.output_scanline) * d.output_width * size_t(d.output_components);
    jpeg_read_scanlines(&d, &r, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  fclose(f);
  return out;
}
