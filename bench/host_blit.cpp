// Block transfers and pattern fills of the host window system on 450 x 450
// 32-bit pictures (810 KB, inside the processor's second cache) and on
// pictures of a 4K window, 3840 x 2160 (33 MB, in memory), timed against one
// memcpy and one memset of the same bytes in one block, in the same run: a
// copy, a pattern fill, a sprite stamp through its one-bit mask (D = (D AND
// mask) OR S in one pass), glyph ink through a one-bit mask, a general
// three-operand code, and 50 x 50 sprites stamped one by one. Ours and the peer are timed in alternating rounds and
// the best round of each counts. Every result is checked pixel by pixel
// against the codes' definitions before anything is timed.
// Prints each time, then `RATIO name value` lines (peer time / our time).
// Goals: fill at least 0.9 of memset; ink at least 0.75 of memcpy. Names of
// the 4K figures end in _33mb.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host.h"

namespace {

constexpr int kRounds = 15;
constexpr uint32_t M = 0xFFFFFF;
int kReps = 100;  // calls a round, fewer for large pictures

volatile uint8_t sink;

double round_ns(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kReps; i++) f();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / kReps;
}

// Best times of ours and of the peer in nanoseconds per call, the rounds
// taking turns so that load from other programs slows both alike.
std::pair<double, double> best_ns(const std::function<void()>& ours, const std::function<void()>& peer) {
  double a = 1e30, b = 1e30;
  for (int r = 0; r < kRounds; r++) {
    a = std::min(a, round_ns(ours));
    b = std::min(b, round_ns(peer));
  }
  return {a, b};
}

host_device device_with(host_picture p) {
  host_device d = host_memory_device(host_device{});
  host_select_picture(d, p);
  return d;
}

struct Figure {
  std::string name;
  double ratio;
};

void report(std::vector<Figure>& figures, const std::string& name, const char* what, double bytes, double ours,
            const char* peer, double theirs) {
  std::printf("%-40s %8.1f us %6.2f GB/s | %-6s %8.1f us %6.2f GB/s | ratio %.2f\n", what, ours / 1000,
              bytes / ours, peer, theirs / 1000, bytes / theirs, theirs / ours);
  figures.push_back({name, theirs / ours});
}

// The result of a code from its definition, bit by bit.
uint32_t reference(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int bit = 0; bit < 24; bit++) {
    const int i = int(((p >> bit) & 1) * 4 + ((s >> bit) & 1) * 2 + ((d >> bit) & 1));
    r |= uint32_t((code >> i) & 1) << bit;
  }
  return r;
}

// The figures on pictures of kW x kH, named with `suffix`; false when a
// result differs from its definition.
bool run(int kW, int kH, const char* suffix, std::vector<Figure>& figures) {
  host_picture src = host_picture_create(kW, kH, 32), dst = host_picture_create(kW, kH, 32);
  host_picture sprite_mask = host_picture_create(kW, kH, 1), glyph_mask = host_picture_create(kW, kH, 1);
  if (src == host_picture{} || dst == host_picture{} || sprite_mask == host_picture{} || glyph_mask == host_picture{}) {
    std::fprintf(stderr, "bench_host_blit: cannot make the pictures\n");
    return false;
  }
  host_device s = device_with(src), d = device_with(dst);
  host_device sm = device_with(sprite_mask), gm = device_with(glyph_mask);
  int stride = 0, mask_stride = 0;
  auto* sp = static_cast<uint32_t*>(host_picture_data(src, &stride));
  auto* dp = static_cast<uint32_t*>(host_picture_data(dst, &stride));
  auto* smp = static_cast<uint8_t*>(host_picture_data(sprite_mask, &mask_stride));
  auto* gmp = static_cast<uint8_t*>(host_picture_data(glyph_mask, &mask_stride));
  // Sprites of 50 x 50: a disc of colour, the mask set (transparent) and the
  // colour black around it, as a masked Bitmap keeps them.
  auto mask_bit = [&](const uint8_t* m, int x, int y) { return (m[size_t(y) * mask_stride + x / 8] >> (7 - x % 8)) & 1; };
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      const int dx = x % 50 - 25, dy = y % 50 - 25;
      const bool inside = dx * dx + dy * dy < 24 * 24;
      sp[size_t(y) * kW + x] = inside ? uint32_t(x * 2654435761u) & M : 0;
      if (!inside) smp[size_t(y) * mask_stride + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  // Glyph ink: background (set) bytes, ink (clear) bytes and mixed ones.
  std::mt19937 rng(13);
  for (int y = 0; y < kH; y++)
    for (int b = 0; b < mask_stride; b++) {
      const unsigned kind = rng() % 4;
      gmp[size_t(y) * mask_stride + b] = kind < 2 ? 0xFF : kind == 2 ? 0x00 : uint8_t(rng());
    }
  const uint32_t brush_colour = host_rgb(30, 120, 200);
  host_brush brush = host_brush_create(brush_colour);
  host_select_brush(d, brush);
  std::vector<uint32_t> start(size_t(kW) * kH);
  for (uint32_t& px : start) px = rng() & M;

  struct Op {
    const char* what;
    std::function<void()> run;
    std::function<uint32_t(int x, int y, uint32_t d)> expect;
  } ops[] = {
      {"copy (SRCCOPY)", [&] { host_bit_blt(d, 0, 0, kW, kH, s, 0, 0, HOST_ROP_SRCCOPY); },
       [&](int x, int y, uint32_t) { return sp[size_t(y) * kW + x]; }},
      {"pattern fill (PATCOPY)", [&] { host_pat_blt(d, 0, 0, kW, kH, HOST_ROP_PATCOPY); },
       [&](int, int, uint32_t) { return brush_colour; }},
      {"sprite stamp, one pass", [&] { host_stamp_blt(d, 0, 0, kW, kH, s, sm, 0, 0); },
       [&](int x, int y, uint32_t old) { return (mask_bit(smp, x, y) ? old : 0) | sp[size_t(y) * kW + x]; }},
      {"glyph ink, one-bit mask", [&] { host_bit_blt(d, 0, 0, kW, kH, gm, 0, 0, HOST_ROP_INK); },
       [&](int x, int y, uint32_t old) { return mask_bit(gmp, x, y) ? old : brush_colour; }},
      {"general code 0x1D", [&] { host_bit_blt(d, 0, 0, kW, kH, s, 0, 0, 0x1D0000); },
       [&](int x, int y, uint32_t old) { return reference(0x1D, brush_colour, sp[size_t(y) * kW + x], old); }},
  };
  bool ok = true;
  for (const Op& op : ops) {
    std::memcpy(dp, start.data(), start.size() * 4);
    op.run();
    long wrong = 0;
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) wrong += (dp[size_t(y) * kW + x] & M) != op.expect(x, y, start[size_t(y) * kW + x]);
    if (wrong) {
      std::printf("%s: %ld pixels differ from the definition\n", op.what, wrong);
      ok = false;
    }
  }

  const size_t bytes = size_t(kW) * kH * 4;
  kReps = int(std::max<size_t>(3, size_t(100) * 810000 / bytes));
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  auto memcpy_peer = [&] {
    std::memcpy(b.data(), a.data(), bytes);
    sink = b[bytes / 2];
  };
  auto memset_peer = [&] {
    std::memset(b.data(), 0x5A, bytes);
    sink = b[bytes / 3];
  };
  std::printf("host block transfers on %d x %d 32-bit pictures (%zu bytes), best of %d alternating rounds of %d\n",
              kW, kH, bytes, kRounds, kReps);
  const char* names[] = {"copy_srccopy", "fill_patcopy", "stamp_sprite_mask", "ink_glyph_mask", "copy_code_1d"};
  for (size_t i = 0; i < std::size(ops); i++) {
    const bool fill = i == 1;
    auto [ours, theirs] = best_ns(ops[i].run, fill ? std::function<void()>(memset_peer) : memcpy_peer);
    report(figures, std::string(names[i]) + suffix, ops[i].what, double(bytes), ours, fill ? "memset" : "memcpy",
           theirs);
  }
  // The game's own size: 50 x 50 sprites stamped one by one over the
  // picture, against memcpy of the same rows of 200 bytes.
  {
    const int across = kW / 50, down = kH / 50;
    auto [ours, theirs] = best_ns(
        [&] {
          for (int i = 0; i < across * down; i++) {
            const int x = i % across * 50, y = i / across * 50;
            host_stamp_blt(d, x, y, 50, 50, s, sm, x, y);
          }
        },
        [&] {
          for (int i = 0; i < across * down; i++) {
            const size_t at = (size_t(i / across * 50) * size_t(kW) + size_t(i % across * 50)) * 4;
            for (int row = 0; row < 50; row++)
              std::memcpy(&b[at + size_t(row) * size_t(kW) * 4], &a[at + size_t(row) * size_t(kW) * 4], 200);
          }
          sink = b[bytes / 2];
        });
    report(figures, std::string("stamp_sprite_mask_50") + suffix, "sprite stamps of 50 x 50, one by one",
           double(across) * down * 50 * 50 * 4, ours, "memcpy", theirs);
  }

  host_delete_device(s);
  host_delete_device(d);
  host_delete_device(sm);
  host_delete_device(gm);
  host_brush_delete(brush);
  host_picture_delete(src);
  host_picture_delete(dst);
  host_picture_delete(sprite_mask);
  host_picture_delete(glyph_mask);
  return ok;
}

}  // namespace

int main() {
  std::vector<Figure> figures;
  bool ok = run(450, 450, "", figures);
  ok = run(3840, 2160, "_33mb", figures) && ok;
  auto ratio = [&](const char* name) {
    for (const Figure& f : figures)
      if (f.name == name) return f.ratio;
    return 0.0;
  };
  std::printf("goals: fill >= 0.90 of memset: %s, at 33 MB %s; ink >= 0.75 of memcpy: %s\n",
              ratio("fill_patcopy") >= 0.9 ? "met" : "NOT met", ratio("fill_patcopy_33mb") >= 0.9 ? "met" : "NOT met",
              ratio("ink_glyph_mask") >= 0.75 ? "met" : "NOT met");
  for (const Figure& f : figures) std::printf("RATIO %s %.3f\n", f.name.c_str(), f.ratio);
  return ok ? 0 : 1;
}
