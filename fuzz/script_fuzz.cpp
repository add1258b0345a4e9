// Recordings are outside input once players share them: reading one must
// stay inside its bytes and refuse what would write a file, and playing it
// must end; it can only send input to the program's own windows.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host.h"

namespace {

intptr_t proc(host_window w, uint32_t type, uintptr_t wparam, intptr_t lparam) {
  return host_default_proc(w, type, wparam, lparam);
}

// Plays the loaded script to its end; false when it does not end within
// the limit of messages.
bool play(long limit) {
  host_msg m{};
  for (long taken = 0; taken <= limit; taken++) {
    if (host_get_message(&m)) {
      host_translate(&m);
      host_dispatch(&m);
    } else if (!host_script_pending()) {
      return true;  // a quit step ends the loop, the steps after it play on
    }
  }
  return false;
}

struct Setup {
  host_window win{};
  Setup() {
    host_start_backend(HOST_BACKEND_HEADLESS);
    host_register_class("fuzz", proc, host_rgb(255, 255, 255));
    win = host_window_create("fuzz", "fuzz", HOST_STYLE_CAPTION | HOST_STYLE_SYSMENU, host_rect{0, 0, 200, 100});
    // What the host sets up once, on first use, is not a leak of an input.
    const char warm[] = "window fuzz\nmove 1 1\nclick 2 2 right shift\nkey a control alt\ntype a\xe9\nwait 5\nclose\n";
    host_window_show(win, HOST_SHOW_NORMAL);
    host_replay_script_data(warm, sizeof warm - 1, 0);
    play(1000);
  }
};

// Whether a line of the input, read as a script line, asks for a snapshot.
bool has_shot_line(const uint8_t *data, size_t size) {
  size_t i = 0;
  while (i < size) {
    size_t end = i;
    while (end < size && data[end] != '\n') end++;
    size_t p = i;
    while (p < end && (data[p] == ' ' || data[p] == '\t')) p++;
    if (end - p >= 5 && std::memcmp(data + p, "shot", 4) == 0 && (data[p + 4] == ' ' || data[p + 4] == '\t'))
      return true;
    i = end + 1;
  }
  return false;
}

}  // namespace

// fontconfig keeps its configuration, loaded once for the window system's
// stock font, until the process ends.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Setup s;
  const char *text = reinterpret_cast<const char *>(data);
  // As a trusted script it is only read: its snapshots would write files.
  host_replay_script_data(text, size, 1);
  host_replay_script_data("", 0, 1);
  if (!host_replay_script_data(text, size, 0)) return 0;
  if (has_shot_line(data, size)) std::abort();  // a recording that writes files was taken
  // A close step hides the window; each input starts with it shown.
  host_window_show(s.win, HOST_SHOW_NORMAL);
  // Every step queues a few messages at most per byte of its line.
  if (!play(64 * long(size) + 1000)) std::abort();  // the playback does not end
  return 0;
}
