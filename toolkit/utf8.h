// Strings and UTF-8: copies through the allocator, decoding and encoding of
// sequences of up to six bytes (code points up to 0x7FFFFFFF), counting, and
// the one-byte-per-character form used by single-byte host text calls.
#pragma once
#include <cstdint>

// Flags returned by utf8_decode and utf8_encode.
constexpr int UTF8_TRUNCATED = 1;  // the next sequence runs past the end of the input
constexpr int UTF8_MALFORMED = 2;  // a malformed sequence was met; decoding went on
constexpr int UTF8_FULL = 4;       // the next character does not fit in the output

constexpr uint32_t UTF8_REPLACEMENT = 0xFFFD;
constexpr uint32_t UTF8_MAX_CODE = 0x7FFFFFFF;

// A copy of text in freshly allocated memory (length + 1 bytes).
char *string_copy(const char *text);
// Releases a string made by string_copy or another toolkit string operation.
void string_free(char *text);

// Decodes the bytes from *cursor up to end into code points stored from
// *out_cursor up to out_end; both cursors advance past what was consumed and
// produced. Malformed bytes become U+FFFD or a partial value. Returns a
// combination of UTF8_TRUNCATED, UTF8_MALFORMED and UTF8_FULL.
int utf8_decode(const char **cursor, const char *end, uint32_t **out_cursor, uint32_t *out_end);
// Encodes the code points from *in_cursor up to in_end into bytes from
// *out_cursor up to out_end (no terminator); values above 0x7FFFFFFF are
// written as U+FFFD. Returns UTF8_FULL, with *in_cursor on the character
// that did not fit, or 0.
int utf8_encode(const uint32_t **in_cursor, const uint32_t *in_end, char **out_cursor, char *out_end);
// Clears the 7 bytes of buffer and encodes code into it, so buffer holds a
// terminated string of 1 to 6 bytes. Returns 0.
int utf8_encode_char(uint32_t code, char buffer[7]);
// Number of characters in the terminated string text: a lead byte 11xxxxxx
// and the continuation bytes 10xxxxxx after it count as one.
long utf8_length(const char *text);
// 1 when none of the first length bytes of text is 0x80 or above.
int utf8_is_ascii(const char *text, long length);
// A new terminated string with one byte per character of the first
// *length_in_out bytes of text: the low 8 bits of each code point (Latin-1
// characters come out as their Latin-1 byte). *length_in_out comes back as
// the number of characters. Free it with string_free.
char *utf8_to_bytes(const char *text, long *length_in_out);
