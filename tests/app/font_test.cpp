// Bitmap fonts made by the build (krmkfont) and the host fonts the game asks
// for: description files, lazy pages and their limit, bold and italic made
// from plain sheets, the default font as fallback, text on Images, windows
// and bitmaps.
#include "portable.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app.h"
#include "bitmap.h"
#include "font.h"
#include "graphics.h"
#include "headless.h"
#include "host.h"
#include "os.h"
#include "image.h"
#include "mem.h"
#include "text.h"
#include "window.h"

namespace {

// Canvas fills itself with this colour, and inked() takes a pixel of a different colour as drawn,
// so text drawn in white would count as no ink.
const Colour white = colour_rgb(255, 255, 255);
const Colour black = colour_rgb(0, 0, 0);

std::string program_path() {
  return os_program_path();
}

// HOME points at the build's test fonts for the test; a headless App that
// knows the program file (and so its resource archive).
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value is copied into a string before HOME is set, because the pointer from getenv may
    // stop being valid once the environment changes. had_home_ tells an unset HOME from an empty
    // one, since both leave saved_home_ empty.
    const char *home = std::getenv("HOME");
    saved_home_ = home ? home : "";
    had_home_ = home != nullptr;
    test_setenv("HOME", KR_TEST_FONTS);
    test_setenv("KR_HOST", "headless");
    path_ = program_path();
    // The argument points into path_, a member, so the text lives as long as the fixture and not
    // just until SetUp returns. The null entry ends the list as in main, and is not counted in the
    // 1 passed on.
    char *argv[] = {path_.data(), nullptr};
    app_ = app_new(1, argv);
    ASSERT_NE(app_, nullptr);
  }
  // Puts HOME back as it was, removing it if it was unset, so that later tests in the same process
  // do not see the test fonts. KR_HOST stays set to headless.
  void TearDown() override {
    app_del(app_);
    if (had_home_)
      test_setenv("HOME", saved_home_.c_str());
    else
      test_unsetenv("HOME");
  }
  App *app_ = nullptr;
  std::string path_, saved_home_;
  bool had_home_ = false;
};

// A 32-bit Image filled white with a Graphics on it.
struct Canvas {
  Image *image;
  Graphics *g;
  // Owns both the Image and the Graphics on it. The destructor deletes the Graphics first, while
  // the Image it draws on still exists.
  Canvas(int32_t w, int32_t h) {
    image = image_create(w, h, 32);
    for (int32_t y = 0; y < h; y++)
      for (int32_t x = 0; x < w; x++) image->rows32[y][x] = white;
    g = gr_new_image(image);
  }
  ~Canvas() {
    gr_del(g);
    image_free(image);
  }
  // Takes pixel positions of the Image and checks no bounds, so callers must stay inside its width
  // and height.
  bool inked(int32_t x, int32_t y) const { return image->rows32[y][x] != white; }
  int count() const {
    int n = 0;
    for (int32_t y = 0; y < image->height; y++)
      for (int32_t x = 0; x < image->width; x++) n += inked(x, y);
    return n;
  }
};

// Tells whether a sheet pixel belongs to a glyph. Here x and y count from the corner of the whole
// sheet, so callers add the position of the cell themselves. The pixel is an index into the
// palette, and the entry found there is compared as one number: below 128 is ink.
bool sheet_ink(const FontPage *page, int32_t x, int32_t y) {
  const uint8_t i = page->sheet->rows8[y][x];
  return colour_t(page->sheet->palette[i]) < 128;
}

TEST_F(FontTest, DescriptionDecidesForABitmapFontBeforeAnySheet) {
  Font *f = font_new(app_, "krtest", 0, 16);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->style, FONT_BITMAP);
  EXPECT_EQ(f->page_count, 0) << "sheets are read when a block is first needed";
  EXPECT_EQ(f->host_part, host_font{});
  EXPECT_EQ(font_new(app_, "krtest", 0, 16), f) << "cached";
  // The second font_new gave the same object with one more reference, so two releases are due: one
  // just below, the other at the end of the test, which keeps f alive for the comparison with h.
  EXPECT_EQ(f->refs, 2);
  font_release(f);
  // Asked for as a host font only, the same name is a host font.
  Font *h = font_new(app_, "krtest", FONT_HOST, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, f);
  EXPECT_EQ(h->style, FONT_HOST);
  // Asked for as a bitmap font only, a name without description is nothing.
  EXPECT_EQ(font_new(app_, "no such font", FONT_BITMAP, 16), nullptr);
  font_release(h);
  font_release(f);
}

TEST_F(FontTest, ArchiveMembersComeFirstThenTheFolders) {
  // Stops here, showing the program path, if the App found no archive. The checks below would
  // otherwise fail for a reason that is harder to see.
  ASSERT_TRUE(app_->has_archive) << path_;
  Font *packed = font_new(app_, "krpack", 0, 12);
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(packed->style, FONT_BITMAP);
  int32_t w = -1;
  const FontPage *page = font_glyph(packed, 'A', &w);
  ASSERT_NE(page, nullptr);
  EXPECT_GT(w, 0);
  // A sheet holds the 256 glyphs of a block as 8 rows of 32 cells, so a font of size 12 has a
  // sheet 96 pixels high.
  EXPECT_EQ(page->sheet->height, 8 * 12);
  font_release(packed);
  // Without the App the archive is not searched: a host font.
  Font *alone = font_new(nullptr, "krpack", 0, 12);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->style, FONT_HOST);
  font_release(alone);
}

TEST_F(FontTest, PagesLoadLazilyAndTheSixteenthEvictsTheLast) {
  Font *f = font_new(app_, "krtest", 0, 16);
  ASSERT_NE(f, nullptr);
  // Asks for blocks 0x000 to 0xE00 in rising order. A new page goes to the front, so afterwards
  // the list runs backwards: block 0xE00 at index 0 and block 0 at index 14.
  for (uint32_t b = 0; b < 15; b++) ASSERT_NE(font_page(f, b << 8), nullptr) << b;
  EXPECT_EQ(f->page_count, 15);
  EXPECT_EQ(f->pages[0]->base, 0xE00u);
  EXPECT_EQ(f->pages[14]->base, 0x000u);
  // A page found again moves to the front in exchange with the first.
  EXPECT_EQ(font_page(f, 0x300)->base, 0x300u);
  EXPECT_EQ(f->pages[0]->base, 0x300u);
  // Block 0x300 stood at index 14 - 3 = 11. The exchange puts the former first page there and
  // leaves the others where they were, so block 0 is still last when the sixteenth block comes.
  EXPECT_EQ(f->pages[11]->base, 0xE00u);
  ASSERT_NE(font_page(f, 0xF00), nullptr);
  EXPECT_EQ(f->page_count, 15);
  EXPECT_EQ(f->pages[0]->base, 0xF00u);
  for (int32_t i = 0; i < f->page_count; i++) EXPECT_NE(f->pages[i]->base, 0u) << "block 0 was last";
  // A block without a sheet is not remembered, and not a page.
  EXPECT_EQ(font_page(f, 0x7000), nullptr);
  EXPECT_EQ(f->page_count, 15);
  font_release(f);
}

TEST_F(FontTest, BoldSheetFoundOrMadeFromThePlainOne) {
  Font *plain = font_new(app_, "krtest", 0, 16);
  Font *bold = font_new(app_, "krtest", FONT_BOLD, 16);
  ASSERT_TRUE(plain && bold);
  ASSERT_NE(plain, bold);
  // Block 0 has a bold sheet of its own (16b): nothing is made up.
  const FontPage *b0 = font_page(bold, 0);
  ASSERT_NE(b0, nullptr);
  // Read after font_page has loaded a sheet, as with the plain font below, and then checked
  // against that sheet, which is 32 cells wide.
  int32_t bold_cell = bold->cell_width;
  EXPECT_EQ(b0->sheet->width, 32 * bold_cell);
  // Block 0x100 has only a plain sheet: cells one wider, widths one more,
  // and each glyph's ink once more one pixel to the right.
  const FontPage *p1 = font_page(plain, 0x100);
  ASSERT_NE(p1, nullptr);
  const int32_t cell = plain->cell_width;
  const FontPage *b1 = font_page(bold, 0x100);
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(bold->cell_width, cell + 1);
  EXPECT_EQ(b1->sheet->width, 32 * (cell + 1));
  for (int i = 0; i < 256; i++) {
    // A width of zero or less marks a code without a glyph and must stay as it is. A width of 7
    // becomes 8, but -1 stays -1 and does not turn into 0.
    const int16_t w = p1->widths[i];
    EXPECT_EQ(b1->widths[i], w > 0 ? w + 1 : w) << i;
  }
  // Only the low byte of a code picks the cell. 'M' is 77, so its column is 77 % 32 = 13 and its
  // row 77 / 32 = 2, which starts at pixel row 32.
  const uint32_t code = 'M';
  const int32_t cx = int32_t(code % 32), cy = int32_t((code / 32) % 8) * 16;
  for (int32_t y = 0; y < 16; y++)
    for (int32_t x = 0; x <= cell; x++) {
      // The two range checks keep the plain sheet from being read in a neighbouring cell. At x = 0
      // there is no column to the left, and at x = cell, the column the bold cell has in addition,
      // only the shifted copy can give ink.
      const bool left = x > 0 && sheet_ink(p1, cx * cell + x - 1, cy + y);
      const bool here = x < cell && sheet_ink(p1, cx * cell + x, cy + y);
      EXPECT_EQ(sheet_ink(b1, cx * (cell + 1) + x, cy + y), left || here) << x << "," << y;
    }
  font_release(bold);
  font_release(plain);
}

TEST_F(FontTest, ItalicMadeFromStripsOfSixRows) {
  Font *plain = font_new(app_, "krtest", 0, 16);
  Font *italic = font_new(app_, "krtest", FONT_ITALIC, 16);
  ASSERT_TRUE(plain && italic);
  const FontPage *p = font_page(plain, 0);
  ASSERT_NE(p, nullptr);
  const int32_t cell = plain->cell_width;
  const FontPage *it = font_page(italic, 0);
  ASSERT_NE(it, nullptr);
  EXPECT_EQ(italic->cell_width, cell + 2) << "(16 + 5) / 6 - 1";
  EXPECT_EQ(it->widths[int{'A'}], p->widths[int{'A'}] + 2);
  // A code without a glyph keeps its -1 and does not get the two pixels of the slant added.
  EXPECT_EQ(it->widths[0x10], -1);
  const uint32_t code = 'H';
  const int32_t cx = int32_t(code % 32), cy = int32_t((code / 32) % 8) * 16;
  for (int32_t y = 0; y < 16; y++) {
    // The slant comes from whole strips moved sideways: rows 0 to 5 by two pixels, rows 6 to 11 by
    // one, and the last four rows not at all. The top of a letter thus leans to the right.
    const int32_t shift = y < 6 ? 2 : y < 12 ? 1 : 0;
    for (int32_t x = 0; x < cell; x++)
      EXPECT_EQ(sheet_ink(it, cx * (cell + 2) + x + shift, cy + y), sheet_ink(p, cx * cell + x, cy + y))
          << x << "," << y;
  }
  // Bold and italic together: bold first, then the slant.
  Font *both = font_new(app_, "krtest", FONT_BOLD | FONT_ITALIC, 16);
  ASSERT_NE(both, nullptr);
  // Block 0x100 has no bold sheet of its own, so both steps are made from the plain one: one pixel
  // for bold and two for the slant give the 3 checked below.
  const FontPage *bi = font_page(both, 0x100);
  const FontPage *p1 = font_page(plain, 0x100);
  ASSERT_TRUE(bi && p1);
  EXPECT_EQ(bi->widths[int{'A'}], p1->widths[int{'A'}] + 3);
  font_release(both);
  font_release(italic);
  font_release(plain);
}

TEST_F(FontTest, MissingBlocksFallBackToTheDefaultFontThenTheBox) {
  Font *f = font_new(app_, "krtest", 0, 16);
  ASSERT_NE(f, nullptr);
  Font *d = font_default(app_);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->style, FONT_BITMAP) << "the test home has a bitmap unifont";
  int32_t w = -1;
  const FontPage *page = font_glyph(f, 0x2041, &w);
  ASSERT_NE(page, nullptr);
  // The base of a page is the code with its low byte cleared, so 0x2041 is found in block 0x2000.
  EXPECT_EQ(page->base, 0x2000u);
  EXPECT_EQ(page, font_page(d, 0x2000)) << "the default font's page";
  EXPECT_GT(w, 0);
  EXPECT_EQ(font_glyph(f, 0x3041, &w), nullptr);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(font_glyph(f, 0x10, &w), nullptr) << "block 0 lacks control codes, unifont too";
  // The three bytes are UTF-8 for 0x3041, which neither font has, so the sum takes the 6 pixels of
  // the box. The length passed counts bytes, not characters.
  EXPECT_EQ(font_text_width(f, "\xe3\x81\x81", 3), 6);
  int32_t wa = -1;
  font_glyph(f, 'a', &wa);
  // The literal is split before the last a because a hexadecimal escape takes in every hex digit
  // that follows, and a is one of them.
  EXPECT_EQ(font_text_width(f, "a\xe3\x81\x81" "a", 5), 2 * wa + 6);
  EXPECT_EQ(font_text_width(f, "a\xe3\x81", 3), wa) << "an undecodable sequence ends the sum";
  // Glyph lookups do not pile references on the default font.
  const int32_t refs = d->refs;
  for (int i = 0; i < 10; i++) font_glyph(f, 0x3041, &w);
  EXPECT_EQ(d->refs, refs);
  font_release(d);
  font_release(f);
}

TEST_F(FontTest, TextOnAnImageStampsTheGlyphsAndBoxesTheMissing) {
  Font *f = font_new(app_, "krtest", 0, 16);
  ASSERT_NE(f, nullptr);
  Canvas c(80, 20);
  gr_set_font(c.g, f);
  EXPECT_EQ(c.g->draw_text(c.g, 2, 1, "H", 1), 1);
  int32_t w = -1;
  const FontPage *p = font_glyph(f, 'H', &w);
  ASSERT_NE(p, nullptr);
  const int32_t cell = f->cell_width, cx = ('H' % 32) * cell, cy = (('H' / 32) % 8) * 16;
  // Counts the glyph's own ink while comparing. The total for the whole Image must then be equal,
  // which shows that nothing was drawn outside the glyph's rectangle.
  int ink = 0;
  for (int32_t y = 0; y < 16; y++)
    for (int32_t x = 0; x < w; x++) {
      EXPECT_EQ(c.inked(2 + x, 1 + y), sheet_ink(p, cx + x, cy + y)) << x << "," << y;
      ink += sheet_ink(p, cx + x, cy + y);
    }
  EXPECT_EQ(c.count(), ink);
  // An empty glyph would pass the comparisons above, so a minimum of ink is asked for.
  EXPECT_GT(ink, 20);
  // A code no font has: a 4-wide outline one pixel in, 6 pixels of advance.
  Canvas m(40, 20);
  gr_set_font(m.g, f);
  m.g->draw_text(m.g, 0, 0, "\xe3\x81\x81\xe3\x81\x81", 6);
  // A box is 4 pixels wide and 14 high: two rows of 4 and two sides of 12 more make 32 pixels, and
  // two boxes make 64. The first covers columns 1 to 4, and the second starts 6 further on, at
  // column 7.
  EXPECT_EQ(m.count(), 2 * (2 * 4 + 2 * 12));
  EXPECT_TRUE(m.inked(1, 1) && m.inked(4, 14) && !m.inked(2, 2) && !m.inked(5, 1));
  EXPECT_TRUE(m.inked(7, 1) && !m.inked(6, 1));
  // Right to left: x is the right end.
  Canvas r(40, 20);
  gr_set_font(r.g, f);
  gr_set_text_flags(r.g, GR_TEXT_RTL);
  // The advance of 6 is taken off the right end first: 12 - 6 = 6, and the outline starts one
  // pixel in, at column 7.
  r.g->draw_text(r.g, 12, 0, "\xe3\x81\x81", 3);
  EXPECT_TRUE(r.inked(7, 1) && !r.inked(1, 1));
  font_release(f);
}

TEST_F(FontTest, TextOnWindowsAndBitmapsMatchesTheImage) {
  Font *f = font_new(app_, "krtest", 0, 16);
  ASSERT_NE(f, nullptr);
  const char *text = "Kettle \xe3\x81\x81";
  const int32_t len = int32_t(std::strlen(text));
  // This Image is the reference for the whole test. The window and later the Bitmap get the same
  // text at the same place and must show ink at exactly the same pixels.
  Canvas c(120, 20);
  gr_set_font(c.g, f);
  gr_set_colour(c.g, black);
  c.g->draw_text(c.g, 3, 2, text, len);
  Window *win = win_new(app_, 10, 10, 120, 20, "text", 0);
  win_show(win);
  while (app_peek_event(app_)) {
  }
  Graphics *g = gr_new_window(win);
  gr_set_font(g, f);
  gr_set_colour(g, black);
  EXPECT_EQ(g->draw_text(g, 3, 2, text, len), 1);
  gr_del(g);
  int differ = 0;
  for (int32_t y = 0; y < 20; y++)
    for (int32_t x = 0; x < 120; x++)
      differ += c.inked(x, y) != (host_window_pixel(win->host_part.window, x, y) != 0xFFFFFF);
  EXPECT_EQ(differ, 0);
  // In exclusive-or mode drawing twice gives the window back.
  std::vector<host_colour> before;
  for (int32_t y = 0; y < 20; y++)
    for (int32_t x = 0; x < 120; x++) before.push_back(host_window_pixel(win->host_part.window, x, y));
  Graphics *xg = gr_new_window(win);
  gr_set_font(xg, f);
  // Exclusive-or with the same values cancels itself, so the second drawing must restore the
  // pixels saved in before, which are stored row by row at y * 120 + x.
  gr_set_xor(xg, colour_rgb(255, 255, 255));
  gr_set_colour(xg, colour_rgb(255, 0, 0));
  xg->draw_text(xg, 5, 3, text, len);
  int changed = 0;
  for (int32_t y = 0; y < 20; y++)
    for (int32_t x = 0; x < 120; x++) changed += host_window_pixel(win->host_part.window, x, y) != before[size_t(y * 120 + x)];
  // Shows that the first drawing did something. Otherwise the comparison after the second one
  // would hold for a window that was never touched.
  EXPECT_GT(changed, 50);
  xg->draw_text(xg, 5, 3, text, len);
  gr_del(xg);
  for (int32_t y = 0; y < 20; y++)
    for (int32_t x = 0; x < 120; x++)
      ASSERT_EQ(host_window_pixel(win->host_part.window, x, y), before[size_t(y * 120 + x)]) << x << "," << y;
  // On a transparent Bitmap only the ink becomes opaque.
  Bitmap *bm = bitmap_new(win, 120, 20);
  Graphics *bg = gr_new_bitmap(bm);
  gr_set_font(bg, f);
  gr_set_colour(bg, colour_rgb(255, 0, 0));
  bg->draw_text(bg, 3, 2, text, len);
  Graphics *wg = gr_new_window(win);
  // The window is made blue before the Bitmap is copied onto it. Where the Bitmap stayed
  // transparent the blue must remain, and where it has ink the red must cover it.
  gr_set_colour(wg, colour_rgb(0, 0, 255));
  wg->fill_rect(wg, 0, 0, 120, 20);
  wg->copy_area(wg, 0, 0, bg, 0, 0, 120, 20);
  gr_del(wg);
  gr_del(bg);
  bitmap_del(bm);
  differ = 0;
  for (int32_t y = 0; y < 20; y++)
    for (int32_t x = 0; x < 120; x++) {
      const host_colour want = c.inked(x, y) ? 0xFF0000 : 0x0000FF;
      differ += host_window_pixel(win->host_part.window, x, y) != want;
    }
  EXPECT_EQ(differ, 0);
  font_release(f);
}

// The description reader on files written for the test.
class DescTest : public FontTest {
 protected:
  void SetUp() override {
    // The base class must run first: it saves the real HOME, which would be lost if it were
    // replaced before that. TearDown goes the other way round and restores HOME last.
    FontTest::SetUp();
    // The process number in the name keeps test programs running at the same time out of each
    // other's folders.
    dir_ = std::filesystem::temp_directory_path() / ("krdesc" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "apps/app/fonts/desc");
    test_setenv("HOME", dir_.string().c_str());
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    FontTest::TearDown();
  }
  // The widths of the block read from a description with this text.
  FontPage *read(const std::string &text, uint32_t base) {
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the reader opens it. Binary mode keeps the line ends as the case gives them. A new
    // call replaces the former text.
    std::ofstream(dir_ / "apps/app/fonts/desc/10.txt", std::ios::binary) << text;
    auto *page = static_cast<FontPage *>(mem_alloc_zero(sizeof(FontPage)));
    // The base must be set before reading, as it selects which block of the description fills the
    // widths. The caller owns the page returned and frees it with font_page_free; after a failed
    // read it is freed here and the result is null.
    page->base = base;
    if (!font_read_desc(nullptr, page, "desc", 10, 0)) {
      font_page_free(page);
      return nullptr;
    }
    return page;
  }
  std::filesystem::path dir_;
};

TEST_F(DescTest, WidthLinesHeadersAndLimits) {
  struct Case {
    const char *text;
    uint32_t base;
    // A width of -1 is expected where the description gives none. If two lines cover a code the
    // first one counts: after "7 41" and "9 41-42", 0x41 is 7 and 0x42 is 9. Only the low byte of
    // a listed code matters, so 141 under @100 sets 0x41. A header beyond the wanted block ends
    // the search, so @100 after @300 is not found, and a malformed number ends its list, leaving
    // the 31 in "3x,31" without a width.
    std::vector<std::pair<int, int>> want;  // (low byte, width)
  } cases[] = {
      {"@0\n\t8 41-43,45\n", 0, {{0x41, 8}, {0x42, 8}, {0x43, 8}, {0x44, -1}, {0x45, 8}, {0x46, -1}}},
      {"\t8 41-43,45\n", 0, {{0x41, 8}, {0x45, 8}}},
      {"@0\r\n  \t7 41\r\n\t9 41-42\r\n", 0, {{0x41, 7}, {0x42, 9}}},
      {"@0\n\t5 20\n@100\n\t6 20,141\n@200\n\t7 20\n", 0x100, {{0x20, 6}, {0x41, 6}, {0x21, -1}}},
      {"@0\n\t5 20\n@300\n\t6 20\n@100\n\t7 20\n", 0x100, {{0x20, -1}}},
      {"@0\n\t4 30,12345678,31\n", 0, {{0x30, 4}, {0x31, -1}}},
      {"@0\n\t4 30-1234567890\n\t3 30-31\n", 0, {{0x30, 3}, {0x31, 3}}},
      {"@0\n\t4 3x,31\n", 0, {{0x31, -1}}},
      {"Z123456789\n\t4 31\n", 0x12345678, {{0x31, -1}}},
      {"@0\n\t5 41\n@100000000\n\t6 42\n", 0, {{0x41, 5}, {0x42, -1}}},
      {"@0\n\t4 41 \n\t5 50-52 \n\t6 60-62;\n", 0, {{0x41, 4}, {0x51, 5}, {0x61, 6}}},
      {"", 0, {{0x41, -1}}},
  };
  for (const Case &c : cases) {
    FontPage *page = read(c.text, c.base);
    ASSERT_NE(page, nullptr) << c.text;
    for (auto [low, width] : c.want) EXPECT_EQ(page->widths[low], width) << c.text << " code " << low;
    font_page_free(page);
  }
  // With the description gone the reader must report failure. The page was allocated by the caller
  // and is still the caller's to free.
  std::filesystem::remove(dir_ / "apps/app/fonts/desc/10.txt");
  auto *page = static_cast<FontPage *>(mem_alloc_zero(sizeof(FontPage)));
  EXPECT_EQ(font_read_desc(nullptr, page, "desc", 10, 0), 0);
  font_page_free(page);
}

TEST_F(DescTest, PageDumpAndWidthWithoutTable) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "GoogleTest's capture of standard output (dup2 on descriptor 1) loses the output for good under emscripten";
#endif
  FontPage *page = read("@0\n\t8 41-43,45\n\t3 20\n", 0);
  ASSERT_NE(page, nullptr);
  testing::internal::CaptureStdout();
  font_page_dump(page);
  const std::string out = testing::internal::GetCapturedStdout();
  std::string want =
      " subfont\n  base=00000000\n  number of widths=2\n"
      "   width=8\n    number of ranges=2\n      41 to 43, 45 to 45,\n"
      "   width=3\n    number of ranges=1\n      20 to 20,\n  width array=[\n";
  // The dump prints 32 widths to a line, with a comma after each but the last. The codes are
  // hexadecimal, as in the description: 0x20 has width 3, 0x41 to 0x43 and 0x45 have 8, and the
  // rest -1.
  for (int i = 0; i < 256; i++) {
    if (i % 32 == 0) want += "    ";
    const int w = i == 0x20 ? 3 : (i >= 0x41 && i <= 0x43) || i == 0x45 ? 8 : -1;
    want += std::to_string(w);
    if (i < 255) want += ",";
    if (i % 32 == 31) want += "\n";
  }
  want += "  ]\n";
  EXPECT_EQ(out, want);
  // Without a width table the first group covering the code answers.
  mem_free(page->widths);
  // The null pointer is what makes font_page_width search the groups, and what the second dump
  // prints as NULL.
  page->widths = nullptr;
  EXPECT_EQ(font_page_width(page, 0x42), 8);
  // Only the low byte of the code is looked up, so 0x120 gives the width of 0x20.
  EXPECT_EQ(font_page_width(page, 0x120), 3);
  EXPECT_EQ(font_page_width(page, 0x44), -1);
  testing::internal::CaptureStdout();
  font_page_dump(page);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("  width array=NULL\n"), std::string::npos);
  font_page_free(page);
}

// The twelve bold sizes of the game's two faces, as its start-up asks.
constexpr int32_t GAME_SIZES[] = {72, 48, 32, 28, 24, 22, 20, 18, 16, 14, 12, 8};

TEST(GameFonts, AllTwentyFourOpenAsHostFonts) {
  test_setenv("KR_HOST", "headless");
  App *app = app_new(0, nullptr);
  for (const char *face : {"SERIF", "ARIAL"})
    for (int32_t size : GAME_SIZES) {
      Font *f = font_new(app, face, FONT_BOLD, size);
      ASSERT_NE(f, nullptr) << face << " " << size;
      EXPECT_EQ(f->style, FONT_HOST | FONT_BOLD) << face << " " << size;
      EXPECT_EQ(font_size(f), size);
      host_font_metrics m{};
      ASSERT_EQ(host_font_get_metrics(f->host_part, &m), 1);
      EXPECT_EQ(m.height, size) << face;
      EXPECT_GT(font_text_width(f, "Kettlerain", 10), size) << face << " " << size;
    }
  // Two faces in twelve sizes make 24 different fonts. None is released in the loop, so the App
  // still counts them all.
  EXPECT_EQ(app->font_count, 24);
  app_del(app);
}

// A window showing every size of ARIAL, saved as arial_sizes.png in the
// test's folder for a person to look at.
TEST(GameFonts, ArialSizesScreenshot) {
  test_setenv("KR_HOST", "headless");
  App *app = app_new(0, nullptr);
  Window *win = win_new(app, 0, 0, 778, 520, "ARIAL sizes", 0);
  win_show(win);
  while (app_peek_event(app)) {
  }
  Graphics *g = gr_new_window(win);
  int32_t y = 2;
  for (int32_t size : {8, 12, 14, 16, 18, 20, 22, 24, 28, 32, 48, 72}) {
    Font *f = font_new(app, "ARIAL", FONT_BOLD, size);
    ASSERT_NE(f, nullptr);
    gr_set_font(g, f);
    const std::string line = "ARIAL " + std::to_string(size) + ": Place 5 shots - Humania";
    gr_text_in_rect(g, 4, y, 770, size, TEXT_LEFT, line.c_str(), int32_t(line.size()));
    // Lines are set one pixel apart. The sizes add up to 314, so with 12 gaps and the start at 2,
    // y ends at 328, inside the window's height of 520.
    y += size + 1;
    font_release(f);
  }
  gr_del(g);
  EXPECT_LE(y, 520);
  EXPECT_EQ(host_window_save_png(win->host_part.window, "arial_sizes.png"), 1);
  // Counts pixels that are exactly black, so that an empty picture does not pass.
  int dark = 0;
  for (int32_t yy = 0; yy < 520; yy++)
    for (int32_t x = 0; x < 778; x++) dark += host_window_pixel(win->host_part.window, x, yy) == 0;
  EXPECT_GT(dark, 5000);
  app_del(app);
}

}  // namespace
