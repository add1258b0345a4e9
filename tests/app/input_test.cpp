// Input: button bits, key translation, delivery along the Control chain with
// passing on and grabbing, and the two-key compose sequences, driven through
// the host's queue where the path through the window procedure matters.
#include <string>
#include <vector>

#include "app_fixture.h"
#include "control.h"
#include "input.h"
#include "menu.h"

namespace {

// Collects what the mouse hooks report, one text per call, and drives presses, moves and keys at a
// fresh window to compare the whole list afterwards, so a missing, extra or misordered call fails
// a test. Mouse hooks write to this list and key hooks to a second one, keys. Both outlive a
// single test, so the fixtures empty them before each one. Some tests go through the host's queue
// and need drain() before they look; others call the win_ functions directly and see the result at
// once.
std::vector<std::string> events;

// Gives "child down 1 5,6" for ("child down", 1, 5, 6). The expected lists are compared as text,
// so a change to this format means changing them all.
std::string event(const char *who, int bits, int x, int y) {
  return std::string(who) + " " + std::to_string(bits) + " " + std::to_string(x) + "," + std::to_string(y);
}

void parent_down(Control *, int bits, int32_t x, int32_t y) { events.push_back(event("parent down", bits, x, y)); }
// Logs before passing on, so the child's entry stands ahead of the parent's.
void child_down_pass(Control *c, int bits, int32_t x, int32_t y) {
  events.push_back(event("child down", bits, x, y));
  control_pass_on(c);
}
void child_up(Control *, int bits, int32_t x, int32_t y) { events.push_back(event("child up", bits, x, y)); }
void child_drag(Control *, int bits, int32_t x, int32_t y) { events.push_back(event("child drag", bits, x, y)); }
void child_down(Control *, int bits, int32_t x, int32_t y) { events.push_back(event("child down", bits, x, y)); }
void window_down(Window *, int bits, int x, int y) { events.push_back(event("window down", bits, x, y)); }
void window_move(Window *, int bits, int x, int y) { events.push_back(event("window move", bits, x, y)); }

class Input : public HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    w = shown_window();
    // Drain before clearing: messages still waiting from showing the window would otherwise end up
    // in the test's list.
    drain();
    events.clear();
  }
  host_window hw() const { return w->host_part.window; }
  Window *w = nullptr;
};

TEST(ButtonBits, FromTheKeyStateWord) {
  // Shift or Control replaces the left button's bit instead of adding to it: left alone is 1, with
  // Shift 2, with Control 4, with both 2 + 4 = 6. Two real buttons do add up, 1 + 4 = 5, and
  // modifiers without a button give 0.
  struct {
    uintptr_t keys;
    int bits;
  } cases[] = {
      {0, 0},
      {HOST_MK_LBUTTON, 1},
      {HOST_MK_MBUTTON, 2},
      {HOST_MK_RBUTTON, 4},
      {HOST_MK_LBUTTON | HOST_MK_SHIFT, 2},
      {HOST_MK_LBUTTON | HOST_MK_CONTROL, 4},
      {HOST_MK_LBUTTON | HOST_MK_SHIFT | HOST_MK_CONTROL, 6},
      {HOST_MK_SHIFT | HOST_MK_CONTROL, 0},
      {HOST_MK_LBUTTON | HOST_MK_RBUTTON, 5},
  };
  for (const auto &c : cases) EXPECT_EQ(button_bits(c.keys), c.bits) << "key state " << c.keys;
}

TEST_F(Input, ModifiedClicksThroughTheQueue) {
  win_on_mouse_down(w, window_down);
  host_inject_click(hw(), HOST_BUTTON_LEFT, 10, 20, HOST_MK_SHIFT);
  host_inject_click(hw(), HOST_BUTTON_LEFT, 11, 21, HOST_MK_CONTROL);
  host_inject_click(hw(), HOST_BUTTON_LEFT, 12, 22, HOST_MK_SHIFT | HOST_MK_CONTROL);
  drain();
  EXPECT_EQ(events, (std::vector<std::string>{"window down 2 10,20", "window down 4 11,21", "window down 6 12,22"}));
}

TEST_F(Input, PassedOnPressGoesToTheParentWhichBecomesGrabbed) {
  // The parent starts at 20,20 and the child at 10,10 inside it, which is 30,30 in the window. A
  // press at 35,36 is therefore 5,6 for the child and 15,16 for the parent. The parent does not
  // pass on, so the window's hook stays silent.
  Control *parent = control_create(w, 20, 20, 100, 60);
  control_on_mouse_down(parent, parent_down);
  Control *child = control_create_child(parent, 10, 10, 30, 30);
  control_on_mouse_down(child, child_down_pass);
  win_on_mouse_down(w, window_down);
  host_inject_mouse_button(hw(), HOST_BUTTON_LEFT, 1, 35, 36);
  drain();
  EXPECT_EQ(events, (std::vector<std::string>{"child down 1 5,6", "parent down 1 15,16"}));
  EXPECT_EQ(w->grabbed, parent);
  // The request to pass on lasts for one delivery; left standing, it would leak into the next
  // event.
  EXPECT_EQ(w->pass_on, 0);
}

TEST_F(Input, GrabbedControlTakesDragsAndTheReleaseOutsideIt) {
  Control *c = control_create(w, 20, 20, 30, 30);
  control_on_mouse_down(c, child_down);
  control_on_mouse_drag(c, child_drag);
  control_on_mouse_up(c, child_up);
  win_on_mouse_move(w, window_move);
  host_inject_mouse_button(hw(), HOST_BUTTON_LEFT, 1, 25, 25);
  // Far outside the 30 by 30 Control, yet reported relative to its corner: 150 - 20 = 130 and 90 -
  // 20 = 70.
  host_inject_mouse_move(hw(), 150, 90);
  host_inject_mouse_button(hw(), HOST_BUTTON_LEFT, 0, 150, 90);
  // The release ended the grab, so this move goes to the window, in window coordinates and with no
  // button bits.
  host_inject_mouse_move(hw(), 160, 95);
  drain();
  EXPECT_EQ(events, (std::vector<std::string>{"child down 1 5,5", "child drag 1 130,70", "child up 0 130,70",
                                              "window move 0 160,95"}));
  EXPECT_EQ(w->grabbed, nullptr);
}

TEST_F(Input, ReleaseMissedOutsideKeepsTheGrabForTheNextPress) {
  Control *c = control_create(w, 20, 20, 30, 30);
  control_on_mouse_down(c, child_down);
  control_on_mouse_up(c, child_up);
  win_on_mouse_down(w, window_down);
  // Called directly instead of through the queue, so that the release can simply be left out.
  win_mouse_down(w, HOST_MK_LBUTTON, 25, 25);
  // The release happened outside the window: nothing arrives. The next
  // press, far from the Control, still goes to it.
  win_mouse_down(w, HOST_MK_LBUTTON, 150, 90);
  // The late release still finds the grabbed Control and lets go of it; its key state of 0 is why
  // the entry shows 0 bits.
  win_mouse_up(w, 0, 150, 90);
  EXPECT_EQ(events, (std::vector<std::string>{"child down 1 5,5", "child down 1 130,70", "child up 0 130,70"}));
  EXPECT_EQ(w->grabbed, nullptr);
}

TEST_F(Input, ControlWithoutMouseHooksLetsTheClickThrough) {
  Control *under = control_create(w, 10, 10, 50, 50);
  control_on_mouse_down(under, child_down);
  // Same rectangle as the first Control and created after it, so a search that stopped at the
  // topmost Control would lose the click.
  Control *label = control_create(w, 10, 10, 50, 50);  // in front, no mouse hook
  (void)label;
  win_mouse_down(w, HOST_MK_LBUTTON, 15, 15);
  EXPECT_EQ(events, (std::vector<std::string>{"child down 1 5,5"}));
}

std::vector<std::string> keys;
void key_log(const char *who, int code) { keys.push_back(std::string(who) + " " + std::to_string(code)); }
void window_key(Window *, int code) { key_log("key", code); }
void window_special(Window *, int code) { key_log("special", code); }
// Hands the code on after logging it, so the next handler in the chain gets the same key.
void focus_key_pass(Control *c, int code) {
  key_log("focus", code);
  control_pass_on(c);
}
void parent_key(Control *, int code) { key_log("parent", code); }

class Keys : public Input {
 protected:
  void SetUp() override {
    Input::SetUp();
    keys.clear();
    // Both window hooks are set, so the prefix "key" or "special" in the list shows which path a
    // code took.
    win_on_key(w, window_key);
    win_on_special_key(w, window_special);
  }
};

TEST_F(Keys, TranslationOfHostKeys) {
  // The result tells the path: 1 for the key hook, 2 for the special hook, 0 when nothing is
  // delivered. Control with a letter gives its place in the alphabet, so HOST_KEY_A + 18 gives 19,
  // with or without Shift. Function keys run on from 10092, so HOST_KEY_F1 + 9 gives 10101, and
  // the key after that gives nothing.
  struct {
    int key, shift, control;
    std::string expected;
    int result;
  } cases[] = {
      {HOST_KEY_PAGEUP, 0, 0, "special 8670", 2},     {HOST_KEY_PAGEDOWN, 0, 0, "special 8671", 2},
      {HOST_KEY_HOME, 1, 0, "special 8689", 2},       {HOST_KEY_END, 0, 0, "special 8690", 2},
      {HOST_KEY_LEFT, 0, 0, "special 8592", 2},       {HOST_KEY_DOWN, 1, 0, "special 8609", 2},
      {HOST_KEY_UP, 1, 1, "special 8607", 2},         {HOST_KEY_INSERT, 0, 0, "special 8623", 2},
      {HOST_KEY_DELETE, 0, 0, "special 8998", 2},     {HOST_KEY_F1, 0, 1, "special 10092", 2},
      {HOST_KEY_F1 + 9, 0, 0, "special 10101", 2},    {HOST_KEY_A + 18, 0, 1, "key 19", 1},
      {HOST_KEY_A, 1, 1, "key 1", 1},                 {HOST_KEY_ENTER, 0, 0, "", 0},
      {HOST_KEY_F1 + 10, 0, 0, "", 0},
      // Control with each end of the alphabet; a letter without Control is
      // left to the character it types.
      {HOST_KEY_A + 25, 0, 1, "key 26", 1},           {HOST_KEY_A + 25, 1, 1, "key 26", 1},
      {HOST_KEY_A + 25, 0, 0, "", 0},                 {HOST_KEY_RIGHT, 1, 0, "special 8608", 2},
  };
  for (const auto &c : cases) {
    keys.clear();
    EXPECT_EQ(win_key_down(w, c.key, c.shift, c.control), c.result) << "host key " << c.key;
    EXPECT_EQ(keys, c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
        << "host key " << c.key << " shift " << c.shift << " control " << c.control;
  }
}

TEST_F(Keys, EnterArrivesAsLineFeedBothWays) {
  // The carriage return, 13, is turned into 10 before any hook sees it, whichever kind of key it
  // comes as, so handlers need to test for one code only.
  EXPECT_EQ(win_key(w, 13), 1);
  EXPECT_EQ(win_key_event(w, 13, KEY_KIND_SPECIAL), 2);
  EXPECT_EQ(keys, (std::vector<std::string>{"key 10", "special 10"}));
}

TEST_F(Keys, FocusChainPassesOnToParentThenStops) {
  Control *parent = control_create(w, 0, 0, 100, 50);
  control_on_key(parent, parent_key);
  Control *field = control_create_child(parent, 5, 5, 50, 20);
  control_on_key(field, focus_key_pass);
  // Keys start at the Control with the focus and climb from there: the field passes on, the parent
  // keeps the key, and the window's hook, though set, gets nothing.
  control_set_focus(field);
  EXPECT_EQ(win_key(w, 'x'), 1);
  EXPECT_EQ(keys, (std::vector<std::string>{"focus 120", "parent 120"}));
}

TEST_F(Keys, ControlLetterReachesTheHandlersTwiceThroughTheQueue) {
  host_inject_key(hw(), HOST_KEY_CONTROL, 1);
  host_inject_key(hw(), HOST_KEY_A + 18, 1);  // S
  host_inject_key(hw(), HOST_KEY_A + 18, 0);
  host_inject_key(hw(), HOST_KEY_CONTROL, 0);
  drain();
  // A direct win_key_down delivers 19 once. Through the queue the pressed key and the character
  // made from it both arrive, so a handler that acts on 19 acts twice per press.
  EXPECT_EQ(keys, (std::vector<std::string>{"key 19", "key 19"}));
}

TEST_F(Keys, ArrowsThroughTheQueueAreSpecialOnly) {
  host_inject_key(hw(), HOST_KEY_SHIFT, 1);
  host_inject_key(hw(), HOST_KEY_RIGHT, 1);
  host_inject_key(hw(), HOST_KEY_SHIFT, 0);
  host_inject_text(hw(), "q");
  drain();
  // The arrow has no character of its own and so arrives once, unlike a Control letter.
  EXPECT_EQ(keys, (std::vector<std::string>{"special 8608", "key 113"}));
}

TEST(Compose, Table) {
  // Pins the number of entries, so adding or removing a pair means changing this figure too.
  EXPECT_EQ(compose_table_size(), 445);
  // Order and case of the two keys matter to the lookup, and 0 means that they form no pair.
  struct {
    char first, second;
    uint32_t code;
  } cases[] = {
      {'o', ' ', 0x00B0},  // the first match wins over the later ring above
      {'\'', 'e', 0x00E9}, {' ', ' ', 0x00A0},   {'\\', 'w', 0x03C9}, {'S', 'M', 0x2120},
      {'"', '.', 0x2235},  {'v', ' ', 0x02C7},   {'7', '8', 0x215E},  {'-', '+', 0x2213},
      {'\'', '1', 0},      {'q', 'q', 0},        {'e', 'E', 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(compose_lookup(c.first, c.second), c.code) << "'" << c.first << "' then '" << c.second << "'";
}

TEST_F(Keys, AltApostropheThenEComposes) {
  host_inject_key(hw(), HOST_KEY_ALT, 1);
  host_inject_text(hw(), "'");
  host_inject_key(hw(), HOST_KEY_ALT, 0);
  // Typed after Alt is released. The apostrophe was held back in compose_pending, so the handler
  // sees just the composed 0x00E9, which is 233, and neither of the two keys typed.
  host_inject_text(hw(), "e");
  drain();
  EXPECT_EQ(keys, (std::vector<std::string>{"key 233"}));
  EXPECT_EQ(app->compose_pending, 0);
}

TEST_F(Keys, SecondKeyMayAlsoBeTypedWithAlt) {
  win_compose(w, '`', 1);
  EXPECT_EQ(win_compose(w, 'a', 1), 1);
  EXPECT_EQ(keys, (std::vector<std::string>{"key 224"}));
}

TEST_F(Keys, AltApostropheThenDigitDeliversTheDigit) {
  host_inject_key(hw(), HOST_KEY_ALT, 1);
  host_inject_text(hw(), "'");
  host_inject_key(hw(), HOST_KEY_ALT, 0);
  host_inject_text(hw(), "1");
  drain();
  // Apostrophe and 1 form no pair: the digit comes through as itself, 49, the apostrophe is
  // dropped and nothing stays pending.
  EXPECT_EQ(keys, (std::vector<std::string>{"key 49"}));
  EXPECT_EQ(app->compose_pending, 0);
}

TEST_F(Keys, AltWithANonPairStartsANewSequence) {
  EXPECT_EQ(win_compose(w, '\'', 1), 1);
  EXPECT_EQ(win_compose(w, 'q', 1), 1);
  // With Alt held, a second key that forms no pair replaces the first as the pending key. Without
  // Alt it would be delivered, as the digit is in the test above.
  EXPECT_EQ(app->compose_pending, 'q');
  EXPECT_TRUE(keys.empty());
}

TEST_F(Keys, AltSpaceStartsNoSequence) {
  // The table does hold a pair that begins with a space, so the space has to be turned away before
  // a sequence starts.
  EXPECT_EQ(window_procedure(hw(), HOST_MSG_SYSCHAR, ' ', 0), 0);
  EXPECT_EQ(app->compose_pending, 0);
  EXPECT_TRUE(keys.empty());
}

TEST_F(Keys, NullWindowGetsNothing) {
  EXPECT_EQ(win_key(nullptr, 'a'), 0);
  EXPECT_EQ(win_key_event(nullptr, 1, KEY_KIND_CONTROL), 0);
  EXPECT_EQ(win_compose(nullptr, 'a', 1), 0);
  win_mouse_down(nullptr, HOST_MK_LBUTTON, 1, 1);
  EXPECT_TRUE(keys.empty());
}

std::vector<int> shortcuts;
// Menu items record their own shortcut letter when they run.
void record_shortcut(MenuItem *item) { shortcuts.push_back(item->key); }

// Leaves pass_on alone, so the key counts as handled and the menu does not get it.
void consume_19(Window *, int code) {
  if (code != 19) keys.push_back("passed");
}
// Raises the flag on the window itself, which is what lets an unhandled Control letter go on to
// the menu.
void pass_all(Window *w, int) { w->pass_on = 1; }

TEST_F(Keys, ControlLetterRunsTheMenuShortcutUnlessConsumed) {
  shortcuts.clear();
  win_on_key(w, pass_all);
  EXPECT_EQ(win_key_event(w, 19, KEY_KIND_CONTROL), 0);
  EXPECT_TRUE(shortcuts.empty()) << "no menu bar";
  MenuBar *bar = menu_bar_create(w);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(w->menu_bar, bar);
  Menu *file = menu_create(bar, "File");
  // Given as 's' but recorded as 'S' below: the item keeps its key as a capital.
  menu_item_create(file, "Save", 's', record_shortcut);
  menu_item_create(file, "Mark", 'm', record_shortcut);
  win_on_key(w, consume_19);
  EXPECT_EQ(win_key_event(w, 19, KEY_KIND_CONTROL), 1);
  EXPECT_TRUE(shortcuts.empty()) << "on_key consumed Control+S";
  win_on_key(w, pass_all);
  // A result of 0 means that no key handler kept the code; the shortcut has run all the same.
  EXPECT_EQ(win_key_event(w, 19, KEY_KIND_CONTROL), 0);
  EXPECT_EQ(shortcuts, std::vector<int>{'S'});
  EXPECT_EQ(win_key(w, 19), 0) << "characters never run shortcuts";
  EXPECT_EQ(shortcuts.size(), 1u);
  // Control+M reaches the handlers as a line feed but stays M for the menu.
  keys.clear();
  win_on_key(w, window_key);
  // pass_all sets this flag and window_key never touches it, so put it back by hand before the
  // next deliveries.
  w->pass_on = 0;
  Control *field = control_create(w, 0, 0, 10, 10);
  control_on_key(field, focus_key_pass);
  control_set_focus(field);
  // Control+M is code 13, delivered as 10. The field passes it on and window_key keeps it, hence
  // the result 1 and no shortcut.
  EXPECT_EQ(win_key_down(w, HOST_KEY_A + 12, 0, 1), 1);
  EXPECT_EQ(keys, (std::vector<std::string>{"focus 10", "key 10"}));
  win_on_key(w, pass_all);
  shortcuts.clear();
  EXPECT_EQ(win_key_down(w, HOST_KEY_A + 12, 0, 1), 0);
  // The menu must work from the code before the change to line feed: 13 is the thirteenth letter,
  // M, while 10 would look for J.
  EXPECT_EQ(shortcuts, std::vector<int>{'M'});
  menu_bar_free(bar);
  // Freeing the bar also clears the window's pointer to it, so later keys find no menu.
  EXPECT_EQ(w->menu_bar, nullptr);
}

}  // namespace
