// A 450 x 450 copy block transfer and pattern fill on 32-bit pictures,
// timed against memcpy and memset of the same bytes in the same run.
// Prints each time and the ratio (peer time / our time: 1.0 is as fast as
// the peer). Goal: at least 0.5 of memcpy's speed for the copy.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "host.h"

namespace {

constexpr int kSide = 450;
constexpr int kRounds = 15;
constexpr int kReps = 200;

volatile uint8_t sink;

// Best time of several rounds, in nanoseconds per call.
double best_ns(const std::function<void()>& f) {
  double best = 1e30;
  for (int r = 0; r < kRounds; r++) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kReps; i++) f();
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / kReps);
  }
  return best;
}

host_device device_with(host_picture p) {
  host_device d = host_memory_device(host_device{});
  host_select_picture(d, p);
  return d;
}

void report(const char* what, double ours, const char* peer, double theirs) {
  double bytes = double(kSide) * kSide * 4;
  std::printf("%-34s %9.1f us  %6.2f GB/s | %-7s %9.1f us  %6.2f GB/s | ratio %.2f\n", what, ours / 1000,
              bytes / ours, peer, theirs / 1000, bytes / theirs, theirs / ours);
}

}  // namespace

int main() {
  host_picture src = host_picture_create(kSide, kSide, 32), dst = host_picture_create(kSide, kSide, 32);
  host_picture mask = host_picture_create(kSide, kSide, 1);
  if (src == host_picture{} || dst == host_picture{} || mask == host_picture{}) {
    std::fprintf(stderr, "bench_host_blit: cannot make the pictures\n");
    return 1;
  }
  host_device s = device_with(src), d = device_with(dst), m = device_with(mask);
  int stride = 0;
  auto* sp = static_cast<uint32_t*>(host_picture_data(src, &stride));
  for (int i = 0; i < kSide * kSide; i++) sp[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
  host_brush brush = host_brush_create(host_rgb(30, 120, 200));
  host_select_brush(d, brush);

  const size_t bytes = size_t(kSide) * kSide * 4;
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);

  double copy = best_ns([&] { host_bit_blt(d, 0, 0, kSide, kSide, s, 0, 0, HOST_ROP_SRCCOPY); });
  double cpy = best_ns([&] {
    std::memcpy(b.data(), a.data(), bytes);
    sink = b[bytes / 2];
  });
  double fill = best_ns([&] { host_pat_blt(d, 0, 0, kSide, kSide, HOST_ROP_PATCOPY); });
  double set = best_ns([&] {
    std::memset(b.data(), 0x5A, bytes);
    sink = b[bytes / 3];
  });
  double stamp = best_ns([&] {
    host_bit_blt(d, 0, 0, kSide, kSide, m, 0, 0, HOST_ROP_SRCAND);
    host_bit_blt(d, 0, 0, kSide, kSide, s, 0, 0, HOST_ROP_SRCPAINT);
  });
  double ink = best_ns([&] { host_bit_blt(d, 0, 0, kSide, kSide, m, 0, 0, HOST_ROP_INK); });
  double general = best_ns([&] { host_bit_blt(d, 0, 0, kSide, kSide, s, 0, 0, 0x1D0000); });

  std::printf("host block transfers on %d x %d 32-bit pictures (%zu bytes), best of %d x %d\n", kSide, kSide,
              bytes, kRounds, kReps);
  report("copy (SRCCOPY)", copy, "memcpy", cpy);
  report("pattern fill (PATCOPY)", fill, "memset", set);
  report("sprite stamp (SRCAND+SRCPAINT)", stamp, "memcpy", cpy);
  report("glyph ink, one-bit source", ink, "memcpy", cpy);
  report("general code 0x1D", general, "memcpy", cpy);
  std::printf("copy goal: ratio >= 0.50 of memcpy: %s\n", cpy / copy >= 0.5 ? "met" : "NOT met");

  host_delete_device(s);
  host_delete_device(d);
  host_delete_device(m);
  host_brush_delete(brush);
  host_picture_delete(src);
  host_picture_delete(dst);
  host_picture_delete(mask);
  return 0;
}
