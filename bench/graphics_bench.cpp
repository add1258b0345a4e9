// fill_rect and copy_area on 32-bit Images against memset and memcpy of the
// same bytes, ours and the peer timed in alternating rounds. Prints the speed
// of each as a ratio of the peer's (goal: 0.5 or more), then `RATIO name
// value` lines (peer time / our time).
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics.h"
#include "image.h"

namespace {

constexpr int32_t W = 1024, H = 768;
constexpr int ROUNDS = 7;
constexpr int REPEAT = 40;

double seconds_of(const std::function<void(int)> &f) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < REPEAT; i++) f(i);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The best times in seconds of ROUNDS rounds of REPEAT calls of ours and of
// the peer, taken in turns so that a busy machine slows both alike.
std::pair<double, double> best_of(const std::function<void(int)> &ours, const std::function<void(int)> &peer) {
  double a = 1e9, b = 1e9;
  for (int r = 0; r < ROUNDS; r++) {
    a = std::min(a, seconds_of(ours));
    b = std::min(b, seconds_of(peer));
  }
  return {a, b};
}

// Keeps the compiler from dropping the peer's stores.
volatile uint8_t sink;

struct Figure {
  const char *name;
  double ratio;
};
std::vector<Figure> figures;

void report(const char *name, const char *what, double ours, double peer, const char *peer_name) {
  const double bytes = double(W) * H * 4 * REPEAT;
  std::printf("%-34s %8.2f GB/s   %-8s %8.2f GB/s   ratio %.2f\n", what, bytes / ours / 1e9, peer_name,
              bytes / peer / 1e9, peer / ours);
  figures.push_back({name, peer / ours});
}

}  // namespace

int main() {
  Image *dst = image_create(W, H, 32);
  Image *src = image_create(W, H, 32);
  for (int32_t y = 0; y < H; y++)
    for (int32_t x = 0; x < W; x++) {
      dst->rows32[y][x] = 0;
      src->rows32[y][x] = colour_rgb(x, y, x ^ y);  // opaque
    }
  Graphics *gd = gr_new_image(dst);
  Graphics *gs = gr_new_image(src);
  // Plain rows of the same size for the peers.
  std::vector<std::vector<uint8_t>> a(H, std::vector<uint8_t>(size_t(W) * 4)), b = a;

  auto memset_rows = [&](int i) {
    for (auto &row : a) std::memset(row.data(), i, row.size());
    sink = a[H / 2][i];
  };
  auto memcpy_rows = [&](int i) {
    for (int32_t y = 0; y < H; y++) std::memcpy(a[y].data(), b[y].data(), a[y].size());
    sink = a[H / 2][i];
  };
  auto [fill, memset_time] = best_of(
      [&](int i) {
        gr_set_colour(gd, colour_rgb(i, 20, 30));
        gd->fill_rect(gd, 0, 0, W, H);
      },
      memset_rows);
  report("fill_image_opaque", "fill_rect 1024x768 opaque", fill, memset_time, "memset");

  auto [copy, memcpy_time] = best_of([&](int) { gd->copy_area(gd, 0, 0, gs, 0, 0, W, H); }, memcpy_rows);
  report("copy_image_opaque", "copy_area 1024x768 opaque", copy, memcpy_time, "memcpy");

  // Blended work for reference (no goal): half-transparent fills and copies.
  gr_set_colour(gd, colour_trgb(128, 200, 100, 50));
  auto [blend_fill, memset_2] = best_of([&](int) { gd->fill_rect(gd, 0, 0, W, H); }, memset_rows);
  report("fill_image_blend", "fill_rect 1024x768 transparency 128", blend_fill, memset_2, "memset");
  for (int32_t y = 0; y < H; y++)
    for (int32_t x = 0; x < W; x++) src->rows32[y][x] |= 128;
  auto [blend_copy, memcpy_2] = best_of([&](int) { gd->copy_area(gd, 0, 0, gs, 0, 0, W, H); }, memcpy_rows);
  report("copy_image_blend", "copy_area 1024x768 transparency 128", blend_copy, memcpy_2, "memcpy");

  for (const Figure &f : figures) std::printf("RATIO %s %.3f\n", f.name, f.ratio);
  gr_del(gd);
  gr_del(gs);
  image_free(dst);
  image_free(src);
  return 0;
}
