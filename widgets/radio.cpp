// Radio buttons and their group markers.
#include "radio.h"

#include <algorithm>

#include "button_private.h"
#include "control.h"
#include "graphics.h"
#include "input.h"
#include "shapes.h"
#include "text.h"
#include "window.h"

namespace {

// Draws labelled round buttons and keeps one selected per group. A group has no object of its own:
// a hidden sibling control acts as its marker, and the marker's widget_data holds the selected
// button. Which marker a button belongs to is worked out from sibling order at each use, so
// reordering siblings can regroup buttons. Mouse release and Enter both go through one path that
// moves the selection and then fires the action, while selecting from code moves it without
// firing.
constexpr int32_t MARK_SIDE = 16;

// A marker draws nothing; this very hook is what makes a Control a marker.
void marker_draw(Control *, Graphics *) {}

// The list a Control sits in: its parent's children or its Window's top level.
void sibling_list(const Control *c, int32_t *count, Control ***list) {
  // The parent is tested first, so a nested control is grouped with its parent's children even if
  // its window is set too.
  if (c->parent) {
    *count = c->parent->child_count;
    *list = c->parent->children;
  } else if (c->window) {
    *count = c->window->control_count;
    *list = c->window->controls;
  } else {
    *count = 0;
    *list = nullptr;
  }
}

bool has_marker(int32_t count, Control **list) {
  return std::any_of(list, list + count, [](const Control *c) { return radio_is_group(c); });
}

void radio_draw(Control *c, Graphics *g) {
  // For a 100 by 20 control the mark is 16 wide and the text starts at 16 + 8 = 24, leaving it 76;
  // a smaller control shrinks the mark and the gap with it.
  const int32_t a = std::min({MARK_SIDE, c->width, c->height});
  const Rect m = rect_set(0, 1, a, a);
  const Rect t = rect_set(a + a / 2, 0, c->width - a - a / 2, c->height);
  const bool enabled = control_is_enabled(c);
  const Colour ink = enabled ? colour_rgb(0, 0, 0) : colour_rgb(128, 128, 128);

  gr_set_line_width(g, 1);
  gr_set_colour(g, colour_rgb(255, 255, 255));
  Rect r = rect_inset(m, 1);
  gr_fill_ellipse(g, r.x, r.y, r.width, r.height);
  gr_set_colour(g, ink);
  gr_frame_ellipse(g, m.x, m.y, m.width, m.height);
  if (control_is_pressed(c)) gr_frame_ellipse(g, r.x, r.y, r.width, r.height);
  if (control_is_checked(c)) {
    r = rect_inset(m, 3);
    gr_fill_ellipse(g, r.x, r.y, r.width, r.height);
    // Drawing also records the button, so one that was checked without radio_button_select is
    // still unchecked when another in its group is selected.
    if (Control *marker = radio_group_of(c)) marker->widget_data = c;
  }
  if (enabled) {
    if (control_has_focus(c)) gr_frame_rect(g, t.x - 2, t.y, t.width + 2, t.height);
    gr_set_colour(g, c->foreground);
  }
  button_use_font(g, c);
  button_draw_text(g, c, t.x, t.y, t.width, t.height, TEXT_LEFT | TEXT_TOP);
}

// The user chose the button: selected, and its action runs when it was not yet.
void choose(Control *c) {
  // Read before selecting, which sets the check; choosing the selected button again therefore runs
  // no action.
  const bool was_checked = control_is_checked(c);
  radio_button_select(c);
  if (!was_checked) control_fire(c);
}

void radio_release(Control *c, int buttons, int32_t x, int32_t y) {
  if (button_end_press(c, buttons, x, y)) choose(c);
}

void radio_key(Control *c, int code) {
  if (control_is_enabled(c) && code == KEY_ENTER) choose(c);
}

// A marker never keeps a button that is going away as its selection.
void radio_destroyed(Control *c) {
  int32_t count;
  Control **list;
  sibling_list(c, &count, &list);
  // Goes through the markers of the whole list; a pointer left behind would make the next
  // radio_button_select uncheck a destroyed control.
  for (int32_t i = 0; i < count; i++)
    if (radio_is_group(list[i]) && list[i]->widget_data == c) list[i]->widget_data = nullptr;
}

Control *finish_marker(Control *c) {
  if (!c) return nullptr;
  control_on_draw(c, marker_draw);
  control_set_background(c, colour_trgb(255, 255, 255, 255));
  control_hide(c);
  return c;
}

Control *finish_button(Control *c, const char *label, ButtonFn action) {
  if (!c) return nullptr;
  // Hooks and the transparent background before the text, as for labels.
  control_on_draw(c, radio_draw);
  control_on_mouse_down(c, button_arm);
  control_on_mouse_drag(c, button_track);
  control_on_mouse_move(c, button_track);
  control_on_mouse_up(c, radio_release);
  control_on_key(c, radio_key);
  control_on_action(c, action);
  control_on_destroy(c, radio_destroyed);
  control_set_background(c, colour_trgb(255, 255, 255, 255));
  control_set_text(c, label);
  control_show(c);
  return c;
}

}  // namespace

Control *radio_group_create(Window *window) { return finish_marker(control_create(window, -1, -1, 0, 0)); }

Control *radio_group_create_child(Control *parent) {
  return finish_marker(control_create_child(parent, -1, -1, 0, 0));
}

Control *radio_button_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                             const char *label, ButtonFn action) {
  if (!window) return nullptr;
  // The marker is made before the button, and only when the window's top level has none; if that
  // fails, no button is made.
  if (!has_marker(window->control_count, window->controls) && !radio_group_create(window)) return nullptr;
  return finish_button(control_create(window, x, y, width, height), label, action);
}

Control *radio_button_create_child(Control *parent, int32_t x, int32_t y, int32_t width,
                                   int32_t height, const char *label, ButtonFn action) {
  if (!parent) return nullptr;
  if (!has_marker(parent->child_count, parent->children) && !radio_group_create_child(parent))
    return nullptr;
  return finish_button(control_create_child(parent, x, y, width, height), label, action);
}

void radio_button_select(Control *button) {
  Control *marker = radio_group_of(button);
  // Without a marker nothing records the selection, so the button is checked and no other is
  // unchecked.
  if (!marker) {
    control_check(button);
    return;
  }
  Control *recorded = static_cast<Control *>(marker->widget_data);
  if (recorded == button) return;
  if (recorded) control_uncheck(recorded);
  marker->widget_data = button;
  control_check(button);
}

Control *radio_group_of(Control *button) {
  if (!button) return nullptr;
  int32_t count;
  Control **list;
  sibling_list(button, &count, &list);
  Control *marker = nullptr;
  // Walks from the end back to the button, overwriting as it goes, so the nearest marker after the
  // button wins: in [A, M1, B, M2], A gets M1 and B gets M2.
  for (int32_t i = count - 1; i >= 0 && list[i] != button; i--)
    if (radio_is_group(list[i])) marker = list[i];
  return marker;
}

int radio_is_group(const Control *c) { return c && c->on_draw == marker_draw ? 1 : 0; }
