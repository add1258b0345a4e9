// What the files of host/ share: object records, the handle tables, the
// backend interface and the core's internal operations. Nobody outside host/
// includes this.
#pragma once

#include "headless.h"
#include "host.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hostimpl {

// ---------------------------------------------------------------------------
// Handle tables: kind in bits 28..31, generation in bits 20..27, slot + 1 in
// bits 0..19, so 0 is never a live handle and a reused slot does not answer
// to an old handle. Freed slots wait in line behind thousands of others
// before they are reused, so the 8-bit generation comes round again only
// after millions of deletions, not after 256.

enum kind : uint32_t {
  K_WINDOW = 1, K_DEVICE, K_PICTURE, K_BRUSH, K_PEN, K_FONT, K_REGION, K_PALETTE,
};

template <class T, uint32_t Kind>
class table {
 public:
  uint32_t add(std::unique_ptr<T> obj) {
    uint32_t i;
    if (free_.size() > kReuseAfter || (!free_.empty() && slots_.size() >= kMaxSlots)) {
      i = free_.front();
      free_.pop_front();
    } else {
      if (slots_.size() >= kMaxSlots) return 0;
      i = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    slots_[i].obj = std::move(obj);
    return (Kind << 28) | (uint32_t(slots_[i].gen) << 20) | (i + 1);
  }
  T* get(uint32_t h) const {
    if ((h >> 28) != Kind) return nullptr;
    uint32_t i = (h & 0xFFFFF);
    if (i == 0 || i > slots_.size()) return nullptr;
    const slot& s = slots_[i - 1];
    if (s.gen != ((h >> 20) & 0xFF)) return nullptr;
    return s.obj.get();
  }
  bool remove(uint32_t h) {
    if (!get(h)) return false;
    uint32_t i = (h & 0xFFFFF) - 1;
    slots_[i].obj.reset();
    slots_[i].gen++;
    free_.push_back(i);
    return true;
  }
  // Every live handle, in slot order.
  std::vector<uint32_t> handles() const {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < slots_.size(); i++)
      if (slots_[i].obj) out.push_back((Kind << 28) | (uint32_t(slots_[i].gen) << 20) | (i + 1));
    return out;
  }

 private:
  static constexpr size_t kMaxSlots = 0xFFFFE;
  static constexpr size_t kReuseAfter = 4096;
  struct slot {
    std::unique_ptr<T> obj;
    uint8_t gen = 0;
  };
  std::vector<slot> slots_;
  std::deque<uint32_t> free_;  // oldest first
};

template <class H>
constexpr uint32_t raw(H h) { return static_cast<uint32_t>(h); }

// ---------------------------------------------------------------------------
// Regions: disjoint rectangles in bands (rows top to bottom, each row's
// rectangles left to right, equal neighbouring rows merged).

struct region {
  std::vector<host_rect> rects;
};

bool rect_empty(const host_rect& r);
// A 64-bit sum brought back into the 32-bit coordinate range.
inline int32_t sat32(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }
host_rect rect_intersect(const host_rect& a, const host_rect& b);
region region_of(const host_rect& r);
region region_combine(const region& a, const region& b, int op);
void region_offset(region& r, int dx, int dy);
host_rect region_bounds(const region& r);
int region_kind(const region& r);
region* region_lookup(host_region h);

// ---------------------------------------------------------------------------
// Pictures, devices, objects

// Zero-filled words. A new picture costs no pass over its pixels and no
// page until it is drawn on: a small block comes from calloc, a large one
// (a window's framebuffer, say) as fresh pages the kernel gives zeroed, in a
// mapping of its own laid out for the kernel's huge pages, so that the
// first paint faults in a page or two instead of hundreds. Its size is set
// when it is made.
class pixel_store {
 public:
  pixel_store() = default;
  explicit pixel_store(size_t n);  // n zero words; throws std::bad_alloc without memory
  pixel_store(const pixel_store& o);
  pixel_store(pixel_store&& o) noexcept : p_(o.p_), n_(o.n_), mapped_(o.mapped_) {
    o.p_ = nullptr, o.n_ = 0, o.mapped_ = 0;
  }
  pixel_store& operator=(pixel_store o) noexcept {
    std::swap(p_, o.p_);
    std::swap(n_, o.n_);
    std::swap(mapped_, o.mapped_);
    return *this;
  }
  ~pixel_store();
  uint32_t* data() { return p_; }
  const uint32_t* data() const { return p_; }
  size_t size() const { return n_; }
  uint32_t& operator[](size_t i) { return p_[i]; }
  const uint32_t* begin() const { return p_; }
  const uint32_t* end() const { return p_ + n_; }

 private:
  uint32_t* p_ = nullptr;
  size_t n_ = 0;
  size_t mapped_ = 0;  // bytes of its own mapping; 0 when from calloc
};

struct picture {
  int w = 0, h = 0, bits = 32;
  int stride = 0;              // bytes per row
  pixel_store mem;             // 32-bit pixels, or one-bit rows packed as bytes; 0 is black
  int selected = 0;            // number of devices holding it
  uint8_t* row(int y) { return reinterpret_cast<uint8_t*>(mem.data()) + size_t(y) * stride; }
  uint32_t* row32(int y) { return mem.data() + size_t(y) * (stride / 4); }
};
bool picture_init(picture& p, int w, int h, int bits);

struct brush_obj { host_colour colour; };
struct pen_obj { host_colour colour; };
struct palette_obj { std::vector<host_colour> entries; };

enum device_kind { DEV_WINDOW, DEV_MEMORY };

struct device {
  device_kind kind = DEV_MEMORY;
  host_window window{};
  host_picture pic{};
  host_brush brush{};
  host_pen pen{};
  host_font font{};
  host_palette palette{};
  host_colour text = 0x000000, background = 0xFFFFFF;
  int mix = HOST_MIX_COPY;
  bool has_clip = false;
  region clip;
  bool has_sys = false;  // paint devices: limited to the update region
  region sys;
  std::vector<host_rect> clip_list;  // what clip_rects handed out last
};

struct window_obj {
  std::string cls;
  host_wndproc proc = nullptr;
  host_colour background = 0xFFFFFF;
  std::string title;
  uint32_t style = 0;
  host_rect frame{}, client{};
  // The framebuffer. A new window is white all over: until something reads
  // or draws its pixels (window_pixels), `fb_white` stands for that and the
  // zeroed memory is left untouched, so a window resized before it is first
  // painted never writes the pixels of its first size.
  picture fb;
  bool fb_white = false;
  bool visible = false, minimised = false, maximised = false;
  void* user = nullptr;
  region update;
  bool erase = false;
  bool dirty = false;  // framebuffer changed since it was last shown
  // Where it changed: a few rectangles of the framebuffer, each clipped to
  // it, that together cover every pixel drawing wrote since the last
  // present; or all of it. When there were too many to keep apart, `damage`
  // holds their bounding box and `damage_rough` is set.
  std::vector<host_rect> damage;
  bool damage_all = false, damage_rough = false;
  void* backend = nullptr;
  host_window owner{};  // the window this one belongs to, if any
};

// The program's window icon (host_set_icon); empty when none was given.
struct icon_picture {
  std::vector<uint32_t> argb;
  int w = 0, h = 0;
};
const icon_picture& window_icon();

// A window device, limited to `sys` (client coordinates) when given.
host_device device_new_window(host_window w, const region* sys);
void device_delete(host_device h);

// Lookups (null for bad handles).
window_obj* win(host_window h);
device* dev(host_device h);
picture* pic(host_picture h);
// The picture a device draws on (window framebuffer or selected picture).
picture* target(device& d);
// The rectangles a device may draw in: bounds ∩ update region ∩ clip. They
// live in the device until the next call for it.
const std::vector<host_rect>& clip_rects(device& d);
// Resolves palette-index colours with the device's palette.
host_colour resolve(const device& d, host_colour c);
// The colour of the device's brush / pen (stock white / black when gone).
host_colour brush_colour(const device& d);
host_colour pen_colour(const device& d);
// Records that drawing through a window device wrote pixels within r
// (client coordinates); nothing for memory devices.
void touch(device& d, const host_rect& r);
// Fills rects of a picture with a colour (no clip); used by erase and resize.
void picture_fill(picture& p, const host_rect& r, host_colour c);
// Whether transfers may use the processor's wide vector rows where it has
// them (the default); off, every transfer takes the plain rows. For tests.
void raster_allow_wide_rows(bool allow);

// One-bit pixels and the one-bit value of a colour (1 light, 0 dark).
inline int get_bit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void put_bit(uint8_t* row, int x, int v) {
  uint8_t m = uint8_t(0x80u >> (x & 7));
  if (v)
    row[x >> 3] |= m;
  else
    row[x >> 3] &= uint8_t(~m);
}
inline int mono_of(host_colour c) {
  unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Messages and windows (window.cpp)

void queue_post(const host_msg& m, bool front = false);
void queue_drop_window(host_window w);
// A mouse position as messages carry it: x low 16 bits, y high 16 bits.
inline intptr_t pack_xy(int x, int y) {
  return intptr_t((uint32_t(x) & 0xFFFF) | ((uint32_t(y) & 0xFFFF) << 16));
}
// Queues an input message stamped with the current input state.
void queue_input(host_window w, uint32_t type, uintptr_t wparam, intptr_t lparam, uint32_t ch);
// Whether a message (queued or paint) is ready to be taken.
bool message_ready();
uint32_t current_keys();          // modifier/button state for new messages
void set_input_keys(uint32_t k);  // set by backends and injection
void windows_shutdown();
// Changes a window's client size after the user resized it (backends).
void window_resized(window_obj& w, host_window h, int width, int height);
// Posts the size message of a minimise/restore/maximise.
void window_state(window_obj& w, host_window h, uintptr_t kind);
void set_active(host_window h);
// Records that pixels within r of a window's framebuffer changed.
void window_damage(window_obj& w, const host_rect& r);
// Records that the whole framebuffer must be shown again.
void window_damage_all(window_obj& w);
// The window's framebuffer with every pixel in place, for reading or drawing.
picture& window_pixels(window_obj& w);
// Shows a window's changes through the backend and forgets them.
void present_window(window_obj& w);
// Every window, in creation order.
std::vector<host_window> window_order();

// ---------------------------------------------------------------------------
// Backends

struct wav_data {
  int rate = 0, channels = 0, bits = 0;
  std::vector<uint8_t> samples;
};
bool wav_parse(const uint8_t* data, size_t size, wav_data& out);

struct backend_ops {
  bool (*start)();
  void (*stop)();
  int (*metric)(host_metric_id id);
  void (*window_created)(window_obj& w, host_window h);
  void (*window_destroyed)(window_obj& w);
  void (*window_shown)(window_obj& w, bool shown);
  void (*window_titled)(window_obj& w);
  void (*window_framed)(window_obj& w);
  void (*present)(window_obj& w);
  // Brings input into the queue; waits at most timeout_ms (-1: for ever)
  // for something to arrive. Returns whether anything was queued.
  bool (*pump)(int timeout_ms);
  void (*sleep)(uint32_t ms);
  void (*beep)();
  bool (*clipboard_set)(const char* text);
  bool (*clipboard_get)(std::string& out);
  void (*sound_play)(const wav_data& w);
  void (*sound_stop)();
  // Shows the help file at the keyword's topic itself; null when the help
  // viewer is a program of its own.
  bool (*help_open)(const char* file, const char* keyword);
};

const backend_ops& sdl_backend();
const backend_ops& win32_backend();
const backend_ops& headless_backend();
const backend_ops& web_backend();
const backend_ops& wayland_backend();  // where the build has Wayland (KR_HAVE_WAYLAND)
const backend_ops* backend();  // null when none runs
host_backend backend_kind();
// The window scale asked for with host_set_scale (0: chosen by the backend).
int scale_setting();

// Starts the font helpers (once per process): two threads that load the
// font configuration while the backend starts, then make the fonts asked
// for with host_font_prepare, and the stock font. The first font, a program
// started, the exit or fonts_warm_up_done waits for them to end; a fork
// waits for their steps under way, and the child makes its fonts itself.
void fonts_warm_up();
void fonts_warm_up_done();
// Points the font configuration at faces shipped beside the program where
// the platform's programs carry their own (Windows), unless the user named
// a configuration; nothing elsewhere. Before the first font is looked up.
void fonts_use_shipped();
// Another library in the process uses fontconfig as well (a window frame
// drawn with its fonts): fontconfig is then not given back at exit, while
// that library may still hold its caches.
void fonts_share_fontconfig();
// Runs `fn` once the helpers have ended: at once when none runs.
void after_fonts_warm_up(void (*fn)());
// Whether fonts_warm_up has run in this process, and how many fonts the
// helpers made that no host_font_create has taken yet (tests).
bool fonts_warm_up_started();
int fonts_prepared_left();
// The file of the face a font was made from ("" for no font), and the file
// fontconfig matches for such a font afresh, with nothing kept from the
// fonts made before.
std::string font_file(host_font f);
std::string font_file_matched(const char* face, int height, int weight, bool italic);

// Shows every visible window that changed (sdl presents; headless nothing).
void present_all();
uint32_t tick_now();
void advance_clock(uint32_t ms);  // headless virtual time
// Timing probe, off unless KR_HOST_TIMES=1: writes "kr-time MICROSECONDS
// EVENT" to stderr (monotonic clock) at the moments bench/bench_window
// measures: "present", "click X Y", "sound FILE", "sleep" (a sleep's end),
// the start's steps as "phase NAME" (sdl-loaded, sdl-events, sdl-video,
// fonts-configured, fonts-made, fonts-joined; win32-started, win32-window-made),
// and on win32 the process's
// "peak-working-set BYTES" at the exit (bench/bench_wine.sh).
bool time_probe_on();
void time_note(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Headless state shared with the script and injection code.
struct headless_state {
  int screen_w = 1024, screen_h = 768;
  host_idle_fn idle = nullptr;
  void* idle_ctx = nullptr;
  int beeps = 0;
  int sounds = 0;  // sound files started
  std::string sound, launched, clipboard;
  bool has_clipboard = false;
};
headless_state& headless();
// Runs script steps while the queue is empty; `may_wait` lets a script wait
// pass by advancing the clock. Returns whether a step queued something.
bool script_step(bool may_wait);
void script_clear();
// Milliseconds until a script's wait is over (0 when it is not waiting).
int script_wait_left();
// The name a script gives a host key ("a", "enter", "f11"); empty when none.
std::string script_key_name(int key);
// The recorder (record.cpp): writes one input message (mouse, key or close)
// to the recording when one runs.
void record_input(const host_msg& m);
void record_close(host_window w);
// The headless keyboard: key code and modifiers to the character typed.
uint32_t key_char(int key, uint32_t keys);

}  // namespace hostimpl
