// The formatted text window: tags, lines, slots, fonts, scrolling, and the
// window itself on the headless backend.
#include "portable.h"
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app.h"
#include "control.h"
#include "font.h"
#include "graphics.h"
#include "headless.h"
#include "host.h"
#include "image.h"
#include "log.h"
#include "mem.h"
#include "menus.h"
#include "scrollbar.h"
#include "textwin.h"
#include "window.h"

namespace {

// Each line ends in a newline, and a final newline opens no further line when parsed, so n here
// gives a line count of n. The exception is n = 0: empty text still parses to one empty line.
std::string numbered_lines(int n, const char *prefix = "line ") {
  std::string t;
  for (int i = 0; i < n; i++) t += prefix + std::to_string(i) + "\n";
  return t;
}

// A tag is '<', one known letter and '>', and it is taken out wherever it stands in the line. Case
// matters: <b> stays as text, while <g> is a darker green than <G>. Anything that doesn't match
// exactly is kept character for character.
TEST(TextWindow, TagsOfALine) {
  struct Case {
    const char *in, *text;
    Colour colour;
    char size, centred;
  } cases[] = {
      {"<C><R>Hello", "Hello", colour_rgb(255, 0, 0), 'm', 'y'},
      {"<b>Hello", "<b>Hello", colour_rgb(0, 0, 0), 'm', 'n'},  // not a tag letter
      {"x<Z>y", "x<Z>y", colour_rgb(0, 0, 0), 'm', 'n'},
      {"a<L>b<U><g>", "ab", colour_rgb(0, 128, 0), 'l', 'n'},   // the later colour holds
      {"<N>brown <O>", "brown ", colour_rgb(255, 128, 0), 'm', 'n'},
      {"<Y><W>", "", colour_rgb(255, 255, 255), 'm', 'n'},
      {"1 < 2 <C", "1 < 2 <C", colour_rgb(0, 0, 0), 'm', 'n'},   // '<' without '>' two on
      {"<G>x<", "x<", colour_rgb(0, 255, 0), 'm', 'n'},
      {"<B><R><B>", "", colour_rgb(0, 0, 0), 'm', 'n'},
  };
  for (const Case &c : cases) {
    DispfLine line;
    // Filled with non-zero junk so that the defaults (black, 'm', 'n') and the end of the text
    // pass only if the parser writes them itself.
    std::memset(&line, 0x55, sizeof line);
    dispf_parse_line(c.in, &line);
    EXPECT_STREQ(line.text, c.text) << c.in;
    EXPECT_EQ(line.colour, c.colour) << c.in;
    EXPECT_EQ(line.size, c.size) << c.in;
    EXPECT_EQ(line.centred, c.centred) << c.in;
  }
}

TEST(TextWindow, TextIntoLines) {
  // One list serves all the parses below, so each call must reset the count left by the one
  // before.
  static LineList list;
  struct Case {
    std::string in;
    int count;
    const char *last;
  } cases[] = {{"", 1, ""}, {"a\nb\n", 2, "b"}, {"a\n\nb", 3, "b"}, {"\n", 1, ""}, {"one", 1, "one"}};
  for (const Case &c : cases) {
    dispf_parse_text(&list, c.in.c_str());
    EXPECT_EQ(list.count, c.count) << c.in;
    // EXPECT_EQ doesn't stop the test, so a wrong count of 0 would otherwise read lines[-1].
    if (list.count > 0) {
      EXPECT_STREQ(list.lines[list.count - 1].text, c.last) << c.in;
    }
  }
  // Of 600 lines the first 499 keep their text; the marker takes index 499, where L499 would have
  // been.
  dispf_parse_text(&list, numbered_lines(600, "L").c_str());
  EXPECT_EQ(list.count, DISPF_MAX_LINES);
  EXPECT_STREQ(list.lines[498].text, "L498");
  EXPECT_STREQ(list.lines[499].text, "OVERFLOW");
  // A line of 120 characters is cut to 97 and its remainder dropped up to the newline, so the next
  // line still starts at index 1 with its own tag.
  std::string long_line(120, 'x');
  dispf_parse_text(&list, (long_line + "\n<R>z").c_str());
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(std::strlen(list.lines[0].text), 97u);
  EXPECT_STREQ(list.lines[1].text, "z");
  // A null text counts as an empty one, which is a single empty line.
  dispf_parse_text(&list, nullptr);
  EXPECT_EQ(list.count, 1);
}

TEST(TextWindow, Slots) {
  LineSlots s;
  // Slot heights are whole pixels: 125 / 12 gives 10, so slot 11 starts 110 below the top and 5
  // pixels at the bottom stay unused.
  EXPECT_EQ(dispf_layout_slots(&s, rect_set(10, 34, 100, 125), 12), 12);
  EXPECT_EQ(s.slots[0].y, 34);
  EXPECT_EQ(s.slots[0].height, 10);
  EXPECT_EQ(s.slots[11].y, 34 + 110);
  EXPECT_EQ(s.slots[11].width, 100);
  EXPECT_EQ(dispf_layout_slots(&s, rect_set(0, 0, 10, 490), 60), DISPF_MAX_SLOTS);
  // The height is divided by the limited count, not the requested one: 490 / 60 would be 8 and put
  // this slot at y = 384.
  EXPECT_EQ(s.slots[48].y, 480);
  // No slot at all would leave nothing to divide by: one slot instead.
  EXPECT_EQ(dispf_layout_slots(&s, rect_set(0, 0, 10, 40), 0), 1);
  EXPECT_EQ(s.slots[0].height, 40);
}

// An App on the headless backend with the window's nine fonts.
class TextWindowFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    log_set_enabled(0);
    test_setenv("KR_HOST", "headless");
    host_headless_set_screen(1024, 768);
    app = app_new(0, nullptr);
    ASSERT_NE(app, nullptr);
    // The sizes must ascend, since a font's index also ranks it: index 0 is the smallest, and one
    // index up is the next larger font.
    const int sizes[DISPF_FONTS] = {8, 12, 16, 20, 22, 24, 28, 32, 48};
    for (int j = 0; j < DISPF_FONTS; j++) fnt[j] = font_new(app, "SERIF", 1, sizes[j]);
    for (Font *f : fnt) ASSERT_NE(f, nullptr);
  }
  void TearDown() override {
    // The idle hook goes first because its context can be a local of the test that has just ended.
    // The fonts are released while their App still exists.
    host_headless_set_idle(nullptr, nullptr);
    for (Font *f : fnt) font_release(f);
    app_del(app);
    log_set_enabled(1);
  }
  App *app = nullptr;
  Font *fnt[DISPF_FONTS] = {};
};

TEST_F(TextWindowFonts, LargestFontThatFits) {
  static LineList list;
  LineSlots s;
  dispf_layout_slots(&s, rect_set(0, 0, 600, 240), 12);  // 20 pixels a slot
  dispf_parse_text(&list, ("short\n<L>large\n" + std::string(97, 'W')).c_str());
  dispf_fit_fonts(&s, &list, fnt);
  // Both limits must hold. For a 20-pixel slot the height bound is 1.2 * 20 = 24, so a font size
  // of 24 or more is out however short the text. The width is measured on the five letters of
  // "short".
  auto fits = [&](int j, int width, int height) {
    return font_size(fnt[j]) < 1.2 * height && font_text_width(fnt[j], list.lines[0].text, 5) < width;
  };
  EXPECT_TRUE(fits(list.lines[0].font, 600, 20));
  // The next font up must fail, which proves the choice is the largest that fits; the guard keeps
  // the index inside the array.
  if (list.lines[0].font < DISPF_FONTS - 1) {
    EXPECT_FALSE(fits(list.lines[0].font + 1, 600, 20));
  }
  EXPECT_GT(list.lines[1].font, list.lines[0].font) << "a large line has two slots of room";
  EXPECT_EQ(list.lines[2].font, 0) << "nothing fits: the smallest font";
}

TEST_F(TextWindowFonts, LargeLinesTakeTwoSlots) {
  static LineList list;
  LineSlots s;
  dispf_layout_slots(&s, rect_set(0, 0, 400, 240), 12);
  Image *image = image_create(400, 240, 32);
  Graphics *g = gr_new_image(image);
  // One large line and eleven normal ones: the last normal line is left for the next page.
  dispf_parse_text(&list, ("<L>big\n" + numbered_lines(11)).c_str());
  EXPECT_EQ(dispf_draw_lines(&s, g, &list, 0, fnt, colour_rgb(224, 224, 224)), 11);
  // All normal lines share one size, whatever each would get alone.
  for (int k = 2; k < 12; k++) EXPECT_EQ(list.lines[k].font, list.lines[1].font) << k;
  // A large line that would start in the last slot is not drawn.
  dispf_parse_text(&list, (numbered_lines(11) + "<L>big\nafter").c_str());
  EXPECT_EQ(dispf_draw_lines(&s, g, &list, 0, fnt, COLOUR_MISSING), 11);
  // Past the end nothing is drawn.
  EXPECT_EQ(dispf_draw_lines(&s, g, &list, 13, fnt, COLOUR_MISSING), 13);
  gr_del(g);
  image_free(image);
}

// What the open window looked like at its first idle turn; then it is closed.
struct Visit {
  App *app = nullptr;
  bool seen = false, ok = false, scroll = false;
  // These stay at -1 unless the hook fills them in, so a maximum of -1 means there was no scroll
  // bar.
  int maximum = -1, page = -1, title_lines = -1;
  Rect body{}, head{};
};

// Runs while dispf_create is still waiting on its window. It copies what the test needs, because
// the window is deleted before that call returns.
void visit_idle(void *ctx) {
  Visit *v = static_cast<Visit *>(ctx);
  if (v->seen || v->app->window_count == 0) return;
  Window *w = v->app->windows[v->app->window_count - 1];
  DISPF *d = static_cast<DISPF *>(win_get_data(w));
  // Until the window has its record there is nothing to read; a later idle turn tries again.
  if (!d) return;
  v->seen = true;
  v->ok = d->ok != nullptr;
  v->scroll = d->scroll != nullptr;
  if (d->scroll) {
    const ScrollBar *bar = static_cast<const ScrollBar *>(d->scroll->widget_data);
    v->maximum = bar->maximum;
    v->page = bar->page;
  }
  v->body = d->body;
  v->head = d->head;
  v->title_lines = d->autt.count;
  // Hiding the window ends the wait in dispf_create; without this the test would hang.
  win_hide(w);
}

TEST_F(TextWindowFonts, WindowShowsAScrollBarOnlyForLongTexts) {
  // With 12 slots the bar's maximum is the number of lines beyond them: 13 gives 1 and 30 gives
  // 18. The body starts 10 pixels below the head's height, so 24 gives 34. A title of 400 is
  // limited to 200, half of the window's 400, which puts the body at 210.
  struct Case {
    int lines, title_height;
    bool scroll;
    int maximum, body_y, head_height;
  } cases[] = {{12, 24, false, -1, 34, 24}, {13, 24, true, 1, 34, 24}, {30, 0, true, 18, 10, 0},
               {5, 400, false, -1, 210, 200}};  // the title takes at most half the height
  for (const Case &c : cases) {
    Visit v;
    v.app = app;
    host_headless_set_idle(visit_idle, &v);
    dispf_create(app, 100, 100, 600, 400, "About Box", numbered_lines(c.lines).c_str(), "<C><U>Title",
                 c.title_height, 12, colour_rgb(224, 224, 224));
    // Removed before the assertions, as v lasts only for this pass of the loop.
    host_headless_set_idle(nullptr, nullptr);
    ASSERT_TRUE(v.seen) << c.lines;
    EXPECT_TRUE(v.ok) << c.lines;
    EXPECT_EQ(v.scroll, c.scroll) << c.lines;
    EXPECT_EQ(v.maximum, c.maximum) << c.lines;
    if (c.scroll) {
      EXPECT_EQ(v.page, 11) << c.lines;
    }
    EXPECT_EQ(v.body.y, c.body_y) << c.lines;
    EXPECT_EQ(v.head.height, c.head_height) << c.lines;
    EXPECT_EQ(v.title_lines, c.head_height ? 1 : 0) << c.lines << ": the title is laid out only with a head";
    EXPECT_EQ(app->window_count, 0) << "the window is deleted when closed";
  }
}

TEST_F(TextWindowFonts, ScrollingStepsOverLargeLines) {
  Window *w = win_new(app, 0, 0, 600, 400, "About Box", 0);
  DISPF *d = static_cast<DISPF *>(mem_alloc_zero(sizeof(DISPF)));
  win_set_data(w, d);
  d->win = w;
  d->page = 12;
  dispf_parse_text(&d->body_lines, ("a\n<L>big\n" + numbered_lines(30)).c_str());
  d->total = d->body_lines.count;
  // The text has 32 lines, so the maximum is 32 - 12 = 20.
  Control *bar = scroll_bar_create(w, 550, 20, 20, 270, d->total - d->page, d->page - 1, dispf_scroll_action);
  ASSERT_NE(bar, nullptr);
  struct Step {
    int value, first;
  } steps[] = {
      {3, 2},    // three slots down from the top: past "a" and the large line (two slots)
      {12, 12},  // ten more down: plain lines, one slot each
      {5, 5},    // back up by seven
      {0, 0},    // to the top
      {1, 1},
      {0, 0},    // the top again from near it
  };
  for (const Step &s : steps) {
    control_set_value(bar, s.value);
    dispf_scroll_action(bar);
    EXPECT_EQ(d->first, s.first) << "value " << s.value;
  }
  // The window holds a pointer to the record, so the window goes first.
  win_del(w);
  mem_free(d);
}

TEST_F(TextWindowFonts, AboutTextHasTheTitleAndVersion) {
  static LineList list;
  dispf_parse_text(&list, about_text());
  // Stops here if the text is too short, since the checks below read up to index 5.
  ASSERT_GE(list.count, 6);
  EXPECT_STREQ(list.lines[2].text, "Kettlerain");
  EXPECT_EQ(list.lines[2].size, 'l');
  EXPECT_EQ(list.lines[2].colour, colour_rgb(255, 0, 0));
  EXPECT_STREQ(list.lines[3].text, "Version 1.0");
  EXPECT_EQ(list.lines[5].colour, colour_rgb(96, 48, 0));
  EXPECT_EQ(list.lines[5].centred, 'y');
}

}  // namespace
