// LZW decoding and encoding of GIF code streams.
#include "lzw.h"

#include <cstring>

#include "gif.h"
#include "mem.h"

namespace {

constexpr int MAX_CODE = 4095;
constexpr int FIRST_PIXEL = 4097;  // current_prefix before the first pixel
constexpr int FLUSH = 4096;
// Strings shorter than this are traced: for them the bookkeeping of where
// they lie costs more than it saves.
constexpr int COPY_MIN = 8;
constexpr int HASH_SIZE = 8192;

constexpr uint32_t code_mask[13] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095};

// ---- decoder ----

// The next byte of the code stream, reading sub-blocks as needed.
inline int next_byte(FILE *file, LzwDecoder *d) {
  if (d->position < d->size) return d->buffer[d->position++];
  if (d->done) return 0;
  int size = gif_read_byte(file);
  if (size == 0) {
    d->done = 1;
    d->size = 0;
    d->position = 0;
    return 0;
  }
  gif_read_bytes(file, d->buffer, size);
  d->size = size;
  d->position = 1;
  return d->buffer[0];
}

// The first character of a code's string.
inline int prefix_char(const LzwDecoder *d, int code) {
  for (int i = 0; code > d->clear_code && i < 4096; i++) {
    if (code > MAX_CODE) return code;
    code = d->prefix[code];
  }
  return code;
}

// Copies an earlier part of the row forward; the two never overlap.
inline void copy_string(uint8_t *to, const uint8_t *from, int n) {
  if (n > 16) {
    std::memcpy(to, from, size_t(n));
    return;
  }
  for (int k = 0; k < n; k++) to[k] = from[k];
}

void reset_table(LzwDecoder *d) {
  for (int i = 0; i < 4096; i++) d->prefix[i] = LZW_NO_CODE;
}

// ---- encoder ----

void hash_clear(LzwEncoder *e) { std::memset(e->hash, 0xFF, sizeof e->hash); }

inline int hash_slot(uint32_t key) { return int((key ^ (key >> 12)) & (HASH_SIZE - 1)); }

inline int hash_find(const LzwEncoder *e, uint32_t key) {
  for (int slot = hash_slot(key);; slot = (slot + 1) & (HASH_SIZE - 1)) {
    uint32_t entry = e->hash[slot];
    if (entry >= 0xFFFFF000u) return -1;
    if ((entry >> 12) == key) return int(entry & 0xFFF);
  }
}

inline void hash_insert(LzwEncoder *e, uint32_t key, int code) {
  int slot = hash_slot(key);
  while (e->hash[slot] < 0xFFFFF000u) slot = (slot + 1) & (HASH_SIZE - 1);
  e->hash[slot] = (key << 12) | uint32_t(code);
}

void put_byte(FILE *file, LzwEncoder *e, int byte) {
  if (e->done) return;
  if (e->output_length == 255) {
    gif_write_byte(file, 255);
    gif_write_bytes(file, e->buffer, 255);
    e->output_length = 0;
  }
  e->buffer[e->output_length++] = uint8_t(byte);
}

void flush_output(FILE *file, LzwEncoder *e) {
  if (e->done) return;
  if (e->output_length > 0) {
    gif_write_byte(file, e->output_length);
    gif_write_bytes(file, e->buffer, e->output_length);
    e->output_length = 0;
  }
  gif_write_byte(file, 0);
  e->done = 1;
}

void put_code(FILE *file, LzwEncoder *e, int code) {
  if (code == FLUSH) {
    while (e->bit_count > 0) {
      put_byte(file, e, int(e->bit_buffer & 0xFF));
      e->bit_buffer >>= 8;
      e->bit_count = e->bit_count > 8 ? e->bit_count - 8 : 0;
    }
    e->bit_buffer = 0;
    e->bit_count = 0;
    flush_output(file, e);
  } else {
    e->bit_buffer |= uint32_t(code) << e->bit_count;
    e->bit_count += e->running_bits;
    while (e->bit_count >= 8) {
      put_byte(file, e, int(e->bit_buffer & 0xFF));
      e->bit_buffer >>= 8;
      e->bit_count -= 8;
    }
  }
  if (e->running_code >= e->max_code && code <= MAX_CODE) {
    e->running_bits++;
    e->max_code = 1 << e->running_bits;
  }
}

}  // namespace

LzwDecoder *lzw_decoder_new() { return static_cast<LzwDecoder *>(mem_alloc_zero(sizeof(LzwDecoder))); }

void lzw_decoder_free(LzwDecoder *decoder) { mem_free(decoder); }

void lzw_decoder_init(FILE *file, LzwDecoder *d) {
  int m = gif_read_byte(file);
  d->min_code_size = m;
  d->done = 0;
  d->position = 0;
  d->size = 0;
  // Code sizes above 11 leave no room for a single code; lzw_decode_line then
  // decodes nothing. The fields stay within their tables either way.
  int safe = m > 11 ? 11 : m;
  d->clear_code = 1 << safe;
  d->end_code = d->clear_code + 1;
  d->running_code = d->clear_code + 2;
  d->running_bits = safe + 1;
  d->max_code = 1 << d->running_bits;
  d->stack_count = 0;
  d->last_code = LZW_NO_CODE;
  d->bit_count = 0;
  d->bit_buffer = 0;
  reset_table(d);
  d->clean = 1;
  d->epoch = 1;
  std::memset(d->stamp, 0, sizeof d->stamp);
  for (int c = 0; c < d->clear_code; c++) {
    d->first[c] = uint8_t(c);
    d->length[c] = 1;
  }
}

void lzw_decode_line(FILE *file, LzwDecoder *d, uint8_t *dst, int n) {
  if (d->min_code_size > 11 || n <= 0) return;
  // The code reader works on copies of its fields, written back on every way
  // out of the row. Inside a sub-block it takes four bytes at a time into a
  // 64-bit buffer; whole bytes beyond the 32 bits the decoder keeps are handed
  // back to the sub-block on the way out (they are always the last ones
  // taken, from the current sub-block).
  struct Reader {
    LzwDecoder *d;
    uint64_t buffer;
    int count, running_code, running_bits, max_code, position, size;
    ~Reader() {
      while (count > 32) {
        count -= 8;
        position--;
      }
      d->bit_buffer = uint32_t(buffer & ((uint64_t(1) << count) - 1));
      d->bit_count = count;
      d->running_code = running_code;
      d->running_bits = running_bits;
      d->max_code = max_code;
      d->position = position;
    }
  } r = {d, d->bit_buffer, d->bit_count, d->running_code, d->running_bits, d->max_code, d->position, d->size};
  auto read_code = [&]() {
    while (r.count < r.running_bits) {
      if (r.size - r.position >= 4) {
        const uint8_t *b = d->buffer + r.position;
        uint32_t word = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        r.buffer |= uint64_t(word) << r.count;
        r.count += 32;
        r.position += 4;
        break;
      }
      int byte;
      if (r.position < r.size) {
        byte = d->buffer[r.position++];
      } else {
        d->position = r.position;
        byte = next_byte(file, d);
        r.position = d->position;
        r.size = d->size;
      }
      r.buffer |= uint64_t(byte) << r.count;
      r.count += 8;
    }
    int code = int(r.buffer & code_mask[r.running_bits]);
    r.buffer >>= r.running_bits;
    r.count -= r.running_bits;
    // Beyond 4097 every code is refused alike, so the count can stop there.
    if (r.running_code <= LZW_NO_CODE) r.running_code++;
    if (r.running_code > r.max_code && r.running_bits < 12) {
      r.max_code <<= 1;
      r.running_bits++;
    }
    return code;
  };
  int i = 0;
  int sp = d->stack_count;
  uint8_t *stack = d->stack;
  while (sp > 0 && i < n) dst[i++] = stack[--sp];
  int last = d->last_code;
  int last_pos = -1;  // where the last code's string starts in this row
  // Locals, as row writes could otherwise alias every field.
  const int clear = d->clear_code;
  const int end = d->end_code;
  int clean = d->clean;
  uint32_t epoch = ++d->epoch;
  while (i < n) {
    int code = read_code();
    int pos = -1;
    if (code == end) {
      if (i != n - 1) goto stopped;
      i++;
      break;
    }
    if (code == clear) {
      reset_table(d);
      clean = d->clean = 1;
      r.running_code = end + 1;
      r.running_bits = d->min_code_size + 1;
      r.max_code = 1 << r.running_bits;
      last = LZW_NO_CODE;
      last_pos = -1;
      epoch = ++d->epoch;
      continue;
    }
    if (code < clear) {
      pos = i;
      dst[i++] = uint8_t(code);
    } else if (clean) {
      // Every code since the clear is defined from earlier ones, so lengths
      // and first characters are known and the string is written in place.
      int undefined = d->prefix[code] == LZW_NO_CODE;
      int len;
      if (undefined) {
        if (code != r.running_code - 2 || last == LZW_NO_CODE) goto stopped;
        len = d->length[last] + 1;
      } else {
        len = d->length[code];
      }
      int t = code;
      if (len <= n - i) {
        pos = i;
        if (len >= COPY_MIN && !undefined && d->stamp[code] == epoch) {
          copy_string(dst + i, dst + d->where[code], len);
        } else if (len >= COPY_MIN && undefined && last_pos >= 0) {
          copy_string(dst + i, dst + last_pos, len - 1);
          dst[i + len - 1] = d->first[last];
        } else {
          uint8_t *p = dst + i + len - 1;
          if (undefined) {
            *p-- = d->first[last];
            t = last;
          }
          while (t > clear) {
            *p-- = d->suffix[t];
            t = d->prefix[t];
          }
          *p = uint8_t(t);
        }
        i += len;
      } else {
        if (undefined) {
          stack[sp++] = d->first[last];
          t = last;
        }
        while (t > clear) {
          stack[sp++] = d->suffix[t];
          t = d->prefix[t];
        }
        stack[sp++] = uint8_t(t);
        while (sp > 0 && i < n) dst[i++] = stack[--sp];
      }
    } else {
      if (code > MAX_CODE) goto stopped;
      int trace;
      if (d->prefix[code] == LZW_NO_CODE) {
        // The string of the last code followed by its own first character.
        if (code != r.running_code - 2 || last == LZW_NO_CODE) goto stopped;
        int c = prefix_char(d, last);
        stack[sp++] = uint8_t(c);
        d->suffix[r.running_code - 2] = uint8_t(c);
        trace = last;
      } else {
        trace = code;
      }
      int steps = 0;
      while (trace > clear && trace <= MAX_CODE && steps < 4093) {
        stack[sp++] = d->suffix[trace];
        trace = d->prefix[trace];
        steps++;
      }
      if (trace > clear) goto stopped;
      stack[sp++] = uint8_t(trace);
      while (sp > 0 && i < n) dst[i++] = stack[--sp];
    }
    // A full table (the running code past 4097) stays as it is until the
    // next clear code; the codes read meanwhile still decode.
    if (last != LZW_NO_CODE && r.running_code <= 4097) {
      int slot = r.running_code - 2;
      int from = code == slot ? last : code;
      d->prefix[slot] = last;
      if (clean) {
        d->suffix[slot] = from < clear ? uint8_t(from) : d->first[from];
        d->first[slot] = last < clear ? uint8_t(last) : d->first[last];
        d->length[slot] = uint16_t(d->length[last] + 1);
        // The new string is the last one and the first character of this
        // one, which follow each other in the row.
        if (d->length[slot] >= COPY_MIN && last_pos >= 0 && pos >= 0) {
          d->where[slot] = last_pos;
          d->stamp[slot] = epoch;
        }
      } else {
        d->suffix[slot] = uint8_t(prefix_char(d, from));
      }
    }
    last = code;
    last_pos = pos;
  }
  d->last_code = last;
  d->stack_count = sp;
  return;
stopped:
  // The row keeps what it got; the next row starts from the saved state.
  d->clean = 0;
}

void lzw_skip_rest(FILE *file, LzwDecoder *d) {
  if (d->done) return;
  for (;;) {
    int size = gif_read_byte(file);
    if (size == 0) break;
    uint8_t scratch[256];
    gif_read_bytes(file, scratch, size);
    if (feof(file)) break;
  }
  d->done = 1;
  d->size = 0;
  d->position = 0;
}

LzwEncoder *lzw_encoder_new() { return static_cast<LzwEncoder *>(mem_alloc_zero(sizeof(LzwEncoder))); }

void lzw_encoder_free(LzwEncoder *encoder) { mem_free(encoder); }

void lzw_encoder_init(FILE *file, LzwEncoder *e, int m) {
  if (m < 2) m = 2;
  if (m > 8) m = 8;
  e->done = 0;
  e->output_length = 0;
  e->min_code_size = m;
  e->clear_code = 1 << m;
  e->end_code = e->clear_code + 1;
  e->running_code = e->clear_code + 2;
  e->running_bits = m + 1;
  e->max_code = 1 << (m + 1);
  e->current_prefix = FIRST_PIXEL;
  e->bit_count = 0;
  e->bit_buffer = 0;
  gif_write_byte(file, m);
  hash_clear(e);
  put_code(file, e, e->clear_code);
}

void lzw_encode_line(FILE *file, LzwEncoder *e, const uint8_t *pixels, int n) {
  if (n <= 0) return;
  const int mask = e->clear_code - 1;
  int p = e->current_prefix;
  int k = 0;
  if (p == FIRST_PIXEL) p = pixels[k++] & mask;
  for (; k < n; k++) {
    int x = pixels[k] & mask;
    uint32_t key = (uint32_t(p) << 8) | uint32_t(x);
    int code = hash_find(e, key);
    if (code >= 0) {
      p = code;
      continue;
    }
    put_code(file, e, p);
    if (e->running_code < MAX_CODE) {
      hash_insert(e, key, e->running_code++);
    } else {
      put_code(file, e, e->clear_code);
      e->running_code = e->end_code + 1;
      e->running_bits = e->min_code_size + 1;
      e->max_code = 1 << e->running_bits;
      hash_clear(e);
    }
    p = x;
  }
  e->current_prefix = p;
}

void lzw_encoder_finish(FILE *file, LzwEncoder *e) {
  if (e->current_prefix != FIRST_PIXEL) put_code(file, e, e->current_prefix);
  put_code(file, e, e->end_code);
  put_code(file, e, FLUSH);
}
