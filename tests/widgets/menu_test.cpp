// Menus: the bar's titles and drawing, pulling menus down and choosing with
// the mouse (drag, click-click, moving along the bar, submenus), what a
// release away from an item does, the Ctrl shortcuts, and the records'
// life. Mouse tracking is driven through the headless host's idle turns.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../app/app_fixture.h"
#include "app.h"
#include "control.h"
#include "font.h"
#include "headless.h"
#include "host.h"
#include "input.h"
#include "menu.h"
#include "mouse_script.h"
#include "window.h"

namespace {

// Pixels are compared as 0xRRGGBB. BLUE is the window's own background, so finding it where a menu
// was drawn shows that the menu has closed and the window's picture is back.
constexpr uint32_t BLUE = 0x0000FF, GREY = 0xE0E0E0, BLACK = 0x000000, DARK_GREY = 0x808080;
constexpr int W = 300, H = 200;

// Labels of the items whose action ran, oldest first. It outlives a single test, so SetUp and the
// loops over cases clear it before they rely on it.
std::vector<std::string> ran;
// The colour record finds at the probe point while the action is still running, which a look after
// the menu loop could not tell apart from a later restore.
uint32_t pixel_when_run = 0;
// A null pointer here makes record skip the pixel. TearDown clears it before the base class takes
// the application down, so no later action samples a stale window.
Window *action_window = nullptr;
int probe_x = 0, probe_y = 0;

int repaints = 0;
void count_repaint(Window *, Graphics *) { repaints++; }

// Shared action of the test items. It copies the label into a string, so it must not be given to
// an item with a null label, such as the one that opens a submenu.
void record(MenuItem *item) {
  ran.push_back(item->label);
  if (action_window) pixel_when_run = host_window_pixel(action_window->host_part.window, probe_x, probe_y);
}

// Builds one window with a File and a Help menu and works out where their titles and rows lie.
// Positions come from the bar's font, so the tests hold for whatever size that font has. The row
// helpers describe the File menu, whose fourth row is a separator; Help's rows are written out in
// the tests that use them.
class Menus : public HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    w = win_new(app, 100, 100, W, H, "menus", 0);
    win_set_background(w, colour_rgb(0, 0, 255));
    bar = menu_bar_create(w);
    ASSERT_NE(bar, nullptr);
    // The order of creation fixes the indices used with slot_top and file->items: 0 New Game, 1
    // Load Game, 2 Save Game, 3 the separator, 4 Resign and 5 Exit. Inserting an item here shifts
    // the expected positions in many tests.
    file = menu_create(bar, "File");
    menu_item_create(file, "New Game", 'n', record);
    menu_item_create(file, "Load Game", 'l', record);
    menu_item_create(file, "Save Game", 's', record);
    menu_item_create(file, "-", 0, nullptr);
    resign = menu_item_create(file, "Resign", 'r', record);
    menu_item_disable(resign);
    menu_item_create(file, "Exit", 'x', record);
    help = menu_create(bar, "Help");
    menu_item_create(help, "Help", 'h', record);
    menu_item_create(help, "About", 'a', record);
    win_show(w);
    drain();
    // Text is measured with the bar's own font, so width_of agrees with the widths used to lay out
    // titles and menu boxes.
    font = bar->font;
    fh = font_size(font);
    ran.clear();
    action_window = w;
  }
  void TearDown() override {
    action_window = nullptr;
    HeadlessApp::TearDown();
  }
  uint32_t pixel(int x, int y) const { return HeadlessApp::pixel(w, x, y); }
  int32_t width_of(const char *s) const { return font_text_width(font, s, int32_t(std::strlen(s))); }

  // Title boxes: File at x 3, Help 12 pixels after File's text; y 3 .. 20.
  int file_x() const { return 3 + width_of("File") / 2; }
  int help_left() const { return 3 + width_of("File") + 12; }
  int help_x() const { return help_left() + width_of("Help") / 2; }
  static constexpr int TITLE_Y = 12;
  // The File menu's box starts at (1, 21); its slots at y 23, one font
  // height + 1 each, the separator 5.
  int slot_top(int index) const {
    // Adds up the rows above the wanted one. Index 2 gives 23 + 2 * (fh + 1), while index 4 gives
    // 23 + 3 * (fh + 1) + 5, because the separator at index 3 takes 5 pixels.
    int y = 23;
    for (int i = 0; i < index; i++) y += i == 3 ? 5 : fh + 1;
    return y;
  }
  // Middle of a text row. It does not suit index 3, since half a font height can reach past the
  // separator's 5 pixels; the separator test uses slot_top(3) + 2 instead.
  int slot_y(int index) const { return slot_top(index) + fh / 2; }

  Window *w = nullptr;
  MenuBar *bar = nullptr;
  Menu *file = nullptr, *help = nullptr;
  MenuItem *resign = nullptr;
  Font *font = nullptr;
  int32_t fh = 0;
};

TEST_F(Menus, BarStripAndWindowGrowth) {
  EXPECT_EQ(w->menu_bar, bar);
  EXPECT_EQ(w->menu_control, &menu_bar_control);
  EXPECT_EQ(w->menu_accelerator, &menu_bar_accelerator);
  // The bar's 24 pixels are added to the requested height, so a window asked for with 200 rows has
  // 224 and the content keeps its full size.
  EXPECT_EQ(w->rect.height, H + 24) << "the window grows by the bar";
  Control *c = menu_bar_control(bar);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->widget_data, bar);
  EXPECT_EQ((Rect{c->x, c->y, c->width, c->height}.height), 24);
  EXPECT_EQ(c->width, W);
  EXPECT_EQ(menu_bar_flags(bar), 0x61);
  EXPECT_EQ(hex(pixel(W - 2, 10)), hex(GREY)) << "bar background";
  EXPECT_EQ(hex(pixel(W / 2, 23)), hex(BLACK)) << "dividing line under the bar";
  EXPECT_EQ(hex(pixel(W / 2, 24)), hex(BLUE)) << "window below the bar";
  // Each comparison adds 0 or 1, so this counts the pixels in the title's box that are not
  // background. One is enough, which keeps the check independent of the glyphs' shapes.
  int ink = 0;
  for (int x = 3; x < 3 + width_of("File"); x++)
    for (int y = 3; y < 21; y++) ink += pixel(x, y) != GREY;
  EXPECT_GT(ink, 0) << "the title File is drawn";
}

// Press on the title, drag to an item and release there. The script looks at the screen on the
// way, and the pixel sampled by record tells what the window looked like at the moment the action
// ran.
TEST_F(Menus, DragToAnItemBlinksRestoresAndRuns) {
  // Width: widest text + 28, plus the key column: widest "Ctrl-X" + 14.
  int32_t widest = 0, keys = 0;
  for (const char *s : {"New Game", "Load Game", "Save Game", "-", "Resign", "Exit"})
    widest = std::max(widest, width_of(s) + 28);
  for (const char *s : {"Ctrl-N", "Ctrl-L", "Ctrl-S", "Ctrl-R", "Ctrl-X"}) keys = std::max(keys, width_of(s) + 14);
  // The box starts at x 1 and is widest + keys + 6 wide, so its last column is one less than the
  // sum. The column after it must still show the window.
  const int right = 1 + widest + keys + 6 - 1;  // the frame's last column
  // An opaque control under the menu: the menu draws over it and puts it back.
  Control *under = control_create(w, 5, slot_top(1), 60, 3 * fh);
  control_set_background(under, colour_rgb(255, 0, 0));
  drain();
  // Hooked up after the drain, so that paints still queued from creating the control are not
  // counted.
  win_on_redraw(w, count_repaint);
  repaints = 0;
  probe_x = 10;
  probe_y = slot_y(2);
  // Filled by the checks while the menu is open and compared afterwards. The title probe works out
  // to x 2, just left of the text at 3, and the row probes use x 4, just inside the frame and left
  // of the labels, so glyphs cannot hide the highlight.
  std::vector<std::string> seen;
  MouseScript script(w);
  script.move(file_x(), 40)
      .check([&] {
        seen.push_back("title " + hex(pixel(file_x() - width_of("File") / 2 - 1, 5)));
        seen.push_back("frame " + hex(pixel(right, 40)) + " " + hex(pixel(right + 1, 40)));
        seen.push_back("open " + hex(pixel(10, slot_y(2))));
      })
      .move(10, slot_y(2))
      .check([&] { seen.push_back("lit " + hex(pixel(4, slot_y(2))) + " " + hex(pixel(4, slot_y(1)))); })
      .up(10, slot_y(2));
  script.run_from_press(app, file_x(), TITLE_Y);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(seen, (std::vector<std::string>{"title 000000", "frame 000000 0000FF", "open E0E0E0",
                                            "lit 000000 E0E0E0"}));
  EXPECT_EQ(ran, std::vector<std::string>{"Save Game"});
  // Restoring must come before the action, since an action may draw in the window or open another
  // one.
  EXPECT_EQ(hex(pixel_when_run), "FF0000") << "the window is back before the action runs";
  EXPECT_EQ(repaints, 0) << "a menu never makes the window repaint";
  // Proves that the counter is really connected; without this the zero above could also mean that
  // the callback was never called.
  win_redraw(w);
  EXPECT_EQ(repaints, 1) << "a repaint is counted";
  EXPECT_EQ(hex(pixel(file_x() - width_of("File") / 2 - 1, 5)), hex(GREY)) << "title drawn normal again";
}

// A release on the title right after the press leaves the menu open instead of ending the loop.
// The item is then chosen by a second press and release, and the single entry in ran shows that
// this pair runs the action once, not twice.
TEST_F(Menus, ClickOpensThenClickOnAnItemChooses) {
  std::vector<std::string> seen;
  MouseScript script(w);
  script.up(file_x(), TITLE_Y)
      .move(file_x(), TITLE_Y + 2)
      .check([&] { seen.push_back("open " + hex(pixel(10, slot_y(0)))); })
      .move(10, slot_y(5))
      .check([&] { seen.push_back("exit " + hex(pixel(4, slot_y(5)))); })
      .down(10, slot_y(5))
      .up(10, slot_y(5));
  script.run_from_press(app, file_x(), TITLE_Y);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(seen, (std::vector<std::string>{"open E0E0E0", "exit 000000"}));
  EXPECT_EQ(ran, std::vector<std::string>{"Exit"});
}

// Moving onto another title while the button is held closes the first menu and opens the second.
// The release on Help's title then acts like the end of a click: the menu stays open until About
// is pressed and released.
TEST_F(Menus, DraggingAlongTheBarSwitchesMenus) {
  std::vector<std::string> seen;
  // Help's menu box starts 2 left of its title; x 5 lies only in File's.
  MouseScript script(w);
  script.move(10, slot_y(0))
      .move(help_x(), TITLE_Y)
      .check([&] {
        // Blue at a point inside File's first row means that File's box was taken away when Help's
        // opened, not merely left underneath.
        seen.push_back("file " + hex(pixel(5, slot_y(0))));
        // Help's box starts at help_left() - 2 and has a 3-pixel frame, so this column lies just
        // inside it, on the first row.
        seen.push_back("help " + hex(pixel(help_left() + 2, 23 + fh / 2)));
      })
      .up(help_x(), TITLE_Y)
      .move(help_left() + 5, 23 + fh + 1 + fh / 2)
      .down(help_left() + 5, 23 + fh + 1 + fh / 2)
      .up(help_left() + 5, 23 + fh + 1 + fh / 2);
  script.run_from_press(app, file_x(), TITLE_Y);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(seen, (std::vector<std::string>{"file 0000FF", "help E0E0E0"}));
  EXPECT_EQ(ran, std::vector<std::string>{"About"});
  EXPECT_EQ(hex(pixel(help_left() + 2, 23 + fh / 2)), hex(BLUE));
}

// Four places to let go of the button after opening File. In each one the loop must end, no action
// may run and the menu must be gone.
TEST_F(Menus, ReleasesThatChooseNothing) {
  struct {
    const char *where;
    int x, y;
  } cases[] = {
      {"separator", 10, 0},
      {"disabled item", 10, 0},
      {"outside every menu", 250, 150},
      {"on the bar past the titles", 250, 10},
  };
  // These heights depend on the font, so they are filled in here. Two pixels down is inside the
  // separator's 5-pixel slot, and slot 4 is the disabled Resign.
  cases[0].y = slot_top(3) + 2;
  cases[1].y = slot_y(4);
  for (const auto &c : cases) {
    ran.clear();
    std::vector<std::string> seen;
    // Made anew for each case: its destructor removes the idle hook, so the next script starts
    // with its own steps.
    MouseScript script(w);
    script.move(c.x, c.y)
        .check([&] { seen.push_back(hex(pixel(4, slot_y(4)))); })
        .up(c.x, c.y);
    script.run_from_press(app, file_x(), TITLE_Y);
    EXPECT_TRUE(script.finished()) << c.where;
    EXPECT_TRUE(ran.empty()) << c.where;
    // True for the first two cases, whose pointer is inside File's box. Both look at Resign's row,
    // which must stay grey whether the pointer is on it or on the separator above.
    if (c.y > 24 && c.x < 100) {
      EXPECT_EQ(seen, std::vector<std::string>{"E0E0E0"}) << c.where << ": never lit";
    }
    EXPECT_EQ(hex(pixel(10, slot_y(1))), hex(BLUE)) << c.where << ": menu closed";
  }
}

TEST_F(Menus, ItemLooks) {
  menu_item_check(file->items[0]);
  int32_t widest = 0, keys = 0;
  for (const char *s : {"New Game", "Load Game", "Save Game", "-", "Resign", "Exit"})
    widest = std::max(widest, width_of(s) + 28);
  for (const char *s : {"Ctrl-N", "Ctrl-L", "Ctrl-S", "Ctrl-R", "Ctrl-X"}) keys = std::max(keys, width_of(s) + 14);
  const int box_right = 1 + widest + keys + 6;
  std::vector<std::string> seen;
  auto ink_in = [&](int x0, int x1, int y0, int y1, uint32_t colour) {
    int n = 0;
    for (int x = x0; x < x1; x++)
      for (int y = y0; y < y1; y++) n += pixel(x, y) == colour;
    return n;
  };
  MouseScript script(w);
  script.check([&] {
    // Disabled text is grey; the separator is a black line 3 into its slot.
    const int resign = slot_top(4);
    seen.push_back(ink_in(18, 18 + width_of("Resign"), resign, resign + fh, DARK_GREY) > 0 ? "grey" : "no grey");
    seen.push_back(ink_in(18, 18 + width_of("Resign"), resign, resign + fh, BLACK) > 0 ? "black" : "no black");
    seen.push_back("separator " + hex(pixel(10, slot_top(3) + 3)) + " " + hex(pixel(10, slot_top(3) + 1)));
    // The tick of a checked item: (m + 3, o + 11) with m = 4, o = slot + 2.
    seen.push_back("tick " + hex(pixel(7, slot_top(0) + 13)) + " " + hex(pixel(7, slot_top(1) + 13)));
    // "Ctrl-N" in the key column at the right of the row.
    const int key_x = box_right - keys - 3;
    seen.push_back(ink_in(key_x, key_x + width_of("Ctrl-N"), slot_top(0), slot_top(0) + fh, BLACK) > 0 ? "key"
                                                                                                     : "no key");
    // The key stands on the label's line: their capitals start on one row.
    auto top_ink = [&](int x0, int x1) {
      for (int y = slot_top(0) - 1; y < slot_top(0) + fh + 2; y++)  // below the frame
        if (ink_in(x0, x1, y, y + 1, BLACK) > 0) return y;
      return -1;
    };
    const int label_top = top_ink(18, 18 + width_of("New Game")), key_top = top_ink(key_x, key_x + width_of("Ctrl-N"));
    seen.push_back(label_top == key_top ? "key level" : "key " + std::to_string(key_top - label_top) + " off");
  });
  script.up(250, 150);
  script.run_from_press(app, file_x(), TITLE_Y);
  EXPECT_EQ(seen, (std::vector<std::string>{"grey", "no black", "separator 000000 E0E0E0", "tick 000000 E0E0E0",
                                            "key", "key level"}));
}

TEST_F(Menus, SubmenuOpensToTheRightAndChooses) {
  Menu *recent = submenu_create(file, "Recent");
  ASSERT_NE(recent, nullptr);
  EXPECT_EQ(recent->bar, bar);
  MenuItem *opener = file->items[file->item_count - 1];
  EXPECT_EQ(opener->submenu, recent);
  EXPECT_EQ(opener->label, nullptr);
  EXPECT_TRUE(menu_item_is_enabled(opener));
  menu_item_create(recent, "One", 0, record);
  menu_item_create(recent, "Two", 0, record);
  int32_t widest = 0, keys = 0;
  for (const char *s : {"New Game", "Load Game", "Save Game", "-", "Resign", "Exit", "Recent"})
    widest = std::max(widest, width_of(s) + 28);
  for (const char *s : {"Ctrl-N", "Ctrl-L", "Ctrl-S", "Ctrl-R", "Ctrl-X"}) keys = std::max(keys, width_of(s) + 14);
  const int sub_x = 1 + widest + keys + 6 - 2, sub_y = slot_top(6);
  std::vector<std::string> seen;
  MouseScript script(w);
  script.move(10, slot_y(6))
      .check([&] { seen.push_back("sub " + hex(pixel(sub_x + 6, sub_y + 2 + fh / 2))); })
      // The opener's arrow, in the highlighted slot's ink: from 4 to 14 rows
      // down its slot, 11 to 6 columns left of the box's edge.
      .check([&] {
        const int r = sub_x + 2;
        seen.push_back("arrow " + hex(pixel(r - 10, sub_y + 9)) + " " + hex(pixel(r - 10, sub_y + 2)) + " " +
                       hex(pixel(r - 10, sub_y + 16)) + " " + hex(pixel(r - 4, sub_y + 9)));
      })
      .move(sub_x + 6, sub_y + 2 + fh + 1 + fh / 2)
      .up(sub_x + 6, sub_y + 2 + fh + 1 + fh / 2);
  script.run_from_press(app, file_x(), TITLE_Y);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(seen, (std::vector<std::string>{"sub E0E0E0", "arrow E0E0E0 000000 000000 000000"}));
  EXPECT_EQ(ran, std::vector<std::string>{"Two"});
  EXPECT_EQ(hex(pixel(sub_x + 6, sub_y + 2 + fh / 2)), hex(BLUE));
}

// With the titles laid out from the right, File sits near the window's edge and its box would run
// past it, so the box is moved left until its last column is W - 1.
TEST_F(Menus, MenuCrossingTheRightEdgeMovesLeft) {
  menu_bar_set_flags(bar, 0x61 | MENU_BAR_FROM_RIGHT);
  // From the right: File's box ends 3 before the edge, Help's 12 further left.
  const int file_right_x = W - 3 - width_of("File") / 2;
  std::vector<std::string> seen;
  MouseScript script(w);
  script.move(file_right_x, 40)
      .check([&] { seen.push_back(hex(pixel(W - 1, 40)) + " " + hex(pixel(W - 2, 40))); })
      .up(250, 150);
  script.run_from_press(app, file_right_x, TITLE_Y);
  EXPECT_EQ(seen, std::vector<std::string>{"000000 E0E0E0"}) << "the frame ends at the window's edge";
}

// After the one release the script has nothing left to inject, so the host quits while the menu is
// open. The menu loop must notice this, put the window back and return without choosing; otherwise
// the test would never end.
TEST_F(Menus, EndsWithNoChoiceWhenTheHostQuits) {
  MouseScript script(w);
  script.up(file_x(), TITLE_Y);  // open, then nothing more arrives
  script.run_from_press(app, file_x(), TITLE_Y);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(hex(pixel(10, slot_y(1))), hex(BLUE)) << "menu closed";
}

// Calls the shortcut handler directly, then once through the window. It returns 1 when an item ran
// and 0 otherwise, and the keys are passed as capitals although the items were made with small
// letters.
TEST_F(Menus, Accelerators) {
  Menu *recent = submenu_create(help, "Recent");
  // Sits one level down, so finding it requires the search to go into submenus.
  menu_item_create(recent, "Deep", 'd', record);
  menu_item_create(help, "Quiet", 'q', nullptr);
  // Has both a key and an action, which leaves the leading dash as the reason it is skipped.
  menu_item_create(help, "-dash", 'k', record);
  struct {
    int key;
    int result;
    const char *ran;
  } cases[] = {
      {'S', 1, "Save Game"}, {'X', 1, "Exit"}, {'A', 1, "About"}, {'D', 1, "Deep"},
      {'R', 0, ""},  // disabled
      {'Q', 0, ""},  // no action
      {'K', 0, ""},  // label starts with "-"
      {'Z', 0, ""},  // no item
      {0, 0, ""},
  };
  for (const auto &c : cases) {
    ran.clear();
    EXPECT_EQ(menu_bar_accelerator(bar, c.key), c.result) << char(c.key);
    EXPECT_EQ(ran.empty() ? "" : ran[0], std::string(c.ran)) << char(c.key);
  }
  // A null bar is accepted and counts as nothing found.
  EXPECT_EQ(menu_bar_accelerator(nullptr, 'S'), 0);
  // Through the window's key delivery: Ctrl+S with nobody taking it.
  ran.clear();
  // S is 18 letters after A, so the sum is the host's code for the S key.
  win_key_down(w, HOST_KEY_A + 18, 0, 1);
  EXPECT_EQ(ran, std::vector<std::string>{"Save Game"});
}

TEST_F(Menus, RecordsAndAccessors) {
  MenuItem *item = file->items[0];
  EXPECT_EQ(item->key, 'N') << "keys are stored upper-cased";
  EXPECT_EQ(item->flags, MENU_ITEM_ENABLED);
  // An ordinary item starts enabled, but a separator or an item with a null label starts with no
  // flags, so neither counts as enabled.
  EXPECT_EQ(file->items[3]->flags, 0) << "a separator starts with no flags";
  MenuItem *blank = menu_item_create(file, nullptr, 0, nullptr);
  EXPECT_EQ(blank->flags, 0);
  menu_item_check(item);
  EXPECT_TRUE(menu_item_is_checked(item));
  // Checked and enabled are kept apart: ticking the item must not change whether it can be chosen.
  EXPECT_TRUE(menu_item_is_enabled(item));
  menu_item_uncheck(item);
  EXPECT_FALSE(menu_item_is_checked(item));
  menu_item_disable(item);
  EXPECT_FALSE(menu_item_is_enabled(item));
  menu_item_set_value(item, -7);
  EXPECT_EQ(menu_item_value(item), -7);
  menu_item_set_colour(item, colour_rgb(1, 2, 3));
  EXPECT_EQ(menu_item_colour(item), colour_rgb(1, 2, 3));
  menu_set_colour(file, colour_rgb(4, 5, 6));
  EXPECT_EQ(menu_colour(file), colour_rgb(4, 5, 6));
  // Neither the menu nor the item reports a font until one is set on it, although the bar has one.
  EXPECT_EQ(menu_font(file), nullptr);
  EXPECT_EQ(menu_item_font(item), nullptr);

  // A submenu freed on its own leaves no item pointing at it.
  Menu *sub = submenu_create(help, "More");
  MenuItem *opener = help->items[help->item_count - 1];
  // The opener stays in Help after its submenu is gone, so its pointer must be cleared or opening
  // that row would reach freed memory. The bar's count stays at 2 because submenus are not among
  // its titles.
  menu_free(sub);
  EXPECT_EQ(opener->submenu, nullptr);
  EXPECT_EQ(bar->menu_count, 2);

  // menu_free takes the menu off the bar; Help becomes the first title.
  menu_free(file);
  ASSERT_EQ(bar->menu_count, 1);
  EXPECT_EQ(bar->menus[0], help);
  control_redraw(menu_bar_control(bar));
  std::vector<std::string> seen;
  {
    // The inner block ends the script, and with it the idle hook, before the bar is freed.
    MouseScript script(w);
    script.move(file_x(), 30).check([&] { seen.push_back(hex(pixel(4, 23 + fh / 2))); }).up(file_x(), 23 + fh / 2);
    script.run_from_press(app, file_x(), TITLE_Y);
  }
  EXPECT_EQ(ran, std::vector<std::string>{"Help"}) << "the first title now opens Help";
  // Freeing the bar must also clear the window's pointer and both hooks and remove the bar's
  // control; anything left would let the window call into a freed bar.
  menu_bar_free(bar);
  EXPECT_EQ(w->menu_bar, nullptr);
  EXPECT_EQ(w->menu_control, nullptr);
  EXPECT_EQ(w->menu_accelerator, nullptr);
  EXPECT_EQ(w->control_count, 0);
}

}  // namespace

// An item answers from its slot's first pixel row (slots follow each other
// from 2 inside the menu box; the box's 3-pixel frame answers nothing).
TEST_F(Menus, AnItemIsPickedFromItsFirstPixelRow) {
  // The box starts at y 21 and its 3-pixel frame covers 21 to 23, so slot_top(0), which is 23,
  // picks nothing although it is the first slot's top row. Later slots have no frame above them
  // and answer from their top row. The row before Exit belongs to the disabled Resign, and
  // slot_top(5) + fh is the last of Exit's fh + 1 rows.
  struct {
    int y;
    const char *chosen;  // none: nothing runs
  } cases[] = {
      {slot_top(0), nullptr},          {slot_top(0) + 1, "New Game"}, {slot_top(1) - 1, "New Game"},
      {slot_top(1), "Load Game"},      {slot_top(2) - 1, "Load Game"}, {slot_top(2), "Save Game"},
      {slot_top(5) - 1, nullptr},      {slot_top(5), "Exit"},          {slot_top(5) + fh, "Exit"},
  };
  for (const auto &c : cases) {
    ran.clear();
    MouseScript script(w);
    script.move(10, c.y).up(10, c.y);
    script.run_from_press(app, file_x(), TITLE_Y);
    EXPECT_TRUE(script.finished()) << "y " << c.y;
    EXPECT_EQ(ran, c.chosen ? std::vector<std::string>{c.chosen} : std::vector<std::string>{}) << "y " << c.y;
  }
}

// Moving such a box left until its right side fits would put its start below 0, so the start is
// held at 0 and the right part is cut off. The item must still answer to the mouse.
TEST_F(Menus, AMenuWiderThanItsWindowStartsAtTheLeftEdge) {
  Window *narrow = win_new(app, 100, 100, 60, 150, "narrow", 0);
  win_set_background(narrow, colour_rgb(0, 0, 255));
  MenuBar *nb = menu_bar_create(narrow);
  ASSERT_NE(nb, nullptr);
  Menu *m = menu_create(nb, "Go");
  menu_item_create(m, "A label much wider than the window", 'w', record);
  win_show(narrow);
  drain();
  const int title_x = 3 + width_of("Go") / 2, item_y = 23 + fh / 2;
  std::vector<std::string> seen;
  MouseScript script(narrow);
  script.move(5, item_y)
      .check([&] {
        // A box under the first title normally starts at x 1, so black at x 0 is what shows the
        // shift.
        seen.push_back(hex(HeadlessApp::pixel(narrow, 0, item_y)) + " " + hex(HeadlessApp::pixel(narrow, 1, 21)));
      })
      .up(5, item_y);
  script.run_from_press(app, title_x, TITLE_Y);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(seen, std::vector<std::string>{"000000 000000"}) << "the frame's left column at x 0, its top at y 21";
  // record still samples the fixture's window here, not the narrow one; that pixel is not looked
  // at in this test.
  EXPECT_EQ(ran, std::vector<std::string>{"A label much wider than the window"});
  win_del(narrow);
}

namespace {

// A menu pulled down near the bottom of its window moves up until its box
// ends on the window's last row; one taller than the window starts at its
// top. Either way an item is chosen where it is drawn.
TEST_F(Menus, AMenuNearTheBottomMovesUpIntoTheWindow) {
  struct Case {
    const char *what;
    int items, room;  // the window's height past the menu's normal top
    int top;          // where the box is drawn
    int chosen;       // the item released on
  } cases[] = {
      {"fits exactly", 3, 3 * (fh + 1) + 6, 21, 2},
      {"10 rows short", 3, 3 * (fh + 1) + 6 - 10, 11, 2},
      {"1 row short", 4, 4 * (fh + 1) + 6 - 1, 20, 3},
      {"taller than the window", 8, 8 * (fh + 1) + 6 - 40, 0, 2},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const int height = 21 + k.room;
    Window *low = win_new(app, 100, 100, 60, height - MENU_BAR_HEIGHT, "low", 0);  // the bar adds its height
    win_set_background(low, colour_rgb(0, 0, 255));
    MenuBar *lb = menu_bar_create(low);
    ASSERT_NE(lb, nullptr);
    Menu *m = menu_create(lb, "Go");
    const char *labels[] = {"First wide label", "Second wide label", "Third wide label", "Fourth wide label",
                            "Fifth wide label", "Sixth wide label", "Seventh wide label", "Eighth wide label"};
    for (int i = 0; i < k.items; i++) menu_item_create(m, labels[i], 0, record);
    win_show(low);
    drain();
    ASSERT_EQ(win_area(low).height, height);
    const int box_h = k.items * (fh + 1) + 6, bottom = std::min(k.top + box_h, height) - 1;
    const int item_y = k.top + 2 + k.chosen * (fh + 1) + fh / 2;
    std::vector<std::string> seen;
    MouseScript script(low);
    script.move(5, item_y)
        .check([&] {
          seen.push_back(hex(HeadlessApp::pixel(low, 1, k.top)) + " " + hex(HeadlessApp::pixel(low, 1, bottom)));
          if (k.top > 21) seen.push_back(hex(HeadlessApp::pixel(low, 1, k.top - 1)));
        })
        .up(5, item_y);
    script.run_from_press(app, 3 + width_of("Go") / 2, TITLE_Y);
    EXPECT_TRUE(script.finished());
    // The window's last row: the frame, or an item of a box running past it.
    std::vector<std::string> want{k.top + box_h <= height ? "000000 000000" : "000000 E0E0E0"};
    if (k.top > 21) want.push_back("0000FF");
    EXPECT_EQ(seen, want) << "the frame's top row at " << k.top << ", its bottom at " << bottom;
    EXPECT_EQ(ran, std::vector<std::string>{labels[k.chosen]});
    ran.clear();
    win_del(low);
  }
}

}  // namespace

namespace {

// The tick of a checked item: two strokes down to the left, two up to the
// right, all inside its own slot, left of the text.
TEST_F(Menus, TheTickOfACheckedItemStaysInItsSlot) {
  menu_item_check(file->items[2]);
  const int m = 4, o = slot_top(2) + 2;
  std::vector<std::string> seen;
  MouseScript script(w);
  script.check([&] {
    for (auto [x, y] : {std::pair{m + 3, o + 11}, {m + 1, o + 10}, {m + 1, o + 8}, {m + 4, o + 10}, {m + 9, o + 5},
                        {m + 9, o + 4}, {m + 6, o + 8}})
      if (pixel(x, y) != BLACK) seen.push_back("no ink at " + std::to_string(x - m) + "," + std::to_string(y - o));
    for (int y = slot_top(0); y < slot_top(3); y++)  // down to the separator
      for (int x = 2; x < 16; x++)
        if (pixel(x, y) == BLACK && (y < o + 4 || y > o + 11 || x < m + 1 || x > m + 9))
          seen.push_back("ink at " + std::to_string(x - m) + "," + std::to_string(y - o));
  });
  script.up(250, 150);
  script.run_from_press(app, file_x(), TITLE_Y);
  EXPECT_EQ(seen, std::vector<std::string>{});
}

}  // namespace

namespace {

std::vector<std::string> *window_presses = nullptr;
void record_window_press(Window *, int, int32_t x, int32_t y) {
  if (window_presses) window_presses->push_back(std::to_string(x) + "," + std::to_string(y));
}

// A release on the bar past the titles ends the menu, whether the menu was
// dragged open or clicked open and the bar pressed again there: the next
// press on the window is the window's own.
TEST_F(Menus, ThePressAfterTheBarLetGoIsTheWindows) {
  std::vector<std::string> presses;
  window_presses = &presses;
  win_on_mouse_down(w, record_window_press);
  struct Case {
    const char *what;
    std::function<void(MouseScript &)> steps;
  } cases[] = {
      {"dragged", [](MouseScript &s) { s.move(250, 10).up(250, 10); }},
      {"clicked, then pressed on the bar",
       [this](MouseScript &s) { s.up(file_x(), TITLE_Y).move(250, 10).down(250, 10).up(250, 10); }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    presses.clear();
    ran.clear();
    MouseScript script(w);
    k.steps(script);
    script.down(100, 150).up(100, 150);
    script.run_from_press(app, file_x(), TITLE_Y);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(presses, std::vector<std::string>{"100,150"});
  }
  win_on_mouse_down(w, nullptr);
  window_presses = nullptr;
}

}  // namespace
