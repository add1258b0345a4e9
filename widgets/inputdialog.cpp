// The text input dialog: the message dialog's window with a text field
// above its "Okay" and "Cancel" buttons.
#include <cstring>

#include "app.h"
#include "control.h"
#include "dialog.h"
#include "textfield.h"
#include "utf8.h"
#include "window.h"

namespace {

constexpr int32_t kFieldHeight = 24;
constexpr int32_t kFieldAboveBottom = 79;  // the field's top, counted up from the window's bottom

}  // namespace

char *dialog_input(App *app, const char *title, const char *prompt, const char *initial) {
  // There is no console form: without a display nobody can answer.
  if (!app || !app->host) return nullptr;
  Window *w = dialog_window_new(app, title, prompt, "Okay", nullptr, "Cancel");
  if (!w) return nullptr;
  DialogData *d = dialog_data(w);
  const Rect a = win_area(w);
  d->field = text_field_create(w, 10, a.height - kFieldAboveBottom, a.width - 20, kFieldHeight, initial);
  // The field takes the typing and passes Enter and Escape on to the dialog's keys.
  if (d->field) control_set_focus(d->field);
  dialog_wait(w, -1);
  char *result = nullptr;
  if (d->chosen && std::strcmp(d->chosen, "Okay") == 0 && d->field) result = string_copy(control_text(d->field));
  dialog_window_del(w);
  return result;
}
