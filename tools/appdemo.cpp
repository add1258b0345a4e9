// The app demo: one window with a few Controls made with control_create and
// their hooks, drawn through the Graphics slots, answering clicks, drags and
// keys. It reports what reached which Control on standard output:
//   client X Y W H        the window's client area on the screen
//   ready                 the window is shown and painted
//   fire N                the button was clicked (N times so far)
//   drop X Y              the red block was dragged to (X, Y) in its panel
//   focus                 the key box took the focus
//   key CODE / special 0xCODE   keys that reached the key box
//   window X Y            a press that no Control took
//   bye                   the window was closed (Escape or the close box)
#include <cstdio>
#include <cstring>

#include "app.h"
#include "bitmap.h"
#include "control.h"
#include "graphics.h"
#include "input.h"
#include "window.h"

namespace {

struct Demo {
  Window *window;
  Bitmap *badge;        // a yellow diamond with transparent corners
  Graphics *badge_gr;   // the badge as a copy source
  Control *button, *panel, *block, *keys;
  int fired;
  int32_t grab_x, grab_y;
  char typed[32];
  int typed_count;
};

Demo demo;

void frame(Graphics *g, int32_t w, int32_t h, Colour c) {
  gr_set_colour(g, c);
  g->draw_line(g, 0, 0, w - 1, 0);
  g->draw_line(g, w - 1, 0, w - 1, h - 1);
  g->draw_line(g, w - 1, h - 1, 0, h - 1);
  g->draw_line(g, 0, h - 1, 0, 0);
}

void text(Graphics *g, int32_t x, int32_t y, const char *s, Colour c) {
  gr_set_colour(g, c);
  g->draw_text(g, x, y, s, int32_t(std::strlen(s)));
}

// The button: blue, darker while pressed; fires when released over it.
void button_draw(Control *c, Graphics *g) {
  const bool pressed = control_is_pressed(c);
  gr_set_colour(g, pressed ? colour_rgb(0, 0, 120) : colour_rgb(0, 0, 220));
  g->fill_rect(g, 0, 0, c->width, c->height);
  frame(g, c->width, c->height, colour_rgb(255, 255, 255));
  text(g, 12, 12, "Fire", colour_rgb(255, 255, 255));
  // Stamped through its mask: the button shows through the corners.
  g->copy_area(g, c->width - 28, 12, demo.badge_gr, 0, 0, 16, 16);
}

// Draws the badge into its Bitmap; what is not drawn stays transparent.
void make_badge(Window *w) {
  demo.badge = bitmap_new(w, 16, 16);
  demo.badge_gr = gr_new_bitmap(demo.badge);
  gr_set_colour(demo.badge_gr, colour_rgb(255, 220, 0));
  for (int32_t i = 0; i < 8; i++) demo.badge_gr->fill_rect(demo.badge_gr, 7 - i, i, 2 * i + 2, 1);
  for (int32_t i = 0; i < 8; i++) demo.badge_gr->fill_rect(demo.badge_gr, i, 8 + i, 16 - 2 * i, 1);
}

void button_down(Control *c, int, int32_t, int32_t) { control_press(c); }

void button_up(Control *c, int, int32_t x, int32_t y) {
  control_release(c);
  if (rect_contains_point(x, y, control_area(c))) control_fire(c);
}

void button_action(Control *) { std::printf("fire %d\n", ++demo.fired); }

// The panel with a grid, and the red block that can be dragged inside it.
void panel_draw(Control *c, Graphics *g) {
  gr_set_colour(g, colour_rgb(200, 200, 200));
  for (int32_t x = 20; x < c->width; x += 20) g->draw_line(g, x, 0, x, c->height - 1);
  for (int32_t y = 20; y < c->height; y += 20) g->draw_line(g, 0, y, c->width - 1, y);
  frame(g, c->width, c->height, colour_rgb(0, 0, 0));
}

void block_draw(Control *c, Graphics *g) { frame(g, c->width, c->height, colour_rgb(120, 0, 0)); }

void block_down(Control *, int, int32_t x, int32_t y) {
  demo.grab_x = x;
  demo.grab_y = y;
}

void block_drag(Control *c, int, int32_t x, int32_t y) {
  const Control *p = c->parent;
  int32_t nx = c->x + x - demo.grab_x, ny = c->y + y - demo.grab_y;
  if (nx < 1) nx = 1;
  if (ny < 1) ny = 1;
  if (nx > p->width - c->width - 1) nx = p->width - c->width - 1;
  if (ny > p->height - c->height - 1) ny = p->height - c->height - 1;
  if (nx == c->x && ny == c->y) return;
  control_move(c, nx, ny);
  control_redraw(c->parent);
}

void block_up(Control *c, int, int32_t, int32_t) { std::printf("drop %d %d\n", c->x, c->y); }

// The key box: takes the focus when clicked, shows one green bar per
// character typed, and passes Escape on to the window.
void keys_draw(Control *c, Graphics *g) {
  frame(g, c->width, c->height, control_has_focus(c) ? colour_rgb(0, 0, 0) : colour_rgb(160, 160, 160));
  gr_set_colour(g, colour_rgb(0, 170, 0));
  for (int i = 0; i < demo.typed_count; i++) g->fill_rect(g, 4 + i * 8, c->height - 10, 6, 6);
  text(g, 6, 4, demo.typed_count ? demo.typed : "Click, then type", colour_rgb(0, 0, 0));
}

void keys_down(Control *c, int, int32_t, int32_t) {
  if (!control_has_focus(c)) std::printf("focus\n");
  control_set_focus(c);
}

void keys_key(Control *c, int code) {
  if (code == KEY_ESCAPE) {
    control_pass_on(c);
    return;
  }
  std::printf("key %d\n", code);
  if (code >= 32 && code < 127 && demo.typed_count < int(sizeof demo.typed) - 1) {
    demo.typed[demo.typed_count++] = char(code);
    demo.typed[demo.typed_count] = 0;
  } else if (code == 8 && demo.typed_count > 0) {
    demo.typed[--demo.typed_count] = 0;
  }
  control_redraw(c);
}

void keys_special(Control *, int code) { std::printf("special 0x%X\n", code); }

void window_redraw(Window *w, Graphics *g) {
  gr_set_colour(g, colour_rgb(255, 220, 0));
  g->fill_rect(g, 0, w->rect.height - 24, w->rect.width, 24);
  text(g, 8, w->rect.height - 20, "Drag the red block; Escape quits", colour_rgb(0, 0, 0));
}

void window_down(Window *, int, int x, int y) { std::printf("window %d %d\n", x, y); }

void window_key(Window *w, int code) {
  if (code == KEY_ESCAPE) win_hide(w);
}

}  // namespace

int main(int argc, char **argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  App *app = app_new(argc, argv);
  if (!app->host) {
    std::fprintf(stderr, "appdemo: no window system (set DISPLAY, or KR_HOST=headless)\n");
    app_del(app);
    return 1;
  }
  Window *w = win_new(app, 100, 100, 400, 300, "Kettlerain app demo", WIN_TITLE_BAR | WIN_SYSTEM_MENU);
  demo.window = w;
  win_set_background(w, colour_rgb(235, 235, 240));
  win_on_redraw(w, window_redraw);
  win_on_mouse_down(w, window_down);
  win_on_key(w, window_key);

  make_badge(w);
  demo.button = control_create(w, 20, 20, 120, 40);
  control_on_draw(demo.button, button_draw);
  control_on_mouse_down(demo.button, button_down);
  control_on_mouse_up(demo.button, button_up);
  control_on_action(demo.button, button_action);

  demo.keys = control_create(w, 160, 20, 220, 40);
  control_on_draw(demo.keys, keys_draw);
  control_on_mouse_down(demo.keys, keys_down);
  control_on_key(demo.keys, keys_key);
  control_on_special_key(demo.keys, keys_special);

  demo.panel = control_create(w, 20, 80, 360, 180);
  control_on_draw(demo.panel, panel_draw);
  demo.block = control_create_child(demo.panel, 20, 20, 40, 40);
  demo.block->background = colour_rgb(220, 0, 0);
  control_on_draw(demo.block, block_draw);
  control_on_mouse_down(demo.block, block_down);
  control_on_mouse_drag(demo.block, block_drag);
  control_on_mouse_up(demo.block, block_up);

  win_show(w);
  std::printf("client %d %d %d %d\n", w->rect.x, w->rect.y, w->rect.width, w->rect.height);
  std::printf("ready\n");
  app_main_loop(app);
  std::printf("bye\n");
  gr_del(demo.badge_gr);
  bitmap_del(demo.badge);
  app_del(app);
  return 0;
}
