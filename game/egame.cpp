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

void egame_create(Window *win) {
  BVF *b = bvf_of(win);
  log_message("egame_create:1:\n");
  win_set_background(win, colour_rgb(0, 0, 0));
  // Humania is tested first, so with cities left on both sides, say 2 against 3, Humania wins and
  // 2 cities are shown.
  int h = count_cities(&b->human_brd), c = count_cities(&b->comp_brd);
  const char *sound;
  if (h > 0) {
    std::snprintf(b->egame_result, sizeof b->egame_result, "Humania is victorious!");
    b->egame_ncities = h;
    sound = "cheer.wav";
  } else if (c <= 0) {
    std::snprintf(b->egame_result, sizeof b->egame_result, "Both sides have been destroyed.  No victor.");
    b->egame_ncities = 0;
    sound = "taps.wav";
  } else {
    std::snprintf(b->egame_result, sizeof b->egame_result, "Computerdom is victorious!");
    b->egame_ncities = c;
    sound = "boo.wav";
  }
  // Playback continues after this call returns; egame_destroy stops it when the screen closes.
  host_sound_play(sound, HOST_SOUND_ASYNC | HOST_SOUND_NODEFAULT);
  // An existing button is kept, so calling this again does not create a second one over it.
  if (!b->okbutton) b->okbutton = button_create(win, 50, 520, 100, 25, "OK", okbutton_action);
  win_redraw(win);
}

void egame_draw(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  screen_text(g, b->arial72, colour_rgb(255, 0, 0), 0, 50, GAME_WIDTH, 74, "War Over");
  screen_text(g, b->arial32, colour_rgb(255, 255, 255), 0, 200, GAME_WIDTH, 34, b->egame_result);
  gr_set_colour(g, colour_rgb(0, 0, 0));
  int n = b->egame_ncities;
  // Centres the row with 60 pixels per city: three cities start 90 left of the middle, then 30
  // left and 30 right of it. With none, nothing is drawn.
  for (int i = 0; i < n; i++) draw_bitmap_at(g, GAME_WIDTH / 2 - 30 * n + 60 * i, 350, b->city);
}

void egame_destroy(Window *win) {
  BVF *b = bvf_of(win);
  // Replaces the black that egame_create set, which would otherwise stay on the window after this
  // screen.
  win_set_background(win, colour_rgb(224, 224, 224));
  host_sound_stop();
  if (b->okbutton) control_delete(b->okbutton);
  // Cleared so that no deleted control is left behind and the next egame_create makes a new
  // button.
  b->okbutton = nullptr;
}
