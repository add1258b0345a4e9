// The game sequencer: the eight states, moving between them, the main
// window's callbacks and the start-up loading.
#include "screens.h"

#include "app.h"
#include "bitmap.h"
#include "bvf.h"
#include "colour.h"
#include "control.h"
#include "dialog.h"
#include "font.h"
#include "graphics.h"
#include "image.h"
#include "grid.h"
#include "log.h"
#include "mem.h"
#include "rng.h"
#include "window.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr int FONT_SIZES[12] = {72, 48, 32, 28, 24, 22, 20, 18, 16, 14, 12, 8};

// The slot of a font of the face (the record keeps them in its own order).
Font **font_slot(BVF *b, bool serif, int size) {
  switch (size) {
    case 72: return serif ? &b->serif72 : &b->arial72;
    case 48: return serif ? &b->serif48 : &b->arial48;
    case 32: return serif ? &b->serif32 : &b->arial32;
    case 28: return serif ? &b->serif28 : &b->arial28;
    case 24: return serif ? &b->serif24 : &b->arial24;
    case 22: return serif ? &b->serif22 : &b->arial22;
    case 20: return serif ? &b->serif20 : &b->arial20;
    case 18: return serif ? &b->serif18 : &b->arial18;
    case 16: return serif ? &b->serif16 : &b->arial16;
    case 14: return serif ? &b->serif14 : &b->arial14;
    case 12: return serif ? &b->serif12 : &b->arial12;
    default: return serif ? &b->serif8 : &b->arial8;
  }
}

void load_face(App *app, BVF *b, const char *face, bool serif, const char *failure) {
  for (int size : FONT_SIZES) *font_slot(b, serif, size) = font_new(app, face, 1, size);
  for (int size : FONT_SIZES)
    if (!*font_slot(b, serif, size)) {
      dialog_message(app, "Error", failure);
      game_exit(0);
    }
}

void init_fonts(App *app, BVF *b) {
  load_face(app, b, "SERIF", true, "Can't load SERIF font!");
  load_face(app, b, "ARIAL", false, "Can't load ARIAL font!");
}

void init_pictures(Window *win, BVF *b) {
  init_rd_chk(win, &b->mush, "mush.gif");
  init_rd_chk(win, &b->mush2, "mush2.gif");
  init_rd_chk(win, &b->city, "city.gif");
  init_rd_chk(win, &b->dcity, "dcity.gif");
  init_rd_chk(win, &b->grass, "grass.gif");
  init_rd_chk(win, &b->ques, "ques.gif");
  init_rd_chk(win, &b->cross1, "cross1.gif");
  init_rd_chk(win, &b->crater, "crater.gif");
  init_rd_chk(win, &b->blast, "blast.gif");
  init_rd_chk(win, &b->smoke1, "smoke1.gif");
  init_rd_chk(win, &b->smoke2, "smoke2.gif");
  init_rd_chk_image(win, &b->fire, "fire.gif");
}

void make_water_tile(Window *win, BVF *b) {
  b->water = bitmap_new(win, 50, 50);
  Graphics *g = b->water ? gr_new_bitmap(b->water) : nullptr;
  if (!g) dialog_fatal(b->app, "Can't make the water tile!");
  gr_set_colour(g, colour_rgb(0, 0, 255));
  g->fill_rect(g, 0, 0, 50, 50);
  gr_del(g);
}

void close_handler(Window *) { game_exit(0); }

void unknown_state(const char *text_format, const char *trace_format, int st) {
  char text[80];
  std::snprintf(text, sizeof text, text_format, st);
  log_message(trace_format, st);
  dialog_message(game_bvf ? game_bvf->app : nullptr, "Error", text);
}

}  // namespace

void start_hndlr(Window *win) {
  BVF *b = bvf_of(win);
  switch (b->st) {
    case 1: intro_create(win); break;
    case 2: sturn_create(win); break;
    case 3: hsel_create(win); break;
    case 4: hrslt_create(win); break;
    case 5: crslt_create(win); break;
    case 6: eturn_create(win); break;
    case 7: egame_create(win); break;
    case 8: scnscr_create(win); break;
    default: unknown_state("strt: Unknown state %d!", "start_hndlr: Unknown state %d!\n", b->st);
  }
}

void end_hndlr(Window *win, int flg) {
  BVF *b = bvf_of(win);
  log_message("end_hndlr:1: st= %d, flg= %d\n", b->st, flg);
  switch (b->st) {
    case 1: intro_destroy(win); break;
    case 2: sturn_destroy(win); break;
    case 3: hsel_destroy(win); break;
    case 4: hrslt_destroy(win); break;
    case 5: crslt_destroy(win); break;
    case 6: eturn_destroy(win); break;
    case 7: egame_destroy(win); break;
    case 8: scnscr_destroy(win, flg == 1); break;
    default: unknown_state("end: Unknown state %d!", "end_hndlr: Unknown state %d!\n", b->st);
  }
  if (!flg) return;
  static const int next[9] = {0, 8, 3, 4, 5, 6, 2, 1, 2};
  if (b->st < 1 || b->st > 8) {
    unknown_state("end:2: Unknown state %d!", "end_hndlr:2: Unknown state %d!\n", b->st);
    return;
  }
  int st = next[b->st];
  if (b->st == 4 || b->st == 5) {
    if (war_over(win)) st = 7;
  }
  b->st = st;
  start_hndlr(win);
}

void draw_scrn(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  gr_set_colour(g, colour_rgb(0, 0, 0));
  switch (b->st) {
    case 1: intro_draw(win, g); break;
    case 3: hsel_draw(win, g); break;
    case 4: hrslt_draw(win, g); break;
    case 5: crslt_draw(win, g); break;
    case 6: eturn_draw(win, g); break;
    case 7: egame_draw(win, g); break;
    case 8: scnscr_draw(win, g); break;
    default: {
      char text[80];
      std::snprintf(text, sizeof text, "draw_scrn: Unknown state %d", b->st);
      dialog_message(b->app, "Error", text);
    }
  }
}

void okbutton_action(Control *c) { end_hndlr(control_window(c), 1); }

void click_handler(Window *win, int button, int x, int y) {
  if (bvf_of(win)->st == 3) hsel_mclick(win, button, x, y);
}

int war_over(Window *win) {
  BVF *b = bvf_of(win);
  int h = count_cities(&b->human_brd), c = count_cities(&b->comp_brd);
  if (b->st == 4 && h > 0) return 0;
  if (b->st == 5 && c > 0) return 0;
  return 1;
}

void game_exit(int code) {
  if (BVF *b = game_bvf) {
    for (Bitmap *p : {b->mush, b->mush2, b->water, b->city, b->dcity, b->grass, b->ques, b->cross1,
                      b->crater, b->smoke1, b->smoke2, b->blast})
      if (p) bitmap_del(p);
    if (b->fire) image_free(b->fire);
    mem_free(b->cty_grid);
    mem_free(game_bvf);
    game_bvf = nullptr;
  }
  log_close();
  std::exit(code);
}

void init(App *app, Window *win) {
  BVF *b = bvf_of(win);
  log_message("init:1:\n");
  init_fonts(app, b);
  log_message("init:2: allocated fonts\n");
  rng_seed_time();
  init_menus(win);
  b->cty_grid = static_cast<CellGrid *>(mem_alloc_zero(sizeof(CellGrid)));
  if (!b->cty_grid) {
    dialog_message(app, "Error", "Can't alloc cty_grid!");
    game_exit(1);
  }
  b->col2 = 308;
  b->row2 = 70;
  grid_setup(b->cty_grid, 318, 80, 450, 450, 9, 9);
  init_pictures(win, b);
  make_water_tile(win, b);
  win_on_mouse_down(win, click_handler);
  win_on_close(win, close_handler);
}

void sturn_create(Window *win) {
  log_message("sturn_create:1:\n");
  end_hndlr(win, 1);
}

void sturn_destroy(Window *) { log_message("sturn_destroy:1:\n"); }
