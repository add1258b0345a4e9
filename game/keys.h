// Keyboard play: a whole war without the mouse. Only keys the screens did
// not use get a meaning; the mouse, the menus and their Ctrl keys stay as
// they are.
//   Target selection: an arrow shows a cursor on Computerdom's map (first at
//     the top-left cell), further arrows move it, stopping at the edges;
//     Space places or removes a target there as a click would; Enter fires.
//   Strike results, computer strike, end of turn, war over: Enter or Space
//     presses OK.
//   Scenario screen: Up and Down choose within the current group (map size
//     first, then computer player), Tab and Shift+Tab go to the other group
//     (the first to the computer player), Enter presses START.
// An Enter or Space pressed before its screen was shown (typed ahead, or
// during an animation) presses no button.
#pragma once
#include "control.h"

struct Window;
struct Graphics;

// The keyboard's part of the game record.
struct KeyState {
  bool cursor_shown;   // the map cursor, once an arrow has shown it
  int row, col;
  int group;           // scenario screen: -1 no frame yet, 0 map size, 1 computer player
  // While a menu of the bar is pulled down (and while the item chosen runs)
  // the screens' keys wait: a screen changed under an open menu would get
  // the menu's saved background back when it closes.
  bool menu_open;
  ControlMouseFn bar_press;  // the bar's own mouse-down hook, run inside ours
  // The screen drawn last, and the input taken in when it was first drawn:
  // an Enter or Space that came in before does not press its button.
  int shown_state;
  uint32_t shown_serial;
};

// Gives the main window its key callbacks and a mouse-down callback that
// keeps the cursor drawn over a cell a click repainted; no cursor or group
// frame is shown until a key asks for it.
void keys_install(Window *win);
// The main window's redraw callback: draw_scrn, then the keyboard cursor or
// the scenario screen's group frame when keys have shown them.
void keys_draw_scrn(Window *win, Graphics *g);

// The cursor on Computerdom's map: 1 and its row and column while shown.
int keys_cursor(Window *win, int *row, int *col);
