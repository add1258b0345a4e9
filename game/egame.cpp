// End of war: the winner, with a sound and the cities the winner holds.
#include "button.h"
#include "bvf.h"
#include "colour.h"
#include "control.h"
#include "graphics.h"
#include "grid.h"
#include "host.h"
#include "log.h"
#include "screens.h"
#include "window.h"

#include <cstdio>

namespace {

char result[200];
int ncities;

}  // namespace

void egame_create(Window *win) {
  BVF *b = bvf_of(win);
  log_message("egame_create:1:\n");
  win_set_background(win, colour_rgb(0, 0, 0));
  int h = count_cities(&b->human_brd), c = count_cities(&b->comp_brd);
  const char *sound;
  if (h > 0) {
    std::snprintf(result, sizeof result, "Humania is victorious!");
    ncities = h;
    sound = "cheer.wav";
  } else if (c <= 0) {
    std::snprintf(result, sizeof result, "Both sides have been destroyed.  No victor.");
    ncities = 0;
    sound = "taps.wav";
  } else {
    std::snprintf(result, sizeof result, "Computerdom is victorious!");
    ncities = c;
    sound = "boo.wav";
  }
  host_sound_play(sound, HOST_SOUND_ASYNC | HOST_SOUND_NODEFAULT);
  if (!b->okbutton) b->okbutton = button_create(win, 50, 520, 100, 25, "OK", okbutton_action);
  win_redraw(win);
}

void egame_draw(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  screen_text(g, b->arial72, colour_rgb(255, 0, 0), 0, 50, GAME_WIDTH, 74, "War Over");
  screen_text(g, b->arial32, colour_rgb(255, 255, 255), 0, 200, GAME_WIDTH, 34, result);
  gr_set_colour(g, colour_rgb(0, 0, 0));
  for (int i = 0; i < ncities; i++) draw_bitmap_at(g, GAME_WIDTH / 2 - 30 * ncities + 60 * i, 350, b->city);
}

void egame_destroy(Window *win) {
  BVF *b = bvf_of(win);
  win_set_background(win, colour_rgb(224, 224, 224));
  host_sound_stop();
  if (b->okbutton) control_delete(b->okbutton);
  b->okbutton = nullptr;
}
