// The sdl backend: each host window is an SDL2 window showing its
// framebuffer; SDL events become messages; sound goes to SDL audio.
#include "host_private.h"
#include "sdl_library.h"
#include "x_errors.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <pthread.h>
#include <sys/mman.h>

namespace hostimpl {

namespace {

// Where the framebuffer sits in an SDL window: each pixel a block of
// scale x scale, the top-left one at (x, y).
struct view {
  int scale = 1, x = 0, y = 0;
  bool operator==(const view&) const = default;
};

// What a window's surface shows: the framebuffer as of the last present,
// in that view. A present then sends only what drawing changed since.
struct shown_state {
  SDL_Surface* surface = nullptr;
  int w = 0, h = 0;
  view v;
  bool stale = true;  // surface new, or its window lost its contents
};

struct sdl_state {
  std::unordered_map<uint32_t, host_window> by_id;  // SDL window id -> window
  std::unordered_map<uint32_t, shown_state> shown;  // SDL window id -> its surface
  SDL_AudioDeviceID sound = 0;
  SDL_AudioSpec sound_spec{};
  bool audio_tried = false;  // audio starts with the first sound
  bool audio = false;
  int scale = 1;  // every window shown this many times larger
  // On X11 a window's content is the server's to lose until its first
  // Expose: presents wait for it (see present). By SDL window id, the time
  // it was shown.
  bool x11 = false;
  std::unordered_map<uint32_t, uint32_t> unexposed;
  // Exposes already queued when a whole present went out, which that
  // present has answered: they ask for nothing more.
  std::unordered_map<uint32_t, int> answered;
  std::unordered_map<uint32_t, bool> centred;  // SDL window id -> centred by its real frame
};

sdl_state& st() {
  static sdl_state s;
  return s;
}

SDL_Window* sdl_of(window_obj& w) { return static_cast<SDL_Window*>(w.backend); }

// A window's first present writes all of its surface, whose memory (shared
// with the X server) is new: each page faults on its first write, which
// takes longer than the copy itself. When a window is shown, a helper has
// the kernel make those pages ready (MADV_POPULATE_WRITE, which leaves what
// they hold alone) while the program paints. It is waited for before
// anything may give the surface back: a present, a window's end, full
// screen, the backend's stop. Kernels without it refuse the advice, and the
// pages fault as before.
class surface_pages {
 public:
  static constexpr size_t kLeast = 256 * 1024;  // below this a thread costs more

  void ready(const SDL_Surface* s) {
    wait();
    if (!s || !s->pixels || s->h < 1) return;
    const uintptr_t page = 4096;
    uintptr_t from = reinterpret_cast<uintptr_t>(s->pixels) & ~(page - 1);
    uintptr_t to = reinterpret_cast<uintptr_t>(s->pixels) + size_t(s->pitch) * size_t(s->h);
    if (to - from < kLeast) return;
    if (!fork_handled_) {
      fork_handled_ = true;
      pthread_atfork(nullptr, nullptr, [] { pages().forget(); });
    }
    try {
      helper_ = std::thread([from, to] {
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
      });
    } catch (const std::system_error&) {
      // No thread: the pages fault on the first write.
    }
  }
  void wait() {
    if (helper_.joinable()) helper_.join();
  }
  ~surface_pages() { wait(); }
  static surface_pages& pages() {
    static surface_pages p;
    return p;
  }

 private:
  // In a child made by fork the helper is not there.
  void forget() {
    if (helper_.joinable()) new (&helper_) std::thread();  // no thread to join or detach
  }
  std::thread helper_;
  bool fork_handled_ = false;
};

surface_pages& pages() { return surface_pages::pages(); }

host_window window_for(uint32_t id) {
  auto it = st().by_id.find(id);
  return it == st().by_id.end() ? host_window{} : it->second;
}

// ---------------------------------------------------------------------------
// Scale and full screen. The program sees unscaled pixels only; SDL windows
// are n times larger, or in full screen the largest whole multiple that fits,
// centred on black.

// The scale asked for, else the one that suits the display.
int choose_scale() {
  if (int asked = scale_setting(); asked > 0) return asked;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
  float ddpi = 0;
  if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) != 0) ddpi = 96;
  return host_display_scale(mode.w, mode.h, ddpi);
}

bool full_screen(SDL_Window* sw) {
  return sw && (SDL_GetWindowFlags(sw) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Where the framebuffer sits in an SDL window of width x height.
view view_of(SDL_Window* sw, const window_obj& w, int width, int height) {
  if (!full_screen(sw) || w.fb.w < 1 || w.fb.h < 1) return view{st().scale, 0, 0};
  int n = std::max(1, std::min(width / w.fb.w, height / w.fb.h));
  return view{n, (width - w.fb.w * n) / 2, (height - w.fb.h * n) / 2};
}

bool scaled(SDL_Window* sw) { return st().scale != 1 || full_screen(sw); }

// A mouse position in an SDL window as a client position of the window.
intptr_t client_xy(host_window h, int x, int y) {
  window_obj* w = win(h);
  SDL_Window* sw = w ? static_cast<SDL_Window*>(w->backend) : nullptr;
  if (!sw || !scaled(sw)) return pack_xy(x, y);
  int width = 0, height = 0;
  SDL_GetWindowSize(sw, &width, &height);
  view v = view_of(sw, *w, width, height);
  auto down = [](int a, int n) { return a >= 0 ? a / n : -((-a + n - 1) / n); };
  return pack_xy(down(x - v.x, v.scale), down(y - v.y, v.scale));
}

// A size change of a scaled SDL window: the client size it means, taken;
// false when the window is not scaled and the size is the client size.
bool scaled_size_changed(window_obj& w, host_window h, int width, int height) {
  SDL_Window* sw = static_cast<SDL_Window*>(w.backend);
  if (!scaled(sw)) return false;
  // Shown at another size, the picture goes out whole (present sees the
  // new surface); the size it is shown at already asks for nothing.
  auto it = st().shown.find(SDL_GetWindowID(sw));
  if (it == st().shown.end() || it->second.w != width || it->second.h != height) window_damage_all(w);
  if (!full_screen(sw)) window_resized(w, h, std::max(1, width / st().scale), std::max(1, height / st().scale));
  return true;
}

// F11: full screen on the window's display and back.
void toggle_full_screen(host_window h) {
  window_obj* w = win(h);
  SDL_Window* sw = w ? static_cast<SDL_Window*>(w->backend) : nullptr;
  if (!sw) return;
  pages().wait();
  SDL_SetWindowFullscreen(sw, full_screen(sw) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window_damage_all(*w);
}

// The class name (host_set_class_name) goes through the environment, where
// SDL looks for it when its video starts; programs this one starts inherit it.
void apply_class_name() {
  const char* name = host_class_name();
  if (!name[0]) return;
  setenv("SDL_VIDEO_X11_WMCLASS", name, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", name, 0);
}

// Starts the font helpers (fonts_warm_up): fontconfig loads and the fonts
// asked for ahead are made while SDL's video starts and the program makes
// its first window. They start after SDL's events: without a session bus,
// those make libdbus start a program to look for one, and that fork would
// wait for the helpers' step under way (the configuration's loading).
//
// Keys reach the host as key events and become characters through its own
// keyboard table; the input method's composed text is never read. So Xlib
// is spared its compose table, which it parses at every start (half a
// megabyte under UTF-8 locales), unless the user names one. The variable
// is set before the helpers start and removed once they have ended (at the
// first font, say), so that no thread reads the environment while it
// changes; a program started waits for the helpers, and a forked child
// removes it at once, so none inherits it.
void start_font_helpers() {
  // Only for X11: on SDL's other drivers xkbcommon reads the variable too,
  // and complains of an empty table.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  bool skip_compose = !std::getenv("XCOMPOSEFILE") && (!driver || std::strcmp(driver, "x11") == 0);
  if (skip_compose) setenv("XCOMPOSEFILE", "/dev/null", 1);
  fonts_warm_up();
  if (skip_compose) after_fonts_warm_up([] { unsetenv("XCOMPOSEFILE"); });
}

bool init_video() {
  bool ok = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  time_note("phase sdl-events");
  if (ok) {
    start_font_helpers();
    catch_x_errors();
    ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    time_note("phase sdl-video");
  }
  if (!ok) SDL_Quit();
  return ok;
}

bool start() {
  apply_class_name();
  if (!sdl_library_load()) return false;
  time_note("phase sdl-loaded");
  // Window surfaces are shown through the window system's own image
  // transfer: the OpenGL path SDL prefers costs a GL driver in memory and
  // milliseconds per present. KR_SDL_ACCEL=1 asks for it all the same.
  const char* accel = SDL_getenv("KR_SDL_ACCEL");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, accel && std::strcmp(accel, "1") == 0 ? "1" : "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Like the windows the toolkit was made for, a window does not capture the
  // mouse: a release outside it is not seen.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  // Wayland has a backend of its own (SDL's shows no window without
  // OpenGL): SDL reaches X11 only, unless someone names a driver.
  if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (!init_video()) return false;
  // SDL falls back to drivers that show nothing; without a display there is
  // no window system, unless someone asked for such a driver by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  // SDL's Wayland driver draws frames with libdecor, whose plugin keeps fontconfig's caches.
  if (driver && std::strcmp(driver, "wayland") == 0) fonts_share_fontconfig();
  bool invisible = !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                   std::strcmp(driver, "evdev") == 0;
  if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_Quit();
    return false;
  }
  SDL_StopTextInput();
  st().x11 = driver && std::strcmp(driver, "x11") == 0;
  st().scale = choose_scale();
  return true;
}

void stop() {
  pages().wait();
  if (st().sound) SDL_CloseAudioDevice(st().sound);
  st() = sdl_state{};
  SDL_Quit();
}

int metric(host_metric_id id) {
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    mode.w = 1024;
    mode.h = 768;
  }
  float hdpi = 0, vdpi = 0;
  if (SDL_GetDisplayDPI(0, nullptr, &hdpi, &vdpi) != 0 || hdpi < 1 || vdpi < 1) hdpi = vdpi = 96;
  switch (id) {
    case HOST_METRIC_SCREEN_W: return mode.w / st().scale;
    case HOST_METRIC_SCREEN_H: return mode.h / st().scale;
    case HOST_METRIC_SCREEN_W_MM: return int(std::lround(mode.w * 25.4 / hdpi));
    case HOST_METRIC_SCREEN_H_MM: return int(std::lround(mode.h * 25.4 / vdpi));
    case HOST_METRIC_FRAME_X:
    case HOST_METRIC_FRAME_Y: return 4;
    case HOST_METRIC_BORDER_X:
    case HOST_METRIC_BORDER_Y: return 1;
    case HOST_METRIC_CAPTION: return 20;
  }
  return 0;
}

// The program's icon (host_set_icon) on an SDL window; SDL's own otherwise.
void apply_icon(SDL_Window* sw) {
  const icon_picture& icon = window_icon();
  if (!sw || icon.argb.empty()) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.argb.data()), icon.w, icon.h, 32,
                                                      icon.w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  SDL_SetWindowIcon(sw, s);
  SDL_FreeSurface(s);
}

// A window that belongs to another (host_window_set_owner) is shown as its
// dialog: on X11 transient for it, so the window manager keeps it in front.
// Both windows' surfaces are made first: making one may re-create the
// window underneath (for an accelerated surface), which drops the hint.
void apply_owner(window_obj& w) {
  window_obj* owner = win(w.owner);
  SDL_Window* sw = sdl_of(w);
  SDL_Window* so = owner ? sdl_of(*owner) : nullptr;
  if (!sw || !so) return;
  SDL_GetWindowSurface(so);
  SDL_GetWindowSurface(sw);
  SDL_SetWindowModalFor(sw, so);
}

void window_created(window_obj& w, host_window h) {
  uint32_t flags = SDL_WINDOW_HIDDEN;
  if (w.style & HOST_STYLE_FRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (!(w.style & HOST_STYLE_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  if (w.style & HOST_STYLE_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  const int n = st().scale;
  // A dialog is typed as one for the X11 window manager, which then gives
  // it no minimise or maximise box (SDL 2.0.22 and later; older ones ignore it).
  const bool dialog = w.style & HOST_STYLE_DIALOG;
  if (dialog) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
  SDL_Window* sw = SDL_CreateWindow(w.title.c_str(), w.client.x * n, w.client.y * n, w.client.w * n,
                                    w.client.h * n, flags);
  if (dialog) SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "");
  w.backend = sw;
  if (sw) st().by_id[SDL_GetWindowID(sw)] = h;
  apply_icon(sw);
}

void window_destroyed(window_obj& w) {
  pages().wait();
  if (SDL_Window* sw = sdl_of(w)) {
    st().by_id.erase(SDL_GetWindowID(sw));
    st().shown.erase(SDL_GetWindowID(sw));
    st().unexposed.erase(SDL_GetWindowID(sw));
    st().answered.erase(SDL_GetWindowID(sw));
    st().centred.erase(SDL_GetWindowID(sw));
    SDL_DestroyWindow(sw);
  }
  w.backend = nullptr;
}

// Where rows y0 .. y1 - 1 of the framebuffer and the surface, which shows
// it in view v, differ within columns bx .. bx + bw - 1: columns *x0 .. *x1
// - 1 of rows *r0 .. *r1 - 1; false when they are equal there. Scaled, each
// block's first pixel stands for it.
bool band_changes(const picture& fb, const SDL_Surface* s, const view& v, int bx, int bw, int y0, int y1, int* x0,
                  int* x1, int* r0, int* r1) {
  const int n = v.scale;
  int lo = bx + bw, hi = bx;
  *r0 = -1;
  for (int y = y0; y < y1; y++) {
    const uint32_t* a = fb.mem.data() + size_t(y) * size_t(fb.stride / 4);
    const uint32_t* b = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                          size_t(v.y + y * n) * size_t(s->pitch)) + v.x;
    auto same = [&](int x) { return a[x] == b[size_t(x) * size_t(n)]; };
    if (n == 1 ? std::memcmp(a + bx, b + bx, size_t(bw) * 4) == 0 : [&] {
          for (int x = bx; x < bx + bw; x++)
            if (!same(x)) return false;
          return true;
        }())
      continue;
    int l = bx, r = bx + bw;
    while (same(l)) l++;
    while (same(r - 1)) r--;
    lo = std::min(lo, l);
    hi = std::max(hi, r);
    if (*r0 < 0) *r0 = y;
    *r1 = y + 1;
  }
  *x0 = lo;
  *x1 = hi;
  return *r0 >= 0;
}

// The parts of box where the framebuffer differs from a surface of its own
// format that shows it in view v, as a few rectangles: one per band of rows, neighbouring bands
// with overlapping columns merged.
std::vector<host_rect> changed_rects(const picture& fb, const SDL_Surface* s, const view& v, const host_rect& box) {
  constexpr int kBand = 16;
  std::vector<host_rect> out;
  for (int y = box.y; y < box.y + box.h; y += kBand) {
    int x0, x1, r0, r1;
    if (!band_changes(fb, s, v, box.x, box.w, y, std::min(box.y + box.h, y + kBand), &x0, &x1, &r0, &r1)) continue;
    host_rect r{x0, r0, x1 - x0, r1 - r0};
    if (!out.empty()) {
      host_rect& last = out.back();
      if (r.y - (last.y + last.h) < kBand && x0 < last.x + last.w && last.x < x1) {
        int left = std::min(last.x, x0), right = std::max(last.x + last.w, x1);
        last = host_rect{left, last.y, right - left, r.y + r.h - last.y};
        continue;
      }
    }
    out.push_back(r);
  }
  return out;
}

// Puts rectangle r of the framebuffer on the surface in view v, each pixel
// as a block of v.scale x v.scale; the surface is locked when it must be.
void put_rect(const picture& fb, SDL_Surface* s, const view& v, const host_rect& r, std::vector<uint32_t>& wide) {
  const int n = v.scale, bytes = s->format->BytesPerPixel;
  uint8_t* first = static_cast<uint8_t*>(s->pixels) + size_t(v.y + r.y * n) * size_t(s->pitch) +
                   size_t(v.x + r.x * n) * size_t(bytes);
  const uint32_t* src = fb.mem.data() + size_t(r.y) * size_t(fb.stride / 4) + r.x;
  if (n == 1) {
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, src, fb.stride, s->format->format, first, s->pitch);
    return;
  }
  wide.resize(size_t(r.w) * size_t(n));
  for (int y = 0; y < r.h; y++, src += fb.stride / 4, first += size_t(n) * size_t(s->pitch)) {
    for (int x = 0; x < r.w; x++) std::fill_n(wide.begin() + ptrdiff_t(x) * n, n, src[x]);
    SDL_ConvertPixels(r.w * n, 1, SDL_PIXELFORMAT_RGB888, wide.data(), r.w * n * 4, s->format->format, first,
                      s->pitch);
    for (int k = 1; k < n; k++) std::memcpy(first + size_t(k) * size_t(s->pitch), first, size_t(r.w * n * bytes));
  }
}

// KR_SDL_CHECK_PRESENT=1: after every present, the whole surface is
// compared with the framebuffer it should show, and a pixel that differs is
// reported on stderr as "kr-present-mismatch X Y" (framebuffer
// coordinates). For tests: it costs a pass over the window per present.
bool check_presents() {
  static const bool on = [] {
    const char* v = SDL_getenv("KR_SDL_CHECK_PRESENT");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

void check_shown(const picture& fb, SDL_Surface* s, const view& v, const host_rect& room) {
  if (s->format->format != SDL_PIXELFORMAT_RGB888) return;
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const int n = v.scale;
  bool found = false;
  for (int y = 0; y < room.h * n && !found; y++) {
    const uint32_t* shown = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                              size_t(v.y + y) * size_t(s->pitch)) + v.x;
    const uint32_t* want = fb.mem.data() + size_t(y / n) * size_t(fb.stride / 4);
    for (int x = 0; x < room.w * n; x++)
      if ((shown[x] & 0xFFFFFF) != (want[x / n] & 0xFFFFFF)) {
        std::fprintf(stderr, "kr-present-mismatch %d %d\n", x / n, y / n);
        found = true;
        break;
      }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// The next present sends the whole framebuffer again.
void show_all_again(SDL_Window* sw) {
  auto it = st().shown.find(SDL_GetWindowID(sw));
  if (it != st().shown.end()) it->second.stale = true;
}

// How long a shown window waits for its first Expose before it is presented
// all the same.
constexpr uint32_t kExposeWait = 200;  // ms

// The Expose events of window id that the window system has sent so far and
// that are not yet handled.
int queued_exposes(uint32_t id) {
  SDL_PumpEvents();
  SDL_Event queued[64];
  const int n = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  int exposes = 0;
  for (int i = 0; i < n; i++)
    exposes += queued[i].window.windowID == id && queued[i].window.event == SDL_WINDOWEVENT_EXPOSED;
  return exposes;
}

// Shows the framebuffer's changes since the last present: only the
// rectangles drawing recorded, scaled to the view; everything when the
// surface or the view is new, or the window lost what it showed. Damage
// too scattered to keep apart is compared with what the surface holds, so
// that only what differs goes out.
//
// On X11 a window just shown is not presented until its first Expose has
// come (or kExposeWait has passed): what is sent before may be lost, and
// the Expose would send it all again. A whole present answers the Exposes
// already queued, which then ask for nothing more, so that a start shows
// its first frame once.
void present(window_obj& w) {
  SDL_Window* sw = sdl_of(w);
  if (!sw) return;
  const uint32_t id = SDL_GetWindowID(sw);
  int exposes = -1;  // queued, when counted
  if (auto u = st().unexposed.find(id); u != st().unexposed.end()) {
    exposes = queued_exposes(id);
    if (exposes == 0 && SDL_GetTicks() - u->second < kExposeWait) {
      show_all_again(sw);  // drawing so far goes out whole with the first present
      return;
    }
    st().unexposed.erase(u);
  }
  pages().wait();
  SDL_Surface* s = SDL_GetWindowSurface(sw);
  if (!s) {
    static bool said = false;
    const char* why = SDL_GetError();
    if (!said) std::fprintf(stderr, "host: a window cannot be shown: SDL gives it no surface%s%s\n", *why ? ": " : "", why);
    said = true;
    return;
  }
  shown_state& shown = st().shown[id];
  const view v = view_of(sw, w, s->w, s->h);
  const int n = v.scale;
  // The part of the framebuffer the surface has room for.
  const host_rect room{0, 0, std::min(w.fb.w, (s->w - v.x) / n), std::min(w.fb.h, (s->h - v.y) / n)};
  const bool whole = shown.stale || w.damage_all || shown.surface != s || shown.w != s->w || shown.h != s->h ||
                     !(shown.v == v);
  std::vector<host_rect> rects;
  // Damage too scattered to keep apart, or a quarter of the window or more
  // (a screen drawn again, often as it was), is compared with the surface.
  int64_t damaged = 0;
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  for (const host_rect& r : w.damage) {
    damaged += int64_t(r.w) * r.h;
    x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
  }
  const host_rect box = w.damage.empty() ? host_rect{} : host_rect{x0, y0, x1 - x0, y1 - y0};
  const bool compare = (w.damage_rough || damaged * 4 >= int64_t(room.w) * room.h) &&
                       s->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(s);
  if (whole) {
    rects.push_back(room);
  } else if (compare) {
    rects = changed_rects(window_pixels(w), s, v, rect_intersect(box, room));
  } else {
    for (const host_rect& r : w.damage)
      if (host_rect q = rect_intersect(r, room); !rect_empty(q)) rects.push_back(q);
  }
  if (whole && (room.w * n < s->w || room.h * n < s->h)) SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  std::vector<uint32_t> wide;
  std::vector<SDL_Rect> sent;
  for (const host_rect& r : rects) {
    if (rect_empty(r)) continue;
    put_rect(window_pixels(w), s, v, r, wide);
    sent.push_back(SDL_Rect{v.x + r.x * n, v.y + r.y * n, r.w * n, r.h * n});
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (whole && st().x11) st().answered[id] = exposes >= 0 ? exposes : queued_exposes(id);
  if (whole)
    SDL_UpdateWindowSurface(sw);
  else if (!sent.empty())
    SDL_UpdateWindowSurfaceRects(sw, sent.data(), int(sent.size()));
  shown = shown_state{s, s->w, s->h, v, false};
  if (check_presents()) check_shown(window_pixels(w), s, v, room);
  if (whole || !sent.empty()) time_note("present");
}

void window_shown(window_obj& w, bool shown) {
  SDL_Window* sw = sdl_of(w);
  if (!sw) return;
  if (shown) {
    pages().wait();
    apply_icon(sw);
    apply_owner(w);
    show_all_again(sw);
    if (st().x11) st().unexposed[SDL_GetWindowID(sw)] = SDL_GetTicks();
    SDL_ShowWindow(sw);
    SDL_RaiseWindow(sw);
    // The window system's first word on the shown window's size makes SDL
    // give it a new surface: taken now, before the surface's pages are made
    // ready, so that the first present writes the surface made ready.
    SDL_PumpEvents();
    // A surface not yet presented gets its pages made ready.
    auto it = st().shown.find(SDL_GetWindowID(sw));
    SDL_Surface* s = SDL_GetWindowSurface(sw);
    if (s && (it == st().shown.end() || it->second.surface != s)) pages().ready(s);
  } else {
    st().unexposed.erase(SDL_GetWindowID(sw));
    st().answered.erase(SDL_GetWindowID(sw));
    SDL_HideWindow(sw);
  }
}

void window_titled(window_obj& w) {
  if (SDL_Window* sw = sdl_of(w)) SDL_SetWindowTitle(sw, w.title.c_str());
}

void window_framed(window_obj& w) {
  SDL_Window* sw = sdl_of(w);
  if (!sw) return;
  if (full_screen(sw)) return;  // placed again when full screen ends
  const int n = st().scale;
  // A move waits for the window system to report it: a window already
  // where it should be is not moved.
  int cx = 0, cy = 0;
  SDL_GetWindowPosition(sw, &cx, &cy);
  if (cx != w.client.x * n || cy != w.client.y * n) {
    SDL_SetWindowPosition(sw, w.client.x * n, w.client.y * n);
    x_update_position_hint(sw);
  }
  int cw = 0, ch = 0;
  SDL_GetWindowSize(sw, &cw, &ch);
  if (cw != w.client.w * n || ch != w.client.h * n) SDL_SetWindowSize(sw, w.client.w * n, w.client.h * n);
}

uint32_t mods_of(uint16_t mod) {
  uint32_t k = 0;
  if (mod & KMOD_SHIFT) k |= HOST_MK_SHIFT;
  if (mod & KMOD_CTRL) k |= HOST_MK_CONTROL;
  if (mod & KMOD_ALT) k |= HOST_MK_ALT;
  return k;
}

// Shift, Control and Alt as of the key events handled so far. SDL's own
// modifier state already holds every event pumped since, which for a click
// queued behind its Shift press and release has lost the Shift.
uint32_t mods_so_far() { return current_keys() & (HOST_MK_SHIFT | HOST_MK_CONTROL | HOST_MK_ALT); }

uint32_t buttons_of(uint32_t state) {
  uint32_t k = 0;
  if (state & SDL_BUTTON_LMASK) k |= HOST_MK_LBUTTON;
  if (state & SDL_BUTTON_RMASK) k |= HOST_MK_RBUTTON;
  if (state & SDL_BUTTON_MMASK) k |= HOST_MK_MBUTTON;
  return k;
}

// SDL key to host key code; *ch gets the character for keys key_char does not know.
int host_key_of(SDL_Keycode sym, uint32_t* ch) {
  *ch = 0;
  if (sym >= SDLK_a && sym <= SDLK_z) return int('A' + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return int('0' + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return HOST_KEY_F1 + int(sym - SDLK_F1);
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
    *ch = uint32_t('1' + (sym - SDLK_KP_1));
    return 0x61 + int(sym - SDLK_KP_1);
  }
  switch (sym) {
    case SDLK_KP_0: *ch = '0'; return 0x60;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return HOST_KEY_ENTER;
    case SDLK_ESCAPE: return HOST_KEY_ESCAPE;
    case SDLK_BACKSPACE: return HOST_KEY_BACKSPACE;
    case SDLK_TAB: return HOST_KEY_TAB;
    case SDLK_SPACE: return HOST_KEY_SPACE;
    case SDLK_PAGEUP: return HOST_KEY_PAGEUP;
    case SDLK_PAGEDOWN: return HOST_KEY_PAGEDOWN;
    case SDLK_END: return HOST_KEY_END;
    case SDLK_HOME: return HOST_KEY_HOME;
    case SDLK_LEFT: return HOST_KEY_LEFT;
    case SDLK_UP: return HOST_KEY_UP;
    case SDLK_RIGHT: return HOST_KEY_RIGHT;
    case SDLK_DOWN: return HOST_KEY_DOWN;
    case SDLK_INSERT: return HOST_KEY_INSERT;
    case SDLK_DELETE: return HOST_KEY_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return HOST_KEY_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return HOST_KEY_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return HOST_KEY_ALT;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: break;
  }
  if (sym >= 0xA0 && sym <= 0xFF) {
    // A Latin-1 key of another layout: the key types its own character.
    *ch = uint32_t(sym);
    return 0xE5;
  }
  return 0;
}

// A centred window (HOST_STYLE_CENTRED) is placed by the frame the window
// manager really draws as soon as it says how thick that is, once: the
// frame metrics the program centred it with are only a guess.
void centre_by_real_frame(window_obj& w, SDL_Window* sw) {
  if (!(w.style & HOST_STYLE_CENTRED) || full_screen(sw)) return;
  bool& done = st().centred[SDL_GetWindowID(sw)];
  int top = 0, left = 0, bottom = 0, right = 0;
  if (done || SDL_GetWindowBordersSize(sw, &top, &left, &bottom, &right) != 0 || top + left + bottom + right == 0)
    return;
  done = true;
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
  int cw = 0, ch = 0;
  SDL_GetWindowSize(sw, &cw, &ch);
  int x = std::max(left, (mode.w - (cw + left + right)) / 2 + left);
  int y = std::max(top, (mode.h - (ch + top + bottom)) / 2 + top);
  SDL_SetWindowPosition(sw, x, y);
  x_update_position_hint(sw);
}

void handle_window_event(const SDL_WindowEvent& e) {
  host_window h = window_for(e.windowID);
  window_obj* w = win(h);
  if (!w) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      record_close(h);
      host_post_message(h, HOST_MSG_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (!scaled_size_changed(*w, h, e.data1, e.data2)) window_resized(*w, h, e.data1, e.data2);
      break;
    case SDL_WINDOWEVENT_MOVED: {
      if (full_screen(sdl_of(*w))) break;
      int64_t dx = int64_t(e.data1 / st().scale) - w->client.x, dy = int64_t(e.data2 / st().scale) - w->client.y;
      w->client.x = e.data1 / st().scale;
      w->client.y = e.data2 / st().scale;
      w->frame.x = sat32(w->frame.x + dx);
      w->frame.y = sat32(w->frame.y + dy);
      if (SDL_Window* sw = sdl_of(*w)) centre_by_real_frame(*w, sw);
      break;
    }
    case SDL_WINDOWEVENT_MINIMIZED: window_state(*w, h, HOST_SIZE_MINIMISED); break;
    case SDL_WINDOWEVENT_MAXIMIZED: window_state(*w, h, HOST_SIZE_MAXIMISED); break;
    case SDL_WINDOWEVENT_RESTORED: window_state(*w, h, HOST_SIZE_RESTORED); break;
    case SDL_WINDOWEVENT_EXPOSED: {
      st().unexposed.erase(e.windowID);
      SDL_Window* sw = sdl_of(*w);
      if (sw) centre_by_real_frame(*w, sw);
      // An Expose that came before the last whole present is answered.
      if (auto a = st().answered.find(e.windowID); a != st().answered.end() && a->second > 0) {
        a->second--;
        break;
      }
      if (sw) show_all_again(sw);
      window_damage_all(*w);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      set_active(h);
      host_post_message(h, HOST_MSG_SETFOCUS, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST: host_post_message(h, HOST_MSG_KILLFOCUS, 0, 0); break;
    default: break;
  }
}

void handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: handle_window_event(e.window); break;
    case SDL_MOUSEMOTION: {
      host_window h = window_for(e.motion.windowID);
      if (!win(h)) break;
      uint32_t k = buttons_of(e.motion.state) | mods_so_far();
      set_input_keys(k);
      queue_input(h, HOST_MSG_MOUSEMOVE, k & 0x1F, client_xy(h, e.motion.x, e.motion.y), 0);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      host_window h = window_for(e.button.windowID);
      if (!win(h)) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      uint32_t type;
      if (e.button.button == SDL_BUTTON_LEFT) type = down ? HOST_MSG_LBUTTONDOWN : HOST_MSG_LBUTTONUP;
      else if (e.button.button == SDL_BUTTON_RIGHT) type = down ? HOST_MSG_RBUTTONDOWN : HOST_MSG_RBUTTONUP;
      else if (e.button.button == SDL_BUTTON_MIDDLE) type = down ? HOST_MSG_MBUTTONDOWN : HOST_MSG_MBUTTONUP;
      else break;
      // The buttons as of this event: like the modifiers, SDL's own state
      // already holds every event pumped since.
      uint32_t bit = type == HOST_MSG_LBUTTONDOWN || type == HOST_MSG_LBUTTONUP   ? HOST_MK_LBUTTON
                     : type == HOST_MSG_RBUTTONDOWN || type == HOST_MSG_RBUTTONUP ? HOST_MK_RBUTTON
                                                                                  : HOST_MK_MBUTTON;
      uint32_t held = current_keys() & (HOST_MK_LBUTTON | HOST_MK_RBUTTON | HOST_MK_MBUTTON);
      held = down ? (held | bit) : (held & ~bit);
      uint32_t k = held | mods_so_far();
      set_input_keys(k);
      queue_input(h, type, k & 0x1F, client_xy(h, e.button.x, e.button.y), 0);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      host_window h = window_for(e.key.windowID);
      if (!win(h)) h = host_active_window();
      if (!win(h)) break;
      if (e.key.keysym.sym == SDLK_F11) {
        if (e.type == SDL_KEYDOWN && !e.key.repeat) toggle_full_screen(h);
        break;
      }
      uint32_t extra = 0;
      int key = host_key_of(e.key.keysym.sym, &extra);
      if (key == 0) break;
      uint16_t mod = e.key.keysym.mod;
      uint32_t k = (current_keys() & 0x13) | mods_of(mod);
      set_input_keys(k);
      bool down = e.type == SDL_KEYDOWN, alt = k & HOST_MK_ALT;
      uint32_t ch = 0;
      if (down) {
        uint32_t typing = k;
        if ((mod & KMOD_CAPS) && key >= 'A' && key <= 'Z') typing ^= HOST_MK_SHIFT;
        ch = extra ? extra : key_char(key, typing);
      }
      uint32_t type = down ? (alt ? HOST_MSG_SYSKEYDOWN : HOST_MSG_KEYDOWN) : (alt ? HOST_MSG_SYSKEYUP : HOST_MSG_KEYUP);
      queue_input(h, type, uintptr_t(key), down ? intptr_t(1) : 0, ch);
      break;
    }
    case SDL_QUIT:
      // The session or the terminal asks the program to end.
      for (host_window h : window_order()) host_post_message(h, HOST_MSG_ENDSESSION, 1, 0);
      break;
    default: break;
  }
}

// Takes SDL's events into the queue, waiting at most timeout_ms (-1: for
// ever) for the first; shows the windows that changed.
bool take_events(int timeout_ms) {
  SDL_Event e;
  bool got = false;
  // A window waiting for its first Expose waits no longer than kExposeWait.
  const uint32_t now = SDL_GetTicks();
  for (const auto& [id, since] : st().unexposed) {
    const int left = int(std::max<int64_t>(1, int64_t(since) + kExposeWait - now));
    if (timeout_ms < 0 || left < timeout_ms) timeout_ms = left;
  }
  if (timeout_ms < 0) {
    if (!SDL_WaitEvent(&e)) return false;
    handle(e);
    got = true;
  } else if (timeout_ms > 0 && SDL_WaitEventTimeout(&e, timeout_ms)) {
    handle(e);
    got = true;
  }
  while (SDL_PollEvent(&e)) {
    handle(e);
    got = true;
  }
  for (auto u = st().unexposed.begin(); u != st().unexposed.end();) {
    window_obj* w = win(window_for(u->first));
    if (SDL_GetTicks() - u->second < kExposeWait || !w) {
      ++u;
      continue;
    }
    u = st().unexposed.erase(u);
    window_damage_all(*w);  // no Expose came: shown all the same
  }
  for (host_window h : window_order()) {
    window_obj* w = win(h);
    if (w && w->visible && w->dirty) present_window(*w);
  }
  return got;
}

bool pump(int timeout_ms) {
  const bool forever = timeout_ms < 0;
  // An input script plays when the user's own input has all been taken.
  if (host_script_pending()) {
    if (take_events(0) || message_ready()) return true;
    if (script_step(false)) return true;
    int left = script_wait_left();
    if (left > 0 && (timeout_ms < 0 || left < timeout_ms)) timeout_ms = left;
  }
  return take_events(timeout_ms) || forever;
}

void sleep(uint32_t ms) {
  present_all();
  uint32_t end = SDL_GetTicks() + ms;
  for (;;) {
    int32_t left = int32_t(end - SDL_GetTicks());
    if (left <= 0) break;
    take_events(std::min(left, 10));
  }
}

bool open_sound(int rate, SDL_AudioFormat format, int channels) {
  sdl_state& s = st();
  if (!s.audio_tried) {
    // No audio device means silence, not failure.
    s.audio_tried = true;
    s.audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  if (!s.audio) return false;
  if (s.sound && s.sound_spec.freq == rate && s.sound_spec.format == format && s.sound_spec.channels == channels)
    return true;
  if (s.sound) SDL_CloseAudioDevice(s.sound);
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = format;
  want.channels = uint8_t(channels);
  want.samples = 1024;
  s.sound = SDL_OpenAudioDevice(nullptr, 0, &want, &s.sound_spec, 0);
  if (!s.sound) {
    s.audio = false;  // no device: stay silent from now on
    return false;
  }
  s.sound_spec = want;
  return true;
}

void sound_play(const wav_data& w) {
  if (!open_sound(w.rate, w.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB, w.channels)) return;
  SDL_ClearQueuedAudio(st().sound);
  SDL_QueueAudio(st().sound, w.samples.data(), uint32_t(w.samples.size()));
  SDL_PauseAudioDevice(st().sound, 0);
}

void sound_stop() {
  if (st().sound) SDL_ClearQueuedAudio(st().sound);
}

void beep() {
  // A short 880 Hz tone, faded at both ends.
  constexpr int rate = 22050, n = rate / 8;
  wav_data w;
  w.rate = rate;
  w.channels = 1;
  w.bits = 16;
  w.samples.resize(size_t(n) * 2);
  for (int i = 0; i < n; i++) {
    double env = std::min(1.0, std::min(i, n - i) / 300.0);
    int16_t v = int16_t(std::lround(std::sin(2 * M_PI * 880.0 * i / rate) * 9000 * env));
    w.samples[size_t(i) * 2] = uint8_t(v & 0xFF);
    w.samples[size_t(i) * 2 + 1] = uint8_t((v >> 8) & 0xFF);
  }
  sound_play(w);
}

bool clipboard_set(const char* text) { return SDL_SetClipboardText(text) == 0; }

bool clipboard_get(std::string& out) {
  if (!SDL_HasClipboardText()) return false;
  char* t = SDL_GetClipboardText();
  if (!t) return false;
  out = t;
  SDL_free(t);
  return true;
}

}  // namespace

const backend_ops& sdl_backend() {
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

