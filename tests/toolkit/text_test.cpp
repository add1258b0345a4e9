/*
 * Checks line breaking, block height and the placing of text in a rectangle, mostly with a made-up
 * font whose characters have known widths, so that expected positions can be worked out by hand.
 * In the placement tests Page puts a recorder in the draw_text slot of its Graphics, and
 * gr_text_in_rect then leaves a list of positions and strings to compare instead of pixels. That
 * list is static and shared between Pages, so it is emptied on construction and before each
 * layout. The clip test swaps in a slot of its own, and the last test draws real pixels.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "font.h"
#include "graphics.h"
#include "image.h"
#include "mem.h"
#include "region.h"
#include "utf8.h"

namespace {

// A bitmap Font with a width table and no sheet: every code of block 0 is
// `width` pixels wide except those listed in `special`.
Font *fixed_font(int32_t size, int16_t width, std::vector<std::pair<char, int16_t>> special = {}) {
  // Zeroed memory leaves the fields not set here null or 0. The single reference belongs to the
  // caller, who gives it back with font_release.
  auto *font = static_cast<Font *>(mem_alloc_zero(sizeof(Font)));
  font->refs = 1;
  font->size = size;
  font->style = FONT_BITMAP;
  font->name = string_copy("fixture");
  // Only slot 0 gets a page below. The other slots stay null, so codes from 256 on have no width
  // table.
  font->pages = static_cast<FontPage **>(mem_alloc_zero(FONT_MAX_PAGES * long(sizeof(FontPage *))));
  auto *page = static_cast<FontPage *>(mem_alloc_zero(sizeof(FontPage)));
  page->widths = static_cast<int16_t *>(mem_alloc(256 * long(sizeof(int16_t))));
  for (int i = 0; i < 256; i++) page->widths[i] = width;
  // The cast matters where char is signed: '\xE9' would be index -23, and becomes 233.
  for (auto [c, w] : special) page->widths[uint8_t(c)] = w;
  font->pages[0] = page;
  font->page_count = 1;
  return font;
}

// One recorded draw_text call. The text is a copy, so it stays valid when the line buffer it came
// from is reused for the next line.
struct Drawn {
  int32_t x, y;
  std::string text;
  bool operator==(const Drawn &o) const { return x == o.x && y == o.y && text == o.text; }
};

// GoogleTest finds this by argument lookup and prints readable positions when a comparison of
// Drawn lists fails.
std::ostream &operator<<(std::ostream &os, const Drawn &d) {
  return os << "(" << d.x << ", " << d.y << ", \"" << d.text << "\")";
}

// A Graphics on an Image whose draw_text slot records every call.
struct Page {
  Image *image;
  Graphics *g;
  Font *font;
  // The recorder is a plain function that receives only the Graphics, with no way back to its
  // Page, so the list has to be reachable without an object. Two Pages alive at once would write
  // into the same list.
  static std::vector<Drawn> &drawn() {
    static std::vector<Drawn> list;
    return list;
  }
  static int record(Graphics *g, int32_t x, int32_t y, const char *text, int32_t length) {
    drawn().push_back(Drawn{x, y, std::string(text, size_t(length))});
    (void)g;
    return 1;
  }
  // Takes over the caller's reference to the font; the destructor releases it. The slot is
  // replaced after gr_new_image has set up the Graphics, and the list is emptied because calls
  // from an earlier test may still be in it.
  explicit Page(Font *f) : font(f) {
    image = image_create(400, 300, 32);
    g = gr_new_image(image);
    g->draw_text = record;
    gr_set_font(g, font);
    drawn().clear();
  }
  // The Graphics goes first, since it draws on the image and has the font set.
  ~Page() {
    gr_del(g);
    image_free(image);
    font_release(font);
  }
  // Returns what gr_text_in_rect returns: null when all lines were drawn, otherwise a pointer to
  // the first text left over.
  const char *lay(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags, const char *text) {
    drawn().clear();
    return gr_text_in_rect(g, x, y, w, h, flags, text, int32_t(std::strlen(text)));
  }
};

// The lines text_fit_line takes from the text at this width.
std::vector<std::string> lines(const Font *font, int32_t width, const char *text) {
  std::vector<std::string> out;
  // One TextLine serves all rounds. Its buffer is kept from line to line and freed once after the
  // loop, which is why each line is copied into out.
  TextLine line{};
  int32_t left = int32_t(std::strlen(text));
  while (left > 0) {
    const int32_t before = left;
    // Moves text forward and lowers left by the bytes used, including a dropped newline or space.
    // That progress is what ends the loop.
    text_fit_line(font, width, &line, &text, &left);
    EXPECT_LT(left, before) << "a line uses at least one byte";
    EXPECT_EQ(line.bytes[line.length], 0);
    out.emplace_back(line.bytes, size_t(line.length));
  }
  text_line_free(&line);
  return out;
}

using Lines = std::vector<std::string>;

// At 10 pixels a character, width 90 holds "A longer " with its space; width 80 holds "A longer"
// and the space at the break is dropped. "one,two-three" at 90 has room for nine characters,
// "one,two-t", and goes back to the hyphen. A word with no break is cut where it stops fitting,
// with at least one character a line. Tabs fill up to the next multiple of 8 columns: "a" gets 7
// spaces, and so does the nine-character "abcdefghi", ending at column 16.
TEST(TextFitLine, BreaksAtSpacesCommasHyphensAndNewlines) {
  Font *font = fixed_font(10, 10);
  struct Case {
    const char *text;
    int32_t width;
    Lines want;
  } cases[] = {
      {"short", 100, {"short"}},
      {"A longer sentence", 90, {"A longer ", "sentence"}},
      {"A longer sentence", 80, {"A longer", "sentence"}},
      {"abcdefghij", 35, {"abc", "def", "ghi", "j"}},
      {"abc", 5, {"a", "b", "c"}},
      {"one,two-three", 90, {"one,two-", "three"}},
      {"one,two", 50, {"one,", "two"}},
      {"ab\ncd\n", 100, {"ab", "cd"}},
      {"ab\n\ncd", 100, {"ab", "", "cd"}},
      {"a\tb", 200, {"a       b"}},
      {"abcdefghi\tb", 200, {"abcdefghi       b"}},
      {"\t\tx", 300, {"                x"}},
  };
  for (const Case &c : cases) EXPECT_EQ(lines(font, c.width, c.text), c.want) << c.text << " at " << c.width;
  font_release(font);
}

// At width 10 one 6 pixel character fits and two (12) do not, so each line must take exactly one
// two-byte sequence.
TEST(TextFitLine, MultiByteCharactersStayWholeAndEmptyTextTakesNothing) {
  Font *font = fixed_font(10, 10);
  // Codes beyond block 0 have no page here: 6 pixels each.
  EXPECT_EQ(lines(font, 10, "\xc4\x80\xc4\x81\xc4\x82"), (Lines{"\xc4\x80", "\xc4\x81", "\xc4\x82"}));
  // Called directly, because the loop in lines() never asks for a line of empty text.
  TextLine line{};
  const char *text = "";
  int32_t left = 0;
  text_fit_line(font, 50, &line, &text, &left);
  EXPECT_EQ(line.length, 0);
  EXPECT_EQ(left, 0);
  // A long line grows the buffer past its first size.
  std::string many(1000, 'x');
  text = many.c_str();
  left = int32_t(many.size());
  // 1000 characters need 10000 pixels, far below 1 << 20, so no break interferes. The capacity
  // must include one byte more for the closing zero.
  text_fit_line(font, 1 << 20, &line, &text, &left);
  EXPECT_EQ(line.length, 1000);
  EXPECT_GE(line.capacity, 1001);
  text_line_free(&line);
  font_release(font);
}

// The 17 characters break into two lines at width 90, giving 2 * 12 = 24. Empty text has no line
// and no height.
TEST(TextBlockHeight, LinesTimesFontHeight) {
  Font *font = fixed_font(12, 10);
  EXPECT_EQ(text_block_height(font, 100, "ab\n", 3), 12) << "a closing newline adds no line";
  EXPECT_EQ(text_block_height(font, 90, "A longer sentence", 17), 24);
  EXPECT_EQ(text_block_height(font, 100, "", 0), 0);
  font_release(font);
}

// "abcd" is 40 wide in a rectangle from 10 to 110: right gives 110 - 40 = 70 and centre 10 + 60 /
// 2 = 40, which wins over the right bit. Right to left, x names the right end of the text, so the
// same three places become 50, 110 and 80.
TEST(TextInRect, HorizontalPlacementInBothDirections) {
  Page p(fixed_font(10, 10));
  struct Case {
    uint32_t flags;
    int32_t x;
  } cases[] = {
      {TEXT_LEFT, 10}, {1, 10}, {TEXT_RIGHT, 70}, {TEXT_CENTRE, 40}, {TEXT_CENTRE | TEXT_RIGHT, 40},
      {TEXT_RTL | TEXT_LEFT, 50}, {TEXT_RTL | TEXT_RIGHT, 110}, {TEXT_RTL | TEXT_CENTRE, 80},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(p.lay(10, 5, 100, 50, c.flags, "abcd"), nullptr);
    EXPECT_EQ(Page::drawn(), (std::vector<Drawn>{{c.x, 5, "abcd"}})) << "flags " << c.flags;
  }
  EXPECT_EQ(p.g->text_flags, 0u) << "direction is for the call only";
}

// Three lines take 30 of the 50 pixels. The spare 20 go above the block for bottom, half of them
// for middle, and between the lines for spread.
TEST(TextInRect, VerticalPlacementAndSpreading) {
  Page p(fixed_font(10, 10));
  auto ys = [] {
    std::vector<int32_t> out;
    for (const Drawn &d : Page::drawn()) out.push_back(d.y);
    return out;
  };
  const char *three = "aaa\nbbb\nccc";
  p.lay(0, 0, 100, 50, TEXT_TOP, three);
  EXPECT_EQ(ys(), (std::vector<int32_t>{0, 10, 20}));
  p.lay(0, 0, 100, 50, TEXT_BOTTOM, three);
  EXPECT_EQ(ys(), (std::vector<int32_t>{20, 30, 40}));
  p.lay(0, 0, 100, 50, TEXT_MIDDLE, three);
  EXPECT_EQ(ys(), (std::vector<int32_t>{10, 20, 30}));
  p.lay(0, 0, 100, 50, TEXT_SPREAD, three);
  EXPECT_EQ(ys(), (std::vector<int32_t>{0, 20, 40})) << "line height 10 + 20 / 2";
  // One line cannot be spread: the bottom bit alone places it.
  p.lay(0, 0, 100, 50, TEXT_SPREAD, "one");
  EXPECT_EQ(ys(), (std::vector<int32_t>{40}));
  p.lay(0, 0, 100, 50, TEXT_MIDDLE | TEXT_SPREAD, three);
  EXPECT_EQ(ys(), (std::vector<int32_t>{10, 20, 30})) << "centring wins";
  // A block taller than the rectangle starts at the top and stops below it.
  const char *six = "a\nb\nc\nd\ne\nf";
  // Six lines need 60 pixels, so centring in 25 would start above the rectangle; the start is held
  // at 0. The line at 20 still begins inside, the one at 30 does not, and the result points at its
  // text.
  const char *rest = p.lay(0, 0, 100, 25, TEXT_MIDDLE, six);
  EXPECT_EQ(ys(), (std::vector<int32_t>{0, 10, 20}));
  ASSERT_NE(rest, nullptr);
  EXPECT_STREQ(rest, "d\ne\nf");
  // A line starting exactly at the bottom edge is still drawn (and clipped).
  rest = p.lay(0, 0, 100, 20, TEXT_TOP, six);
  EXPECT_EQ(ys(), (std::vector<int32_t>{0, 10, 20}));
  EXPECT_STREQ(rest, "d\ne\nf");
}

// The first line breaks after "cc ". Its trailing space is not drawn, which leaves 80 pixels of
// text and 25 to share out. The gaps between the pieces are 1, 12, 0 and 12, so "cc" ends at 85 +
// 20 = 105, the full width.
TEST(TextInRect, JustifiedLinesFillTheWidthExceptTheLast) {
  Page p(fixed_font(10, 10));
  EXPECT_EQ(p.lay(0, 0, 105, 100, TEXT_JUSTIFY, "aa bb cc dd ee"), nullptr);
  EXPECT_EQ(Page::drawn(), (std::vector<Drawn>{{0, 0, "aa"},
                                               {21, 0, " "},
                                               {43, 0, "bb"},
                                               {63, 0, " "},
                                               {85, 0, "cc"},
                                               {0, 10, "dd ee"}}));
  // A line ended by a newline is drawn as it is.
  p.lay(0, 0, 105, 100, TEXT_JUSTIFY, "aa bb\ncc dd ee ff gg");
  ASSERT_GE(Page::drawn().size(), 1u);
  EXPECT_EQ(Page::drawn()[0], (Drawn{0, 0, "aa bb"}));
  // Right to left the tokens run leftwards from the right edge.
  p.lay(0, 0, 105, 100, TEXT_JUSTIFY | TEXT_RTL, "aa bb cc dd ee");
  ASSERT_GE(Page::drawn().size(), 5u);
  EXPECT_EQ(Page::drawn()[0], (Drawn{105, 0, "aa"}));
  EXPECT_EQ(Page::drawn()[2], (Drawn{62, 0, "bb"}));
  EXPECT_EQ(Page::drawn()[4], (Drawn{20, 0, "cc"}));
}

TEST(TextInRect, ClipIsTheRectangleAndIsPutBack) {
  Page p(fixed_font(10, 10));
  gr_set_clip_rect(p.g, 0, 0, 200, 200);
  // Draw through the real slot to see the clip in force.
  Rect seen{};
  // Static, because only a lambda without captures converts to the plain function pointer in the
  // slot, and a static can be used without capturing it.
  static Rect *out;
  out = &seen;
  p.g->draw_text = [](Graphics *g, int32_t, int32_t, const char *, int32_t) {
    *out = g->clip ? g->clip->extents : Rect{};
    return 1;
  };
  // The rectangle runs from 150 to 250 across but the earlier clip ends at 200, so the clip in
  // force is the overlap, 50 wide.
  p.lay(150, 20, 100, 30, TEXT_LEFT, "x");
  EXPECT_EQ((std::vector<int32_t>{seen.x, seen.y, seen.width, seen.height}),
            (std::vector<int32_t>{150, 20, 50, 30}));
  ASSERT_NE(p.g->clip, nullptr);
  const Rect back = p.g->clip->extents;
  EXPECT_EQ((std::vector<int32_t>{back.x, back.y, back.width, back.height}),
            (std::vector<int32_t>{0, 0, 200, 200}));
}

// Without an App and a font the default font is borrowed for the call: the
// text is drawn, and the Graphics is left without a font (and nothing leaks).
TEST(TextInRect, WithoutAnAppTheDefaultFontIsBorrowed) {
  Image *image = image_create(200, 40, 32);
  for (int32_t y = 0; y < 40; y++)
    for (int32_t x = 0; x < 200; x++) image->rows32[y][x] = colour_rgb(255, 255, 255);
  Graphics *g = gr_new_image(image);
  // draw_text is left as it is here, so this goes through the real drawing down to the pixels.
  EXPECT_EQ(gr_text_in_rect(g, 0, 0, 200, 40, TEXT_LEFT, "Kettlerain", 10), nullptr);
  EXPECT_EQ(g->font, nullptr);
  int ink = 0;
  for (int32_t y = 0; y < 40; y++)
    for (int32_t x = 0; x < 200; x++) ink += image->rows32[y][x] != colour_rgb(255, 255, 255);
  // A low bound: it shows that text was drawn without depending on exact glyph shapes.
  EXPECT_GT(ink, 30);
  gr_del(g);
  image_free(image);
}

}  // namespace
