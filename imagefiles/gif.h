// The GIF library: a GIF87a/GIF89a file as an in-memory tree of blocks, read
// and written whole or piece by piece. There are no error codes: reading past
// the end of a file gives zero bytes, and a corrupt code stream stops the row
// being decoded.
#pragma once
#include <cstdint>
#include <cstdio>

#include "colour.h"

// Pixels in one image above this many are not decoded (its rows stay none);
// a whole-file read holds at most this many pixels in all its images.
constexpr long GIF_MAX_PIXELS = 1L << 28;

struct GifColourTable {
  int length;       // number of colours
  Colour *colours;  // length entries, or none
};

// The logical screen descriptor.
struct GifScreen {
  int width, height;
  int has_cmap;    // 1 when a global colour table follows
  int color_res;   // colour resolution, 1 to 8
  int sorted;      // 1 when the table is sorted
  int cmap_depth;  // bits per table index; the table has 2^cmap_depth entries
  int bgcolour;    // background colour index
  int aspect;      // pixel aspect byte
  GifColourTable *cmap;  // always present, filled only when has_cmap is 1
};

// An image descriptor and its pixels.
struct GifImage {
  int left, top, width, height;
  int has_cmap;
  int interlace;
  int sorted;
  int reserved;    // the two reserved bits of the descriptor
  int cmap_depth;  // 0 when there is no local table
  GifColourTable *cmap;  // always present, filled only when has_cmap is 1
  uint8_t **rows;        // height rows of width colour indexes, display order
};

struct GifSubBlock {
  int size;  // 1 to 255
  uint8_t *bytes;
};

struct GifExtension {
  int label;  // the byte after '!'
  int sub_block_count;
  GifSubBlock **sub_blocks;
};

struct GifBlock {
  int intro;  // ',' image, '!' extension, ';' trailer
  GifImage *image;
  GifExtension *extension;
};

struct GifFile {
  char signature[8];  // NUL-terminated, "GIF87a" in a new file
  GifScreen *screen;
  int block_count;
  GifBlock **blocks;
};

// Byte level. A byte past the end reads as 0.
int gif_read_byte(FILE *file);
// Reads up to n bytes; the part of the buffer not filled is set to 0.
int gif_read_bytes(FILE *file, uint8_t *buffer, int n);
// Little-endian 16-bit value; 0 when fewer than two bytes remain.
int gif_read_word(FILE *file);
void gif_write_byte(FILE *file, int value);
void gif_write_bytes(FILE *file, const uint8_t *buffer, int n);
// Low byte first, then high byte.
void gif_write_word(FILE *file, int value);

// Data sub-blocks. Reading gives none at the zero-size terminator.
GifSubBlock *gif_sub_block_new(int size);
void gif_sub_block_free(GifSubBlock *block);
GifSubBlock *gif_sub_block_read(FILE *file);
// Size byte and bytes, or the terminator byte 0 for none.
void gif_sub_block_write(FILE *file, const GifSubBlock *block);

// Colour tables of RGB triples.
GifColourTable *gif_colour_table_new();
void gif_colour_table_free(GifColourTable *table);
// Allocates table->length colours and reads them (length limited to 256).
void gif_colour_table_read(FILE *file, GifColourTable *table);
// Reads n RGB triples (n at most 256) into colours, which has room for them.
void gif_colours_read(FILE *file, Colour *colours, int n);
void gif_colour_table_write(FILE *file, const GifColourTable *table);

// Logical screen descriptor and global colour table.
GifScreen *gif_screen_new();
void gif_screen_free(GifScreen *screen);
void gif_screen_read(FILE *file, GifScreen *screen);
// The descriptor alone: size, flags, background and aspect (the global
// table, when there is one, follows it in the file).
void gif_screen_descriptor_read(FILE *file, GifScreen *screen);
void gif_screen_write(FILE *file, const GifScreen *screen);

// Extensions: label, sub-blocks, terminator.
GifExtension *gif_extension_new();
void gif_extension_free(GifExtension *extension);
void gif_extension_read(FILE *file, GifExtension *extension);
void gif_extension_write(FILE *file, const GifExtension *extension);
// Appends a copy of n bytes (1 to 255) as a sub-block; 0 when n is out of range.
int gif_extension_add(GifExtension *extension, const uint8_t *bytes, int n);

// Images: descriptor, local table, LZW raster.
GifImage *gif_image_new();
void gif_image_free(GifImage *image);
// The descriptor alone: position, size and flags (the local table and the
// raster follow it in the file).
void gif_image_descriptor_read(FILE *file, GifImage *image);
void gif_read_image(FILE *file, GifImage *image);
// Decodes the rows. An image above GIF_MAX_PIXELS keeps rows none and its
// code stream is skipped.
void gif_read_raster(FILE *file, GifImage *image);
void gif_write_image(FILE *file, const GifImage *image, int screen_depth);
void gif_write_raster(FILE *file, const GifImage *image, int colour_depth);

// Blocks: the introducer and, for ',' or '!', what follows it.
GifBlock *gif_block_new();
void gif_block_free(GifBlock *block);
void gif_block_read(FILE *file, GifBlock *block);
void gif_block_write(FILE *file, const GifBlock *block, int screen_depth);

// Whole files.
GifFile *gif_new();
void gif_free(GifFile *gif);
void gif_read(FILE *file, GifFile *gif);
// As gif_read, but stops after the first image block.
void gif_read_first_image(FILE *file, GifFile *gif);
void gif_write(FILE *file, const GifFile *gif);
// Appends a block to the file's list.
void gif_add_block(GifFile *gif, GifBlock *block);
// Lowers the pixel limit below GIF_MAX_PIXELS (fuzzing stays quick with a
// small one); 0 or less restores it. Returns the previous limit.
long gif_set_pixel_limit(long max_pixels);
// None when the file cannot be opened or does not start with "GIF".
GifFile *gif_read_file(const char *path);
// The result of closing the file, 0 when it cannot be opened; none writes an
// empty file.
int gif_write_file(const char *path, const GifFile *gif);
