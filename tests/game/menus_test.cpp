// The main window's menus and their actions, and the intro screen.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../app/app_fixture.h"
#include "bitmap.h"
#include "bvf.h"
#include "control.h"
#include "dialog.h"
#include "font.h"
#include "game_fixture.h"
#include "graphics.h"
#include "headless.h"
#include "host.h"
#include "log.h"
#include "mem.h"
#include "menu.h"
#include "menus.h"
#include "screens.h"
#include "window.h"

namespace {

// The main window with its menu bar and game record; dialogs are answered
// by closing them, and their titles and texts are kept.
class Menus : public HeadlessApp {
 public:
  // The base class comes first because it provides app. The record has to be attached to the
  // window and to game_bvf before a test triggers a menu action.
  void SetUp() override {
    HeadlessApp::SetUp();
    in_dir = std::make_unique<InDir>(dir.path());
    log_set_enabled(0);
    win = win_new(app, 0, 0, 778, 520, "Vorli's Kettlerain", 0);
    // Zeroed memory means okbutton starts null and save_flg starts 0; TearDown and the save test
    // depend on that.
    b = static_cast<BVF *>(mem_alloc_zero(sizeof(BVF)));
    game_bvf = b;
    b->win = win;
    b->app = app;
    b->st = 1;
    b->screen_w = 1024;
    b->screen_h = 768;
    win_set_data(win, b);
    win_on_redraw(win, draw_scrn);
    init_menus(win);
    b->arial72 = font_new(app, "ARIAL", 1, 72);
    b->arial24 = font_new(app, "ARIAL", 1, 24);
    b->mush = bitmap_new(win, 50, 50);
    Graphics *g = gr_new_bitmap(b->mush);
    // A solid magenta square stands in for the picture, so the intro test can find each copy by
    // looking at single pixels.
    gr_set_colour(g, colour_rgb(255, 0, 255));
    g->fill_rect(g, 0, 0, 50, 50);
    gr_del(g);
    // The hook receives this fixture as its context and closes dialogs while the program waits;
    // nobody else is there to answer them.
    host_headless_set_idle(answer, this);
  }
  // The idle hook goes first because it points at this fixture. The button, present just when a
  // test opened the scenario screen, goes while its window still exists, and game_bvf is cleared
  // before its memory is freed.
  void TearDown() override {
    host_headless_set_idle(nullptr, nullptr);
    if (b->okbutton) control_delete(b->okbutton);
    bitmap_del(b->mush);
    font_release(b->arial72);
    font_release(b->arial24);
    game_bvf = nullptr;
    mem_free(b);
    win_del(win);
    log_set_enabled(1);
    in_dir.reset();
    HeadlessApp::TearDown();
  }
  // Handles at most one window per call, searching from the end of the list and skipping hidden
  // windows and the main one. The text is recorded before the window is hidden, as "title: text",
  // with an empty text when the window has no dialog data.
  static void answer(void *ctx) {
    auto *t = static_cast<Menus *>(ctx);
    for (int i = t->app->window_count - 1; i >= 0; i--) {
      Window *w = t->app->windows[i];
      if (!(w->visible & 1) || w == t->win) continue;
      DialogData *d = dialog_data(w);
      t->shown.push_back(std::string(win_get_title(w)) + ": " + (d && d->text ? d->text : ""));
      win_hide(w);
      return;
    }
  }
  App *app_of() { return app; }
  // Does no bounds check, so a test should confirm the menu bar and its counts first.
  MenuItem *item(int menu, int index) { return b->menubar->menus[menu]->items[index]; }
  host_colour pixel(int x, int y) { return host_window_pixel(win->host_part.window, x, y); }

  TempDir dir;
  std::unique_ptr<InDir> in_dir;
  Window *win = nullptr;
  BVF *b = nullptr;
  std::vector<std::string> shown;
};

TEST_F(Menus, FileAndHelpWithTheirShortcuts) {
  ASSERT_NE(b->menubar, nullptr);
  // The client height asked for in SetUp was 520, and 520 + 24 = 544.
  EXPECT_EQ(win_area(win).height, 544) << "the bar makes the window 24 pixels taller";
  ASSERT_EQ(b->menubar->menu_count, 2);
  struct Want {
    int menu;
    const char *label;
    int key;
    MenuItemFn action;
  } want[] = {{0, "New Game", 'N', new_game_action}, {0, "Load Game", 'L', intro_load_game},
              {0, "Save Game", 'S', save_game_action}, {0, "Exit", 'X', exit_action},
              {1, "Help", 'H', init_help},            {1, "About", 'A', about_action}};
  EXPECT_STREQ(b->menubar->menus[0]->title, "File");
  EXPECT_STREQ(b->menubar->menus[1]->title, "Help");
  EXPECT_EQ(b->menubar->menus[0]->item_count, 4);
  EXPECT_EQ(b->menubar->menus[1]->item_count, 2);
  // Each menu has its own running position, so the rows above must list a menu's items in the
  // order they appear on screen.
  int index[2] = {0, 0};
  for (const Want &w : want) {
    MenuItem *it = item(w.menu, index[w.menu]++);
    EXPECT_STREQ(it->label, w.label);
    EXPECT_EQ(it->key, w.key) << w.label;
    EXPECT_EQ(it->action, w.action) << w.label;
  }
}

TEST_F(Menus, SaveIsAskedForWithANote) {
  EXPECT_EQ(menu_bar_accelerator(b->menubar, 'S'), 1);
  // The action has finished when the accelerator call returns; it raises a flag, and the note says
  // the saving waits for the end of the turn.
  EXPECT_EQ(b->save_flg, 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "NOTE: Game will be saved at end of turn.");
}

// The working folder is a new temporary one without a saved game, so loading has to fail, leaving
// st at the 1 given in SetUp.
TEST_F(Menus, LoadWithoutASavedGameKeepsTheScreen) {
  intro_create(win);
  EXPECT_EQ(menu_bar_accelerator(b->menubar, 'L'), 1);
  EXPECT_EQ(b->st, 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("No saved game file to load"), std::string::npos) << shown[0];
}

TEST_F(Menus, LoadFromAFifoSaysThereIsNoSavedGameAtOnce) {
  KR_TEST_LINUX_ONLY("FIFOs");
#ifdef __linux__
  intro_create(win);
  // Opening a FIFO for reading normally blocks until a writer arrives, so a careless load would
  // hang here instead of showing the error.
  FifoGuard fifo("game.sav", std::chrono::milliseconds(1000));
  ASSERT_TRUE(fifo.made());
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(menu_bar_accelerator(b->menubar, 'L'), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(b->st, 1) << "the game goes on where it was";
  EXPECT_EQ(shown, (std::vector<std::string>{"Error: No saved game file to load"}));
#endif
}

TEST_F(Menus, NewGameOpensTheScenarioScreen) {
  intro_create(win);
  EXPECT_EQ(menu_bar_accelerator(b->menubar, 'N'), 1);
  // The state moves from 1 to 8, and the scenario screen's button is stored in okbutton, which
  // TearDown deletes.
  EXPECT_EQ(b->st, 8);
  ASSERT_NE(b->okbutton, nullptr);
  EXPECT_STREQ(control_text(b->okbutton), "START");
}

TEST_F(Menus, HelpOpensTheViewerAtTheIntroduction) {
  EXPECT_EQ(menu_bar_accelerator(b->menubar, 'H'), 1);
  // The headless host keeps the launch command as text, so the viewer's name and its arguments can
  // be checked.
  std::string launched = host_headless_launched();
  EXPECT_NE(launched.find("krhelp"), std::string::npos) << launched;
  EXPECT_NE(launched.find("./help.hlp introduction"), std::string::npos) << launched;
}

TEST_F(Menus, AboutBoxOpensInsideTheScreenAndReturnsWhenClosed) {
  struct Seen {
    Menus *t;
    Rect area;
    std::string title;
  } seen{this, {}, ""};
  // Replaces the fixture's usual hook for this test, since the box's rectangle must be read while
  // it is still open. The lambda captures nothing so that it can serve as a plain function
  // pointer; seen reaches it through the context.
  host_headless_set_idle(
      [](void *ctx) {
        auto *s = static_cast<Seen *>(ctx);
        App *app = s->t->app_of();
        for (int i = app->window_count - 1; i >= 0; i--) {
          Window *w = app->windows[i];
          if (w == s->t->win || !(w->visible & 1)) continue;
          s->area = w->rect;
          s->title = win_get_title(w);
          win_hide(w);
          return;
        }
      },
      &seen);
  EXPECT_EQ(menu_bar_accelerator(b->menubar, 'A'), 1);
  EXPECT_EQ(seen.title, "About Box");
  EXPECT_EQ(seen.area.x, 100);
  EXPECT_EQ(seen.area.y, 100);
  // A margin of 100 on both sides of the 1024 by 768 screen leaves 824 by 568.
  EXPECT_EQ(seen.area.width, 1024 - 200);
  EXPECT_EQ(seen.area.height, 768 - 200);
  EXPECT_EQ(app->window_count, 1) << "the About window is gone";
}

TEST_F(Menus, IntroShowsTheTitleAndThreeMushroomClouds) {
  win_show(win);
  intro_create(win);
  EXPECT_EQ(win_get_background(win), colour_rgb(224, 224, 224));
  const host_colour magenta = host_rgb(255, 0, 255);
  // These are the quarter points of the 778 pixel width, rounded down: 778 / 4 = 194, 778 / 2 =
  // 389 and 3 * 778 / 4 = 583. The checks take the first and last pixel of the 50 by 50 square and
  // the one just left of it, which pins the left edge exactly.
  for (int x : {194, 389, 583}) {
    EXPECT_EQ(pixel(x, 400), magenta) << x;
    EXPECT_EQ(pixel(x + 49, 449), magenta) << x;
    EXPECT_NE(pixel(x - 1, 400), magenta) << x;
  }
  int red = 0;
  // The band is 72 rows high, the size of the large font, and spans the whole width; the threshold
  // leaves room for differences in how letters are drawn.
  for (int y = 50; y < 122; y++)
    for (int x = 0; x < 778; x++) red += pixel(x, y) == host_rgb(255, 0, 0);
  EXPECT_GT(red, 2000) << "the title in large red letters";
}

}  // namespace
