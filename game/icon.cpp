// The icon is laid out on a 256-unit square and drawn at four times the
// asked size, so each pixel's colour and coverage is the mean of 16 samples.
#include "icon.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "app.h"
#include "colour.h"
#include "graphics.h"
#include "image.h"
#include "shapes.h"

namespace {

constexpr int kSamples = 4;  // samples per pixel along each axis
constexpr double kUnits = 256.0;
constexpr Colour kClear = COLOUR_MISSING;

struct Pen {
  Graphics *g;
  double k;  // device pixels per unit
  int px(double u) const { return int(std::lround(u * k)); }
  void colour(int r, int gr, int b) { gr_set_colour(g, colour_rgb(r, gr, b)); }
  void rect(double x, double y, double w, double h) { g->fill_rect(g, px(x), px(y), px(x + w) - px(x), px(y + h) - px(y)); }
  void ellipse(double cx, double cy, double rx, double ry) {
    gr_fill_ellipse(g, px(cx - rx), px(cy - ry), px(cx + rx) - px(cx - rx), px(cy + ry) - px(cy - ry));
  }
  void poly(std::initializer_list<std::pair<double, double>> units) {
    std::vector<Point> p;
    for (auto [x, y] : units) p.push_back(Point{px(x), px(y)});
    gr_fill_polygon(g, p.data(), int32_t(p.size()));
  }
};

// Inside the rounded square that holds the icon (corner radius 44 units).
bool inside_tile(double x, double y) {
  constexpr double lo = 8, hi = 248, r = 44;
  if (x < lo || y < lo || x > hi || y > hi) return false;
  double cx = x < lo + r ? lo + r : x > hi - r ? hi - r : x;
  double cy = y < lo + r ? lo + r : y > hi - r ? hi - r : y;
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// A point along the missile's axis: `along` units from its nose backwards,
// `side` units across.
std::pair<double, double> on_missile(double along, double side) {
  constexpr double nose_x = 176, nose_y = 150;
  const double a = 0.95;  // falling from the upper left, steeply
  double dx = std::cos(a), dy = std::sin(a);
  return {nose_x - along * dx - side * dy, nose_y - along * dy + side * dx};
}

void draw(Pen &p) {
  // Night sky, lighter towards the horizon.
  for (int band = 0; band < 16; band++) {
    double t = band / 15.0;
    p.colour(int(18 + 40 * t), int(32 + 70 * t), int(78 + 90 * t));
    p.rect(0, band * 12.0, kUnits, 13);
  }
  // Stars.
  p.colour(230, 236, 255);
  for (auto [x, y] : {std::pair{40.0, 44.0}, {96.0, 30.0}, {210.0, 52.0}, {150.0, 70.0}, {60.0, 100.0}})
    p.ellipse(x, y, 3.2, 3.2);
  // The sea and the island.
  p.colour(40, 96, 170);
  p.rect(0, 192, kUnits, 64);
  p.colour(46, 146, 64);
  p.ellipse(150, 214, 110, 34);
  p.colour(34, 112, 50);
  p.ellipse(150, 226, 96, 22);
  // The burst where the missile lands.
  p.colour(255, 140, 24);
  p.poly({{188, 150}, {200, 176}, {228, 164}, {212, 190}, {240, 204}, {206, 206}, {200, 234},
          {184, 210}, {158, 226}, {168, 200}, {140, 190}, {170, 182}});
  p.colour(255, 228, 80);
  p.ellipse(188, 196, 16, 12);
  // Smoke puffs and the flame behind the missile.
  p.colour(120, 140, 176);
  for (int i = 0; i < 4; i++) {
    auto [x, y] = on_missile(128 + 26 * i, (i % 2 ? 3 : -3));
    p.ellipse(x, y, 15 - 2.5 * i, 15 - 2.5 * i);
  }
  p.colour(255, 150, 30);
  p.poly({on_missile(92, -9), on_missile(124, 0), on_missile(92, 9)});
  p.colour(255, 232, 90);
  p.poly({on_missile(92, -5), on_missile(110, 0), on_missile(92, 5)});
  // The missile: fins, body, red nose.
  p.colour(200, 30, 36);
  p.poly({on_missile(70, -10), on_missile(94, -24), on_missile(94, 24), on_missile(70, 10)});
  p.colour(236, 238, 244);
  p.poly({on_missile(22, -11), on_missile(92, -11), on_missile(92, 11), on_missile(22, 11)});
  p.colour(150, 156, 170);
  p.poly({on_missile(22, 5), on_missile(92, 5), on_missile(92, 11), on_missile(22, 11)});
  p.colour(214, 34, 40);
  p.poly({on_missile(0, 0), on_missile(24, -11), on_missile(24, 11)});
}

}  // namespace

int icon_draw(int size, uint32_t *argb) {
  if (!argb || size < ICON_MIN_SIZE || size > ICON_MAX_SIZE) return 0;
  const int big = size * kSamples;
  Image *image = image_create(big, big, 32);
  Graphics *g = image ? gr_new_image(image) : nullptr;
  if (!g) {
    image_free(image);
    return 0;
  }
  Pen pen{g, big / kUnits};
  draw(pen);
  gr_del(g);
  // The rounded square is convex, so each row of samples holds one run
  // inside it: [first[y], last[y]). Walking in from both ends finds it with
  // the same test per sample as a test of every sample would.
  std::vector<int> first(static_cast<size_t>(big)), last(static_cast<size_t>(big));
  for (int y = 0; y < big; y++) {
    const double uy = (y + 0.5) / pen.k;
    int a = 0, b = big;
    while (a < b && !inside_tile((a + 0.5) / pen.k, uy)) a++;
    while (b > a && !inside_tile((b - 1 + 0.5) / pen.k, uy)) b--;
    first[size_t(y)] = a;
    last[size_t(y)] = b;
  }
  for (int y = 0; y < size; y++) {
    uint32_t *out = argb + size_t(y) * size_t(size);
    for (int x = 0; x < size; x++) {
      // Red and blue side by side in one word (16 samples of at most 255
      // each fit in 16 bits), green, and the number of samples counted.
      uint32_t rb = 0, gs = 0, n = 0;
      for (int sy = 0; sy < kSamples; sy++) {
        const int row = y * kSamples + sy;
        const Colour *px = image->rows32[row] + x * kSamples;
        const int from = first[size_t(row)] - x * kSamples, to = last[size_t(row)] - x * kSamples;
        for (int sx = 0; sx < kSamples; sx++) {
          const Colour c = px[sx];
          const uint32_t keep = sx >= from && sx < to && c != kClear ? ~0u : 0u;
          rb += (c >> 8) & 0x00FF00FFu & keep;
          gs += (c >> 16) & 255u & keep;
          n += keep & 1u;
        }
      }
      if (!n) {
        out[x] = 0;
        continue;
      }
      const uint32_t a = n * 255 / (kSamples * kSamples);
      out[x] = a << 24 | ((rb & 0xFFFFu) / n) << 16 | (gs / n) << 8 | (rb >> 16) / n;
    }
  }
  image_free(image);
  return 1;
}

void icon_for_windows(App *app) {
  constexpr int size = 64;
  static uint32_t argb[size * size];
  if (app && app->host && icon_draw(size, argb)) app_set_icon(app, argb, size, size);
}
