// The variable-length-code LZW compression of GIF rasters, row by row.
#pragma once
#include <cstdint>
#include <cstdio>

// Marks an undefined code in the prefix table and in last_code.
constexpr int LZW_NO_CODE = 4098;
// Marks a code without a string in LzwString::length_less_1.
constexpr uint16_t LZW_UNSET = 0xFFFF;

// A code's string in the decoder's clean mode: chunk holds its last
// (length - 1) % 8 + 1 bytes, lowest byte first, and chunk_prefix the code
// of the string before them (its first (length - 1) / 8 * 8 bytes);
// length_less_1 is the string's length - 1, or LZW_UNSET for the clear and
// end codes and for the codes not defined since the clear code. The three
// sit together so that a code costs one cache line.
struct LzwString {
  uint64_t chunk;
  uint16_t length_less_1;
  uint16_t chunk_prefix;
};

struct LzwDecoder {
  int min_code_size;
  int clear_code;
  int end_code;
  int running_code;  // the next code to be defined plus one
  int running_bits;  // current code width
  int max_code;      // 2^running_bits
  int last_code;
  int stack_count;
  int bit_count;
  uint32_t bit_buffer;
  int done;      // the zero-length terminator has been read
  int position;  // in the current sub-block
  int size;      // of the current sub-block
  // Set by a caller whose rows hold nothing yet (the rows of a new image):
  // every pixel the rules leave as it was is written as 0, as if the row
  // had been zeroed first, so every pixel of the row is written, and no copy
  // of each row is kept (see row_before).
  int rows_blank;
  uint8_t buffer[256];
  // Room for the 8-byte stores that put a string's last piece on the stack
  // (see lzw_decode_line): up to 7 bytes below the stack's start.
  uint8_t stack_pad[8];
  uint8_t stack[4096];
  uint8_t suffix[4096];
  uint16_t prefix[4096];  // codes, or LZW_NO_CODE
  // While clean is 1 (from a clear code, or the start, until a row is
  // stopped) every code's string is also kept in pieces of 8 bytes, so that
  // it goes into the row 8 bytes at a time instead of through the stack;
  // see LzwString. Meanwhile prefix is kept as ever, but suffix is filled in
  // from the pieces only when a row stops. Entry 4096 never holds a string:
  // the code reader hands out its number once the stream has ended and
  // only zero bits are left, and the row is then filled at once.
  int clean;
  LzwString strings[4097];
  // A string that does not fit the rest of a row is put together here.
  uint8_t scratch[4096 + 16];
  // The characters waiting on the stack at the start of a row decoded by
  // the literal rules, put back when the row stops (the clean mode pushes
  // nothing before a stop).
  uint8_t stack_before[4096];
  // Strings go into a row 8 bytes at a time, which overwrites up to 7
  // pixels past the string just decoded; the row's pixels as they were are
  // kept here, so that a row that ends early (a stop, or the end code with
  // one pixel left) leaves the rest of it as it was. Made at the first row
  // (and again only for a wider row); freed with the decoder.
  uint8_t *row_before;
  int row_before_size;
};

struct LzwEncoder {
  int min_code_size;
  int clear_code;
  int end_code;
  int running_code;  // the next code to assign
  int running_bits;
  int max_code;
  int current_prefix;  // 4097 before the first pixel of the image
  int bit_count;
  uint32_t bit_buffer;
  int done;
  int output_length;  // bytes waiting in buffer
  uint8_t buffer[255];
  uint32_t hash[8192];
};

LzwDecoder *lzw_decoder_new();
void lzw_decoder_free(LzwDecoder *decoder);
// Reads the minimum code size byte and resets the tables.
void lzw_decoder_init(FILE *file, LzwDecoder *decoder);
// Fills destination[0..n-1]; a corrupt stream stops the row, keeping the
// pixels stored before the stop.
void lzw_decode_line(FILE *file, LzwDecoder *decoder, uint8_t *destination, int n);
// Fills rows[0..count-1], n pixels each, the same as one lzw_decode_line
// per row in that order, with less work per row.
void lzw_decode_rows(FILE *file, LzwDecoder *decoder, uint8_t *const *rows, int count, int n);
// Skips the remaining sub-blocks up to the terminator.
void lzw_skip_rest(FILE *file, LzwDecoder *decoder);

LzwEncoder *lzw_encoder_new();
void lzw_encoder_free(LzwEncoder *encoder);
// Writes the minimum code size (raised to 2) and the first clear code.
void lzw_encoder_init(FILE *file, LzwEncoder *encoder, int min_code_size);
// Pixel values are taken modulo 2^min_code_size.
void lzw_encode_line(FILE *file, LzwEncoder *encoder, const uint8_t *pixels, int n);
// Writes the last code, the end code and the terminator.
void lzw_encoder_finish(FILE *file, LzwEncoder *encoder);
