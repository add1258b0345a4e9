// Controls: rectangles of a Window with their own drawing and input hooks,
// in a tree. Every widget is a Control whose hooks the widget installs. The
// front of a list (newest first) is the top of the stack: it takes screen
// area first, is hit first, and is drawn last.
#pragma once
#include <cstdint>

#include "colour.h"
#include "geometry.h"

struct Window;
struct Graphics;
struct Region;
struct Image;
struct Font;
struct Control;

// Flags.
constexpr uint32_t CONTROL_VISIBLE = 0x01;
constexpr uint32_t CONTROL_ENABLED = 0x02;
constexpr uint32_t CONTROL_CHECKED = 0x04;
constexpr uint32_t CONTROL_PRESSED = 0x08;
constexpr uint32_t CONTROL_ARMED = 0x10;

using ControlFn = void (*)(Control *c);
using ControlDrawFn = void (*)(Control *c, Graphics *g);
// Mouse hooks get the button bits and the position relative to the Control.
using ControlMouseFn = void (*)(Control *c, int buttons, int32_t x, int32_t y);
using ControlKeyFn = void (*)(Control *c, int code);

struct Control {
  int32_t x, y;            // top-left corner relative to the parent
  int32_t width, height;
  int32_t abs_x, abs_y;    // top-left corner in the Window's client area
  Window *window;          // the Window of a top-level Control, else none
  Control *parent;         // the parent of a child Control, else none
  int32_t child_count;     // children, newest first; owned
  Control **children;
  Colour background;       // transparency below 128: opaque, painted, hides what is under it
  Colour foreground;
  uint32_t flags;          // CONTROL_* bits
  Region *visible_region;  // Window coordinates; owned
  char *text;              // own copy, or none
  void *widget_data;       // the widget's record, freed by the widget
  int32_t value;           // free for the widget
  Image *image;            // not owned
  Font *font;              // not owned; none means the App's default font
  ControlFn on_layout;
  ControlDrawFn on_draw;
  ControlMouseFn on_mouse_down;
  ControlMouseFn on_mouse_up;
  ControlMouseFn on_mouse_drag;
  ControlMouseFn on_mouse_move;
  ControlKeyFn on_key;
  ControlKeyFn on_special_key;
  ControlFn on_action;
  ControlFn on_refresh;
  ControlFn on_destroy;
};

// Construction and the tree.

// A visible, enabled, opaque white Control at the front of the Window's list.
Control *control_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height);
// The same at the front of the parent's children.
Control *control_create_child(Control *parent, int32_t x, int32_t y, int32_t width, int32_t height);
// Calls on_destroy, destroys the children, takes the Control out of its
// parent's list and frees it (not its image, font or widget data), then lays
// its Window out again.
void control_destroy(Control *c);
// The same operation as control_destroy under its other name: the two are one.
void control_delete(Control *c);
// The Window the tree of the Control is in, or none.
Window *control_window(const Control *c);

// Geometry.
void control_move(Control *c, int32_t x, int32_t y);
void control_set_rect(Control *c, int32_t x, int32_t y, int32_t width, int32_t height);
// (0, 0, width, height): the Control's own coordinates.
Rect control_area(const Control *c);

// State. Setting a flag to the value it has does nothing; otherwise the
// Control is redrawn (show and hide lay the Window out instead; armed never
// redraws).
int control_is_visible(const Control *c);
void control_show(Control *c);
void control_hide(Control *c);
int control_is_enabled(const Control *c);
void control_enable(Control *c);
void control_disable(Control *c);
int control_is_checked(const Control *c);
void control_check(Control *c);
void control_uncheck(Control *c);
int control_is_pressed(const Control *c);
void control_press(Control *c);
void control_release(Control *c);
int control_is_armed(const Control *c);
void control_arm(Control *c);
void control_disarm(Control *c);

void control_set_background(Control *c, Colour colour);
Colour control_background(const Control *c);
void control_set_foreground(Control *c, Colour colour);
Colour control_foreground(const Control *c);
// Stores a copy of the text (none clears it) and refreshes.
void control_set_text(Control *c, const char *text);
const char *control_text(const Control *c);
void control_set_value(Control *c, int32_t value);
int32_t control_value(const Control *c);
void control_set_image(Control *c, Image *image);

// Hook setters.
void control_on_layout(Control *c, ControlFn fn);
void control_on_draw(Control *c, ControlDrawFn fn);
void control_on_mouse_down(Control *c, ControlMouseFn fn);
void control_on_mouse_up(Control *c, ControlMouseFn fn);
void control_on_mouse_drag(Control *c, ControlMouseFn fn);
void control_on_mouse_move(Control *c, ControlMouseFn fn);
void control_on_key(Control *c, ControlKeyFn fn);
void control_on_special_key(Control *c, ControlKeyFn fn);
void control_on_action(Control *c, ControlFn fn);
void control_on_refresh(Control *c, ControlFn fn);
void control_on_destroy(Control *c, ControlFn fn);

// Focus and actions.
int control_has_focus(const Control *c);
// Gives the Control the keys; the old and the new focus are redrawn.
void control_set_focus(Control *c);
// Runs on_action when the Control is enabled.
void control_fire(Control *c);
// Pressed for 150 ms, then released: the flash of a keyboard-triggered button.
void control_press_flash(Control *c);
// Called by a hook that does not consume its event: delivery goes on to the
// parent and at last to the Window.
void control_pass_on(Control *c);

// Drawing.

// Draws the Control now with its background, then its children.
void control_redraw(Control *c);
// Draws the Control over what is there: no background, children without erase.
void control_draw(Control *c);
// on_refresh when set, else control_redraw.
void control_refresh(Control *c);
// Draws the visible Controls of the list, oldest first, each clipped to its
// visible region, with its opaque background when erase is set.
void control_draw_tree(Graphics *g, int32_t count, Control **list, int erase);

// Layout and hit testing.

// Recomputes the Window's open region and every Control's visible region.
void control_layout(Window *window);
// The Control that receives a mouse event at Window point (x, y): the
// grabbed Control, else the deepest visible one there with a mouse hook.
Control *control_at(Window *window, int32_t x, int32_t y);
