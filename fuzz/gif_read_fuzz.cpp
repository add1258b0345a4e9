// Any bytes through the GIF library's whole-file read, then written back and
// read again: the second read must give the same blocks and pixels. The same
// bytes, taken as a bare code stream (minimum code size and sub-blocks), are
// decoded row by row by the LZW decoder and by the plain decoder of the
// tests, which must agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gif.h"
#include "lzw.h"
#include "lzw_reference.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gif_set_pixel_limit(1L << 16);
  return 0;
}

namespace {

// Row widths come from the last byte: one width for all rows, or widths
// that change from row to row; so does whether the rows are given as blank,
// which must decode as the plain rules decode zeroed rows, and whether rows
// of one width are decoded several in a call.
void compare_decoders(const uint8_t *data, size_t size) {
  static LzwReference *reference = new LzwReference;
  FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
  if (!f) return;
  LzwDecoder *d = lzw_decoder_new();
  lzw_decoder_init(f, d);
  reference->init(data, long(size));
  int seed = data[size - 1];
  const int blank = (seed >> 1) & 1;
  lzw_decoder_set_rows_blank(d, blank);
  static uint8_t a[8][1024], b[1024];
  // Rows of one width go through lzw_decode_rows in groups of up to 8 when
  // bit 2 of the seed is set.
  const int group = !(seed & 1) && (seed & 4) ? 1 + (seed >> 3) % 8 : 1;
  for (int row = 0; row < 200 && !(reference->done && lzw_decoder_done(d) && row > 2); row += group) {
    int width = seed & 1 ? 1 + (seed * 37 + row * 11) % 1000 : 1 + seed * 3;
    uint8_t *rows[8];
    for (int k = 0; k < group; k++) {
      rows[k] = a[k];
      std::memset(a[k], 0x5A, size_t(width));
    }
    if (group > 1)
      lzw_decode_rows(f, d, rows, group, width);
    else
      lzw_decode_line(f, d, a[0], width);
    for (int k = 0; k < group; k++) {
      std::memset(b, blank ? 0 : 0x5A, size_t(width));
      reference->decode_line(b, width);
      if (std::memcmp(a[k], b, size_t(width)) != 0) abort();
    }
  }
  lzw_decoder_free(d);
  fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  compare_decoders(data, size);
  FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
  if (!f) return 0;
  GifFile *gif = gif_new();
  gif_read(f, gif);
  fclose(f);

  char *buffer = nullptr;
  size_t length = 0;
  FILE *out = open_memstream(&buffer, &length);
  gif_write(out, gif);
  fclose(out);
  FILE *in = fmemopen(buffer, length ? length : 1, "rb");
  GifFile *again = gif_new();
  if (in) {
    gif_read(in, again);
    fclose(in);
  }
  // Round trip of what can be written faithfully: images whose pixels all
  // lie inside the code size the writer uses.
  // A signature with a NUL inside is written shorter and cannot round-trip.
  if (std::strlen(gif->signature) != 6 || std::memcmp(gif->signature, "GIF", 3) != 0) {
    gif_free(again);
    gif_free(gif);
    free(buffer);
    return 0;
  }
  if (again->block_count != gif->block_count) abort();
  for (int i = 0; i < gif->block_count && i < again->block_count; i++) {
    const GifImage *a = gif->blocks[i]->image, *b = again->blocks[i]->image;
    if (!a || !a->rows || !b || a->width <= 0) continue;
    int depth = a->has_cmap ? a->cmap_depth : gif->screen->cmap_depth;
    int bits = depth < 2 ? 2 : depth;
    bool fits = true;
    for (int y = 0; y < a->height && fits; y++)
      for (int x = 0; x < a->width; x++)
        if (a->rows[y][x] >> bits) fits = false;
    if (!fits || !b->rows) continue;
    for (int y = 0; y < a->height; y++)
      if (std::memcmp(a->rows[y], b->rows[y], size_t(a->width)) != 0) abort();
  }
  gif_free(again);
  gif_free(gif);
  free(buffer);
  return 0;
}
