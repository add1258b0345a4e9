// GIF files into Images: the block-walking reader of the first image, and
// whole files read by the GIF library.
#include <cstring>

#include "image_list.h"
#include "image_read.h"
#include "image_read_private.h"
#include "lzw.h"
#include "mem.h"

namespace {

constexpr int pass_first[4] = {0, 4, 2, 1};
constexpr int pass_step[4] = {8, 8, 4, 2};
constexpr int pass_span[4] = {8, 4, 2, 1};

// Transparent index of a graphic control extension, or -1.
int transparent_index(const GifExtension *extension) {
  if (!extension || extension->label != 249 || extension->sub_block_count < 1) return -1;
  const GifSubBlock *b = extension->sub_blocks[0];
  if (!b || b->size != 4 || !(b->bytes[0] & 1)) return -1;
  return b->bytes[3];
}

// The transparent index of the graphic control extension whose label has
// just been read, or -1 for any other extension; its sub-blocks are read up
// to the terminator. The same answer as transparent_index on the extension
// read into a tree, without building one.
int read_extension_transparency(FILE *file, int label) {
  int transparent = -1;
  uint8_t bytes[256];
  for (int k = 0;; k++) {
    int size = gif_read_byte(file);
    if (size == 0) break;
    gif_read_bytes(file, bytes, size);
    if (k == 0 && label == 249 && size == 4 && (bytes[0] & 1)) transparent = bytes[3];
    if (feof(file)) break;
  }
  return transparent;
}

// Everything one read holds, freed on every way out.
struct GifRead {
  LzwDecoder *decoder;
  uint8_t *scratch;
  int max_index;  // largest pixel value met
  int scan;       // 1 when pixel values may lie past the palette
};

int fail(ImageReader *reader, GifRead *g, const char *message) {
  lzw_decoder_free(g->decoder);
  mem_free(g->scratch);
  reader->status = -1;
  if (message && reader->on_message) reader->on_message(reader, message);
  if (reader->on_failure) reader->on_failure(reader);
  return -1;
}

// Row r decoded and converted; 0 when a hook refuses.
[[gnu::always_inline]] inline int decode_row(ImageReader *reader, GifRead *g, int r, const uint8_t *map,
                                             const Colour *lookup) {
  reader->row = r;
  int w = reader->width;
  uint8_t *line = reader->depth == 8 ? reader->rows8[r] : g->scratch;
  lzw_decode_line(reader->stream, g->decoder, line, w);
  if (map) {
    for (int x = 0; x < w; x++) line[x] = map[line[x]];
  } else if (g->scan) {
    int top = g->max_index;
    for (int x = 0; x < w; x++) top = line[x] > top ? line[x] : top;
    g->max_index = top;
  }
  if (reader->depth == 32) {
    Colour *out = reader->rows32[r];
    for (int x = 0; x < w; x++) out[x] = lookup[line[x]];
  }
  return 1;
}

}  // namespace

int image_read_gif(ImageReader *reader) {
  GifRead g = {nullptr, nullptr, -1, 0};
  reader->status = 1;
  if (!reader->stream) return fail(reader, &g, "The file is not open.");
  FILE *file = reader->stream;
  // The header, the screen, the extensions before the image and its
  // descriptor are read into records of this call: none of them outlives
  // it, so none is allocated.
  char signature[6];
  for (char &c : signature) c = char(gif_read_byte(file));
  if (std::memcmp(signature, "GIF", 3) != 0) return fail(reader, &g, "The file is not GIF.");
  GifScreen screen = {};
  gif_screen_descriptor_read(file, &screen);
  Colour global[256], local[256];
  const int global_length = screen.has_cmap ? 1 << screen.cmap_depth : 0;
  gif_colours_read(file, global, global_length);

  int transparent = -1;
  for (;;) {
    int intro = gif_read_byte(file);
    if (intro == ',') break;
    if (intro == '!') {
      int t = read_extension_transparency(file, gif_read_byte(file));
      if (t >= 0) transparent = t;
      continue;
    }
    return fail(reader, &g, "No GIF image block found.");
  }

  GifImage image = {};
  gif_image_descriptor_read(file, &image);
  reader->width = image.width;
  reader->height = image.height;
  reader->pass = 1;
  reader->passes = image.interlace ? 4 : 1;
  reader->row = 0;
  reader->rows_done = 0;
  reader->row_span = 1;
  // An empty or oversized picture has nothing to show: refused.
  if (!reader_size_ok(reader->width, reader->height)) {
    reader->width = reader->height = 0;
    return fail(reader, &g, nullptr);
  }
  if (!reader_check(reader, reader->on_start)) return fail(reader, &g, nullptr);
  reader->status = 2;

  const int local_length = image.has_cmap ? 1 << image.cmap_depth : 0;
  gif_colours_read(file, local, local_length);
  Colour *const table = local_length > 0 ? local : global;
  const int table_length = local_length > 0 ? local_length : global_length;
  if (transparent >= 0) {
    if (image.has_cmap && transparent < local_length)
      local[transparent] |= 0xFF;
    else if (transparent < global_length)
      global[transparent] |= 0xFF;
  }
  // Every byte value has an entry, so pixels past the table index nothing
  // outside it: they show opaque black.
  Colour lookup[256];
  const int known = table_length;
  if (known > 0) std::memcpy(lookup, table, size_t(known) * sizeof(Colour));
  for (int i = known; i < 256; i++) lookup[i] = colour_rgb(0, 0, 0);
  uint8_t map_table[256];
  const uint8_t *map = nullptr;
  if (reader->depth == 8 && reader->target_palette) {
    palette_nearest(reader->target_palette, map_table, 256, lookup);
    map = map_table;
    reader->palette = palette_create(reader->target_palette->count, reader->target_palette->colours);
  } else if (reader->depth == 8) {
    reader->palette = palette_create(table_length, table);
  }
  if (!reader_check(reader, reader->on_colours)) return fail(reader, &g, nullptr);

  // At depth 8 each row is decoded once, straight into its new row, and
  // the decoder writes every pixel of it.
  reader_alloc_rows(reader, 0, reader->depth != 8);
  if (reader->depth == 32) g.scratch = static_cast<uint8_t *>(mem_alloc_zero(reader->width));
  reader->status = 3;
  g.decoder = lzw_decoder_new();
  lzw_decoder_init(file, g.decoder);
  lzw_decoder_set_rows_blank(g.decoder, reader->depth == 8);
  // Codes of up to 8 bits cannot name a pixel past a table of 2^bits entries.
  int code_size = lzw_decoder_code_size(g.decoder);
  g.scan = reader->depth == 8 && !map && !(code_size <= 8 && (1 << code_size) <= table_length);
  if (!image.interlace && reader->depth == 8 && !map && !reader_watches_rows(reader)) {
    // Nothing looks at a row before the last one is done: decoded in one go.
    lzw_decode_rows(file, g.decoder, reader->rows8, reader->height, reader->width);
    for (int r = 0; r < reader->height && g.scan; r++) {
      const uint8_t *line = reader->rows8[r];
      for (int x = 0; x < reader->width; x++) g.max_index = line[x] > g.max_index ? line[x] : g.max_index;
    }
    reader->row = reader->height - 1;
    reader->rows_done = reader->height;
  } else if (!image.interlace) {
    for (int r = 0; r < reader->height; r++) {
      decode_row(reader, &g, r, map, lookup);
      reader->rows_done++;
      if (!reader_row_done(reader)) return fail(reader, &g, nullptr);
    }
  } else {
    for (int p = 0; p < 4; p++) {
      reader->pass = p + 1;
      reader->row_span = pass_span[p];
      reader->rows_done = pass_first[p];
      for (int r = pass_first[p]; r < reader->height; r += pass_step[p]) {
        decode_row(reader, &g, r, map, lookup);
        reader->rows_done = r + pass_span[p];
        if (!reader_row_done(reader)) return fail(reader, &g, nullptr);
      }
    }
  }
  // Pixel values past the palette get black entries, so every pixel of the
  // Image has a colour.
  if (reader->palette && g.max_index >= reader->palette->count) {
    Palette *grown = palette_create(g.max_index + 1, nullptr);
    for (int i = 0; i <= g.max_index; i++) grown->colours[i] = lookup[i];
    palette_free(reader->palette);
    reader->palette = grown;
  }
  lzw_decoder_free(g.decoder);
  g.decoder = nullptr;
  mem_free(g.scratch);
  g.scratch = nullptr;
  if (!reader_check(reader, reader->on_finish)) return fail(reader, &g, nullptr);
  reader->status = 0;
  return 0;
}

Image *image_from_gif_block(GifImage *image, const GifExtension *extension, const GifScreen *screen) {
  if (!image || !image->rows || image->width <= 0 || image->height <= 0) return nullptr;
  const GifColourTable *table = nullptr;
  if (image->cmap && image->cmap->length > 0)
    table = image->cmap;
  else if (screen && screen->cmap && screen->cmap->length > 0)
    table = screen->cmap;
  auto *out = static_cast<Image *>(mem_alloc_zero(sizeof(Image)));
  out->depth = 8;
  out->width = image->width;
  out->height = image->height;
  // Pixel values past the table (or all, without one) get black entries.
  int count = table ? table->length : 0;
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++) count = image->rows[y][x] >= count ? image->rows[y][x] + 1 : count;
  out->palette_count = count;
  out->palette = static_cast<Colour *>(mem_alloc_zero(int64_t(count) * int64_t(sizeof(Colour))));
  for (int i = 0; i < count; i++) out->palette[i] = table && i < table->length ? table->colours[i] : colour_rgb(0, 0, 0);
  int t = transparent_index(extension);
  if (table && t >= 0 && t < table->length) out->palette[t] |= 0xFF;
  out->rows8 = image->rows;
  image->rows = nullptr;
  return out;
}

Image *gif_file_first_image(const char *path) {
  GifFile *gif = gif_read_file(path);
  if (!gif) return nullptr;
  Image *result = nullptr;
  const GifExtension *extension = nullptr;
  for (int i = 0; i < gif->block_count; i++) {
    GifBlock *b = gif->blocks[i];
    if (b->extension) extension = b->extension;
    if (b->image) {
      result = image_from_gif_block(b->image, extension, gif->screen);
      break;
    }
  }
  gif_free(gif);
  return result;
}

ImageList *gif_file_images(const char *path) {
  GifFile *gif = gif_read_file(path);
  if (!gif) return nullptr;
  ImageList *list = image_list_create();
  const GifExtension *extension = nullptr;
  for (int i = 0; i < gif->block_count; i++) {
    GifBlock *b = gif->blocks[i];
    if (b->extension) extension = b->extension;
    if (!b->image) continue;
    Image *image = image_from_gif_block(b->image, extension, gif->screen);
    if (image) image_list_add(list, image);
  }
  gif_free(gif);
  return list;
}
