// Labels: text in the Control's rectangle, nothing painted behind it, no input.
#include "label.h"

#include "button_private.h"
#include "control.h"
#include "graphics.h"

namespace {

void label_draw(Control *c, Graphics *g) {
  gr_set_colour(g, button_text_colour(c));
  button_use_font(g, c);
  button_draw_text(g, c, 0, 0, c->width, c->height, uint32_t(c->value));
}

Control *finish(Control *c, const char *text, uint32_t text_flags) {
  if (!c) return nullptr;
  // The transparent background comes before the text: set the other way
  // round, a label made on a shown Window would first paint the opaque
  // white of a new Control and then leave it behind its text.
  control_on_draw(c, label_draw);
  control_set_background(c, colour_trgb(255, 255, 255, 255));
  control_set_value(c, int32_t(text_flags));
  control_set_text(c, text);
  control_show(c);
  return c;
}

}  // namespace

Control *label_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                      const char *text, uint32_t text_flags) {
  return finish(control_create(window, x, y, width, height), text, text_flags);
}

Control *label_create_child(Control *parent, int32_t x, int32_t y, int32_t width, int32_t height,
                            const char *text, uint32_t text_flags) {
  return finish(control_create_child(parent, x, y, width, height), text, text_flags);
}
