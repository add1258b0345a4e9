// The recorder: the user's input as an input script, with the time between
// the messages, so that host_replay_script plays the session again.
#include "host_private.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace hostimpl {

namespace {

struct recorder {
  FILE* file = nullptr;
  std::string path;         // for the message when writing fails
  std::string title;        // target of the lines written so far
  bool titled = false;      // a window line has been written
  uint32_t last = 0;        // time of the last line
  bool pending_move = false;  // a move held back: only the last of a run counts
  host_msg move{};
  uint32_t move_time = 0;
};

recorder& rec() {
  static recorder r;
  return r;
}

std::string title_of(host_window w) {
  char buf[512];
  host_window_get_title(w, buf, sizeof buf);
  return buf;
}

void emit(host_window w, uint32_t when, const std::string& line) {
  recorder& r = rec();
  std::string title = title_of(w);
  // A title with a line break cannot be named; its steps go to the active window.
  if (title.find_first_of("\r\n") != std::string::npos) title.clear();
  if (!r.titled || title != r.title) {
    std::fprintf(r.file, "window %s\n", title.c_str());
    r.title = title;
    r.titled = true;
  }
  int32_t gap = int32_t(when - r.last);
  if (gap > 0) std::fprintf(r.file, "wait %" PRId32 "\n", gap);
  if (gap > 0) r.last = when;
  std::fprintf(r.file, "%s\n", line.c_str());
  if (std::fflush(r.file) != 0 || std::ferror(r.file)) {
    // A full disk: said once, and the recording ends rather than leave a
    // file that replays something else.
    std::fprintf(stderr, "host: cannot write the recording %s: %s; recording stopped\n", r.path.c_str(),
                 std::strerror(errno));
    std::fclose(r.file);
    r = recorder{};
  }
}

std::string position(const host_msg& m) {
  uint32_t p = uint32_t(m.lparam);
  // Scripts take -32767 .. 32767.
  int x = std::max(-32767, int(int16_t(p & 0xFFFF))), y = std::max(-32767, int(int16_t(p >> 16)));
  return std::to_string(x) + " " + std::to_string(y);
}

std::string mods(uint32_t keys, bool with_alt) {
  std::string s;
  if (keys & HOST_MK_SHIFT) s += " shift";
  if (keys & HOST_MK_CONTROL) s += " control";
  if (with_alt && (keys & HOST_MK_ALT)) s += " alt";
  return s;
}

void flush_move() {
  recorder& r = rec();
  if (!r.pending_move) return;
  r.pending_move = false;
  emit(r.move.window, r.move_time, "move " + position(r.move) + mods(uint32_t(r.move.wparam), false));
}

// The line of a key press; empty when the key changes nothing by itself
// (Shift, Control and Alt travel with the keys they modify).
std::string key_line(const host_msg& m) {
  int key = int(m.wparam);
  if (key == HOST_KEY_SHIFT || key == HOST_KEY_CONTROL || key == HOST_KEY_ALT) return {};
  std::string name = script_key_name(key);
  uint32_t typed = key_char(key, m.keys);
  if (!name.empty() && m.ch == typed) return "key " + name + mods(m.keys, true);
  // A key of another layout, the keypad or Caps Lock: what it typed.
  if (m.ch > 32 && m.ch < 256 && m.ch != 127 && !(m.keys & (HOST_MK_CONTROL | HOST_MK_ALT)))
    return "type " + std::string(1, char(m.ch));
  if (!name.empty()) return "key " + name + mods(m.keys, true);
  return {};
}

}  // namespace

void record_input(const host_msg& m) {
  recorder& r = rec();
  if (!r.file || !win(m.window)) return;
  const char* button = "";
  bool down = false;
  switch (m.type) {
    case HOST_MSG_MOUSEMOVE:
      r.pending_move = true;
      r.move = m;
      r.move_time = m.time;
      return;
    case HOST_MSG_LBUTTONDOWN: down = true; break;
    case HOST_MSG_LBUTTONUP: break;
    case HOST_MSG_RBUTTONDOWN: down = true; button = " right"; break;
    case HOST_MSG_RBUTTONUP: button = " right"; break;
    case HOST_MSG_MBUTTONDOWN: down = true; button = " middle"; break;
    case HOST_MSG_MBUTTONUP: button = " middle"; break;
    case HOST_MSG_KEYDOWN:
    case HOST_MSG_SYSKEYDOWN: {
      std::string line = key_line(m);
      if (line.empty()) return;
      flush_move();
      emit(m.window, m.time, line);
      return;
    }
    default: return;
  }
  flush_move();
  emit(m.window, m.time,
       std::string(down ? "down " : "up ") + position(m) + button + mods(uint32_t(m.wparam), false));
}

void record_close(host_window w) {
  recorder& r = rec();
  if (!r.file || !win(w)) return;
  flush_move();
  emit(w, tick_now(), "close");
}

}  // namespace hostimpl

using namespace hostimpl;

int host_record_input(const char* path, uint64_t seed) {
  host_record_stop();
  if (!path) return 0;
  FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  std::fprintf(f, "# Kettlerain input recording: replay with --replay\nseed %" PRIu64 "\n", seed);
  if (std::fflush(f) != 0 || std::ferror(f)) {
    std::fclose(f);
    return 0;
  }
  recorder& r = rec();
  r.file = f;
  r.path = path;
  r.last = tick_now();
  return 1;
}

void host_record_stop() {
  recorder& r = rec();
  if (r.file) {
    flush_move();
    // flush_move may have found the disk full and ended the recording.
    if (r.file && std::fclose(r.file) != 0)
      std::fprintf(stderr, "host: cannot write the recording %s: %s\n", r.path.c_str(), std::strerror(errno));
  }
  r = recorder{};
}
