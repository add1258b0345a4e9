// Kettlerain: start-up, the main loop and shut-down.
#include "app.h"
#include "bvf.h"
#include "colour.h"
#include "dialog.h"
#include "grid.h"
#include "icon.h"
#include "mem.h"
#include "nodisplay.h"
#include "screens.h"
#include "window.h"

int main(int argc, char **argv) {
  app_set_class_name(ICON_CLASS_NAME);
  App *app = app_new(argc, argv);
  if (!app->host) nodisplay_exit();
  icon_for_windows(app);
  // The archive is read from the program file; the App knows its full path
  // even when argv[0] is a bare name found on PATH.
  grid_set_program(app && app->program_path && app->program_path[0] ? app->program_path
                   : argc > 0                                       ? argv[0]
                                                                    : "");
  Window *win = win_new(app, 0, 0, 778, 520, "Vorli's Kettlerain", 992);
  win_set_background(win, colour_rgb(224, 224, 224));
  BVF *b = static_cast<BVF *>(mem_alloc_zero(sizeof(BVF)));
  if (!b) dialog_fatal(app, "Unable to allocate BVF!");
  game_bvf = b;
  win_set_data(win, b);
  b->win = win;
  b->app = app;
  b->st = 1;
  b->screen_w = app->screen.width;
  b->screen_h = app->screen.height;
  if (b->screen_w < 790 || b->screen_h < 590)
    dialog_fatal(app, "Screen resolution must be at least 800x600!");
  int x = (b->screen_w - 788) / 2;
  int y = b->screen_h >= 610 ? (b->screen_h - 620) / 2 : 0;
  win_set_pos(win, Rect{x, y, 0, 0});
  win_set_size(win, Rect{0, 0, 778, 520});
  init(app, win);
  win_on_redraw(win, draw_scrn);
  b->st = 1;
  win_show(win);
  intro_create(win);
  app_main_loop(app);
  app_del(app);
  return 0;
}
