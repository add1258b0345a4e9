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

constexpr uint32_t code_mask[13] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095};

// ---- decoder ----

// A code's string in the clean mode is kept as one earlier occurrence of it
// in the history, the decoder's record of every pixel decoded since the
// clear code: bits 0-31 its position, bits 32-47 its length (0 for a code
// without a string: the clear and end codes and codes passed over without
// being defined), bits 48-63 the code whose string it extends. A new code
// is the last code's occurrence one character longer, because the next
// string is written right after it, so defining a code costs one store.
constexpr uint64_t LENGTH_ONE = uint64_t(1) << 32;
constexpr uint64_t LENGTH_BITS = uint64_t(0xFFFF) << 32;
// The last code's occurrence when there is none: one character longer it is
// of length 0, so the code defined from it counts as undefined.
constexpr uint64_t NO_LAST = ~uint64_t(0) << 32;
// Room a row needs in the history past its end: the longest string that can
// start in it, and the 8-byte pieces that write past a string's end.
constexpr long HISTORY_SLACK = 4096 + 16;
constexpr long HISTORY_FIRST_SIZE = 1 << 15;
// What the code reader gives once only zero bits are left: above every code
// and every slot.
constexpr int ENDED = 1 << 16;

inline int occurrence_length(uint64_t e) { return int((e >> 32) & 0xFFFF); }
inline int occurrence_code(uint64_t e) { return e >> 48 == 0xFFFF ? LZW_NO_CODE : int(e >> 48); }

}  // namespace

// The part of a decoder's state its callers set and read.
struct LzwDecoder {
  int rows_blank;
  int done;
};

namespace {

struct LzwDecoderState {
  LzwDecoder caller;  // first, so that a decoder is its state
  int min_code_size;
  int clear_code;
  int end_code;
  int running_code;  // the next code to be defined plus one
  int running_bits;  // current code width
  int max_code;      // 2^running_bits
  int bit_count;
  uint32_t bit_buffer;
  int position;  // in the current sub-block
  int size;      // of the current sub-block
  // 1 from a clear code (or the start) until a row stops: every code since
  // the clear is defined from earlier ones, and strings are copied from the
  // history. 0 after a stopped row, until the next clear code: every rule is
  // checked as the code arrives and strings are traced through the stack.
  int clean;
  // The stream has ended and only zero bits are left: every further code is
  // pixel 0, so every further pixel is 0.
  int ended;
  uint8_t buffer[256];
  // The literal mode's state: the last code, and the characters of a string
  // that did not fit its row, last first.
  int last_code;
  int stack_count;
  uint8_t stack[4096];
  // The stack and last code the row began with, put back when it stops after
  // a clear code (the clean mode's own start of a row is in its history).
  int stack_count_before;
  int last_code_before;
  uint8_t stack_before[4096];
  uint8_t suffix[4096];
  uint16_t prefix[4096];  // codes, or LZW_NO_CODE
  // The clean mode's state. codes[c] is the occurrence of code c; two more
  // entries take the stores a full table makes (see decode_clean). Entries
  // above the running code less 2 are never read.
  uint64_t codes[4098];
  uint64_t last_occurrence;
  // The history: the characters of all codes below the clear code at its
  // start (their occurrences), then every string since the clear code, one
  // after the other (once the table is full, only those its codes point to
  // and the characters waiting for a row). The characters from row_at to at
  // wait for the next row. The row's pixels are history[row_at + j], so
  // row_at lies below the strings' start when the row's first pixels came
  // from the literal mode or from before a clear code.
  uint8_t *history;
  long history_size;  // bytes usable; 16 more are allocated
  long at;
  long row_at;
};

using State = LzwDecoderState;

State *state(LzwDecoder *d) { return reinterpret_cast<State *>(d); }

// The next byte of the code stream, reading sub-blocks as needed.
inline int next_byte(FILE *file, State *d) {
  if (d->position < d->size) return d->buffer[d->position++];
  if (d->caller.done) return 0;
  int size = gif_read_byte(file);
  if (size == 0) {
    d->caller.done = 1;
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
inline int prefix_char(const State *d, int code, int limit) {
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

// to[j] = from[k - 1 - j] for j below k: the stack holds a string's
// characters last first.
inline void reverse_copy(uint8_t *to, const uint8_t *from, int k) {
  for (int j = 0; j < k; j++) to[j] = from[k - 1 - j];
}

// Marks the slot the running code passed over without defining it (an end
// code, or a code that stops the row) as undefined. Slots are defined or
// marked in this order, one per code read, so every code below the running
// code less 2 holds a string or this mark, and codes from there on count as
// undefined by their number alone: neither the start nor a clear code needs
// to touch the tables.
inline void mark_undefined(State *d, int running_code) {
  int slot = running_code - 2;
  if (slot > d->end_code && slot < 4096) {
    d->prefix[slot] = LZW_NO_CODE;
    d->codes[slot] = 0;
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
[[gnu::noinline]] Refill refill_slow(FILE *file, State *d, int position, uint64_t buffer, int count, int bits) {
  d->position = position;
  while (count < bits) {
    buffer |= uint64_t(next_byte(file, d)) << count;
    count += 8;
  }
  int ended = d->caller.done && d->position == d->size && (buffer & ((uint64_t(1) << count) - 1)) == 0;
  return {buffer, count, ended};
}

// The code reader of both decoders. Everything it changes lives in the
// decoder's locals while they run (row writes could otherwise alias every
// field) and goes back with save. Inside a sub-block it takes up to eight
// bytes at a time into a 64-bit buffer; the bits above the count are then 0
// or the stream's own next bits, so or-ing more in keeps them right. Whole
// bytes beyond the 32 bits the decoder keeps are handed back to the
// sub-block by save: they are always the last ones taken, from the current
// sub-block.
struct CodeReader {
  const uint8_t *in, *in_end;
  uint64_t bits;
  int count;
  int running_code, running_bits, max_code;
  uint32_t mask;

  explicit CodeReader(const State *d)
      : in(d->buffer + d->position),
        in_end(d->buffer + d->size),
        bits(d->bit_buffer),
        count(d->bit_count),
        running_code(d->running_code),
        running_bits(d->running_bits),
        max_code(d->max_code),
        mask(code_mask[d->running_bits]) {}

  void save(State *d) {
    while (count > 32) {
      count -= 8;
      in--;
    }
    d->bit_buffer = uint32_t(bits & ((uint64_t(1) << count) - 1));
    d->bit_count = count;
    d->position = int(in - d->buffer);
    d->running_code = running_code;
    d->running_bits = running_bits;
    d->max_code = max_code;
  }

  // The running code's step for each code read.
  [[gnu::always_inline]] void count_code() {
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
  }

  // The next code, or ENDED once the stream has ended and nothing but zero
  // bits is left (every code from there on would be 0, a pixel).
  [[gnu::always_inline]] int read(FILE *file, State *d) {
    if (count < running_bits) {
      if (in_end - in >= 8) {
        bits |= load8(in) << count;
        in += (63 - count) >> 3;
        count |= 56;
      } else {
        Refill r = refill_slow(file, d, int(in - d->buffer), bits, count, running_bits);
        bits = r.buffer;
        count = r.count;
        in = d->buffer + d->position;
        in_end = d->buffer + d->size;
        if (__builtin_expect(r.ended, 0)) return ENDED;
      }
    }
    int code = int(uint32_t(bits) & mask);
    bits >>= running_bits;
    count -= running_bits;
    count_code();
    return code;
  }

  void clear_table(const State *d) {
    running_code = d->end_code + 1;
    running_bits = d->min_code_size + 1;
    max_code = 1 << running_bits;
    mask = code_mask[running_bits];
  }
};

// The rest of a row whose decoding stopped, from pixel i on: left as it
// was, or 0 in a blank row. The decoder goes on in literal mode.
void end_stopped_row(State *d, uint8_t *dst, int i, int n) {
  if (d->caller.rows_blank) std::memset(dst + i, 0, size_t(n - i));
  d->clean = 0;
}

// The rest of a row from pixel i on once the stream has ended: 0.
void end_ended_row(State *d, uint8_t *dst, int i, int n) {
  std::memset(dst + i, 0, size_t(n - i));
  d->ended = 1;
}

// The end code with pixel i of the row left: with exactly one pixel left
// the row is complete, that pixel left as it was (0 in a blank row); 1 then,
// 0 when the row stops.
int end_code_in_row(State *d, uint8_t *dst, int i, int n, int running_code) {
  mark_undefined(d, running_code);
  if (i != n - 1) return 0;
  if (d->caller.rows_blank) dst[i] = 0;
  return 1;
}

// Room in the history for a row of n pixels from row_at on. Once the table
// is full no code is defined any more, so only the occurrences already in
// the table are kept, and the characters waiting for the row move right
// behind them; otherwise the history grows.
void history_room(State *d, int n, int running_code) {
  long need = (d->row_at > d->clear_code ? d->row_at : d->clear_code) + n + HISTORY_SLACK;
  if (need <= d->history_size) return;
  if (running_code - 2 >= 4096 && d->row_at >= d->clear_code) {
    long keep = d->clear_code;
    for (int c = MAX_CODE; c > d->end_code; c--) {
      if (occurrence_length(d->codes[c]) == 0) continue;
      keep = long(uint32_t(d->codes[c])) + occurrence_length(d->codes[c]);
      break;
    }
    if (keep < d->row_at) {
      long shift = d->row_at - keep;
      std::memmove(d->history + keep, d->history + d->row_at, size_t(d->at - d->row_at));
      d->at -= shift;
      d->row_at -= shift;
      need -= shift;
      if (need <= d->history_size) return;
    }
  }
  long size = d->history_size * 2 > need ? d->history_size * 2 : need;
  d->history = static_cast<uint8_t *>(mem_realloc(d->history, size + 16));
  d->history_size = size;
}

// The literal mode's tables from the clean mode's, for every code defined
// since the clear code, when a row stops.
void tables_from_occurrences(State *d, int running_code) {
  for (int c = 0; c <= d->end_code; c++) d->prefix[c] = LZW_NO_CODE;
  int top = running_code - 2 < 4096 ? running_code - 2 : 4096;
  for (int c = d->end_code + 1; c < top; c++) {
    uint64_t e = d->codes[c];
    int length = occurrence_length(e);
    if (length == 0) {
      d->prefix[c] = LZW_NO_CODE;
      continue;
    }
    d->prefix[c] = uint16_t(e >> 48);
    d->suffix[c] = d->history[uint32_t(e) + length - 1];
  }
}

// Clean mode: rows[0..count-1], n pixels each, from pixel first of rows[0]
// on (the pixels before it came from the literal mode, which kept the start
// of that row in stack_before: start_kept). Strings go into the history,
// and each row is copied out of it when it is complete. Ends when every row
// is done or a row stops (the decoder is then in literal mode), and gives
// the number of rows done.
int decode_clean(FILE *file, State *d, uint8_t *const *rows, int count, int n, int first, int start_kept) {
  CodeReader cr(d);
  uint64_t *const codes = d->codes;
  uint64_t last = d->last_occurrence;
  const int clear = d->clear_code, end = d->end_code;
  for (int r = 0; r < count; r++, first = 0, start_kept = 0) {
    uint8_t *const dst = rows[r];
    history_room(d, n, cr.running_code);
    uint8_t *const history = d->history;
    long at = d->at, row_at = d->row_at;
    // The row's pixels from pixel first on are history[row_at + first] on.
    long row_end = row_at + n;
    const uint64_t last_at_start = last;
    const int waiting_at_start = int(at - row_at);
    auto copy_out = [&](long upto) { std::memcpy(dst + first, history + row_at + first, size_t(upto - row_at - first)); };
    for (;;) {
      int code = 0;
      while (at < row_end) {
        code = cr.read(file, d);
        const int slot = cr.running_code - 2;
        // The slot is defined before the code is looked at, so that the
        // next code (the last string and its own first character again) is
        // found like any other. (ENDED, above every slot, ends the rows
        // before anything reads the table again.)
        codes[slot] = last + LENGTH_ONE;
        const uint64_t e = __builtin_expect(code <= slot, 1) ? codes[code] : 0;
        const int length = occurrence_length(e);
        if (__builtin_expect(unsigned(length - 1) < 8, 1)) {
          store8(history + at, load8(history + uint32_t(e)));
          // The next code's last character is its first, which the copy
          // read before it was there.
          if (__builtin_expect(code == slot, 0)) history[at + length - 1] = history[at];
        } else if (length > 0) {
          // 8 bytes at a time. Even the next code's copy only reads what is
          // in place: its source, the last string, ends right where it
          // starts, 8 or more back.
          const uint8_t *from = history + uint32_t(e);
          for (int k = 0; k < length; k += 8) store8(history + at + k, load8(from + k));
        } else {
          break;
        }
        last = (e & LENGTH_BITS) | (uint64_t(code) << 48) | uint64_t(at);
        at += length;
      }
      if (at >= row_end) {
        // The characters past the row's end wait for the next row.
        copy_out(row_end);
        d->row_at = row_end;
        break;
      }
      if (code == clear) {
        // The new strings start again at the front of the history; this
        // row's pixels so far go out first. A row that stops later starts
        // again from its start, whose waiting characters may then be
        // overwritten: kept as the literal mode keeps them.
        copy_out(at);
        if (!start_kept) {
          reverse_copy(d->stack_before, history + row_at, waiting_at_start);
          d->stack_count_before = waiting_at_start;
          d->last_code_before = occurrence_code(last_at_start);
          start_kept = 1;
        }
        first = int(at - row_at);
        at = clear;
        row_at = at - first;
        row_end = row_at + n;
        cr.clear_table(d);
        last = NO_LAST;
        continue;
      }
      copy_out(at);
      const int i = int(at - row_at);
      if (code == ENDED) {
        end_ended_row(d, dst, i, n);
        for (int k = r + 1; k < count; k++) std::memset(rows[k], 0, size_t(n));
        d->at = d->row_at = at;
        d->last_occurrence = last;
        cr.save(d);
        return count;
      }
      if (code == end && end_code_in_row(d, dst, i, n, cr.running_code)) {
        // Complete but for its last pixel; the next row starts here.
        d->row_at = at;
        break;
      }
      // Stopped: the row keeps what it got, and the decoder goes on by the
      // literal rules from the row's start.
      mark_undefined(d, cr.running_code);
      tables_from_occurrences(d, cr.running_code);
      if (start_kept) {
        d->stack_count = d->stack_count_before;
        std::memcpy(d->stack, d->stack_before, size_t(d->stack_count));
        d->last_code = d->last_code_before;
      } else {
        reverse_copy(d->stack, history + row_at, waiting_at_start);
        d->stack_count = waiting_at_start;
        d->last_code = occurrence_code(last_at_start);
      }
      end_stopped_row(d, dst, i, n);
      cr.save(d);
      return r + 1;
    }
    d->at = at;
  }
  d->last_occurrence = last;
  cr.save(d);
  return count;
}

// Literal mode, one row: every rule checked as the code arrives, every
// string traced through the stack. Gives -1 when the row is done, or the
// pixel at which a clear code put the decoder in clean mode, which goes on
// with the row.
int decode_literal(FILE *file, State *d, uint8_t *dst, int n) {
  CodeReader cr(d);
  const int clear = d->clear_code, end = d->end_code;
  uint8_t *const stack = d->stack;
  const int waiting = d->stack_count;
  std::memcpy(d->stack_before, stack, size_t(waiting));
  int sp = waiting;
  int i = 0;
  while (sp > 0 && i < n) dst[i++] = stack[--sp];
  int last = d->last_code;
  // The row keeps what it got; the next row starts from the saved state,
  // the stack as it was too.
  auto stop = [&] {
    mark_undefined(d, cr.running_code);
    std::memcpy(stack, d->stack_before, size_t(waiting));
    end_stopped_row(d, dst, i, n);
    cr.save(d);
    return -1;
  };
  while (i < n) {
    const int code = cr.read(file, d);
    if (code == ENDED) {
      end_ended_row(d, dst, i, n);
      cr.save(d);
      return -1;
    }
    if (code == end) {
      if (end_code_in_row(d, dst, i, n, cr.running_code)) {
        i = n;
        break;
      }
      return stop();
    }
    if (code == clear) {
      cr.clear_table(d);
      cr.save(d);
      d->stack_count_before = waiting;
      d->last_code_before = d->last_code;
      d->clean = 1;
      d->last_occurrence = NO_LAST;
      d->at = clear;
      d->row_at = clear - i;
      return i;
    }
    if (code < clear) {
      dst[i++] = uint8_t(code);
    } else {
      int trace;
      const int limit = cr.running_code - 2;
      if (code >= limit || d->prefix[code] == LZW_NO_CODE) {
        // The string of the last code followed by its own first character.
        if (code != limit || last == LZW_NO_CODE) return stop();
        int c = prefix_char(d, last, limit);
        stack[sp++] = uint8_t(c);
        d->suffix[limit] = uint8_t(c);
        trace = last;
      } else {
        trace = code;
      }
      // A row stopped after a clear code goes on from the last code before
      // it, whose string the clear undid: a trace that meets such an
      // undefined code stops the row.
      int steps = 0;
      while (trace > clear && trace <= MAX_CODE && steps < 4093) {
        if (trace >= limit) return stop();
        stack[sp++] = d->suffix[trace];
        trace = d->prefix[trace];
        steps++;
      }
      if (trace > clear) return stop();
      stack[sp++] = uint8_t(trace);
      while (sp > 0 && i < n) dst[i++] = stack[--sp];
    }
    if (last != LZW_NO_CODE && cr.running_code <= 4097) {
      int slot = cr.running_code - 2;
      d->prefix[slot] = uint16_t(last);
      d->suffix[slot] = uint8_t(prefix_char(d, code == slot ? last : code, slot));
    } else {
      mark_undefined(d, cr.running_code);
    }
    last = code;
  }
  d->last_code = last;
  d->stack_count = sp;
  cr.save(d);
  return -1;
}

// Rows in order, each by the mode the decoder is in.
void decode(FILE *file, State *d, uint8_t *const *rows, int count, int n) {
  if (n <= 0) return;
  if (d->min_code_size > 11) {
    // No room for a single code: nothing is decoded.
    for (int r = 0; r < count && d->caller.rows_blank; r++) std::memset(rows[r], 0, size_t(n));
    return;
  }
  for (int r = 0; r < count;) {
    if (d->ended) {
      std::memset(rows[r++], 0, size_t(n));
    } else if (d->clean) {
      r += decode_clean(file, d, rows + r, count - r, n, 0, 0);
    } else {
      int at = decode_literal(file, d, rows[r], n);
      r += at < 0 ? 1 : decode_clean(file, d, rows + r, count - r, n, at, 1);
    }
  }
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
  // The tables are set by lzw_decoder_init and filled as codes are defined;
  // only the fields before them start as zero.
  auto *d = static_cast<State *>(mem_alloc(sizeof(State)));
  if (!d) return nullptr;
  std::memset(static_cast<void *>(d), 0, offsetof(State, buffer));
  d->history = nullptr;
  d->history_size = 0;
  return &d->caller;
}

void lzw_decoder_free(LzwDecoder *decoder) {
  if (!decoder) return;
  auto *d = state(decoder);
  mem_free(d->history);
  mem_free(d);
}

void lzw_decoder_init(FILE *file, LzwDecoder *decoder) {
  auto *d = state(decoder);
  int m = gif_read_byte(file);
  d->min_code_size = m;
  d->caller.done = 0;
  d->position = 0;
  d->size = 0;
  d->ended = 0;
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
  if (!d->history) {
    d->history = static_cast<uint8_t *>(mem_alloc(HISTORY_FIRST_SIZE + 16));
    d->history_size = HISTORY_FIRST_SIZE;
  }
  // Each code below the clear code occurs at its own number.
  for (int c = 0; c < d->clear_code; c += 8) store8(d->history + c, 0x0706050403020100u + uint64_t(c & 255) * 0x0101010101010101u);
  for (int c = 0; c < d->clear_code; c++) d->codes[c] = uint64_t(c) | LENGTH_ONE;
  d->codes[d->clear_code] = 0;
  d->codes[d->end_code] = 0;
  d->last_occurrence = NO_LAST;
  d->at = d->row_at = d->clear_code;
  d->clean = 1;
}

int lzw_decoder_code_size(const LzwDecoder *d) { return reinterpret_cast<const State *>(d)->min_code_size; }

void lzw_decoder_set_rows_blank(LzwDecoder *d, int blank) { d->rows_blank = blank; }

int lzw_decoder_done(const LzwDecoder *d) { return d->done; }

void lzw_decode_line(FILE *file, LzwDecoder *d, uint8_t *dst, int n) { decode(file, state(d), &dst, 1, n); }

void lzw_decode_rows(FILE *file, LzwDecoder *d, uint8_t *const *rows, int count, int n) {
  decode(file, state(d), rows, count, n);
}

void lzw_skip_rest(FILE *file, LzwDecoder *decoder) {
  auto *d = state(decoder);
  if (d->caller.done) return;
  for (;;) {
    int size = gif_read_byte(file);
    if (size == 0) break;
    uint8_t scratch[256];
    gif_read_bytes(file, scratch, size);
    if (feof(file)) break;
  }
  d->caller.done = 1;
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
