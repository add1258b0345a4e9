// Windows: top-level host windows with a toolkit record behind them: title,
// client rectangle, background, a tree of Controls, a menu bar, user data and
// nine callbacks. The window procedure turns host messages into repaints,
// resizes, closes and the input delivery of input.h.
#pragma once
#include <cstdint>

#include "colour.h"
#include "geometry.h"

struct App;
struct Control;
struct Graphics;
struct MenuBar;
struct Palette;
struct Region;
struct Window;
enum class host_window : uint32_t;
enum class host_palette : uint32_t;

// Window flags.
constexpr int WIN_TITLE_BAR = 0x20;
constexpr int WIN_SYSTEM_MENU = 0x40;
constexpr int WIN_RESIZABLE = 0x80;
constexpr int WIN_MAXIMISE_BOX = 0x100;
constexpr int WIN_MINIMISE_BOX = 0x200;
constexpr int WIN_DIALOG = 0x1000;  // set by dialog windows: owned by the window active when made
constexpr int WIN_TOPMOST = 0x2000;
constexpr int WIN_CENTRED = 0x4000;  // centred on the screen at creation

using WinFn = void (*)(Window *window);
using WinRedrawFn = void (*)(Window *window, Graphics *g);
// Mouse callbacks get the button bits and the client-area position.
using WinMouseFn = void (*)(Window *window, int buttons, int x, int y);
using WinKeyFn = void (*)(Window *window, int key);
// What a Window needs of its menu bar, handed over by the menu bar: the
// Control that shows it, and the run of the item with a capital shortcut
// letter (1 when one ran).
using WinMenuControlFn = Control *(*)(MenuBar *bar);
using WinMenuKeyFn = int (*)(MenuBar *bar, int letter);

// The host side of a Window.
struct WindowHost {
  host_window window;    // the host window
  host_palette palette;  // the host palette, none when the Window has no palette
};

struct Window {
  App *app;
  char *title;            // own copy
  int flags;              // WIN_* bits as adjusted at creation
  Rect rect;              // client area: top-left in screen coordinates, size
  void *data;             // user data
  Palette *palette;       // own copy, or none
  Colour background;      // fills the client area before each repaint
  uint8_t visible;        // bit 0 set while shown
  Region *paint_region;   // the area being repainted, only during the paint handling
  Region *open_region;    // client area minus opaque Controls (control_layout)
  MenuBar *menu_bar;      // set by the menu bar (win_set_menu_bar), or none
  int control_count;      // top-level Controls, newest first
  Control **controls;
  Control *grabbed;       // takes every mouse event until the buttons are released
  Control *focus;         // receives the keys
  int pass_on;            // set by a handler that did not consume the event
  WinFn on_close;
  WinFn on_resize;
  WinRedrawFn on_redraw;
  WinMouseFn on_mouse_down;
  WinMouseFn on_mouse_up;
  WinMouseFn on_mouse_drag;
  WinMouseFn on_mouse_move;
  WinKeyFn on_key;
  WinKeyFn on_special_key;
  WindowHost host_part;
  WinMenuControlFn menu_control;  // set with menu_bar, none without one
  WinMenuKeyFn menu_accelerator;  // set with menu_bar, none without one
};

// The frame rectangle (screen coordinates, frame included) of a window whose
// client area is `client`, with the flags: grown by the host's frame and
// caption metrics, cut to the screen, centred with WIN_CENTRED, and pushed
// back onto the screen.
Rect win_frame_rect(Rect client, int flags);

// A hidden Window whose client area is (x, y, width, height) on the screen.
// A dialog (WIN_DIALOG) or a window without a title bar belongs to the
// window active when it is made: the window system keeps it in front of that one.
Window *win_new(App *app, int32_t x, int32_t y, int32_t width, int32_t height, const char *title,
                int flags);
// Deletes the Window with its Controls, palette and host window.
void win_del(Window *window);
// Shows the Window and paints it before returning.
void win_show(Window *window);
// Hides the Window.
void win_hide(Window *window);
// Moves the client area's top-left corner to r.x, r.y.
void win_set_pos(Window *window, Rect r);
// Resizes the client area to r.width x r.height; the window stays where it is.
void win_set_size(Window *window, Rect r);
// (0, 0, width, height) of the client area.
Rect win_area(const Window *window);
// Repaints that part of the client area before returning (visible Windows only).
void win_redraw_rect(Window *window, Rect r);
// Repaints the whole client area before returning.
void win_redraw(Window *window);
// Calls on_redraw on a fresh Graphics: no background, no Controls.
void win_draw(Window *window);
void win_set_title(Window *window, const char *title);
const char *win_get_title(const Window *window);
// Stores the background colour and repaints.
void win_set_background(Window *window, Colour colour);
Colour win_get_background(const Window *window);
// Gives the Window a copy of the palette (none removes it) for 8-bit displays.
void win_set_palette(Window *window, const Palette *palette);
const Palette *win_get_palette(const Window *window);
// Realizes the Window's palette; the number of changed display entries.
int win_realize_palette(Window *window);
void win_set_data(Window *window, void *data);
void *win_get_data(const Window *window);
// Gives the Window its menu bar with the two operations it needs of it: the
// bar's Control, stretched to the client width on every resize, and the
// shortcut run for Control letters nobody consumed. None takes all three away.
void win_set_menu_bar(Window *window, MenuBar *bar, WinMenuControlFn control, WinMenuKeyFn accelerator);

// Callback setters; none removes the callback.
void win_on_close(Window *window, WinFn fn);
void win_on_resize(Window *window, WinFn fn);
void win_on_redraw(Window *window, WinRedrawFn fn);
void win_on_mouse_down(Window *window, WinMouseFn fn);
void win_on_mouse_up(Window *window, WinMouseFn fn);
void win_on_mouse_drag(Window *window, WinMouseFn fn);
void win_on_mouse_move(Window *window, WinMouseFn fn);
void win_on_key(Window *window, WinKeyFn fn);
void win_on_special_key(Window *window, WinKeyFn fn);

// The procedure of the host window class "App Window".
intptr_t window_procedure(host_window hw, uint32_t message, uintptr_t wparam, intptr_t lparam);
// The Window of a host window of the class, or none.
Window *win_from_host(host_window hw);
