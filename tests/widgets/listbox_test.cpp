// List boxes: construction and layout, the lines in the window's pixels,
// selecting with the mouse and with keys, drag scrolling, scrolling through
// the bars (the moved pixels must equal a full redraw), replacing the
// strings, and a disabled list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../app/app_fixture.h"
#include "control.h"
#include "font.h"
#include "host.h"
#include "input.h"
#include "listbox.h"
#include "scrollbar.h"
#include "window.h"

namespace {

// Counts calls of the list's action. It is a global because the action is a plain function that
// gets just the Control, so SetUp has to reset it for each test.
int actions = 0;
void count_action(Control *) { actions++; }

// Ends in a null pointer, which is how the list box finds the end of the strings it is given.
const char *const THREE[] = {"alpha", "beta", "gamma", nullptr};

std::vector<std::string> numbered(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; i++) out.push_back("line number " + std::to_string(i));
  return out;
}

// Fixture with one shown window. Mouse and key events go straight to the window's functions and
// the list's handler, so effects can be checked right after each call, with no event loop in
// between.
class ListBoxes : public HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    w = shown_window(400, 400);
    // Works off the events from showing the window before a test starts sending its own.
    drain();
    actions = 0;
    Font *f = font_default(app);
    // The height of one line, font size plus one. The sizes and click positions below are given in
    // multiples of it, so they do not depend on the default font.
    lh = font_size(f) + 1;
    font_release(f);
  }
  // Puts the list at (10, 10) in the window with count_action as its action. The null added after
  // the last pointer ends the array, and the redraw makes the pixels valid for tests that read
  // them.
  Control *make(int32_t width, int32_t height, const std::vector<std::string> &strings) {
    std::vector<const char *> p;
    for (const auto &s : strings) p.push_back(s.c_str());
    p.push_back(nullptr);
    Control *box = list_box_create(w, 10, 10, width, height, p.data(), count_action);
    EXPECT_NE(box, nullptr);
    win_redraw(w);
    return box;
  }
  static ListBox *lb(Control *box) { return static_cast<ListBox *>(box->widget_data); }
  // Window point of the middle of visible row r (0 = the line at top).
  int row_y(int r) const { return 10 + 4 + r * lh + lh / 2; }
  // Press and release at one point. The release passes no button flags, since the button is
  // already up by then.
  void click(int x, int y) {
    win_mouse_down(w, HOST_MK_LBUTTON, x, y);
    win_mouse_up(w, 0, x, y);
  }
  // The content's pixels as text, for comparing two drawings.
  std::vector<uint32_t> content_pixels(Control *box) {
    // abs_x and abs_y are the content's place in the window, which is what pixel() expects.
    const Control *c = lb(box)->content;
    std::vector<uint32_t> out;
    for (int y = 0; y < c->height; y++)
      for (int x = 0; x < c->width; x++) out.push_back(pixel(w, c->abs_x + x, c->abs_y + y));
    return out;
  }
  // Takes the pixels as scrolling left them, redraws the content and compares. The first reading
  // must come before the redraw, which overwrites what is being tested.
  void expect_same_as_full_redraw(Control *box, const char *what) {
    const std::vector<uint32_t> moved = content_pixels(box);
    control_redraw(lb(box)->content);
    const std::vector<uint32_t> full = content_pixels(box);
    // Counted and checked once, so a bad scroll gives one message and not one per pixel.
    int differ = 0;
    for (size_t i = 0; i < full.size(); i++) differ += moved[i] != full[i];
    EXPECT_EQ(differ, 0) << what << ": pixels differing from a full redraw";
  }
  Window *w = nullptr;
  int32_t lh = 0;
};

// The 28 extra pixels are 20 for the horizontal bar with its gap and 4 each above and below the
// lines. What remains is 10 lines, so 30 strings allow a highest top of 30 - 10 = 20.
TEST_F(ListBoxes, ConstructionAndLayout) {
  // 200 x 28 + 10 lines: 10 lines per page.
  Control *box = make(200, 28 + 10 * lh, numbered(30));
  ListBox *r = lb(box);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->box, box);
  EXPECT_EQ(r->count, 30);
  EXPECT_EQ(r->items[30], nullptr);
  EXPECT_EQ(control_value(box), -1);
  EXPECT_EQ(r->page_lines, 10);
  EXPECT_EQ(r->top_max, 20);
  const int32_t H = 28 + 10 * lh;
  const Control *v = r->vertical, *h = r->horizontal, *c = r->content;
  // A bar is 16 wide and keeps 4 pixels from the content: 200 - 16 = 184 for the vertical bar's
  // place and 200 - 20 = 180 for the content's width.
  EXPECT_EQ((std::vector<int32_t>{v->x, v->y, v->width, v->height}), (std::vector<int32_t>{184, 0, 16, H - 20}));
  EXPECT_EQ((std::vector<int32_t>{h->x, h->y, h->width, h->height}), (std::vector<int32_t>{0, H - 16, 180, 16}));
  EXPECT_EQ((std::vector<int32_t>{c->x, c->y, c->width, c->height}), (std::vector<int32_t>{0, 0, 180, H - 20}));
  const ScrollBar *vs = static_cast<ScrollBar *>(v->widget_data);
  EXPECT_EQ(vs->maximum, 20);
  EXPECT_EQ(vs->page, 10);
  // The text area is the content less 4 pixels on either side: 180 - 8 = 172.
  EXPECT_EQ(r->view_width, 172);
  // Resizing lays it out again.
  control_set_rect(box, 10, 10, 200, 28 + 5 * lh);
  EXPECT_EQ(r->page_lines, 5);
  EXPECT_EQ(r->top_max, 25);
  EXPECT_EQ(r->vertical->height, 28 + 5 * lh - 20);
  // Without a parent window no list is made, and the caller gets null.
  EXPECT_EQ(list_box_create(nullptr, 0, 0, 10, 10, THREE, nullptr), nullptr);
}

TEST_F(ListBoxes, ClickSelectsAndEveryReleaseCallsTheAction) {
  Control *box = make(200, 28 + 10 * lh, numbered(30));
  click(30, row_y(2));
  EXPECT_EQ(control_value(box), 2);
  EXPECT_EQ(actions, 1);
  EXPECT_TRUE(control_has_focus(box));
  // The first pixel column of the text area lies left of the letters, so it shows the line's
  // background: ink when selected, white when not.
  EXPECT_EQ(hex(pixel(w, 10 + 4, row_y(2))), hex(RGB_BLACK)) << "selected line filled in the ink";
  EXPECT_EQ(hex(pixel(w, 10 + 4, row_y(1))), hex(RGB_WHITE));
  click(30, row_y(2));
  EXPECT_EQ(control_value(box), 2);
  EXPECT_EQ(actions, 2) << "the release calls the action even with the selection unchanged";
  click(30, row_y(5));
  EXPECT_EQ(control_value(box), 5);
  EXPECT_EQ(hex(pixel(w, 10 + 4, row_y(2))), hex(RGB_WHITE)) << "the old line drawn plain again";
  EXPECT_EQ(hex(pixel(w, 10 + 4, row_y(5))), hex(RGB_BLACK));
}

TEST_F(ListBoxes, DragScrollsOneLineAtTheEdges) {
  Control *box = make(200, 28 + 10 * lh, numbered(30));
  ListBox *r = lb(box);
  win_mouse_down(w, HOST_MK_LBUTTON, 30, row_y(9));
  EXPECT_EQ(control_value(box), 9);
  // Below the view: scrolls one line, the selection the line below the old view.
  win_mouse_moved(w, HOST_MK_LBUTTON, 30, row_y(11));
  EXPECT_EQ(r->top, 1);
  EXPECT_EQ(control_value(box), 10);
  EXPECT_EQ(control_value(r->vertical), 1);
  win_mouse_moved(w, HOST_MK_LBUTTON, 30, row_y(11));
  EXPECT_EQ(r->top, 2);
  EXPECT_EQ(control_value(box), 11);
  // Above the view: top - 1 becomes the selection and the top.
  win_mouse_moved(w, HOST_MK_LBUTTON, 30, 10 + 1);
  EXPECT_EQ(r->top, 1);
  EXPECT_EQ(control_value(box), 1);
  // The first of these reaches top 0. The second cannot scroll any more, so it clears the
  // selection to -1.
  win_mouse_moved(w, HOST_MK_LBUTTON, 30, 10 + 1);
  win_mouse_moved(w, HOST_MK_LBUTTON, 30, 10 + 1);
  EXPECT_EQ(r->top, 0);
  EXPECT_EQ(control_value(box), -1) << "above the first line at top 0";
  EXPECT_EQ(actions, 0) << "no action until the release";
  win_mouse_up(w, 0, 30, 10 + 1);
  EXPECT_EQ(actions, 1);
  expect_same_as_full_redraw(box, "after drag scrolling");
  // A short list: below its last line nothing is selected.
  list_box_set_items(box, THREE);
  win_mouse_down(w, HOST_MK_LBUTTON, 30, row_y(1));
  EXPECT_EQ(control_value(box), 1);
  win_mouse_moved(w, HOST_MK_LBUTTON, 30, row_y(6));
  EXPECT_EQ(control_value(box), -1);
  win_mouse_up(w, 0, 30, row_y(6));
}

TEST_F(ListBoxes, Keys) {
  Control *box = make(200, 28 + 10 * lh, numbered(30));
  ListBox *r = lb(box);
  struct {
    int key;
    int32_t selection, top;
    // Expected calls in this step alone. The action runs just when the selection changed, unlike a
    // mouse release, which calls it regardless.
    int actions;
  } steps[] = {
      {KEY_UP, 0, 0, 1},           // from no selection
      {KEY_UP, 0, 0, 0},           // at the first line
      {KEY_PAGE_DOWN, 10, 1, 1},   // past the view: scrolled to it
      {KEY_DOWN, 11, 2, 1},
      {KEY_PAGE_UP, 1, 1, 1},
      {KEY_UP, 0, 0, 1},
      {KEY_END, 0, 0, 0},          // horizontal keys leave the selection
      {KEY_PAGE_DOWN, 10, 1, 1},
      {KEY_PAGE_DOWN, 20, 11, 1},
      {KEY_PAGE_DOWN, 29, 20, 1},
      {KEY_DOWN, 29, 20, 0},       // at the last line
  };
  for (const auto &s : steps) {
    actions = 0;
    // The handler is called directly, so the list does not need the focus here.
    box->on_special_key(box, s.key);
    EXPECT_EQ(control_value(box), s.selection) << "key " << s.key;
    EXPECT_EQ(r->top, s.top) << "key " << s.key;
    EXPECT_EQ(actions, s.actions) << "key " << s.key;
    // The bar has to follow when keys scroll the list, or its next use would start from a stale
    // position.
    EXPECT_EQ(control_value(r->vertical), r->top);
  }
  expect_same_as_full_redraw(box, "after keys");
}

TEST_F(ListBoxes, ShortListKeys) {
  Control *box = make(200, 28 + 10 * lh, {"alpha", "beta", "gamma"});
  ListBox *r = lb(box);
  EXPECT_EQ(r->top_max, 0);
  box->on_special_key(box, KEY_UP);
  EXPECT_EQ(control_value(box), 0) << "Up from no selection selects line 0";
  box->on_special_key(box, KEY_DOWN);
  box->on_special_key(box, KEY_DOWN);
  // Reset here so that just the Down key at the last line is counted.
  actions = 0;
  box->on_special_key(box, KEY_DOWN);
  EXPECT_EQ(control_value(box), 2) << "Down from the last line changes nothing";
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(r->top, 0);
}

TEST_F(ListBoxes, HorizontalKeysAndOffset) {
  std::vector<std::string> wide = numbered(5);
  // One line far wider than the 172-pixel view sets the horizontal range for the whole list.
  wide[3] = std::string(80, 'W');
  Control *box = make(200, 28 + 10 * lh, wide);
  ListBox *r = lb(box);
  // Makes sure one press of Right, which moves 5 pixels, is not already cut off by the limit.
  ASSERT_GT(r->offset_max, 10);
  box->on_special_key(box, KEY_RIGHT);
  EXPECT_EQ(r->offset, 5);
  EXPECT_EQ(control_value(r->horizontal), 5);
  // One more Left than needed, so the second shows that the offset stops at 0.
  box->on_special_key(box, KEY_LEFT);
  box->on_special_key(box, KEY_LEFT);
  EXPECT_EQ(r->offset, 0);
  box->on_special_key(box, KEY_END);
  EXPECT_EQ(r->offset, r->offset_max);
  box->on_special_key(box, KEY_RIGHT);
  EXPECT_EQ(r->offset, r->offset_max);
  expect_same_as_full_redraw(box, "after End");
  box->on_special_key(box, KEY_HOME);
  EXPECT_EQ(r->offset, 0);
  EXPECT_EQ(actions, 0);
}

TEST_F(ListBoxes, ScrollingThroughTheBarsMovesPixels) {
  std::vector<std::string> strings = numbered(40);
  // The long line gives the horizontal bar something to scroll. A selected line, set by the click
  // below, adds a black band whose wrong placement would show in the comparison.
  strings[7] = std::string(60, 'M');
  Control *box = make(200, 28 + 10 * lh, strings);
  ListBox *r = lb(box);
  click(30, row_y(3));
  Control *v = r->vertical, *h = r->horizontal;
  struct {
    Control *bar;
    int x, y;  // in the bar
    const char *what;
  } presses[] = {
      {v, 8, v->height - 5, "one line down"},  {v, 8, v->height - 5, "another line down"},
      {v, 8, 5, "one line up"},                {v, 8, v->height - 30, "a page down"},
      {h, h->width - 5, 8, "one pixel right"}, {h, h->width - 30, 8, "a page right"},
      {h, 5, 8, "one pixel left"},
  };
  int32_t top = 0, offset = 0;
  for (const auto &p : presses) {
    win_mouse_down(w, HOST_MK_LBUTTON, p.bar->abs_x + p.x, p.bar->abs_y + p.y);
    win_mouse_up(w, 0, p.bar->abs_x + p.x, p.bar->abs_y + p.y);
    // Requires that each press moved the list in some direction. Otherwise the pixel comparison
    // would pass just because nothing had changed.
    EXPECT_TRUE(r->top != top || r->offset != offset) << p.what;
    EXPECT_EQ(r->top, control_value(v)) << p.what;
    EXPECT_EQ(r->offset, control_value(h)) << p.what;
    top = r->top;
    offset = r->offset;
    expect_same_as_full_redraw(box, p.what);
  }
  EXPECT_EQ(control_value(box), 3) << "scrolling keeps the selection";
}

TEST_F(ListBoxes, SetItemsResetsTheView) {
  Control *box = make(200, 28 + 10 * lh, numbered(30));
  ListBox *r = lb(box);
  // The click and the keys first move the list away from its initial state, so the zeros below
  // come from replacing the strings.
  click(30, row_y(4));
  box->on_special_key(box, KEY_PAGE_DOWN);
  box->on_special_key(box, KEY_RIGHT);
  ASSERT_GT(r->top, 0);
  list_box_set_items(box, THREE);
  EXPECT_EQ(control_value(box), -1);
  EXPECT_EQ(r->top, 0);
  EXPECT_EQ(r->offset, 0);
  EXPECT_EQ(r->count, 3);
  EXPECT_STREQ(r->items[2], "gamma");
  EXPECT_EQ(r->top_max, 0);
  EXPECT_EQ(control_value(r->vertical), 0);
  expect_same_as_full_redraw(box, "after set items");
  // A null array counts as an empty list, and a key press on it leaves nothing selected.
  list_box_set_items(box, nullptr);
  EXPECT_EQ(r->count, 0);
  box->on_special_key(box, KEY_DOWN);
  EXPECT_EQ(control_value(box), -1);
}

TEST_F(ListBoxes, DisabledListIsGreyAndIgnoresMouseAndArrows) {
  Control *box = make(200, 28 + 10 * lh, {std::string(20, 'H')});
  control_disable(box);
  // The test redraws the list itself, so the pixels counted below are those of the disabled state.
  control_redraw(box);
  int grey = 0, black = 0;
  for (int y = row_y(0) - lh / 2; y < row_y(0) + lh / 2; y++)
    for (int x = 15; x < 120; x++) {
      // Grey is taken as whatever is neither white nor black, so the test does not depend on the
      // exact shade. The scan covers the first line alone, where the text stands.
      grey += pixel(w, x, y) != RGB_WHITE && pixel(w, x, y) != RGB_BLACK;
      black += pixel(w, x, y) == RGB_BLACK;
    }
  EXPECT_GT(grey, 0);
  EXPECT_EQ(black, 0);
  // Click and key are both ignored, so neither the selection nor the action count moves, though a
  // line lies under the pointer.
  click(30, row_y(0));
  box->on_special_key(box, KEY_DOWN);
  EXPECT_EQ(control_value(box), -1);
  EXPECT_EQ(actions, 0);
}

}  // namespace

TEST_F(ListBoxes, DragScrollsFromTheFirstPixelRowBelowTheView) {
  // Ten lines shown: a drag picks row top + (y - 3) / line height, content y
  // at y; row top + 10 is the first row below the view and scrolls down one
  // line, a y of 2 or less first moves up a line and scrolls up.
  Control *box = make(200, 28 + 10 * lh, numbered(30));
  ListBox *r = lb(box);
  // With a line height of 17, y 172 gives (172 - 3) / 17 = 9, still inside the view, and y 173
  // gives 10, the first row past it. That one pixel decides whether the list scrolls.
  struct {
    int32_t y;  // in the content, which starts at window y 10
    int32_t top, selection;
  } steps[] = {
      {2 + 10 * lh, 0, 9},   // the last row of the last line shown
      {3 + 10 * lh, 1, 10},  // the first row below it
      {2 + 10 * lh, 1, 10},  // the last line shown, now line 10
      {3, 1, 1},             // the first row of the top line
      {2, 0, 0},             // above it
  };
  win_mouse_down(w, HOST_MK_LBUTTON, 30, row_y(5));
  ASSERT_EQ(control_value(box), 5);
  for (const auto &s : steps) {
    win_mouse_moved(w, HOST_MK_LBUTTON, 30, 10 + s.y);
    EXPECT_EQ(r->top, s.top) << "content y " << s.y;
    EXPECT_EQ(control_value(box), s.selection) << "content y " << s.y;
  }
  win_mouse_up(w, 0, 30, 12);
  expect_same_as_full_redraw(box, "after the drags");
}
