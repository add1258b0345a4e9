// Pictures, devices, brushes, pens, palettes, and everything that changes
// pixels except text: raster-operation transfers, row transfers, scrolling,
// lines and single pixels.
#include "host_private.h"

#include "os.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <utility>

namespace hostimpl {

namespace {

constexpr int kMaxSide = 32768;
constexpr int64_t kMaxPixels = int64_t(1) << 28;

table<picture, K_PICTURE>& pictures() {
  static table<picture, K_PICTURE> t;
  return t;
}
table<device, K_DEVICE>& devices() {
  static table<device, K_DEVICE> t;
  return t;
}
table<brush_obj, K_BRUSH>& brushes() {
  static table<brush_obj, K_BRUSH> t;
  return t;
}
table<pen_obj, K_PEN>& pens() {
  static table<pen_obj, K_PEN> t;
  return t;
}
table<palette_obj, K_PALETTE>& palettes() {
  static table<palette_obj, K_PALETTE> t;
  return t;
}

// The sixteen colours of the default palette.
constexpr host_colour kDefaultPalette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

struct stock_set {
  host_brush white{}, black{};
  host_pen black_pen{}, white_pen{};
  host_palette palette{};
};
stock_set& stock() {
  static stock_set s = [] {
    stock_set t;
    t.white = host_brush{brushes().add(std::make_unique<brush_obj>(brush_obj{0xFFFFFF}))};
    t.black = host_brush{brushes().add(std::make_unique<brush_obj>(brush_obj{0x000000}))};
    t.black_pen = host_pen{pens().add(std::make_unique<pen_obj>(pen_obj{0x000000}))};
    t.white_pen = host_pen{pens().add(std::make_unique<pen_obj>(pen_obj{0xFFFFFF}))};
    auto pal = std::make_unique<palette_obj>();
    pal->entries.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
    t.palette = host_palette{palettes().add(std::move(pal))};
    return t;
  }();
  return s;
}

inline bool uses_source(uint8_t code) { return (((code >> 2) ^ code) & 0x33) != 0; }
inline bool uses_pattern(uint8_t code) { return (((code >> 4) ^ code) & 0x0F) != 0; }

// Whether rows may use the processor's 256-bit vector instructions. The
// row loops are built twice, plain and wide, from one body each.
bool wide_rows_allowed = true;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KR_WIDE_ROWS __attribute__((target("avx2")))
inline bool wide_rows() {
  static const bool wide = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return wide && wide_rows_allowed;
}
#else
#define KR_WIDE_ROWS
inline bool wide_rows() { return false; }
#endif

// The three-operand code C for one pair of source and destination bits
// (bit i of the code is the result for P, S, D bits forming P * 4 + S * 2 +
// D): known at compile time to be 0, P, NOT P or 1.
template <uint8_t C, int S, int D>
inline uint32_t code_word(uint32_t p) {
  constexpr bool with_p = (C >> (4 + 2 * S + D)) & 1, without_p = (C >> (2 * S + D)) & 1;
  if constexpr (with_p && without_p) return ~0u;
  else if constexpr (with_p) return p;
  else if constexpr (without_p) return ~p;
  else return 0u;
}

// One row of code C, made once per code at compile time: the code picks one
// of four words by the destination bit and then by the source bit, and the
// words fold into a few operations that vectorise.
template <uint8_t C>
[[gnu::always_inline]] inline void row_code_body(uint32_t* d, const uint32_t* s, uint32_t p, int n) {
  constexpr uint32_t M = 0x00FFFFFF;
  const uint32_t g00 = code_word<C, 0, 0>(p), g01 = code_word<C, 0, 1>(p);
  const uint32_t g10 = code_word<C, 1, 0>(p), g11 = code_word<C, 1, 1>(p);
  const uint32_t k0 = g00 ^ g01, k1 = g10 ^ g11;
  if (s) {
    for (int i = 0; i < n; i++) {
      const uint32_t t0 = g00 ^ (d[i] & k0), t1 = g10 ^ (d[i] & k1);
      d[i] = (t0 ^ (s[i] & (t0 ^ t1))) & M;
    }
  } else {
    for (int i = 0; i < n; i++) d[i] = (g00 ^ (d[i] & k0)) & M;
  }
}

// Asks for the next row of a block while this one is worked on: the rows
// of a small block lie far apart, where the processor does not guess them.
// Long rows it follows by itself.
constexpr int kAhead = 4;  // rows
inline void prefetch_row(const uint32_t* row, int n) {
  if (n > 256) return;
  const char* at = reinterpret_cast<const char*>(row);
  for (int off = 0; off < n * 4; off += 64) __builtin_prefetch(at + off);
  __builtin_prefetch(at + n * 4 - 1);
}

// A block of rows under code C (s null when the code uses no source);
// strides in pixels. One call a block keeps short rows cheap.
template <uint8_t C>
[[gnu::always_inline]] inline void block_code_body(uint32_t* d, size_t d_stride, const uint32_t* s, size_t s_stride,
                                                   uint32_t p, int n, int h) {
  for (int y = 0; y < h; y++, d += d_stride) {
    if (y + kAhead < h) {
      prefetch_row(d + kAhead * d_stride, n);
      if (s) prefetch_row(s + kAhead * s_stride, n);
    }
    row_code_body<C>(d, s, p, n);
    if (s) s += s_stride;
  }
}
template <uint8_t C>
void block_code(uint32_t* d, size_t d_stride, const uint32_t* s, size_t s_stride, uint32_t p, int n, int h) {
  block_code_body<C>(d, d_stride, s, s_stride, p, n, h);
}
template <uint8_t C>
KR_WIDE_ROWS void block_code_wide(uint32_t* d, size_t d_stride, const uint32_t* s, size_t s_stride, uint32_t p, int n,
                                  int h) {
  block_code_body<C>(d, d_stride, s, s_stride, p, n, h);
}

using block_fn = void (*)(uint32_t*, size_t, const uint32_t*, size_t, uint32_t, int, int);

template <size_t... I>
constexpr std::array<block_fn, 256> make_blocks(std::index_sequence<I...>) {
  return {&block_code<uint8_t(I)>...};
}
template <size_t... I>
constexpr std::array<block_fn, 256> make_wide_blocks(std::index_sequence<I...>) {
  return {&block_code_wide<uint8_t(I)>...};
}
constexpr std::array<block_fn, 256> kBlocks = make_blocks(std::make_index_sequence<256>{});
constexpr std::array<block_fn, 256> kWideBlocks = make_wide_blocks(std::make_index_sequence<256>{});

// Bit masks of each byte's eight pixels, most significant bit first.
struct expand_table {
  uint32_t m[256][8];
  constexpr expand_table() : m{} {
    for (int b = 0; b < 256; b++)
      for (int k = 0; k < 8; k++) m[b][k] = ((b >> (7 - k)) & 1) ? 0xFFFFFFFFu : 0u;
  }
};
constexpr expand_table kExpand;

// A row of n pixels set to one colour.
inline void fill32(uint32_t* d, uint32_t v, size_t n) {
  // Where a wide character is a pixel wide, the C library's fill serves.
  if constexpr (sizeof(wchar_t) == sizeof(uint32_t))
    std::wmemset(reinterpret_cast<wchar_t*>(d), wchar_t(v), n);
  else
    std::fill_n(d, n, v);
}

// Any code evaluated bitwise at run time, for codes whose operands are
// fixed for a whole transfer.
inline uint32_t eval_any(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; i++)
    if ((code >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

// With the pattern and the source fixed, every code acts on each bit of the
// destination as 0, 1, keep or invert: d becomes (d & keep) ^ flip.
struct bit_effect {
  uint32_t keep, flip;
};
inline bit_effect effect_of(uint8_t code, uint32_t p, uint32_t s) {
  constexpr uint32_t M = 0x00FFFFFF;
  const uint32_t on_zero = eval_any(code, p, s, 0) & M, on_one = eval_any(code, p, s, M) & M;
  return {on_zero ^ on_one, on_zero};
}

// A run of pixels all under the same effect: left alone, filled or changed.
inline void apply_run(uint32_t* d, size_t n, bit_effect e) {
  constexpr uint32_t M = 0x00FFFFFF;
  if (e.keep == M && e.flip == 0) return;
  if (e.keep == 0) return fill32(d, e.flip, n);
  for (size_t i = 0; i < n; i++) d[i] = (d[i] & e.keep) ^ e.flip;
}

// The two effects of a transfer from a one-bit source, with what tells them
// apart.
struct effects {
  bit_effect zero, one;
  uint32_t keep_diff, flip_diff;
};

// One pixel under its source bit, given as a word of all zeros or all ones.
inline uint32_t one_bit_pixel(uint32_t px, uint32_t bit, const effects& e) {
  return (px & (e.zero.keep ^ (bit & e.keep_diff))) ^ (e.zero.flip ^ (bit & e.flip_diff));
}

// The pixels under `bytes` whole source bytes, each pixel choosing its
// effect without a branch. The effects are copied first so that stores to
// the pixels cannot change them.
void mixed_bytes_plain(uint32_t* d, const uint8_t* m, int bytes, const effects& effects_in) {
  const effects e = effects_in;
  for (int b = 0; b < bytes; b++)
    for (int k = 0; k < 8; k++) d[8 * b + k] = one_bit_pixel(d[8 * b + k], kExpand.m[m[b]][k], e);
}
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
KR_WIDE_ROWS void mixed_bytes_wide(uint32_t* d, const uint8_t* m, int bytes, const effects& e) {
  const __m256i zero_keep = _mm256_set1_epi32(int(e.zero.keep)), keep_diff = _mm256_set1_epi32(int(e.keep_diff));
  const __m256i zero_flip = _mm256_set1_epi32(int(e.zero.flip)), flip_diff = _mm256_set1_epi32(int(e.flip_diff));
  for (int b = 0; b < bytes; b++) {
    const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kExpand.m[m[b]]));
    __m256i* at = reinterpret_cast<__m256i*>(d + 8 * b);
    const __m256i keep = _mm256_xor_si256(zero_keep, _mm256_and_si256(bits, keep_diff));
    const __m256i flip = _mm256_xor_si256(zero_flip, _mm256_and_si256(bits, flip_diff));
    _mm256_storeu_si256(at, _mm256_xor_si256(_mm256_and_si256(_mm256_loadu_si256(at), keep), flip));
  }
}
// Glyph ink, where clear bits set one colour and set bits keep the pixel:
// a masked store a byte, which leaves the kept pixels unread. That is the
// fastest way on pixels in the processor's caches, a window's; on a picture
// far larger than them a blend, whose whole stores go out faster.
KR_WIDE_ROWS void ink_bytes_wide(uint32_t* d, const uint8_t* m, int bytes, const effects& e) {
  const __m256i ink = _mm256_set1_epi32(int(e.zero.flip));
  for (int b = 0; b < bytes; b++) {
    const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kExpand.m[m[b]]));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d + 8 * b), _mm256_xor_si256(bits, _mm256_set1_epi32(-1)), ink);
  }
}
KR_WIDE_ROWS void ink_bytes_wide_large(uint32_t* d, const uint8_t* m, int bytes, const effects& e) {
  const __m256i ink = _mm256_set1_epi32(int(e.zero.flip));
  for (int b = 0; b < bytes; b++) {
    const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kExpand.m[m[b]]));
    __m256i* at = reinterpret_cast<__m256i*>(d + 8 * b);
    _mm256_storeu_si256(at, _mm256_blendv_epi8(ink, _mm256_loadu_si256(at), bits));
  }
}
#else
void mixed_bytes_wide(uint32_t* d, const uint8_t* m, int bytes, const effects& e) { mixed_bytes_plain(d, m, bytes, e); }
void ink_bytes_wide(uint32_t* d, const uint8_t* m, int bytes, const effects& e) { mixed_bytes_plain(d, m, bytes, e); }
void ink_bytes_wide_large(uint32_t* d, const uint8_t* m, int bytes, const effects& e) {
  mixed_bytes_plain(d, m, bytes, e);
}
#endif

// One row of a transfer from a one-bit source onto 32-bit pixels, in one
// pass: source bit 0 reads as the text colour and 1 as the background, so
// each bit value stands for one fixed effect. Runs of whole words of equal
// bits (all clear or all set) take the short way; other bytes choose each
// pixel's effect without a branch.
void one_bit_row32(uint32_t* d, const uint8_t* srow, int sx, int n, const effects& effects_in, bool large) {
  const effects e = effects_in;
  // Pixels before the first whole byte and after the last, by their bits.
  const uint32_t keeps[2] = {e.zero.keep, e.one.keep}, flips[2] = {e.zero.flip, e.one.flip};
  auto part = [&](uint32_t* px, unsigned byte, int from, int to) {
    for (int k = from; k < to; k++) {
      const unsigned bit = (byte >> (7 - k)) & 1;
      px[k - from] = (px[k - from] & keeps[bit]) ^ flips[bit];
    }
  };
  int i = 0;
  if (const int lead = sx & 7; lead != 0) {
    i = std::min(n, 8 - lead);
    part(d, srow[sx >> 3], lead, lead + i);
  }
  const uint8_t* m = srow + ((sx + i) >> 3);
  constexpr uint32_t M = 0x00FFFFFF;
  const bool ink = e.zero.keep == 0 && e.one.keep == M && e.one.flip == 0;
  const auto mixed = !wide_rows() ? mixed_bytes_plain
                     : ink         ? (large ? ink_bytes_wide_large : ink_bytes_wide)
                                   : mixed_bytes_wide;
  while (i + 64 <= n) {
    uint64_t word;
    std::memcpy(&word, m, 8);
    if (word == 0 || word == ~uint64_t(0)) {
      // The whole run of equal words.
      int words = 1;
      uint64_t next;
      while (i + 64 * (words + 1) <= n && (std::memcpy(&next, m + 8 * words, 8), next == word)) words++;
      apply_run(d + i, size_t(words) * 64, word ? e.one : e.zero);
      i += 64 * words;
      m += 8 * words;
    } else {
      mixed(d + i, m, 8, e);
      i += 64;
      m += 8;
    }
  }
  if (const int bytes = (n - i) >> 3; bytes > 0) {
    mixed(d + i, m, bytes, e);
    i += 8 * bytes;
    m += bytes;
  }
  if (i < n) part(d + i, *m, 0, n - i);
}

// The sprite stamp in one pass, D = (D AND M) OR S, where mask bit 0 reads
// as keep_zero and 1 as keep_one (the text and background colours, as
// SRCAND reads them). With the usual black and white, clear mask bits copy
// the source without reading the destination.
void stamp_mixed_plain(uint32_t* d, const uint32_t* s, const uint8_t* m, int bytes, uint32_t keep_zero,
                       uint32_t keep_one) {
  const uint32_t diff = keep_zero ^ keep_one;
  for (int b = 0; b < bytes; b++)
    for (int k = 0; k < 8; k++) {
      const int i = 8 * b + k;
      d[i] = ((d[i] & (keep_zero ^ (kExpand.m[m[b]][k] & diff))) | s[i]) & 0x00FFFFFF;
    }
}
using stamp_mixed_fn = void (*)(uint32_t*, const uint32_t*, const uint8_t*, int, uint32_t, uint32_t);

// n pixels all under one keep word.
[[gnu::always_inline]] inline void stamp_run(uint32_t* d, const uint32_t* s, int n, uint32_t keep) {
  constexpr uint32_t M = 0x00FFFFFF;
  if (keep == 0) {
    for (int i = 0; i < n; i++) d[i] = s[i] & M;
  } else {
    for (int i = 0; i < n; i++) d[i] = ((d[i] & keep) | s[i]) & M;
  }
}

[[gnu::always_inline]] inline void stamp_row_body(uint32_t* d, const uint32_t* s, const uint8_t* mrow, int mx, int n,
                                                  uint32_t keep_zero, uint32_t keep_one, stamp_mixed_fn mixed) {
  constexpr uint32_t M = 0x00FFFFFF;
  const uint32_t keeps[2] = {keep_zero, keep_one};
  auto part = [&](int at, unsigned byte, int from, int to) {
    for (int k = from; k < to; k++, at++) d[at] = ((d[at] & keeps[(byte >> (7 - k)) & 1]) | s[at]) & M;
  };
  int i = 0;
  if (const int lead = mx & 7; lead != 0) {
    i = std::min(n, 8 - lead);
    part(0, mrow[mx >> 3], lead, lead + i);
  }
  const uint8_t* m = mrow + ((mx + i) >> 3);
  while (i + 64 <= n) {
    uint64_t word;
    std::memcpy(&word, m, 8);
    if (word == 0 || word == ~uint64_t(0)) {
      stamp_run(d + i, s + i, 64, word ? keep_one : keep_zero);
    } else {
      mixed(d + i, s + i, m, 8, keep_zero, keep_one);
    }
    i += 64;
    m += 8;
  }
  if (const int bytes = (n - i) >> 3; bytes > 0) {
    mixed(d + i, s + i, m, bytes, keep_zero, keep_one);
    i += 8 * bytes;
    m += bytes;
  }
  if (i < n) part(i, *m, 0, n - i);
}

void stamp_row_plain(uint32_t* d, const uint32_t* s, const uint8_t* mrow, int mx, int n, uint32_t keep_zero,
                     uint32_t keep_one) {
  stamp_row_body(d, s, mrow, mx, n, keep_zero, keep_one, stamp_mixed_plain);
}

// A block of h rows of the one-pass stamp; strides in pixels for the 32-bit
// pictures and in bytes for the mask.
void stamp_block_plain(uint32_t* d, size_t d_stride, const uint32_t* s, size_t s_stride, const uint8_t* mrow,
                       size_t m_stride, int mx, int n, int h, uint32_t keep_zero, uint32_t keep_one) {
  for (int y = 0; y < h; y++, d += d_stride, s += s_stride, mrow += m_stride) {
    if (y + kAhead < h) {
      prefetch_row(d + kAhead * d_stride, n);
      prefetch_row(s + kAhead * s_stride, n);
      __builtin_prefetch(mrow + kAhead * m_stride + (mx >> 3));
    }
    stamp_row_plain(d, s, mrow, mx, n, keep_zero, keep_one);
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Eight pixels of the stamp under eight mask bits, most significant first.
[[gnu::always_inline]] KR_WIDE_ROWS inline __m256i stamped_eight(const uint32_t* d, const uint32_t* s, unsigned bits,
                                                               __m256i zero, __m256i diff, __m256i colour) {
  const __m256i keep =
      _mm256_xor_si256(zero, _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kExpand.m[bits])), diff));
  const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
  return _mm256_and_si256(_mm256_or_si256(_mm256_and_si256(dv, keep), sv), colour);
}
[[gnu::always_inline]] KR_WIDE_ROWS inline void stamp_eight(uint32_t* d, const uint32_t* s, unsigned bits,
                                                          __m256i zero, __m256i diff, __m256i colour) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), stamped_eight(d, s, bits, zero, diff, colour));
}

// The wide block takes eight pixels a step, each step's keep words looked up
// by its eight mask bits, read across a byte edge where the row's start falls
// inside a byte. A row's last few pixels are its last eight done again: the
// stamp gives the same pixels when done twice, so a sprite's short rows (50
// pixels and the like) have no pixel-by-pixel end. Those last eight are read
// before the row's other stores, which they overlap, so that the read does not
// wait for them. Runs of whole equal mask
// words, where the mask's bytes line up, take the short way.
KR_WIDE_ROWS void stamp_block_wide(uint32_t* d, size_t d_stride, const uint32_t* s, size_t s_stride,
                                   const uint8_t* mrow, size_t m_stride, int mx, int n, int h, uint32_t keep_zero,
                                   uint32_t keep_one) {
  if (n < 8) return stamp_block_plain(d, d_stride, s, s_stride, mrow, m_stride, mx, n, h, keep_zero, keep_one);
  const __m256i zero = _mm256_set1_epi32(int(keep_zero)), diff = _mm256_set1_epi32(int(keep_zero ^ keep_one));
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  const int shift = mx & 7, last = (shift + n - 1) >> 3;  // the last mask byte a row reads
  // The eight mask bits from bit o of a row's bytes m.
  auto bits_from = [shift, last](const uint8_t* m, int i) {
    const int o = shift + i, at = o >> 3, off = o & 7;
    const unsigned hi = m[at];
    return off ? ((hi << 8 | (at + 1 <= last ? m[at + 1] : 0u)) >> (8 - off)) & 0xFFu : hi;
  };
  const int whole = n & ~7;
  for (int y = 0; y < h; y++, d += d_stride, s += s_stride, mrow += m_stride) {
    // Rows of a large picture lie far apart; a sprite's own rows are near.
    if (y + kAhead < h) {
      prefetch_row(d + kAhead * d_stride, n);
      if (s_stride > 1024) prefetch_row(s + kAhead * s_stride, n);
    }
    const uint8_t* m = mrow + (mx >> 3);
    const bool tail = whole < n;
    const __m256i end = tail ? stamped_eight(d + n - 8, s + n - 8, bits_from(m, n - 8), zero, diff, colour) : zero;
    int i = 0;
    if (shift == 0) {
      for (; i + 64 <= n; i += 64) {
        uint64_t word;
        std::memcpy(&word, m + (i >> 3), 8);
        if (word == 0 || word == ~uint64_t(0)) {
          stamp_run(d + i, s + i, 64, word ? keep_one : keep_zero);
        } else {
          for (int k = 0; k < 8; k++) stamp_eight(d + i + 8 * k, s + i + 8 * k, m[(i >> 3) + k], zero, diff, colour);
        }
      }
      for (; i < whole; i += 8) stamp_eight(d + i, s + i, m[i >> 3], zero, diff, colour);
    } else {
      for (; i < whole; i += 8) stamp_eight(d + i, s + i, bits_from(m, i), zero, diff, colour);
    }
    if (tail) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 8), end);
  }
}
#else
void stamp_block_wide(uint32_t* d, size_t d_stride, const uint32_t* s, size_t s_stride, const uint8_t* mrow,
                      size_t m_stride, int mx, int n, int h, uint32_t keep_zero, uint32_t keep_one) {
  stamp_block_plain(d, d_stride, s, s_stride, mrow, m_stride, mx, n, h, keep_zero, keep_one);
}
#endif

// Eight source bits starting at bit offset o of a one-bit row of `bytes`
// bytes, most significant first; bits outside the row read as 0.
inline uint8_t bits_at(const uint8_t* row, int64_t bytes, int64_t o) {
  const int64_t i = o >> 3;
  const unsigned hi = i >= 0 && i < bytes ? row[i] : 0u, lo = i + 1 >= 0 && i + 1 < bytes ? row[i + 1] : 0u;
  return uint8_t(((hi << 8) | lo) >> (8 - (o & 7)));
}

// One row of one-bit pixels from column x, whole bytes at a time. s holds
// the source bits lined up with the destination's bytes (or is null), p is
// 0 or 1.
void rop_row1(uint8_t code, uint8_t* row, int x, const uint8_t* s, int p, int n) {
  // With the pattern fixed the code is a function of source and
  // destination: a mask per combination of their bits.
  const int t = (code >> (p * 4)) & 0x0F;
  const uint8_t g00 = (t & 1) ? 0xFF : 0, g01 = (t & 2) ? 0xFF : 0, g10 = (t & 4) ? 0xFF : 0, g11 = (t & 8) ? 0xFF : 0;
  const int first = x >> 3, last = (x + n - 1) >> 3;
  for (int j = first; j <= last; j++) {
    uint8_t edge = 0xFF;
    if (j == first) edge &= uint8_t(0xFF >> (x & 7));
    if (j == last) edge &= uint8_t(0xFF << (7 - ((x + n - 1) & 7)));
    const uint8_t sv = s ? s[j - first] : 0, d = row[j];
    const uint8_t r = uint8_t((~sv & ~d & g00) | (~sv & d & g01) | (sv & ~d & g10) | (sv & d & g11));
    row[j] = uint8_t((d & ~edge) | (r & edge));
  }
}

// A copy of part of a picture (same depth), for transfers within one picture.
void copy_sub(picture& from, const host_rect& r, picture& to) {
  picture_init(to, std::max(r.w, 1), std::max(r.h, 1), from.bits);
  for (int y = 0; y < r.h; y++) {
    if (from.bits == 32) {
      std::memcpy(to.row32(y), from.row32(r.y + y) + r.x, size_t(r.w) * 4);
    } else {
      const uint8_t* src = from.row(r.y + y);
      uint8_t* dst = to.row(y);
      for (int k = 0; k < to.stride; k++) dst[k] = bits_at(src, from.stride, int64_t(r.x) + 8 * k);
    }
  }
}

// The transfer itself on one rectangle q of the destination, whose source is
// q moved by (ox, oy) in sp (null when no source is used). Colours of the
// one-bit conversions come resolved.
void blit_rect(picture& dp, const host_rect& q, picture* sp, int ox, int oy, uint8_t code,
               host_colour p, host_colour text, host_colour bk, host_colour src_bk, picture* mp = nullptr) {
  const int n = q.w;
  if (mp) {
    // The sprite stamp: 32-bit source and destination, one-bit mask of the
    // source's size at the same place.
    (wide_rows() ? stamp_block_wide : stamp_block_plain)(dp.row32(q.y) + q.x, size_t(dp.stride / 4),
                                                          sp->row32(q.y + oy) + q.x + ox, size_t(sp->stride / 4),
                                                          mp->row(q.y + oy), size_t(mp->stride), q.x + ox, n, q.h,
                                                          text, bk);
    return;
  }
  if (dp.bits == 32) {
    if (sp && sp->bits == 1) {
      effects e{effect_of(code, p, text), effect_of(code, p, bk), 0, 0};
      e.keep_diff = e.zero.keep ^ e.one.keep;
      e.flip_diff = e.zero.flip ^ e.one.flip;
      // Far larger than the caches (a window's pictures are not).
      const bool large = size_t(dp.stride) * size_t(dp.h) > (size_t(8) << 20);
      for (int y = q.y; y < q.y + q.h; y++) {
        if (y + kAhead < q.y + q.h) prefetch_row(dp.row32(y + kAhead) + q.x, n);
        one_bit_row32(dp.row32(y) + q.x, sp->row(y + oy), q.x + ox, n, e, large);
      }
      return;
    }
    if (!sp && code == 0xF0 && q.x == 0 && n == dp.w) {
      // Whole rows are one run.
      fill32(dp.row32(q.y), p, size_t(n) * size_t(q.h));
      return;
    }
    const size_t d_stride = size_t(dp.stride / 4), s_stride = sp ? size_t(sp->stride / 4) : 0;
    uint32_t* d = dp.row32(q.y) + q.x;
    const uint32_t* s = sp ? sp->row32(q.y + oy) + q.x + ox : nullptr;
    switch (code) {
      case 0xAA: return;
      case 0xCC:
        for (int y = 0; y < q.h; y++) std::memmove(d + y * d_stride, s + y * s_stride, size_t(n) * 4);
        return;
      case 0xF0:
        for (int y = 0; y < q.h; y++) fill32(d + y * d_stride, p, size_t(n));
        return;
      default: (wide_rows() ? kWideBlocks : kBlocks)[code](d, d_stride, s, s_stride, p, n, q.h);
    }
    return;
  }
  const int first = q.x >> 3, bytes = ((q.x + n - 1) >> 3) - first + 1;
  // One row of source bits; q lies within the destination, whose rows have
  // at most kMaxSide / 8 + 1 bytes.
  uint8_t row_bits[kMaxSide / 8 + 1];
  uint8_t* sbits = sp ? row_bits : nullptr;
  const int pb = mono_of(p);
  for (int y = q.y; y < q.y + q.h; y++) {
    if (sp) {
      // The source's bits lined up with the destination's bytes.
      if (sp->bits == 1) {
        const uint8_t* srow = sp->row(y + oy);
        const int64_t o = int64_t(q.x) + ox - q.x % 8;
        for (int k = 0; k < bytes; k++) sbits[k] = bits_at(srow, sp->stride, o + 8 * k);
      } else {
        const uint32_t* srow = sp->row32(y + oy) + q.x + ox;
        std::memset(sbits, 0, size_t(bytes));
        for (int i = 0, b = q.x & 7; i < n; i++, b++)
          if ((srow[i] & 0xFFFFFF) == src_bk) sbits[b >> 3] |= uint8_t(0x80u >> (b & 7));
      }
    }
    rop_row1(code, dp.row(y), q.x, sbits, pb, n);
  }
}

// Transfer with an explicit pattern colour: the shared work of pattern fills,
// block transfers and brush fills.
int transfer(device& d, host_rect r, device* s, int sx, int sy, uint8_t code, host_colour pcolour,
             picture* mask = nullptr) {
  picture* dp = target(d);
  if (!dp) return 1;
  picture* sp = nullptr;
  if (s) {
    sp = target(*s);
    if (!sp) return 1;
  }
  if (rect_empty(r)) return 1;
  int64_t ox = int64_t(sx) - r.x, oy = int64_t(sy) - r.y;
  if (sp) {
    // Only where the source exists: the source picture moved into destination space.
    int64_t bx = -ox, by = -oy;
    if (bx < INT32_MIN / 2 || bx > INT32_MAX / 2 || by < INT32_MIN / 2 || by > INT32_MAX / 2) return 1;
    r = rect_intersect(r, {int32_t(bx), int32_t(by), sp->w, sp->h});
    if (rect_empty(r)) return 1;
  }
  host_colour p = resolve(d, pcolour);
  host_colour text = resolve(d, d.text), bk = resolve(d, d.background);
  host_colour src_bk = s ? resolve(*s, s->background) : 0;
  const std::vector<host_rect>& clips = clip_rects(d);
  picture snapshot;
  int iox = int(ox), ioy = int(oy);
  if (sp == dp) {
    // Reading and writing one picture: take the source first.
    region parts;
    for (const host_rect& c : clips) {
      host_rect q = rect_intersect(r, c);
      if (!rect_empty(q)) parts.rects.push_back(q);
    }
    if (parts.rects.empty()) return 1;
    host_rect box = region_bounds(parts);
    host_rect src_box{box.x + iox, box.y + ioy, box.w, box.h};
    copy_sub(*sp, src_box, snapshot);
    sp = &snapshot;
    iox = -box.x;
    ioy = -box.y;
  }
  for (const host_rect& c : clips) {
    host_rect q = rect_intersect(r, c);
    if (rect_empty(q)) continue;
    blit_rect(*dp, q, sp, iox, ioy, code, p, text, bk, src_bk, mask);
    touch(d, q);
  }
  return 1;
}

// Plots one pixel of a line if inside the clip rectangle c.
inline void plot(picture& p, const host_rect& c, int x, int y, host_colour colour, int mix) {
  if (x < c.x || y < c.y || int64_t(x) >= int64_t(c.x) + c.w || int64_t(y) >= int64_t(c.y) + c.h) return;
  if (p.bits == 32) {
    uint32_t& px = p.row32(y)[x];
    px = mix == HOST_MIX_XOR ? (px ^ colour) & 0xFFFFFF : colour;
  } else {
    int v = mono_of(colour);
    if (mix == HOST_MIX_XOR)
      put_bit(p.row(y), x, get_bit(p.row(y), x) ^ v);
    else
      put_bit(p.row(y), x, v);
  }
}

// The pixels of the segment a -> b without b, in one clip rectangle.
void segment(picture& p, const host_rect& c, host_point a, host_point b, host_colour colour, int mix) {
  int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  if (dx == 0 && dy == 0) return;
  bool xmajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  // In the major/minor frame, from the end with the smaller major coordinate.
  int64_t a_maj = xmajor ? a.x : a.y, a_min = xmajor ? a.y : a.x;
  int64_t b_maj = xmajor ? b.x : b.y, b_min = xmajor ? b.y : b.x;
  bool from_a = a_maj <= b_maj;
  int64_t o_maj = from_a ? a_maj : b_maj, o_min = from_a ? a_min : b_min;
  int64_t e_maj = from_a ? b_maj : a_maj, e_min = from_a ? b_min : a_min;
  int64_t M = e_maj - o_maj, m = e_min - o_min;
  int sign = m < 0 ? -1 : 1;
  if (m < 0) m = -m;
  // Only the part of the major range that can touch the clip rectangle.
  int64_t lo = xmajor ? c.x : c.y, hi = lo + (xmajor ? c.w : c.h) - 1;
  int64_t t0 = std::max<int64_t>(0, lo - o_maj), t1 = std::min<int64_t>(M, hi - o_maj);
  for (int64_t t = t0; t <= t1; t++) {
    if (from_a ? t == M : t == 0) continue;  // the segment's own end point b
    // 2 t m reaches 2^65 for ends near the limits of the coordinate range.
    int64_t mn = o_min + sign * int64_t((2 * __int128(t) * m + M) / (2 * __int128(M)));
    int64_t mj = o_maj + t;
    int64_t x = xmajor ? mj : mn, y = xmajor ? mn : mj;
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
    plot(p, c, int(x), int(y), colour, mix);
  }
}

}  // namespace

void raster_allow_wide_rows(bool allow) { wide_rows_allowed = allow; }

namespace {

// The address sanitizer sees a write past the end of calloc's blocks only:
// there every picture comes from calloc.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kMapLarge = false;
#else
constexpr bool kMapLarge = true;
#endif

// A block of at least `bytes` zeroed bytes in a mapping of its own, aligned
// to and rounded up to huge pages, which the system is asked to use. Null
// when there are no huge pages or the block is too small to fill half of
// one; *mapped is the mapping's length.
void* map_huge(size_t bytes, size_t* mapped) {
  if (!kMapLarge) return nullptr;
  const size_t huge = os_huge_page_size();
  if (!huge || bytes < huge / 2) return nullptr;
  return os_map_huge(bytes, mapped);
}

}  // namespace

pixel_store::pixel_store(size_t n) : n_(n) {
  if (n <= SIZE_MAX / sizeof(uint32_t)) p_ = static_cast<uint32_t*>(map_huge(n * sizeof(uint32_t), &mapped_));
  if (!p_) p_ = static_cast<uint32_t*>(std::calloc(n ? n : 1, sizeof(uint32_t)));
  if (!p_) throw std::bad_alloc();
}

pixel_store::pixel_store(const pixel_store& o) : pixel_store(o.n_) {
  if (n_) std::memcpy(p_, o.p_, n_ * sizeof(uint32_t));
}

pixel_store::~pixel_store() {
  if (mapped_)
    os_unmap(p_, mapped_);
  else
    std::free(p_);
}

// All pixels 0: black on a colour picture (XRGB 0), 0 bits on a one-bit one.
bool picture_init(picture& p, int w, int h, int bits) {
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || int64_t(w) * h > kMaxPixels) return false;
  if (bits != 32 && bits != 1) return false;
  const int stride = bits == 32 ? w * 4 : (w + 15) / 16 * 2;
  p.mem = pixel_store((size_t(stride) * h + 3) / 4);
  p.w = w;
  p.h = h;
  p.bits = bits;
  p.stride = stride;
  return true;
}

void picture_fill(picture& p, const host_rect& r, host_colour c) {
  host_rect q = rect_intersect(r, {0, 0, p.w, p.h});
  for (int y = q.y; y < q.y + q.h; y++) {
    if (p.bits == 32)
      std::fill_n(p.row32(y) + q.x, q.w, c & 0xFFFFFF);
    else
      rop_row1(0xF0, p.row(y), q.x, nullptr, mono_of(c), q.w);
  }
}

device* dev(host_device h) { return devices().get(raw(h)); }
picture* pic(host_picture h) { return pictures().get(raw(h)); }

picture* target(device& d) {
  if (d.kind == DEV_WINDOW) {
    window_obj* w = win(d.window);
    return w ? &window_pixels(*w) : nullptr;
  }
  return pic(d.pic);
}

const std::vector<host_rect>& clip_rects(device& d) {
  std::vector<host_rect>& out = d.clip_list;
  out.clear();
  picture* p = target(d);
  if (!p) return out;
  host_rect bounds{0, 0, p->w, p->h};
  if (!d.has_sys && !d.has_clip) {
    out.push_back(bounds);
    return out;
  }
  region r = region_of(bounds);
  if (d.has_sys) r = region_combine(r, d.sys, HOST_RGN_AND);
  if (d.has_clip) r = region_combine(r, d.clip, HOST_RGN_AND);
  out.swap(r.rects);
  return out;
}

host_colour resolve(const device& d, host_colour c) {
  if ((c >> 24) != 1) return c & 0xFFFFFF;
  unsigned i = c & 0xFFFF;
  const palette_obj* pal = palettes().get(raw(d.palette));
  if (!pal) pal = palettes().get(raw(stock().palette));
  if (!pal || i >= pal->entries.size()) return 0;
  return pal->entries[i] & 0xFFFFFF;
}

host_colour brush_colour(const device& d) {
  const brush_obj* b = brushes().get(raw(d.brush));
  return b ? b->colour : 0xFFFFFF;
}

host_colour pen_colour(const device& d) {
  const pen_obj* p = pens().get(raw(d.pen));
  return p ? p->colour : 0x000000;
}

void touch(device& d, const host_rect& r) {
  if (d.kind != DEV_WINDOW) return;
  if (window_obj* w = win(d.window)) window_damage(*w, r);
}

host_device device_new_window(host_window w, const region* sys) {
  auto d = std::make_unique<device>();
  d->kind = DEV_WINDOW;
  d->window = w;
  d->brush = stock().white;
  d->pen = stock().black_pen;
  d->font = host_stock_default_font();
  d->palette = stock().palette;
  if (sys) {
    d->has_sys = true;
    d->sys = *sys;
  }
  return host_device{devices().add(std::move(d))};
}

void device_delete(host_device h) {
  device* d = dev(h);
  if (!d) return;
  if (picture* p = pic(d->pic)) p->selected--;
  devices().remove(raw(h));
}

}  // namespace hostimpl

using namespace hostimpl;

// ---------------------------------------------------------------------------
// Devices

host_device host_window_device(host_window w) {
  if (!win(w)) return host_device{};
  return device_new_window(w, nullptr);
}

int host_release_device(host_window w, host_device h) {
  device* d = dev(h);
  if (!d || d->kind != DEV_WINDOW || d->window != w) return 0;
  window_obj* wo = win(w);
  device_delete(h);
  if (wo && wo->visible && wo->dirty && backend()) present_window(*wo);
  return 1;
}

host_device host_memory_device(host_device) {
  auto d = std::make_unique<device>();
  d->kind = DEV_MEMORY;
  d->brush = stock().white;
  d->pen = stock().black_pen;
  d->font = host_stock_default_font();
  d->palette = stock().palette;
  return host_device{devices().add(std::move(d))};
}

int host_delete_device(host_device h) {
  device* d = dev(h);
  if (!d || d->kind != DEV_MEMORY) return 0;
  device_delete(h);
  return 1;
}

host_picture host_select_picture(host_device h, host_picture p) {
  device* d = dev(h);
  if (!d || d->kind != DEV_MEMORY) return host_picture{};
  picture* np = pic(p);
  if (!np) return host_picture{};
  host_picture old = d->pic;
  if (picture* op = pic(old)) op->selected--;
  np->selected++;
  d->pic = p;
  return pic(old) ? old : host_picture{};
}

host_brush host_select_brush(host_device h, host_brush b) {
  device* d = dev(h);
  if (!d || !brushes().get(raw(b))) return host_brush{};
  host_brush old = d->brush;
  d->brush = b;
  return brushes().get(raw(old)) ? old : host_brush{};
}

host_pen host_select_pen(host_device h, host_pen p) {
  device* d = dev(h);
  if (!d || !pens().get(raw(p))) return host_pen{};
  host_pen old = d->pen;
  d->pen = p;
  return pens().get(raw(old)) ? old : host_pen{};
}

host_palette host_select_palette(host_device h, host_palette p, int) {
  device* d = dev(h);
  if (!d || !palettes().get(raw(p))) return host_palette{};
  host_palette old = d->palette;
  d->palette = p;
  return palettes().get(raw(old)) ? old : host_palette{};
}

host_picture host_device_picture(host_device h) {
  device* d = dev(h);
  if (!d || d->kind != DEV_MEMORY || !pic(d->pic)) return host_picture{};
  return d->pic;
}

host_colour host_set_text_colour(host_device h, host_colour c) {
  device* d = dev(h);
  if (!d) return HOST_COLOUR_INVALID;
  host_colour old = d->text;
  d->text = c;
  return old;
}

host_colour host_set_background_colour(host_device h, host_colour c) {
  device* d = dev(h);
  if (!d) return HOST_COLOUR_INVALID;
  host_colour old = d->background;
  d->background = c;
  return old;
}

int host_set_mix(host_device h, int mix) {
  device* d = dev(h);
  if (!d || (mix != HOST_MIX_COPY && mix != HOST_MIX_XOR)) return -1;
  int old = d->mix;
  d->mix = mix;
  return old;
}

int host_select_clip(host_device h, host_region r) {
  device* d = dev(h);
  if (!d) return HOST_REGION_ERROR;
  if (r == host_region{}) {
    d->has_clip = false;
    d->clip = region{};
  } else {
    region* src = region_lookup(r);
    if (!src) return HOST_REGION_ERROR;
    d->has_clip = true;
    d->clip = *src;
  }
  region all;
  all.rects = clip_rects(*d);
  return region_kind(all);
}

int host_clip_box(host_device h, host_rect* out) {
  device* d = dev(h);
  if (out) *out = {0, 0, 0, 0};
  if (!d) return HOST_REGION_ERROR;
  region all;
  all.rects = clip_rects(*d);
  if (out) *out = region_bounds(all);
  return region_kind(all);
}

host_colour host_get_pixel(host_device h, int x, int y) {
  device* d = dev(h);
  if (!d) return HOST_COLOUR_INVALID;
  picture* p = target(*d);
  if (!p || x < 0 || y < 0 || x >= p->w || y >= p->h) return HOST_COLOUR_INVALID;
  if (p->bits == 32) return p->row32(y)[x] & 0xFFFFFF;
  return get_bit(p->row(y), x) ? 0xFFFFFF : 0x000000;
}

int host_set_pixel(host_device h, int x, int y, host_colour c) {
  device* d = dev(h);
  if (!d) return 0;
  picture* p = target(*d);
  if (!p) return 0;
  host_colour rc = resolve(*d, c);
  for (const host_rect& r : clip_rects(*d)) plot(*p, r, x, y, rc, HOST_MIX_COPY);
  touch(*d, {x, y, 1, 1});
  return 1;
}

// ---------------------------------------------------------------------------
// Pictures

host_picture host_picture_create(int width, int height, int bits) {
  auto p = std::make_unique<picture>();
  if (!picture_init(*p, width, height, bits)) return host_picture{};
  return host_picture{pictures().add(std::move(p))};
}

host_picture host_picture_create_compatible(host_device h, int width, int height) {
  device* d = dev(h);
  int bits = 32;
  if (d && d->kind == DEV_MEMORY) {
    if (picture* p = pic(d->pic)) bits = p->bits;
  }
  return host_picture_create(width, height, bits);
}

host_picture host_picture_create_1bit(int width, int height, const void* rows, size_t size) {
  auto p = std::make_unique<picture>();
  if (!rows || !picture_init(*p, width, height, 1)) return host_picture{};
  size_t need = size_t(p->stride) * size_t(height);
  if (size < need) return host_picture{};
  std::memcpy(p->mem.data(), rows, need);
  return host_picture{pictures().add(std::move(p))};
}

int host_picture_delete(host_picture h) {
  picture* p = pic(h);
  if (!p || p->selected > 0) return 0;
  return pictures().remove(raw(h)) ? 1 : 0;
}

int host_picture_info(host_picture h, int* width, int* height, int* bits) {
  picture* p = pic(h);
  if (!p) return 0;
  if (width) *width = p->w;
  if (height) *height = p->h;
  if (bits) *bits = p->bits;
  return 1;
}

void* host_picture_data(host_picture h, int* stride) {
  picture* p = pic(h);
  if (!p) return nullptr;
  if (stride) *stride = p->stride;
  return p->mem.data();
}

// ---------------------------------------------------------------------------
// Brushes, pens, stock objects, palettes

host_brush host_brush_create(host_colour c) {
  return host_brush{brushes().add(std::make_unique<brush_obj>(brush_obj{c}))};
}

host_pen host_pen_create(host_colour c) {
  return host_pen{pens().add(std::make_unique<pen_obj>(pen_obj{c}))};
}

int host_brush_delete(host_brush b) {
  if (b == stock().white || b == stock().black) return 1;
  return brushes().remove(raw(b)) ? 1 : 0;
}

int host_pen_delete(host_pen p) {
  if (p == stock().black_pen || p == stock().white_pen) return 1;
  return pens().remove(raw(p)) ? 1 : 0;
}

host_colour host_brush_colour(host_brush b) {
  const brush_obj* o = brushes().get(raw(b));
  return o ? o->colour : HOST_COLOUR_INVALID;
}

host_colour host_pen_colour(host_pen p) {
  const pen_obj* o = pens().get(raw(p));
  return o ? o->colour : HOST_COLOUR_INVALID;
}

host_brush host_stock_white_brush() { return stock().white; }
host_brush host_stock_black_brush() { return stock().black; }
host_pen host_stock_black_pen() { return stock().black_pen; }
host_pen host_stock_white_pen() { return stock().white_pen; }
host_palette host_stock_default_palette() { return stock().palette; }

host_palette host_palette_create(const host_colour* entries, int count) {
  if (!entries || count < 1 || count > 65536) return host_palette{};
  auto p = std::make_unique<palette_obj>();
  p->entries.assign(entries, entries + count);
  return host_palette{palettes().add(std::move(p))};
}

int host_palette_delete(host_palette p) {
  if (p == stock().palette) return 1;
  return palettes().remove(raw(p)) ? 1 : 0;
}

int host_realize_palette(host_device) { return 0; }
int host_display_has_palette() { return 0; }

// ---------------------------------------------------------------------------
// Transfers

int host_pat_blt(host_device dst, int x, int y, int w, int h, uint32_t rop) {
  device* d = dev(dst);
  uint8_t code = uint8_t(rop >> 16);
  if (!d || uses_source(code)) return 0;
  if (w <= 0 || h <= 0) return 1;
  return transfer(*d, {x, y, w, h}, nullptr, 0, 0, code, brush_colour(*d));
}

int host_bit_blt(host_device dst, int x, int y, int w, int h, host_device src, int sx, int sy,
                 uint32_t rop) {
  device* d = dev(dst);
  if (!d) return 0;
  uint8_t code = uint8_t(rop >> 16);
  device* s = nullptr;
  if (uses_source(code)) {
    s = dev(src);
    if (!s) return 0;
  }
  if (w <= 0 || h <= 0) return 1;
  return transfer(*d, {x, y, w, h}, s, sx, sy, code, uses_pattern(code) ? brush_colour(*d) : 0);
}

int host_stamp_blt(host_device dst, int x, int y, int w, int h, host_device src, host_device mask, int sx, int sy) {
  device* d = dev(dst);
  device *s = dev(src), *m = dev(mask);
  if (!d || !s || !m) return 0;
  if (w <= 0 || h <= 0) return 1;
  picture *dp = target(*d), *sp = target(*s), *mp = target(*m);
  const bool one_pass = dp && sp && mp && dp->bits == 32 && sp->bits == 32 && mp->bits == 1 && sp != dp && mp != dp &&
                        sp->w == mp->w && sp->h == mp->h;
  if (!one_pass) {
    host_bit_blt(dst, x, y, w, h, mask, sx, sy, HOST_ROP_SRCAND);
    return host_bit_blt(dst, x, y, w, h, src, sx, sy, HOST_ROP_SRCPAINT);
  }
  return transfer(*d, {x, y, w, h}, s, sx, sy, 0xEE, 0, mp);
}

int host_fill_rect(host_device dst, const host_rect* r, host_brush b) {
  device* d = dev(dst);
  if (!d || !r) return 0;
  const brush_obj* bo = brushes().get(raw(b));
  if (!bo) return 0;
  return transfer(*d, *r, nullptr, 0, 0, 0xF0, bo->colour);
}

int host_set_dib(host_device dst, int x, int y, const host_dib* info, const void* rows, size_t size) {
  device* d = dev(dst);
  if (!d || !info || !rows) return 0;
  int64_t hh = info->height < 0 ? -int64_t(info->height) : int64_t(info->height);
  if (info->width < 1 || info->width > kMaxSide || hh < 1 || hh > kMaxSide) return 0;
  int w = info->width, h = int(hh);
  if (info->bits != 24 && info->bits != 32) return 0;
  size_t bpp = size_t(info->bits / 8);
  size_t stride = (size_t(w) * bpp + 3) / 4 * 4;
  if (size < stride * size_t(h)) return 0;
  picture* p = target(*d);
  if (!p) return 1;
  bool bottom_up = info->height > 0;
  const uint8_t* base = static_cast<const uint8_t*>(rows);
  host_rect whole{x, y, w, h};
  for (const host_rect& c : clip_rects(*d)) {
    host_rect q = rect_intersect(whole, c);
    for (int yy = q.y; yy < q.y + q.h; yy++) {
      int row = yy - y;
      const uint8_t* src = base + stride * size_t(bottom_up ? h - 1 - row : row);
      const uint8_t* px = src + size_t(q.x - x) * bpp;
      if (p->bits == 32) {
        uint32_t* out = p->row32(yy) + q.x;
        if (bpp == 3)
          for (int i = 0; i < q.w; i++, px += 3) out[i] = host_rgb(px[2], px[1], px[0]);
        else
          for (int i = 0; i < q.w; i++, px += 4) out[i] = host_rgb(px[2], px[1], px[0]);
        continue;
      }
      for (int xx = q.x; xx < q.x + q.w; xx++, px += bpp) put_bit(p->row(yy), xx, mono_of(host_rgb(px[2], px[1], px[0])));
    }
    touch(*d, q);
  }
  return 1;
}

int host_scroll_device(host_device h, int dx, int dy, const host_rect* scroll, const host_rect* clip,
                       host_region update, host_rect* update_box) {
  device* d = dev(h);
  if (update_box) *update_box = {0, 0, 0, 0};
  if (!d) return 0;
  picture* p = target(*d);
  if (!p) return 0;
  host_rect bounds{0, 0, p->w, p->h};
  host_rect s = scroll ? rect_intersect(*scroll, bounds) : bounds;
  region area;
  area.rects = clip_rects(*d);
  if (clip) area = region_combine(area, region_of(*clip), HOST_RGN_AND);
  region moved_to;
  int64_t mx = int64_t(s.x) + dx, my = int64_t(s.y) + dy;
  bool in_range = mx > INT32_MIN / 2 && mx < INT32_MAX / 2 && my > INT32_MIN / 2 && my < INT32_MAX / 2;
  if (!rect_empty(s) && in_range)
    moved_to = region_combine(region_of({int32_t(mx), int32_t(my), s.w, s.h}), area, HOST_RGN_AND);
  if (!moved_to.rects.empty()) {
    picture snap;
    copy_sub(*p, s, snap);
    for (const host_rect& q : moved_to.rects) {
      blit_rect(*p, q, &snap, -int(mx), -int(my), 0xCC, 0, 0, 0xFFFFFF, 0xFFFFFF);
      touch(*d, q);
    }
  }
  region uncovered = region_combine(region_combine(region_of(s), area, HOST_RGN_AND), moved_to,
                                    HOST_RGN_DIFF);
  if (region* u = region_lookup(update)) *u = uncovered;
  if (update_box) *update_box = region_bounds(uncovered);
  return 1;
}

int host_polyline(host_device h, const host_point* points, int count) {
  device* d = dev(h);
  if (!d || !points || count < 0) return 0;
  picture* p = target(*d);
  if (!p || count < 2) return 1;
  host_colour c = resolve(*d, pen_colour(*d));
  const std::vector<host_rect>& clips = clip_rects(*d);
  for (int i = 0; i + 1 < count; i++)
    for (const host_rect& r : clips) segment(*p, r, points[i], points[i + 1], c, d->mix);
  if (d->kind == DEV_WINDOW) {
    // Every pixel of a segment lies within the box of its two ends.
    int64_t x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (int i = 1; i < count; i++) {
      x0 = std::min<int64_t>(x0, points[i].x);
      y0 = std::min<int64_t>(y0, points[i].y);
      x1 = std::max<int64_t>(x1, points[i].x);
      y1 = std::max<int64_t>(y1, points[i].y);
    }
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, p->w - 1);
    y1 = std::min<int64_t>(y1, p->h - 1);
    if (x0 <= x1 && y0 <= y1) touch(*d, {int32_t(x0), int32_t(y0), int32_t(x1 - x0 + 1), int32_t(y1 - y0 + 1)});
  }
  return 1;
}
