// Backend start and stop, metrics, time, and the services around windows:
// clipboard, beep, launching programs, sound files and the help viewer.
#include "host_private.h"

#include "os.h"

#include <algorithm>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

namespace hostimpl {

namespace {

constexpr size_t kMaxWavBytes = size_t(64) << 20;

// The Windows build shows its windows through Win32 alone.
#if KR_HOST_WIN32
constexpr bool kWin32Build = true;
#else
constexpr bool kWin32Build = false;
#endif

struct core_services {
  const backend_ops* ops = nullptr;
  host_backend kind = HOST_BACKEND_NONE;
  uint64_t clock_offset = 0;  // virtual milliseconds added by headless sleeps
  std::string clipboard_copy;
  int screen_w = 1024, screen_h = 768;  // headless setting for the next start
  bool muted = false;                   // no sound and no beep, whatever the backend
  int scale = 0;                        // sdl window scale; 0: chosen from the display
};

core_services& svc() {
  static core_services s;
  return s;
}

uint64_t monotonic_ms() { return os_monotonic_us() / 1000; }

// The first call fixes the zero point of the tick count. A later stop and start does not move it.
uint64_t start_ms() {
  static uint64_t s = monotonic_ms();
  return s;
}

// Splits a command line at spaces and tabs; double quotes group, and a
// backslash before a double quote makes it literal.
std::vector<std::string> split_command(const char* line) {
  std::vector<std::string> out;
  std::string cur;
  // in_arg tells an empty quoted argument from no argument: a "b c" "" gives three entries, the
  // last one empty, while a run of spaces adds none.
  bool in_arg = false, quoted = false;
  for (const char* p = line; *p; p++) {
    char c = *p;
    // Only a backslash right before a quote is special; any other is kept as it is, so C:\dir
    // comes through whole.
    if (c == '\\' && p[1] == '"') {
      cur += '"';
      p++;
      in_arg = true;
    } else if (c == '"') {
      quoted = !quoted;
      in_arg = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_arg) out.push_back(cur);
      cur.clear();
      in_arg = false;
    } else {
      cur += c;
      in_arg = true;
    }
  }
  // An unclosed quote runs to the end of the line and its text still counts as an argument.
  if (in_arg) out.push_back(cur);
  return out;
}

// Starts a program; env entries ("NAME=value") replace or add to the
// program's own environment.
int spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  if (args.empty() || args[0].empty()) return 0;
  // posix_spawn runs no fork handlers: the font helper ends here, and what
  // it leaves to do after it (the environment it keeps) is done first.
  fonts_warm_up_done();
  return os_spawn(args, env) ? 1 : 0;
}

std::string join_command(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) {
    if (!s.empty()) s += ' ';
    s += a;
  }
  return s;
}

// Built byte by byte, so neither alignment nor the machine's byte order matters: 0x44 0xAC gives
// 0xAC44, 44100.
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

}  // namespace

const backend_ops* backend() { return svc().ops; }
host_backend backend_kind() { return svc().kind; }

int scale_setting() { return svc().scale; }

// Cut to 32 bits, the count wraps after about 49.7 days; compare ticks by unsigned subtraction.
uint32_t tick_now() { return uint32_t(monotonic_ms() - start_ms() + svc().clock_offset); }
void advance_clock(uint32_t ms) { svc().clock_offset += ms; }

bool time_probe_on() {
  static const bool on = [] {
    const char* v = std::getenv("KR_HOST_TIMES");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

void time_note(const char* fmt, ...) {
  if (!time_probe_on()) return;
  const unsigned long long now_us = os_monotonic_us();
  char what[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(what, sizeof what, fmt, ap);
  va_end(ap);
  std::fprintf(stderr, "kr-time %llu %s\n", now_us, what);
}

headless_state& headless() {
  static headless_state s;
  return s;
}

// Walks the chunks until the first data chunk, which must come after a fmt chunk; unknown chunks
// are skipped. The result in out counts only when this returns true, since a failure can come
// after the format fields are filled.
bool wav_parse(const uint8_t* data, size_t size, wav_data& out) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return false;
  bool have_fmt = false;
  size_t pos = 12;
  // Room for a whole chunk header is checked first, so the subtraction for avail cannot go below
  // zero.
  while (pos + 8 <= size) {
    const uint8_t* ck = data + pos;
    size_t len = le32(ck + 4);
    size_t body = pos + 8;
    size_t avail = size - body;
    if (std::memcmp(ck, "fmt ", 4) == 0) {
      if (len < 16 || avail < 16) return false;
      uint32_t format = le16(ck + 8), channels = le16(ck + 10), rate = le32(ck + 12);
      uint32_t bits = le16(ck + 22);
      // Format 1 is plain PCM. Limiting channels and bits here also keeps the frame size below
      // from being zero.
      if (format != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < 1000 ||
          rate > 192000)
        return false;
      out.rate = int(rate);
      out.channels = int(channels);
      out.bits = int(bits);
      have_fmt = true;
    } else if (std::memcmp(ck, "data", 4) == 0) {
      if (!have_fmt) return false;
      size_t n = len < avail ? len : avail;  // a short last chunk plays what is there
      // Only whole frames are kept: 16-bit stereo has 4-byte frames, so 10 bytes of data become 8.
      size_t frame = size_t(out.channels) * size_t(out.bits / 8);
      n -= n % frame;
      out.samples.assign(data + body, data + body + n);
      return true;
    }
    if (len > avail) return false;
    // RIFF pads chunks to an even length: a body at 20 with length 5 puts the next header at 26.
    pos = body + len + (len & 1);
  }
  return false;
}

}  // namespace hostimpl

using namespace hostimpl;

// ---------------------------------------------------------------------------
// Start and stop

namespace {

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

#ifndef __EMSCRIPTEN__
// Real windows: natively on Wayland in a Wayland session, else on X11.
host_backend start_real_windows() {
  if (env_is("KR_VIDEO", "x11")) return host_start_backend(HOST_BACKEND_SDL);
  if (env_is("KR_VIDEO", "wayland")) return host_start_backend(HOST_BACKEND_WAYLAND);
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  if ((wl && *wl) || env_is("XDG_SESSION_TYPE", "wayland"))
    if (host_backend b = host_start_backend(HOST_BACKEND_WAYLAND); b != HOST_BACKEND_NONE) return b;
  return host_start_backend(HOST_BACKEND_SDL);
}
#endif

}  // namespace

host_backend host_start() {
  // A backend named that this build lacks starts nothing.
  if (env_is("KR_HOST", "headless")) return host_start_backend(HOST_BACKEND_HEADLESS);
  if (env_is("KR_HOST", "sdl")) return host_start_backend(HOST_BACKEND_SDL);
  if (env_is("KR_HOST", "wayland")) return host_start_backend(HOST_BACKEND_WAYLAND);
  if (env_is("KR_HOST", "web")) return host_start_backend(HOST_BACKEND_WEB);
  if (kWin32Build || env_is("KR_HOST", "win32")) return host_start_backend(HOST_BACKEND_WIN32);
#ifdef __EMSCRIPTEN__
  // In a page the page is the window system.
  return host_start_backend(HOST_BACKEND_WEB);
#else
  return start_real_windows();
#endif
}

host_backend host_start_backend(host_backend which) {
  core_services& s = svc();
  if (s.ops) return s.kind;
  start_ms();
  fonts_use_shipped();
  // The sdl backend overlaps its own start with it.
  if (which == HOST_BACKEND_HEADLESS) fonts_warm_up();
  const backend_ops* ops = nullptr;
#ifdef __EMSCRIPTEN__
  if (which == HOST_BACKEND_WEB) ops = &web_backend();
#endif
#if KR_HOST_SDL
  if (which == HOST_BACKEND_SDL) ops = &sdl_backend();
#endif
#if KR_HOST_WIN32
  if (which == HOST_BACKEND_WIN32) ops = &win32_backend();
#endif
#ifdef KR_HAVE_WAYLAND
  if (which == HOST_BACKEND_WAYLAND) ops = &wayland_backend();
#endif
  if (which == HOST_BACKEND_HEADLESS) {
    ops = &headless_backend();
    headless().screen_w = s.screen_w;
    headless().screen_h = s.screen_h;
  }
  if (!ops || !ops->start()) return HOST_BACKEND_NONE;
  s.ops = ops;
  s.kind = which;
  if (which == HOST_BACKEND_HEADLESS) {
    if (const char* script = std::getenv("KR_HOST_SCRIPT"); script && *script)
      if (!host_replay_script(script)) std::fprintf(stderr, "host: input script %s not used\n", script);
  }
  return which;
}

void host_stop() {
  core_services& s = svc();
  if (!s.ops) return;
  // The font helpers end with the host, before the program's exit: an exit
  // handler that waits for them runs while the C runtime holds its exit
  // lock, and a helper that needs that lock would then wait for ever.
  fonts_warm_up_done();
  windows_shutdown();
  script_clear();
  host_record_stop();
  s.ops->sound_stop();
  s.ops->stop();
  s.ops = nullptr;
  s.kind = HOST_BACKEND_NONE;
  s.clipboard_copy.clear();
  headless_state& h = headless();
  h.idle = nullptr;
  h.idle_ctx = nullptr;
  h.beeps = 0;
  h.sounds = 0;
  h.sound.clear();
  h.launched.clear();
  h.clipboard.clear();
  h.has_clipboard = false;
  os_reap();
}

host_backend host_current_backend() { return svc().kind; }

int host_metric(host_metric_id id) {
  const backend_ops* b = backend();
  return b ? b->metric(id) : 0;
}

void host_set_scale(int n) {
  if (n >= 0 && n <= HOST_SCALE_MAX) svc().scale = n;
}

int host_display_scale(int width, int height, float dpi) {
  // Written as a negation so that NaN also falls back to 96.
  if (!(dpi >= 1)) dpi = 96;
  // The limit applies before the cast, so a huge dpi cannot overflow the int. Fractions are
  // dropped: 144 dpi gives 1. At 192 dpi, 3840x2160 keeps 2, but 1920x1080 would be left with
  // 960x540, under 600 high, and drops to 1.
  int n = int(std::min(dpi / 96.0f, float(HOST_SCALE_MAX)));
  while (n > 1 && (width / n < 800 || height / n < 600)) n--;
  return std::max(n, 1);
}

void host_headless_set_screen(int width, int height) {
  if (width < 1 || height < 1 || width > 32768 || height > 32768) return;
  svc().screen_w = width;
  svc().screen_h = height;
}

// ---------------------------------------------------------------------------
// Services

int host_clipboard_set(const char* text) {
  const backend_ops* b = backend();
  if (!b || !text) return 0;
  return b->clipboard_set(text) ? 1 : 0;
}

int host_clipboard_has_text() {
  const backend_ops* b = backend();
  std::string t;
  return b && b->clipboard_get(t) ? 1 : 0;
}

const char* host_clipboard_get() {
  const backend_ops* b = backend();
  if (!b || !b->clipboard_get(svc().clipboard_copy)) return nullptr;
  return svc().clipboard_copy.c_str();
}

void host_beep() {
  if (svc().muted) return;
  if (const backend_ops* b = backend()) b->beep();
}

void host_sleep(uint32_t ms) {
  if (const backend_ops* b = backend()) {
    b->sleep(ms);
    time_note("sleep");
    return;
  }
  os_sleep_ms(ms);
}

uint32_t host_tick() { return tick_now(); }

int host_launch(const char* command_line) {
  if (!command_line) return 0;
  std::vector<std::string> args = split_command(command_line);
  if (args.empty()) return 0;
  if (backend_kind() == HOST_BACKEND_HEADLESS) {
    // No display to show a program on: remember what would have started.
    headless().launched = join_command(args);
    return 1;
  }
  return spawn(args);
}

// The file is read and parsed before mute or a missing backend is looked at, so 0 means an
// unusable file and a muted call still returns 1. A null path stops the current sound.
int host_sound_play(const char* path, uint32_t) {
  const backend_ops* b = backend();
  if (!path) {
    host_sound_stop();
    return 1;
  }
  time_note("sound %s", path);
  std::ifstream f(path, std::ios::binary);
  if (!f) return 0;
  std::vector<uint8_t> bytes;
  char buf[65536];
  while (f) {
    f.read(buf, sizeof buf);
    // gcount covers the short last read, which also ends the loop.
    bytes.insert(bytes.end(), buf, buf + f.gcount());
    if (bytes.size() > kMaxWavBytes) return 0;
  }
  wav_data w;
  if (!wav_parse(bytes.data(), bytes.size(), w)) return 0;
  if (!b || svc().muted) return 1;
  b->sound_play(w);
  if (backend_kind() == HOST_BACKEND_HEADLESS) {
    headless().sound = path;
    headless().sounds++;
  }
  return 1;
}

// Affects later sounds and beeps only; one already playing goes on.
void host_sound_mute(int on) { svc().muted = on != 0; }

int host_sound_muted() { return svc().muted ? 1 : 0; }

void host_sound_stop() {
  if (const backend_ops* b = backend()) b->sound_stop();
  headless().sound.clear();
}

int host_help_open(const char* help_file, const char* keyword) {
  if (!help_file) return 0;
  std::string file = help_file;
  for (char& c : file)
    if (c == '\\') c = '/';
  if (const backend_ops* b = backend(); b && b->help_open) return b->help_open(file.c_str(), keyword) ? 1 : 0;
  std::string viewer = "krhelp";
  // The viewer beside the program is preferred to one on the path.
  if (std::string dir = os_program_path(); !dir.empty()) {
    dir.erase(dir.find_last_of(os_separator()) + 1);
    os_file_info beside;
    for (const char* name : {"krhelp", "krhelp.exe"})
      if (os_stat((dir + name).c_str(), &beside) && beside.runnable) {
        viewer = dir + name;
        break;
      }
  }
  std::vector<std::string> args{viewer, file, keyword ? keyword : ""};
  // The viewer is shown at the program's scale.
  std::vector<std::string> env;
  if (scale_setting() > 0) env.push_back("KR_SCALE=" + std::to_string(scale_setting()));
  if (backend_kind() == HOST_BACKEND_HEADLESS) {
    headless().launched = join_command(env) + (env.empty() ? "" : " ") + join_command(args);
    return 1;
  }
  return spawn(args, env);
}

int host_headless_beeps() { return headless().beeps; }
int host_headless_sounds() { return headless().sounds; }
const char* host_headless_sound() { return headless().sound.c_str(); }
const char* host_headless_launched() { return headless().launched.c_str(); }

void host_headless_set_idle(host_idle_fn fn, void* ctx) {
  headless().idle = fn;
  // Clearing the function drops its context too. host_stop clears both, so set them again after a
  // restart.
  headless().idle_ctx = fn ? ctx : nullptr;
}
