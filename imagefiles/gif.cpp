// The GIF tree: reading and writing blocks, images and whole files.
#include "gif.h"

#include <cstring>

#include "file.h"
#include "lzw.h"
#include "mem.h"
#include "os.h"

namespace {

// Pass p starts at row interlace_first[p] and moves on by interlace_step[p]. For 10 rows the order
// is 0 8, then 4, then 2 6, then 1 3 5 7 9, so each row comes exactly once.
constexpr int interlace_first[4] = {0, 4, 2, 1};
constexpr int interlace_step[4] = {8, 8, 4, 2};

// Holds for a single image and, through PixelBudget, for the sum of a whole file. It is shared by
// all reads in the process.
long pixel_limit = GIF_MAX_PIXELS;

// Pixels of the images still allowed in one whole-file read.
struct PixelBudget {
  int64_t left;
};

// Reads the data away without keeping it. A size is at most 255, so scratch is large enough, and
// at the end of the file gif_read_byte gives 0, which ends the loop.
void skip_sub_blocks(FILE *file) {
  uint8_t scratch[256];
  for (;;) {
    int size = gif_read_byte(file);
    if (size == 0) return;
    gif_read_bytes(file, scratch, size);
  }
}

void read_raster(FILE *file, GifImage *image, PixelBudget *budget) {
  // 65535 x 65535 does not fit 32 bits.
  const int64_t pixels = int64_t(image->width) * int64_t(image->height);
  // An image over the limit keeps its descriptor but gets no rows, and its data is skipped so that
  // the next block can be read. With a limit of 1000000, a first 800x800 image leaves 360000; a
  // second one is skipped, while a 600x600 image after it still fits exactly. budget is null when
  // an image is read on its own.
  if (pixels > pixel_limit || (budget && pixels > budget->left)) {
    gif_read_byte(file);  // minimum code size
    skip_sub_blocks(file);
    return;
  }
  if (budget) budget->left -= pixels;
  int height = image->height, width = image->width;
  LzwDecoder *decoder = lzw_decoder_new();
  // The decoder writes every pixel of the rows it is given as blank.
  if (height > 0) {
    image->rows = static_cast<uint8_t **>(mem_alloc_zero(int64_t(height) * int64_t(sizeof(uint8_t *))));
    for (int r = 0; r < height; r++)
      image->rows[r] = static_cast<uint8_t *>(decoder ? mem_alloc(width) : mem_alloc_zero(width));
  }
  if (!decoder) return;
  lzw_decoder_init(file, decoder);
  lzw_decoder_set_rows_blank(decoder, 1);
  if (width > 0) {
    // Rows are stored in display order whatever their order in the file; only the order of filling
    // differs.
    if (image->interlace) {
      for (int p = 0; p < 4; p++)
        for (int r = interlace_first[p]; r < height; r += interlace_step[p])
          lzw_decode_line(file, decoder, image->rows[r], width);
    } else {
      lzw_decode_rows(file, decoder, image->rows, height, width);
    }
  }
  // Runs even when no row was decoded, so that the stream stands behind this raster and the next
  // byte read is a block's intro.
  lzw_skip_rest(file, decoder);
  lzw_decoder_free(decoder);
}

void read_image(FILE *file, GifImage *image, PixelBudget *budget) {
  gif_image_descriptor_read(file, image);
  if (image->has_cmap) {
    // The depth is 1 to 8 here, so the table has 2 to 256 entries.
    image->cmap->length = 1 << image->cmap_depth;
    gif_colour_table_read(file, image->cmap);
  }
  read_raster(file, image, budget);
}

// An intro other than ',' or '!' leaves the block without content. That covers the closing ';' and
// also the 0 that gif_read_byte gives at the end of the file.
void read_block(FILE *file, GifBlock *block, PixelBudget *budget) {
  block->intro = gif_read_byte(file);
  if (block->intro == ',') {
    block->image = gif_image_new();
    if (block->image) read_image(file, block->image, budget);
  } else if (block->intro == '!') {
    block->extension = gif_extension_new();
    if (block->extension) gif_extension_read(file, block->extension);
  }
}

void read_stream(FILE *file, GifFile *gif, int first_image_only) {
  uint8_t sig[6];
  gif_read_bytes(file, sig, 6);
  std::memcpy(gif->signature, sig, 6);
  gif->signature[6] = 0;
  // Only the first three letters are checked, so any version is accepted. The signature is stored
  // even when it is wrong, which is how gif_read_file sees the failure.
  if (std::memcmp(sig, "GIF", 3) != 0) return;
  gif_screen_read(file, gif->screen);
  PixelBudget budget = {pixel_limit};
  for (;;) {
    GifBlock *block = gif_block_new();
    if (!block) return;
    read_block(file, block, &budget);
    // The block that ends the stream is not stored; gif_write puts out the closing ';' by itself.
    if (block->intro != ',' && block->intro != '!') {
      gif_block_free(block);
      return;
    }
    gif_add_block(gif, block);
    if (first_image_only && block->intro == ',') return;
  }
}

// Takes over the block, which gif_extension_free later frees. The array grows by one entry per
// call.
void extension_append(GifExtension *extension, GifSubBlock *block) {
  extension->sub_blocks = static_cast<GifSubBlock **>(
      mem_realloc(extension->sub_blocks, int64_t(extension->sub_block_count + 1) * int64_t(sizeof(GifSubBlock *))));
  extension->sub_blocks[extension->sub_block_count++] = block;
}

// The descriptor promises 2^depth entries: the table is padded with black or
// cut to that.
void write_table(FILE *file, const GifColourTable *table, int depth) {
  // A depth outside 1 to 8 writes no entries at all. With depth 3, a table of 5 colours is
  // followed by 3 black ones, and one of 12 is cut to 8.
  int want = depth >= 1 && depth <= 8 ? 1 << depth : 0;
  // A copy of the struct only: the colours are shared, and the shorter length does not reach the
  // caller's table.
  GifColourTable part = *table;
  if (part.length > want) part.length = want;
  gif_colour_table_write(file, &part);
  static const uint8_t black[3] = {0, 0, 0};
  for (int i = part.length; i < want; i++) gif_write_bytes(file, black, 3);
}

}  // namespace

// The library runs on one thread and each stream belongs to one reader, so
// bytes are taken without the stream's lock.
int gif_read_byte(FILE *file) {
  int c = os_getc_unlocked(file);
  // The end of the file reads as 0, which a caller cannot tell from a real zero byte. Zero also
  // ends a chain of sub-blocks, so the loops here stop on a file that is cut short.
  return c == EOF ? 0 : c;
}

// Fills what the file could not supply with zeros, so the buffer is fully set in any case; the
// result counts only the bytes really read.
int gif_read_bytes(FILE *file, uint8_t *buffer, int n) {
  if (n <= 0) return 0;
  int got = int(fread(buffer, 1, size_t(n), file));
  if (got < n) std::memset(buffer + got, 0, size_t(n - got));
  return got;
}

// Low byte first: 0x2C 0x01 gives 44 | 256 = 300. If either byte is missing the whole word is 0.
int gif_read_word(FILE *file) {
  int lo = os_getc_unlocked(file);
  if (lo == EOF) return 0;
  int hi = os_getc_unlocked(file);
  if (hi == EOF) return 0;
  return lo | (hi << 8);
}

void gif_write_byte(FILE *file, int value) { putc(value & 0xFF, file); }

void gif_write_bytes(FILE *file, const uint8_t *buffer, int n) {
  if (n > 0) fwrite(buffer, 1, size_t(n), file);
}

void gif_write_word(FILE *file, int value) {
  putc(value & 0xFF, file);
  putc((value >> 8) & 0xFF, file);
}

// The size has to fit the single length byte in the file, hence the limit of 255.
GifSubBlock *gif_sub_block_new(int size) {
  if (size < 0 || size > 255) return nullptr;
  auto *block = static_cast<GifSubBlock *>(mem_alloc_zero(sizeof(GifSubBlock)));
  block->size = size;
  block->bytes = static_cast<uint8_t *>(mem_alloc_zero(size));
  return block;
}

void gif_sub_block_free(GifSubBlock *block) {
  if (!block) return;
  mem_free(block->bytes);
  mem_free(block);
}

// Null stands for the end of the chain: a zero length, or the end of the file. A block cut short
// is returned at its stated size with zeros at the end.
GifSubBlock *gif_sub_block_read(FILE *file) {
  int size = gif_read_byte(file);
  if (size == 0) return nullptr;
  GifSubBlock *block = gif_sub_block_new(size);
  if (block) gif_read_bytes(file, block->bytes, size);
  return block;
}

// A null or empty block comes out as a single 0, the byte that ends a chain, so pass one only
// where the chain is to end.
void gif_sub_block_write(FILE *file, const GifSubBlock *block) {
  if (!block || block->size <= 0) {
    gif_write_byte(file, 0);
    return;
  }
  gif_write_byte(file, block->size);
  gif_write_bytes(file, block->bytes, block->size);
}

GifColourTable *gif_colour_table_new() {
  return static_cast<GifColourTable *>(mem_alloc_zero(sizeof(GifColourTable)));
}

void gif_colour_table_free(GifColourTable *table) {
  if (!table) return;
  mem_free(table->colours);
  mem_free(table);
}

// The caller sets length first. It is held to 0 to 256 because gif_colours_read has a buffer for
// 256 colours. Old colours are freed, so a table can be read into again.
void gif_colour_table_read(FILE *file, GifColourTable *table) {
  if (table->length < 0) table->length = 0;
  if (table->length > 256) table->length = 256;
  mem_free(table->colours);
  table->colours = static_cast<Colour *>(mem_alloc_zero(int64_t(table->length) * int64_t(sizeof(Colour))));
  gif_colours_read(file, table->colours, table->length);
}

// n must not be above 256, the size of rgb. Colours missing from the file come out black.
void gif_colours_read(FILE *file, Colour *colours, int n) {
  uint8_t rgb[256 * 3];
  gif_read_bytes(file, rgb, n * 3);
  for (int i = 0; i < n; i++) colours[i] = colour_rgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

void gif_colour_table_write(FILE *file, const GifColourTable *table) {
  for (int i = 0; i < table->length; i++) {
    Colour c = table->colours[i];
    gif_write_byte(file, colour_r(c));
    gif_write_byte(file, colour_g(c));
    gif_write_byte(file, colour_b(c));
  }
}

// The table object exists even for a screen without colours, so readers can set its length
// directly; has_cmap tells whether it counts.
GifScreen *gif_screen_new() {
  auto *screen = static_cast<GifScreen *>(mem_alloc_zero(sizeof(GifScreen)));
  screen->cmap = gif_colour_table_new();
  return screen;
}

void gif_screen_free(GifScreen *screen) {
  if (!screen) return;
  gif_colour_table_free(screen->cmap);
  mem_free(screen);
}

void gif_screen_read(FILE *file, GifScreen *screen) {
  gif_screen_descriptor_read(file, screen);
  if (screen->has_cmap) {
    screen->cmap->length = 1 << screen->cmap_depth;
    gif_colour_table_read(file, screen->cmap);
  }
}

void gif_screen_descriptor_read(FILE *file, GifScreen *screen) {
  screen->width = gif_read_word(file);
  screen->height = gif_read_word(file);
  // The flag byte holds counts less one. 0xF7 means a table is present, color_res is 7 + 1 = 8,
  // sorted is 0 and cmap_depth is 7 + 1 = 8, which gives 256 entries.
  int flags = gif_read_byte(file);
  screen->has_cmap = (flags >> 7) & 1;
  screen->color_res = ((flags >> 4) & 7) + 1;
  screen->sorted = (flags >> 3) & 1;
  screen->cmap_depth = (flags & 7) + 1;
  screen->bgcolour = gif_read_byte(file);
  screen->aspect = gif_read_byte(file);
}

// The reverse of gif_screen_read, with the same field order and the same less-one counts.
void gif_screen_write(FILE *file, const GifScreen *screen) {
  gif_write_word(file, screen->width);
  gif_write_word(file, screen->height);
  int flags = 0;
  if (screen->has_cmap) flags |= 0x80;
  flags |= ((screen->color_res - 1) & 7) << 4;
  if (screen->sorted) flags |= 0x08;
  if (screen->cmap_depth > 0) flags |= (screen->cmap_depth - 1) & 7;
  gif_write_byte(file, flags);
  gif_write_byte(file, screen->bgcolour);
  gif_write_byte(file, screen->aspect);
  if (screen->has_cmap) write_table(file, screen->cmap, screen->cmap_depth);
}

GifExtension *gif_extension_new() { return static_cast<GifExtension *>(mem_alloc_zero(sizeof(GifExtension))); }

void gif_extension_free(GifExtension *extension) {
  if (!extension) return;
  for (int i = 0; i < extension->sub_block_count; i++) gif_sub_block_free(extension->sub_blocks[i]);
  mem_free(extension->sub_blocks);
  mem_free(extension);
}

void gif_extension_read(FILE *file, GifExtension *extension) {
  extension->label = gif_read_byte(file);
  for (;;) {
    GifSubBlock *block = gif_sub_block_read(file);
    if (!block) return;
    // A sub-block cut off by the end of the file is still kept, padded with zeros; the check after
    // it then ends the loop.
    extension_append(extension, block);
    if (feof(file)) return;
  }
}

void gif_extension_write(FILE *file, const GifExtension *extension) {
  gif_write_byte(file, extension->label);
  for (int i = 0; i < extension->sub_block_count; i++) {
    const GifSubBlock *block = extension->sub_blocks[i];
    // Empty sub-blocks are left out, since their zero length would end the chain early and the
    // rest would be read as new blocks.
    if (block && block->size > 0) gif_sub_block_write(file, block);
  }
  gif_write_byte(file, 0);
}

// Copies the bytes, so the caller keeps its own. Longer data has to be split by the caller into
// pieces of at most 255.
int gif_extension_add(GifExtension *extension, const uint8_t *bytes, int n) {
  if (n < 1 || n > 255) return 0;
  GifSubBlock *block = gif_sub_block_new(n);
  std::memcpy(block->bytes, bytes, size_t(n));
  extension_append(extension, block);
  return 1;
}

GifImage *gif_image_new() {
  auto *image = static_cast<GifImage *>(mem_alloc_zero(sizeof(GifImage)));
  image->cmap = gif_colour_table_new();
  return image;
}

void gif_image_free(GifImage *image) {
  if (!image) return;
  if (image->rows) {
    // Relies on height still being the value the rows were allocated for, so do not change it
    // while rows exist.
    for (int r = 0; r < image->height; r++) mem_free(image->rows[r]);
    mem_free(image->rows);
  }
  gif_colour_table_free(image->cmap);
  mem_free(image);
}

void gif_image_descriptor_read(FILE *file, GifImage *image) {
  image->left = gif_read_word(file);
  image->top = gif_read_word(file);
  image->width = gif_read_word(file);
  image->height = gif_read_word(file);
  int flags = gif_read_byte(file);
  image->has_cmap = (flags >> 7) & 1;
  image->interlace = (flags >> 6) & 1;
  image->sorted = (flags >> 5) & 1;
  image->reserved = (flags >> 3) & 3;
  // Without a table the depth is 0, whereas the screen descriptor keeps its depth either way.
  image->cmap_depth = image->has_cmap ? (flags & 7) + 1 : 0;
}

void gif_read_image(FILE *file, GifImage *image) { read_image(file, image, nullptr); }

void gif_read_raster(FILE *file, GifImage *image) { read_raster(file, image, nullptr); }

// Writes the descriptor, the optional table and the raster. The ',' in front comes from
// gif_block_write. An interlaced image with a table of depth 4 gets the flags 0x80 | 3 | 0x40 =
// 0xC3.
void gif_write_image(FILE *file, const GifImage *image, int screen_depth) {
  gif_write_word(file, image->left);
  gif_write_word(file, image->top);
  gif_write_word(file, image->width);
  gif_write_word(file, image->height);
  int flags = 0;
  if (image->has_cmap) flags |= 0x80 | ((image->cmap_depth - 1) & 7);
  if (image->interlace) flags |= 0x40;
  if (image->sorted) flags |= 0x20;
  flags |= (image->reserved << 3) & 0x18;
  gif_write_byte(file, flags);
  if (image->has_cmap) write_table(file, image->cmap, image->cmap_depth);
  // The pixels index the image's own table if it has one, otherwise the screen's, so the code size
  // follows that table's depth.
  gif_write_raster(file, image, image->has_cmap ? image->cmap_depth : screen_depth);
}

void gif_write_raster(FILE *file, const GifImage *image, int colour_depth) {
  LzwEncoder *encoder = lzw_encoder_new();
  if (!encoder) return;
  lzw_encoder_init(file, encoder, colour_depth);
  // An image without rows, such as one skipped for its size, still gets a started and finished
  // raster, so that the blocks after it stay readable.
  int height = image->rows ? image->height : 0;
  if (image->interlace) {
    for (int p = 0; p < 4; p++)
      for (int r = interlace_first[p]; r < height; r += interlace_step[p])
        lzw_encode_line(file, encoder, image->rows[r], image->width);
  } else {
    for (int r = 0; r < height; r++) lzw_encode_line(file, encoder, image->rows[r], image->width);
  }
  lzw_encoder_finish(file, encoder);
  lzw_encoder_free(encoder);
}

GifBlock *gif_block_new() { return static_cast<GifBlock *>(mem_alloc_zero(sizeof(GifBlock))); }

// A block holds an image or an extension, or neither; the free functions accept the null one.
void gif_block_free(GifBlock *block) {
  if (!block) return;
  gif_image_free(block->image);
  gif_extension_free(block->extension);
  mem_free(block);
}

void gif_block_read(FILE *file, GifBlock *block) { read_block(file, block, nullptr); }

void gif_block_write(FILE *file, const GifBlock *block, int screen_depth) {
  gif_write_byte(file, block->intro);
  // What is written depends on which pointer is set, not on intro, so a caller who builds a block
  // must keep the two in step.
  if (block->image) gif_write_image(file, block->image, screen_depth);
  if (block->extension) gif_extension_write(file, block->extension);
}

GifFile *gif_new() {
  auto *gif = static_cast<GifFile *>(mem_alloc_zero(sizeof(GifFile)));
  // Seven bytes, so the closing zero is copied too.
  std::memcpy(gif->signature, "GIF87a", 7);
  gif->screen = gif_screen_new();
  return gif;
}

void gif_free(GifFile *gif) {
  if (!gif) return;
  gif_screen_free(gif->screen);
  for (int i = 0; i < gif->block_count; i++) gif_block_free(gif->blocks[i]);
  mem_free(gif->blocks);
  mem_free(gif);
}

void gif_read(FILE *file, GifFile *gif) { read_stream(file, gif, 0); }

// Stops after the first image block, even if its pixels were skipped for the limit; extensions in
// front of it are kept.
void gif_read_first_image(FILE *file, GifFile *gif) { read_stream(file, gif, 1); }

void gif_write(FILE *file, const GifFile *gif) {
  // The length is bounded by the array, so a signature without a closing zero does not run over.
  gif_write_bytes(file, (const uint8_t *)gif->signature, int(strnlen(gif->signature, sizeof gif->signature)));
  gif_screen_write(file, gif->screen);
  for (int i = 0; i < gif->block_count; i++) gif_block_write(file, gif->blocks[i], gif->screen->cmap_depth);
  gif_write_byte(file, ';');
}

// The file takes over the block and gif_free frees it, so the caller must neither free it nor add
// it twice.
void gif_add_block(GifFile *gif, GifBlock *block) {
  gif->blocks = static_cast<GifBlock **>(mem_realloc(gif->blocks, int64_t(gif->block_count + 1) * int64_t(sizeof(GifBlock *))));
  gif->blocks[gif->block_count++] = block;
}

// Zero, a negative value or one above GIF_MAX_PIXELS sets the maximum. The old limit is returned
// so that a caller can put it back afterwards.
long gif_set_pixel_limit(long max_pixels) {
  long old = pixel_limit;
  pixel_limit = max_pixels > 0 && max_pixels < GIF_MAX_PIXELS ? max_pixels : GIF_MAX_PIXELS;
  return old;
}

GifFile *gif_read_file(const char *path) {
  FILE *file = file_open(path, "rb");
  if (!file) return nullptr;
  GifFile *gif = gif_new();
  gif_read(file, gif);
  file_close(file);
  // An empty or foreign file has overwritten the signature set by gif_new, so it gives null. A
  // file cut short after the signature still gives the blocks that were read.
  if (std::memcmp(gif->signature, "GIF", 3) != 0) {
    gif_free(gif);
    return nullptr;
  }
  return gif;
}

int gif_write_file(const char *path, const GifFile *gif) {
  FILE *file = file_open(path, "wb");
  if (!file) return 0;
  // A null gif leaves an empty file behind.
  if (gif) gif_write(file, gif);
  // The result is that of closing the file; the write calls before it report nothing themselves.
  return file_close(file);
}
