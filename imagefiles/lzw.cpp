// LZW decoding and encoding of GIF code streams.
#include "lzw.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "gif.h"
#include "mem.h"

namespace {

constexpr int MAX_CODE = 4095;
constexpr int FIRST_PIXEL = 4097;  // current_prefix before the first pixel
constexpr int FLUSH = 4096;
constexpr int HASH_SIZE = 8192;
// What the code reader gives once only zero bits are left (see LzwDecoder).
constexpr int ZERO_FILL = 4096;
// Rows this wide or wider are decoded one call each by lzw_decode_rows: the
// cost of a call is lost in theirs.
constexpr int WIDE_ROW = 256;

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

// The first character of a code's string. Codes from limit (the running
// code less 2) on are undefined, whatever their entry still holds: their
// prefix counts as LZW_NO_CODE.
inline int prefix_char(const LzwDecoder *d, int code, int limit) {
  for (int i = 0; code > d->clear_code && i < 4096; i++) {
    if (code > MAX_CODE) return code;
    code = code >= limit ? LZW_NO_CODE : d->prefix[code];
  }
  return code;
}

// Eight bytes at p, lowest first, whatever the machine's byte order.
inline void store8(uint8_t *p, uint64_t v) {
  if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

inline uint64_t load8(const uint8_t *p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// Writes the string of the code, length_less_1 + 1 bytes, at out; up to 7
// bytes past its end are overwritten too. Gives the string's first byte.
inline uint8_t write_string(const LzwString *strings, uint8_t *out, int code, int length_less_1) {
  int o = length_less_1 & ~7;
  uint64_t piece = strings[code].chunk;
  store8(out + o, piece);
  while (o > 0) {
    code = strings[code].chunk_prefix;
    o -= 8;
    piece = strings[code].chunk;
    store8(out + o, piece);
  }
  return uint8_t(piece);
}

// to[j] = from[k - 1 - j] for j below k: the stack holds a string's
// characters last first, so strings go on and off it reversed, 8 bytes at
// a time.
inline void reverse_copy(uint8_t *to, const uint8_t *from, int k) {
  int j = 0;
  for (; j + 8 <= k; j += 8) {
    uint64_t v;
    std::memcpy(&v, from + k - 8 - j, 8);
    v = __builtin_bswap64(v);
    std::memcpy(to + j, &v, 8);
  }
  for (; j < k; j++) to[j] = from[k - 1 - j];
}

// memcpy for the few bytes of a string, without a call.
inline void copy_short(uint8_t *to, const uint8_t *from, int k) {
  if (k < 8) {
    for (int j = 0; j < k; j++) to[j] = from[j];
    return;
  }
  int j = 0;
  for (; j + 8 < k; j += 8) std::memcpy(to + j, from + j, 8);
  std::memcpy(to + k - 8, from + k - 8, 8);
}

// Defines slot as the string of last followed by first. The bytes of a piece above the string's end are 0, so the new byte
// is simply added in; suffix is filled in only when the decoder leaves clean
// mode (fill_suffixes).
inline void define_code(LzwDecoder *d, int slot, int last, uint8_t first) {
  d->prefix[slot] = uint16_t(last);
  const LzwString &from = d->strings[last];
  int grown = from.length_less_1 + 1;
  int part = grown & 7;
  uint64_t add = uint64_t(first) << (8 * part);
  LzwString &to = d->strings[slot];
  to.length_less_1 = uint16_t(grown);
  to.chunk = part ? from.chunk | add : add;
  to.chunk_prefix = part ? from.chunk_prefix : uint16_t(last);
}

// The last character of every code defined since the clear code, which is
// the last byte of its last piece, into the suffix table.
void fill_suffixes(LzwDecoder *d, int running_code) {
  int top = running_code - 2 < 4096 ? running_code - 2 : 4096;
  for (int c = d->end_code + 1; c < top; c++) {
    const LzwString &s = d->strings[c];
    if (s.length_less_1 != LZW_UNSET) d->suffix[c] = uint8_t(s.chunk >> ((s.length_less_1 & 7) * 8));
  }
}

// Marks the slot the running code passed over without defining it (an end
// code, or a code that stops the row) as undefined. Slots are defined or
// marked in this order, one per code read, so every code below the running
// code less 2 holds a string or this mark, and codes from there on count as
// undefined by their number alone: neither the start nor a clear code needs
// to touch the table.
inline void mark_undefined(LzwDecoder *d, int running_code) {
  int slot = running_code - 2;
  if (slot > d->end_code && slot < 4096) {
    d->prefix[slot] = LZW_NO_CODE;
    d->strings[slot].length_less_1 = LZW_UNSET;
  }
}

// The bit buffer after a refill across sub-blocks; 16 bytes, so that it
// comes back in registers.
struct Refill {
  uint64_t buffer;
  int count;
  int ended;  // 1 once the stream has ended and only zero bits are left
};

// Tops the bit buffer up to at least bits bits byte by byte from the
// sub-block position on, across sub-blocks as needed; the sub-block
// position and size are left in the decoder.
[[gnu::noinline]] Refill refill_slow(FILE *file, LzwDecoder *d, int position, uint64_t buffer, int count, int bits) {
  d->position = position;
  while (count < bits) {
    buffer |= uint64_t(next_byte(file, d)) << count;
    count += 8;
  }
  int ended = d->done && d->position == d->size && (buffer & ((uint64_t(1) << count) - 1)) == 0;
  return {buffer, count, ended};
}

// Decodes rows[0], rows[1], ... of n pixels each exactly as one
// lzw_decode_line call per row would, up to row_count rows (one when
// many_rows is false): a row that ends otherwise than complete in clean
// mode (it stopped, or the decoder is in literal mode) is the last one.
// Gives the number of rows decoded. Going on to the next row without
// returning spares each row the decoder's state written back and read
// again, which is much of the cost of a narrow row; a wide row gains
// nothing from it, and the one-row form keeps the loops' registers freer.
template <bool many_rows>
int decode_rows(FILE *file, LzwDecoder *d, uint8_t *const *rows, int row_count, int n) {
  uint8_t *dst = rows[0];
  int row = 0;
  if (n <= 0) return 1;
  if (d->min_code_size > 11) {
    if (d->rows_blank) std::memset(dst, 0, size_t(n));
    return 1;
  }
  // Everything the loops change lives in locals (row writes could otherwise
  // alias every field) and is written back on the way out. Inside a
  // sub-block the code reader takes up to eight bytes at a time into a
  // 64-bit buffer; the bits above the count are then 0 or the stream's own
  // next bits, so or-ing more in keeps them right. Whole bytes beyond the 32
  // bits the decoder keeps are handed back to the sub-block on the way out:
  // they are always the last ones taken, from the current sub-block.
  const uint8_t *in = d->buffer + d->position, *in_end = d->buffer + d->size;
  uint64_t bits_in = d->bit_buffer;
  int count = d->bit_count;
  int running_code = d->running_code, running_bits = d->running_bits, max_code = d->max_code;
  uint32_t mask = code_mask[running_bits];
  // The running code's step for each code read.
  auto count_code = [&]() __attribute__((always_inline)) {
    if (++running_code > max_code) {
      if (running_bits < 12) {
        max_code <<= 1;
        running_bits++;
        mask = code_mask[running_bits];
      } else if (running_code > LZW_NO_CODE + 1) {
        // Beyond 4097 every code is refused alike, so the count stops here.
        running_code = LZW_NO_CODE + 1;
      }
    }
  };
  auto read_code = [&]() __attribute__((always_inline)) {
    if (count < running_bits) {
      if (in_end - in >= 8) {
        bits_in |= load8(in) << count;
        in += (63 - count) >> 3;
        count |= 56;
      } else {
        Refill r = refill_slow(file, d, int(in - d->buffer), bits_in, count, running_bits);
        bits_in = r.buffer;
        count = r.count;
        in = d->buffer + d->position;
        in_end = d->buffer + d->size;
        // The stream has ended and nothing but zero bits is left: every
        // code from here on is 0, a pixel.
        if (__builtin_expect(r.ended, 0)) {
          count_code();
          return ZERO_FILL;
        }
      }
    }
    int code = int(uint32_t(bits_in) & mask);
    bits_in >>= running_bits;
    count -= running_bits;
    count_code();
    return code;
  };
  auto clear_table = [&]() {
    running_code = d->end_code + 1;
    running_bits = d->min_code_size + 1;
    max_code = 1 << running_bits;
    mask = code_mask[running_bits];
  };
  int i = 0;
  const int waiting = d->stack_count;
  int sp = waiting;
  uint8_t *const stack = d->stack;
  int stack_kept = !d->clean && waiting > 0;
  if (stack_kept) std::memcpy(d->stack_before, stack, size_t(waiting));
  {
    int take = sp < n ? sp : n;
    reverse_copy(dst, stack + sp - take, take);
    i = take;
    sp -= take;
  }
  int last = d->last_code;
  const int clear = d->clear_code;
  const int end = d->end_code;
  LzwString *const strings = d->strings;
  // Strings go 8 bytes at a time into the row while they end this far from
  // its end; 0 (never) until the row's pixels are kept in row_before, which
  // is done once the decoder is in clean mode.
  int fast_end = 0;
  int code;
  // The string of code (length less_1 + 1), then its first character again
  // when again is 1, into the row; what does not fit waits on the stack.
  // Gives the first character.
  auto put_string = [&](int code, int less_1, int again) {
    uint8_t *out = i + (less_1 & ~7) + 8 + again <= fast_end ? dst + i : d->scratch;
    write_string(strings, out, code, less_1);
    uint8_t first = out[0];
    int length = less_1 + 1 + again;
    if (again) out[length - 1] = first;
    if (out != d->scratch) {
      i += length;
      return first;
    }
    int fits = n - i < length ? n - i : length;
    copy_short(dst + i, out, fits);
    i += fits;
    reverse_copy(stack + sp, out + fits, length - fits);
    sp += length - fits;
    return first;
  };
  // The string of code (length less_1 + 1) at the row's end: the part that
  // fits goes into the row, the rest onto the stack, last character first,
  // piece by piece straight from the table. The stack is empty here (clean
  // mode pushes only at the end of a row), so a last piece reversed onto it
  // reaches at most 7 bytes below its start, into stack_pad. Gives the first
  // character.
  auto put_string_at_end = [&](int code, int less_1) {
    const int length = less_1 + 1;
    const int fits = n - i < length ? n - i : length;
    uint8_t *const row = dst + i;
    uint8_t *const pushed = stack + sp;
    int o = less_1 & ~7;
    uint64_t piece;
    for (;;) {
      piece = strings[code].chunk;
      if (o + 8 <= fits) {
        store8(row + o, piece);
      } else {
        // Reversed onto the stack when anything is left over (the row is
        // then complete); for the piece the row's end cuts, its bytes that
        // fit land above what is pushed, where nothing reads them, and go
        // into the row one by one. A string that fits entirely leaves the
        // stack alone: a row that stops later keeps the stack it began with.
        if (fits < length) store8(pushed + (length - 8 - o), __builtin_bswap64(piece));
        for (int j = o; j < fits; j++) row[j] = uint8_t(piece >> (8 * (j - o)));
      }
      if (o == 0) break;
      code = strings[code].chunk_prefix;
      o -= 8;
    }
    i += fits;
    sp += length - fits;
    return uint8_t(piece);
  };
  if (!d->clean) goto literal;

clean:
  // Every code since the clear is defined from earlier ones, so its string
  // is known in pieces and written straight into the row.
  if (!d->rows_blank) {
    if (d->row_before_size < n) {
      mem_free(d->row_before);
      d->row_before = static_cast<uint8_t *>(mem_alloc(n));
      d->row_before_size = n;
    }
    std::memcpy(d->row_before, dst, size_t(n));
  }
  fast_end = n;
  {
  const int fast_end_8 = fast_end - 8;
  // Where this loop began writing the row: a string that ends at i and
  // starts at or after it was written by the loop and is still there.
  const int loop_start = i;
  while (i < n) {
    code = read_code();
    // Entries from the running code less 2 on may never have been written:
    // only codes below it have their entry read.
    int less_1 = LZW_UNSET;
    if (__builtin_expect(code < running_code - 2, 1)) less_1 = strings[code].length_less_1;
    if (__builtin_expect(less_1 == LZW_UNSET, 0)) {
      if (code == ZERO_FILL) goto zeros;
      if (code == end) goto end_code;
      if (code == clear) {
        clear_table();
        last = LZW_NO_CODE;
        continue;
      }
      // Only the next code may be undefined: the last string followed by its
      // own first character.
      if (code != running_code - 2 || last == LZW_NO_CODE) goto stopped;
      const int last_length = strings[last].length_less_1 + 1;
      uint8_t first;
      if (i - last_length >= loop_start && i + last_length + 8 <= n) {
        // The last string is right behind: copied from there 8 bytes at a
        // time (runs of one colour are chains of such codes), then its own
        // first character again. The last piece may read bytes this copy
        // has just written; they land past the string and are overwritten.
        const uint8_t *from = dst + i - last_length;
        for (int k = 0; k < last_length; k += 8) store8(dst + i + k, load8(from + k));
        first = from[0];
        dst[i + last_length] = first;
        i += last_length + 1;
      } else {
        first = put_string(last, last_length - 1, 1);
      }
      define_code(d, code, last, first);
      last = code;
      continue;
    }
    uint8_t first;
    if (__builtin_expect(i + (less_1 & ~7) <= fast_end_8, 1)) {
      first = write_string(strings, dst + i, code, less_1);
      i += less_1 + 1;
    } else {
      first = put_string_at_end(code, less_1);
    }
    // A full table (the running code past 4097) stays as it is until the
    // next clear code; the codes read meanwhile still decode.
    if (__builtin_expect(last != LZW_NO_CODE && running_code <= 4097, 1))
      define_code(d, running_code - 2, last, first);
    else
      mark_undefined(d, running_code);
    last = code;
  }
  }
  goto complete;

literal:
  // After a stopped row, until the next clear code: every rule checked as
  // the code arrives, every string traced through the stack.
  while (i < n) {
    code = read_code();
    if (code == ZERO_FILL) goto zeros;
    if (code == end) goto end_code;
    if (code == clear) {
      clear_table();
      last = LZW_NO_CODE;
      d->clean = 1;
      goto clean;
    }
    if (code < clear) {
      dst[i++] = uint8_t(code);
    } else {
      int trace;
      if (code >= running_code - 2 || d->prefix[code] == LZW_NO_CODE) {
        // The string of the last code followed by its own first character.
        if (code != running_code - 2 || last == LZW_NO_CODE) goto stopped;
        int c = prefix_char(d, last, running_code - 2);
        stack[sp++] = uint8_t(c);
        d->suffix[running_code - 2] = uint8_t(c);
        trace = last;
      } else {
        trace = code;
      }
      // A row stopped after a clear code goes on from the last code before
      // it, whose string the clear undid: a trace that meets such an
      // undefined code stops the row.
      const int limit = running_code - 2;
      int steps = 0;
      while (trace > clear && trace <= MAX_CODE && steps < 4093) {
        if (trace >= limit) goto stopped;
        stack[sp++] = d->suffix[trace];
        trace = d->prefix[trace];
        steps++;
      }
      if (trace > clear) goto stopped;
      stack[sp++] = uint8_t(trace);
      while (sp > 0 && i < n) dst[i++] = stack[--sp];
    }
    if (last != LZW_NO_CODE && running_code <= 4097) {
      int slot = running_code - 2;
      d->prefix[slot] = uint16_t(last);
      d->suffix[slot] = uint8_t(prefix_char(d, code == slot ? last : code, slot));
    } else {
      mark_undefined(d, running_code);
    }
    last = code;
  }
  goto complete;

zeros:
  // The rest of the row is pixels 0, one code each (the first of them
  // already counted). Only the table's growth is still followed, and it
  // ends once the table is full.
  std::memset(dst + i, 0, size_t(n - i));
  for (int k = i; k < n; k++) {
    if (k > i) count_code();
    if (last != LZW_NO_CODE && running_code <= 4097) {
      int slot = running_code - 2;
      if (d->clean) {
        define_code(d, slot, last, 0);
      } else {
        d->prefix[slot] = uint16_t(last);
        d->suffix[slot] = 0;  // the first character of pixel 0
      }
    } else {
      mark_undefined(d, running_code);
    }
    last = 0;
    if (running_code == LZW_NO_CODE + 1) break;
  }
  i = n;
  bits_in = 0;
  count = 0;
  goto complete;

end_code:
  // With exactly one pixel left the row is complete, that pixel left as it
  // was; otherwise the row stops.
  mark_undefined(d, running_code);
  if (i != n - 1) goto stopped;
  if (d->rows_blank)
    dst[i] = 0;
  else if (fast_end)
    dst[i] = d->row_before[i];
  i++;

complete:
  d->last_code = last;
  d->stack_count = sp;
  if (many_rows && d->clean && ++row < row_count) {
    // The next row, as a new call would begin it in clean mode: the
    // characters left on the stack first.
    dst = rows[row];
    stack_kept = 0;
    int take = sp < n ? sp : n;
    reverse_copy(dst, stack + sp - take, take);
    i = take;
    sp -= take;
    goto clean;
  }
  goto save;

stopped:
  // The row keeps what it got, the rest as it was; the next row starts from
  // the saved state, the stack as it was too.
  mark_undefined(d, running_code);
  if (stack_kept) std::memcpy(stack, d->stack_before, size_t(waiting));
  if (d->rows_blank) {
    std::memset(dst + i, 0, size_t(n - i));
  } else if (fast_end) {
    int to = i + 8 < n ? i + 8 : n;
    std::memcpy(dst + i, d->row_before + i, size_t(to - i));
  }
  if (d->clean) fill_suffixes(d, running_code);
  d->clean = 0;

save:
  while (count > 32) {
    count -= 8;
    in--;
  }
  d->bit_buffer = uint32_t(bits_in & ((uint64_t(1) << count) - 1));
  d->bit_count = count;
  d->position = int(in - d->buffer);
  d->running_code = running_code;
  d->running_bits = running_bits;
  d->max_code = max_code;
  return row + 1;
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

LzwDecoder *lzw_decoder_new() {
  // The fields up to clean are zeroed; the tables after them are the clean
  // mode's own and lzw_decoder_init sets every entry they read, so a small
  // picture does not pay for clearing them twice.
  auto *d = static_cast<LzwDecoder *>(mem_alloc(sizeof(LzwDecoder)));
  if (!d) return nullptr;
  std::memset(d, 0, offsetof(LzwDecoder, strings));
  d->row_before = nullptr;
  d->row_before_size = 0;
  return d;
}

void lzw_decoder_free(LzwDecoder *decoder) {
  if (!decoder) return;
  mem_free(decoder->row_before);
  mem_free(decoder);
}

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
  for (int c = 0; c < d->clear_code; c++) d->strings[c] = LzwString{uint8_t(c), 0, 0};
  d->strings[d->clear_code] = LzwString{0, LZW_UNSET, 0};
  d->strings[d->end_code] = LzwString{0, LZW_UNSET, 0};
  d->strings[ZERO_FILL] = LzwString{0, LZW_UNSET, 0};
  for (int c = 0; c <= d->end_code; c++) d->prefix[c] = LZW_NO_CODE;
  d->clean = 1;
}

void lzw_decode_line(FILE *file, LzwDecoder *d, uint8_t *dst, int n) { decode_rows<false>(file, d, &dst, 1, n); }

void lzw_decode_rows(FILE *file, LzwDecoder *d, uint8_t *const *rows, int count, int n) {
  if (n >= WIDE_ROW) {
    for (int r = 0; r < count; r++) decode_rows<false>(file, d, rows + r, 1, n);
    return;
  }
  for (int r = 0; r < count;) r += decode_rows<true>(file, d, rows + r, count - r, n);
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
