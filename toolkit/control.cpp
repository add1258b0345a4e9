// Controls: the tree, visible regions, hit testing, state flags, focus,
// drawing and deletion.
#include "control.h"

#include "app.h"
#include "graphics.h"
#include "list_private.h"
#include "mem.h"
#include "region.h"
#include "utf8.h"
#include "window.h"

namespace {

// Keeps a Window's tree of Controls and turns changes to it into layout, drawing and hook calls.
// Changes to the tree or to visibility lead to control_layout, which recomputes positions in the
// Window and visible regions; drawing is clipped to those regions, so layout has to come first.
// Changes to look, such as colours or text, lead to control_redraw, directly or through
// on_refresh. Lists run from the newest Control to the oldest: layout and hit testing read them
// forwards, drawing backwards. Only a top-level Control stores its Window; the others find it by
// climbing their parents.
bool has_mouse_hook(const Control *c) {
  return c->on_mouse_down || c->on_mouse_up || c->on_mouse_drag || c->on_mouse_move;
}

// The list a Control sits in: its parent's children or its Window's controls.
void owner_list(Control *c, int32_t **count, Control ****list) {
  // The parent is tested first because a child has no Window of its own. With neither, both
  // results are none and the caller has no list to change.
  if (c->parent) {
    *count = &c->parent->child_count;
    *list = &c->parent->children;
  } else if (c->window) {
    *count = &c->window->control_count;
    *list = &c->window->controls;
  } else {
    *count = nullptr;
    *list = nullptr;
  }
}

// Only bit 0 of visible counts as shown.
bool window_shown(const Window *w) { return w && (w->visible & 1); }

void layout_if_shown(Window *w) {
  if (window_shown(w)) control_layout(w);
}

// The record starts zeroed, so hooks, text, children, parent and Window are none until set. The
// caller links it into a list.
Control *new_control(int32_t x, int32_t y, int32_t width, int32_t height) {
  Control *c = static_cast<Control *>(mem_alloc_zero(sizeof(Control)));
  c->x = x;
  c->y = y;
  c->width = width;
  c->height = height;
  c->flags = CONTROL_VISIBLE | CONTROL_ENABLED;
  c->background = colour_rgb(255, 255, 255);
  c->foreground = colour_rgb(0, 0, 0);
  return c;
}

// Lays out one list front to back: each Control takes its area out of
// `parent_region` when it is opaque, so what comes later gets only the rest.
void layout_list(int32_t count, Control **list, Region *parent_region, int32_t base_x, int32_t base_y,
                 bool parent_shown) {
  // The order of the list decides who gets shared area: an opaque Control at index 0 removes its
  // rectangle before index 1 is intersected with what is left.
  for (int32_t i = 0; i < count; i++) {
    Control *c = list[i];
    // Positions are computed for hidden Controls too. A child at (5, 5) in a parent at (10, 20)
    // gets (15, 25).
    c->abs_x = base_x + c->x;
    c->abs_y = base_y + c->y;
    region_free(c->visible_region);
    const bool shown = parent_shown && (c->flags & CONTROL_VISIBLE);
    if (shown) {
      c->visible_region = region_create_rect(c->abs_x, c->abs_y, c->width, c->height);
      region_intersect(c->visible_region, parent_region, c->visible_region);
      // Must come before the children are laid out: they carve their own areas out of
      // c->visible_region, and subtracting afterwards would hand those areas to the Controls
      // behind c.
      if (!colour_is_transparent(c->background)) region_subtract(parent_region, c->visible_region, parent_region);
    } else {
      c->visible_region = region_create();
    }
    // The visible region serves as the children's parent region, so children are cut off at c's
    // edges and c keeps only what its opaque children leave. Under a hidden c, every descendant
    // gets an empty region.
    if (c->child_count)
      layout_list(c->child_count, c->children, c->visible_region, c->abs_x, c->abs_y, shown);
  }
}

// Skipping a Control skips its subtree, so a child reaching outside its parent is not hit there. A
// Control without mouse hooks lets the point through: first to its parent, and if that has none
// either, to the next Control in the parent's list.
Control *search(int32_t count, Control **list, int32_t x, int32_t y) {
  for (int32_t i = 0; i < count; i++) {
    Control *c = list[i];
    if (!(c->flags & CONTROL_VISIBLE) ||
        !rect_contains_point(x, y, rect_set(c->abs_x, c->abs_y, c->width, c->height)))
      continue;
    if (c->child_count)
      if (Control *inner = search(c->child_count, c->children, x, y)) return inner;
    if (has_mouse_hook(c)) return c;
  }
  return nullptr;
}

// After a change of position or size.
void moved(Control *c) {
  // A hidden Control takes no area, so nothing is laid out now; control_show brings its positions
  // up to date later.
  if (!(c->flags & CONTROL_VISIBLE)) return;
  // Also in a hidden Window: the positions in the Window follow the move.
  control_layout(control_window(c));
  // Called after the layout, so the hook sees the new abs_x and abs_y.
  if (c->on_layout) c->on_layout(c);
}

void set_flag(Control *c, uint32_t flag, bool on) {
  if (bool(c->flags & flag) == on) return;
  if (on)
    c->flags |= flag;
  else
    c->flags &= ~flag;
  // The flag is already stored, so on_draw sees the new state.
  if (flag != CONTROL_ARMED) control_redraw(c);
}

// Re-aims g at c (origin, clip to its visible region) and draws it and its children.
void draw_one(Graphics *g, Control *c, bool erase) {
  // The target fields are set before the clip is reset, because the clip is worked out from what g
  // is aimed at.
  g->control = c;
  g->origin_x = c->abs_x;
  g->origin_y = c->abs_y;
  g->bounds = control_area(c);
  gr_set_clip_region(g, nullptr);
  if (erase && !colour_is_transparent(c->background)) {
    gr_set_colour(g, c->background);
    g->fill_rect(g, 0, 0, c->width, c->height);
  }
  // Filling the background changed the colour; each on_draw starts with black and line width 1,
  // whatever an earlier Control left in g.
  gr_set_colour(g, colour_rgb(0, 0, 0));
  gr_set_line_width(g, 1);
  if (c->on_draw) c->on_draw(c, g);
  // This re-aims g at the children and does not restore it, so c's own drawing has to be finished
  // by now.
  if (c->child_count) control_draw_tree(g, c->child_count, c->children, erase);
}

// A Graphics on c when it can be drawn now, else none.
Graphics *control_graphics(Control *c) {
  // Hidden ancestors are not tested here: layout leaves the visible region empty beneath them. A
  // Graphics that is returned must be released with gr_del.
  if (!(c->flags & CONTROL_VISIBLE) || !window_shown(control_window(c))) return nullptr;
  return gr_new_control(c);
}

// Destroys c and its subtree. Only the top of the subtree lays the Window out
// again once it has left its list: the children go with it.
void destroy_tree(Control *c, bool top) {
  // The hook runs first, while the children, the text and the link to the Window are still there;
  // widget data has to be freed here, since the code below leaves it alone.
  if (c->on_destroy) c->on_destroy(c);
  while (c->child_count > 0) destroy_tree(c->children[c->child_count - 1], false);
  // Looked up before c is freed, because the layout at the end still needs it.
  Window *w = control_window(c);
  if (w) {
    // Cleared so that the Window keeps no pointer to a freed Control for the grab or the focus.
    if (w->grabbed == c) w->grabbed = nullptr;
    if (w->focus == c) w->focus = nullptr;
  }
  int32_t *count = nullptr;
  Control ***list = nullptr;
  owner_list(c, &count, &list);
  // For a child this also lowers the parent's child_count, which is what ends the parent's loop
  // over its children.
  if (count) list_remove(count, list, c);
  region_free(c->visible_region);
  string_free(c->text);
  mem_free(c);
  if (top) layout_if_shown(w);
}

}  // namespace

Control *control_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!window) return nullptr;
  Control *c = new_control(x, y, width, height);
  c->window = window;
  // The new Control goes to the front and may cover older ones, hence the layout that follows.
  list_insert(&window->control_count, &window->controls, c, true);
  layout_if_shown(window);
  return c;
}

Control *control_create_child(Control *parent, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!parent) return nullptr;
  Control *c = new_control(x, y, width, height);
  // window stays none; control_window reaches it through the parent.
  c->parent = parent;
  list_insert(&parent->child_count, &parent->children, c, true);
  layout_if_shown(control_window(parent));
  return c;
}

// Removing a Control from a visible Window's list lays the Window out again.
void control_destroy(Control *c) {
  if (c) destroy_tree(c, true);
}

void control_delete(Control *c) { control_destroy(c); }

// Climbs to the top-level Control, the only one that holds the Window. None gives none.
Window *control_window(const Control *c) {
  while (c && c->parent) c = c->parent;
  return c ? c->window : nullptr;
}

void control_move(Control *c, int32_t x, int32_t y) {
  c->x = x;
  c->y = y;
  moved(c);
}

// Position and size are stored together so that one layout and one on_layout call cover both.
void control_set_rect(Control *c, int32_t x, int32_t y, int32_t width, int32_t height) {
  c->x = x;
  c->y = y;
  c->width = width;
  c->height = height;
  moved(c);
}

Rect control_area(const Control *c) { return rect_set(0, 0, c->width, c->height); }

int control_is_visible(const Control *c) { return (c->flags & CONTROL_VISIBLE) ? 1 : 0; }

void control_show(Control *c) {
  if (c->flags & CONTROL_VISIBLE) return;
  c->flags |= CONTROL_VISIBLE;
  // Lays out even in a hidden Window, because moves made while c was hidden have not reached abs_x
  // and abs_y yet.
  if (Window *w = control_window(c)) control_layout(w);
}

void control_hide(Control *c) {
  if (!(c->flags & CONTROL_VISIBLE)) return;
  c->flags &= ~CONTROL_VISIBLE;
  // Gives the area c held back to the Controls behind it and empties the regions of its children.
  if (Window *w = control_window(c)) control_layout(w);
}

int control_is_enabled(const Control *c) { return (c->flags & CONTROL_ENABLED) ? 1 : 0; }
void control_enable(Control *c) { set_flag(c, CONTROL_ENABLED, true); }
void control_disable(Control *c) { set_flag(c, CONTROL_ENABLED, false); }
int control_is_checked(const Control *c) { return (c->flags & CONTROL_CHECKED) ? 1 : 0; }
void control_check(Control *c) { set_flag(c, CONTROL_CHECKED, true); }
void control_uncheck(Control *c) { set_flag(c, CONTROL_CHECKED, false); }
int control_is_pressed(const Control *c) { return (c->flags & CONTROL_PRESSED) ? 1 : 0; }
void control_press(Control *c) { set_flag(c, CONTROL_PRESSED, true); }
void control_release(Control *c) { set_flag(c, CONTROL_PRESSED, false); }
int control_is_armed(const Control *c) { return (c->flags & CONTROL_ARMED) ? 1 : 0; }
void control_arm(Control *c) { set_flag(c, CONTROL_ARMED, true); }
void control_disarm(Control *c) { set_flag(c, CONTROL_ARMED, false); }

void control_set_background(Control *c, Colour colour) {
  // Only opaque Controls take area from those behind, so going from transparency 0 to 128 needs a
  // new layout, while 0 to 127 needs just a redraw.
  const bool opacity_changed = colour_is_transparent(c->background) != colour_is_transparent(colour);
  c->background = colour;
  if (!(c->flags & CONTROL_VISIBLE)) return;
  // Done before the redraw, which is clipped to the visible region computed here.
  if (opacity_changed) layout_if_shown(control_window(c));
  control_redraw(c);
}

Colour control_background(const Control *c) { return c->background; }

void control_set_foreground(Control *c, Colour colour) {
  c->foreground = colour;
  control_redraw(c);
}

Colour control_foreground(const Control *c) { return c->foreground; }

void control_set_text(Control *c, const char *text) {
  // Copied before the old copy goes: the text may be that copy.
  char *copy = text ? string_copy(text) : nullptr;
  string_free(c->text);
  c->text = copy;
  control_refresh(c);
}

const char *control_text(const Control *c) { return c->text; }

void control_set_value(Control *c, int32_t value) {
  c->value = value;
  control_refresh(c);
}

int32_t control_value(const Control *c) { return c->value; }

// The image is borrowed: the previous one is not freed, and the new one must outlive its use by c.
void control_set_image(Control *c, Image *image) {
  c->image = image;
  control_refresh(c);
}

void control_on_layout(Control *c, ControlFn fn) { c->on_layout = fn; }
void control_on_draw(Control *c, ControlDrawFn fn) { c->on_draw = fn; }
void control_on_mouse_down(Control *c, ControlMouseFn fn) { c->on_mouse_down = fn; }
void control_on_mouse_up(Control *c, ControlMouseFn fn) { c->on_mouse_up = fn; }
void control_on_mouse_drag(Control *c, ControlMouseFn fn) { c->on_mouse_drag = fn; }
void control_on_mouse_move(Control *c, ControlMouseFn fn) { c->on_mouse_move = fn; }
void control_on_key(Control *c, ControlKeyFn fn) { c->on_key = fn; }
void control_on_special_key(Control *c, ControlKeyFn fn) { c->on_special_key = fn; }
void control_on_action(Control *c, ControlFn fn) { c->on_action = fn; }
void control_on_refresh(Control *c, ControlFn fn) { c->on_refresh = fn; }
void control_on_destroy(Control *c, ControlFn fn) { c->on_destroy = fn; }

int control_has_focus(const Control *c) {
  const Window *w = control_window(c);
  return w && w->focus == c ? 1 : 0;
}

void control_set_focus(Control *c) {
  Window *w = control_window(c);
  if (!w || w->focus == c) return;
  Control *old = w->focus;
  // Switched before either redraw, so a hook that calls control_has_focus draws the old Control
  // without focus and the new one with it.
  w->focus = c;
  if (old) control_redraw(old);
  control_redraw(c);
}

void control_fire(Control *c) {
  if ((c->flags & CONTROL_ENABLED) && c->on_action) c->on_action(c);
}

void control_press_flash(Control *c) {
  // A Control that is already pressed is not redrawn here, but it is still released at the end.
  control_press(c);
  Window *w = control_window(c);
  app_delay(w ? w->app : nullptr, 150);
  control_release(c);
}

void control_pass_on(Control *c) {
  // Leaves a mark on the Window; a Control outside any Window has nowhere to leave it, so the call
  // does nothing.
  if (Window *w = control_window(c)) w->pass_on = 1;
}

void control_redraw(Control *c) {
  Graphics *g = control_graphics(c);
  if (!g) return;
  if (colour_is_transparent(c->background)) {
    // A transparent Control shows what lies under it, so the Window repaints
    // that area (background, its own drawing, every Control there); drawing
    // over the old pixels would leave the previous look behind, and
    // antialiased text would grow darker with every redraw.
    gr_del(g);
    win_redraw_rect(control_window(c), rect_set(c->abs_x, c->abs_y, c->width, c->height));
    return;
  }
  gr_set_colour(g, c->background);
  g->fill_rect(g, 0, 0, c->width, c->height);
  gr_set_colour(g, colour_rgb(0, 0, 0));
  if (c->on_draw) c->on_draw(c, g);
  if (c->child_count) control_draw_tree(g, c->child_count, c->children, 1);
  gr_del(g);
}

void control_draw(Control *c) {
  Graphics *g = control_graphics(c);
  if (!g) return;
  if (c->on_draw) c->on_draw(c, g);
  // The hook has drawn by now; the children re-aim the same g.
  if (c->child_count) control_draw_tree(g, c->child_count, c->children, 0);
  gr_del(g);
}

void control_refresh(Control *c) {
  if (c->on_refresh)
    c->on_refresh(c);
  else
    control_redraw(c);
}

void control_draw_tree(Graphics *g, int32_t count, Control **list, int erase) {
  // With three Controls the order is 2, 1, 0, so the newest is drawn last and ends up on top.
  for (int32_t i = count - 1; i >= 0; i--)
    if (list[i]->flags & CONTROL_VISIBLE) draw_one(g, list[i], erase != 0);
}

void control_layout(Window *window) {
  if (!window) return;
  region_free(window->open_region);
  const bool shown = window_shown(window);
  // After layout_list this holds what no opaque top-level Control covers: a 100 by 80 Window with
  // an opaque 100 by 20 strip at the top keeps 100 by 60.
  window->open_region = shown ? region_create_rect(0, 0, window->rect.width, window->rect.height)
                              : region_create();
  // Runs for a hidden Window too: the regions come out empty but the positions are updated.
  layout_list(window->control_count, window->controls, window->open_region, 0, 0, shown);
}

Control *control_at(Window *window, int32_t x, int32_t y) {
  if (!window) return nullptr;
  // The grab wins wherever the point is, so a drag keeps its Control after leaving its rectangle.
  if (window->grabbed) return window->grabbed;
  if (!window_shown(window) || window->control_count == 0) return nullptr;
  return search(window->control_count, window->controls, x, y);
}
