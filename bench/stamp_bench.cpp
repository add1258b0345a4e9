// Stamping a 50 x 50 masked Bitmap onto a window of the headless backend,
// against pixman compositing the same picture through a one-bit mask onto
// a picture of the window's size. Prints both rates and their ratio.
#include <pixman.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app.h"
#include "bitmap.h"
#include "graphics.h"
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

template <typename F>
double best_of(F f) {
  double best = 1e9;
  for (int r = 0; r < ROUNDS; r++) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  return best;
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
  const double ours = best_of([&] {
    for (int i = 0; i < STAMPS; i++) dst->copy_area(dst, stamp_x(i), stamp_y(i), src, 0, 0, SIDE, SIDE);
  });
  gr_del(dst);
  gr_del(src);

  // The peer: the same picture and mask as pixman images.
  std::vector<uint32_t> spix(SIDE * SIDE), dpix(WIN_W * WIN_H, 0xFFFFFFu);
  const int mask_stride = (SIDE + 31) / 32 * 4;
  std::vector<uint32_t> mbits(size_t(mask_stride / 4) * SIDE, 0);
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++) {
      Colour c = img->rows32[y][x];
      const bool opaque = colour_t(c) < 128;
      spix[size_t(y) * SIDE + x] = opaque ? uint32_t(colour_r(c)) << 16 | uint32_t(colour_g(c)) << 8 | uint32_t(colour_b(c)) : 0;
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
  pixman_image_t *pm = pixman_image_create_bits(PIXMAN_a1, SIDE, SIDE, mbits.data(), mask_stride);
  pixman_image_t *pd = pixman_image_create_bits(PIXMAN_x8r8g8b8, WIN_W, WIN_H, dpix.data(), WIN_W * 4);
  const double peer = best_of([&] {
    for (int i = 0; i < STAMPS; i++)
      pixman_image_composite32(PIXMAN_OP_OVER, ps, pm, pd, 0, 0, 0, 0, stamp_x(i), stamp_y(i), SIDE, SIDE);
  });
  // Both must draw the same picture: one stamp each at (0, 0) of a white
  // destination, compared pixel by pixel.
  Graphics *check = gr_new_window(win);
  gr_set_colour(check, colour_rgb(255, 255, 255));
  check->fill_rect(check, 0, 0, SIDE, SIDE);
  Graphics *again = gr_new_bitmap(bm);
  check->copy_area(check, 0, 0, again, 0, 0, SIDE, SIDE);
  gr_del(again);
  gr_del(check);
  for (uint32_t &p : dpix) p = 0xFFFFFFu;
  pixman_image_composite32(PIXMAN_OP_OVER, ps, pm, pd, 0, 0, 0, 0, 0, 0, SIDE, SIDE);
  int differ = 0;
  for (int y = 0; y < SIDE; y++)
    for (int x = 0; x < SIDE; x++)
      differ += (host_window_pixel(win->host_part.window, x, y) & 0xFFFFFFu) != (dpix[size_t(y) * WIN_W + x] & 0xFFFFFFu);
  pixman_image_unref(ps);
  pixman_image_unref(pm);
  pixman_image_unref(pd);
  std::printf("one stamp each, compared: %d of %d pixels differ\n", differ, SIDE * SIDE);

  std::printf("masked 50x50 stamp onto a window: %8.0f stamps/s   pixman a1-masked OVER: %8.0f stamps/s   ratio %.2f\n",
              STAMPS / ours, STAMPS / peer, peer / ours);
  bitmap_del(bm);
  image_free(img);
  app_del(app);
  return 0;
}
