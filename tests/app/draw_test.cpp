// The drawing slots on windows and controls, read back from the headless
// window: colours and exclusive-or, fills, copies and the scroll case, lines
// with the clipper, host-font text.
#include <string>
#include <vector>

#include "bitmap.h"
#include "control.h"
#include "draw_fixture.h"
#include "font.h"
#include "hostdraw_private.h"
#include "image.h"
#include "region.h"

namespace {

using Draw = DrawTest;

TEST_F(Draw, XorColourIsCombinedWithTheBase) {
  Graphics *g = gr_new_window(win_);
  gr_set_colour(g, colour_rgb(255, 0, 0));
  EXPECT_EQ(hex(host_brush_colour(g->host->brush)), "FF0000");
  gr_set_xor(g, colour_rgb(255, 255, 255));
  EXPECT_EQ(hex(host_brush_colour(g->host->brush)), "00FFFF");  // red ^ white
  EXPECT_EQ(hex(host_pen_colour(g->host->pen)), "00FFFF");
  gr_set_copy(g);
  gr_set_colour(g, colour_rgb(255, 0, 0));
  EXPECT_EQ(hex(host_brush_colour(g->host->brush)), "FF0000");
  // A palette index: the host's index colour, the Colour kept.
  gr_set_colour_index(g, 7);
  EXPECT_EQ(hex(host_brush_colour(g->host->brush)), hex(host_palette_index(7)));
  EXPECT_EQ(g->colour, colour_rgb(255, 0, 0));
  gr_del(g);
}

TEST_F(Draw, FillSkipsHalfTransparentColours) {
  Graphics *g = gr_new_window(win_);
  gr_set_colour(g, colour_trgb(128, 255, 0, 0));
  EXPECT_EQ(g->fill_rect(g, 0, 0, 10, 10), 1);
  EXPECT_EQ(pixel(5, 5), HOST_WHITE);
  gr_set_colour(g, colour_trgb(127, 255, 0, 0));
  EXPECT_EQ(g->fill_rect(g, 0, 0, 10, 10), 1);
  EXPECT_EQ(pixel(5, 5), HOST_RED);
  // Negative sizes move the corner.
  gr_set_colour(g, colour_rgb(0, 0, 0));
  g->fill_rect(g, 30, 30, -5, -5);
  EXPECT_EQ(pixel(25, 25), HOST_BLACK);
  EXPECT_EQ(pixel(29, 29), HOST_BLACK);
  EXPECT_EQ(pixel(30, 30), HOST_WHITE);
  EXPECT_EQ(pixel(24, 24), HOST_WHITE);
  gr_del(g);
}

// Every slot in exclusive-or mode, twice, leaves the window as it was; once
// over the base colour it shows the drawing colour.
TEST_F(Draw, ExclusiveOrTwiceRestoresThePixels) {
  paint(0, 0, 200, 120, colour_rgb(255, 255, 255));
  paint(20, 10, 60, 40, colour_rgb(10, 200, 30));
  paint(100, 50, 30, 30, colour_rgb(0, 0, 0));
  const std::string before = area(0, 0, 200, 120);

  Image *img = image_create(8, 8, 32);
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) img->rows32[y][x] = (x + y) % 3 ? colour_rgb(x * 30, 90, y * 30) : colour_trgb(255, 0, 0, 0);
  Bitmap *masked = bitmap_from_image(win_, img);
  Bitmap *plain = bitmap_new(win_, 8, 8);
  Graphics *pg = gr_new_bitmap(plain);
  gr_set_colour(pg, colour_rgb(200, 10, 99));
  pg->fill_rect(pg, 0, 0, 8, 8);
  Graphics *mg = gr_new_bitmap(masked);
  Font *font = font_new(app_, "DejaVu Sans", FONT_HOST, 20);
  ASSERT_NE(font, nullptr);

  Graphics *g = gr_new_window(win_);
  gr_set_font(g, font);
  gr_set_xor(g, colour_rgb(255, 255, 255));
  gr_set_colour(g, colour_rgb(255, 0, 0));
  for (int round = 0; round < 2; round++) {
    g->fill_rect(g, 10, 5, 100, 60);
    gr_set_line_width(g, 1);
    g->draw_line(g, 0, 0, 199, 119);
    g->draw_line(g, 5, 100, 150, 3);
    gr_set_line_width(g, 3);
    g->draw_line(g, 10, 110, 190, 60);
    g->copy_area(g, 120, 10, pg, 0, 0, 8, 8);
    g->copy_area(g, 140, 10, mg, 0, 0, 8, 8);
    g->draw_text(g, 60, 70, "Xor 42", 6);
    if (round == 0) {
      EXPECT_EQ(hex(pixel(15, 8)), "FF0000") << "red over the white base";
      EXPECT_NE(area(0, 0, 200, 120), before);
    }
  }
  EXPECT_EQ(area(0, 0, 200, 120), before);
  gr_del(g);
  gr_del(mg);
  gr_del(pg);
  font_release(font);
  bitmap_del(masked);
  bitmap_del(plain);
  image_free(img);
}

TEST_F(Draw, CopyWithNegativeWidthAndCutSource) {
  Bitmap *b = bitmap_new(win_, 60, 1);
  Graphics *bg = gr_new_bitmap(b);
  for (int x = 0; x < 60; x++) {
    gr_set_colour(bg, colour_rgb(x, 0, 0));
    bg->fill_rect(bg, x, 0, 1, 1);
  }
  Graphics *g = gr_new_window(win_);
  // Width -20 from 50 takes source columns 30 .. 49.
  g->copy_area(g, 0, 0, bg, 50, 0, -20, 1);
  EXPECT_EQ(hex(pixel(0, 0)), hex(host_rgb(30, 0, 0)));
  EXPECT_EQ(hex(pixel(19, 0)), hex(host_rgb(49, 0, 0)));
  EXPECT_EQ(pixel(20, 0), HOST_WHITE);
  // A source starting 5 columns left of the bitmap: the destination moves by 5.
  g->copy_area(g, 100, 5, bg, -5, 0, 10, 1);
  EXPECT_EQ(pixel(104, 5), HOST_WHITE);
  EXPECT_EQ(hex(pixel(105, 5)), hex(host_rgb(0, 0, 0)));
  EXPECT_EQ(hex(pixel(109, 5)), hex(host_rgb(4, 0, 0)));
  EXPECT_EQ(pixel(110, 5), HOST_WHITE);
  gr_del(g);
  gr_del(bg);
  bitmap_del(b);
}

// The window's redraw callback paints everything in the colour of the paint
// count; the test sees which parts were repainted.
int repaints = 0;
std::vector<Rect> repainted;
void count_redraw(Window *, Graphics *g) {
  repaints++;
  if (g->clip) repainted.push_back(g->clip->extents);
  gr_set_colour(g, colour_rgb(0, repaints, 0));
  g->fill_rect(g, 0, 0, 1000, 1000);
}

TEST_F(Draw, CopyWithinTheWindowScrollsAndRepaintsTheUncoveredStrip) {
  win_on_redraw(win_, count_redraw);
  repaints = 0;
  repainted.clear();
  Graphics *g = gr_new_window(win_);
  for (int x = 0; x < 100; x++) {
    gr_set_colour(g, colour_rgb(100 + x, 0, 50));
    g->fill_rect(g, x, 0, 1, 50);
  }
  const std::string right_part = area(100, 0, 40, 50);
  EXPECT_EQ(g->copy_area(g, 10, 0, g, 0, 0, 90, 50), 1);
  gr_del(g);
  // Moved: column x now holds what column x - 10 held.
  for (int x = 10; x < 100; x++) ASSERT_EQ(hex(pixel(x, 20)), hex(host_rgb(100 + x - 10, 0, 50))) << x;
  // The uncovered 10-pixel strip was repainted, and nothing else.
  ASSERT_EQ(repaints, 1);
  ASSERT_EQ(repainted.size(), 1u);
  EXPECT_EQ((std::vector<int>{repainted[0].x, repainted[0].y, repainted[0].width, repainted[0].height}),
            (std::vector<int>{0, 0, 10, 50}));
  for (int x = 0; x < 10; x++) EXPECT_EQ(hex(pixel(x, 20)), hex(host_rgb(0, 1, 0))) << x;
  EXPECT_EQ(area(100, 0, 40, 50), right_part);
  EXPECT_EQ(pixel(5, 60), HOST_WHITE);
  win_on_redraw(win_, nullptr);
}

TEST_F(Draw, ControlGraphicsDrawsAtTheControlClippedToIt) {
  Control *under = control_create(win_, 20, 30, 100, 60);
  Control *c = control_create(win_, 30, 40, 50, 30);  // newer: in front
  Control *top = control_create(win_, 60, 40, 40, 40);  // covers c's right part
  (void)under;
  Graphics *g = gr_new_control(c);
  EXPECT_EQ(g->origin_x, 30);
  EXPECT_EQ(g->origin_y, 40);
  gr_set_colour(g, colour_rgb(255, 0, 0));
  g->fill_rect(g, 0, 0, 1000, 1000);
  gr_del(g);
  EXPECT_EQ(pixel(30, 40), HOST_RED);
  EXPECT_EQ(pixel(59, 69), HOST_RED);
  EXPECT_NE(pixel(60, 40), HOST_RED);  // under the opaque control in front
  EXPECT_NE(pixel(29, 40), HOST_RED);
  EXPECT_NE(pixel(30, 70), HOST_RED);
  (void)top;
  // The Window's own Graphics leaves opaque controls alone.
  g = gr_new_window(win_);
  gr_set_colour(g, colour_rgb(0, 0, 0));
  g->fill_rect(g, 0, 0, 200, 120);
  gr_del(g);
  EXPECT_EQ(pixel(5, 5), HOST_BLACK);
  EXPECT_EQ(pixel(30, 40), HOST_RED);
}

TEST_F(Draw, ClipperKeepsTheEndsOnTheLinesPixels) {
  struct Case {
    Rect clip;
    int32_t x1, y1, x2, y2;
    int visible;
    std::vector<int32_t> want;
  } cases[] = {
      {{0, 0, 5, 5}, 0, 0, 9, 3, 1, {0, 0, 4, 1}},     // floor((2*4*3 + 9) / 18) = 1
      {{0, 0, 5, 5}, 9, 3, 0, 0, 1, {4, 1, 0, 0}},     // the same reversed keeps its order
      {{0, 0, 5, 5}, 6, 0, 9, 3, 0, {}},               // wholly right of it
      {{2, 2, 1, 1}, 2, 2, 2, 2, 1, {2, 2, 2, 2}},     // one point inside
      {{0, 0, 10, 3}, 0, 0, 20, 10, 1, {0, 0, 4, 2}},  // leaves through the bottom: the last pixel of row 2
      {{0, 2, 10, 10}, 0, 0, 20, 10, 1, {3, 2, 9, 5}}, // enters through the top at its first pixel of row 2
  };
  for (const Case &c : cases) {
    int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    const int got = hostdraw_clip_line(c.clip, &x1, &y1, &x2, &y2);
    EXPECT_EQ(got, c.visible) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    if (got && c.visible) {
      EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), c.want);
    }
  }
}

// A clipped line draws exactly the pixels of the unclipped line that lie in
// the clip, across several clip rectangles.
TEST_F(Draw, ClippedLinesDrawThePixelsOfTheWholeLine) {
  const int32_t lines[][4] = {{0, 0, 150, 60}, {150, 0, 3, 100}, {10, 5, 40, 110}, {190, 100, 20, 90}};
  for (const auto &l : lines) {
    paint(0, 0, 200, 120, colour_rgb(255, 255, 255));
    Graphics *g = gr_new_window(win_);
    g->draw_line(g, l[0], l[1], l[2], l[3]);
    std::vector<std::string> whole;
    for (int y = 0; y < 120; y++)
      for (int x = 0; x < 200; x++)
        if (pixel(x, y) == HOST_BLACK && ((x >= 20 && x < 70 && y >= 10 && y < 50) || (x >= 90 && y >= 60)))
          whole.push_back(std::to_string(x) + "," + std::to_string(y));
    paint(0, 0, 200, 120, colour_rgb(255, 255, 255));
    Region *r = region_create_rect(20, 10, 50, 40);
    region_union_rect(r, 90, 60, 200, 200, r);
    gr_set_clip_region(g, r);
    region_free(r);
    gr_set_colour(g, colour_rgb(0, 0, 0));
    g->draw_line(g, l[0], l[1], l[2], l[3]);
    std::vector<std::string> clipped;
    for (int y = 0; y < 120; y++)
      for (int x = 0; x < 200; x++)
        if (pixel(x, y) == HOST_BLACK) clipped.push_back(std::to_string(x) + "," + std::to_string(y));
    EXPECT_EQ(clipped, whole) << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
    gr_del(g);
  }
}

TEST_F(Draw, ThickDiagonalIsOneLinePerOffset) {
  Graphics *g = gr_new_window(win_);
  gr_set_line_width(g, 3);
  g->draw_line(g, 10, 10, 60, 30);  // mostly horizontal: copies below
  g->draw_line(g, 100, 10, 120, 60);  // mostly vertical: copies to the right
  gr_del(g);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(pixel(10, 10 + i), HOST_BLACK);
    EXPECT_EQ(pixel(60, 30 + i), HOST_BLACK);
    EXPECT_EQ(pixel(100 + i, 10), HOST_BLACK);
    EXPECT_EQ(pixel(120 + i, 60), HOST_BLACK);
  }
  EXPECT_EQ(pixel(10, 13), HOST_WHITE);
  EXPECT_EQ(pixel(103, 10), HOST_WHITE);
  for (int x = 10; x <= 60; x++) {
    int n = 0;
    for (int y = 0; y < 50; y++) n += pixel(x, y) == HOST_BLACK;
    EXPECT_EQ(n, 3) << x;
  }
}

TEST_F(Draw, HostFontText) {
  Font *font = font_new(app_, "DejaVu Sans", FONT_HOST, 20);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font_size(font), 20);
  EXPECT_GT(font_text_width(font, "Hello", 5), 20);
  Graphics *g = gr_new_window(win_);
  gr_set_font(g, font);
  gr_set_colour(g, colour_rgb(0, 0, 255));
  EXPECT_EQ(g->draw_text(g, 10, 10, "Hello", 5), 1);
  int ink = 0;
  for (int y = 10; y < 30; y++)
    for (int x = 10; x < 80; x++) ink += pixel(x, y) == 0x0000FF;
  EXPECT_GT(ink, 30);
  for (int x = 0; x < 200; x++) EXPECT_EQ(pixel(x, 31), HOST_WHITE) << x;
  // Right-to-left text starting at the clip's left edge draws nothing.
  const std::string before = area(0, 40, 200, 30);
  gr_set_clip_rect(g, 50, 40, 100, 30);
  gr_set_text_flags(g, GR_TEXT_RTL);
  EXPECT_EQ(g->draw_text(g, 50, 45, "Hello", 5), 1);
  EXPECT_EQ(area(0, 40, 200, 30), before);
  // Right-to-left from x = 150 ends there.
  g->draw_text(g, 150, 45, "Hello", 5);
  int right_of_end = 0;
  for (int y = 45; y < 65; y++)
    for (int x = 150; x < 200; x++) right_of_end += pixel(x, y) != HOST_WHITE;
  EXPECT_EQ(right_of_end, 0);
  EXPECT_NE(area(0, 40, 200, 30), before);
  gr_del(g);
  font_release(font);
  // The font cache shares equal requests.
  Font *a = font_new(app_, "SERIF", FONT_BOLD, 18);
  Font *b = font_new(app_, "SERIF", FONT_BOLD, 18);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->refs, 2);
  font_release(b);
  font_release(a);
}

}  // namespace

namespace {

TEST_F(Draw, ImageSourceIsStampedThroughATemporaryBitmap) {
  Image *img = image_create(4, 1, 32);
  img->rows32[0][0] = colour_rgb(255, 0, 0);
  img->rows32[0][1] = colour_trgb(255, 0, 0, 0);  // transparent
  img->rows32[0][2] = colour_trgb(127, 0, 255, 0);  // still opaque
  img->rows32[0][3] = colour_trgb(128, 0, 0, 255);  // transparent
  paint(0, 0, 10, 10, colour_rgb(1, 2, 3));
  Graphics *src = gr_new_image(img);
  Graphics *g = gr_new_window(win_);
  EXPECT_EQ(g->copy_area(g, 2, 2, src, 0, 0, 4, 1), 1);
  EXPECT_EQ((std::vector<std::string>{hex(pixel(2, 2)), hex(pixel(3, 2)), hex(pixel(4, 2)), hex(pixel(5, 2))}),
            (std::vector<std::string>{"FF0000", "010203", "00FF00", "010203"}));
  gr_del(g);
  gr_del(src);
  image_free(img);
}

// Host-font text on Images: ink in the plain colour (no blending), both depths.
TEST_F(Draw, HostFontTextOnImages) {
  Font *font = font_new(app_, "DejaVu Sans", FONT_HOST | FONT_BOLD, 24);
  ASSERT_NE(font, nullptr);
  const Colour palette[] = {colour_rgb(255, 255, 255), colour_rgb(0, 0, 0), colour_rgb(0, 0, 200)};
  for (int depth : {32, 8}) {
    Image *img = image_create(60, 30, depth);
    if (depth == 8) image_set_palette(img, 3, palette);
    Graphics *g = gr_new_image(img);
    gr_set_colour(g, colour_rgb(255, 255, 255));
    g->fill_rect(g, 0, 0, 60, 30);
    gr_set_font(g, font);
    gr_set_colour(g, colour_rgb(0, 0, 210));
    gr_set_clip_rect(g, 0, 0, 30, 30);
    EXPECT_EQ(g->draw_text(g, 2, 2, "WW", 2), 1);
    int ink = 0, other = 0, outside = 0;
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 60; x++) {
        const Colour c = image_pixel(img, x, y);
        if (c == colour_rgb(255, 255, 255)) continue;
        if (x >= 30) outside++;
        (c == (depth == 8 ? colour_rgb(0, 0, 200) : colour_rgb(0, 0, 210)) ? ink : other)++;
      }
    EXPECT_GT(ink, 40) << depth;
    EXPECT_EQ(other, 0) << depth;
    EXPECT_EQ(outside, 0) << depth;
    gr_del(g);
    image_free(img);
  }
  font_release(font);
}

TEST_F(Draw, PointSizesFollowTheScreen) {
  Font *f = font_new(nullptr, "DejaVu Sans", FONT_HOST, -12);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->size, 16);  // 12 * 100 / 72 without an App
  font_release(f);
  app_->screen.height = 600;
  app_->screen_mm.height = 203;
  f = font_new(app_, "DejaVu Sans", FONT_HOST, -12);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->size, 12);  // 12 * 600 * 254 / 203 / 720
  EXPECT_EQ(app_->font_count, 1);
  font_release(f);
  EXPECT_EQ(app_->font_count, 0);
}

}  // namespace

namespace {

// A copy inside one window or one Bitmap under a clip of several bands and
// of several rectangles in a band moves every pixel of the clipped
// destination from where it was before the copy, whichever way it goes.
TEST_F(Draw, CopyWithinOnePictureUnderABandedClip) {
  Image *img = image_create(100, 60, 32);
  for (int y = 0; y < 60; y++)
    for (int x = 0; x < 100; x++) img->rows32[y][x] = colour_rgb(x, y, 50);
  Bitmap *picture = bitmap_from_image(win_, img);
  Region *clip = region_create_rect(0, 0, 40, 20);
  region_union_rect(clip, 50, 0, 50, 20, clip);
  region_union_rect(clip, 0, 20, 100, 40, clip);
  const int moves[][2] = {{3, 5}, {-3, 5}, {3, -5}, {-3, -5}, {4, 0}, {-4, 0}, {0, 6}, {0, -6}};
  for (const auto &m : moves) {
    for (int on_bitmap = 0; on_bitmap < 2; on_bitmap++) {
      Bitmap *b = bitmap_from_image(win_, img);
      Graphics *g = on_bitmap ? gr_new_bitmap(b) : gr_new_window(win_);
      if (!on_bitmap) {
        Graphics *p = gr_new_bitmap(picture);
        g->copy_area(g, 0, 0, p, 0, 0, 100, 60);
        gr_del(p);
      }
      gr_set_clip_region(g, clip);
      EXPECT_EQ(g->copy_area(g, m[0], m[1], g, 0, 0, 100, 60), 1);
      host_device dev = host_memory_device(host_device{});
      host_select_picture(dev, b->host_part.picture);
      for (int y = 0; y < 60; y++)
        for (int x = 0; x < 100; x++) {
          const int sx = x - m[0], sy = y - m[1];
          if (!region_contains_point(x, y, clip) || sx < 0 || sy < 0 || sx >= 100 || sy >= 60) continue;
          const host_colour got = on_bitmap ? host_get_pixel(dev, x, y) : pixel(x, y);
          ASSERT_EQ(hex(got), hex(host_rgb(sx, sy, 50)))
              << (on_bitmap ? "bitmap" : "window") << " move " << m[0] << "," << m[1] << " at " << x << "," << y;
        }
      host_select_picture(dev, host_picture{});
      host_delete_device(dev);
      gr_del(g);
      bitmap_del(b);
    }
  }
  region_free(clip);
  bitmap_del(picture);
  image_free(img);
}

}  // namespace
