// Message and question dialogs: one window, three optional buttons, a nested
// event loop; and the console form for an App without a display.
#include "dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app.h"
#include "button.h"
#include "control.h"
#include "font.h"
#include "graphics.h"
#include "input.h"
#include "mem.h"
#include "text.h"
#include "window.h"

namespace {

// Asks a question in a window of its own and turns the answer into a number. dialog_run builds the
// window, dialog_wait shows it and runs App events until it is hidden, and dialog_window_del frees
// it. The hooks share the DialogData kept as the window's user data: a click or key stores the
// button's label in chosen and hides the window, which ends the wait, and dialog_result maps that
// label to the result. Without an App or a host, dialog_console prints the question and reads a
// line instead.
constexpr int32_t TEXT_MARGIN = 10;
constexpr int32_t BUTTON_ROOM = 50;  // below the text: buttons and their margins
// Limits the growth of the window: with BUTTON_ROOM it gets at most 450 high, however long the
// text is.
constexpr int32_t MAX_TEXT_HEIGHT = 400;
constexpr uint32_t DIALOG_TEXT_FLAGS = TEXT_TOP | 1;  // 9: left and top

// A null never matches, not even another null, so an unanswered dialog falls through to the
// default result.
bool same(const char *a, const char *b) { return a && b && std::strcmp(a, b) == 0; }

// Ends the wait with the label as the choice.
void choose(Window *w, const char *label) {
  // Only the pointer is kept, and it is the button's own text, so the result must be worked out
  // before the window is deleted.
  dialog_data(w)->chosen = label;
  win_hide(w);
}

void button_chosen(Control *button) {
  if (Window *w = control_window(button)) choose(w, control_text(button));
}

void dialog_key(Window *w, int key) {
  DialogData *d = dialog_data(w);
  // Each key needs its button: with a middle button alone, as in dialog_message, this hook does
  // nothing for either key.
  if (key == KEY_ENTER && d->left)
    choose(w, control_text(d->left));
  else if (key == KEY_ESCAPE && d->right)
    choose(w, control_text(d->right));
}

void draw_text(Window *w, Graphics *g) {
  const DialogData *d = dialog_data(w);
  // The record can be absent: the hooks are installed before it is attached, and dialog_window_del
  // detaches it before deleting the window.
  if (!d || !d->text) return;
  const Rect a = win_area(w);
  const int32_t x = a.width > 30 ? TEXT_MARGIN : 0;
  const int32_t y = a.height > 50 ? TEXT_MARGIN : 0;
  gr_text_in_rect(g, x, y, a.width - 2 * TEXT_MARGIN, a.height - BUTTON_ROOM, DIALOG_TEXT_FLAGS, d->text,
                  int32_t(std::strlen(d->text)));
}

void layout(Window *w) {
  const DialogData *d = dialog_data(w);
  if (!d) return;
  const Rect a = win_area(w);
  // Gives the same places as dialog_window_new: in a 400 by 150 area an 80 by 30 button lies at y
  // = 150 - 30 - 5 = 115, with x = 10, 160 or 310. The field ends 55 above the bottom edge, clear
  // of the buttons.
  if (Control *c = d->left) control_move(c, 10, a.height - c->height - 5);
  if (Control *c = d->middle) control_move(c, (a.width - c->width) / 2, a.height - c->height - 5);
  if (Control *c = d->right) control_move(c, a.width - c->width - 10, a.height - c->height - 5);
  if (Control *c = d->field) control_set_rect(c, 10, a.height - c->height - 55, a.width - 20, c->height);
}

Control *make_button(Window *w, int32_t x, const char *label) {
  if (!label) return nullptr;
  const int32_t y = win_area(w).height - 35;
  return button_create(w, x, y, DIALOG_BUTTON_WIDTH, DIALOG_BUTTON_HEIGHT, label, button_chosen);
}

// The console answer: the first non-blank character of the line against the
// first letters of the closed-up labels.
int read_answer(const char *const *labels, int count, int default_result) {
  static constexpr int by_position[] = {1, 0, -1};
  int result = default_result;
  bool decided = false;
  // Reads on to the end of the line even after the answer is decided, so the rest of it is not
  // taken as the answer to a later question.
  for (int ch = std::getchar(); ch != EOF && ch != '\n'; ch = std::getchar()) {
    if (decided || ch == ' ' || ch == '\t') continue;
    decided = true;
    // The comparison is case-sensitive and the first match wins. With Yes, No and Cancel, "N"
    // gives 0, while "n" matches nothing and leaves the default.
    for (int i = 0; i < count; i++)
      if (labels[i][0] != '\0' && ch == static_cast<unsigned char>(labels[i][0])) {
        result = by_position[i];
        break;
      }
  }
  return result;
}

}  // namespace

int dialog_run(App *app, const char *title, const char *text, const char *left,
               const char *middle, const char *right, int default_result) {
  if (!app || !app->host) return dialog_console(title, text, left, middle, right, default_result);
  Window *w = dialog_window_new(app, title, text, left, middle, right);
  if (!w) return default_result;
  const int result = dialog_wait(w, default_result);
  dialog_window_del(w);
  return result;
}

int dialog_message(App *app, const char *title, const char *text) {
  // The default is also 1, so closing the window counts as "Okay".
  return dialog_run(app, title, text, nullptr, "Okay", nullptr, 1);
}

int dialog_okay_cancel(App *app, const char *title, const char *text) {
  return dialog_run(app, title, text, "Okay", nullptr, "Cancel", -1);
}

int dialog_yes_no(App *app, const char *title, const char *text) {
  return dialog_run(app, title, text, "Yes", nullptr, "No", 0);
}

int dialog_yes_no_cancel(App *app, const char *title, const char *text) {
  return dialog_run(app, title, text, "Yes", "No", "Cancel", -1);
}

void dialog_fatal(App *app, const char *text) {
  // Tested here although dialog_run does it too, because a fatal error goes to the error stream
  // and must not wait for a console answer.
  if (!app || !app->host) {
    std::fprintf(stderr, "Error: %s\n", text ? text : "");
    std::fflush(stderr);
    std::exit(2);
  }
  app_beep(app);
  dialog_run(app, "Error", text, nullptr, "Quit", nullptr, 1);
  // Reached however the dialog ends, even if its window could not be made.
  std::exit(2);
}

int dialog_console(const char *title, const char *text, const char *left, const char *middle,
                   const char *right, int default_result) {
  std::printf("%s: %s", title ? title : "", text ? text : "");
  const char *labels[3];
  int count = 0;
  for (const char *l : {left, middle, right})
    if (l) labels[count++] = l;
  // With no labels there is nothing to choose, so no input is read.
  if (count == 0) {
    std::printf("\n");
    std::fflush(stdout);
    return default_result;
  }
  std::printf("(%s", labels[0]);
  for (int i = 1; i < count; i++) std::printf(",%s", labels[i]);
  std::printf(")\n");
  // Flushed before reading, so that the question is visible while the program waits.
  std::fflush(stdout);
  return read_answer(labels, count, default_result);
}

Window *dialog_window_new(App *app, const char *title, const char *text, const char *left,
                          const char *middle, const char *right) {
  Window *w = win_new(app, DIALOG_X, DIALOG_Y, DIALOG_WIDTH, DIALOG_HEIGHT, title, DIALOG_FLAGS);
  if (!w) return nullptr;
  int32_t text_height = 0;
  if (Font *font = text ? font_default(app) : nullptr) {
    text_height = std::min(MAX_TEXT_HEIGHT, text_block_height(font, DIALOG_WIDTH - 2 * TEXT_MARGIN, text,
                                                              int32_t(std::strlen(text))));
    font_release(font);
  }
  // Up to 100 pixels of text fit the standard window. A text 160 high makes it 160 + 50 = 210
  // high.
  if (DIALOG_HEIGHT - BUTTON_ROOM < text_height)
    win_set_size(w, rect_set(0, 0, DIALOG_WIDTH, text_height + BUTTON_ROOM));

  // Zeroed, so chosen starts as none, which means unanswered, and field stays none unless a caller
  // adds one.
  auto *d = static_cast<DialogData *>(mem_alloc_zero(sizeof(DialogData)));
  d->text = text;
  // Read after any resize, so the buttons are placed by the final size.
  const Rect a = win_area(w);
  d->left = make_button(w, 10, left);
  d->middle = make_button(w, a.width / 2 - DIALOG_BUTTON_WIDTH / 2, middle);
  d->right = make_button(w, a.width - DIALOG_BUTTON_WIDTH - 10, right);
  win_on_redraw(w, draw_text);
  win_on_resize(w, layout);
  win_on_key(w, dialog_key);
  win_set_data(w, d);
  return w;
}

DialogData *dialog_data(Window *window) { return static_cast<DialogData *>(win_get_data(window)); }

int dialog_wait(Window *window, int default_result) {
  App *app = window->app;
  win_show(window);
  while (window->visible & 1) {
    if (!app_do_event(app)) {
      // The host has nothing more to send or was told to quit: the dialog
      // ends unanswered instead of spinning on a window nobody can reach.
      break;
    }
  }
  // After the close box or a quit chosen is still none, which gives the default.
  return dialog_result(dialog_data(window)->chosen, default_result);
}

void dialog_window_del(Window *window) {
  if (!window) return;
  mem_free(win_get_data(window));
  // Cleared before win_del, so a hook that runs during the deletion finds no record instead of a
  // freed one.
  win_set_data(window, nullptr);
  win_del(window);
}

int dialog_result(const char *chosen, int default_result) {
  // Results hang on the exact label text, so a button with any other label gives the default.
  if (same(chosen, "Okay") || same(chosen, "Yes") || same(chosen, "Create") || same(chosen, "Overwrite"))
    return 1;
  if (same(chosen, "No")) return 0;
  if (same(chosen, "Cancel")) return -1;
  return default_result;
}
