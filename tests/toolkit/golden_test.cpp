// Golden pictures: shapes and a page of laid-out text drawn on Images and
// compared with the PNG files in golden/. With KR_GOLDEN_WRITE set to a
// folder the pictures are written there instead (the "golden" build target
// rewrites the committed ones).
#include "portable.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "font.h"
#include "graphics.h"
#include "image.h"
#include "image_read.h"
#include "imagedraw.h"
#include "png_write.h"
#include "shapes.h"
#include "text.h"

namespace {

// Packs the picture row by row from row 0, three bytes a pixel in the order red, green, blue. A
// colour's transparency is not written, which is why check_golden compares only these three.
bool write_png(const std::string &path, const Image *im) {
  std::vector<uint8_t> rgb;
  // The factors are widened before they are multiplied, so the product is not formed in 32-bit
  // signed arithmetic. A 320 x 200 picture reserves 192000 bytes.
  rgb.reserve(size_t(im->width) * size_t(im->height) * 3);
  for (int32_t y = 0; y < im->height; y++)
    for (int32_t x = 0; x < im->width; x++) {
      const Colour c = image_pixel(im, x, y);
      rgb.insert(rgb.end(), {uint8_t(colour_r(c)), uint8_t(colour_g(c)), uint8_t(colour_b(c))});
    }
  return png_write_file(path, im->width, im->height, rgb);
}

// Writes the picture when rebuilding, else compares it with the golden file
// (red, green and blue of every pixel).
void check_golden(const Image *im, const char *name) {
  // Asked first, so that a rebuild works when the golden file does not exist yet. The ASSERT
  // macros return from this function only: the calling test goes on and still frees its picture.
  if (const char *dir = std::getenv("KR_GOLDEN_WRITE")) {
    ASSERT_TRUE(write_png(std::string(dir) + "/" + name, im)) << dir << "/" << name;
    return;
  }
  const std::string path = std::string(KR_GOLDEN_DIR) + "/" + name;
  Image *want = image_read_file(path.c_str(), 32);
  ASSERT_NE(want, nullptr) << path;
  // Both sizes must agree before the loop below, which uses one pair of coordinates to read both
  // pictures.
  ASSERT_EQ(want->width, im->width);
  ASSERT_EQ(want->height, im->height);
  int differ = 0;
  std::string first;
  for (int32_t y = 0; y < im->height; y++)
    for (int32_t x = 0; x < im->width; x++) {
      const Colour a = image_pixel(im, x, y), b = image_pixel(want, x, y);
      if (colour_r(a) == colour_r(b) && colour_g(a) == colour_g(b) && colour_b(a) == colour_b(b)) continue;
      // The count is still 0 only at the first mismatch, so `first` keeps the topmost differing
      // pixel, leftmost in its row. One message then covers the whole picture instead of one for
      // each pixel.
      if (differ++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    }
  EXPECT_EQ(differ, 0) << name << ": pixels differ from " << path << ", first at " << first
                       << " (rebuild with the golden target after checking the new picture)";
  image_free(want);
}

// Sets every pixel itself, so no golden picture depends on what a new image holds. The caller
// frees the result with image_free.
Image *canvas(int32_t w, int32_t h, Colour background) {
  Image *im = image_create(w, h, 32);
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) im->rows32[y][x] = background;
  return im;
}

// A 12 x 8 palette picture: a red house on green with a transparent sky.
Image *house() {
  static const char *rows[] = {
      "....##......", "...####.....", "..######....", ".########...",
      "..#oo#o#....", "..#oo###....", "ggggggggggg.", "gggggggggggg",
  };
  // The order here is the index order used in the loop below: 0 sky, 1 red, 2 yellow, 3 green. The
  // first row, "....##......", becomes four 0s, two 1s and six 0s.
  const Colour palette[] = {colour_trgb(255, 255, 255, 255), colour_rgb(200, 40, 30),
                            colour_rgb(250, 220, 60), colour_rgb(40, 160, 60)};
  Image *im = image_create(12, 8, 8);
  image_set_palette(im, 4, palette);
  for (int32_t y = 0; y < 8; y++)
    for (int32_t x = 0; x < 12; x++) {
      const char c = rows[y][x];
      im->rows8[y][x] = uint8_t(c == '#' ? 1 : c == 'o' ? 2 : c == 'g' ? 3 : 0);
    }
  return im;
}

// Colour and line width stay set in the Graphics from one call to the next, so moving or adding a
// setting also changes the shapes drawn after it.
TEST(Golden, Shapes) {
  Image *im = canvas(320, 200, colour_rgb(255, 255, 255));
  Graphics *g = gr_new_image(im);
  // Outlines and bevels.
  gr_set_colour(g, colour_rgb(0, 0, 0));
  gr_frame_rect(g, 4, 4, 40, 24);
  gr_set_line_width(g, 3);
  gr_set_colour(g, colour_rgb(0, 0, 160));
  gr_frame_rect(g, 50, 4, 40, 24);
  gr_set_colour(g, colour_rgb(192, 192, 192));
  // This ground spans x 96 to 156 and y 4 to 28, leaving 4 pixels around and between the two
  // bevels, which swap the same two colours.
  g->fill_rect(g, 96, 4, 60, 24);
  gr_set_line_width(g, 2);
  gr_bevel(g, 100, 8, 24, 16, colour_rgb(255, 255, 255), colour_rgb(96, 96, 96));
  gr_bevel(g, 128, 8, 24, 16, colour_rgb(96, 96, 96), colour_rgb(255, 255, 255));
  // Filled ellipses from tiny to round.
  gr_set_colour(g, colour_rgb(200, 30, 30));
  gr_fill_ellipse(g, 164, 4, 3, 3);
  gr_fill_ellipse(g, 172, 4, 10, 6);
  gr_fill_ellipse(g, 186, 4, 31, 17);
  gr_fill_ellipse(g, 222, 4, 40, 40);
  gr_fill_ellipse(g, 268, 4, 48, 24);
  // Rings of three thicknesses.
  gr_set_colour(g, colour_rgb(0, 120, 0));
  // The rings flatten as their lines thicken: t = 1 gives 48 x 48 at x 4, t = 4 gives 48 x 24 at x
  // 160.
  for (int32_t t = 1; t <= 4; t++) {
    gr_set_line_width(g, t);
    gr_frame_ellipse(g, 4 + (t - 1) * 52, 50, 48, 48 - 8 * (t - 1));
  }
  gr_set_line_width(g, 2);
  gr_frame_ellipse(g, 214, 50, 100, 30);
  // Polygons: a triangle, a diamond, a star (even-odd) and a cup.
  gr_set_colour(g, colour_rgb(120, 0, 160));
  const Point tri[] = {{4, 110}, {54, 110}, {4, 160}};
  gr_fill_polygon(g, tri, 3);
  const Point diamond[] = {{84, 108}, {64, 130}, {84, 152}, {104, 130}};
  gr_fill_polygon(g, diamond, 4);
  // The corners are listed so that the edges cross. The middle is enclosed twice, and the even-odd
  // rule leaves it unfilled.
  const Point star[] = {{140, 104}, {156, 152}, {114, 122}, {166, 122}, {124, 152}};
  gr_fill_polygon(g, star, 5);
  // A concave outline: a row at y 120 crosses four edges and fills two separate spans, x 176 to
  // 184 and 204 to 212.
  const Point cup[] = {{176, 108}, {184, 108}, {184, 136}, {204, 136}, {204, 108}, {212, 108}, {212, 152}, {176, 152}};
  gr_fill_polygon(g, cup, 8);
  // An image plain, scaled, darkened and greyed.
  Image *pic = house();
  gr_draw_image(g, 222, 104, 12, 8, pic, 0, 0, 12, 8);
  gr_draw_image(g, 240, 104, 36, 24, pic, 0, 0, 12, 8);
  gr_draw_image_darker(g, 282, 104, 24, 16, pic, 0, 0, 12, 8);
  gr_draw_image_grey(g, 222, 134, 36, 24, pic, 0, 0, 12, 8);
  // Only part of the house, the 6 x 6 pixels from column 4 of row 0, enlarged eight times.
  gr_draw_image(g, 262, 134, 48, 48, pic, 4, 0, 6, 6);
  image_free(pic);
  // A line of each slope for scale.
  gr_set_colour(g, colour_rgb(0, 0, 0));
  gr_set_line_width(g, 1);
  g->draw_line(g, 4, 190, 316, 170);
  gr_del(g);
  check_golden(im, "shapes.png");
  image_free(im);
}

TEST(Golden, TextPage) {
  const char *home = std::getenv("HOME");
  // Copied because changing the variable may invalidate the pointer getenv returned.
  const std::string saved = home ? home : "";
  test_setenv("HOME", KR_TEST_FONTS);
  Font *font = font_new(nullptr, "krtest", 0, 16);
  ASSERT_NE(font, nullptr);
  // The golden page was drawn with a bitmap font. Another style stops the test here, with a
  // clearer cause than a page of differing pixels.
  ASSERT_EQ(font->style, FONT_BITMAP);
  Image *im = canvas(400, 320, colour_rgb(255, 255, 255));
  Graphics *g = gr_new_image(im);
  gr_set_font(g, font);
  struct Box {
    int32_t x, y, w, h;
    uint32_t flags;
    Colour colour;
    const char *text;
  } boxes[] = {
      {4, 4, 190, 100, TEXT_LEFT | TEXT_TOP, colour_rgb(0, 0, 0),
       "Humania fires first. The strike is shown cell by cell, with blast, smoke and a mushroom cloud."},
      {206, 4, 190, 100, TEXT_JUSTIFY, colour_rgb(0, 0, 140),
       "Justified: the inner spaces of every line but the last stretch so that the lines fill the box."},
      {4, 110, 120, 60, TEXT_CENTRE | TEXT_MIDDLE, colour_rgb(150, 0, 0), "Centred\nboth ways"},
      {130, 110, 120, 60, TEXT_RIGHT | TEXT_BOTTOM, colour_rgb(0, 110, 0), "Right and\nat the bottom"},
      {256, 110, 140, 100, TEXT_SPREAD, colour_rgb(90, 0, 120), "Spread\nover the\nheight"},
      {4, 176, 246, 34, TEXT_LEFT, colour_rgb(0, 0, 0), "Tabs:\tto column 8,\tthen to 24"},
      {4, 216, 190, 40, TEXT_RTL | TEXT_RIGHT, colour_rgb(0, 80, 160), "Right to left, right edge"},
      {206, 216, 190, 40, TEXT_LEFT, colour_rgb(0, 0, 0), "Missing: \xe3\x81\x81\xe3\x81\x82 boxes"},
      {4, 262, 392, 20, TEXT_LEFT, colour_rgb(160, 80, 0),
       "A line that is far too long for its box is cut where the box ends, and clipped."},
      {4, 288, 392, 28, TEXT_CENTRE, colour_rgb(0, 0, 0), "Accents: \xc3\xa9t\xc3\xa9, na\xc3\xafve, \xc3\x85ngstr\xc3\xb6m"},
  };
  for (const Box &b : boxes) {
    gr_set_colour(g, colour_rgb(200, 200, 200));
    // Starts one pixel outside the box on each side: the box at 4,4 of 190 x 100 is framed from
    // 3,3 with 192 x 102.
    gr_frame_rect(g, b.x - 1, b.y - 1, b.w + 2, b.h + 2);
    gr_set_colour(g, b.colour);
    // The length is in bytes, not characters: the three characters of "\xc3\xa9t\xc3\xa9" count as
    // 5.
    gr_text_in_rect(g, b.x, b.y, b.w, b.h, b.flags, b.text, int32_t(std::strlen(b.text)));
  }
  gr_del(g);
  font_release(font);
  check_golden(im, "text.png");
  image_free(im);
  // The environment belongs to the whole process, so the test folder must not stay in HOME for
  // tests that run later.
  test_setenv("HOME", saved.c_str());
}

}  // namespace
