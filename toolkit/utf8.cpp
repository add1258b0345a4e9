// Strings and UTF-8 in the early six-byte form.
#include "utf8.h"

#include <cstring>

#include "mem.h"

// Continuation bytes following each lead byte, by the lead's top five bits
// (0x80-0xBF are stray continuation bytes standing alone).
static constexpr uint8_t continuation_count[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 4};
// Payload bits kept of a lead byte, by the number of continuation bytes.
static constexpr uint8_t lead_mask[6] = {0x7F, 31, 15, 7, 3, 3};
// Lead markers written by the encoder, by the number of bytes minus one.
static constexpr uint8_t lead_marker[6] = {0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

static int continuations(uint8_t lead) {
  if (lead >= 0xFC) return 5;
  return continuation_count[lead >> 3];
}

static bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Decodes the sequence at p, taking at most the continuation bytes before e;
// returns the code point and advances p past what it used.
static uint32_t decode_one(const uint8_t *&p, const uint8_t *e, int &flags) {
  int n = continuations(*p);
  // A lead byte standing alone keeps its signed value, so that bytes 0x80 and
  // above come out as values beyond the largest code point.
  int32_t v = int8_t(*p++);
  if (n > 0) {
    if (p < e && is_continuation(*p)) {
      uint32_t u = uint32_t(v) & lead_mask[n];
      for (int i = 0; i < n; i++) {
        if (p == e || !is_continuation(*p)) {
          flags |= UTF8_MALFORMED;
          break;
        }
        u = (u << 6) | (*p++ & 63);
      }
      v = int32_t(u);
    } else {
      flags |= UTF8_MALFORMED;
    }
  }
  return uint32_t(v) > UTF8_MAX_CODE ? UTF8_REPLACEMENT : uint32_t(v);
}

static int encoded_length(uint32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  if (c < 0x200000) return 4;
  if (c < 0x4000000) return 5;
  return 6;
}

char *string_copy(const char *text) {
  if (!text) return nullptr;
  long n = long(std::strlen(text)) + 1;
  char *copy = static_cast<char *>(mem_alloc(n));
  if (copy) std::memcpy(copy, text, size_t(n));
  return copy;
}

void string_free(char *text) { mem_free(text); }

int utf8_decode(const char **cursor, const char *end, uint32_t **out_cursor, uint32_t *out_end) {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(*cursor);
  const uint8_t *e = reinterpret_cast<const uint8_t *>(end);
  uint32_t *out = *out_cursor;
  int flags = 0;
  while (p < e) {
    int n = continuations(*p);
    if (e - p < n + 1) {
      flags |= UTF8_TRUNCATED;
      break;
    }
    if (out >= out_end) {
      flags |= UTF8_FULL;
      break;
    }
    *out++ = decode_one(p, e, flags);
  }
  *cursor = reinterpret_cast<const char *>(p);
  *out_cursor = out;
  return flags;
}

int utf8_encode(const uint32_t **in_cursor, const uint32_t *in_end, char **out_cursor, char *out_end) {
  const uint32_t *in = *in_cursor;
  char *out = *out_cursor;
  int flags = 0;
  for (; in < in_end; in++) {
    uint32_t c = *in > UTF8_MAX_CODE ? UTF8_REPLACEMENT : *in;
    int len = encoded_length(c);
    if (out_end - out < len) {
      flags |= UTF8_FULL;
      break;
    }
    for (int i = len - 1; i > 0; i--) {
      out[i] = char(0x80 | (c & 63));
      c >>= 6;
    }
    out[0] = char(lead_marker[len - 1] | c);
    out += len;
  }
  *in_cursor = in;
  *out_cursor = out;
  return flags;
}

int utf8_encode_char(uint32_t code, char buffer[7]) {
  std::memset(buffer, 0, 7);
  const uint32_t *in = &code;
  char *out = buffer;
  return utf8_encode(&in, &code + 1, &out, buffer + 6);
}

long utf8_length(const char *text) {
  const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
  long count = 0;
  while (*p) {
    if ((*p & 0xC0) == 0xC0) {
      p++;
      while (is_continuation(*p)) p++;
    } else {
      p++;
    }
    count++;
  }
  return count;
}

int utf8_is_ascii(const char *text, long length) {
  for (long i = 0; i < length; i++)
    if (uint8_t(text[i]) >= 0x80) return 0;
  return 1;
}

char *utf8_to_bytes(const char *text, long *length_in_out) {
  long length = *length_in_out > 0 ? *length_in_out : 0;
  char *result = static_cast<char *>(mem_alloc(length + 1));
  const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
  const uint8_t *e = p + length;
  long count = 0;
  int flags = 0;
  while (p < e) {
    // A sequence cut short by the end of the text counts as one malformed
    // character made of the bytes that are there.
    result[count++] = char(decode_one(p, e, flags) & 255);
  }
  result[count] = 0;
  *length_in_out = count;
  return result;
}
