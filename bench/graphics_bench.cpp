// fill_rect and copy_area on 32-bit Images against memset and memcpy of the
// same bytes, and their translucent forms against pixman OVER of the same
// pixels (a solid source and an image source, pixman's fast paths), ours and
// the peer timed in alternating rounds. The translucent results are compared
// with pixman's, pixel by pixel, before anything is timed. Prints the speed
// of each as a ratio of the peer's, then `RATIO name value` lines (peer time
// / our time). Goals: the translucent fill and copy at least 1.0 of pixman.
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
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

  // The same against one memset and one memcpy of one block of the same
  // bytes, the peers' fastest way (the row-by-row peers above stay for one
  // round).
  std::vector<uint8_t> block_a(size_t(W) * H * 4), block_b(size_t(W) * H * 4);
  auto [fill_1, memset_block] = best_of(
      [&](int i) {
        gr_set_colour(gd, colour_rgb(i, 20, 30));
        gd->fill_rect(gd, 0, 0, W, H);
      },
      [&](int i) {
        std::memset(block_a.data(), i, block_a.size());
        sink = block_a[block_a.size() / 2 + size_t(i)];
      });
  report("fill_image_opaque_vs_one_memset", "fill_rect 1024x768 opaque", fill_1, memset_block, "memset");
  auto [copy_1, memcpy_block] = best_of([&](int) { gd->copy_area(gd, 0, 0, gs, 0, 0, W, H); },
                                        [&](int i) {
                                          std::memcpy(block_a.data(), block_b.data(), block_a.size());
                                          sink = block_a[block_a.size() / 2 + size_t(i)];
                                        });
  report("copy_image_opaque_vs_one_memcpy", "copy_area 1024x768 opaque", copy_1, memcpy_block, "memcpy");

  // Blended work for reference (no goal): half-transparent fills and copies.
  gr_set_colour(gd, colour_trgb(128, 200, 100, 50));
  auto [blend_fill, memset_2] = best_of([&](int) { gd->fill_rect(gd, 0, 0, W, H); }, memset_rows);
  report("fill_image_blend", "fill_rect 1024x768 transparency 128", blend_fill, memset_2, "memset");
  for (int32_t y = 0; y < H; y++)
    for (int32_t x = 0; x < W; x++) src->rows32[y][x] |= 128;
  auto [blend_copy, memcpy_2] = best_of([&](int) { gd->copy_area(gd, 0, 0, gs, 0, 0, W, H); }, memcpy_rows);
  report("copy_image_blend", "copy_area 1024x768 transparency 128", blend_copy, memcpy_2, "memcpy");

  // The translucent fill and copy against pixman OVER of the same pixels:
  // our colours are straight (transparency t in the low byte, the colour's
  // weight (256 - t) / 256), pixman's premultiplied with alpha 255 - t.
  // Pixman rounds to 255ths, so a channel may differ by 1 or 2.
  std::vector<uint32_t> pdst(size_t(W) * H), psrc(size_t(W) * H), start(size_t(W) * H);
  auto to_pixman = [](Colour c) {
    const uint32_t a = 255u - uint32_t(colour_t(c));
    auto pre = [a](int v) { return uint32_t(v) * a / 255u; };
    return a << 24 | pre(colour_r(c)) << 16 | pre(colour_g(c)) << 8 | pre(colour_b(c));
  };
  for (int32_t y = 0; y < H; y++)
    for (int32_t x = 0; x < W; x++) {
      const Colour c = colour_rgb(x * 7, y * 3, x + y);
      start[size_t(y) * W + x] = c;
      psrc[size_t(y) * W + x] = to_pixman(src->rows32[y][x]);
    }
  auto reset = [&] {
    for (int32_t y = 0; y < H; y++)
      for (int32_t x = 0; x < W; x++) {
        dst->rows32[y][x] = start[size_t(y) * W + x];
        const Colour c = start[size_t(y) * W + x];
        pdst[size_t(y) * W + x] = 0xFF000000u | uint32_t(colour_r(c)) << 16 | uint32_t(colour_g(c)) << 8 |
                                  uint32_t(colour_b(c));
      }
  };
  pixman_image_t *pd = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, pdst.data(), W * 4);
  pixman_image_t *ps = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, psrc.data(), W * 4);
  const Colour fill_colour = colour_trgb(128, 200, 100, 50);
  const uint32_t fill_pm = to_pixman(fill_colour);
  const pixman_color_t solid = {uint16_t((fill_pm >> 16 & 255) * 257), uint16_t((fill_pm >> 8 & 255) * 257),
                                uint16_t((fill_pm & 255) * 257), uint16_t((fill_pm >> 24) * 257)};
  pixman_image_t *pfill = pixman_image_create_solid_fill(&solid);
  int worst = 0;
  auto compare = [&](const char *what) {
    long differ = 0;
    for (int32_t y = 0; y < H; y++)
      for (int32_t x = 0; x < W; x++) {
        const Colour c = dst->rows32[y][x];
        const uint32_t p = pdst[size_t(y) * W + x];
        const int d = std::max({std::abs(colour_r(c) - int(p >> 16 & 255)), std::abs(colour_g(c) - int(p >> 8 & 255)),
                                std::abs(colour_b(c) - int(p & 255))});
        worst = std::max(worst, d);
        differ += d > 2;
      }
    std::printf("%s: %ld pixels differ from pixman OVER by more than 2\n", what, differ);
    return differ;
  };
  gr_set_colour(gd, fill_colour);
  reset();
  gd->fill_rect(gd, 0, 0, W, H);
  pixman_image_composite32(PIXMAN_OP_OVER, pfill, nullptr, pd, 0, 0, 0, 0, 0, 0, W, H);
  long differ = compare("translucent fill");
  reset();
  gd->copy_area(gd, 0, 0, gs, 0, 0, W, H);
  pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, W, H);
  differ += compare("translucent copy");
  std::printf("largest channel difference from pixman: %d\n", worst);
  auto [fill_ours, fill_pixman] = best_of([&](int) { gd->fill_rect(gd, 0, 0, W, H); },
                                          [&](int) { pixman_image_composite32(PIXMAN_OP_OVER, pfill, nullptr, pd, 0, 0,
                                                                              0, 0, 0, 0, W, H); });
  report("fill_image_blend_vs_pixman", "fill_rect transparency 128", fill_ours, fill_pixman, "pixman");
  auto [copy_ours, copy_pixman] = best_of([&](int) { gd->copy_area(gd, 0, 0, gs, 0, 0, W, H); },
                                          [&](int) { pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pd, 0, 0, 0,
                                                                              0, 0, 0, W, H); });
  report("copy_image_blend_vs_pixman", "copy_area transparency 128", copy_ours, copy_pixman, "pixman");
  pixman_image_unref(pd);
  pixman_image_unref(ps);
  pixman_image_unref(pfill);

  for (const Figure &f : figures) std::printf("RATIO %s %.3f\n", f.name, f.ratio);
  gr_del(gd);
  gr_del(gs);
  image_free(dst);
  image_free(src);
  return differ ? 1 : 0;
}
