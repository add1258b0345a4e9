// A plain PNG writer for the tools and the tests that make pictures: 8-bit
// palette, RGB or RGBA rows, top to bottom, with libpng.
#pragma once
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

// Writes height rows of row_bytes each in the given libpng colour type.
inline bool png_write_rows(const std::string &path, int width, int height, const std::vector<uint8_t> &pixels,
                           size_t row_bytes, int colour_type, const png_color *palette, int count) {
  if (width < 1 || height < 1 || pixels.size() < row_bytes * size_t(height)) return false;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, count);
  png_write_info(png, info);
  for (int y = 0; y < height; y++)
    png_write_row(png, const_cast<png_bytep>(pixels.data() + row_bytes * size_t(y)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// Writes width x height pixels: with a palette (count entries) one index
// byte per pixel, without one three bytes (red, green, blue) per pixel.
inline bool png_write_file(const std::string &path, int width, int height, const std::vector<uint8_t> &pixels,
                           const png_color *palette = nullptr, int count = 0) {
  return png_write_rows(path, width, height, pixels, size_t(width) * (palette ? 1 : 3),
                        palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, palette, count);
}

// Writes width x height pixels of four bytes each: red, green, blue, alpha.
inline bool png_write_rgba_file(const std::string &path, int width, int height, const std::vector<uint8_t> &pixels) {
  return png_write_rows(path, width, height, pixels, size_t(width) * 4, PNG_COLOR_TYPE_RGB_ALPHA, nullptr, 0);
}
