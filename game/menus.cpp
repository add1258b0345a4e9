// The menu bar, its actions, the help viewer and the About box.
#include "menus.h"

#include <cstdio>

#include "bvf.h"
#include "control.h"
#include "dialog.h"
#include "host.h"
#include "log.h"
#include "menu.h"
#include "screens.h"
#include "textwin.h"
#include "version.h"
#include "window.h"

namespace {

constexpr const char *kSaveFile = "game.sav";
// The help viewer turns the separator into the host's own.
constexpr const char *kHelpFile = ".\\help.hlp";

// Follows the item through its menu and bar to the window, and falls back on the game record's
// window when a link is missing. The result is null when there is no record either.
Window *window_of(MenuItem *item) {
  if (item && item->menu && item->menu->bar && item->menu->bar->control)
    return control_window(item->menu->bar->control);
  return game_bvf ? game_bvf->win : nullptr;
}

// Leaves the screen shown and enters the state chosen.
void jump_to(Window *win, GameState st) {
  // The old screen must be ended while st still names it; start_hndlr runs once st holds the new
  // state.
  end_hndlr(win, 0);
  bvf_of(win)->st = st;
  start_hndlr(win);
}

}  // namespace

void init_menus(Window *win) {
  BVF *b = bvf_of(win);
  MenuBar *bar = menu_bar_create(win);
  b->menubar = bar;
  // Without a bar no menus are built, and menubar stays null in the record, which keys_install
  // checks for.
  if (!bar) return;
  Menu *file = menu_create(bar, "File");
  menu_item_create(file, "New Game", 'N', new_game_action);
  menu_item_create(file, "Load Game", 'L', intro_load_game);
  menu_item_create(file, "Save Game", 'S', save_game_action);
  menu_item_create(file, "Exit", 'X', exit_action);
  Menu *help = menu_create(bar, "Help");
  menu_item_create(help, "Help", 'H', init_help);
  menu_item_create(help, "About", 'A', about_action);
}

void new_game_action(MenuItem *item) { jump_to(window_of(item), STATE_SCENARIO); }

void intro_load_game(MenuItem *item) {
  Window *win = window_of(item);
  log_message("intro_load_game:1: fname= '%s'\n", kSaveFile);
  // The file is read before jump_to, so a failed load returns while the current screen has not
  // been ended.
  if (!scnscr_rdscn(win, kSaveFile)) return;
  jump_to(win, STATE_TURN_START);
}

void save_game_action(MenuItem *item) {
  BVF *b = bvf_of(window_of(item));
  dialog_message(b->app, "NOTE", "Game will be saved at end of turn.");
  b->save_flg = 1;
}

void exit_action(MenuItem *) { game_exit(0); }

void init_help(MenuItem *) {
  log_message("init_help:1:\n");
  int rc = host_help_open(kHelpFile, "introduction");
  log_message("init_help:2: rc= %d\n", rc);
}

// The text lives in one static buffer that each call fills again; callers must not free it.
const char *about_text() {
  static char text[512];
  int n = std::snprintf(text, sizeof text, "\n\n<L><C><R>Kettlerain\n<C>Version %s\n\n", KR_VERSION);
  // n is the length of the first part, so the second part starts on its terminating zero and gets
  // the room left of the 512 bytes.
  std::snprintf(text + n, sizeof text - size_t(n), "%s",
                "<C><N>A missile war between Humania and Computerdom, by Vorli\n"
                "<C>Built on its own small portable GUI toolkit\n");
  return text;
}

void about_action(MenuItem *item) {
  BVF *b = bvf_of(window_of(item));
  // On a 1024 x 768 screen the box is 824 x 568, which leaves 100 pixels on each side.
  dispf_create(b->app, 100, 100, b->screen_w - 200, b->screen_h - 200, "About Box", about_text(),
               "<C><U>About this Program", 24, 12, colour_rgb(224, 224, 224));
}
