// Keyboard play: the cursor of the target selection, the OK keys of the
// other screens and the choice of the scenario screen.
#include "keys.h"

#include "board.h"
#include "bvf.h"
#include "app.h"
#include "colour.h"
#include "control.h"
#include "graphics.h"
#include "grid.h"
#include "hsel.h"
#include "input.h"
#include "menu.h"
#include "radio.h"
#include "screens.h"
#include "shapes.h"
#include "window.h"

namespace {

constexpr int CELL = 50;
constexpr int KEY_SPACE = 32;
constexpr int KEY_TAB = 9;

KeyState &keys_of(Window *win) { return bvf_of(win)->keys; }

// menu_open stays set until the bar's own hook returns, so a key handler that runs meanwhile sees
// it and gives the key to no screen.
void bar_pressed(Control *c, int buttons, int32_t x, int32_t y) {
  KeyState &ks = keys_of(control_window(c));
  ks.menu_open = true;
  if (ks.bar_press) ks.bar_press(c, buttons, x, y);
  ks.menu_open = false;
}

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Keeps the cursor on the map now shown (a loaded war may be smaller).
void clamp_cursor(BVF *b) {
  KeyState &ks = b->keys;
  // The last valid row is dmax - 1: row 9 on a map with dmax 8 becomes 7. When dmax is 0 the upper
  // limit is 0 rather than -1, so the cursor never goes negative.
  ks.row = clamp(ks.row, 0, b->comp_brd.dmax > 0 ? b->comp_brd.dmax - 1 : 0);
  ks.col = clamp(ks.col, 0, b->comp_brd.omax > 0 ? b->comp_brd.omax - 1 : 0);
}

// A frame inside the cell: black, three pixels of yellow, black, so that it
// stands out on grass, water, cities and unseen cells alike.
void draw_cursor(Graphics *g, Rect cell) {
  for (int i = 0; i < 5; i++) {
    gr_set_colour(g, i == 0 || i == 4 ? colour_rgb(0, 0, 0) : colour_rgb(255, 255, 0));
    // Each ring moves in by i on every side, so it loses 2 * i in size: a 50-pixel cell gets rings
    // of 50, 48, 46, 44 and 42.
    gr_frame_rect(g, cell.x + i, cell.y + i, cell.width - 2 * i, cell.height - 2 * i);
  }
  gr_set_colour(g, colour_rgb(0, 0, 0));
}

// Repaints a cell of the map from the selection's pictures (markers included).
void repaint_cell(Window *win, Graphics *g, int row, int col) {
  BVF *b = bvf_of(win);
  Rect origin = grid_cell_rect(b->cty_grid, 0, 0);
  Rect cell = grid_cell_rect(b->cty_grid, row, col);
  // The list measures from the map's top-left cell, not from the window, so the origin is
  // subtracted. This replaces the rectangles the list held before.
  b->hsel_blts.dirty[0] = Rect{cell.x - origin.x, cell.y - origin.y, CELL, CELL};
  b->hsel_blts.ndirty = 1;
  blts_check(win, g, &b->hsel_blts, "keys_cursor");
}

// Does nothing unless the cursor is on, the selection is the current state and its list is filled,
// so callers need not test all of that themselves.
void show_cursor(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  KeyState &ks = b->keys;
  if (!ks.cursor_shown || b->st != STATE_SELECT || b->hsel_blts.count == 0) return;
  clamp_cursor(b);
  draw_cursor(g, grid_cell_rect(b->cty_grid, ks.row, ks.col));
}

// The frame is drawn straight onto the window, so the old cell must be repainted before row and
// col change. The step itself may leave the map: from column 0, left gives -1, and show_cursor
// clamps it back to 0 before drawing. The arrow that first shows the cursor does not move it.
void move_cursor(Window *win, int drow, int dcol) {
  BVF *b = bvf_of(win);
  KeyState &ks = b->keys;
  Graphics *g = gr_new_window(win);
  if (!g) return;
  if (ks.cursor_shown) {
    clamp_cursor(b);
    repaint_cell(win, g, ks.row, ks.col);
    ks.row += drow;
    ks.col += dcol;
  } else {
    ks.cursor_shown = true;
    ks.row = ks.col = 0;
  }
  show_cursor(win, g);
  gr_del(g);
}

// Presses the screen's button as Enter on it would: shown pressed, then its
// action. A key that came in before the screen was first drawn (queued
// behind the key that opened it, or typed during an animation) is dropped.
void press_button(BVF *b) {
  const KeyState &ks = b->keys;
  if (int32_t(app_event_serial() - ks.shown_serial) <= 0) return;
  Control *ok = b->okbutton;
  if (ok && ok->on_key) ok->on_key(ok, KEY_ENTER);
}

// The selected button of the scenario screen's current group, and its index.
Control *group_choice(Control **buttons, int n, int *index) {
  for (int i = 0; i < n; i++)
    if (control_is_checked(buttons[i])) {
      *index = i;
      return buttons[i];
    }
  *index = -1;
  return nullptr;
}

bool scenario_key(Window *win, int code) {
  KeyState &ks = keys_of(win);
  Control *sizes[3], *players[2];
  if (!scnscr_choices(win, sizes, players)) return false;
  if (code == KEY_TAB) {
    // Two groups, so forward and back are the same; before any key the map
    // size is the current one, so the first Tab goes to the computer player.
    ks.group = ks.group == 1 ? 0 : 1;
  } else if (code == KEY_UP || code == KEY_DOWN) {
    if (ks.group < 0) ks.group = 0;
    Control **buttons = ks.group == 0 ? sizes : players;
    int n = ks.group == 0 ? 3 : 2, at = 0;
    group_choice(buttons, n, &at);
    int next = clamp(at + (code == KEY_UP ? -1 : 1), 0, n - 1);
    if (next != at) radio_button_select(buttons[next]);
  } else {
    return false;
  }
  win_redraw(win);
  return true;
}

void frame_choice(Window *win, const KeyState &ks, Graphics *g) {
  Control *sizes[3], *players[2];
  if (ks.group < 0 || !scnscr_choices(win, sizes, players)) return;
  int at = 0;
  Control *c = ks.group == 0 ? group_choice(sizes, 3, &at) : group_choice(players, 2, &at);
  if (!c) return;
  gr_set_colour(g, colour_rgb(0, 0, 0));
  // Two nested frames, 160 x 30 and then 158 x 28, thicken the outline around the button and its
  // label.
  for (int i = 0; i < 2; i++) gr_frame_rect(g, c->x - 6 + i, c->y - 5 + i, 160 - 2 * i, 30 - 2 * i);
}

void key_handler(Window *win, int code) {
  BVF *b = bvf_of(win);
  KeyState &ks = b->keys;
  bool used = false;
  // An open menu replaces the state with 0, so that no screen's case takes the key and it is
  // passed on.
  switch (ks.menu_open ? 0 : b->st) {
    case STATE_SELECT:
      if (code == KEY_ENTER) {
        press_button(b);
        used = true;
      } else if (code == KEY_SPACE && ks.cursor_shown) {
        clamp_cursor(b);
        Rect cell = grid_cell_rect(b->cty_grid, ks.row, ks.col);
        // Aims at the middle of the cell, 25 pixels in from its corner, so the click lands clear
        // of the neighbouring cells.
        hsel_mclick(win, BUTTON_LEFT, cell.x + CELL / 2, cell.y + CELL / 2);
        // The click can repaint the cell over the frame, so the cursor is drawn again, but only if
        // the selection is still the current state.
        if (b->st == STATE_SELECT) {
          if (Graphics *g = gr_new_window(win)) {
            show_cursor(win, g);
            gr_del(g);
          }
        }
        used = true;
      }
      break;
    case STATE_HUMAN_STRIKE:
    case STATE_COMPUTER_STRIKE:
    case STATE_TURN_END:
    case STATE_WAR_OVER:
      if (code == KEY_ENTER || code == KEY_SPACE) {
        press_button(b);
        used = true;
      }
      break;
    case STATE_SCENARIO:
      if (code == KEY_ENTER) {
        press_button(b);
        used = true;
      } else {
        used = scenario_key(win, code);
      }
      break;
    default: break;
  }
  if (!used) win->pass_on = 1;
}

void special_key_handler(Window *win, int code) {
  BVF *b = bvf_of(win);
  bool used = false;
  // Nothing to do here: used stays false and the key is passed on below.
  if (b->keys.menu_open) {
  } else if (b->st == STATE_SELECT && b->hsel_blts.count > 0) {
    used = true;
    switch (code) {
      case KEY_LEFT: move_cursor(win, 0, -1); break;
      case KEY_RIGHT: move_cursor(win, 0, 1); break;
      case KEY_UP: move_cursor(win, -1, 0); break;
      case KEY_DOWN: move_cursor(win, 1, 0); break;
      default: used = false;
    }
  } else if (b->st == STATE_SCENARIO) {
    used = scenario_key(win, code);
  }
  if (!used) win->pass_on = 1;
}

void mouse_down_handler(Window *win, int button, int x, int y) {
  // The click runs first because it may paint over the cursor or change the state, which is
  // therefore read afterwards.
  click_handler(win, button, x, y);
  BVF *b = bvf_of(win);
  if (b->st == STATE_SELECT && b->keys.cursor_shown)
    if (Graphics *g = gr_new_window(win)) {
      show_cursor(win, g);
      gr_del(g);
    }
}

}  // namespace

void keys_install(Window *win) {
  BVF *b = bvf_of(win);
  b->keys.cursor_shown = false;
  b->keys.group = -1;
  b->keys.shown_state = -1;
  if (b->menubar && b->menubar->control && b->menubar->control->on_mouse_down != bar_pressed) {
    b->keys.bar_press = b->menubar->control->on_mouse_down;
    control_on_mouse_down(b->menubar->control, bar_pressed);
  }
  win_on_key(win, key_handler);
  win_on_special_key(win, special_key_handler);
  win_on_mouse_down(win, mouse_down_handler);
}

void keys_draw_scrn(Window *win, Graphics *g) {
  draw_scrn(win, g);
  BVF *b = bvf_of(win);
  KeyState &ks = b->keys;
  if (ks.shown_state != b->st) {
    ks.shown_state = b->st;
    ks.shown_serial = app_input_serial();
  }
  if (b->st == STATE_SCENARIO) {
    ks.cursor_shown = false;  // a new war starts with the cursor hidden
    frame_choice(win, ks, g);
  } else {
    ks.group = -1;
    show_cursor(win, g);
  }
}

// Row and column are written even while the cursor is hidden, so check the result before using
// them. Either pointer may be null.
int keys_cursor(Window *win, int *row, int *col) {
  const KeyState &ks = keys_of(win);
  if (row) *row = ks.row;
  if (col) *col = ks.col;
  return ks.cursor_shown ? 1 : 0;
}
