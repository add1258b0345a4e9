// Text fields in a headless Window: typing, UTF-8 deletion, selections made
// with Shift+arrows and the mouse, scrolling, limits, the clipboard keys,
// and what the field draws.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../app/app_fixture.h"
#include "control.h"
#include "dialog.h"
#include "font.h"
#include "input.h"
#include "mem.h"
#include "textfield.h"
#include "utf8.h"
#include "modal_driver.h"

namespace {

// Holds the keys that reached the window's own handler, in order of arrival. A key the focused
// field uses does not show up here, so an empty list after typing means that the field took
// everything. It is a global shared by the tests, so a test that checks it in stages clears it
// between them.
std::vector<int> window_keys;
void record_window_key(Window *, int key) { window_keys.push_back(key); }

class TextFields : public HeadlessApp {
 protected:
  // The window is shown and the queue drained before the list is cleared, so nothing left over
  // from showing the window counts as a key of the test.
  void SetUp() override {
    HeadlessApp::SetUp();
    w = shown_window(300, 100);
    win_on_key(w, record_window_key);
    drain();
    window_keys.clear();
  }
  // Creates the field and gives it the focus directly, so injected keys go to it without a click.
  // Tests that look at focus or at the unfocused drawing call text_field_create themselves.
  Control *field(const char *text, int32_t width = 200) {
    Control *f = text_field_create(w, 10, 10, width, 24, text);
    control_set_focus(f);
    return f;
  }
  host_window hw() const { return w->host_part.window; }
  // Queues the press and the release together and then dispatches both, so the effect on the field
  // can be checked as soon as this returns.
  void key(int host_key) {
    host_inject_key(hw(), host_key, 1);
    host_inject_key(hw(), host_key, 0);
    drain();
  }
  // The modifier's release is injected only after key() has drained the queue. The key is
  // therefore handled while the modifier is down, and no modifier stays held for the next step.
  void with(int modifier, int host_key) {
    host_inject_key(hw(), modifier, 1);
    key(host_key);
    host_inject_key(hw(), modifier, 0);
    drain();
  }
  void type(const char *text) {
    host_inject_text(hw(), text);
    drain();
  }
  static std::string text(const Control *f) { return control_text(f); }
  // Gives the field's live state, not a copy: tests read it again after later events, and some
  // write caret and extent through it to set up a selection without keys.
  static TextFieldState *st(Control *f) { return text_field_state(f); }
  Window *w = nullptr;
};

TEST_F(TextFields, NewFieldHasCaretAtTheEndAndNoLimits) {
  Control *f = text_field_create(w, 10, 10, 200, 24, "héllo");
  ASSERT_NE(f, nullptr);
  TextFieldState *s = st(f);
  ASSERT_NE(s, nullptr);
  // The caret is a byte offset, not a character count: the text has five characters, but its
  // accented letter takes two bytes in UTF-8.
  EXPECT_EQ(s->caret, 6);
  EXPECT_EQ(s->scroll, 0);
  EXPECT_EQ(s->extent, 0);
  EXPECT_EQ(s->accept, nullptr);
  EXPECT_EQ(s->refuse, nullptr);
  EXPECT_EQ(s->max_chars, 0);
  EXPECT_NE(f->font, nullptr);
  Control *empty = text_field_create(w, 10, 40, 200, 24, nullptr);
  EXPECT_EQ(text(empty), "");
  EXPECT_EQ(text_field_state(control_create(w, 0, 0, 5, 5)), nullptr) << "a plain Control is no text field";
}

TEST_F(TextFields, TypingThroughTheHostInsertsAtTheCaret) {
  Control *f = field("ac");
  key(HOST_KEY_LEFT);
  type("b");
  EXPECT_EQ(text(f), "abc");
  EXPECT_EQ(st(f)->caret, 2);
  key(HOST_KEY_END);
  type("d e");
  EXPECT_EQ(text(f), "abcd e");
  EXPECT_TRUE(window_keys.empty());
}

TEST_F(TextFields, BackspaceAndDeleteRemoveWholeCharacters) {
  Control *f = field("a\xC3\xA9z");  // a, e-acute (two bytes), z
  // Left moves the caret from 4 to 3, just behind the accented letter. Backspace then removes
  // bytes 1 and 2 and leaves the caret at 1.
  key(HOST_KEY_LEFT);
  key(HOST_KEY_BACKSPACE);
  EXPECT_EQ(text(f), "az") << "both bytes of the two-byte character go";
  EXPECT_EQ(st(f)->caret, 1);
  // The literal is split because a hex escape takes in as many hex digits as follow it, and the
  // letter b would be read as one more.
  control_set_text(f, "\xE2\x82\xAC" "b");  // euro sign, b
  key(HOST_KEY_HOME);
  key(HOST_KEY_DELETE);
  EXPECT_EQ(text(f), "b");
  EXPECT_EQ(st(f)->caret, 0);
  key(HOST_KEY_BACKSPACE);  // nothing before the caret
  key(HOST_KEY_END);
  key(HOST_KEY_DELETE);  // nothing after it
  EXPECT_EQ(text(f), "b");
  EXPECT_TRUE(window_keys.empty()) << "both keys are used even when there is nothing to delete";
}

TEST_F(TextFields, ArrowsStepOverMultiByteCharacters) {
  Control *f = field("\xC3\xA9\xE2\x82\xAC" "x");  // 2 + 3 + 1 bytes
  // The rows run on one field, each starting where the row before left the caret. The character
  // boundaries are 0, 2, 5 and 6; the repeated 0 and 6 show that an arrow at either end stays put.
  struct {
    int key;
    int32_t caret;
  } steps[] = {{HOST_KEY_LEFT, 5}, {HOST_KEY_LEFT, 2}, {HOST_KEY_LEFT, 0}, {HOST_KEY_LEFT, 0},
               {HOST_KEY_RIGHT, 2}, {HOST_KEY_RIGHT, 5}, {HOST_KEY_RIGHT, 6}, {HOST_KEY_RIGHT, 6},
               {HOST_KEY_HOME, 0}, {HOST_KEY_END, 6}};
  for (const auto &s : steps) {
    key(s.key);
    EXPECT_EQ(st(f)->caret, s.caret) << "after key " << s.key;
  }
}

TEST_F(TextFields, ShiftRightSelectsAndTypingReplacesTheSelection) {
  Control *f = field("abcdef");
  key(HOST_KEY_HOME);
  for (int i = 0; i < 3; i++) with(HOST_KEY_SHIFT, HOST_KEY_RIGHT);
  EXPECT_EQ(st(f)->caret, 3);
  // The extent is signed and counted from the caret, so caret + extent is the end where the
  // selection began. Here 3 - 3 = 0, and the selection is bytes 0 to 3, "abc".
  EXPECT_EQ(st(f)->extent, -3);
  type("x");
  EXPECT_EQ(text(f), "xdef");
  EXPECT_EQ(st(f)->caret, 1);
  EXPECT_EQ(st(f)->extent, 0);
  // A selection made leftwards lies to the right of the caret.
  key(HOST_KEY_END);
  with(HOST_KEY_SHIFT, HOST_KEY_LEFT);
  with(HOST_KEY_SHIFT, HOST_KEY_LEFT);
  // End puts the caret at 4 in "xdef" and two steps left bring it to 2, so the other end is 2 + 2
  // = 4. Backspace removes "ef" as a whole and the caret stays at 2.
  EXPECT_EQ(st(f)->extent, 2);
  key(HOST_KEY_BACKSPACE);
  EXPECT_EQ(text(f), "xd");
  EXPECT_EQ(st(f)->caret, 2);
  // A plain arrow drops the selection; Shift+Right never reaches past the end.
  with(HOST_KEY_SHIFT, HOST_KEY_LEFT);
  key(HOST_KEY_RIGHT);
  EXPECT_EQ(st(f)->extent, 0);
  with(HOST_KEY_SHIFT, HOST_KEY_RIGHT);
  EXPECT_EQ(st(f)->caret, 2);
  // An extent of 0 also shows that the plain Right had already brought the caret to 2, the end of
  // "xd". From 1, Shift+Right would have moved to 2 and left an extent of -1.
  EXPECT_EQ(st(f)->extent, 0);
}

TEST_F(TextFields, InsertReplacesTheSelectionOrOnlyDeletesIt) {
  Control *f = field("hello world");
  TextFieldState *s = st(f);
  // Caret and extent are written directly, so the test covers text_field_insert alone, with the
  // selection first on one side of the caret and then on the other.
  s->caret = 6;
  s->extent = 5;  // "world", right of the caret
  text_field_insert(f, "there", 5);
  EXPECT_EQ(text(f), "hello there");
  EXPECT_EQ(s->caret, 11);
  s->caret = 5;
  s->extent = -5;  // "hello", left of the caret
  // With a length of 0 nothing of "xyz" is inserted, but the selected bytes 0 to 5 are still
  // deleted and the caret lands where they began.
  text_field_insert(f, "xyz", 0);
  EXPECT_EQ(text(f), " there");
  EXPECT_EQ(s->caret, 0);
  text_field_insert(f, "ab\0cd", 5);
  EXPECT_EQ(text(f), "ab there") << "an inserted text ends at its zero byte";
}

TEST_F(TextFields, TypingPastTheBoxKeepsTheCaretAtTheRightEdge) {
  Control *f = field("", 80);
  const std::string typed = "the quick brown fox jumps";
  type(typed.c_str());
  ASSERT_EQ(text(f), typed);
  TextFieldState *s = st(f);
  // The text box is narrower than the field by 4 pixels on each side, so 72 of the 80 pixels are
  // left for text.
  const int32_t box = 80 - 8;
  EXPECT_GT(s->scroll, 0) << "the start of the text is scrolled out";
  const int32_t shown = font_text_width(f->font, typed.c_str() + s->scroll, s->caret - s->scroll);
  EXPECT_LT(shown, box);
  // Measures the text from one byte earlier. All the typed characters are single bytes, so scroll
  // - 1 is the previous character; if that start also fitted, the field would have scrolled too
  // far.
  const int32_t more = font_text_width(f->font, typed.c_str() + s->scroll - 1, s->caret - s->scroll + 1);
  EXPECT_GE(more, box) << "scroll is the smallest start that still fits";
  // The caret is drawn inverted at the end of the shown text.
  const int caret_x = 10 + 4 + shown;
  EXPECT_EQ(hex(pixel(w, caret_x, 10 + 6)), hex(RGB_BLACK));
  key(HOST_KEY_HOME);
  EXPECT_EQ(s->scroll, 0);
  key(HOST_KEY_END);
  EXPECT_GT(s->scroll, 0);
}

// A character the field may not take is not dropped: it leaves the text alone and arrives at the
// window's key handler. The parts try the length limit, the accept list and the refuse list in
// turn, then keys the field leaves to the window.
TEST_F(TextFields, LimitsPassKeysOnToTheWindow) {
  Control *f = field("12345678");
  text_field_set_max_chars(f, 8);
  type("9");
  EXPECT_EQ(text(f), "12345678");
  EXPECT_EQ(window_keys, std::vector<int>{'9'});

  window_keys.clear();
  control_set_text(f, "");
  // A maximum of 0 means no limit, which is why the 5 typed below still gets in.
  text_field_set_max_chars(f, 0);
  text_field_set_accept(f, "0123456789");
  type("a5");
  EXPECT_EQ(text(f), "5");
  EXPECT_EQ(window_keys, std::vector<int>{'a'});

  window_keys.clear();
  // The accept list has to go first: with only digits accepted, the y below would be held back as
  // well and the refuse list would not be tested by itself.
  text_field_set_accept(f, nullptr);
  text_field_set_refuse(f, "/x");
  type("x/y");
  EXPECT_EQ(text(f), "5y");
  EXPECT_EQ(window_keys, (std::vector<int>{'x', '/'}));

  window_keys.clear();
  type("\t");
  key(HOST_KEY_ENTER);
  key(HOST_KEY_ESCAPE);
  EXPECT_EQ(window_keys, (std::vector<int>{9, 10, 27}));
}

TEST_F(TextFields, ClipboardKeysCopyCutAndPaste) {
  Control *f = field("copy me");
  key(HOST_KEY_HOME);
  for (int i = 0; i < 4; i++) with(HOST_KEY_SHIFT, HOST_KEY_RIGHT);
  // The key code is worked out from HOST_KEY_A, which relies on the host's letter codes following
  // the order of the alphabet.
  with(HOST_KEY_CONTROL, HOST_KEY_A + 'C' - 'A');
  char *clip = app_get_clipboard(app);
  ASSERT_NE(clip, nullptr);
  EXPECT_STREQ(clip, "copy");
  string_free(clip);
  EXPECT_EQ(text(f), "copy me");

  // Nothing is selected again after the copy, so this cut also shows that copying keeps the
  // selection: the same four bytes, "copy", are removed.
  with(HOST_KEY_CONTROL, HOST_KEY_A + 'X' - 'A');
  EXPECT_EQ(text(f), " me");
  key(HOST_KEY_END);
  with(HOST_KEY_CONTROL, HOST_KEY_A + 'V' - 'A');
  EXPECT_EQ(text(f), " mecopy");
  EXPECT_TRUE(window_keys.empty());
}

// The keys go straight to the window as control codes, the letter's place in the alphabet (C is 3,
// V is 22, X is 24), so no draining is needed.
TEST_F(TextFields, DisabledFieldCopiesButNeverEdits) {
  Control *f = field("secret");
  TextFieldState *s = st(f);
  s->caret = 0;
  s->extent = 3;
  control_disable(f);
  // The clipboard is emptied before the copy and set to "other" before the cut, so finding "sec"
  // each time can come only from the key just sent.
  app_set_clipboard(app, "");
  win_key_event(w, 3, KEY_KIND_CONTROL);  // Ctrl+C
  char *clip = app_get_clipboard(app);
  ASSERT_NE(clip, nullptr);
  EXPECT_STREQ(clip, "sec");
  string_free(clip);
  app_set_clipboard(app, "other");
  win_key_event(w, 24, KEY_KIND_CONTROL);  // Ctrl+X: copies, deletes nothing, passed on
  clip = app_get_clipboard(app);
  EXPECT_STREQ(clip, "sec");
  string_free(clip);
  win_key_event(w, 22, KEY_KIND_CONTROL);  // Ctrl+V
  win_key(w, 8);
  win_key(w, 'q');
  EXPECT_EQ(text(f), "secret");
  // Ctrl+C is missing from the list because the disabled field used it. Ctrl+X is there although
  // it copied, since the cut itself was not carried out.
  EXPECT_EQ(window_keys, (std::vector<int>{24, 22, 8, 'q'}));
}

// The click positions are built from measured widths, so they hold for whatever font the field
// has. Text starts at x = 10 + 4, and a click goes to the boundary on its side of a character's
// middle: past the middle of "b" gives 2, just after "a" gives 1.
TEST_F(TextFields, ClicksPutTheCaretAtTheNearestBoundary) {
  Control *f = text_field_create(w, 10, 10, 200, 24, "abcdef");
  const int32_t a = font_text_width(f->font, "a", 1);
  const int32_t ab = font_text_width(f->font, "ab", 2);
  struct {
    int x;
    int32_t caret;
  } clicks[] = {
      {10 + 4 + ab + 1, 2},          // just past the boundary after "ab"
      {10 + 4 + a + (ab - a) / 2 + 1, 2},  // beyond the middle of "b"
      {10 + 4 + a + 1, 1},
      {10 + 4, 0},
      {10 + 190, 6},  // beyond the end of the text
  };
  for (const auto &c : clicks) {
    host_inject_click(hw(), HOST_BUTTON_LEFT, c.x, 20, 0);
    drain();
    EXPECT_EQ(st(f)->caret, c.caret) << "click at " << c.x;
  }
  // The field was created without the focus, so it can have come only from the clicks.
  EXPECT_TRUE(control_has_focus(f)) << "a click takes the focus";
  EXPECT_FALSE(control_is_armed(f)) << "the release disarms";
}

// Home and End drop a selection, whichever way it was made, and move the
// caret to the start or the end: typing then inserts there and replaces
// nothing.
TEST_F(TextFields, HomeAndEndDropTheSelection) {
  struct Case {
    const char *what;
    int start;           // HOST_KEY_HOME or HOST_KEY_END before selecting
    int arrow, steps;    // Shift+arrow, how many times
    int key;             // then Home or End
    int caret;
    const char *typed;   // the text after typing "X"
  } cases[] = {
      {"rightwards, Home", HOST_KEY_HOME, HOST_KEY_RIGHT, 3, HOST_KEY_HOME, 0, "Xabcdef"},
      {"rightwards, End", HOST_KEY_HOME, HOST_KEY_RIGHT, 3, HOST_KEY_END, 6, "abcdefX"},
      {"leftwards, Home", HOST_KEY_END, HOST_KEY_LEFT, 2, HOST_KEY_HOME, 0, "Xabcdef"},
      {"leftwards, End", HOST_KEY_END, HOST_KEY_LEFT, 2, HOST_KEY_END, 6, "abcdefX"},
      {"all, End", HOST_KEY_HOME, HOST_KEY_RIGHT, 6, HOST_KEY_END, 6, "abcdefX"},
      {"all, Home", HOST_KEY_END, HOST_KEY_LEFT, 6, HOST_KEY_HOME, 0, "Xabcdef"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Control *f = field("abcdef");
    key(k.start);
    for (int i = 0; i < k.steps; i++) with(HOST_KEY_SHIFT, k.arrow);
    // Stops the test if no selection was made, since the checks below would then pass without
    // anything having been dropped.
    ASSERT_NE(st(f)->extent, 0);
    key(k.key);
    EXPECT_EQ(st(f)->caret, k.caret);
    EXPECT_EQ(st(f)->extent, 0);
    EXPECT_EQ(st(f)->scroll, 0);
    type("X");
    EXPECT_EQ(text(f), k.typed);
    // The next round creates its field at the same place, so this one is removed first.
    control_delete(f);
  }
  // In a field too narrow for its text, End shows the end and Home the start,
  // with the selection gone either way.
  Control *f = field("the quick brown fox jumps over", 80);
  key(HOST_KEY_HOME);
  with(HOST_KEY_SHIFT, HOST_KEY_RIGHT);
  key(HOST_KEY_END);
  // The text is 30 bytes long, so this is its very end. The field is 80 pixels wide, as in the
  // typing test, and cannot show all of it.
  EXPECT_EQ(st(f)->caret, 30);
  EXPECT_EQ(st(f)->extent, 0);
  EXPECT_GT(st(f)->scroll, 0);
  with(HOST_KEY_SHIFT, HOST_KEY_LEFT);
  key(HOST_KEY_HOME);
  EXPECT_EQ(st(f)->caret, 0);
  EXPECT_EQ(st(f)->extent, 0);
  EXPECT_EQ(st(f)->scroll, 0);
}

TEST_F(TextFields, DraggingSelectsAndShowsTheSelectionInverted) {
  Control *f = text_field_create(w, 10, 10, 200, 24, "WWWWWW");
  const int32_t ww = font_text_width(f->font, "WW", 2);
  // The press at x = 14 is on the first column of the text and sets the fixed end at 0. The move
  // to 14 + ww brings the caret to 2, which gives the extent of -2.
  host_inject_mouse_button(hw(), HOST_BUTTON_LEFT, 1, 14, 20);
  host_inject_mouse_move(hw(), 14 + ww, 20);
  drain();
  TextFieldState *s = st(f);
  EXPECT_EQ(s->caret, 2);
  EXPECT_EQ(s->extent, -2);
  // The selected span: the background shows in the text colour.
  int inverted = 0;
  for (int x = 14; x < 14 + ww; x++)
    for (int y = 14; y < 30; y++) inverted += pixel(w, x, y) == RGB_BLACK;
  // The span is ww columns by 16 rows. More than half of it must be black, which the strokes of
  // unselected black letters on white are not expected to reach.
  EXPECT_GT(inverted, ww * 16 / 2) << "most of the selected span is dark";
  host_inject_mouse_button(hw(), HOST_BUTTON_LEFT, 0, 14 + ww, 20);
  drain();
  EXPECT_FALSE(control_is_armed(f));
  // Goes back to the start of the text: a drag still going on would bring the caret to 0.
  host_inject_mouse_move(hw(), 14, 20);
  drain();
  EXPECT_EQ(s->caret, 2) << "moves after the release select nothing";
}

TEST_F(TextFields, DraggingLeftOfTheBoxCreepsBackOneCharacterPerEvent) {
  Control *f = field("", 60);
  type("0123456789abcdefghij");
  TextFieldState *s = st(f);
  const int32_t start = s->scroll;
  // Leaves room for the two creeps below, each of which takes one character off the scroll.
  ASSERT_GT(start, 2);
  // One pixel into the box is still within the left half of the first visible character, so the
  // caret goes to the scroll position itself.
  host_inject_mouse_button(hw(), HOST_BUTTON_LEFT, 1, 15, 20);
  drain();
  const int32_t pressed = s->caret;
  EXPECT_EQ(pressed, start);
  // On the text box's first column the pointer is still inside: no creep.
  host_inject_mouse_move(hw(), 14, 20);
  drain();
  EXPECT_EQ(s->scroll, start);
  EXPECT_EQ(s->caret, start);
  host_inject_mouse_move(hw(), 11, 20);
  drain();
  EXPECT_EQ(s->scroll, start - 1);
  EXPECT_EQ(s->caret, start - 1);
  host_inject_mouse_move(hw(), 10, 20);
  drain();
  EXPECT_EQ(s->scroll, start - 2);
  // After two creeps the caret is at start - 2 and the extent is 2, which add up to the position
  // first pressed.
  EXPECT_EQ(s->caret + s->extent, pressed) << "the anchor stays";
  host_inject_mouse_button(hw(), HOST_BUTTON_LEFT, 0, 10, 20);
  drain();
}

TEST_F(TextFields, SetTextResetsCaretScrollAndSelection) {
  Control *f = field("", 60);
  type("a long line of text here");
  TextFieldState *s = st(f);
  s->extent = -3;
  control_set_text(f, "xy");
  EXPECT_EQ(s->caret, 2);
  EXPECT_EQ(s->scroll, 0);
  EXPECT_EQ(s->extent, 0);
  // A null text counts as an empty one, and the field can still be typed into afterwards.
  control_set_text(f, nullptr);
  EXPECT_EQ(text(f), "");
  type("z");
  EXPECT_EQ(text(f), "z");
}

TEST_F(TextFields, DrawsASunkenBoxWithAFocusFrame) {
  Control *f = text_field_create(w, 10, 10, 200, 24, "");
  drain();
  // Without the focus: the sunken bevel, grey top-left and light bottom-right.
  EXPECT_EQ(hex(pixel(w, 10, 20)), "808080");
  EXPECT_EQ(hex(pixel(w, 11, 20)), "808080");
  EXPECT_EQ(hex(pixel(w, 209, 20)), "E0E0E0");
  EXPECT_EQ(hex(pixel(w, 100, 33)), "E0E0E0");
  EXPECT_EQ(hex(pixel(w, 100, 20)), hex(RGB_WHITE));
  control_set_focus(f);
  EXPECT_EQ(hex(pixel(w, 10, 20)), hex(RGB_BLACK)) << "the focus frame";
  EXPECT_EQ(hex(pixel(w, 11, 20)), "808080") << "the bevel moves in by one";
  EXPECT_EQ(hex(pixel(w, 14, 20)), hex(RGB_BLACK)) << "the caret at the start of the box";
  // Grey text when disabled.
  control_set_text(f, "IIIIIIII");
  control_disable(f);
  bool grey = false, black = false;
  // The scan starts at x = 14 and y = 14, inside the frame and the bevel. The bevel has the same
  // grey as disabled text and would otherwise make the check pass by itself.
  for (int x = 14; x < 60; x++)
    for (int y = 14; y < 30; y++) {
      grey |= pixel(w, x, y) == 0x808080;
      black |= pixel(w, x, y) == RGB_BLACK;
    }
  EXPECT_TRUE(grey);
  EXPECT_FALSE(black) << "text and caret are grey";
}

class InputDialog : public HeadlessApp {
 protected:
  // Runs the dialog with the steps and returns its result ("<none>" for none).
  std::string run(const char *initial, const std::function<void(ModalDriver &)> &steps) {
    // The steps are queued before dialog_input is called, because that call returns only when the
    // dialog has closed and the driver must act while it is open.
    ModalDriver driver(app);
    steps(driver);
    char *got = dialog_input(app, "Name", "Your name:", initial);
    EXPECT_FALSE(driver.ran_out()) << "the dialog stayed open after the last step";
    std::string result = got ? got : "<none>";
    string_free(got);
    return result;
  }
};

TEST_F(InputDialog, EnterReturnsTheEditedTextAndEscapeNone) {
  EXPECT_EQ(run("abc", [](ModalDriver &d) { d.type("d").key(HOST_KEY_ENTER); }), "abcd");
  EXPECT_EQ(run("abc", [](ModalDriver &d) { d.type("d").key(HOST_KEY_ESCAPE); }), "<none>");
  // Accepting without any text gives an empty string, not none, even when no initial text was
  // passed.
  EXPECT_EQ(run(nullptr, [](ModalDriver &d) { d.key(HOST_KEY_ENTER); }), "");
  EXPECT_EQ(app->window_count, 0) << "the dialog window is deleted";
}

TEST_F(InputDialog, ButtonsAndTheCloseBox) {
  // Buttons 80 x 30 at the bottom of the 400 x 150 window: "Okay" left, "Cancel" right.
  EXPECT_EQ(run("x", [](ModalDriver &d) { d.type("y").click(50, 130); }), "xy");
  EXPECT_EQ(run("x", [](ModalDriver &d) { d.click(350, 130); }), "<none>");
  EXPECT_EQ(run("x", [](ModalDriver &d) { d.close(); }), "<none>");
}

TEST_F(InputDialog, TheFieldSitsAboveTheButtonsWithTheFocus) {
  Control *seen = nullptr;
  TextFieldState *state = nullptr;
  Rect place{};
  ModalDriver driver(app);
  // This step runs inside dialog_input, while the dialog exists. The position is copied into place
  // because the dialog and its field are gone by the time the checks below run; after that seen
  // and state are only compared with null.
  driver.then([&](Window *top) {
    DialogData *d = static_cast<DialogData *>(win_get_data(top));
    seen = d->field;
    state = text_field_state(d->field);
    place = Rect{seen->x, seen->y, seen->width, seen->height};
    EXPECT_EQ(top->focus, seen);
    // Clicking the start of the field moves the caret there; typing goes in front.
    host_inject_click(top->host_part.window, HOST_BUTTON_LEFT, 15, 71 + 12, 0);
  });
  driver.type("0").key(HOST_KEY_ENTER);
  char *got = dialog_input(app, "Name", "Your name:", "123");
  ASSERT_NE(seen, nullptr);
  EXPECT_NE(state, nullptr);
  EXPECT_EQ(place.x, 10);
  EXPECT_EQ(place.y, 150 - 79);
  EXPECT_EQ(place.width, 380);
  EXPECT_EQ(place.height, 24);
  ASSERT_NE(got, nullptr);
  // Without the click the caret would be at the end of "123" and the result would be "1230".
  EXPECT_STREQ(got, "0123");
  string_free(got);
}

// Uses no fixture, so no application is set up: a null app gives none at once instead of waiting
// for input.
TEST(InputDialogWithoutApp, ReturnsNone) { EXPECT_EQ(dialog_input(nullptr, "t", "p", "x"), nullptr); }

}  // namespace
