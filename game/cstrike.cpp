// The computer's strike on Humania: the targets of the computer's strategy,
// shown with the strike machinery on the player's own map.
#include "bvf.h"
#include "colour.h"
#include "crslt.h"
#include "graphics.h"
#include "hrslt.h"
#include "hsel.h"
#include "log.h"
#include "screens.h"
#include "window.h"

#include <cstdint>

void crslt_create(Window *win) {
  BVF *b = bvf_of(win);
  log_message("crslt_create:1: dt.intel= '%c'\n", b->intel);
  crslt_tgt(win, &b->tl, b->intel);
  log_message("crslt_create:1.1: okbutton= 0x%x\n",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(b->okbutton)));
  // The background keeps the cells as they were before the hit: the target
  // squares show their after pictures from the list.
  hrslt_strike(win, &b->human_brd);
  hrslt_ok_button(win);
}

void crslt_draw(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  const Colour black = colour_rgb(0, 0, 0);
  screen_text(g, b->arial32, colour_rgb(96, 48, 0), b->col2, 30, GAME_WIDTH - b->col2, 32, "Map of Humania");
  screen_text(g, b->arial32, black, 0, 100, b->col2, 32, "Computer Missile");
  screen_text(g, b->arial32, black, 0, 135, b->col2, 32, "Strike Results");
  if (count_cities(&b->comp_brd) == 0) hsel_draw_final(win, g, 220);
  hrslt_draw_ok_hint(win, g);
  b->hrslt_blts.ndirty = 0;
  blts_check(win, g, &b->hrslt_blts, "crslt_draw");
}

void crslt_destroy(Window *win) {
  log_message("crslt_destroy:1:\n");
  hrslt_release(win);
}
