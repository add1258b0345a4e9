// Stamping a 50 x 50 masked Bitmap onto a window of the headless backend,
// against pixman drawing the same picture onto a picture of the window's
// size two ways: through a one-bit mask (x8r8g8b8 source, a1 mask, OVER),
// and by its fastest path, an a8r8g8b8 source whose alpha is the mask (OVER,
// no separate mask). The three take turns round by round and the best round
// of each counts. Before timing, every stamp's 50 x 50 pixels are compared
// between the three after each stamp. Ends with `RATIO name value` lines
// (pixman time / our time); stamp_50_vs_pixman is against pixman's fastest
// path (goal: 1.0 or more), the older names follow for one round.
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app.h"
#include "bitmap.h"
#include "graphics.h"
#include "headless.h"
#include "host.h"
#include "image.h"
#include "window.h"

namespace {

constexpr int SIDE = 50;
constexpr int WIN_W = 640, WIN_H = 480;
constexpr int STAMPS = 20000;
constexpr int ROUNDS = 5;

// A 50 x 50 picture: a disc of colours, transparent around it.
Image *sprite() {
  Image *img = image_create(SIDE, SIDE, 32);
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++) {
      const int dx = x - SIDE / 2, dy = y - SIDE / 2;
      const bool inside = dx * dx + dy * dy < (SIDE / 2) * (SIDE / 2);
      img->rows32[y][x] = inside ? colour_rgb(4 * x, 4 * y, 128) : colour_trgb(255, 255, 255, 255);
    }
  return img;
}

// Where stamp i goes: spread over the window, never outside it.
int stamp_x(int i) { return (i * 37) % (WIN_W - SIDE); }
int stamp_y(int i) { return (i * 53) % (WIN_H - SIDE); }

// Seconds taken by all the stamps once.
template <typename F>
double seconds_of(F stamp) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < STAMPS; i++) stamp(i);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The stamps' 50 x 50 pixels that differ between our window and a peer's
// picture at stamp i.
long stamp_differs(host_window w, const std::vector<uint32_t> &peer, int i) {
  long differ = 0;
  for (int y = stamp_y(i); y < stamp_y(i) + SIDE; y++)
    for (int x = stamp_x(i); x < stamp_x(i) + SIDE; x++)
      differ += (host_window_pixel(w, x, y) & 0xFFFFFFu) != (peer[size_t(y) * WIN_W + x] & 0xFFFFFFu);
  return differ;
}

}  // namespace

int main(int argc, char **argv) {
  setenv("KR_HOST", "headless", 1);
  App *app = app_new(argc, argv);
  Window *win = win_new(app, 0, 0, WIN_W, WIN_H, "stamp", 0);
  win_show(win);
  Image *img = sprite();
  Bitmap *bm = bitmap_from_image(win, img);
  Graphics *src = gr_new_bitmap(bm);
  Graphics *dst = gr_new_window(win);

  // The peers: the same picture as pixman images, with a one-bit mask and
  // with alpha.
  std::vector<uint32_t> spix(SIDE * SIDE), apix(SIDE * SIDE);
  std::vector<uint32_t> dpix(WIN_W * WIN_H, 0xFFFFFFu), dpix2(WIN_W * WIN_H, 0xFFFFFFu);
  const int mask_stride = (SIDE + 31) / 32 * 4;
  std::vector<uint32_t> mbits(size_t(mask_stride / 4) * SIDE, 0);
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++) {
      Colour c = img->rows32[y][x];
      const bool opaque = colour_t(c) < 128;
      const uint32_t rgb = uint32_t(colour_r(c)) << 16 | uint32_t(colour_g(c)) << 8 | uint32_t(colour_b(c));
      spix[size_t(y) * SIDE + x] = opaque ? rgb : 0;
      apix[size_t(y) * SIDE + x] = opaque ? 0xFF000000u | rgb : 0;  // premultiplied
      if (opaque) {
        // Bit order of a1 rows follows the machine's byte order.
        uint8_t *row = reinterpret_cast<uint8_t *>(mbits.data()) + size_t(y) * mask_stride;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        row[x >> 3] |= uint8_t(1u << (x & 7));
#else
        row[x >> 3] |= uint8_t(0x80u >> (x & 7));
#endif
      }
    }
  pixman_image_t *ps = pixman_image_create_bits(PIXMAN_x8r8g8b8, SIDE, SIDE, spix.data(), SIDE * 4);
  pixman_image_t *pa = pixman_image_create_bits(PIXMAN_a8r8g8b8, SIDE, SIDE, apix.data(), SIDE * 4);
  pixman_image_t *pm = pixman_image_create_bits(PIXMAN_a1, SIDE, SIDE, mbits.data(), mask_stride);
  pixman_image_t *pd = pixman_image_create_bits(PIXMAN_x8r8g8b8, WIN_W, WIN_H, dpix.data(), WIN_W * 4);
  pixman_image_t *pd2 = pixman_image_create_bits(PIXMAN_x8r8g8b8, WIN_W, WIN_H, dpix2.data(), WIN_W * 4);
  auto ours_stamp = [&](int i) { dst->copy_area(dst, stamp_x(i), stamp_y(i), src, 0, 0, SIDE, SIDE); };
  auto a1_stamp = [&](int i) {
    pixman_image_composite32(PIXMAN_OP_OVER, ps, pm, pd, 0, 0, 0, 0, stamp_x(i), stamp_y(i), SIDE, SIDE);
  };
  auto argb_stamp = [&](int i) {
    pixman_image_composite32(PIXMAN_OP_OVER, pa, nullptr, pd2, 0, 0, 0, 0, stamp_x(i), stamp_y(i), SIDE, SIDE);
  };

  // All three draw the same: every stamp's pixels compared after it, on
  // white destinations.
  gr_set_colour(dst, colour_rgb(255, 255, 255));
  dst->fill_rect(dst, 0, 0, WIN_W, WIN_H);
  long differ_a1 = 0, differ_argb = 0;
  for (int i = 0; i < STAMPS; i++) {
    ours_stamp(i);
    a1_stamp(i);
    argb_stamp(i);
    differ_a1 += stamp_differs(win->host_part.window, dpix, i);
    differ_argb += stamp_differs(win->host_part.window, dpix2, i);
  }
  std::printf("%d stamps, each compared: %ld pixels differ from pixman a1, %ld from pixman a8r8g8b8\n", STAMPS,
              differ_a1, differ_argb);

  double ours = 1e9, a1 = 1e9, argb = 1e9;
  for (int r = 0; r < ROUNDS; r++) {
    ours = std::min(ours, seconds_of(ours_stamp));
    a1 = std::min(a1, seconds_of(a1_stamp));
    argb = std::min(argb, seconds_of(argb_stamp));
  }
  std::printf("masked 50x50 stamp onto a window: %8.0f stamps/s\n", STAMPS / ours);
  std::printf("pixman x8r8g8b8 + a1 mask OVER:   %8.0f stamps/s   ratio %.2f\n", STAMPS / a1, a1 / ours);
  std::printf("pixman a8r8g8b8 OVER, no mask:    %8.0f stamps/s   ratio %.2f\n", STAMPS / argb, argb / ours);
  std::printf("RATIO stamp_50_vs_pixman %.3f\n", argb / ours);
  std::printf("RATIO stamp_pixman_a1_mask %.3f\n", a1 / ours);
  std::printf("RATIO stamp_pixman_argb %.3f\n", argb / ours);
  pixman_image_unref(ps);
  pixman_image_unref(pa);
  pixman_image_unref(pm);
  pixman_image_unref(pd);
  pixman_image_unref(pd2);
  gr_del(dst);
  gr_del(src);
  bitmap_del(bm);
  image_free(img);
  app_del(app);
  return differ_a1 || differ_argb ? 1 : 0;
}
