// The headless backend: no display. Windows exist only as framebuffers, the
// screen size comes from a setting, frame metrics are fixed, and input comes
// from the test API, the idle hook or an input script.
#include "host_private.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace hostimpl {

namespace {

// Set by start() from KR_HEADLESS_REALTIME; decides whether sleep() really waits or only moves the
// clock.
bool realtime = false;

bool start() {
  headless_state& h = headless();
  if (const char* v = std::getenv("KR_HEADLESS_SCREEN")) {
    int w = 0, ht = 0;
    // Both numbers must parse and lie in 1 to 32768, otherwise the size already in the state
    // stays. The upper limit also keeps the products in metric() within int.
    if (std::sscanf(v, "%dx%d", &w, &ht) == 2 && w > 0 && ht > 0 && w <= 32768 && ht <= 32768) {
      h.screen_w = w;
      h.screen_h = ht;
    }
  }
  const char* rt = std::getenv("KR_HEADLESS_REALTIME");
  realtime = rt && std::strcmp(rt, "1") == 0;
  return true;
}

void stop() {}

int metric(host_metric_id id) {
  const headless_state& h = headless();
  switch (id) {
    case HOST_METRIC_SCREEN_W: return h.screen_w;
    case HOST_METRIC_SCREEN_H: return h.screen_h;
    // A 96 dots-per-inch screen.
    case HOST_METRIC_SCREEN_W_MM: return h.screen_w * 254 / 960;
    // Multiplies before dividing, because 254 / 960 alone is 0 in integers: 768 rows give 195072 /
    // 960 = 203 mm.
    case HOST_METRIC_SCREEN_H_MM: return h.screen_h * 254 / 960;
    case HOST_METRIC_FRAME_X:
    case HOST_METRIC_FRAME_Y: return 4;
    case HOST_METRIC_BORDER_X:
    case HOST_METRIC_BORDER_Y: return 1;
    case HOST_METRIC_CAPTION: return 20;
  }
  return 0;
}

void window_created(window_obj&, host_window) {}
void window_destroyed(window_obj&) {}
void window_shown(window_obj&, bool) {}
void window_titled(window_obj&) {}
void window_framed(window_obj&) {}
void present(window_obj& w) {
  w.dirty = false;
  time_note("present");
}

// The idle hook runs first, and the script does not advance in a round where the hook left a
// message ready. The length of the timeout is not used here, only whether it is zero.
bool pump(int timeout_ms) {
  headless_state& h = headless();
  if (h.idle) {
    h.idle(h.idle_ctx);
    if (message_ready()) return true;
  }
  return script_step(timeout_ms != 0);
}

void sleep(uint32_t ms) {
  if (!realtime) {
    advance_clock(ms);
    return;
  }
  // Splits into seconds and nanoseconds, as tv_nsec must stay below one second: 1500 ms becomes 1
  // s and 500000000 ns.
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  // An interrupted nanosleep stores the time left in ts, so the next round waits only for the
  // rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void beep() { headless().beeps++; }

bool clipboard_set(const char* text) {
  headless().clipboard = text;
  headless().has_clipboard = true;
  return true;
}

// The flag tells a clipboard set to empty text from one never set; in the latter case out is left
// untouched.
bool clipboard_get(std::string& out) {
  if (!headless().has_clipboard) return false;
  out = headless().clipboard;
  return true;
}

void sound_play(const wav_data&) {}
void sound_stop() {}

}  // namespace

// The table is built on the first call and lives until the program ends, so the reference may be
// kept.
const backend_ops& headless_backend() {
  static const backend_ops ops{
      .start = start,
      .stop = stop,
      .metric = metric,
      .window_created = window_created,
      .window_destroyed = window_destroyed,
      .window_shown = window_shown,
      .window_titled = window_titled,
      .window_framed = window_framed,
      .present = present,
      .pump = pump,
      .sleep = sleep,
      .beep = beep,
      .clipboard_set = clipboard_set,
      .clipboard_get = clipboard_get,
      .sound_play = sound_play,
      .sound_stop = sound_stop,
      .help_open = nullptr,
  };
  return ops;
}

}  // namespace hostimpl
