// Any bytes through image_read_stream at both depths: a picture or none,
// never a crash, a read out of bounds or a hang.
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "gif.h"
#include "image_read.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Small pictures keep every run quick; the limit logic is the same.
  image_read_set_pixel_limit(1L << 16);
  gif_set_pixel_limit(1L << 16);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  for (int depth : {8, 32}) {
    FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!f) return 0;
    Image *image = image_read_stream(f, depth);
    if (image) {
      // Touch every pixel and palette entry the Image claims to have.
      unsigned sum = 0;
      for (int y = 0; y < image->height; y++)
        for (int x = 0; x < image->width; x++) {
          if (image->depth == 8) {
            uint8_t index = image->rows8[y][x];
            if (index < image->palette_count) sum += image->palette[index];
          } else {
            sum += image->rows32[y][x];
          }
        }
      if (sum == 0x12345678u) fputc(0, stderr);
      image_free(image);
    }
    fclose(f);
  }
  return 0;
}
