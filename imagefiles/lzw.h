// The variable-length-code LZW compression of GIF rasters, row by row.
#pragma once
#include <cstdint>
#include <cstdio>

// Marks an undefined code in the prefix table and in last_code.
constexpr int LZW_NO_CODE = 4098;

// A decoder's state is its own (lzw.cpp); callers reach it through the
// functions below.
struct LzwDecoder;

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
// The minimum code size lzw_decoder_init read.
int lzw_decoder_code_size(const LzwDecoder *decoder);
// Set right after lzw_decoder_init: 1 when the rows handed over hold nothing
// yet (the rows of a new image). Every pixel the rules leave as it was is
// then written as 0, as if the row had been zeroed first. 0 (the default)
// leaves such pixels as they were.
void lzw_decoder_set_rows_blank(LzwDecoder *decoder, int blank);
// 1 once the code stream's zero-length terminator has been read.
int lzw_decoder_done(const LzwDecoder *decoder);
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
