// Bitmaps: creation, masks from Images, the sprite stamp, and mask upkeep
// by fills, copies and text, read back from the host's pictures and the
// headless window.
#include "bitmap.h"

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "font.h"
#include "image.h"

namespace {

const Colour clear = colour_trgb(255, 255, 255, 255);

// The pixels of a host picture as hex strings, row by row; one-bit
// pictures read as 000000 (0) and FFFFFF (1).
std::string picture(host_picture pic) {
  int w = 0, h = 0, bits = 0;
  if (!host_picture_info(pic, &w, &h, &bits)) return "none";
  host_device dev = host_memory_device(host_device{});
  host_select_picture(dev, pic);
  std::string s;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) s += hex(host_get_pixel(dev, x, y)) + " ";
    s += "\n";
  }
  host_select_picture(dev, host_picture{});
  host_delete_device(dev);
  return s;
}

// Rows of a picture given as characters: '.' for 000000, '#' for FFFFFF.
std::string bits(const std::vector<std::string> &rows) {
  std::string s;
  for (const std::string &r : rows) {
    for (char c : r) s += c == '#' ? "FFFFFF " : "000000 ";
    s += "\n";
  }
  return s;
}

Image *image32(int w, int h, Colour c) {
  Image *img = image_create(w, h, 32);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) img->rows32[y][x] = c;
  return img;
}

// A 6 x 6 picture: a 4 x 4 blue square at (1, 1), transparent around it.
Image *sprite() {
  Image *img = image32(6, 6, clear);
  for (int y = 1; y < 5; y++)
    for (int x = 1; x < 5; x++) img->rows32[y][x] = colour_rgb(0, 0, 255);
  return img;
}

class BitmapTest : public DrawTest {
 protected:
  // What stamping the Bitmap onto red shows, as rows of 'r' (window) and
  // 'k' (black from the bitmap).
  std::vector<std::string> stamped(Bitmap *b) {
    paint(0, 0, 50, 50, colour_rgb(255, 0, 0));
    Graphics *g = gr_new_window(win_);
    Graphics *src = gr_new_bitmap(b);
    g->copy_area(g, 0, 0, src, 0, 0, b->rect.width, b->rect.height);
    gr_del(src);
    gr_del(g);
    std::vector<std::string> rows;
    for (int y = 0; y < b->rect.height; y++) {
      std::string r;
      for (int x = 0; x < b->rect.width; x++) {
        const host_colour c = pixel(x, y);
        r += c == HOST_RED ? 'r' : c == HOST_BLACK ? 'k' : '?';
      }
      rows.push_back(r);
    }
    return rows;
  }
};

TEST_F(BitmapTest, NewIsTransparentAndEmptySizesDrawNothing) {
  Bitmap *b = bitmap_new(win_, 3, 2);
  EXPECT_EQ(picture(b->host_part.picture), bits({"...", "..."}));
  EXPECT_EQ(picture(b->host_part.mask), bits({"###", "###"}));
  bitmap_del(b);

  b = bitmap_new(win_, 0, 5);
  Rect r = bitmap_area(b);
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(picture(b->host_part.picture), bits({"."}));
  Graphics *src = gr_new_bitmap(b);
  Graphics *dst = gr_new_window(win_);
  const std::string before = area(0, 0, 4, 4);
  EXPECT_EQ(dst->copy_area(dst, 0, 0, src, 0, 0, 4, 4), 1);
  EXPECT_EQ(area(0, 0, 4, 4), before);
  gr_del(dst);
  gr_del(src);
  bitmap_del(b);
}

TEST_F(BitmapTest, MaskOnlyForTransparentPixels) {
  Image *img = image32(3, 2, colour_rgb(10, 20, 30));
  Bitmap *b = bitmap_from_image(win_, img);
  EXPECT_EQ(b->host_part.mask, host_picture{});
  EXPECT_EQ(picture(b->host_part.picture), "0A141E 0A141E 0A141E \n0A141E 0A141E 0A141E \n");
  bitmap_del(b);

  // One pixel at transparency 128: black under a set mask bit. 127 is opaque.
  img->rows32[1][2] = colour_trgb(128, 200, 100, 50);
  img->rows32[0][0] = colour_trgb(127, 200, 100, 50);
  b = bitmap_from_image(win_, img);
  EXPECT_EQ(picture(b->host_part.mask), bits({"...", "..#"}));
  EXPECT_EQ(picture(b->host_part.picture), "C86432 0A141E 0A141E \n0A141E 0A141E 000000 \n");
  bitmap_del(b);
  image_free(img);
}

TEST_F(BitmapTest, EightBitImagesGoThroughTheirPalette) {
  const Colour palette[] = {colour_rgb(255, 0, 0), clear, colour_rgb(0, 255, 0)};
  Image *img = image_create(17, 2, 8);  // 17 columns: rows padded on both sides
  image_set_palette(img, 3, palette);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 17; x++) img->rows8[y][x] = uint8_t((x + y) % 3);
  Bitmap *b = bitmap_from_image(win_, img);
  ASSERT_NE(b->host_part.mask, host_picture{});
  host_device dev = host_memory_device(host_device{});
  host_select_picture(dev, b->host_part.picture);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 17; x++) {
      const host_colour want[] = {HOST_RED, HOST_BLACK, 0x00FF00};
      EXPECT_EQ(hex(host_get_pixel(dev, x, y)), hex(want[(x + y) % 3])) << x << "," << y;
    }
  host_select_picture(dev, b->host_part.mask);
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 17; x++)
      EXPECT_EQ(host_get_pixel(dev, x, y), (x + y) % 3 == 1 ? HOST_WHITE : HOST_BLACK) << x << "," << y;
  host_select_picture(dev, host_picture{});
  host_delete_device(dev);
  bitmap_del(b);
  image_free(img);
}

TEST_F(BitmapTest, SpriteStampLeavesTheWindowWhereTransparent) {
  paint(0, 0, 20, 20, colour_rgb(255, 0, 0));
  Image *img = sprite();
  Bitmap *b = bitmap_from_image(win_, img);
  Graphics *src = gr_new_bitmap(b);
  Graphics *dst = gr_new_window(win_);
  EXPECT_EQ(dst->copy_area(dst, 5, 5, src, 0, 0, 6, 6), 1);
  for (int y = 4; y < 12; y++)
    for (int x = 4; x < 12; x++) {
      const bool inside = x >= 6 && x < 10 && y >= 6 && y < 10;
      EXPECT_EQ(hex(pixel(x, y)), hex(inside ? 0x0000FF : HOST_RED)) << x << "," << y;
    }
  gr_del(dst);
  gr_del(src);
  bitmap_del(b);
  image_free(img);
}

TEST_F(BitmapTest, WholeFillDeletesTheMaskPartialFillKeepsIt) {
  Bitmap *b = bitmap_new(win_, 4, 3);
  Graphics *g = gr_new_bitmap(b);
  // All but the last pixel: the mask stays with that pixel transparent.
  g->fill_rect(g, 0, 0, 4, 2);
  g->fill_rect(g, 0, 2, 3, 1);
  ASSERT_NE(b->host_part.mask, host_picture{});
  EXPECT_EQ(stamped(b), (std::vector<std::string>{"kkkk", "kkkk", "kkkr"}));
  // One fill of all of it: opaque for good.
  g->fill_rect(g, 0, 0, 4, 3);
  EXPECT_EQ(b->host_part.mask, host_picture{});
  EXPECT_EQ(stamped(b), (std::vector<std::string>{"kkkk", "kkkk", "kkkk"}));
  gr_del(g);

  // A whole fill under a clip keeps the mask.
  Bitmap *c = bitmap_new(win_, 4, 3);
  g = gr_new_bitmap(c);
  gr_set_clip_rect(g, 0, 0, 4, 3);
  g->fill_rect(g, 0, 0, 4, 3);
  EXPECT_NE(c->host_part.mask, host_picture{});
  gr_del(g);
  bitmap_del(c);
  bitmap_del(b);
}

TEST_F(BitmapTest, CopiesAndTextMakeTheTouchedAreaOpaque) {
  Image *img = sprite();
  Bitmap *spr = bitmap_from_image(win_, img);
  Bitmap *b = bitmap_new(win_, 6, 6);
  Graphics *g = gr_new_bitmap(b);
  Graphics *s = gr_new_bitmap(spr);
  // A masked source: only its opaque pixels become opaque (M = M AND mask).
  g->copy_area(g, 0, 0, s, 0, 0, 6, 6);
  std::vector<std::string> want = {"rrrrrr", "r????r", "r????r", "r????r", "r????r", "rrrrrr"};
  std::vector<std::string> got = stamped(b);
  for (int y = 1; y < 5; y++)
    for (int x = 1; x < 5; x++) EXPECT_EQ(pixel(x, y), 0x0000FFu);
  for (auto &row : got)
    for (char &ch : row)
      if (ch != 'r') ch = '?';
  EXPECT_EQ(got, want);
  // An opaque source over all of it deletes the mask.
  Bitmap *solid = bitmap_new(win_, 6, 6);
  Graphics *sg = gr_new_bitmap(solid);
  sg->fill_rect(sg, 0, 0, 6, 6);
  g->copy_area(g, 0, 0, sg, 0, 0, 6, 6);
  EXPECT_EQ(b->host_part.mask, host_picture{});
  gr_del(sg);
  bitmap_del(solid);
  gr_del(s);
  gr_del(g);
  bitmap_del(b);
  bitmap_del(spr);
  image_free(img);

  // Text: the ink becomes opaque, the rest stays transparent.
  Bitmap *t = bitmap_new(win_, 40, 20);
  g = gr_new_bitmap(t);
  Font *f = font_new(app_, "DejaVu Sans", FONT_HOST | FONT_BOLD, 18);
  ASSERT_NE(f, nullptr);
  gr_set_font(g, f);
  gr_set_colour(g, colour_rgb(0, 0, 0));
  EXPECT_EQ(g->draw_text(g, 2, 0, "HI", 2), 1);
  gr_del(g);
  got = stamped(t);
  int ink = 0, red = 0;
  for (const auto &row : got)
    for (char ch : row) (ch == 'k' ? ink : red)++;
  EXPECT_GT(ink, 40);
  EXPECT_GT(red, 400);
  EXPECT_EQ(got[10][0], 'r');  // left of the text
  EXPECT_EQ(got[10][39], 'r');  // right of it
  font_release(f);
  bitmap_del(t);
}

TEST_F(BitmapTest, ExclusiveOrOnABitmapTwiceRestoresItAndMakesItOpaque) {
  Image *img = sprite();
  Bitmap *spr = bitmap_from_image(win_, img);
  Bitmap *b = bitmap_new(win_, 6, 6);
  Graphics *g = gr_new_bitmap(b);
  gr_set_colour(g, colour_rgb(0, 200, 0));
  g->fill_rect(g, 0, 0, 6, 3);  // the top half opaque green, the rest transparent
  const std::string before = picture(b->host_part.picture);
  Graphics *s = gr_new_bitmap(spr);
  gr_set_xor(g, colour_rgb(255, 255, 255));
  gr_set_colour(g, colour_rgb(255, 0, 0));
  for (int round = 0; round < 2; round++) {
    g->copy_area(g, 0, 0, s, 0, 0, 6, 6);  // masked source: five-step path
    g->fill_rect(g, 4, 4, 2, 2);
    g->draw_line(g, 0, 5, 5, 0);
  }
  EXPECT_EQ(picture(b->host_part.picture), before);
  gr_del(s);
  gr_del(g);
  // Touched pixels are opaque now: the sprite's square, the fill, the line.
  std::vector<std::string> got = stamped(b);
  EXPECT_EQ(got[0], "??????");  // green
  EXPECT_EQ(got[3][0], 'r');
  EXPECT_NE(got[3][2], 'r');
  EXPECT_NE(got[5][5], 'r');
  EXPECT_NE(got[5][0], 'r');
  bitmap_del(b);
  bitmap_del(spr);
  image_free(img);
}

}  // namespace
