// The App: start-up, the main loop, timers, the modal mouse wait, the
// clipboard and the small host services.
#include "app.h"

#include <cstring>

#include "archive.h"
#include "file.h"
#include "font.h"
#include "font_private.h"
#include "host.h"
#include "input.h"
#include "list_private.h"
#include "mem.h"
#include "utf8.h"
#include "window.h"

// Builds the App in app_new, then feeds it through app_do_event, which gives timers the first turn
// and otherwise blocks for one host message. Messages are translated and dispatched to
// window_procedure, except those app_get_mouse_event keeps for its caller. The three functions
// that take messages record the serial in event_serial before anything is dispatched, so callbacks
// can read it through app_event_serial. The clipboard functions convert line ends on the way out
// and in.
constexpr const char *kWindowClass = "App Window";

struct AppHost {
  int started_backend;  // app_new started the host window system, app_del stops it
  int ticking;          // the timer clock has been read once
  uint32_t last_tick;
};

namespace {

uint32_t event_serial;  // of the message being handled

// Makes argv[0] absolute: with the current folder "/work/", "bin/prog" gives "/work/bin/prog". An
// absolute path is joined to an empty base and so only normalised. If the current folder is
// unknown, the result stays relative.
char *program_path_of(const char *arg) {
  char *converted = path_from_host(arg);
  char *base = path_absolute(converted) ? string_copy("") : dir_current();
  char *path = path_join(base ? base : "", converted);
  string_free(base);
  string_free(converted);
  return path;
}

// Relies on the host numbering its mouse messages in one run, from HOST_MSG_MOUSEMOVE to
// HOST_MSG_MBUTTONUP.
bool is_mouse_message(uint32_t type) { return type >= HOST_MSG_MOUSEMOVE && type <= HOST_MSG_MBUTTONUP; }

Window *window_of(const App *app, host_window hw) {
  for (int i = 0; i < app->window_count; i++)
    if (app->windows[i]->host_part.window == hw) return app->windows[i];
  return nullptr;
}

}  // namespace

void app_set_class_name(const char *name) { host_set_class_name(name); }

App *app_new(int argc, char **argv) {
  App *app = static_cast<App *>(mem_alloc_zero(sizeof(App)));
  app->host_part = static_cast<AppHost *>(mem_alloc_zero(sizeof(AppHost)));
  if (argc > 0 && argv && argv[0]) {
    app->program_path = program_path_of(argv[0]);
    app->has_archive = archive_present(app->program_path);
  } else {
    app->program_path = string_copy("");
  }
  if (host_current_backend() == HOST_BACKEND_NONE) {
    // Nearly every program draws with the default font: its host font is
    // made while the window system starts.
    font_prepare_default();
    // The App returned here has host 0 but a valid host_part, which app_del and app_run_timers
    // read without a check.
    if (host_start() == HOST_BACKEND_NONE) return app;
    app->host_part->started_backend = 1;
  }
  app->host = 1;
  // The class may be left from an earlier App in the same process, so it is registered only when
  // missing.
  if (!host_class_exists(kWindowClass)) host_register_class(kWindowClass, window_procedure, host_rgb(255, 255, 255));
  app->screen = rect_set(0, 0, host_metric(HOST_METRIC_SCREEN_W), host_metric(HOST_METRIC_SCREEN_H));
  app->screen_mm = rect_set(0, 0, host_metric(HOST_METRIC_SCREEN_W_MM), host_metric(HOST_METRIC_SCREEN_H_MM));
  return app;
}

void app_del(App *app) {
  if (!app) return;
  app_hide_all(app);
  while (app->window_count > 0) win_del(app->windows[app->window_count - 1]);
  // The App owns its cached Fonts whatever their reference counts say.
  while (app->font_count > 0) font_destroy(app->fonts[app->font_count - 1]);
  while (app->timer_count > 0) app_del_timer(app->timers[app->timer_count - 1]);
  // Read before host_part is freed. The host itself stops last, because deleting Windows and Fonts
  // still calls into it.
  const bool stop = app->host_part->started_backend;
  string_free(app->program_path);
  mem_free(app->host_part);
  mem_free(app);
  if (stop) host_stop();
}

int app_main_loop(App *app) {
  while (app_do_event(app)) {
  }
  return 0;
}

int app_do_event(App *app) {
  // With a Timer present this step returns 1 without looking at visible_count, so app_main_loop
  // goes on at least until the Timers are gone.
  if (app_run_timers(app)) return 1;
  if (app->visible_count <= 0) return 0;
  host_msg m{};
  if (!host_get_message(&m)) return 0;
  event_serial = m.serial;
  host_translate(&m);
  host_dispatch(&m);
  return 1;
}

int app_peek_event(App *app) {
  host_msg m{};
  // The visible_count test comes first, so with no Window shown the message stays in the queue.
  if (app->visible_count <= 0 || !host_peek_message(&m, 1)) return 0;
  event_serial = m.serial;
  host_translate(&m);
  host_dispatch(&m);
  return 1;
}

int app_event_pending(App *app) {
  for (int i = 0; i < app->window_count; i++)
    if (app->windows[i]->paint_region) return 1;
  host_msg m{};
  return app->visible_count > 0 && host_peek_message(&m, 0) ? 1 : 0;
}

// A modal wait that runs its own message loop. Mouse messages for the App's Windows are returned
// to the caller and not dispatched, so their window procedure doesn't see them.
int app_get_mouse_event(App *app, Point *where) {
  while (app->visible_count > 0) {
    host_msg m{};
    if (!host_get_message(&m)) {
      // The quit stays for the loop outside, and the wait ends: a host
      // with nothing left to send says so with a quit of its own.
      host_post_quit(int(m.wparam));
      return 0;
    }
    event_serial = m.serial;
    host_translate(&m);
    Window *w = window_of(app, m.window);
    if (!w || !is_mouse_message(m.type)) {
      host_dispatch(&m);
      continue;
    }
    const int bits = button_bits(m.wparam);
    if (where) *where = point_set(int32_t(uint32_t(m.lparam) & 0xFFFF), int32_t((uint32_t(m.lparam) >> 16) & 0xFFFF));
    // The release was not dispatched, so the grab has to be ended here.
    if (bits == 0) w->grabbed = nullptr;
    return bits;
  }
  return 0;
}

int app_run_timers(App *app) {
  AppHost *h = app->host_part;
  // Without this first reading, the first pass would measure its elapsed time from a last_tick of
  // 0.
  if (!h->ticking) {
    h->ticking = 1;
    h->last_tick = app_time();
  }
  if (app->timer_count == 0) return 0;
  // A paint in progress counts as pending but is no message: stop when
  // nothing more can be taken.
  while (app_event_pending(app) && app_peek_event(app)) {
  }
  app_delay(app, 5);
  const uint32_t tick = app_time();
  // A tick that has wrapped round or not moved gives no usable difference, so the 5 ms just slept
  // stand in for it.
  const int elapsed = tick > h->last_tick ? int(tick - h->last_tick) : 5;
  h->last_tick = tick;
  // Callbacks may add or delete timers: walk a copy and skip the deleted.
  const int n = app->timer_count;
  Timer **pass = static_cast<Timer **>(mem_alloc(int64_t(n) * int64_t(sizeof(Timer *))));
  std::memcpy(pass, app->timers, size_t(n) * sizeof(Timer *));
  for (int i = 0; i < n; i++) {
    Timer *t = pass[i];
    if (!list_has(app->timer_count, app->timers, t)) continue;
    t->left -= elapsed;
    if (t->left > 0) continue;
    if (t->callback) t->callback(t);
    // The callback may have deleted its own Timer, and t would then point to freed memory.
    if (!list_has(app->timer_count, app->timers, t)) continue;
    // Adding the period instead of setting it keeps the average rate. With a period of 20, 3 left
    // and 8 elapsed, left goes to -5 and then 15. If it is still negative, as with a period of 5
    // after 16 ms, it becomes 0: the Timer fires on the next pass and the other missed firings are
    // dropped.
    t->left += t->period;
    if (t->left < 0) t->left = 0;
  }
  mem_free(pass);
  return 1;
}

Timer *app_new_timer(App *app, TimerFn callback, int period_ms) {
  Timer *t = static_cast<Timer *>(mem_alloc_zero(sizeof(Timer)));
  t->app = app;
  t->period = period_ms;
  t->callback = callback;
  // left is still 0 from the zeroed memory, so the first pass takes it below 0 and fires.
  list_insert(&app->timer_count, &app->timers, t);
  return t;
}

void app_del_timer(Timer *timer) {
  if (!timer) return;
  // Reaches the list through timer->app, so the App must still exist.
  list_remove(&timer->app->timer_count, &timer->app->timers, timer);
  mem_free(timer);
}

void app_flush(App *) {}

void app_hide_all(App *app) {
  for (int i = app->window_count - 1; i >= 0; i--) win_hide(app->windows[i]);
}

void app_beep(App *) { host_beep(); }

int app_set_icon(App *app, const uint32_t *argb, int width, int height) {
  return app && app->host && host_set_icon(argb, width, height) ? 1 : 0;
}

void app_delay(App *, int ms) {
  if (ms > 0) host_sleep(uint32_t(ms));
}

uint32_t app_time() { return host_tick(); }

uint32_t app_input_serial() { return host_input_serial(); }

uint32_t app_event_serial() { return event_serial; }

int app_launch(App *, const char *command_line) {
  return command_line && host_launch(command_line) ? 1 : 0;
}

int app_set_clipboard(App *app, const char *text) {
  if (!app || !app->host || !text) return 0;
  // Counts one extra byte for each LF and each lone CR: "a\nb" needs 3 + 1 + 1 bytes. The LF of a
  // CR LF pair is counted too, so grow is an upper bound. Looking at text[i + 1] is fine at the
  // last character, where it finds the closing 0.
  size_t grow = 0, n = std::strlen(text);
  for (size_t i = 0; i < n; i++)
    if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n')) grow++;
  // Zeroed memory supplies the closing 0, which the copy loop doesn't write.
  char *out = static_cast<char *>(mem_alloc_zero(int64_t(n + grow + 1)));
  char *o = out;
  for (size_t i = 0; i < n; i++) {
    if (text[i] == '\r' && text[i + 1] == '\n') {
      *o++ = '\r';
      *o++ = '\n';
      // Steps over the LF already written, which would otherwise become a second line end.
      i++;
    } else if (text[i] == '\r' || text[i] == '\n') {
      *o++ = '\r';
      *o++ = '\n';
    } else {
      *o++ = text[i];
    }
  }
  const int ok = host_clipboard_set(out);
  mem_free(out);
  return ok ? 1 : 0;
}

char *app_get_clipboard(App *app) {
  if (!app || !app->host || !host_clipboard_has_text()) return nullptr;
  const char *text = host_clipboard_get();
  if (!text) return nullptr;
  const size_t n = std::strlen(text);
  // Line ends only shrink or keep their length, so n + 1 bytes suffice: the 6 characters of
  // "a\r\nb\rc" become the 5 of "a\nb\nc".
  char *out = static_cast<char *>(mem_alloc(int64_t(n + 1)));
  char *o = out;
  for (size_t i = 0; i < n; i++) {
    if (text[i] == '\r') {
      *o++ = '\n';
      if (text[i + 1] == '\n') i++;
    } else {
      *o++ = text[i];
    }
  }
  *o = 0;
  return out;
}
