// Scenario screen: choosing the war, and loading and saving it.
#include "scnscr.h"
#include "grid.h"

#include "bvf.h"
#include "colour.h"
#include "control.h"
#include "button.h"
#include "dialog.h"
#include "graphics.h"
#include "log.h"
#include "radio.h"
#include "screens.h"
#include "text.h"
#include "window.h"

#include <cstdio>
#include <cstring>

namespace {

// The screen's radio buttons, none while it is not shown.
Control *rd_smlc, *medc, *lrgc, *rd_m, *rd_h;
// The markers of the two groups. Each visit makes its own and leaving
// deletes them, so no group outlives the buttons whose choice it records.
Control *country_group, *player_group;

const char *SAVE_FILE = "game.sav";

void drop(Control *&c) {
  if (c) control_delete(c);
  c = nullptr;
}

}  // namespace

void scnscr_create(Window *win) {
  BVF *b = bvf_of(win);
  log_message("scnscr_create:1:\n");
  country_group = radio_group_create(win);
  rd_smlc = radio_button_create(win, 120, 200, 300, 48, "Small", nullptr);
  medc = radio_button_create(win, 120, 250, 300, 48, "Medium", nullptr);
  lrgc = radio_button_create(win, 120, 300, 300, 48, "Large", nullptr);
  if (medc) radio_button_select(medc);
  log_message("scnscr_create:2: rd_smlc= 0x%x, medc= 0x%x, lrgc= 0x%x\n",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(rd_smlc)),
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(medc)),
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(lrgc)));
  player_group = radio_group_create(win);
  rd_m = radio_button_create(win, 500, 200, 300, 48, "Standard", nullptr);
  rd_h = radio_button_create(win, 500, 250, 300, 48, "Intelligent", nullptr);
  if (rd_m) radio_button_select(rd_m);
  log_message("scnscr_create:3: rd_m= 0x%x, rd_h= 0x%x\n",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(rd_m)),
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(rd_h)));
  if (!b->okbutton) b->okbutton = button_create(win, 50, 520, 100, 25, "START", okbutton_action);
  win_redraw(win);
}

void scnscr_draw(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  screen_text(g, b->arial48, colour_rgb(255, 0, 0), 0, 50, GAME_WIDTH, 50, "Select a Scenario");
  screen_text(g, b->arial32, colour_rgb(0, 128, 0), 0, 150, GAME_WIDTH / 2, 34, "Enemy Country");
  screen_text(g, b->arial32, colour_rgb(0, 128, 0), GAME_WIDTH / 2, 150, GAME_WIDTH / 2, 34, "Computer Player");
  gr_set_colour(g, colour_rgb(0, 0, 0));
}

void scnscr_destroy(Window *win, int start) {
  BVF *b = bvf_of(win);
  log_message("scnscr_destroy:1:\n");
  if (start) scnscr_newgame(win);
  drop(b->okbutton);
  drop(rd_smlc);
  drop(medc);
  drop(lrgc);
  drop(rd_m);
  drop(rd_h);
  drop(country_group);
  drop(player_group);
}

void scnscr_newgame(Window *win) {
  BVF *b = bvf_of(win);
  log_message("scnscr_newgame:1:\n");
  auto checked = [](Control *c) { return c && control_is_checked(c); };
  const char *file = checked(rd_smlc) ? "sml.map" : checked(medc) ? "med.map" : "lrg.map";
  if (!scnscr_rdscn(win, file)) {
    char text[200];
    std::snprintf(text, sizeof text, "Scenario creation from '%s' failed!", file);
    dialog_message(b->app, "Error", text);
    game_exit(-1);
  }
  place_cities(&b->comp_brd, 8);
  log_message("scnscr_newgame: after cities added, comp board setup:\n");
  scnscr_log_brd(&b->comp_brd);
  place_cities(&b->human_brd, 8);
  log_message("scnscr_newgame: after cities added, human board setup:\n");
  scnscr_log_brd(&b->human_brd);
  b->intel = checked(rd_m) ? 'm' : 'h';
  log_message("scnscr_newgame:2: cnty_size= %d, intel= '%c'\n", b->cnty_size, b->intel);
}

int scnscr_rdscn(Window *win, const char *path) {
  BVF *b = bvf_of(win);
  // The war in progress comes back as it was when the file cannot be read.
  Board human = b->human_brd, comp = b->comp_brd;
  Scenario *kept = new Scenario(b->scn);
  int size = b->cnty_size, nshots = b->nshots;
  char intel = b->intel, save_flg = b->save_flg;
  std::memset(&b->human_brd, 0, sizeof b->human_brd);
  std::memset(&b->comp_brd, 0, sizeof b->comp_brd);
  std::memset(&b->scn, 0, sizeof b->scn);
  b->cnty_size = b->nshots = 0;
  b->intel = b->save_flg = 0;
  int rc = read_scnfile(path, &b->scn);
  log_message("scnscr_rdscn:2: read_scnfile(%s) returned %d\n", path, rc);
  if (rc != 0) {
    dialog_message(b->app, "Error",
                   rc == -1 ? "No saved game file to load" : "Saved game file is corrupted!");
    b->human_brd = human;
    b->comp_brd = comp;
    b->scn = *kept;
    b->cnty_size = size;
    b->nshots = nshots;
    b->intel = intel;
    b->save_flg = save_flg;
    delete kept;
    return 0;
  }
  delete kept;
  b->cnty_size = b->scn.size;
  b->intel = b->scn.intel;
  b->nshots = b->scn.shots;
  b->human_brd.dmax = b->comp_brd.dmax = b->scn.rows;
  b->human_brd.omax = b->comp_brd.omax = b->scn.col;
  scnscr_brd_setup(win, &b->human_brd, &b->scn.human);
  scnscr_brd_setup(win, &b->comp_brd, &b->scn.comp);
  scnscr_log_brd(&b->human_brd);
  scnscr_log_brd(&b->comp_brd);
  return 1;
}

void scnscr_wrtscn(Window *win) {
  BVF *b = bvf_of(win);
  std::memset(&b->scn, 0, sizeof b->scn);
  b->scn.size = b->cnty_size;
  b->scn.intel = b->intel;
  b->scn.shots = b->nshots;
  b->scn.rows = b->human_brd.dmax;
  b->scn.col = b->human_brd.omax;
  scnscr_brd_store(win, &b->human_brd, &b->scn.human);
  scnscr_brd_store(win, &b->comp_brd, &b->scn.comp);
  if (write_scnfile(SAVE_FILE, &b->scn) != 0) {
    char text[200];
    std::snprintf(text, sizeof text, "Failed to write file '%s'!", SAVE_FILE);
    dialog_message(b->app, "Error", text);
    game_exit(-1);
  }
}

int scnscr_choices(Control *sizes[3], Control *players[2]) {
  sizes[0] = rd_smlc;
  sizes[1] = medc;
  sizes[2] = lrgc;
  players[0] = rd_m;
  players[1] = rd_h;
  return rd_smlc && medc && lrgc && rd_m && rd_h ? 1 : 0;
}
