#include "shapes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics.h"
#include "image.h"
#include "imagedraw.h"

namespace {

const Colour white = colour_rgb(255, 255, 255);
const Colour black = colour_rgb(0, 0, 0);
const Colour red = colour_rgb(255, 0, 0);
const Colour blue = colour_rgb(0, 0, 255);

struct Fill {
  int32_t x, y, w, h;
  Colour colour;
  bool operator==(const Fill &o) const {
    return x == o.x && y == o.y && w == o.w && h == o.h && colour == o.colour;
  }
};

std::ostream &operator<<(std::ostream &os, const Fill &f) {
  return os << "(" << f.x << ", " << f.y << ", " << f.w << ", " << f.h << ") colour 0x" << std::hex
            << f.colour << std::dec;
}

// A Graphics on an Image whose fill_rect slot also records every call, so
// tests see both the exact spans and the pixels they make.
struct Canvas {
  Image *image;
  Graphics *g;
  std::vector<Fill> fills;
  GrFillRect image_fill;

  static std::vector<Canvas *> &all() {
    static std::vector<Canvas *> list;
    return list;
  }
  static int record(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h) {
    for (Canvas *c : all())
      if (c->g == g) {
        c->fills.push_back(Fill{x, y, w, h, g->colour});
        return c->image_fill(g, x, y, w, h);
      }
    return 0;
  }

  Canvas(int32_t w, int32_t h) {
    image = image_create(w, h, 32);
    for (int32_t y = 0; y < h; y++)
      for (int32_t x = 0; x < w; x++) image->rows32[y][x] = white;
    g = gr_new_image(image);
    image_fill = g->fill_rect;
    g->fill_rect = record;
    all().push_back(this);
  }
  ~Canvas() {
    std::erase(all(), this);
    gr_del(g);
    image_free(image);
  }
  // The pixels that are not white.
  std::set<std::pair<int, int>> inked() const {
    std::set<std::pair<int, int>> out;
    for (int32_t y = 0; y < image->height; y++)
      for (int32_t x = 0; x < image->width; x++)
        if (image->rows32[y][x] != white) out.insert({x, y});
    return out;
  }
  std::string picture() const {
    std::string s;
    for (int32_t y = 0; y < image->height; y++) {
      for (int32_t x = 0; x < image->width; x++) s += image->rows32[y][x] == white ? '.' : '#';
      s += '\n';
    }
    return s;
  }
  // Left and one-past-right of the inked pixels of a row; (0, 0) when none.
  std::pair<int, int> row_extent(int32_t y) const {
    int l = -1, r = -1;
    for (int32_t x = 0; x < image->width; x++)
      if (image->rows32[y][x] != white) {
        if (l < 0) l = x;
        r = x + 1;
      }
    return l < 0 ? std::pair{0, 0} : std::pair{l, r};
  }
  // Number of separate inked runs in a row.
  int row_runs(int32_t y) const {
    int runs = 0;
    for (int32_t x = 0; x < image->width; x++)
      if (image->rows32[y][x] != white && (x == 0 || image->rows32[y][x - 1] == white)) runs++;
    return runs;
  }
  bool mirrored() const {
    const int32_t w = image->width, h = image->height;
    for (int32_t y = 0; y < h; y++)
      for (int32_t x = 0; x < w; x++) {
        const bool p = image->rows32[y][x] != white;
        if (p != (image->rows32[h - 1 - y][x] != white) || p != (image->rows32[y][w - 1 - x] != white))
          return false;
      }
    return true;
  }
};

// Red, green and blue within 2 of each other: a fully transparent source
// pixel copied onto an opaque one moves it by 255/256 of the way, not all.
bool near(Colour a, Colour b) {
  return std::abs(colour_r(a) - colour_r(b)) <= 2 && std::abs(colour_g(a) - colour_g(b)) <= 2 &&
         std::abs(colour_b(a) - colour_b(b)) <= 2;
}

Fill F(int32_t x, int32_t y, int32_t w, int32_t h, Colour c = black) { return Fill{x, y, w, h, c}; }

TEST(FrameRect, PinwheelFillsEachPixelOnce) {
  Canvas c(12, 7);
  EXPECT_EQ(gr_frame_rect(c.g, 0, 0, 10, 5), 1);
  EXPECT_EQ(c.fills, (std::vector<Fill>{F(0, 0, 9, 1), F(0, 1, 1, 4), F(9, 0, 1, 4), F(1, 4, 9, 1)}));
  int area = 0;
  for (const Fill &f : c.fills) area += f.w * f.h;
  EXPECT_EQ(area, 26);
  EXPECT_EQ(c.inked().size(), 26u);
}

TEST(FrameRect, ThickOrNegativeRectangles) {
  Canvas c(10, 10);
  gr_set_line_width(c.g, 3);
  gr_frame_rect(c.g, 1, 1, 6, 8);
  EXPECT_EQ(c.fills, (std::vector<Fill>{F(1, 1, 6, 8)})) << "2t >= w fills solid";
  c.fills.clear();
  gr_set_line_width(c.g, 1);
  gr_frame_rect(c.g, 5, 5, -4, -3);
  EXPECT_EQ(c.fills, (std::vector<Fill>{F(1, 2, 3, 1), F(1, 3, 1, 2), F(4, 2, 1, 2), F(2, 4, 3, 1)}));
}

TEST(Bevel, LightThenDarkAndColourKept) {
  Canvas c(10, 10);
  gr_set_colour(c.g, blue);
  gr_set_line_width(c.g, 2);
  EXPECT_EQ(gr_bevel(c.g, 0, 0, 10, 10, white, red), 1);
  EXPECT_EQ(c.fills, (std::vector<Fill>{F(0, 0, 9, 1, white), F(0, 1, 1, 8, white), F(1, 1, 7, 1, white),
                                        F(1, 2, 1, 6, white), F(9, 0, 1, 10, red), F(0, 9, 9, 1, red),
                                        F(8, 1, 1, 8, red), F(1, 8, 7, 1, red)}));
  EXPECT_EQ(c.g->colour, blue);
  c.fills.clear();
  EXPECT_EQ(gr_bevel(c.g, 0, 0, 0, 10, white, red), 1);
  EXPECT_TRUE(c.fills.empty());
}

TEST(FillPolygon, TriangleLeavesBottomRowAndRightEnds) {
  Canvas c(12, 12);
  const Point tri[] = {{0, 0}, {10, 0}, {0, 10}};
  EXPECT_EQ(gr_fill_polygon(c.g, tri, 3), 1);
  ASSERT_EQ(c.fills.size(), 10u);
  for (int row = 0; row < 10; row++) EXPECT_EQ(c.fills[size_t(row)], F(0, row, 10 - row, 1)) << "row " << row;
  EXPECT_EQ(c.row_extent(10), (std::pair{0, 0}));
}

TEST(FillPolygon, FlatOrEmptyDrawsNothing) {
  Canvas c(12, 12);
  const Point flat[] = {{0, 3}, {5, 3}, {9, 3}, {2, 3}};
  EXPECT_EQ(gr_fill_polygon(c.g, flat, 4), 1);
  EXPECT_EQ(gr_fill_polygon(c.g, flat, 0), 1);
  EXPECT_TRUE(c.fills.empty());
}

TEST(FillPolygon, EdgeSteppingOfSteepShallowAndClockwiseOutlines) {
  // Listed this way round the backward chain is the right side, so every
  // row is filled through the negative-width rule.
  Canvas c(20, 20);
  const Point diamond[] = {{8, 0}, {0, 8}, {8, 16}, {16, 8}};
  gr_fill_polygon(c.g, diamond, 4);
  ASSERT_EQ(c.fills.size(), 15u);  // row 0 has start == end
  for (const Fill &f : c.fills) EXPECT_TRUE(f.h == 1 && f.w < 0) << f;
  EXPECT_EQ(c.row_extent(8), (std::pair{0, 16})) << c.picture();
  EXPECT_EQ(c.row_extent(4), (std::pair{4, 12})) << c.picture();
  EXPECT_EQ(c.row_extent(16), (std::pair{0, 0})) << c.picture();
  // A shallow edge (W > H) moves by whole steps and by the remainder.
  Canvas s(40, 6);
  const Point wedge[] = {{0, 0}, {37, 5}, {0, 5}};
  gr_fill_polygon(s.g, wedge, 3);
  std::vector<int> ends;
  for (int row = 0; row < 5; row++) ends.push_back(s.row_extent(row).second);
  EXPECT_EQ(ends, (std::vector<int>{0, 8, 15, 23, 30})) << s.picture();
}

TEST(FillPolygon, EvenOddForNonMonotoneOutlines) {
  // A pentagram reverses direction five times: its centre is a hole.
  Canvas c(41, 41);
  const Point star[] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
  EXPECT_EQ(gr_fill_polygon(c.g, star, 5), 1);
  auto in = c.inked();
  EXPECT_FALSE(in.count({20, 22})) << c.picture();
  EXPECT_TRUE(in.count({20, 5})) << c.picture();
  EXPECT_TRUE(in.count({4, 16})) << c.picture();
  EXPECT_TRUE(in.count({36, 16})) << c.picture();
  for (const Fill &f : c.fills) EXPECT_EQ(f.h, 1);
  // A U shape: two prongs, nothing between them above the base.
  Canvas u(20, 20);
  const Point cup[] = {{0, 0}, {5, 0}, {5, 10}, {14, 10}, {14, 0}, {19, 0}, {19, 19}, {0, 19}};
  gr_fill_polygon(u.g, cup, 8);
  EXPECT_EQ(u.row_runs(5), 2) << u.picture();
  EXPECT_EQ(u.row_extent(5), (std::pair{0, 19}));
  EXPECT_EQ(u.row_runs(15), 1) << u.picture();
  EXPECT_FALSE(u.inked().count({10, 5}));
}

TEST(FillEllipse, SmallRectanglesAndThePlus) {
  Canvas c(6, 6);
  gr_fill_ellipse(c.g, 1, 1, 2, 2);
  EXPECT_EQ(c.fills, (std::vector<Fill>{F(1, 1, 2, 2)}));
  Canvas p(3, 3);
  gr_fill_ellipse(p.g, 0, 0, 3, 3);
  EXPECT_EQ(p.picture(), ".#.\n###\n.#.\n");
  EXPECT_EQ(p.fills.back(), F(0, 1, 3, 1)) << "the middle row is one 3-wide span";
}

// Every ellipse is symmetric, touches all four sides, and has one run per row.
TEST(FillEllipse, ShapesOfManySizes) {
  for (int w = 3; w <= 40; w += 1)
    for (int h : {3, 4, 5, 8, 13, 20, 31}) {
      Canvas c(w, h);
      gr_fill_ellipse(c.g, 0, 0, w, h);
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + "\n" + c.picture());
      EXPECT_TRUE(c.mirrored());
      int prev = 0;
      for (int y = 0; y <= h / 2; y++) {
        EXPECT_EQ(c.row_runs(y), 1) << "row " << y;
        const int width = c.row_extent(y).second - c.row_extent(y).first;
        EXPECT_GE(width, prev) << "row " << y;
        prev = width;
      }
      EXPECT_EQ(c.row_extent(h / 2), (std::pair{0, w}));
      // Each pixel is filled once, so exclusive-or drawing shows the whole
      // ellipse: the fills' areas add up to the pixels inked.
      size_t area = 0;
      for (const Fill &f : c.fills) {
        EXPECT_GT(f.w * f.h, 0);
        area += size_t(f.w * f.h);
      }
      EXPECT_EQ(area, c.inked().size());
    }
}

TEST(FrameEllipse, RingOfLineWidthInsideTheFill) {
  for (int t : {1, 2, 4})
    for (auto [w, h] : {std::pair{20, 20}, {31, 17}, {60, 24}, {9, 40}, {12, 12}}) {
      Canvas ring(w, h), full(w, h);
      gr_set_line_width(ring.g, t);
      gr_frame_ellipse(ring.g, 0, 0, w, h);
      gr_fill_ellipse(full.g, 0, 0, w, h);
      SCOPED_TRACE("t " + std::to_string(t) + " " + std::to_string(w) + " x " + std::to_string(h) + "\n" +
                   ring.picture());
      EXPECT_TRUE(ring.mirrored());
      const auto r = ring.inked(), f = full.inked();
      for (const auto &p : r) EXPECT_TRUE(f.count(p)) << p.first << "," << p.second;
      // The outline follows the fill's outer edge exactly.
      for (int y = 0; y < h; y++) EXPECT_EQ(ring.row_extent(y), full.row_extent(y)) << "row " << y;
      // The middle is open, and each side is at least t thick.
      const int mid = h / 2;
      EXPECT_EQ(ring.row_runs(mid), 2);
      int left = 0;
      while (left < w && ring.image->rows32[mid][left] != white) left++;
      EXPECT_GE(left, t);
      EXPECT_LE(left, t + 1);
      // Connected: every inked pixel of a row touches one in the row above
      // (8-neighbourhood), going down the top half.
      for (int y = 1; y <= mid; y++)
        for (int x = 0; x < w; x++) {
          if (ring.image->rows32[y][x] == white) continue;
          bool joined = false;
          for (int dx = -1; dx <= 1; dx++)
            joined |= x + dx >= 0 && x + dx < w && (ring.image->rows32[y - 1][x + dx] != white ||
                                                    (dx != 0 && ring.image->rows32[y][x + dx] != white));
          EXPECT_TRUE(joined) << x << "," << y;
        }
    }
}

// An Image whose pixel (x, y) is colour number x + y (mod 4) of a small set.
Image *pattern(int32_t w, int32_t h, int32_t depth) {
  static const Colour colours[4] = {colour_rgb(200, 0, 0), colour_rgb(0, 200, 0), colour_rgb(0, 0, 200),
                                    colour_trgb(255, 255, 255, 255)};
  Image *im = image_create(w, h, depth);
  if (depth == 8) image_set_palette(im, 4, colours);
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) {
      if (depth == 8)
        im->rows8[y][x] = uint8_t((x + y) % 4);
      else
        im->rows32[y][x] = colours[(x + y) % 4];
    }
  return im;
}

TEST(DrawImage, SameSizeCopiesAndLargerScales) {
  Image *src = pattern(20, 10, 32);
  Canvas c(50, 30);
  EXPECT_EQ(gr_draw_image(c.g, 5, 5, 20, 10, src, 0, 0, 20, 10), 1);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 20; x++) {
      const Colour want = (x + y) % 4 == 3 ? white : src->rows32[y][x];
      ASSERT_TRUE(near(c.image->rows32[5 + y][5 + x], want)) << x << "," << y;
    }
  Canvas big(50, 30);
  EXPECT_EQ(gr_draw_image(big.g, 0, 0, 40, 20, src, 0, 0, 20, 10), 1);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 40; x++) {
      const Colour s = src->rows32[y * 9 / 19][x * 19 / 39];
      ASSERT_TRUE(near(big.image->rows32[y][x], colour_t(s) == 255 ? white : s)) << x << "," << y;
    }
  EXPECT_EQ(big.row_extent(25), (std::pair{0, 0}));
  // A part of an image drawn at its own size is that part alone.
  Canvas part(50, 30);
  gr_draw_image(part.g, 0, 0, 4, 3, src, 1, 1, 4, 3);
  EXPECT_EQ(part.image->rows32[0][0], src->rows32[1][1]);
  EXPECT_EQ(part.image->rows32[2][2], src->rows32[3][3]);
  EXPECT_EQ(part.row_extent(0).second, 4);
  EXPECT_EQ(part.row_extent(3), (std::pair{0, 0}));
  // A quarter of the image drawn at the image's own size is scaled up.
  Canvas quarter(50, 30);
  gr_draw_image(quarter.g, 0, 0, 20, 10, src, 0, 0, 10, 5);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 20; x++) {
      const Colour s = src->rows32[y * 4 / 9][x * 9 / 19];
      ASSERT_TRUE(near(quarter.image->rows32[y][x], colour_t(s) == 255 ? white : s)) << x << "," << y;
    }
  image_free(src);
}

TEST(DrawImage, DarkerKeepsThePaletteAndGreyReducesColours) {
  Image *src8 = pattern(8, 4, 8);
  const Colour first = src8->palette[0];
  Canvas c(10, 10);
  gr_draw_image_darker(c.g, 0, 0, 8, 4, src8, 0, 0, 8, 4);
  EXPECT_EQ(src8->palette[0], first) << "palette put back";
  EXPECT_EQ(c.image->rows32[0][0], colour_darker(first));
  EXPECT_TRUE(near(c.image->rows32[0][3], white)) << "transparent stays transparent";
  Image *src32 = pattern(8, 4, 32);
  Canvas d(10, 10);
  gr_draw_image_darker(d.g, 0, 0, 8, 4, src32, 0, 0, 8, 4);
  EXPECT_EQ(d.image->rows32[0][1], colour_darker(src32->rows32[0][1]));
  Canvas e(10, 10);
  gr_draw_image_grey(e.g, 0, 0, 8, 4, src32, 0, 0, 8, 4);
  EXPECT_EQ(e.image->rows32[0][0], colour_rgb(128, 128, 128));
  EXPECT_TRUE(near(e.image->rows32[0][3], white));
  image_free(src8);
  image_free(src32);
}

}  // namespace
