/*
 * Checks the rectangle arithmetic, the byte layout of colours and the palette search, none of
 * which needs a Window or an Image. Most checks run through tables of inputs and expected results,
 * with the values placed on either side of an edge or a threshold. Rectangles are half-open, and
 * the colour checks pin exact integer results, including how they round.
 */
#include <gtest/gtest.h>

#include <vector>

#include "colour.h"
#include "geometry.h"

namespace {

// Turns a Rect into a vector, which EXPECT_EQ can compare and print.
std::vector<int32_t> fields(Rect r) { return {r.x, r.y, r.width, r.height}; }

TEST(Rect, ContainsPointHasExclusiveEdges) {
  // Covers x 2 .. 5 and y 3 .. 7; x 6 and y 8 are the first values outside.
  Rect r = rect_set(2, 3, 4, 5);
  struct Case {
    int32_t x, y;
    int inside;
  } cases[] = {{2, 3, 1}, {5, 7, 1}, {6, 3, 0}, {2, 8, 0}, {1, 3, 0}, {2, 2, 0}};
  for (const Case &c : cases) EXPECT_EQ(rect_contains_point(c.x, c.y, r), c.inside) << c.x << "," << c.y;
  EXPECT_EQ(rect_contains_point(0, 0, rect_set(0, 0, 0, 5)), 0);
}

// Rectangles that only touch, or have no width, give all zeros and not a leftover corner. Both
// orders of the arguments have to agree.
TEST(Rect, Intersection) {
  struct Case {
    Rect a, b;
    std::vector<int32_t> expected;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
      {{0, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, {0, 10, 10, 10}, {0, 0, 0, 0}},
      {{-5, -5, 10, 10}, {-10, 0, 8, 2}, {-5, 0, 3, 2}},
      {{0, 0, 0, 10}, {0, 0, 10, 10}, {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(fields(rect_intersection(c.a, c.b)), c.expected);
    EXPECT_EQ(fields(rect_intersection(c.b, c.a)), c.expected);
  }
}

TEST(Rect, InsetAndCentred) {
  EXPECT_EQ(fields(rect_inset(rect_set(1, 2, 10, 20), 3)), (std::vector<int32_t>{4, 5, 4, 14}));
  EXPECT_EQ(fields(rect_inset(rect_set(1, 2, 10, 20), -1)), (std::vector<int32_t>{0, 1, 12, 22}));
  // The first rectangle lends only its size; its corner at 99 plays no part. (10 - 5) / 2 is 2.
  EXPECT_EQ(rect_centred(rect_set(99, 99, 5, 4), rect_set(0, 0, 10, 10)).x, 2);
  EXPECT_EQ(fields(rect_centred(rect_set(0, 0, 12, 4), rect_set(0, 10, 10, 10))), (std::vector<int32_t>{-1, 13, 12, 4}));
  // Truncation toward zero: (10 - 13) / 2 is -1, not -2.
  EXPECT_EQ(rect_centred(rect_set(0, 0, 13, 0), rect_set(0, 0, 10, 0)).x, -1);
}

TEST(Colour, Layout) {
  EXPECT_EQ(colour_rgb(255, 0, 0), 0x0000FF00u);
  EXPECT_EQ(colour_rgb(1, 2, 3), 0x03020100u);
  // Each part is cut to eight bits: 257 becomes 1 and -1 becomes 255.
  EXPECT_EQ(colour_rgb(256 + 1, -1, 3), colour_rgb(1, 255, 3));
  EXPECT_EQ(colour_trgb(255, 255, 255, 255), 0xFFFFFFFFu);
  EXPECT_EQ(colour_trgb(7, 1, 2, 3), 0x03020107u);
  EXPECT_EQ(colour_equal(colour_trgb(1, 2, 3, 4), colour_trgb(1, 2, 3, 4)), 1);
  EXPECT_EQ(colour_equal(colour_trgb(1, 2, 3, 4), colour_trgb(0, 2, 3, 4)), 0);
}

// Only the transparency byte decides, and 128 is the first transparent value.
TEST(Colour, TransparentFromATransparencyOf128) {
  struct Case {
    Colour c;
    bool transparent;
  } cases[] = {{colour_rgb(0, 0, 0), false},       {colour_trgb(127, 255, 255, 255), false},
               {colour_trgb(128, 0, 0, 0), true},   {colour_trgb(255, 0, 0, 0), true},
               {COLOUR_MISSING, true},              {colour_trgb(127, 128, 128, 128), false}};
  for (const Case &c : cases) EXPECT_EQ(colour_is_transparent(c.c), c.transparent) << std::hex << c.c;
}

TEST(Colour, DarkerAndGrey4) {
  // Each part loses a truncated quarter: 255 - 63 = 192, where 255 * 3 / 4 would give 191. The
  // transparency stays 9.
  EXPECT_EQ(colour_darker(colour_trgb(9, 255, 0, 4)), colour_trgb(9, 192, 0, 3));
  // The grey follows red alone: 224 with full green and blue still gives 192. The steps begin at
  // red 16, 96, 208 and 225.
  struct Case {
    int r, g, b, grey;
  } cases[] = {{225, 230, 255, 255}, {224, 255, 255, 192}, {15, 0, 15, 0}, {16, 0, 0, 96}, {95, 95, 95, 96},
               {96, 0, 0, 128},      {207, 0, 0, 128},     {208, 0, 0, 192}};
  for (const Case &c : cases)
    EXPECT_EQ(colour_grey4(colour_trgb(5, c.r, c.g, c.b)), colour_trgb(5, c.grey, c.grey, c.grey))
        << c.r << "," << c.g << "," << c.b;
}

TEST(Palette, Nearest) {
  const Colour entries[] = {colour_rgb(0, 0, 0), colour_rgb(200, 0, 0), colour_rgb(200, 0, 0), colour_rgb(0, 0, 255),
                            colour_trgb(255, 255, 255, 255)};
  Palette *p = palette_create(5, entries);
  ASSERT_EQ(p->count, 5);
  const Colour probes[] = {colour_rgb(190, 10, 0), colour_rgb(0, 0, 200), colour_trgb(255, 0, 0, 0),
                           colour_rgb(250, 250, 250), colour_rgb(3, 0, 0)};
  uint8_t out[5];
  EXPECT_EQ(palette_nearest(p, out, 5, probes), out);
  // Equal entries give the lower index; transparency plays no part; an
  // exact match ends the search (the difference 3 vanishes in the shift).
  EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{1, 3, 0, 4, 0}));
  palette_free(p);

  Palette *empty = palette_create(0, nullptr);
  palette_nearest(empty, out, 1, probes);
  // With no entry to choose, the index is 255; out[0] held 1 from the search before.
  EXPECT_EQ(out[0], 255);
  palette_free(empty);
}

}  // namespace
