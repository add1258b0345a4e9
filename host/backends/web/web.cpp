// The web backend: each host window is a canvas on the page (web_library.js
// makes and places them); DOM events become messages; waiting gives the
// page back to the browser, which needs the program built with ASYNCIFY.
#include "host_private.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

extern "C" {
int kr_web_start();
void kr_web_screen(int* width, int* height, int* dpi);
void kr_web_set_scale(int n);
void kr_web_window_create(uint32_t id, uint32_t style, const char* title);
void kr_web_window_destroy(uint32_t id);
void kr_web_window_title(uint32_t id, const char* title);
void kr_web_window_place(uint32_t id, int fx, int fy, int fw, int fh, int cx, int cy, int cw, int ch);
void kr_web_window_show(uint32_t id, int shown, uint32_t owner);
void kr_web_window_raise(uint32_t id);
void kr_web_put(uint32_t id, const void* rgba, int x, int y, int w, int h);
int kr_web_take(int32_t* out, int max);
int kr_web_wait(int ms);
int kr_web_sound_play(const void* samples, int bytes, int rate, int channels, int bits);
void kr_web_sound_stop();
void kr_web_beep();
void kr_web_clipboard_write(const char* text);
char* kr_web_clipboard_read();
void kr_web_help_show(const char* text, const char* keyword);
}

namespace hostimpl {

namespace {

// Events from the page, six words each: type, window, then four values.
enum : int32_t {
  EV_MOVE = 1,     // x, y, DOM buttons, modifiers
  EV_DOWN = 2,     // x, y, DOM button, modifiers
  EV_UP = 3,       // x, y, DOM button, modifiers
  EV_KEYDOWN = 4,  // key, modifiers, repeat
  EV_KEYUP = 5,    // key, modifiers
  EV_WHEEL = 6,    // -1 up / 1 down, modifiers
  EV_CLOSE = 7,
  EV_ACTIVATE = 8,  // the user clicked the window
  EV_SCREEN = 9,    // the page changed size
  EV_BLUR = 10,     // the page lost the keyboard
  EV_MOVED = 11,    // the user dragged the window to frame x, y
};
// Modifier bits of the page's events.
enum : int32_t { PM_SHIFT = 1, PM_CONTROL = 2, PM_ALT = 4, PM_CAPS = 8 };

struct web_state {
  int scale = 1;
  std::unordered_set<uint32_t> stale;  // windows whose canvas must be sent whole
  std::vector<uint32_t> rgba;          // one rectangle in the canvas's byte order
  double last_yield = 0;
};

web_state& st() {
  static web_state s;
  return s;
}

uint32_t id_of(const window_obj& w) { return uint32_t(reinterpret_cast<uintptr_t>(w.backend)); }

bool start() {
  if (!kr_web_start()) return false;
  int width = 0, height = 0, dpi = 96;
  kr_web_screen(&width, &height, &dpi);
  st().scale = scale_setting() > 0 ? scale_setting() : host_display_scale(width, height, float(dpi));
  kr_web_set_scale(st().scale);
  st().last_yield = emscripten_get_now();
  return true;
}

void stop() {
  kr_web_sound_stop();
  st() = web_state{};
}

int metric(host_metric_id id) {
  int width = 0, height = 0, dpi = 96;
  kr_web_screen(&width, &height, &dpi);
  if (dpi < 1) dpi = 96;
  switch (id) {
    case HOST_METRIC_SCREEN_W: return std::max(1, width / st().scale);
    case HOST_METRIC_SCREEN_H: return std::max(1, height / st().scale);
    case HOST_METRIC_SCREEN_W_MM: return int(int64_t(width) * 254 / (int64_t(dpi) * 10));
    case HOST_METRIC_SCREEN_H_MM: return int(int64_t(height) * 254 / (int64_t(dpi) * 10));
    case HOST_METRIC_FRAME_X:
    case HOST_METRIC_FRAME_Y: return 4;
    case HOST_METRIC_BORDER_X:
    case HOST_METRIC_BORDER_Y: return 1;
    case HOST_METRIC_CAPTION: return 20;
  }
  return 0;
}

void place(const window_obj& w) {
  kr_web_window_place(id_of(w), w.frame.x, w.frame.y, w.frame.w, w.frame.h, w.client.x, w.client.y, w.client.w,
                      w.client.h);
}

void window_created(window_obj& w, host_window h) {
  w.backend = reinterpret_cast<void*>(uintptr_t(raw(h)));
  kr_web_window_create(raw(h), w.style, w.title.c_str());
  place(w);
  st().stale.insert(raw(h));
}

void window_destroyed(window_obj& w) {
  kr_web_window_destroy(id_of(w));
  st().stale.erase(id_of(w));
  w.backend = nullptr;
}

void window_shown(window_obj& w, bool shown) {
  kr_web_window_show(id_of(w), shown ? 1 : 0, raw(w.owner));
  if (shown) st().stale.insert(id_of(w));
}

void window_titled(window_obj& w) { kr_web_window_title(id_of(w), w.title.c_str()); }

void window_framed(window_obj& w) {
  place(w);
  // A canvas of a new size starts blank.
  st().stale.insert(id_of(w));
}

// Sends rectangle r of the framebuffer to the canvas.
void put_rect(uint32_t id, const picture& fb, const host_rect& r) {
  std::vector<uint32_t>& out = st().rgba;
  out.resize(size_t(r.w) * size_t(r.h));
  uint32_t* o = out.data();
  for (int y = r.y; y < r.y + r.h; y++) {
    const uint32_t* row = fb.mem.data() + size_t(y) * size_t(fb.stride / 4) + r.x;
    // 0x00RRGGBB to the bytes R, G, B, 255 of a little-endian word.
    for (int x = 0; x < r.w; x++) {
      uint32_t p = row[x];
      *o++ = 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    }
  }
  kr_web_put(id, out.data(), r.x, r.y, r.w, r.h);
}

// Shows what drawing changed since the last present; all of it when the
// canvas is new, was resized or was hidden.
void present(window_obj& w) {
  const uint32_t id = id_of(w);
  if (!id) return;
  const host_rect all{0, 0, w.fb.w, w.fb.h};
  const bool whole = w.damage_all || st().stale.erase(id) > 0;
  picture& fb = window_pixels(w);
  if (whole) {
    put_rect(id, fb, all);
  } else {
    for (const host_rect& r : w.damage)
      if (host_rect q = rect_intersect(r, all); !rect_empty(q)) put_rect(id, fb, q);
  }
  time_note("present");
}

void present_changed() {
  for (host_window h : window_order()) {
    window_obj* w = win(h);
    if (w && w->visible && w->dirty) present_window(*w);
  }
}

uint32_t page_mods(int32_t m) {
  uint32_t k = 0;
  if (m & PM_SHIFT) k |= HOST_MK_SHIFT;
  if (m & PM_CONTROL) k |= HOST_MK_CONTROL;
  if (m & PM_ALT) k |= HOST_MK_ALT;
  return k;
}

// DOM button numbers (0 left, 1 middle, 2 right) to the host's.
uint32_t button_bit(int32_t b) { return b == 0 ? HOST_MK_LBUTTON : b == 1 ? HOST_MK_MBUTTON : HOST_MK_RBUTTON; }

// The DOM's `buttons` word (1 left, 2 right, 4 middle) to the host's.
uint32_t buttons_held(int32_t b) {
  return ((b & 1) ? HOST_MK_LBUTTON : 0) | ((b & 2) ? HOST_MK_RBUTTON : 0) | ((b & 4) ? HOST_MK_MBUTTON : 0);
}

void key_event(bool down, int32_t code, int32_t mods, int32_t repeat) {
  (void)repeat;
  host_window h = host_active_window();
  if (!win(h)) return;
  int key = code;
  uint32_t extra = 0;
  if (code < 0) {
    // A number pad digit types its digit whatever the modifiers say.
    key = -code;
    extra = uint32_t('0' + (key - 0x60));
  } else if (code & 0x10000) {
    key = 0xE5;
    extra = uint32_t(code & 0xFF);
  }
  uint32_t k = (current_keys() & 0x13) | page_mods(mods);
  set_input_keys(k);
  const bool alt = k & HOST_MK_ALT;
  uint32_t ch = 0;
  if (down) {
    uint32_t typing = k;
    if ((mods & PM_CAPS) && key >= 'A' && key <= 'Z') typing ^= HOST_MK_SHIFT;
    ch = extra ? extra : key_char(key, typing);
  }
  uint32_t type = down ? (alt ? HOST_MSG_SYSKEYDOWN : HOST_MSG_KEYDOWN) : (alt ? HOST_MSG_SYSKEYUP : HOST_MSG_KEYUP);
  queue_input(h, type, uintptr_t(key), down ? intptr_t(1) : 0, ch);
}

void activate(host_window h) {
  if (!win(h)) return;
  kr_web_window_raise(raw(h));
  host_window was = host_active_window();
  if (was == h) return;
  if (win(was)) host_post_message(was, HOST_MSG_KILLFOCUS, 0, 0);
  set_active(h);
  host_post_message(h, HOST_MSG_SETFOCUS, 0, 0);
}

void handle(const int32_t* e) {
  const host_window h = host_window(uint32_t(e[1]));
  window_obj* w = win(h);
  switch (e[0]) {
    case EV_MOVE: {
      if (!w || !w->visible) break;
      uint32_t k = buttons_held(e[4]) | page_mods(e[5]);
      set_input_keys(k);
      queue_input(h, HOST_MSG_MOUSEMOVE, k & 0x1F, pack_xy(e[2], e[3]), 0);
      break;
    }
    case EV_DOWN:
    case EV_UP: {
      if (!w || !w->visible) break;
      const bool down = e[0] == EV_DOWN;
      const uint32_t bit = button_bit(e[4]);
      uint32_t type = bit == HOST_MK_LBUTTON   ? (down ? HOST_MSG_LBUTTONDOWN : HOST_MSG_LBUTTONUP)
                      : bit == HOST_MK_RBUTTON ? (down ? HOST_MSG_RBUTTONDOWN : HOST_MSG_RBUTTONUP)
                                               : (down ? HOST_MSG_MBUTTONDOWN : HOST_MSG_MBUTTONUP);
      uint32_t held = current_keys() & (HOST_MK_LBUTTON | HOST_MK_RBUTTON | HOST_MK_MBUTTON);
      held = down ? (held | bit) : (held & ~bit);
      uint32_t k = held | page_mods(e[5]);
      set_input_keys(k);
      queue_input(h, type, k & 0x1F, pack_xy(e[2], e[3]), 0);
      break;
    }
    case EV_KEYDOWN:
    case EV_KEYUP: key_event(e[0] == EV_KEYDOWN, e[2], e[3], e[4]); break;
    case EV_WHEEL: {
      // A wheel notch over the active window steps like the arrow keys.
      if (!w || h != host_active_window()) break;
      const int32_t key = e[2] < 0 ? HOST_KEY_UP : HOST_KEY_DOWN;
      key_event(true, key, e[3], 0);
      key_event(false, key, e[3], 0);
      break;
    }
    case EV_CLOSE:
      if (!w) break;
      record_close(h);
      host_post_message(h, HOST_MSG_CLOSE, 0, 0);
      break;
    case EV_ACTIVATE: activate(h); break;
    case EV_BLUR: set_input_keys(current_keys() & ~uint32_t(HOST_MK_SHIFT | HOST_MK_CONTROL | HOST_MK_ALT)); break;
    case EV_MOVED: {
      if (!w) break;
      int64_t dx = int64_t(e[2]) - w->frame.x, dy = int64_t(e[3]) - w->frame.y;
      w->frame.x = e[2];
      w->frame.y = e[3];
      w->client.x = sat32(w->client.x + dx);
      w->client.y = sat32(w->client.y + dy);
      place(*w);
      break;
    }
    default: break;
  }
}

// Takes the page's events into the queue.
bool take_events() {
  int32_t buf[64 * 6];
  bool got = false;
  for (int n; (n = kr_web_take(buf, 64)) > 0;) {
    for (int i = 0; i < n; i++) handle(buf + i * 6);
    got = true;
  }
  return got;
}

// Gives the page to the browser for at most ms (-1: until an event).
void wait_page(int ms) {
  present_changed();
  kr_web_wait(ms);
  st().last_yield = emscripten_get_now();
}

// A program that only polls still lets the page draw and take input now
// and then.
constexpr double kLongestBusy = 50;

bool take_or_wait(int timeout_ms) {
  if (take_events()) {
    present_changed();
    return true;
  }
  if (timeout_ms != 0)
    wait_page(timeout_ms);
  else if (emscripten_get_now() - st().last_yield >= kLongestBusy)
    wait_page(0);
  bool got = take_events();
  present_changed();
  return got;
}

bool pump(int timeout_ms) {
  const bool forever = timeout_ms < 0;
  // An input script plays when the user's own input has all been taken.
  if (host_script_pending()) {
    if (take_events() || message_ready()) return true;
    if (script_step(false)) return true;
    int left = script_wait_left();
    if (left > 0 && (timeout_ms < 0 || left < timeout_ms)) timeout_ms = left;
  }
  return take_or_wait(timeout_ms) || forever;
}

void sleep(uint32_t ms) {
  const double end = emscripten_get_now() + ms;
  for (;;) {
    double left = end - emscripten_get_now();
    if (left <= 0) break;
    wait_page(int(std::min(left + 0.999, 100.0)));
    take_events();
  }
}

void beep() { kr_web_beep(); }

bool clipboard_set(const char* text) {
  kr_web_clipboard_write(text);
  return true;
}

bool clipboard_get(std::string& out) {
  char* t = kr_web_clipboard_read();
  if (!t) return false;
  bool any = *t != 0;
  if (any) out = t;
  std::free(t);
  return any;
}

void sound_play(const wav_data& w) {
  kr_web_sound_play(w.samples.data(), int(w.samples.size()), w.rate, w.channels, w.bits);
}

void sound_stop() { kr_web_sound_stop(); }

// There is no second program on a page: the help file is shown in a
// window of the page, at the topic named by the keyword.
bool help_open(const char* file, const char* keyword) {
  std::ifstream f(file, std::ios::binary);
  if (!f) return false;
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  kr_web_help_show(text.c_str(), keyword ? keyword : "");
  return true;
}

}  // namespace

const backend_ops& web_backend() {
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
      .help_open = help_open,
  };
  return ops;
}

}  // namespace hostimpl
