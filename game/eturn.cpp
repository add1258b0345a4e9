// End of turn: the next turn's shots, and the save when the player asked.
#include "button.h"
#include "bvf.h"
#include "colour.h"
#include "control.h"
#include "graphics.h"
#include "grid.h"
#include "log.h"
#include "rng.h"
#include "screens.h"
#include "window.h"

#include <cstdint>

void eturn_create(Window *win) {
  BVF *b = bvf_of(win);
  b->nshots = 3 + rng_mod(3);
  log_message("eturn_create:1: save_flg= %d, nshots= %d\n", b->save_flg, b->nshots);
  if (!b->save_flg) {
    end_hndlr(win, 1);
    return;
  }
  b->save_flg = 0;
  // The window repaints while the save runs (the background change, the
  // error message's own loop), and those repaints must not claim a success
  // that has not happened.
  b->eturn_saved = 0;
  win_set_background(win, colour_rgb(224, 224, 224));
  scnscr_wrtscn(win);  // returns only when the file was written
  b->eturn_saved = 1;
  log_message("eturn_create:2: okbutton= 0x%x\n",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(b->okbutton)));
  if (!b->okbutton) b->okbutton = button_create(win, 50, 520, 100, 25, "OK", okbutton_action);
  win_redraw(win);
}

void eturn_draw(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  log_message("eturn_draw:1:\n");
  if (!b->eturn_saved) return;
  screen_text(g, b->arial48, colour_rgb(0, 0, 255), 0, 130, GAME_WIDTH, 50, "Game Saved");
  screen_text(g, b->arial48, colour_rgb(0, 0, 255), 0, 190, GAME_WIDTH, 50, "Successfully");
  gr_set_colour(g, colour_rgb(0, 0, 0));
}

void eturn_destroy(Window *win) {
  BVF *b = bvf_of(win);
  log_message("eturn_destroy:1:\n");
  b->eturn_saved = 0;
  if (b->okbutton) control_delete(b->okbutton);
  b->okbutton = nullptr;
}
