// The intro screen (STATE_INTRO): the title, the credit and three mushroom clouds.
// It has no button; the File menu leads on.
#include <cstdint>
#include <initializer_list>

#include "bvf.h"
#include "colour.h"
#include "graphics.h"
#include "grid.h"
#include "log.h"
#include "screens.h"
#include "window.h"

void intro_create(Window *win) {
  BVF *b = bvf_of(win);
  log_message("intro_create:1: okbutton= 0x%x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(b->okbutton)));
  win_set_background(win, colour_rgb(224, 224, 224));
  win_redraw(win);
}

void intro_draw(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  log_message("intro_draw:1:\n");
  screen_text(g, b->arial72, colour_rgb(255, 0, 0), 0, 50, GAME_WIDTH, 72, "Kettlerain");
  screen_text(g, b->arial24, colour_rgb(0, 0, 0), 0, 150, GAME_WIDTH, 32, "A missile war by Vorli");
  for (int x : {GAME_WIDTH / 4, GAME_WIDTH / 2, GAME_WIDTH * 3 / 4}) draw_bitmap_at(g, x, 400, b->mush);
}

void intro_destroy(Window *) {}
