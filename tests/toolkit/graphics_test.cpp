// The software renderer: fills, copies and lines on Images, read back pixel
// by pixel.
#include "graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "image.h"
#include "region.h"
#include "render_private.h"

namespace {

// Opaque colours. Black is also the colour a new Graphics starts with, so tests that set no colour
// expect black pixels.
const Colour black = colour_rgb(0, 0, 0);
const Colour white = colour_rgb(255, 255, 255);
const Colour red = colour_rgb(255, 0, 0);

// Writes the rows directly and so does not rely on the fills under test. The caller frees the
// Image.
Image *filled32(int32_t w, int32_t h, Colour c) {
  Image *image = image_create(w, h, 32);
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) image->rows32[y][x] = c;
  return image;
}

// Every pixel whose colour differs from background, as "x,y" strings.
std::vector<std::string> changed(const Image *image, Colour background) {
  // Filled row by row from the top left, so front() is the topmost changed pixel and back() the
  // lowest, and a list built in the same order can be compared as it is.
  std::vector<std::string> out;
  for (int32_t y = 0; y < image->height; y++)
    for (int32_t x = 0; x < image->width; x++)
      if (image_pixel(image, x, y) != background) out.push_back(std::to_string(x) + "," + std::to_string(y));
  return out;
}

// Spells out all four parts, transparency included, so that a failed blend can be read from the
// message.
std::string rgbt(Colour c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "r%d g%d b%d t%d", colour_r(c), colour_g(c), colour_b(c), colour_t(c));
  return buf;
}

// The fills a Graphics' slot receives, recorded instead of drawn.
std::vector<Rect> *recorded = nullptr;
// Takes the place of a Graphics' fill_rect slot. recorded has to point at a live vector whenever
// it is called. It returns 1 like a fill that worked.
int record_fill(Graphics *, int32_t x, int32_t y, int32_t w, int32_t h) {
  recorded->push_back(rect_set(x, y, w, h));
  return 1;
}

// Gives the rectangles a line is made of, in the order they are filled. Nothing reaches the Image,
// so one of a single pixel is enough even for long lines.
std::vector<Rect> line_fills(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
  Image *image = filled32(1, 1, black);
  Graphics *g = gr_new_image(image);
  std::vector<Rect> fills;
  recorded = &fills;
  // Works because draw_line() sends each run through the slot of the Graphics it is given. Only
  // this Graphics is changed.
  g->fill_rect = record_fill;
  gr_set_line_width(g, width);
  EXPECT_EQ(g->draw_line(g, x1, y1, x2, y2), 1);
  gr_del(g);
  image_free(image);
  return fills;
}

// Other tests here lean on these defaults: they draw without setting a colour, a width or a clip.
TEST(ImageGraphics, StartsBlackWithWidthOneAndNoClip) {
  Image *image = filled32(7, 5, white);
  Graphics *g = gr_new_image(image);
  EXPECT_EQ(g->colour, black);
  EXPECT_EQ(g->line_width, 1);
  EXPECT_EQ(g->clip, nullptr);
  EXPECT_EQ(g->bounds.width, 7);
  EXPECT_EQ(g->bounds.height, 5);
  EXPECT_EQ(g->image, image);
  EXPECT_EQ(g->window, nullptr);
  gr_del(g);
  image_free(image);
}

// A width of -5 from 10 covers columns 5 .. 9: the given corner becomes the exclusive far edge, so
// column 10 is untouched.
TEST(ImageFill, NegativeSizesMoveTheCorner) {
  Image *image = filled32(20, 20, white);
  Graphics *g = gr_new_image(image);
  EXPECT_EQ(g->fill_rect(g, 10, 10, -5, -5), 1);
  std::vector<std::string> want;
  for (int y = 5; y < 10; y++)
    for (int x = 5; x < 10; x++) want.push_back(std::to_string(x) + "," + std::to_string(y));
  EXPECT_EQ(changed(image, white), want);
  gr_del(g);
  image_free(image);
}

// Over black the result is c - c * t / 256 with the product truncated, and the transparency byte
// is blended like the others. For t 128, 255 * 128 / 256 is 127, which leaves 128. At 255 the rule
// would give 1, but such a fill is skipped and the pixel stays 0.
TEST(ImageFill, BlendsByTheColoursTransparency) {
  struct Case {
    Colour colour;
    std::string want;
  } cases[] = {
      {colour_trgb(255, 255, 255, 255), "r0 g0 b0 t0"},        // fully transparent: nothing
      {colour_trgb(128, 255, 255, 255), "r128 g128 b128 t64"}, // 255 - 127, 128 - 64
      {colour_trgb(0, 10, 20, 30), "r10 g20 b30 t0"},          // opaque: replaced
      {colour_trgb(254, 255, 0, 0), "r2 g0 b0 t2"},            // 255 - 253, 254 - 252
  };
  for (const Case &c : cases) {
    Image *image = filled32(2, 2, black);
    Graphics *g = gr_new_image(image);
    gr_set_colour(g, c.colour);
    EXPECT_EQ(g->fill_rect(g, 0, 0, 2, 2), 1);
    EXPECT_EQ(rgbt(image->rows32[1][1]), c.want) << rgbt(c.colour);
    gr_del(g);
    image_free(image);
  }
}

// The first rectangle gives 2 x 2 pixels. The second runs from 6 to 15 but the Image ends at 9,
// which leaves 4 x 4.
TEST(ImageFill, StaysInsideTheClipAndTheImage) {
  Image *image = filled32(10, 10, white);
  Graphics *g = gr_new_image(image);
  Region *r = region_create_rect(2, 2, 2, 2);
  region_union_rect(r, 6, 6, 10, 10, r);  // reaches past the image
  gr_set_clip_region(g, r);
  // Freed before the fill, so the clip in the Graphics cannot depend on this region staying alive.
  region_free(r);
  g->fill_rect(g, -5, -5, 30, 30);
  std::vector<std::string> got = changed(image, white);
  EXPECT_EQ(got.size(), 4u + 16u);
  EXPECT_EQ(got.front(), "2,2");
  EXPECT_EQ(got.back(), "9,9");
  gr_del(g);
  image_free(image);
}

TEST(ImageFill, EightBitWritesTheNearestIndex) {
  const Colour palette[] = {black, white, red};
  Image *image = image_create(3, 1, 8);
  image_set_palette(image, 3, palette);
  for (int x = 0; x < 3; x++) image->rows8[0][x] = 0;
  Graphics *g = gr_new_image(image);
  gr_set_colour(g, colour_rgb(250, 10, 0));
  // On an 8-bit Image, setting a colour also looks up its nearest palette index, and fills write
  // that index. Red at index 2 is the closest to (250, 10, 0).
  EXPECT_EQ(g->pixel, 2);
  g->fill_rect(g, 1, 0, 1, 1);
  EXPECT_EQ(image->rows8[0][0], 0);
  EXPECT_EQ(image->rows8[0][1], 2);
  // The other way round: the index is given and the colour is taken from the palette.
  gr_set_colour_index(g, 1);
  EXPECT_EQ(g->colour, white);
  g->fill_rect(g, 2, 0, 1, 1);
  EXPECT_EQ(image->rows8[0][2], 1);
  gr_del(g);
  image_free(image);
}

// Differs from a fill, which leaves the pixel alone at transparency 255. A copy between 32-bit
// Images still blends, and the rounding lets a trace of 1 through.
TEST(ImageCopy, TransparentSourceBlendsNotSkips) {
  Image *src = filled32(1, 1, colour_trgb(255, 255, 255, 255));
  Image *dst = filled32(1, 1, black);
  Graphics *gs = gr_new_image(src), *gd = gr_new_image(dst);
  EXPECT_EQ(gd->copy_area(gd, 0, 0, gs, 0, 0, 1, 1), 1);
  // 255 + (0 - 255) * 255 / 256 = 1; the transparency byte goes the same way.
  EXPECT_EQ(rgbt(dst->rows32[0][0]), "r1 g1 b1 t1");
  gr_del(gs);
  gr_del(gd);
  image_free(src);
  image_free(dst);
}

// Byte k of `over` laid on `keep` at transparency t, from the definition:
// over_k + (keep_k - over_k) * t / 256, truncated toward zero.
Colour blended(Colour keep, Colour over, int t) {
  Colour r = 0;
  for (int k = 0; k < 4; k++) {
    const int o = int(over >> (8 * k)) & 255, d = int(keep >> (8 * k)) & 255;
    r |= Colour(o + (d - o) * t / 256) << (8 * k);
  }
  return r;
}

// Translucent fills and copies over rows long enough for the vector rows,
// at starts and lengths that leave ends, through the 128-bit rows and (where
// the processor has them) the 256-bit ones: every pixel as the definition
// gives it, opaque source pixels copied, pixels outside the rectangle kept.
TEST(ImageBlend, RowsMatchTheDefinitionAtAnyLength) {
  std::mt19937 rng(5);
  constexpr int W = 61, H = 3;
  const int alphas[] = {0, 1, 127, 128, 200, 254, 255};
  for (bool wide : {false, true}) {
    render_allow_wide_rows(wide);
    for (int x0 : {0, 3}) {
      for (int w : {1, 4, 9, 16, 31, 58}) {
        Image *dst = image_create(W, H, 32), *src = image_create(W, H, 32);
        std::vector<Colour> start(size_t(W) * H);
        for (int i = 0; i < W * H; i++) {
          start[size_t(i)] = Colour(rng());
          dst->rows32[i / W][i % W] = start[size_t(i)];
          // Runs of opaque pixels between translucent ones.
          const int t = (i / 8) % 3 == 0 ? 0 : alphas[rng() % 7];
          src->rows32[i / W][i % W] = (Colour(rng()) & 0xFFFFFF00u) | Colour(t);
        }
        Graphics *gd = gr_new_image(dst), *gs = gr_new_image(src);
        const int fill_ts[] = {1, 64, 128, 200, 254};
        const Colour fill = colour_trgb(fill_ts[w % 5], 200, 100, 50);
        gr_set_colour(gd, fill);
        gd->fill_rect(gd, x0, 0, w, 2);
        gd->copy_area(gd, x0, 1, gs, x0, 1, w, 2);
        for (int y = 0; y < H; y++)
          for (int x = 0; x < W; x++) {
            Colour want = start[size_t(y) * W + x];
            const bool inside = x >= x0 && x < x0 + w;
            if (inside && y < 2) want = blended(want, fill, colour_t(fill));
            if (inside && y >= 1) want = blended(want, src->rows32[y][x], colour_t(src->rows32[y][x]));
            ASSERT_EQ(dst->rows32[y][x], want) << (wide ? "wide" : "plain") << " rows, start " << x0 << " width "
                                               << w << " at " << x << "," << y;
          }
        gr_del(gd);
        gr_del(gs);
        image_free(dst);
        image_free(src);
      }
    }
  }
  render_allow_wide_rows(true);
}

TEST(ImageCopy, NegativeWidthAndCutToTheSource) {
  Image *src = image_create(60, 1, 32);
  // Each pixel's red is its column number, so a copied pixel tells where it came from.
  for (int x = 0; x < 60; x++) src->rows32[0][x] = colour_rgb(x, 0, 0);
  Image *dst = filled32(40, 1, white);
  Graphics *gs = gr_new_image(src), *gd = gr_new_image(dst);
  // Width -20 from 50 takes columns 30 .. 49.
  gd->copy_area(gd, 0, 0, gs, 50, 0, -20, 1);
  EXPECT_EQ(colour_r(dst->rows32[0][0]), 30);
  EXPECT_EQ(colour_r(dst->rows32[0][19]), 49);
  EXPECT_EQ(dst->rows32[0][20], white);
  // A source reaching 5 pixels left of the image: the destination moves by 5.
  for (int x = 0; x < 40; x++) dst->rows32[0][x] = white;
  // Source columns -5 .. -1 do not exist, so only 0 .. 4 are copied, onto 15 .. 19. Columns 10 ..
  // 14 stay white and are not filled with the first source pixels.
  gd->copy_area(gd, 10, 0, gs, -5, 0, 10, 1);
  EXPECT_EQ(dst->rows32[0][14], white);
  EXPECT_EQ(colour_r(dst->rows32[0][15]), 0);
  EXPECT_EQ(colour_r(dst->rows32[0][19]), 4);
  EXPECT_EQ(dst->rows32[0][20], white);
  gr_del(gs);
  gr_del(gd);
  image_free(src);
  image_free(dst);
}

// A clip of two bands, the upper one of two rectangles: rows 0 .. 3 without
// column 5, and rows 4 .. 8 whole.
Region *banded_clip() {
  // Sized for the 12 x 9 Images of the next test. r is both the source and the result of each
  // union. The gap at column 5 is what splits the upper band in two.
  Region *r = region_create_rect(0, 0, 5, 4);
  region_union_rect(r, 6, 0, 6, 4, r);
  region_union_rect(r, 0, 4, 12, 5, r);
  return r;
}

// A copy of an image onto itself gives what a copy from a separate copy
// gives, also when the clip has several rectangles in one band or in
// several bands.
TEST(ImageCopy, OntoItselfAsFromASeparateCopy) {
  // The shifts go in each direction because the order of copying matters when the areas overlap.
  // Moving right by 3 from left to right, for example, would read columns that were already
  // overwritten. With several clip rectangles the same holds between one rectangle and the next.
  struct Case {
    int depth, dx, dy;
    bool clipped;
  } cases[] = {{32, 0, 1, false}, {32, 0, -1, false}, {32, 3, 0, false}, {32, -3, 0, false},
               {32, 2, 2, false}, {8, 3, 0, false},   {8, -1, -2, false}, {32, 0, 1, true},
               {32, 0, -1, true}, {32, 3, 0, true},   {32, -3, 0, true},  {32, 2, 2, true},
               {32, 3, -2, true}, {32, -2, 2, true},  {8, 3, 1, true},    {8, -1, -2, true}};
  const Colour palette[] = {black, white, red, colour_rgb(0, 0, 255)};
  for (const Case &c : cases) {
    Image *a = image_create(12, 9, c.depth);
    if (c.depth == 8) image_set_palette(a, 4, palette);
    for (int y = 0; y < 9; y++)
      for (int x = 0; x < 12; x++) {
        // Neighbours in a row or a column differ in both patterns, and at depth 32 red and green
        // together name the pixel, so data read too late shows up.
        if (c.depth == 8)
          a->rows8[y][x] = uint8_t((x * 7 + y * 3) % 4);
        else
          a->rows32[y][x] = colour_rgb(x * 20, y * 25, x ^ y);
      }
    // b starts with the same pixels as a, and copy stays unchanged as the source for b. Whatever
    // differs between a and b afterwards comes from the overlap.
    Image *b = image_copy(a);
    Image *copy = image_copy(a);
    Graphics *ga = gr_new_image(a), *gb = gr_new_image(b), *gc = gr_new_image(copy);
    if (c.clipped) {
      Region *r = banded_clip();
      // Both destinations get the same clip, while the separate source has none. As ga is also its
      // own source, the results agree only if a clip limits what is written and not what is read.
      gr_set_clip_region(ga, r);
      gr_set_clip_region(gb, r);
      region_free(r);
    }
    // The source is columns 2 .. 8 and rows 2 .. 6. A shift of -3 starts at column -1, so those
    // cases also cut the copy at the Image's edge.
    ga->copy_area(ga, 2 + c.dx, 2 + c.dy, ga, 2, 2, 7, 5);
    gb->copy_area(gb, 2 + c.dx, 2 + c.dy, gc, 2, 2, 7, 5);
    for (int y = 0; y < 9; y++)
      for (int x = 0; x < 12; x++)
        ASSERT_EQ(image_pixel(a, x, y), image_pixel(b, x, y))
            << "depth " << c.depth << " shift " << c.dx << "," << c.dy << (c.clipped ? " clipped" : "") << " at " << x
            << "," << y;
    gr_del(ga);
    gr_del(gb);
    gr_del(gc);
    image_free(a);
    image_free(b);
    image_free(copy);
  }
}

// The three Images are used in turn, and the 32-bit result of the second copy is the source of the
// third, so the order of the steps matters.
TEST(ImageCopy, BetweenDepths) {
  const Colour src_palette[] = {red, colour_trgb(255, 255, 255, 255), colour_rgb(0, 0, 250)};
  const Colour dst_palette[] = {black, colour_rgb(0, 0, 255), colour_rgb(255, 0, 0)};
  Image *s8 = image_create(3, 1, 8);
  image_set_palette(s8, 3, src_palette);
  for (int x = 0; x < 3; x++) s8->rows8[0][x] = uint8_t(x);
  Image *d8 = image_create(3, 1, 8);
  image_set_palette(d8, 3, dst_palette);
  for (int x = 0; x < 3; x++) d8->rows8[0][x] = 0;
  Image *d32 = filled32(3, 1, white);
  Graphics *gs = gr_new_image(s8), *g8 = gr_new_image(d8), *g32 = gr_new_image(d32);

  // 8 -> 8: through the nearest destination entries; the transparent entry
  // leaves the destination alone.
  EXPECT_EQ(g8->copy_area(g8, 0, 0, gs, 0, 0, 3, 1), 1);
  // Red finds entry 2 and (0, 0, 250) entry 1 in the other palette. The middle pixel keeps its 0.
  EXPECT_EQ((std::vector<int>{d8->rows8[0][0], d8->rows8[0][1], d8->rows8[0][2]}), (std::vector<int>{2, 0, 1}));
  // 8 -> 32: palette colours, the transparent one blended almost away.
  EXPECT_EQ(g32->copy_area(g32, 0, 0, gs, 0, 0, 3, 1), 1);
  EXPECT_EQ(d32->rows32[0][0], red);
  // White over white stays 255; only the transparency byte shows the blend: 255 + (0 - 255) * 255
  // / 256 = 1.
  EXPECT_EQ(rgbt(d32->rows32[0][1]), "r255 g255 b255 t1");
  EXPECT_EQ(d32->rows32[0][2], colour_rgb(0, 0, 250));
  // 32 -> 8: the nearest entry, transparency not looked at (white is
  // nearest to red here).
  for (int x = 0; x < 3; x++) d8->rows8[0][x] = 0;
  // The middle pixel now has a nearly opaque white as its source and is written, where the 8-bit
  // copy left it alone.
  EXPECT_EQ(g8->copy_area(g8, 0, 0, g32, 0, 0, 3, 1), 1);
  EXPECT_EQ((std::vector<int>{d8->rows8[0][0], d8->rows8[0][1], d8->rows8[0][2]}), (std::vector<int>{2, 2, 1}));
  gr_del(gs);
  gr_del(g8);
  gr_del(g32);
  image_free(s8);
  image_free(d8);
  image_free(d32);
}

// Both end points are drawn, so 0 to 10 takes 11 columns, split over three rows as 3 + 5 + 3. The
// leftward line has the same runs mirrored, and the steep one has them with x and y swapped. Extra
// width grows right of a vertical line and below a horizontal one.
TEST(ImageLine, RunsOfTheExamples) {
  struct Case {
    int32_t x1, y1, x2, y2, width;
    std::vector<std::vector<int32_t>> want;  // x, y, w, h of each fill
  } cases[] = {
      {0, 0, 10, 2, 1, {{0, 0, 3, 1}, {3, 1, 5, 1}, {8, 2, 3, 1}}},
      {0, 0, 0, 0, 1, {{0, 0, 1, 1}}},
      {3, 7, 3, 2, 2, {{3, 2, 2, 6}}},     // vertical, ends ordered top first
      {9, 4, 2, 4, 3, {{2, 4, 8, 3}}},     // horizontal
      {0, 0, 2, 2, 1, {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}}},
      {10, 0, 0, 2, 1, {{8, 0, 3, 1}, {3, 1, 5, 1}, {0, 2, 3, 1}}},  // leftwards, runs contiguous
      {0, 0, 2, 10, 1, {{0, 0, 1, 3}, {1, 3, 1, 5}, {2, 8, 1, 3}}},  // steep
  };
  for (const Case &c : cases) {
    std::vector<std::vector<int32_t>> got;
    for (Rect r : line_fills(c.x1, c.y1, c.x2, c.y2, c.width)) got.push_back({r.x, r.y, r.width, r.height});
    EXPECT_EQ(got, c.want) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
  }
}

// Every run-slice line covers each step of its long axis exactly once and
// ends on both end points.
TEST(ImageLine, CoversEachColumnOrRowOnce) {
  // Shallow and steep lines, drawn in both directions; the first two are the same line from either
  // end.
  const int32_t ends[][4] = {{0, 0, 17, 5}, {17, 5, 0, 0}, {0, 5, 17, 0}, {3, 0, 0, 11},
                             {0, 0, 7, 6},  {0, 0, 6, 7},  {20, 1, 1, 8}, {0, 0, 9, 3}};
  for (const auto &e : ends) {
    Image *image = filled32(25, 25, white);
    Graphics *g = gr_new_image(image);
    g->draw_line(g, e[0], e[1], e[2], e[3]);
    // The long axis is x when the line is at least as wide as it is high. Columns are then
    // counted, otherwise rows.
    const bool shallow = std::abs(e[2] - e[0]) >= std::abs(e[3] - e[1]);
    const int32_t lo = shallow ? std::min(e[0], e[2]) : std::min(e[1], e[3]);
    const int32_t hi = shallow ? std::max(e[0], e[2]) : std::max(e[1], e[3]);
    int32_t count = 0;
    for (int32_t t = 0; t < 25; t++) {
      int32_t n = 0;
      // Black pixels across the line at step t: one between the ends, none beyond them.
      for (int32_t u = 0; u < 25; u++) n += (shallow ? image->rows32[u][t] : image->rows32[t][u]) == black;
      EXPECT_EQ(n, t >= lo && t <= hi ? 1 : 0) << "line " << e[0] << "," << e[1] << " " << e[2] << "," << e[3]
                                               << " at " << t;
      count += n;
    }
    EXPECT_EQ(count, hi - lo + 1);
    // Counting alone would accept a line shifted sideways, so the end points are checked as well.
    // The rows are indexed y first.
    EXPECT_EQ(image->rows32[e[1]][e[0]], black);
    EXPECT_EQ(image->rows32[e[3]][e[2]], black);
    gr_del(g);
    image_free(image);
  }
}

}  // namespace

// A translucent fill gives every pixel c + (p - c) * t / 256, truncated
// toward zero, byte by byte, whatever the size of the fill: a few pixels and
// a large area must agree.
TEST(ImageFill, TranslucentFillsRoundAlikeAtEverySize) {
  // The transparencies run from 1 to 254. The two ends are left out because a fill replaces at 0
  // and does nothing at 255, so this formula does not describe both.
  const Colour colours[] = {colour_trgb(1, 255, 255, 255), colour_trgb(64, 0, 128, 255), colour_trgb(127, 200, 3, 77),
                            colour_trgb(128, 255, 255, 255), colour_trgb(200, 10, 250, 0),
                            colour_trgb(254, 0, 0, 0)};
  // Areas of 1, 16, 255, 256 and 280 pixels, with odd widths among them, so that a fill working in
  // blocks would have to deal with leftovers.
  const int32_t sizes[][2] = {{1, 1}, {4, 4}, {15, 17}, {16, 16}, {40, 7}};
  // Computed from the position alone, so the old value can be worked out again after the fill has
  // replaced it.
  auto old_pixel = [](int32_t x, int32_t y) {
    return colour_trgb((x * 37 + y * 11) & 255, (x * 53 + y) & 255, (y * 71 + x * 3) & 255, (x * y * 13) & 255);
  };
  for (Colour c : colours)
    for (const auto &size : sizes) {
      Image *image = image_create(size[0], size[1], 32);
      for (int32_t y = 0; y < size[1]; y++)
        for (int32_t x = 0; x < size[0]; x++) image->rows32[y][x] = old_pixel(x, y);
      Graphics *g = gr_new_image(image);
      gr_set_colour(g, c);
      EXPECT_EQ(g->fill_rect(g, 0, 0, size[0], size[1]), 1);
      const int t = colour_t(c);
      int wrong = 0;
      std::string first;
      for (int32_t y = 0; y < size[1]; y++)
        for (int32_t x = 0; x < size[0]; x++) {
          const Colour p = old_pixel(x, y);
          Colour want = 0;
          for (int k = 0; k < 4; k++) {
            // Signed ints, because p - c can be negative and the division has to truncate toward
            // zero. With c 255, p 0 and t 1, -255 / 256 is 0 and the result 255; rounding down
            // would give 254.
            const int ck = int(c >> (8 * k)) & 255, pk = int(p >> (8 * k)) & 255;
            want |= Colour(ck + (pk - ck) * t / 256) << (8 * k);
          }
          // The counter goes up only for a wrong pixel, and the text is built only for the first.
          if (image->rows32[y][x] != want && wrong++ == 0)
            first = std::to_string(x) + "," + std::to_string(y) + ": " + rgbt(image->rows32[y][x]) + " for " +
                    rgbt(want) + " over " + rgbt(p);
        }
      EXPECT_EQ(wrong, 0) << rgbt(c) << " over " << size[0] << " x " << size[1] << ", first at " << first;
      gr_del(g);
      image_free(image);
    }
}

// 8-bit to 8-bit: a source entry with transparency below 128 is written
// through the nearest destination entry; 128 and above leave the
// destination alone. Between two images and within one.
TEST(ImageCopy, EightBitTransparencyCutIsAt128) {
  // Transparencies 127, 128, 0, 255 and 129: only the first and the third are below the cut. The
  // colours behind the others would find entries too, so an unchanged pixel shows that the copy
  // skipped it.
  const Colour src_palette[] = {colour_trgb(127, 255, 0, 0), colour_trgb(128, 0, 255, 0), colour_rgb(0, 0, 255),
                                colour_trgb(255, 255, 255, 255), colour_trgb(129, 0, 0, 0)};
  const Colour dst_palette[] = {white, colour_rgb(250, 0, 0), colour_rgb(0, 250, 0), colour_rgb(0, 0, 250)};
  Image *src = image_create(5, 1, 8);
  image_set_palette(src, 5, src_palette);
  for (int x = 0; x < 5; x++) src->rows8[0][x] = uint8_t(x);
  Image *dst = image_create(5, 1, 8);
  image_set_palette(dst, 4, dst_palette);
  // Starts at index 0, which neither written colour maps to, so a 0 afterwards means untouched.
  for (int x = 0; x < 5; x++) dst->rows8[0][x] = 0;
  Graphics *gs = gr_new_image(src), *gd = gr_new_image(dst);
  EXPECT_EQ(gd->copy_area(gd, 0, 0, gs, 0, 0, 5, 1), 1);
  EXPECT_EQ((std::vector<int>{dst->rows8[0][0], dst->rows8[0][1], dst->rows8[0][2], dst->rows8[0][3], dst->rows8[0][4]}),
            (std::vector<int>{1, 0, 3, 0, 0}))
      << "between two images";
  // Within one image that has transparent entries: columns 0 .. 4 onto 5 .. 9.
  Image *one = image_create(10, 1, 8);
  image_set_palette(one, 5, src_palette);
  // The right half starts at 2. Entry 0 is written over the first of them, entry 2 writes the same
  // 2 again, and the transparent entries 1, 3 and 4 leave theirs, which gives 0, 2, 2, 2, 2.
  for (int x = 0; x < 10; x++) one->rows8[0][x] = uint8_t(x < 5 ? x : 2);
  Graphics *go = gr_new_image(one);
  EXPECT_EQ(go->copy_area(go, 5, 0, go, 0, 0, 5, 1), 1);
  std::vector<int> right;
  for (int x = 5; x < 10; x++) right.push_back(one->rows8[0][x]);
  EXPECT_EQ(right, (std::vector<int>{0, 2, 2, 2, 2})) << "within one image";
  gr_del(gs);
  gr_del(gd);
  gr_del(go);
  image_free(src);
  image_free(dst);
  image_free(one);
}

namespace {

// Text with no characters, or none at all, draws nothing; the same text with
// characters draws.
TEST(ImageText, NoCharactersDrawNothing) {
  const Colour white = colour_rgb(255, 255, 255);
  struct Case {
    const char *text;
    int32_t length;
    bool draws;
  } cases[] = {{nullptr, 5, false}, {"abc", 0, false}, {"abc", -1, false}, {"abc", 3, true}};
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << (k.text ? k.text : "(none)") << " of length " << k.length);
    Image *image = filled32(40, 20, white);
    Graphics *g = gr_new_image(image);
    gr_set_colour(g, colour_rgb(0, 0, 0));
    g->draw_text(g, 2, 2, k.text, k.length);
    EXPECT_EQ(!changed(image, white).empty(), k.draws);
    gr_del(g);
    image_free(image);
  }
}

}  // namespace
