// The App: the one per-program object. It owns the Windows, the font cache
// and the timers, knows the screen and the program's own file, and runs the
// main loop that turns host messages into the toolkit's callbacks.
#pragma once
#include <cstdint>

#include "geometry.h"

struct Window;
struct Font;
struct Timer;
struct AppHost;

// Called when a Timer fires, with the Timer itself.
using TimerFn = void (*)(Timer *timer);

struct App {
  int host;               // 1 when a window system is present, 0 otherwise
  Rect screen;            // (0, 0, width, height) of the screen in pixels
  Rect screen_mm;         // (0, 0, width, height) of the screen in millimetres
  int window_count;       // every Window, in creation order
  Window **windows;
  int visible_count;      // Windows now shown; the main loop runs while above 0
  int font_count;         // the font cache, in creation order
  Font **fonts;
  char *program_path;     // absolute toolkit path of the program file, "" when unknown
  int has_archive;        // nonzero when the program file carries a resource archive
  int timer_count;        // active timers, in creation order
  Timer **timers;
  int compose_pending;    // first key of an unfinished compose sequence, 0 when none
  AppHost *host_part;     // the host side of the App
};

struct Timer {
  App *app;          // owner
  int period;        // milliseconds between two firings
  int left;          // milliseconds until the next firing
  TimerFn callback;
  void *data;        // free for the Timer's user
};

// Before app_new: the name the window system groups the program's windows
// under (X11 WM_CLASS, Wayland app id); the program file's name by default.
void app_set_class_name(const char *name);
// Creates the App from the program's argument vector (only the first entry,
// the program's own path, is read; argv may be none). Starts the host window
// system when none runs yet (the backend named by KR_HOST); without one the
// App has host 0 and can show nothing.
App *app_new(int argc, char **argv);
// Hides and deletes every Window, frees the cached Fonts and the timers, and
// frees the App. Stops the host window system when app_new started it.
void app_del(App *app);
// Runs app_do_event until it returns 0; returns 0.
int app_main_loop(App *app);
// One step of the main loop: runs the timers when there are any (returning
// 1), otherwise waits for one host message and dispatches it. 0 when no
// Window is visible or the host asks to quit.
int app_do_event(App *app);
// Dispatches one queued host message without waiting; 1 when it did.
int app_peek_event(App *app);
// 1 when a Window is being painted or a host message waits for a visible Window.
int app_event_pending(App *app);
// Waits for the next mouse message of any of the App's Windows, stores its
// position (client coordinates) in *where and returns its button bits; other
// messages are dispatched meanwhile. 0 when no Window is visible any more.
int app_get_mouse_event(App *app, Point *where);
// One timer pass: drains pending events, sleeps 5 ms and advances every
// timer by the time that passed. 1 when the App has timers, else 0.
int app_run_timers(App *app);
// A Timer of the period that fires on the next pass.
Timer *app_new_timer(App *app, TimerFn callback, int period_ms);
// Removes the Timer from its App and frees it.
void app_del_timer(Timer *timer);
// Pushes pending drawing to the screen (drawing is immediate here).
void app_flush(App *app);
// Hides every Window, last to first.
void app_hide_all(App *app);
// The host's standard warning sound.
void app_beep(App *app);
// Sleeps for ms milliseconds.
void app_delay(App *app, int ms);
// The host's millisecond tick (wraps around).
uint32_t app_time();
// How many input messages (mouse and keys) the window system has taken in so
// far; wraps around.
uint32_t app_input_serial();
// app_input_serial() as it was when the input being handled came in (0 for
// other messages): input that came in before some moment has a serial not
// above the count taken then.
uint32_t app_event_serial();
// Starts another program from a command line; 1 when it started.
int app_launch(App *app, const char *command_line);
// Puts plain text on the clipboard with every line end as CR LF; 1 or 0.
int app_set_clipboard(App *app, const char *text);
// The clipboard's plain text with every line end as LF (a new string the
// caller frees with string_free), or none.
char *app_get_clipboard(App *app);
// The icon every Window of the App shows: width x height pixels of
// 0xAARRGGBB, rows top to bottom, copied; none for the window system's own.
// 1 when the host took it.
int app_set_icon(App *app, const uint32_t *argb, int width, int height);
