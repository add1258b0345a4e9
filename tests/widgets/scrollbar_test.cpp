// Scroll bars: the thumb's size and place and the arrows' boxes seen in the
// window's pixels, the parts a press finds, repeating by drag events,
// dragging the thumb, the keys, scroll_bar_set, and a disabled bar.
#include <gtest/gtest.h>

#include <string>

#include "../app/app_fixture.h"
#include "control.h"
#include "headless.h"
#include "host.h"
#include "input.h"
#include "scrollbar.h"
#include "window.h"

namespace {

// TROUGH equals the bar's background, colour_rgb(192, 192, 192), so it marks places with no thumb.
// WHITE and SHADE are the thumb's first and last rows, which lets single pixels reveal its exact
// ends.
constexpr uint32_t TROUGH = 0xC0C0C0, FACE = 0xE0E0E0, WHITE = 0xFFFFFF, SHADE = 0x808080;

// Runs of the bar's action since the last reset. Tests set it to 0 after placing a starting value,
// so that the count covers just the input that follows.
int actions = 0;
void count_action(Control *) { actions++; }

// Most tests call the control's handlers directly, so the effect of one press or drag can be
// checked without the event queue; one test sends the same gesture through the window to cover
// that path.
class ScrollBars : public HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    w = shown_window(200, 320);
    drain();
    actions = 0;
  }
  // The bar sits at the window's corner, so control coordinates and window pixels are the same
  // numbers. The redraw makes the pixels current. It uses EXPECT because a gtest ASSERT cannot be
  // used in a function that returns a value.
  Control *bar(int32_t width, int32_t height, int32_t maximum, int32_t page) {
    Control *c = scroll_bar_create(w, 0, 0, width, height, maximum, page, count_action);
    EXPECT_NE(c, nullptr);
    win_redraw(w);
    return c;
  }
  // Valid only for controls made by scroll_bar_create or its child variant, whose widget_data is
  // the bar's record.
  static ScrollBar *sb(Control *c) { return static_cast<ScrollBar *>(c->widget_data); }
  uint32_t at(int x, int y) const { return pixel(w, x, y); }
  static void press(Control *c, int x, int y) { c->on_mouse_down(c, BUTTON_LEFT, x, y); }
  static void drag(Control *c, int x, int y) { c->on_mouse_drag(c, BUTTON_LEFT, x, y); }
  static void release(Control *c) { c->on_mouse_up(c, 0, 0, 0); }
  Window *w = nullptr;
};

TEST_F(ScrollBars, MadeWithTheirRecord) {
  Control *c = bar(20, 300, 50, 9);
  ScrollBar *r = sb(c);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->owner, c);
  EXPECT_EQ(r->step, 1);
  EXPECT_EQ(r->page, 9);
  EXPECT_EQ(r->maximum, 50);
  EXPECT_EQ(r->part, SCROLL_PART_NONE);
  EXPECT_EQ(control_value(c), 0);
  EXPECT_EQ(control_background(c), colour_rgb(192, 192, 192));
  // A missing window or parent gives a null result instead of a bar that belongs nowhere.
  EXPECT_EQ(scroll_bar_create(nullptr, 0, 0, 10, 10, 1, 1, nullptr), nullptr);
  EXPECT_EQ(scroll_bar_create_child(nullptr, 0, 0, 10, 10, 1, 1, nullptr), nullptr);
  Control *parent = control_create(w, 50, 50, 100, 100);
  Control *child = scroll_bar_create_child(parent, 10, 10, 16, 60, 5, 1, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->parent, parent);
}

// Reads the thumb's ends from pixels. The 2-pixel border and a 12-pixel arrow put its first row at
// 14; with 41 rows its last is 54.
TEST_F(ScrollBars, ThumbSizeAndPlace) {
  // Inner box 16 x 296, track 272, thumb 272 * 9 / 59 = 41, starting 12
  // below the inner box's top.
  Control *c = bar(20, 300, 50, 9);
  EXPECT_EQ(hex(at(10, 14)), hex(WHITE)) << "thumb's raised top edge";
  EXPECT_EQ(hex(at(10, 30)), hex(FACE)) << "thumb face";
  EXPECT_EQ(hex(at(10, 54)), hex(SHADE)) << "thumb's last row";
  EXPECT_EQ(hex(at(10, 55)), hex(TROUGH)) << "track after a 41-pixel thumb";
  scroll_bar_set(c, 50, 50, 9);
  EXPECT_EQ(actions, 0) << "setting calls no action";
  // The thumb can travel 272 - 41 = 231 pixels, so at the maximum it covers 14 + 231 = 245 to 285.
  EXPECT_EQ(hex(at(10, 285)), hex(SHADE)) << "at the maximum the thumb ends 12 above the inner bottom";
  EXPECT_EQ(hex(at(10, 286)), hex(TROUGH));
  EXPECT_EQ(hex(at(10, 244)), hex(TROUGH));
  EXPECT_EQ(hex(at(10, 245)), hex(WHITE));
  // Horizontal: the same along x.
  control_destroy(c);
  // The tall bar is destroyed first, since both lie at (0, 0) and would draw over each other.
  Control *h = bar(300, 20, 50, 9);
  control_redraw(h);
  EXPECT_EQ(hex(at(14, 10)), hex(WHITE));
  EXPECT_EQ(hex(at(54, 10)), hex(SHADE));
  EXPECT_EQ(hex(at(55, 10)), hex(TROUGH));
}

TEST_F(ScrollBars, ShortBarsHaveNoThumb) {
  // 20 x 30: inner height 26, two 12-pixel arrows and nothing between.
  Control *c = bar(20, 30, 10, 2);
  EXPECT_EQ(hex(at(10, 14)), hex(TROUGH)) << "no thumb";
  EXPECT_EQ(hex(at(10, 15)), hex(TROUGH)) << "no thumb";
  control_destroy(c);
}

// An arrow moves by the step of 1 and the track by the page of 9, so 20 becomes 19 or 21, and 11
// or 29. A bar 20 high has no room for two full arrows and is split between them: 9 is the first
// arrow, 10 the second.
TEST_F(ScrollBars, PartsUnderAPress) {
  struct {
    int32_t width, height, y;
    int part;
    int32_t value;  // from 20, maximum 100, page 9
  } cases[] = {
      {20, 300, 5, SCROLL_PART_FIRST_ARROW, 19},   {20, 300, 295, SCROLL_PART_SECOND_ARROW, 21},
      {20, 300, 40, SCROLL_PART_TRACK_BEFORE, 11}, {20, 300, 200, SCROLL_PART_TRACK_AFTER, 29},
      {20, 30, 13, SCROLL_PART_FIRST_ARROW, 19},   {20, 30, 16, SCROLL_PART_SECOND_ARROW, 21},
      {20, 30, 15, SCROLL_PART_NONE, 20},  // between the arrows of a thumbless bar
      {20, 20, 9, SCROLL_PART_FIRST_ARROW, 19},    {20, 20, 10, SCROLL_PART_SECOND_ARROW, 21},
  };
  for (const auto &k : cases) {
    Control *c = bar(k.width, k.height, 100, 9);
    control_set_value(c, 20);
    // Thumb of the tall bar: 272 * 9 / 109 = 22, at 14 + 250 * 20 / 100 = 64.
    actions = 0;
    press(c, 10, k.y);
    EXPECT_EQ(sb(c)->part, k.part) << k.width << "x" << k.height << " at y " << k.y;
    EXPECT_EQ(control_value(c), k.value) << k.width << "x" << k.height << " at y " << k.y;
    // The action follows a change of value, not the press itself, so the press between the arrows
    // runs none.
    EXPECT_EQ(actions, k.value != 20 ? 1 : 0);
    release(c);
    EXPECT_EQ(sb(c)->part, SCROLL_PART_NONE);
    control_destroy(c);
  }
}

// Holding an arrow does nothing by itself. Each drag event steps once more, even at an unchanged
// position, so one press and two drags give 3.
TEST_F(ScrollBars, HeldArrowRepeatsOnlyWithDragEvents) {
  Control *c = bar(20, 300, 50, 9);
  press(c, 10, 295);
  EXPECT_EQ(control_value(c), 1);
  EXPECT_EQ(actions, 1);
  drag(c, 10, 295);
  drag(c, 10, 295);
  EXPECT_EQ(control_value(c), 3);
  EXPECT_EQ(actions, 3);
  release(c);
  drag(c, 10, 295);
  EXPECT_EQ(control_value(c), 3) << "no part held after the release";
  // At the end the value stays and no action runs.
  scroll_bar_set(c, 50, 50, 9);
  actions = 0;
  press(c, 10, 295);
  drag(c, 10, 295);
  EXPECT_EQ(control_value(c), 50);
  EXPECT_EQ(actions, 0);
  release(c);
}

TEST_F(ScrollBars, DraggingTheThumb) {
  Control *c = bar(20, 300, 50, 9);
  press(c, 10, 20);  // 6 into the thumb at 14
  EXPECT_EQ(sb(c)->part, SCROLL_PART_THUMB);
  // The distance from the thumb's start, 20 - 14. Dragging subtracts it, so the thumb does not
  // jump to the pointer when it is first moved.
  EXPECT_EQ(sb(c)->grab.y, 6);
  EXPECT_EQ(control_value(c), 0);
  EXPECT_EQ(actions, 0);
  // (120 - 6 - 2 - 12) * 50 / (272 - 41 + 1) = 21
  drag(c, 10, 120);
  EXPECT_EQ(control_value(c), 21);
  // The thumb is drawn where its value belongs, not where the pointer is: 231 * 21 / 50 = 97 puts
  // it at 111, while pointer less grab would be 114.
  EXPECT_EQ(hex(at(10, 14 + (272 - 41) * 21 / 50)), hex(WHITE)) << "thumb redrawn at its new place";
  // Positions far outside the bar are held to the ends of the range, so a drag may leave the
  // control.
  drag(c, 10, 1000);
  EXPECT_EQ(control_value(c), 50);
  drag(c, 10, -1000);
  EXPECT_EQ(control_value(c), 0);
  // One for each drag, as all three changed the value; the press on the thumb adds none.
  EXPECT_EQ(actions, 3);
  release(c);
}

// The same press, move and release as queued host events, which must give the same 21. It covers
// the delivery that the direct calls skip.
TEST_F(ScrollBars, DraggingTheThumbThroughTheWindow) {
  Control *c = bar(20, 300, 50, 9);
  host_window hw = w->host_part.window;
  host_inject_mouse_button(hw, HOST_BUTTON_LEFT, 1, 10, 20);
  host_inject_mouse_move(hw, 10, 120);
  host_inject_mouse_button(hw, HOST_BUTTON_LEFT, 0, 10, 120);
  drain();
  EXPECT_EQ(control_value(c), 21);
  EXPECT_EQ(sb(c)->part, SCROLL_PART_NONE);
}

// Left and right act as up and down even on a vertical bar. Paging stops at the ends: 5 - 9 gives
// 0 and 49 + 9 gives 50. Home is ignored, and keys that change nothing run no action.
TEST_F(ScrollBars, Keys) {
  struct {
    int key;
    int32_t from, to;
  } cases[] = {
      {KEY_UP, 5, 4},         {KEY_LEFT, 5, 4},       {KEY_DOWN, 5, 6},      {KEY_RIGHT, 5, 6},
      {KEY_PAGE_UP, 5, 0},    {KEY_PAGE_DOWN, 5, 14}, {KEY_PAGE_DOWN, 49, 50}, {KEY_PAGE_DOWN, 50, 50},
      {KEY_UP, 0, 0},         {KEY_HOME, 5, 5},
  };
  Control *c = bar(20, 300, 50, 9);
  for (const auto &k : cases) {
    control_set_value(c, k.from);
    actions = 0;
    c->on_special_key(c, k.key);
    EXPECT_EQ(control_value(c), k.to) << "key " << k.key << " from " << k.from;
    EXPECT_EQ(actions, k.to != k.from ? 1 : 0) << "key " << k.key << " from " << k.from;
  }
}

TEST_F(ScrollBars, SetClampsAndMaximumZeroKeepsTheThumbAtTheTop) {
  Control *c = bar(20, 300, 50, 9);
  scroll_bar_set(c, -4, 50, 9);
  EXPECT_EQ(control_value(c), 0);
  // The value is limited by the new maximum of 30, not by the 50 in force before the call.
  scroll_bar_set(c, 70, 30, 5);
  EXPECT_EQ(control_value(c), 30);
  EXPECT_EQ(sb(c)->maximum, 30);
  EXPECT_EQ(sb(c)->page, 5);
  // With a maximum of 0 the thumb's length is 272 * 9 / 9 = 272, the whole track from 14 to 285.
  // Its place cannot come from value / maximum here, as that would divide by zero.
  scroll_bar_set(c, 10, 0, 9);
  EXPECT_EQ(control_value(c), 0);
  EXPECT_EQ(hex(at(10, 14)), hex(WHITE)) << "thumb at the top";
  EXPECT_EQ(hex(at(10, 285)), hex(SHADE)) << "page over nothing more: the thumb fills the track";
  c->on_special_key(c, KEY_DOWN);
  EXPECT_EQ(control_value(c), 0);
  EXPECT_EQ(actions, 0);
}

// The handlers are called directly, so it is the bar itself that must ignore the input. The pixel
// at y 30 would be thumb face on an enabled bar, and it is read right after disabling, with no
// redraw by the test.
TEST_F(ScrollBars, DisabledBarShowsNoThumbAndIgnoresInput) {
  Control *c = bar(20, 300, 50, 9);
  control_disable(c);
  EXPECT_EQ(hex(at(10, 30)), hex(TROUGH)) << "no thumb";
  press(c, 10, 295);
  drag(c, 10, 295);
  c->on_special_key(c, KEY_DOWN);
  EXPECT_EQ(control_value(c), 0);
  EXPECT_EQ(actions, 0);
}

// Press and release must each redraw the arrow themselves, as the test asks for no repaint between
// its looks.
TEST_F(ScrollBars, PressedArrowLosesItsFill) {
  // The up arrow's triangle (2, 2, 16, 12): its middle is filled light
  // until the arrow is held.
  Control *c = bar(20, 300, 50, 9);
  EXPECT_EQ(hex(at(10, 9)), hex(FACE));
  press(c, 10, 5);
  EXPECT_EQ(hex(at(10, 9)), hex(TROUGH));
  release(c);
  EXPECT_EQ(hex(at(10, 9)), hex(FACE));
}

TEST_F(ScrollBars, DraggedThumbSetsTheExactValue) {
  // Maximum 1000, page 100: track 272, thumb 272 * 100 / 1100 = 24, so the
  // value is (p - grab - 2 - 12) * 1000 / (272 - 24 + 1) for the pointer
  // at p. A press 6 into the thumb at 14: (p - 20) * 1000 / 249.
  struct {
    // Divisions drop the remainder: 45 gives 25000 / 249 = 100 and 268 gives 248000 / 249 = 995.
    // The divisor is one more than the thumb's 248 pixels of travel, so the maximum is reached at
    // 269. The last entry jumps from 300 back to 15, which shows that the value comes from the
    // pointer's place and not from the distance since the last event.
    int32_t p, value;
  } cases[] = {{20, 0}, {21, 4}, {45, 100}, {100, 321}, {268, 995}, {269, 1000}, {300, 1000}, {15, 0}};
  for (bool vertical : {true, false}) {
    Control *c = vertical ? bar(20, 300, 1000, 100) : bar(300, 20, 1000, 100);
    // The press lies at 20 along the bar in both directions and 10 across it, so the same table
    // serves both.
    vertical ? press(c, 10, 20) : press(c, 20, 10);
    ASSERT_EQ(sb(c)->part, SCROLL_PART_THUMB) << (vertical ? "vertical" : "horizontal");
    for (const auto &k : cases) {
      vertical ? drag(c, 10, k.p) : drag(c, k.p, 10);
      EXPECT_EQ(control_value(c), k.value) << (vertical ? "vertical" : "horizontal") << ", pointer at " << k.p;
    }
    release(c);
    control_destroy(c);
  }
}

}  // namespace
