// The picture file driver: kind detection, the reader's life, the Image.
#include "image_read.h"

#include <cstring>

#include "file.h"
#include "image_read_private.h"
#include "mem.h"
#include "png_read.h"
#include "utf8.h"

namespace {

// Picks a decoder by the first bytes of the stream, runs it on an ImageReader and moves the rows
// and palette it leaves there into a new Image. The three reading entry points meet in read_with,
// where a stream already set wins over a path. pixel_limit is shared by every read, and
// reader_size_ok tests sizes against it.
long pixel_limit = IMAGE_MAX_PIXELS;

// Clears each pointer after freeing, since a reader passed to image_reader_read stays with its
// caller and must not keep freed rows.
void free_reader_pixels(ImageReader *reader) {
  // The rows go as an Image's go.
  Image rows{};
  rows.height = reader->height;
  rows.rows8 = reader->rows8;
  rows.rows32 = reader->rows32;
  rows.block = reader->block;
  rows.block_bytes = reader->block_bytes;
  image_free_rows(&rows);
  palette_free(reader->palette);
  reader->rows8 = nullptr;
  reader->rows32 = nullptr;
  reader->block = nullptr;
  reader->block_bytes = 0;
  reader->palette = nullptr;
}

// The reader's rows and palette moved into a new Image.
Image *image_from_reader(ImageReader *reader) {
  auto *image = static_cast<Image *>(mem_alloc_zero(sizeof(Image)));
  image->depth = reader->depth;
  image->width = reader->width;
  image->height = reader->height;
  if (reader->palette && reader->palette->count > 0) {
    image->palette_count = reader->palette->count;
    image->palette = reader->palette->colours;
    // The Image now holds the colour array, so it is detached before the Palette is freed below.
    reader->palette->colours = nullptr;
  }
  palette_free(reader->palette);
  reader->palette = nullptr;
  image->rows8 = reader->rows8;
  image->rows32 = reader->rows32;
  image->block = reader->block;
  image->block_bytes = reader->block_bytes;
  reader->rows8 = nullptr;
  reader->rows32 = nullptr;
  reader->block = nullptr;
  reader->block_bytes = 0;
  return image;
}

Image *read_with(ImageReader *reader) {
  FILE *opened = nullptr;
  if (!reader->stream && reader->path) {
    opened = file_open(reader->path, "rb");
    if (!opened) return nullptr;
    reader->stream = opened;
  }
  int result = -1;
  switch (image_file_kind(reader->stream)) {
    case 1: result = image_read_png(reader); break;
    case 2: result = image_read_jpeg(reader); break;
    case 3: result = image_read_gif(reader); break;
    default: break;
  }
  if (opened) {
    file_close(opened);
    // Only a stream opened here is closed. Clearing the field lets a reused reader open its path
    // again instead of reading a closed file.
    reader->stream = nullptr;
  }
  // A reader must hand back rows for every line of its size.
  if (result == 0 && (reader->depth == 8 ? !reader->rows8 : !reader->rows32)) result = -1;
  // A decoder can fail with rows and a palette already allocated, as when a GIF hook refuses
  // midway; they are released here.
  if (result != 0) {
    free_reader_pixels(reader);
    return nullptr;
  }
  return image_from_reader(reader);
}

}  // namespace

int reader_size_ok(long width, long height) {
  // Dividing the limit avoids overflow in width * height, and height is tested first so the
  // divisor is never 0. With the limit at 268435456 and height 20000, widths up to 13421 pass.
  return width > 0 && height > 0 && width <= pixel_limit / height;
}

void reader_alloc_rows(ImageReader *reader, long bytes_per_row, int zeroed) {
  // At depth 8 a bytes_per_row of 0 or less means one byte per pixel; at depth 32 the argument is
  // ignored.
  const long n = reader->depth == 8 ? (bytes_per_row > 0 ? bytes_per_row : reader->width)
                                    : long(reader->width) * long(sizeof(Colour));
  void **rows = image_rows_alloc(reader->height, n, zeroed, &reader->block, &reader->block_bytes);
  if (reader->depth == 8)
    reader->rows8 = reinterpret_cast<uint8_t **>(rows);
  else
    reader->rows32 = reinterpret_cast<Colour **>(rows);
}

Image *image_read_file(const char *path, int depth) {
  if (!path) return nullptr;
  auto *reader = static_cast<ImageReader *>(mem_alloc_zero(sizeof(ImageReader)));
  reader->path = string_copy(path);
  reader->depth = depth > 8 ? 32 : 8;
  Image *image = read_with(reader);
  string_free(reader->path);
  mem_free(reader);
  return image;
}

Image *image_read_stream(FILE *stream, int depth) {
  if (!stream) return nullptr;
  auto *reader = static_cast<ImageReader *>(mem_alloc_zero(sizeof(ImageReader)));
  reader->stream = stream;
  reader->depth = depth > 8 ? 32 : 8;
  Image *image = read_with(reader);
  mem_free(reader);
  return image;
}

Image *image_reader_read(ImageReader *reader) {
  if (!reader) return nullptr;
  reader->depth = reader->depth > 8 ? 32 : 8;
  return read_with(reader);
}

int image_file_kind(FILE *stream) {
  if (!stream) return -1;
  uint8_t b[3];
  size_t got = fread(b, 1, 3, stream);
  // Steps back by the count actually read, so a short stream is restored too. The stream must be
  // seekable, because the decoder reads the signature again.
  if (got > 0) fseek(stream, -long(got), SEEK_CUR);
  if (got < 3) return -1;
  if (b[0] == 0x89 && b[1] == 0x50 && b[2] == 0x4E) return 1;
  if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return 2;
  if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return 3;
  return -1;
}

long image_read_set_pixel_limit(long max_pixels) {
  long old = pixel_limit;
  // Zero, negative or too large values restore IMAGE_MAX_PIXELS, so the limit can be lowered but
  // not raised past it.
  pixel_limit = max_pixels > 0 && max_pixels <= IMAGE_MAX_PIXELS ? max_pixels : IMAGE_MAX_PIXELS;
  return old;
}

long image_read_pixel_limit() { return pixel_limit; }
