// Push buttons and image buttons, and the press cycle every button kind shares.
#include "button.h"

#include <cstring>

#include "button_private.h"
#include "control.h"
#include "graphics.h"
#include "image.h"
#include "imagedraw.h"
#include "image_button.h"
#include "input.h"
#include "shapes.h"
#include "text.h"
#include "window.h"

namespace {

// Turns plain Controls into push buttons and image buttons by giving them drawing, mouse, key and
// action hooks. The creation functions hand a new Control to finish, which installs the hooks. A
// mouse press runs through button_arm, then button_track as the pointer moves, then
// button_end_press. These share two states kept by the Control: armed, while a press is in
// progress, and pressed, while it looks pushed in. Enter goes through push_key instead, which
// flashes the button and fires its action.
constexpr uint32_t BUTTON_TEXT_FLAGS = TEXT_CENTRE | TEXT_MIDDLE;  // 36
constexpr int FLASH_KEY = KEY_ENTER;

// The drawing hooks do not paint the face themselves; finish sets this colour as the Control's
// background.
Colour button_face() { return colour_rgb(192, 192, 192); }

// The frame, the focus ring and the bevel around the face, inside r.
void draw_edges(Graphics *g, Control *c, Rect r) {
  // The outer frame takes whatever colour the Graphics holds at this point, so a caller must set
  // it first.
  gr_frame_rect(g, r.x, r.y, r.width, r.height);
  r = rect_inset(r, 1);
  if (control_has_focus(c)) {
    gr_set_colour(g, colour_rgb(0, 0, 0));
    gr_frame_rect(g, r.x, r.y, r.width, r.height);
    r = rect_inset(r, 1);
  }
  Colour light = colour_rgb(255, 255, 255), dark = colour_rgb(128, 128, 128);
  // Swapping the two colours turns the raised bevel into a sunken one.
  if (control_is_pressed(c))
    gr_bevel(g, r.x, r.y, r.width, r.height, dark, light);
  else
    gr_bevel(g, r.x, r.y, r.width, r.height, light, dark);
}

void push_draw(Control *c, Graphics *g) {
  gr_set_colour(g, button_text_colour(c));
  Rect t = rect_inset(control_area(c), 3);
  // The label moves one pixel right and down with the press, in step with the swapped bevel.
  if (control_is_pressed(c)) {
    t.x += 1;
    t.y += 1;
  }
  button_use_font(g, c);
  button_draw_text(g, c, t.x, t.y, t.width, t.height, BUTTON_TEXT_FLAGS);
  draw_edges(g, c, control_area(c));
}

void image_draw(Control *c, Graphics *g) {
  // Kept so that the frame gets the colour the Graphics had on entry, whatever the image drawing
  // does to it.
  Colour frame = g->colour;
  if (Image *im = c->image) {
    Rect d = rect_centred(rect_set(0, 0, im->width, im->height), control_area(c));
    if (control_is_pressed(c)) {
      d.x += 1;
      d.y += 1;
    }
    // Checked is tested before enabled, so a checked image is darkened even when the button is
    // disabled.
    if (control_is_checked(c))
      gr_draw_image_darker(g, d.x, d.y, d.width, d.height, im, 0, 0, im->width, im->height);
    else if (control_is_enabled(c))
      gr_draw_image(g, d.x, d.y, d.width, d.height, im, 0, 0, im->width, im->height);
    else
      gr_draw_image_grey(g, d.x, d.y, d.width, d.height, im, 0, 0, im->width, im->height);
  }
  gr_set_colour(g, frame);
  draw_edges(g, c, control_area(c));
}

void push_release(Control *c, int buttons, int32_t x, int32_t y) {
  // The press has ended before the action runs, so the action finds the button disarmed and
  // released.
  if (button_end_press(c, buttons, x, y)) control_fire(c);
}

void push_key(Control *c, int code) {
  if (!control_is_enabled(c) || code != FLASH_KEY) return;
  control_press_flash(c);
  control_fire(c);
}

// The control of a button kind, made in the described order: text or image,
// hooks and action, background, shown.
Control *finish(Control *c, const char *label, Image *image, ControlDrawFn draw, bool track_moves,
                ButtonFn action) {
  if (!c) return nullptr;
  if (label) control_set_text(c, label);
  if (image) control_set_image(c, image);
  control_on_draw(c, draw);
  control_on_mouse_down(c, button_arm);
  control_on_mouse_drag(c, button_track);
  // Only the image buttons ask for this. A move with no mouse button held then releases an armed
  // button, while an unarmed one ignores the move.
  if (track_moves) control_on_mouse_move(c, button_track);
  control_on_mouse_up(c, push_release);
  control_on_key(c, push_key);
  control_on_action(c, action);
  control_set_background(c, button_face());
  control_show(c);
  return c;
}

}  // namespace

Colour button_text_colour(const Control *c) {
  return control_is_enabled(c) ? c->foreground : colour_rgb(128, 128, 128);
}

void button_use_font(Graphics *g, const Control *c) {
  // A Graphics without a font draws text in the App's default font; asking
  // for that font here would take a reference on every redraw.
  gr_set_font(g, c->font);
}

void button_draw_text(Graphics *g, const Control *c, int32_t x, int32_t y, int32_t w, int32_t h,
                      uint32_t flags) {
  if (c->text) gr_text_in_rect(g, x, y, w, h, flags, c->text, int32_t(std::strlen(c->text)));
}

void button_arm(Control *c, int, int32_t, int32_t) {
  // A press on a disabled button never arms it, so the drag and release that follow are ignored
  // too.
  if (!control_is_enabled(c)) return;
  control_arm(c);
  control_press(c);
}

void button_track(Control *c, int buttons, int32_t x, int32_t y) {
  if (!control_is_enabled(c) || !control_is_armed(c)) return;
  // Leaving the area only releases the button. It stays armed, so dragging back inside presses it
  // again.
  if (buttons != 0 && rect_contains_point(x, y, control_area(c)))
    control_press(c);
  else
    control_release(c);
}

int button_end_press(Control *c, int buttons, int32_t x, int32_t y) {
  // The press goes on while any mouse button is still held: with two down, letting go of one ends
  // nothing.
  if (!control_is_enabled(c) || !control_is_armed(c) || buttons != 0) return 0;
  control_disarm(c);
  control_release(c);
  return rect_contains_point(x, y, control_area(c));
}

Control *button_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                       const char *label, ButtonFn action) {
  return finish(control_create(window, x, y, width, height), label, nullptr, push_draw, false, action);
}

Control *button_create_child(Control *parent, int32_t x, int32_t y, int32_t width, int32_t height,
                             const char *label, ButtonFn action) {
  return finish(control_create_child(parent, x, y, width, height), label, nullptr, push_draw, false,
                action);
}

Control *image_button_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                             Image *image, ButtonFn action) {
  return finish(control_create(window, x, y, width, height), nullptr, image, image_draw, true, action);
}

Control *image_button_create_child(Control *parent, int32_t x, int32_t y, int32_t width,
                                   int32_t height, Image *image, ButtonFn action) {
  return finish(control_create_child(parent, x, y, width, height), nullptr, image, image_draw, true,
                action);
}
