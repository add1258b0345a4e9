// Picture files into Images: GIF, PNG and JPEG, told apart by their first
// three bytes, read at depth 8 (palette indices) or 32 (Colours).
#pragma once
#include <cstdint>
#include <cstdio>

#include "colour.h"
#include "gif.h"
#include "image.h"

// Pictures of more pixels than this are refused before any pixel memory is
// taken, so that a hostile header cannot exhaust memory.
constexpr long IMAGE_MAX_PIXELS = 1L << 28;

struct ImageReader;
typedef void (*ImageReaderMessageFn)(ImageReader *reader, const char *text);
typedef void (*ImageReaderFn)(ImageReader *reader);
typedef int (*ImageReaderCheckFn)(ImageReader *reader);

// The state of one read. The hooks and target_palette / wanted_colours are
// the extension points; the plain entry points leave them empty.
struct ImageReader {
  char *path;               // own copy of the file name, or none
  FILE *stream;             // the byte stream being read
  Palette *target_palette;  // depth 8: map pixels to this palette
  int32_t wanted_colours;   // depth 8: colours to reduce to; <= 0 means 256
  int32_t depth;            // 8 or 32
  ImageReaderMessageFn on_message;  // the text of a failure
  ImageReaderFn on_failure;         // once when a read fails
  ImageReaderCheckFn on_start;      // after the header (PNG: before it); 0 refuses
  ImageReaderCheckFn on_colours;    // palette or colour table ready; 0 refuses
  ImageReaderCheckFn on_progress;   // after every row; 0 refuses
  ImageReaderCheckFn on_row;        // after every row, after on_progress
  ImageReaderCheckFn on_finish;     // after the last row; 0 fails the read
  int32_t status;  // 1 header, 2 colours, 3 rows, 0 finished, -1 failed
  int32_t pass;    // counted from 1
  int32_t passes;
  int32_t row;
  int32_t rows_done;
  int32_t row_span;  // rows a decoded row stands for in a progressive display
  int32_t width, height;
  uint8_t **rows8;
  Colour **rows32;
  Palette *palette;
  void *user;  // free for the hooks' owner
  // The rows' memory when the reader made them in one block (as an Image
  // holds it), block_bytes long; none for rows made one by one.
  uint8_t *block;
  long block_bytes;
};

// Reads the picture at path; none when it cannot be opened or read. A depth
// above 8 means 32, anything else 8.
Image *image_read_file(const char *path, int depth);
// Reads from the stream's current position; the stream stays open.
Image *image_read_stream(FILE *stream, int depth);
// Runs a prepared reader (stream or path, depth, hooks, palette fields set
// by the caller) and turns its result into an Image; the reader's rows and
// palette are moved into the Image or freed. The reader itself stays the
// caller's.
Image *image_reader_read(ImageReader *reader);
// 1 PNG, 2 JPEG, 3 GIF, -1 otherwise; the stream position is unchanged.
int image_file_kind(FILE *stream);

// The readers: 0 on success, -1 on failure. They fill width, height, rows8
// or rows32 and palette of the reader.
int image_read_gif(ImageReader *reader);
int image_read_jpeg(ImageReader *reader);

// The pixel limit the readers apply (IMAGE_MAX_PIXELS unless changed); the
// previous limit is returned. Fuzzing lowers it to stay quick.
long image_read_set_pixel_limit(long max_pixels);
long image_read_pixel_limit();

// Whole GIF files, always depth 8. The Image takes the block's rows.
Image *image_from_gif_block(GifImage *image, const GifExtension *extension, const GifScreen *screen);
Image *gif_file_first_image(const char *path);
struct ImageList;
ImageList *gif_file_images(const char *path);
