// Byte streams for the image file tests: files in temporary storage.
#pragma once
#include "../support/temp_file.h"
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A temporary stream holding the bytes, positioned at the start.
inline FILE *stream_of(const Bytes &bytes) {
  FILE *f = test_tmpfile();
  if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
  rewind(f);
  return f;
}

// Everything in the stream from its start.
inline Bytes bytes_of(FILE *f) {
  Bytes out;
  fflush(f);
  rewind(f);
  int c;
  while ((c = getc(f)) != EOF) out.push_back(uint8_t(c));
  return out;
}

inline Bytes read_file_bytes(const std::string &path) {
  Bytes out;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return out;
  int c;
  while ((c = getc(f)) != EOF) out.push_back(uint8_t(c));
  fclose(f);
  return out;
}

// Packs LZW codes least significant bit first, each of its own width.
struct CodeWriter {
  Bytes bytes;
  uint32_t buffer = 0;
  int count = 0;
  void put(int code, int bits) {
    buffer |= uint32_t(code) << count;
    count += bits;
    while (count >= 8) {
      bytes.push_back(uint8_t(buffer));
      buffer >>= 8;
      count -= 8;
    }
  }
  // The code stream as sub-blocks of at most 255 bytes plus the terminator,
  // after the minimum code size byte.
  Bytes raster(int min_code_size) {
    if (count > 0) bytes.push_back(uint8_t(buffer));
    count = 0;
    Bytes out{uint8_t(min_code_size)};
    for (size_t i = 0; i < bytes.size(); i += 255) {
      size_t n = std::min<size_t>(255, bytes.size() - i);
      out.push_back(uint8_t(n));
      out.insert(out.end(), bytes.begin() + long(i), bytes.begin() + long(i + n));
    }
    out.push_back(0);
    return out;
  }
};

// Codes of a stream of minimum code size 2 whose width grows as the
// decoder's table fills: 3 bits from the first free code 6 on, one more
// each time the next code reaches the width's limit, at most 12.
struct GrowingCodes {
  CodeWriter w;
  int running = 6, bits = 3, max = 8;
  void put(int code) {
    w.put(code, bits);
    running++;
    if (running > max && bits < 12) max <<= 1, bits++;
  }
  // After a clear code.
  void restart() { running = 6, bits = 3, max = 8; }
};
