// Message and question dialogs: a small modal window with a text and up to
// three buttons. The call returns when a button, Enter (the left button),
// Escape (the right button) or the close box ends it; meanwhile the App keeps
// dispatching every event, so other windows stay live. Without a window
// system the question is asked on the console instead.
#pragma once

struct App;
struct Control;
struct Window;

// The user data of a dialog window.
struct DialogData {
  const char *text;  // the message text (the caller's, not copied)
  const char *chosen;  // the label of the button that ended the dialog, or none
  Control *left;     // the buttons, or none
  Control *middle;
  Control *right;
  Control *field;    // the text field of a text input dialog, or none
};

// Geometry of the dialog window and its buttons.
constexpr int DIALOG_X = 500;
constexpr int DIALOG_Y = 400;
constexpr int DIALOG_WIDTH = 400;
constexpr int DIALOG_HEIGHT = 150;
constexpr int DIALOG_FLAGS = 0x5060;  // title bar, system menu, dialog, centred
constexpr int DIALOG_BUTTON_WIDTH = 80;
constexpr int DIALOG_BUTTON_HEIGHT = 30;

// Shows the text with buttons of the three labels (a none label makes no
// button) and waits. 1 for "Okay", "Yes", "Create" and "Overwrite", 0 for
// "No", -1 for "Cancel", the default for anything else and for the close
// box. Without an App or a display: dialog_console.
int dialog_run(App *app, const char *title, const char *text, const char *left,
               const char *middle, const char *right, int default_result);
// The text with one "Okay" button; 1.
int dialog_message(App *app, const char *title, const char *text);
// "Okay" / "Cancel": 1 or -1 (also for the close box).
int dialog_okay_cancel(App *app, const char *title, const char *text);
// "Yes" / "No": 1 or 0 (also for the close box).
int dialog_yes_no(App *app, const char *title, const char *text);
// "Yes" / "No" / "Cancel": 1, 0 or -1 (also for the close box).
int dialog_yes_no_cancel(App *app, const char *title, const char *text);
// Beeps, shows the text under "Error" with a "Quit" button and ends the
// program with exit status 2; without a display it writes "Error: text" to
// the error stream instead. Never returns.
[[noreturn]] void dialog_fatal(App *app, const char *text);
// The question on standard output as "title: text(A,B,C)", answered by the
// first non-blank character of a line of standard input: the first letter
// of the first, second or third label given gives 1, 0 or -1; anything else
// the default.
int dialog_console(const char *title, const char *text, const char *left, const char *middle,
                   const char *right, int default_result);

// The modal text input dialog: the prompt, "Okay" / "Cancel" and a text
// field holding a copy of initial; a new copy of the entered text (freed with
// string_free) for "Okay", else none.
char *dialog_input(App *app, const char *title, const char *prompt, const char *initial);

// The parts of dialog_run, for dialogs built on the same window (text input).

// The hidden dialog window with its DialogData, buttons and hooks, sized to
// the wrapped text; none when the window cannot be made.
Window *dialog_window_new(App *app, const char *title, const char *text, const char *left,
                          const char *middle, const char *right);
// The dialog window's record.
DialogData *dialog_data(Window *window);
// Shows the window and runs the App's events until it is hidden; then the
// result of the chosen label as dialog_run gives it.
int dialog_wait(Window *window, int default_result);
// Frees the record and deletes the window.
void dialog_window_del(Window *window);
// The result a chosen label gives (none or an unknown label: the default).
int dialog_result(const char *chosen, int default_result);
