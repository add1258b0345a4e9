// Push buttons, image buttons, labels and radio buttons in a headless
// Window: what they draw (read back from the window's pixels) and how they
// answer clicks, drags and keys injected through the host's queue.
#include <string>
#include <vector>

#include "../app/app_fixture.h"
#include "button.h"
#include "control.h"
#include "font.h"
#include "image.h"
#include "image_button.h"
#include "input.h"
#include "label.h"
#include "radio.h"
#include "text.h"

namespace {

// Pixel values have the form 0xRRGGBB. The grey serves both as the dark side of the bevel and as
// the colour of disabled controls.
constexpr uint32_t RGB_GREY = 0x808080, RGB_FACE = 0xC0C0C0;

// Controls whose action ran, in order and with repeats, so a test can tell one call from two.
// Global because an action is a plain function that gets only the Control; SetUp empties it
// between tests.
std::vector<Control *> fired;
void record_action(Control *c) { fired.push_back(c); }

// Presses and keys that reached the window's own handlers. An empty list after input means that a
// control consumed it.
std::vector<std::string> window_events;
void window_down(Window *, int, int x, int y) {
  window_events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
}
void window_key(Window *, int key) { window_events.push_back("key " + std::to_string(key)); }

// The start values make the first pixel found replace all four sides through min and max. Pixel
// coordinates are never negative, so x1 below 0 can only mean that nothing was found.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive; x1 < 0 when empty
  bool empty() const { return x1 < 0; }
};

// Every test gets a fresh 300 x 200 Window. The input helpers put events into the host's queue and
// drain it before they return, so a test can check state and pixels on the next line. Their
// coordinates are those of the window, also for controls inside other controls.
class Buttons : public HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    w = shown_window(300, 200);
    win_on_mouse_down(w, window_down);
    win_on_key(w, window_key);
    // Handles what showing the window queued before the lists are emptied, so a test starts with
    // no events left over from the setup.
    drain();
    fired.clear();
    window_events.clear();
  }
  host_window hw() const { return w->host_part.window; }
  void down(int x, int y) { host_inject_mouse_button(hw(), HOST_BUTTON_LEFT, 1, x, y), drain(); }
  void move(int x, int y) { host_inject_mouse_move(hw(), x, y), drain(); }
  void up(int x, int y) { host_inject_mouse_button(hw(), HOST_BUTTON_LEFT, 0, x, y), drain(); }
  void click(int x, int y) { host_inject_click(hw(), HOST_BUTTON_LEFT, x, y, 0), drain(); }
  // Press and release are both queued before the drain, so they are handled in one go.
  void key(int host_key) {
    host_inject_key(hw(), host_key, 1);
    host_inject_key(hw(), host_key, 0);
    drain();
  }
  uint32_t px(int x, int y) const { return pixel(w, x, y); }
  // The box of the pixels in the area that are neither of the two colours.
  Box ink(int x, int y, int width, int height, uint32_t bg1, uint32_t bg2) const {
    Box b;
    for (int j = y; j < y + height; j++)
      for (int i = x; i < x + width; i++) {
        const uint32_t p = px(i, j);
        if (p == bg1 || p == bg2) continue;
        b.x0 = std::min(b.x0, i), b.y0 = std::min(b.y0, j);
        b.x1 = std::max(b.x1, i), b.y1 = std::max(b.y1, j);
      }
    return b;
  }
  // The number of pixels in the area darker than the disabled grey.
  int dark(int x, int y, int width, int height) const {
    int n = 0;
    for (int j = y; j < y + height; j++)
      for (int i = x; i < x + width; i++) {
        const uint32_t p = px(i, j);
        if (std::max({p >> 16, (p >> 8) & 0xFF, p & 0xFF}) < 0x70) n++;
      }
    return n;
  }
  Window *w = nullptr;
};

// --- push buttons ---------------------------------------------------------

TEST_F(Buttons, PushButtonDrawsFrameBevelAndFace) {
  // The button covers columns 10 to 89 and rows 10 to 39. The frame is the outermost pixel on each
  // side and the bevel the one inside it, hence 11 and 88 across and 11 and 38 down.
  Control *b = button_create(w, 10, 10, 80, 30, nullptr, record_action);
  ASSERT_NE(b, nullptr);
  drain();
  EXPECT_EQ(b->background, colour_rgb(192, 192, 192));
  struct Case {
    const char *what;
    int x, y;
    // Pressing swaps white and grey on the bevel, which makes the button look pushed in; the other
    // places keep their colour.
    uint32_t idle, pressed;
  } cases[] = {
      {"outer frame", 10, 20, RGB_BLACK, RGB_BLACK},
      {"outer frame bottom", 50, 39, RGB_BLACK, RGB_BLACK},
      {"bevel left", 11, 20, RGB_WHITE, RGB_GREY},
      {"bevel top", 50, 11, RGB_WHITE, RGB_GREY},
      {"bevel right", 88, 20, RGB_GREY, RGB_WHITE},
      {"bevel bottom", 50, 38, RGB_GREY, RGB_WHITE},
      {"face", 14, 14, RGB_FACE, RGB_FACE},
      {"outside", 9, 9, RGB_WHITE, RGB_WHITE},
  };
  for (const Case &c : cases) EXPECT_EQ(hex(px(c.x, c.y)), hex(c.idle)) << c.what << " idle";
  // Changes the look directly, without the mouse. There is no drain before the pixels are read, so
  // the press itself has to bring the button up to date.
  control_press(b);
  for (const Case &c : cases) EXPECT_EQ(hex(px(c.x, c.y)), hex(c.pressed)) << c.what << " pressed";
  control_release(b);
  control_disable(b);
  EXPECT_EQ(hex(px(10, 20)), hex(RGB_GREY)) << "a disabled button's frame is grey";
  control_enable(b);
  // The focus ring takes column 11, so the bevel moves in by one pixel to column 12.
  control_set_focus(b);
  EXPECT_EQ(hex(px(11, 20)), hex(RGB_BLACK)) << "focus ring";
  EXPECT_EQ(hex(px(12, 20)), hex(RGB_WHITE)) << "bevel inside the focus ring";
}

TEST_F(Buttons, PushButtonLabelIsCentredAndMovesWhenPressed) {
  Control *b = button_create(w, 10, 10, 120, 40, "OK", record_action);
  drain();
  EXPECT_STREQ(control_text(b), "OK");
  // The area starts 3 pixels inside the 120 x 40 button on each side, which leaves out frame and
  // bevel. What differs from the face colour there is the label.
  const Box idle = ink(13, 13, 114, 34, RGB_FACE, RGB_FACE);
  ASSERT_FALSE(idle.empty()) << "no label drawn";
  EXPECT_NEAR((idle.x0 + idle.x1) / 2.0, 70, 1.5) << "centred across";
  // The tolerance is wider than across because the height of the letters need not lie evenly
  // around the middle of the line.
  EXPECT_NEAR((idle.y0 + idle.y1) / 2.0, 30, 4) << "centred down";
  control_press(b);
  // The pressed label is the same picture one pixel further right and down, so both its left and
  // right ends move by 1.
  const Box pressed = ink(13, 13, 114, 34, RGB_FACE, RGB_FACE);
  EXPECT_EQ(pressed.x0, idle.x0 + 1);
  EXPECT_EQ(pressed.y0, idle.y0 + 1);
  EXPECT_EQ(pressed.x1, idle.x1 + 1);
  EXPECT_GT(dark(13, 13, 114, 34), 0);
  control_release(b);
  control_disable(b);
  // The check before showed dark pixels in this area, so a count of 0 now means that the text
  // changed to grey.
  EXPECT_EQ(dark(13, 13, 114, 34), 0) << "a disabled label is grey";
}

TEST_F(Buttons, ButtonsAndLabelsDrawInTheirOwnFont) {
  // Larger than the font the plain button uses. Only the second button and the label are given it.
  Font *big = font_new(app, "ARIAL", 0, 32);
  ASSERT_NE(big, nullptr);
  Control *plain = button_create(w, 10, 10, 120, 50, "Wm", record_action);
  Control *own = button_create(w, 10, 70, 120, 50, "Wm", record_action);
  own->font = big;
  Control *label = label_create(w, 140, 70, 120, 50, "Wm", 36);
  label->font = big;
  // Paints everything anew, so that the fonts set after creation are used.
  win_redraw(w);
  const Box small_box = ink(13, 13, 114, 44, RGB_FACE, RGB_FACE);
  const Box big_box = ink(13, 73, 114, 44, RGB_FACE, RGB_FACE);
  const Box label_box = ink(140, 70, 120, 50, RGB_WHITE, RGB_WHITE);
  ASSERT_FALSE(small_box.empty());
  ASSERT_FALSE(big_box.empty());
  EXPECT_GT(big_box.y1 - big_box.y0, small_box.y1 - small_box.y0 + 4);
  // Same font and same text must give the same height, whether a button or a label draws it.
  EXPECT_EQ(label_box.y1 - label_box.y0, big_box.y1 - big_box.y0);
  control_delete(plain);
  control_delete(own);
  control_delete(label);
  // Released after the controls are deleted, because two of them point at this font.
  font_release(big);
}

// Press and release are sent separately so the state between them can be seen: the button is
// pressed and armed, but the action has to wait for the release.
TEST_F(Buttons, ClickInsideFiresOnRelease) {
  Control *b = button_create(w, 10, 10, 80, 30, "Go", record_action);
  drain();
  down(20, 20);
  EXPECT_TRUE(control_is_pressed(b));
  EXPECT_TRUE(control_is_armed(b));
  EXPECT_EQ(hex(px(11, 20)), hex(RGB_GREY)) << "drawn pushed in";
  EXPECT_TRUE(fired.empty()) << "no action before the release";
  up(20, 20);
  EXPECT_EQ(fired, std::vector<Control *>{b});
  EXPECT_FALSE(control_is_pressed(b));
  EXPECT_FALSE(control_is_armed(b));
  // The grab must end with the release, or later mouse events would still go to this button.
  EXPECT_EQ(w->grabbed, nullptr);
  EXPECT_TRUE(window_events.empty()) << "the button consumed the clicks";
}

// Two states are kept apart: pressed follows the pointer, while armed lasts from the press to the
// release. Because the button stays armed outside, coming back can press it again.
TEST_F(Buttons, DraggingOutCancelsAndDraggingBackRestores) {
  Control *b = button_create(w, 10, 10, 80, 30, "Go", record_action);
  drain();
  down(20, 20);
  move(150, 100);
  EXPECT_FALSE(control_is_pressed(b)) << "released look outside";
  EXPECT_TRUE(control_is_armed(b));
  EXPECT_EQ(hex(px(11, 20)), hex(RGB_WHITE));
  up(150, 100);
  EXPECT_TRUE(fired.empty()) << "released outside: no action";
  EXPECT_TRUE(window_events.empty()) << "the grabbed button got the release";

  down(20, 20);
  move(150, 100);
  // 10 + 80 - 1 = 89 and 10 + 30 - 1 = 39; one pixel further on either axis would be outside.
  move(89, 39);  // the last pixel of the button
  EXPECT_TRUE(control_is_pressed(b)) << "pressed again on the way back";
  up(89, 39);
  EXPECT_EQ(fired, std::vector<Control *>{b});
}

TEST_F(Buttons, EnterOnFocusedButtonFlashesThenFires) {
  Control *b = button_create(w, 10, 10, 80, 30, "Go", record_action);
  control_set_focus(b);
  drain();
  const uint32_t before = host_tick();
  key(HOST_KEY_ENTER);
  // key returns only after the queue is drained, so the time measured includes the flash, and the
  // action has already run when fired is checked.
  EXPECT_GE(host_tick() - before, 150u) << "the flash waits 150 ms";
  EXPECT_EQ(fired, std::vector<Control *>{b});
  EXPECT_FALSE(control_is_pressed(b));
  key(HOST_KEY_A);
  EXPECT_EQ(fired.size(), 1u) << "only Enter fires";
  EXPECT_TRUE(window_events.empty()) << "the focused button swallows every key";

  control_disable(b);
  fired.clear();
  const uint32_t disabled_before = host_tick();
  key(HOST_KEY_ENTER);
  EXPECT_TRUE(fired.empty());
  // The upper bound shows that the wait was skipped, not just the action.
  EXPECT_LT(host_tick() - disabled_before, 150u) << "no flash when disabled";
  EXPECT_TRUE(window_events.empty()) << "the disabled button still consumes the key";
}

// The window's handler would record a press that passed the button by. An empty list shows that a
// disabled button still covers what lies beneath it, unlike a label, which lets clicks through.
TEST_F(Buttons, DisabledButtonIgnoresButConsumesTheMouse) {
  Control *b = button_create(w, 10, 10, 80, 30, "Go", record_action);
  control_disable(b);
  drain();
  click(20, 20);
  EXPECT_FALSE(control_is_pressed(b));
  EXPECT_TRUE(fired.empty());
  EXPECT_TRUE(window_events.empty());
}

TEST_F(Buttons, ChildButtonInsideAControl) {
  Control *panel = control_create(w, 100, 100, 150, 80);
  control_set_background(panel, colour_rgb(0, 0, 255));
  // The position is relative to the panel: 100 + 10 = 110, so in the window the button covers
  // columns 110 to 169 and rows 110 to 139. The pixel read at (110, 120) is its left frame, and
  // the click at (130, 125) falls inside.
  Control *b = button_create_child(panel, 10, 10, 60, 30, "In", record_action);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->parent, panel);
  drain();
  EXPECT_EQ(hex(px(110, 120)), hex(RGB_BLACK)) << "frame at the child's place";
  click(130, 125);
  EXPECT_EQ(fired, std::vector<Control *>{b});
}

// --- image buttons ----------------------------------------------------------

// A 40 x 40 picture in four coloured quarters: red, green / blue, yellow.
Image *quarters() {
  // The caller owns the picture and frees it with image_free. The quarters meet at 20, so a single
  // pixel tells which part of the image is drawn at a place.
  Image *im = image_create(40, 40, 32);
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++)
      im->rows32[y][x] = y < 20 ? (x < 20 ? colour_rgb(255, 0, 0) : colour_rgb(0, 255, 0))
                                : (x < 20 ? colour_rgb(0, 0, 255) : colour_rgb(255, 255, 0));
  return im;
}

// The picture is 20 pixels larger than the button each way, so it starts 10 before it, at window
// position 40. Window pixel 55 then shows image pixel 15, and 64 shows 24.
TEST_F(Buttons, LargerImageIsCentredAndClippedToTheButton) {
  Image *im = quarters();
  Control *b = image_button_create(w, 50, 50, 20, 20, im, record_action);
  ASSERT_NE(b, nullptr);
  // The button holds this same image, not a copy, so the picture has to last as long as the button
  // may be drawn.
  EXPECT_EQ(b->image, im);
  EXPECT_EQ(b->text, nullptr);
  drain();
  EXPECT_EQ(hex(px(55, 55)), hex(RGB_RED)) << "image (15, 15)";
  EXPECT_EQ(hex(px(64, 55)), hex(RGB_GREEN)) << "image (24, 15)";
  EXPECT_EQ(hex(px(55, 64)), hex(RGB_BLUE)) << "image (15, 24)";
  EXPECT_EQ(hex(px(64, 64)), hex(RGB_YELLOW)) << "image (24, 24)";
  EXPECT_EQ(hex(px(50, 60)), hex(RGB_BLACK)) << "frame over the image";
  // One pixel beyond each side, and (40, 40), where the corner of the picture would land if it
  // were not clipped.
  for (auto [x, y] : {std::pair{49, 60}, {70, 60}, {60, 49}, {60, 70}, {40, 40}})
    EXPECT_EQ(hex(px(x, y)), hex(RGB_WHITE)) << "nothing outside the button at " << x << "," << y;
  control_press(b);
  // At rest (60, 60) shows image (20, 20), which is yellow. Moved right and down by one, it shows
  // (19, 19), the last red pixel.
  EXPECT_EQ(hex(px(60, 60)), hex(RGB_RED)) << "pressed: the image moves by one";
  control_release(b);
  image_free(im);
}

// Picture and button have the same size, so (60, 60) shows image (10, 10) in the red quarter. When
// checked, only the red channel may drop, as green and blue are 0 already.
TEST_F(Buttons, ImageButtonLooksDarkerWhenCheckedAndGreyWhenDisabled) {
  Image *im = quarters();
  Control *b = image_button_create(w, 50, 50, 40, 40, im, record_action);
  drain();
  EXPECT_EQ(hex(px(60, 60)), hex(RGB_RED));
  control_check(b);
  const uint32_t darker = px(60, 60);
  EXPECT_LT(darker >> 16, 0xFFu) << hex(darker);
  EXPECT_EQ(darker & 0xFFFF, 0u) << hex(darker);
  control_uncheck(b);
  control_disable(b);
  const uint32_t grey = px(60, 60);
  // Equal red, green and blue mean a grey of some brightness; the exact value is left open.
  EXPECT_TRUE((grey >> 16) == ((grey >> 8) & 0xFF) && (grey & 0xFF) == ((grey >> 8) & 0xFF)) << hex(grey);
  image_free(im);
}

// Dragging out and back must work as it does for a push button. The action runs once for the mouse
// and a second time for Enter, which needs the focus first.
TEST_F(Buttons, ImageButtonTracksPlainMovesAndFires) {
  Image *im = quarters();
  Control *b = image_button_create(w, 50, 50, 40, 40, im, record_action);
  drain();
  EXPECT_NE(b->on_mouse_move, nullptr);
  down(60, 60);
  move(200, 150);
  EXPECT_FALSE(control_is_pressed(b));
  move(60, 60);
  up(60, 60);
  EXPECT_EQ(fired, std::vector<Control *>{b});
  control_set_focus(b);
  key(HOST_KEY_ENTER);
  EXPECT_EQ(fired.size(), 2u);
  image_free(im);
}

// With no picture to draw the button still paints a black frame at column 50, the white bevel at
// 51 and the plain face in the middle.
TEST_F(Buttons, ImageButtonWithoutImageDrawsItsEdges) {
  image_button_create(w, 50, 50, 40, 40, nullptr, record_action);
  drain();
  EXPECT_EQ(hex(px(50, 60)), hex(RGB_BLACK));
  EXPECT_EQ(hex(px(51, 60)), hex(RGB_WHITE));
  EXPECT_EQ(hex(px(70, 70)), hex(RGB_FACE));
}

// --- labels -------------------------------------------------------------------

TEST_F(Buttons, LabelCentresWithFlags36AndLetsClicksThrough) {
  Control *l = label_create(w, 0, 0, 200, 60, "Hello", TEXT_CENTRE | TEXT_MIDDLE);
  ASSERT_NE(l, nullptr);
  // The placement flags are kept as the control's value, and centre and middle together make 36.
  EXPECT_EQ(control_value(l), 36);
  EXPECT_EQ(l->background, colour_trgb(255, 255, 255, 255));
  drain();
  const Box b = ink(0, 0, 200, 60, RGB_WHITE, RGB_WHITE);
  ASSERT_FALSE(b.empty());
  // The columns run from 0 to 199, so the middle is 99.5; for the 60 rows it is 29.5.
  EXPECT_NEAR((b.x0 + b.x1) / 2.0, 99.5, 1.5);
  EXPECT_NEAR((b.y0 + b.y1) / 2.0, 29.5, 4);
  // The label covers this point but does not take the click, so the window's handler records it
  // with unchanged window coordinates.
  click(100, 30);
  EXPECT_EQ(window_events, std::vector<std::string>{"down 100,30"});
}

TEST_F(Buttons, LabelPlacesTextByItsFlagsOverTheWindowBackground) {
  // With a green window, an area filled by the label itself would show up as ink, so these checks
  // also cover the transparent background.
  win_set_background(w, colour_rgb(0, 255, 0));
  Control *left = label_create(w, 0, 0, 200, 40, "Ab", TEXT_LEFT | TEXT_TOP);
  Control *right = label_create(w, 0, 50, 200, 40, "Ab", TEXT_RIGHT | TEXT_BOTTOM);
  drain();
  const Box a = ink(0, 0, 200, 40, RGB_GREEN, RGB_GREEN);
  const Box b = ink(0, 50, 200, 40, RGB_GREEN, RGB_GREEN);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  // A few pixels of play, as a letter need not touch the edge of its text area.
  EXPECT_LT(a.x0, 4) << "left";
  EXPECT_GT(b.x1, 195) << "right";
  // The second label lies 50 rows lower; taking 50 off compares both positions within their own
  // labels.
  EXPECT_GT(b.y0 - 50, a.y0) << "bottom lies lower than top";
  EXPECT_EQ(hex(px(150, 5)), hex(RGB_GREEN)) << "labels paint no background";
  EXPECT_GT(dark(0, 50, 200, 40), 0);
  control_disable(right);
  // Repaints the whole window, so the enabled label is drawn again too and must keep its dark
  // text.
  win_redraw(w);
  EXPECT_EQ(dark(0, 50, 200, 40), 0) << "a disabled label is grey";
  EXPECT_GT(dark(0, 0, 200, 40), 0) << "the enabled one is not";
  (void)left;
}

TEST_F(Buttons, ChildLabel) {
  Control *panel = control_create(w, 50, 50, 200, 100);
  Control *l = label_create_child(panel, 10, 10, 100, 30, "x", 9);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->parent, panel);
  drain();
  // The panel at 50 and the label at 10 within it give 60 in both directions. Only the presence of
  // text is checked, not its placing.
  EXPECT_FALSE(ink(60, 60, 100, 30, RGB_WHITE, RGB_WHITE).empty());
}

// --- radio buttons ------------------------------------------------------------

TEST_F(Buttons, RadioMarkIsTheSmallestSideAtRowOne) {
  // The control is 12 wide and 20 high, so the mark takes 12 as its side. The text would start at
  // 18, past the right edge, and so does not disturb the pixels read here.
  Control *r = radio_button_create(w, 20, 20, 12, 20, "x", record_action);
  ASSERT_NE(r, nullptr);
  drain();
  // Mark box (0, 1, 12, 12): columns 20..31, rows 21..32 of the window.
  EXPECT_EQ(hex(px(20, 27)), hex(RGB_BLACK)) << "left of the ring";
  EXPECT_EQ(hex(px(31, 27)), hex(RGB_BLACK)) << "right of the ring";
  EXPECT_EQ(hex(px(26, 21)), hex(RGB_BLACK)) << "top of the ring at row 1";
  EXPECT_EQ(hex(px(26, 32)), hex(RGB_BLACK)) << "bottom of the ring";
  EXPECT_EQ(hex(px(26, 20)), hex(RGB_WHITE)) << "row 0 is free";
  EXPECT_EQ(hex(px(26, 33)), hex(RGB_WHITE)) << "below the ring";
  EXPECT_EQ(hex(px(26, 27)), hex(RGB_WHITE)) << "unchecked: empty centre";
  control_check(r);
  EXPECT_EQ(hex(px(26, 27)), hex(RGB_BLACK)) << "checked: the dot";
  // The dot is smaller than the ring: column 22 lies inside the frame at 20 but outside the dot
  // around 26.
  EXPECT_EQ(hex(px(22, 27)), hex(RGB_WHITE)) << "a white ring between dot and frame";
}

TEST_F(Buttons, RadioTextStartsHalfAMarkAfterTheMark) {
  // 16 wide marks (a = 16) put the text at 24; 12 high ones (a = 12) at 18.
  win_set_background(w, colour_rgb(0, 255, 0));
  // Half a mark is added to the mark: 16 + 8 = 24 and 12 + 6 = 18. A height of 20 still gives a
  // mark of 16, while a height of 12 limits it to 12.
  for (auto [height, text_x] : {std::pair{20, 24}, {12, 18}}) {
    Control *r = radio_button_create(w, 0, 0, 200, height, "Ab", record_action);
    // Serves as the measure: a label at the expected place, with the same text, width and height,
    // shows where the first pixels of the radio button's text should be.
    Control *l = label_create(w, text_x, 100, 200 - text_x, height, "Ab", 9);
    drain();
    // Starts 6 pixels before the expected text, so text placed too far left would be noticed. The
    // mark stays out of the area: it ends before 16 in the first case, where the area starts at
    // 18, and before 12 in the second, where it starts at 12.
    const Box got = ink(text_x - 6, 0, 200 - text_x + 6, height, RGB_GREEN, RGB_GREEN);
    const Box want = ink(0, 100, 200, height, RGB_GREEN, RGB_GREEN);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got.x0, want.x0) << "height " << height;
    EXPECT_EQ(got.y0, want.y0 - 100) << "height " << height;
    control_delete(r);
    control_delete(l);
    // Clears both from the window so that the second round does not read pixels of the first.
    win_redraw(w);
  }
}

TEST_F(Buttons, RadioDisabledIsGreyAndFocusFramesTheText) {
  Control *r = radio_button_create(w, 20, 20, 120, 20, "x", record_action);
  control_disable(r);
  drain();
  EXPECT_EQ(hex(px(20, 29)), hex(RGB_GREY)) << "grey ring";
  control_enable(r);
  control_set_focus(r);
  // The mark is 16 wide, so the text starts at 20 + 24 = 44 and the frame 2 pixels before it, at
  // 42.
  EXPECT_EQ(hex(px(20 + 22, 30)), hex(RGB_BLACK)) << "focus frame left edge at T.x - 2";
  EXPECT_EQ(hex(px(80, 20)), hex(RGB_BLACK)) << "focus frame top";
}

// The marker is an ordinary Control in the window's list, hidden and without size, so it neither
// shows nor takes clicks. It stands for the group its buttons belong to.
TEST_F(Buttons, FirstRadioButtonMakesItsGroupMarker) {
  Control *a = radio_button_create(w, 10, 10, 100, 20, "a", record_action);
  ASSERT_NE(a, nullptr);
  Control *m = radio_group_of(a);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(radio_is_group(m));
  EXPECT_FALSE(radio_is_group(a));
  EXPECT_FALSE(control_is_visible(m));
  EXPECT_EQ(m->x, -1);
  EXPECT_EQ(m->y, -1);
  EXPECT_EQ(m->width, 0);
  EXPECT_EQ(m->height, 0);
  EXPECT_EQ(m->background, colour_trgb(255, 255, 255, 255));
  // Creating one button added two controls, the marker and the button. The next button adds only
  // itself.
  EXPECT_EQ(w->control_count, 2);
  // Index 0 holds the newest control, so the marker, made just before the button, is at 1.
  EXPECT_EQ(w->controls[1], m) << "the marker is older than the button";
  Control *b = radio_button_create(w, 10, 40, 100, 20, "b", record_action);
  EXPECT_EQ(radio_group_of(b), m);
  EXPECT_EQ(w->control_count, 3) << "no second marker";
}

// The buttons lie at rows 10, 40 and 70, so a click at (15, 45) hits the second.
TEST_F(Buttons, ChoosingInAGroupUnchecksTheOtherAndFiresOnce) {
  Control *r[3];
  for (int i = 0; i < 3; i++) r[i] = radio_button_create(w, 10, 10 + 30 * i, 100, 20, "choice", record_action);
  radio_button_select(r[0]);
  EXPECT_TRUE(fired.empty()) << "select does not fire";
  drain();
  click(15, 45);
  EXPECT_FALSE(control_is_checked(r[0]));
  EXPECT_TRUE(control_is_checked(r[1]));
  EXPECT_FALSE(control_is_checked(r[2]));
  EXPECT_EQ(fired, std::vector<Control *>{r[1]});
  // The marker's widget_data points to the chosen button of the group.
  EXPECT_EQ(radio_group_of(r[1])->widget_data, r[1]);
  click(15, 45);
  EXPECT_EQ(fired.size(), 1u) << "choosing the selected one again fires nothing";
  EXPECT_TRUE(control_is_checked(r[1]));
  // The mark is 16 wide and starts one row down in the control, so its centre is 8 across and 1 +
  // 8 down.
  EXPECT_EQ(hex(px(10 + 8, 40 + 1 + 8)), hex(RGB_BLACK)) << "its dot";
  EXPECT_EQ(hex(px(10 + 8, 10 + 1 + 8)), hex(RGB_WHITE)) << "the first lost its dot";

  control_set_focus(r[2]);
  key(HOST_KEY_ENTER);
  EXPECT_TRUE(control_is_checked(r[2]));
  EXPECT_FALSE(control_is_checked(r[1]));
  EXPECT_EQ(fired.back(), r[2]) << "Enter chooses";
  // The button already chosen is chosen again, this time by key, and as with the mouse no action
  // follows. The count stays at 2, one for each real change.
  key(HOST_KEY_ENTER);
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_TRUE(window_events.empty());
}

TEST_F(Buttons, RadioReleasedOutsideChoosesNothing) {
  Control *r = radio_button_create(w, 10, 10, 100, 20, "a", record_action);
  drain();
  down(15, 15);
  EXPECT_TRUE(control_is_pressed(r));
  // Leaving the button takes back the pressed look, and a release out here must neither check it
  // nor run the action.
  move(200, 150);
  EXPECT_FALSE(control_is_pressed(r));
  up(200, 150);
  EXPECT_FALSE(control_is_checked(r));
  EXPECT_TRUE(fired.empty());
}

TEST_F(Buttons, TwoGroupsUnderOneWindowStayApart) {
  Control *a1 = radio_button_create(w, 10, 10, 100, 20, "a1", record_action);
  Control *a2 = radio_button_create(w, 10, 40, 100, 20, "a2", record_action);
  // Made between the two pairs on purpose: a new radio button joins the newest marker at its
  // place, so from here on buttons go to this group.
  Control *second = radio_group_create(w);
  ASSERT_NE(second, nullptr);
  Control *b1 = radio_button_create(w, 150, 10, 100, 20, "b1", record_action);
  Control *b2 = radio_button_create(w, 150, 40, 100, 20, "b2", record_action);
  EXPECT_EQ(radio_group_of(a1), radio_group_of(a2));
  EXPECT_EQ(radio_group_of(b1), second);
  EXPECT_EQ(radio_group_of(b2), second);
  EXPECT_NE(radio_group_of(a1), second);
  // Defaults checked directly, as a screen sets them up.
  control_check(a1);
  control_check(b1);
  drain();
  EXPECT_EQ(radio_group_of(a1)->widget_data, a1) << "drawing records a checked button";
  EXPECT_EQ(second->widget_data, b1);
  click(155, 45);
  EXPECT_TRUE(control_is_checked(b2));
  EXPECT_FALSE(control_is_checked(b1));
  EXPECT_TRUE(control_is_checked(a1)) << "the other group is untouched";
  EXPECT_FALSE(control_is_checked(a2));
  click(15, 45);
  EXPECT_TRUE(control_is_checked(a2));
  EXPECT_FALSE(control_is_checked(a1));
  EXPECT_TRUE(control_is_checked(b2));
  // One entry for each click. Checking the defaults and unchecking the previous choice ran no
  // action.
  EXPECT_EQ(fired, (std::vector<Control *>{b2, a2}));
}

TEST_F(Buttons, DestroyedSelectionIsForgottenAndLaterButtonsJoinTheNewestMarker) {
  Control *a = radio_button_create(w, 10, 10, 100, 20, "a", record_action);
  Control *m = radio_group_of(a);
  radio_button_select(a);
  EXPECT_EQ(m->widget_data, a);
  // The marker outlives its button, so its pointer to the choice has to be cleared here, or the
  // next selection would follow a pointer to a deleted control.
  control_delete(a);
  EXPECT_EQ(m->widget_data, nullptr) << "no reference to a destroyed button";
  EXPECT_EQ(w->control_count, 1) << "the marker stays";
  // The marker of the emptied group is still the newest one, so this button joins it and no second
  // marker is made.
  Control *b = radio_button_create(w, 10, 10, 100, 20, "b", record_action);
  EXPECT_EQ(radio_group_of(b), m);
  radio_button_select(b);
  EXPECT_TRUE(control_is_checked(b));
  EXPECT_EQ(m->widget_data, b);
}

// A control with no marker around it has no group to update, so selecting it just checks it.
// Asking for the group of null gives null.
TEST_F(Buttons, RadioWithoutGroupIsOnlyChecked) {
  Control *lone = control_create(w, 0, 0, 10, 10);
  EXPECT_EQ(radio_group_of(lone), nullptr);
  radio_button_select(lone);
  EXPECT_TRUE(control_is_checked(lone));
  EXPECT_EQ(radio_group_of(nullptr), nullptr);
}

// Each place has its own newest marker: the button in the window and those in the panel do not
// share a group, although the panel is itself a control of that window.
TEST_F(Buttons, ChildRadioGroupsLiveInTheirParent) {
  Control *panel = control_create(w, 0, 100, 300, 100);
  Control *top = radio_button_create(w, 10, 10, 100, 20, "top", record_action);
  Control *c1 = radio_button_create_child(panel, 10, 10, 100, 20, "c1", record_action);
  Control *c2 = radio_button_create_child(panel, 10, 40, 100, 20, "c2", record_action);
  ASSERT_NE(c1, nullptr);
  Control *m = radio_group_of(c1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->parent, panel);
  EXPECT_EQ(radio_group_of(c2), m);
  EXPECT_NE(radio_group_of(top), m);
  // Only buttons made after this join the second group; c1 and c2 stay with the first.
  Control *m2 = radio_group_create_child(panel);
  Control *c3 = radio_button_create_child(panel, 150, 10, 100, 20, "c3", record_action);
  EXPECT_EQ(radio_group_of(c3), m2);
  radio_button_select(top);
  radio_button_select(c1);
  drain();
  // The panel starts at row 100, so c2 covers rows 140 to 159 of the window.
  click(15, 145);
  EXPECT_TRUE(control_is_checked(c2));
  EXPECT_FALSE(control_is_checked(c1));
  EXPECT_TRUE(control_is_checked(top));
  // The two selections made in code ran no action, so the click accounts for the only entry.
  EXPECT_EQ(fired, std::vector<Control *>{c2});
}

// Without a window or parent there is nothing to attach the control to, and the result is null.
// Callers can test for that instead of checking the place beforehand.
TEST_F(Buttons, ConstructorsWithoutAPlaceGiveNone) {
  EXPECT_EQ(button_create(nullptr, 0, 0, 10, 10, "x", record_action), nullptr);
  EXPECT_EQ(button_create_child(nullptr, 0, 0, 10, 10, "x", record_action), nullptr);
  EXPECT_EQ(image_button_create(nullptr, 0, 0, 10, 10, nullptr, record_action), nullptr);
  EXPECT_EQ(label_create(nullptr, 0, 0, 10, 10, "x", 0), nullptr);
  EXPECT_EQ(radio_group_create(nullptr), nullptr);
  EXPECT_EQ(radio_button_create(nullptr, 0, 0, 10, 10, "x", record_action), nullptr);
  EXPECT_EQ(radio_button_create_child(nullptr, 0, 0, 10, 10, "x", record_action), nullptr);
}

}  // namespace
