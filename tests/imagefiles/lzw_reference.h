// A plain, slow LZW decoder that follows the rules of the GIF library's code
// reader step by step: one byte at a time into the bit buffer, every string
// through the stack, every rule checked where it arises. The tests and the
// fuzz target compare the real decoder with it row by row.
#pragma once
#include <cstdint>
#include <cstring>

// Decodes a raster held in memory into rows of pixels, one decode_line call a row, after init has
// set the state up. Bytes pass from file_byte through the sub-blocks in next_byte to read_code,
// which cuts them into codes that decode_line expands through the prefix and suffix tables.
// Tables, bit buffer, last code and unwritten stack pixels carry over between calls, so a string
// may cross a row end. The input is not copied and must outlive the decoding.
struct LzwReference {
  const uint8_t *data;  // minimum code size byte, then sub-blocks
  long length, at;
  int min_code_size, clear_code, end_code, running_code, running_bits, max_code;
  int last_code, stack_count, bit_count;
  uint32_t bit_buffer;
  int done, position, size;
  uint8_t buffer[256];
  uint8_t stack[4096];
  uint8_t suffix[4096];
  int prefix[4096];
  uint8_t stack_before[4096];

  // Lies above 4095, the highest 12-bit code, so it can mark both an undefined slot and a missing
  // last code.
  static constexpr int NO_CODE = 4098;

  int file_byte() { return at < length ? data[at++] : 0; }

  void init(const uint8_t *bytes, long n) {
    std::memset(this, 0, sizeof *this);
    data = bytes;
    length = n;
    int m = file_byte();
    min_code_size = m;
    // Keeps the width within 12 bits; the unclamped size stays in min_code_size, which makes
    // decode_line leave rows untouched.
    if (m > 11) m = 11;
    clear_code = 1 << m;
    end_code = clear_code + 1;
    running_code = clear_code + 2;
    running_bits = m + 1;
    max_code = 1 << running_bits;
    last_code = NO_CODE;
    for (int &p : prefix) p = NO_CODE;
  }

  int next_byte() {
    if (done) return 0;
    if (position < size) return buffer[position++];
    int n = file_byte();
    if (n == 0) {
      done = 1;
      size = 0;
      return 0;
    }
    for (int k = 0; k < n; k++) buffer[k] = uint8_t(file_byte());
    size = n;
    position = 1;
    return buffer[0];
  }

  int read_code() {
    while (bit_count < running_bits) {
      bit_buffer |= uint32_t(next_byte()) << bit_count;
      bit_count += 8;
    }
    int code = int(bit_buffer & ((1u << running_bits) - 1));
    bit_buffer >>= running_bits;
    bit_count -= running_bits;
    // Counts codes read, so the slot being defined is running_code - 2. With size 2, the third
    // code after a clear takes it from 8 to 9, and the fourth is read with 4 bits.
    running_code++;
    if (running_code > max_code && running_bits < 12) {
      max_code <<= 1;
      running_bits++;
    }
    return code;
  }

  int prefix_char(int code) const {
    for (int i = 0; code > clear_code && i < 4096; i++) {
      if (code > 4095) return code;
      code = prefix[code];
    }
    return code;
  }

  void decode_line(uint8_t *dst, int n) {
    if (min_code_size > 11 || n <= 0) return;
    int i = 0;
    // A stopped row leaves the stack as it was at its start.
    std::memcpy(stack_before, stack, size_t(stack_count));
    int sp = stack_count;
    while (sp > 0 && i < n) dst[i++] = stack[--sp];
    int last = last_code;
    while (i < n) {
      int code = read_code();
      if (code == end_code) {
        // The row counts as complete, but its last pixel keeps what dst held.
        if (i == n - 1) {
          i++;
          break;
        }
        goto stopped;
      }
      if (code == clear_code) {
        for (int &p : prefix) p = NO_CODE;
        running_code = end_code + 1;
        running_bits = (min_code_size > 11 ? 11 : min_code_size) + 1;
        max_code = 1 << running_bits;
        last = NO_CODE;
        continue;
      }
      if (code < clear_code) {
        dst[i++] = uint8_t(code);
      } else {
        if (code > 4095) goto stopped;
        int trace = code;
        if (prefix[code] == NO_CODE) {
          if (code != running_code - 2 || last == NO_CODE) goto stopped;
          int c = prefix_char(last);
          // Pushed first, so it comes out last.
          stack[sp++] = uint8_t(c);
          suffix[running_code - 2] = uint8_t(c);
          trace = last;
        }
        int steps = 0;
        // The step limit bounds the stack: 1 + 4093 + 1 pixels fit its 4096 entries.
        while (trace > clear_code && trace <= 4095 && steps < 4093) {
          stack[sp++] = suffix[trace];
          trace = prefix[trace];
          steps++;
        }
        if (trace > clear_code) goto stopped;
        stack[sp++] = uint8_t(trace);
        while (sp > 0 && i < n) dst[i++] = stack[--sp];
      }
      // Slots end at 4095; a full table still decodes.
      if (last != NO_CODE && running_code <= 4097) {
        int slot = running_code - 2;
        prefix[slot] = last;
        suffix[slot] = uint8_t(prefix_char(code == slot ? last : code));
      }
      last = code;
    }
    last_code = last;
    stack_count = sp;
    return;
  stopped:
    // last_code and stack_count still hold their values from the row's start, but codes read and
    // slots defined stay spent.
    std::memcpy(stack, stack_before, size_t(stack_count));
  }
};
