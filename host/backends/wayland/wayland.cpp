// The wayland backend: each host window is a Wayland surface with an
// xdg-shell toplevel, showing its framebuffer through shared-memory buffers
// (no OpenGL); pointer and keyboard events become messages, keys through
// xkbcommon. Frames come from the compositor where it offers them
// (xdg-decoration), else from libdecor. Sound goes to SDL audio, opened
// with the first sound.
#include "host_private.h"
#include "backends/sdl/sdl_library.h"

#include <fractional-scale-v1-client-protocol.h>
#include <libdecor.h>
#include <viewporter-client-protocol.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostimpl {

namespace {

constexpr uint32_t kButtonLeft = 0x110, kButtonRight = 0x111, kButtonMiddle = 0x112;  // linux input codes
// While the compositor still reads one buffer, the next present can write another. free_buffer has
// to wait for a release only when every slot is busy.
constexpr int kMaxBuffers = 3;
// Used by map_window as the app id when host_class_name() is empty.
constexpr const char* kAppId = "kettlerain";

// Where the framebuffer sits in a window's buffer: each pixel a block of
// scale x scale buffer pixels, the top-left one at (x, y).
struct view {
  // The defaults are an unscaled picture at the top left corner. x and y are in buffer pixels and
  // become non-zero only in full screen, where view_of centres the picture.
  int scale = 1, x = 0, y = 0;
  bool operator==(const view&) const = default;
};

// One shared-memory buffer of a window. What drawing changed since it was
// last written waits in `pending` (framebuffer rectangles), so that a
// buffer taken again gets only what it has not seen.
struct shm_buffer {
  wl_buffer* buffer = nullptr;
  // The client's own mapping of the memory behind `buffer`. It outlives the file descriptor and is
  // unmapped in buffer_free, which needs `bytes` for that.
  uint32_t* pixels = nullptr;
  size_t bytes = 0;
  int w = 0, h = 0;
  // Set by present just before the buffer is attached, cleared by buffer_release. While it is true
  // the pixels must not be written and the buffer must not be remade for another size.
  bool busy = false;  // the compositor still reads it
  // Overrides `pending`: present then replaces the list with the whole visible area. It starts
  // true because a new buffer holds none of the picture.
  bool whole = true;  // everything must be written again
  // Grows with each present that used another buffer. Above 32 rectangles present gives up the
  // list and sets `whole`, which bounds both the memory and the work.
  std::vector<host_rect> pending;
};

// The backend's half of a window, held in window_obj::backend. Listeners and buffers keep its
// address as their user data, so it is allocated on the heap, is not moved, and is deleted only
// after its protocol objects are destroyed. While mapped it has either a libdecor frame or an
// xsurface with a toplevel, not both.
struct wl_window {
  // The handle rather than a pointer to the window_obj: callbacks look it up with win() and do
  // nothing when the window is gone.
  host_window h{};
  wl_surface* surface = nullptr;
  xdg_surface* xsurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  zxdg_toplevel_decoration_v1* decoration = nullptr;
  libdecor_frame* frame = nullptr;
  wp_fractional_scale_v1* fractional = nullptr;
  wp_viewport* viewport = nullptr;
  shm_buffer buffers[kMaxBuffers];
  // Follows map_window and unmap_window, so that showing a window twice does not give its surface
  // a second role.
  bool mapped = false;      // has a role and waits for or has its configure
  // No buffer may be attached before the first configure, so present waits for this flag.
  bool configured = false;  // the compositor said how it wants the window
  // What the compositor last reported, and what sizes and views follow. `want_full` is only the
  // request, and the two differ until the configure that answers it.
  bool full = false;        // shown in full screen (as configured)
  bool want_full = false;   // F11 asked for it
  int conf_w = 0, conf_h = 0;  // the configured size in surface units, 0: ours
  // Compared by set_size_limits to avoid sending the same limits again. map_window sets both to
  // -1, a size no window has, so that a new role gets its limits even when they are 0.
  int fixed_w = 0, fixed_h = 0;  // the size limits last given
  int out_scale = 0;        // the largest scale of the outputs it is on; 0: none yet
  // 120 stands for scale 1, 180 for 1.5. When it is above 0 it takes precedence over out_scale in
  // buffer_scale, and present then sizes the surface through the viewport.
  int frac120 = 0;          // the preferred fractional scale in 120ths; 0: none
  // When buffer_scale gives another value, present marks the buffers to be written whole, since
  // their blocks of pixels have the wrong size.
  int shown_scale = 0;      // buffer scale the buffers were made for
  std::vector<wl_output*> outputs;  // the outputs it is on
};

// What one output has told about itself. w and h are device pixels, to be divided by scale for
// surface units; they stay 0 until the current mode arrives, and code that measures the screen
// skips such an output.
struct output_info {
  wl_output* output = nullptr;
  // The registry's number for the output, the only thing registry_remove is given to find it by.
  uint32_t name = 0;
  int scale = 1, w = 0, h = 0, mm_w = 0, mm_h = 0;
};

// Everything the backend shares between its callbacks. stop() assigns a fresh wl_state, so each
// default here is also the state in which start() can run again.
struct wl_state {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm = nullptr;
  wl_seat* seat = nullptr;
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  zxdg_decoration_manager_v1* decorations = nullptr;
  wp_fractional_scale_manager_v1* fractional = nullptr;
  wp_viewporter* viewporter = nullptr;
  wl_data_device_manager* data_manager = nullptr;
  wl_data_device* data_device = nullptr;
  libdecor* decor = nullptr;
  // Makes a failed libdecor start final until stop(), rather than trying it again for each framed
  // window.
  bool decor_tried = false;
  std::vector<output_info> outputs;
  // Not owning: window_created adds an entry, and window_destroyed takes it out before it deletes
  // the window.
  std::vector<wl_window*> windows;
  // The pointer: the window it is over, where (surface units), its cursor.
  wl_window* pointer_on = nullptr;
  // Kept from the last enter or motion event, because a button event carries no position.
  double px = 0, py = 0;
  uint32_t pointer_serial = 0;
  wl_cursor_theme* cursor_theme = nullptr;
  // The buffer scale the theme was loaded for; set_cursor loads it again when the window under the
  // pointer needs another.
  int cursor_scale = 0;
  wl_surface* cursor_surface = nullptr;
  // The keyboard: xkbcommon's keymap and state, the focused window, repeat.
  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keys = nullptr;
  wl_window* focus = nullptr;
  // Passed on by clipboard_set, since the compositor wants the serial of a user's action when a
  // client takes the selection.
  uint32_t input_serial = 0;  // of the last key or button press
  int repeat_rate = 25, repeat_delay = 600;
  // Wayland leaves key repeat to the client: this key and the time below drive key_repeats, which
  // the event loops call.
  uint32_t repeat_key = 0;  // evdev code + 8 of the key repeating; 0: none
  uint64_t repeat_next = 0;  // monotonic ms of its next repeat
  // The clipboard: what this program offers, and what it was offered.
  wl_data_source* source = nullptr;
  // Kept for as long as `source` is offered, since the text is written out when another program
  // pastes, not when it is copied.
  std::string source_text;
  wl_data_offer* selection = nullptr;
  // Filled from the moment an offer is announced, before it is known whether it becomes the
  // selection. Entries still here at stop() are destroyed there.
  std::vector<std::pair<wl_data_offer*, std::string>> offer_types;  // offer, best text type
  int scale = 1;  // every window shown this many times larger (--scale)
  bool sdl_audio = false;  // SDL was opened for sound
  // say_not_shown reports the first failure and sets this, so that a failing present does not fill
  // stderr.
  bool said_no_buffer = false;
};

// The one wl_state, made at first use. Wayland callbacks that need the shared state reach it here
// and leave their user data for the window or buffer.
wl_state& st() {
  static wl_state s;
  return s;
}

// Null before window_created and after window_destroyed, which the window operations check before
// they go on.
wl_window* wl_of(window_obj& w) { return static_cast<wl_window*>(w.backend); }

// The monotonic clock, so that setting the system's time neither stalls nor floods key repeats and
// timeouts.
uint64_t now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

// ---------------------------------------------------------------------------
// Scale. The program sees unscaled pixels; a window is `scale` times larger
// in surface units, and its buffer `out_scale` times larger again on an
// output of that scale, so that each pixel is a sharp block of device
// pixels. In full screen the picture is the largest whole multiple that
// fits, centred on black.

int output_scale_max() {
  // Used for a window that has not entered an output yet. Assuming the densest one means its first
  // picture is at worst scaled down by the compositor, not up.
  int n = 1;
  for (const output_info& o : st().outputs) n = std::max(n, o.scale);
  return n;
}

// Buffer pixels per surface unit.
int buffer_scale(const wl_window& w) {
  // Rounds the fractional scale up to a whole one: 120 gives 239 / 120 = 1, 150 gives 269 / 120 =
  // 2, and 241 gives 360 / 120 = 3. The buffer is then at least as fine as the output, and the
  // compositor shrinks it to the viewport's size.
  if (w.frac120 > 0) return std::max(1, (w.frac120 + 119) / 120);
  return w.out_scale > 0 ? w.out_scale : output_scale_max();
}

// The window's size in surface units.
void surface_size(const window_obj& w, const wl_window& ww, int* width, int* height) {
  // Full screen takes the configured size. Otherwise the size follows the framebuffer, so a 400 x
  // 300 picture with --scale 2 makes an 800 x 600 surface. An empty framebuffer still gives at
  // least one pixel each way, as a buffer cannot have size 0.
  if (ww.full && ww.conf_w > 0 && ww.conf_h > 0) {
    *width = ww.conf_w;
    *height = ww.conf_h;
  } else {
    *width = std::max(1, w.fb.w) * st().scale;
    *height = std::max(1, w.fb.h) * st().scale;
  }
}

// bw and bh are the buffer's size in pixels. In a normal window the buffer was sized for the
// picture, so the view fills it. In full screen, a 640 x 480 picture in a 1920 x 1080 buffer gets
// n = min(3, 2) = 2 and sits at ((1920 - 1280) / 2, (1080 - 960) / 2) = (320, 60).
view view_of(const window_obj& w, const wl_window& ww, int bw, int bh) {
  const int b = buffer_scale(ww);
  if (!ww.full || w.fb.w < 1 || w.fb.h < 1) return view{st().scale * b, 0, 0};
  int n = std::max(1, std::min(bw / w.fb.w, bh / w.fb.h));
  return view{n, (bw - w.fb.w * n) / 2, (bh - w.fb.h * n) / 2};
}

// A pointer position in surface units as a client position of the window.
intptr_t client_xy(wl_window& ww, double x, double y) {
  window_obj* w = win(ww.h);
  if (!w) return pack_xy(0, 0);
  // The position goes through buffer pixels, with the same size and view as present uses, so that
  // a click lands on the framebuffer pixel drawn under it.
  const int b = buffer_scale(ww);
  int sw = 0, sh = 0;
  surface_size(*w, ww, &sw, &sh);
  view v = view_of(*w, ww, sw * b, sh * b);
  // Rounds down rather than towards zero. With the picture starting at x = 320 and a scale of 2,
  // buffer pixel 319 gives floor(-0.5) = -1, outside the picture; truncation would make it column
  // 0.
  auto down = [](double a, int n) { return int(std::floor(a / n)); };
  return pack_xy(down(x * b - v.x, v.scale), down(y * b - v.y, v.scale));
}

// ---------------------------------------------------------------------------
// Buffers

void buffer_release(void* data, wl_buffer*) { static_cast<shm_buffer*>(data)->busy = false; }
// The listener's data is the shm_buffer itself, which stays at one address inside its wl_window
// for as long as the wl_buffer lives.
const wl_buffer_listener buffer_listener{.release = buffer_release};

// Destroying the proxy first means no release event can reach this slot afterwards. The reset also
// drops pending rectangles and leaves `busy` false and `whole` true, ready for buffer_make. An
// empty slot passes through unharmed.
void buffer_free(shm_buffer& b) {
  if (b.buffer) wl_buffer_destroy(b.buffer);
  if (b.pixels) munmap(b.pixels, b.bytes);
  b = shm_buffer{};
}

// Makes b a buffer of width x height pixels; false without memory.
bool buffer_make(shm_buffer& b, int width, int height) {
  // The slot's old contents go first, so after a failure it is empty and free_buffer may try it
  // again later.
  buffer_free(b);
  const size_t stride = size_t(width) * 4, bytes = stride * size_t(height);
  // The protocol carries the pool's size and the stride as signed 32-bit numbers. The products are
  // taken in size_t, so an oversized window is refused here instead of wrapping round.
  if (width < 1 || height < 1 || stride > INT32_MAX || bytes > INT32_MAX) return false;
  // An anonymous file, needed because the compositor maps the same memory through the descriptor.
  // It must be given its length before it is mapped: a new memfd is empty.
  int fd = memfd_create("kettlerain-window", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, off_t(bytes)) != 0) {
    close(fd);
    return false;
  }
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(st().shm, fd, int32_t(bytes));
  b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, int32_t(stride), WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and libwayland duplicates the descriptor when it
  // queues the request, so both can go now. The mapping remains valid without them.
  wl_shm_pool_destroy(pool);
  close(fd);
  b.pixels = static_cast<uint32_t*>(p);
  b.bytes = bytes;
  b.w = width;
  b.h = height;
  b.whole = true;
  // Registered before the buffer is first attached, so that no release is lost; a lost one would
  // leave the slot busy for good.
  wl_buffer_add_listener(b.buffer, &buffer_listener, &b);
  return true;
}

// A buffer the compositor does not read, of that size; null when none can
// be had. Waits for one to be given back when all are in use.
shm_buffer* free_buffer(wl_window& ww, int width, int height) {
  // Looks first for an idle buffer of the right size, which may need only its pending rectangles.
  // Failing that, it remakes an empty slot or an idle one of another size. Busy buffers of an old
  // size are left alone until they are released. The round trip lets a release arrive before the
  // second look.
  for (int round = 0; round < 2; round++) {
    for (shm_buffer& b : ww.buffers)
      if (b.buffer && !b.busy && b.w == width && b.h == height) return &b;
    for (shm_buffer& b : ww.buffers)
      if (!b.buffer || (!b.busy && (b.w != width || b.h != height)))
        return buffer_make(b, width, height) ? &b : nullptr;
    // All in use: the compositor gives one back once it has shown a newer one.
    if (wl_display_roundtrip(st().display) < 0) return nullptr;
  }
  return nullptr;
}

// Writes rectangle r of the framebuffer into b in view v.
void put_rect(const picture& fb, shm_buffer& b, const view& v, const host_rect& r) {
  // r must lie inside the framebuffer, and its scaled copy inside the buffer; present clips it to
  // both. The framebuffer's stride is in bytes, hence the division by 4, while buffer rows are
  // exactly b.w pixels long.
  const int n = v.scale;
  const uint32_t* src = fb.mem.data() + size_t(r.y) * size_t(fb.stride / 4) + r.x;
  uint32_t* first = b.pixels + size_t(v.y + r.y * n) * size_t(b.w) + size_t(v.x + r.x * n);
  for (int y = 0; y < r.h; y++, src += fb.stride / 4, first += size_t(n) * size_t(b.w)) {
    // Without scaling a row is a plain copy.
    if (n == 1) {
      std::memcpy(first, src, size_t(r.w) * 4);
      continue;
    }
    uint32_t* o = first;
    // Stretches one row and then copies it downwards: with n = 3, the pixels A B become AAABBB,
    // written once here and copied to the two rows below.
    for (int x = 0; x < r.w; x++, o += n) std::fill_n(o, n, src[x]);
    for (int k = 1; k < n; k++) std::memcpy(first + size_t(k) * size_t(b.w), first, size_t(r.w) * size_t(n) * 4);
  }
}

// KR_SDL_CHECK_PRESENT=1, as on the sdl backend: after every present, the
// whole buffer is compared with the framebuffer it should show, and a pixel
// that differs is reported on stderr as "kr-present-mismatch X Y"
// (framebuffer coordinates), once per present. For tests.
bool check_presents() {
  // The environment is read at the first present and the answer kept.
  static const bool on = [] {
    const char* v = std::getenv("KR_SDL_CHECK_PRESENT");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}

// Walks the scaled picture in buffer pixels and divides by n to find the source pixel: with n = 3,
// columns 3 to 5 must equal framebuffer column 1. The top byte is left out of the comparison, as
// XRGB ignores it. The black margins are not checked.
void check_shown(const picture& fb, const shm_buffer& b, const view& v, const host_rect& room) {
  const int n = v.scale;
  for (int y = 0; y < room.h * n; y++) {
    const uint32_t* shown = b.pixels + size_t(v.y + y) * size_t(b.w) + size_t(v.x);
    const uint32_t* want = fb.mem.data() + size_t(y / n) * size_t(fb.stride / 4);
    for (int x = 0; x < room.w * n; x++)
      if ((shown[x] & 0xFFFFFF) != (want[x / n] & 0xFFFFFF)) {
        std::fprintf(stderr, "kr-present-mismatch %d %d\n", x / n, y / n);
        return;
      }
  }
}

// ---------------------------------------------------------------------------
// Toplevels: xdg-shell's own, or libdecor's frame around one.

void set_size_limits(window_obj& w, wl_window& ww);

// Both kinds of toplevel end here with the size in surface units, 0 meaning that the choice is the
// program's. The state is stored before the window is looked up and before window_resized runs,
// since surface_size and view_of read it.
void configured(wl_window& ww, int width, int height, bool full) {
  window_obj* w = win(ww.h);
  ww.configured = true;
  if (w && full != ww.full) window_damage_all(*w);
  ww.full = full;
  ww.conf_w = width;
  ww.conf_h = height;
  if (!w) return;
  // A resizable window takes the size the compositor asks for; a fixed one
  // keeps its own.
  if (!full && width > 0 && height > 0 && (w->style & HOST_STYLE_FRAME)) {
    // The offered size is rounded down to whole program pixels: 801 units at --scale 2 make a
    // client width of 400 and a surface of 800. The lower bound of 1 keeps a tiny offer from
    // emptying the window. An unchanged size is not reported to the program.
    int cw = std::max(1, width / st().scale), ch = std::max(1, height / st().scale);
    if (cw != w->client.w || ch != w->client.h) window_resized(*w, ww.h, cw, ch);
  }
  // A window that enters or leaves full screen may need its fixed size lifted or given back. The
  // full damage then makes the window dirty, so that present_changed commits a buffer for the new
  // state.
  set_size_limits(*w, ww);
  window_damage_all(*w);
}

// Ends a sequence of configure events. The acknowledgement has to reach the compositor before the
// commit that answers it; here it is queued at once, and the commit follows with the next present.
void xs_configure(void* data, xdg_surface* xs, uint32_t serial) {
  xdg_surface_ack_configure(xs, serial);
  static_cast<wl_window*>(data)->configured = true;
}
const xdg_surface_listener xs_listener{.configure = xs_configure};

// The states are an array of 32-bit values whose size is given in bytes, hence the comparison
// through char pointers. States other than full screen are ignored.
void top_configure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
  bool full = false;
  for (const uint32_t* s = static_cast<const uint32_t*>(states->data);
       reinterpret_cast<const char*>(s) < static_cast<const char*>(states->data) + states->size; s++)
    if (*s == XDG_TOPLEVEL_STATE_FULLSCREEN) full = true;
  wl_window& ww = *static_cast<wl_window*>(data);
  configured(ww, width, height, full);
  // configured() has just set this flag, which is right for libdecor but too early here: a commit
  // is allowed only after xs_configure has acknowledged the sequence.
  ww.configured = false;  // until the xdg_surface's configure that ends it
}
// Destroys nothing. The program gets a close message and decides for itself, so the window may
// well stay open.
void top_close(void* data, xdg_toplevel*) {
  host_window h = static_cast<wl_window*>(data)->h;
  if (!win(h)) return;
  record_close(h);
  host_post_message(h, HOST_MSG_CLOSE, 0, 0);
}
// xdg_wm_base is bound at version 3 at most, and this event and the next came with later versions.
// Their slots are filled all the same, because libwayland ends the program when an event meets a
// null listener entry.
void top_bounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void top_capabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener top_listener{
    .configure = top_configure, .close = top_close, .configure_bounds = top_bounds,
    .wm_capabilities = top_capabilities};

void decor_configure(libdecor_frame* frame, libdecor_configuration* c, void* data) {
  wl_window& ww = *static_cast<wl_window*>(data);
  window_obj* w = win(ww.h);
  int width = 0, height = 0;
  // Fails when the compositor leaves the size open, which configured() expects as 0 x 0.
  if (!libdecor_configuration_get_content_size(c, frame, &width, &height)) width = height = 0;
  libdecor_window_state ws = LIBDECOR_WINDOW_STATE_NONE;
  libdecor_configuration_get_window_state(c, &ws);
  configured(ww, width, height, (ws & LIBDECOR_WINDOW_STATE_FULLSCREEN) != 0);
  // Read again after configured(), which may have resized the client area. libdecor is told the
  // size that will really be drawn, so that its borders fit; committing the state with c also
  // acknowledges the configure.
  int sw = width, sh = height;
  if (w) surface_size(*w, ww, &sw, &sh);
  libdecor_state* state = libdecor_state_new(sw, sh);
  libdecor_frame_commit(frame, state, c);
  libdecor_state_free(state);
}
void decor_close(libdecor_frame*, void* data) { top_close(data, nullptr); }
// libdecor calls this when the content surface needs a commit for its own changes to take effect.
// Damaging the window brings that about through the next present.
void decor_commit(libdecor_frame*, void* data) {
  wl_window& ww = *static_cast<wl_window*>(data);
  if (window_obj* w = win(ww.h)) window_damage_all(*w);
}
void decor_dismiss(libdecor_frame*, const char*, void*) {}
// libdecor's records end in reserved slots, left null.
libdecor_frame_interface decor_frame_iface = [] {
  libdecor_frame_interface i{};
  i.configure = decor_configure;
  i.close = decor_close;
  i.commit = decor_commit;
  i.dismiss_popup = decor_dismiss;
  return i;
}();

// libdecor's complaints are reported and the program goes on.
void decor_error(libdecor*, libdecor_error, const char* message) {
  std::fprintf(stderr, "host: window frames: %s\n", message);
}
libdecor_interface decor_iface = [] {
  libdecor_interface i{};
  i.error = decor_error;
  return i;
}();

// libdecor, started the first time a window needs a frame the compositor
// does not draw; null when it cannot start.
libdecor* decor() {
  wl_state& s = st();
  // Marked before the attempt, so that a failure is remembered too. map_window then falls back to
  // a plain xdg toplevel without a frame.
  if (!s.decor_tried) {
    s.decor_tried = true;
    // Its plugin draws titles with fontconfig's fonts, and keeps them.
    fonts_share_fontconfig();
    s.decor = libdecor_new(s.display, &decor_iface);
  }
  return s.decor;
}

// The fixed size of a window that may not be resized, none in full screen.
void set_size_limits(window_obj& w, wl_window& ww) {
  // 0 x 0 means no limit. Otherwise the minimum and maximum are set to the same size, which is how
  // a window is declared fixed. want_full is tested rather than full, so that the limits are
  // already gone when full screen is asked for.
  int lw = 0, lh = 0;
  if (!(w.style & HOST_STYLE_FRAME) && !ww.want_full) surface_size(w, ww, &lw, &lh);
  if (lw == ww.fixed_w && lh == ww.fixed_h) return;
  // Stored even if the window has no role at the moment; map_window resets the record, so the
  // limits are sent once there is one.
  ww.fixed_w = lw;
  ww.fixed_h = lh;
  if (ww.frame) {
    libdecor_frame_set_min_content_size(ww.frame, lw, lh);
    libdecor_frame_set_max_content_size(ww.frame, lw, lh);
  } else if (ww.toplevel) {
    xdg_toplevel_set_min_size(ww.toplevel, lw, lh);
    xdg_toplevel_set_max_size(ww.toplevel, lw, lh);
  }
}

// Null for a window without a living owner, and also when the owner has no backend part.
wl_window* owner_of(window_obj& w) {
  window_obj* o = win(w.owner);
  return o ? wl_of(*o) : nullptr;
}

// Gives the surface its toplevel role and sends the first commit; the
// compositor answers with a configure, before which nothing is shown.
void map_window(window_obj& w, wl_window& ww) {
  wl_state& s = st();
  const char* app_id = host_class_name()[0] ? host_class_name() : kAppId;
  wl_window* owner = owner_of(w);
  ww.configured = false;
  // Forgets the limits given to an earlier role, so that set_size_limits below cannot skip the new
  // one.
  ww.fixed_w = ww.fixed_h = -1;
  const bool framed = (w.style & HOST_STYLE_CAPTION) != 0;
  // libdecor is used only for a window with a caption on a compositor without xdg-decoration. If
  // decor() fails, the other branch shows the window frameless rather than not at all.
  if (framed && !s.decorations && decor()) {
    ww.frame = libdecor_decorate(s.decor, ww.surface, &decor_frame_iface, &ww);
    libdecor_frame_set_title(ww.frame, w.title.c_str());
    libdecor_frame_set_app_id(ww.frame, app_id);
    if (!(w.style & HOST_STYLE_FRAME))
      libdecor_frame_unset_capabilities(ww.frame, LIBDECOR_ACTION_RESIZE);
    // A new frame offers every action, so the ones the window's style leaves out are taken away
    // one by one.
    if (!(w.style & HOST_STYLE_MAXBOX)) libdecor_frame_unset_capabilities(ww.frame, LIBDECOR_ACTION_FULLSCREEN);
    if (!(w.style & HOST_STYLE_MINBOX)) libdecor_frame_unset_capabilities(ww.frame, LIBDECOR_ACTION_MINIMIZE);
    if (owner && owner->frame) libdecor_frame_set_parent(ww.frame, owner->frame);
    set_size_limits(w, ww);
    libdecor_frame_map(ww.frame);
  } else {
    ww.xsurface = xdg_wm_base_get_xdg_surface(s.wm, ww.surface);
    xdg_surface_add_listener(ww.xsurface, &xs_listener, &ww);
    ww.toplevel = xdg_surface_get_toplevel(ww.xsurface);
    xdg_toplevel_add_listener(ww.toplevel, &top_listener, &ww);
    xdg_toplevel_set_title(ww.toplevel, w.title.c_str());
    xdg_toplevel_set_app_id(ww.toplevel, app_id);
    // The owner may have been mapped by the other branch: a frame hides its toplevel inside
    // libdecor and has to be asked for it.
    if (owner) {
      if (owner->toplevel)
        xdg_toplevel_set_parent(ww.toplevel, owner->toplevel);
      else if (owner->frame)
        xdg_toplevel_set_parent(ww.toplevel, libdecor_frame_get_xdg_toplevel(owner->frame));
    }
    if (s.decorations) {
      ww.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(s.decorations, ww.toplevel);
      // Sent for frameless windows as well: client-side mode with no frame drawn gives a bare
      // window, where the compositor might otherwise add a frame of its own choice.
      zxdg_toplevel_decoration_v1_set_mode(ww.decoration, framed ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                                                  : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
    set_size_limits(w, ww);
    if (ww.want_full) xdg_toplevel_set_fullscreen(ww.toplevel, nullptr);
    // A commit without a buffer, as xdg-shell requires: it asks for the first configure. Title,
    // parent, limits and full screen go before it, so that the compositor knows them when it
    // answers. In the framed branch libdecor_frame_map sees to this step.
    wl_surface_commit(ww.surface);
  }
  ww.mapped = true;
  for (shm_buffer& b : ww.buffers) b.whole = true;
}

// Takes the role away but keeps the wl_surface and its buffers, so that map_window can show the
// window again. The order matters to the protocol: the decoration goes before its toplevel, and
// the toplevel before its xdg_surface.
void unmap_window(wl_window& ww) {
  if (ww.decoration) zxdg_toplevel_decoration_v1_destroy(ww.decoration);
  if (ww.toplevel) xdg_toplevel_destroy(ww.toplevel);
  if (ww.xsurface) xdg_surface_destroy(ww.xsurface);
  if (ww.frame) libdecor_frame_unref(ww.frame);
  ww.decoration = nullptr;
  ww.toplevel = nullptr;
  ww.xsurface = nullptr;
  ww.frame = nullptr;
  if (ww.surface) {
    // Attaching no buffer removes the content. A surface that still had one could not be given a
    // new xdg_surface later.
    wl_surface_attach(ww.surface, nullptr, 0, 0);
    wl_surface_commit(ww.surface);
  }
  ww.mapped = ww.configured = ww.full = false;
  for (shm_buffer& b : ww.buffers) b.whole = true;
}

// ---------------------------------------------------------------------------
// Surfaces and outputs

void surface_outputs_changed(wl_window& ww) {
  // A window across outputs of scale 1 and 2 is drawn at 2, sharp on the denser one. With no
  // outputs left the result is 0, and buffer_scale falls back to the largest scale of them all.
  int n = 0;
  for (wl_output* o : ww.outputs)
    for (const output_info& i : st().outputs)
      if (i.output == o) n = std::max(n, i.scale);
  // Moving between outputs of equal scale needs no redrawing.
  if (n == ww.out_scale) return;
  ww.out_scale = n;
  if (window_obj* w = win(ww.h)) window_damage_all(*w);
}
void surface_enter(void* data, wl_surface*, wl_output* o) {
  wl_window& ww = *static_cast<wl_window*>(data);
  ww.outputs.push_back(o);
  surface_outputs_changed(ww);
}
void surface_leave(void* data, wl_surface*, wl_output* o) {
  wl_window& ww = *static_cast<wl_window*>(data);
  // Removes every entry for the output, before the scale is worked out again.
  std::erase(ww.outputs, o);
  surface_outputs_changed(ww);
}
const wl_surface_listener surface_listener{.enter = surface_enter, .leave = surface_leave};

void fractional_preferred(void* data, wp_fractional_scale_v1*, uint32_t scale) {
  wl_window& ww = *static_cast<wl_window*>(data);
  if (int(scale) == ww.frac120) return;
  // Limited to 16 times, the same bound as output_scale sets, so that the compositor's number
  // cannot ask for absurdly large buffers.
  ww.frac120 = int(std::min<uint32_t>(scale, 120 * 16));
  if (window_obj* w = win(ww.h)) window_damage_all(*w);
}
const wp_fractional_scale_v1_listener fractional_listener{.preferred_scale = fractional_preferred};

// Callbacks find the record by proxy each time. A pointer into the vector would not do as user
// data, since adding or removing an output moves the records.
output_info* output_for(wl_output* o) {
  for (output_info& i : st().outputs)
    if (i.output == o) return &i;
  return nullptr;
}
void output_geometry(void* data, wl_output* o, int32_t, int32_t, int32_t mm_w, int32_t mm_h, int32_t,
                     const char*, const char*, int32_t) {
  (void)data;
  if (output_info* i = output_for(o)) {
    // Some outputs, such as projectors and virtual ones, report no physical size. The 0 is kept,
    // and choose_scale and metric fall back to 96 dpi.
    i->mm_w = mm_w;
    i->mm_h = mm_h;
  }
}
void output_mode(void*, wl_output* o, uint32_t flags, int32_t width, int32_t height, int32_t) {
  // An output may list modes it is not using, which say nothing about the screen's present size.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  if (output_info* i = output_for(o)) {
    i->w = width;
    i->h = height;
  }
}
void output_done(void*, wl_output*) {}
void output_scale(void*, wl_output* o, int32_t factor) {
  // The lower bound of 1 matters beyond this function: choose_scale and metric divide by this
  // value.
  if (output_info* i = output_for(o)) i->scale = std::clamp(factor, 1, 16);
  // Windows already on the output get no new enter event, so their scale is worked out again here.
  for (wl_window* ww : st().windows) surface_outputs_changed(*ww);
}
void output_name(void*, wl_output*, const char*) {}
void output_description(void*, wl_output*, const char*) {}
const wl_output_listener output_listener{.geometry = output_geometry, .mode = output_mode, .done = output_done,
                                         .scale = output_scale, .name = output_name,
                                         .description = output_description};

// ---------------------------------------------------------------------------
// Pointer

void set_cursor(uint32_t serial) {
  wl_state& s = st();
  if (!s.pointer || !s.pointer_on) return;
  const int n = buffer_scale(*s.pointer_on);
  if (!s.cursor_theme || s.cursor_scale != n) {
    if (s.cursor_theme) wl_cursor_theme_destroy(s.cursor_theme);
    const char* size = std::getenv("XCURSOR_SIZE");
    int px = size ? std::atoi(size) : 0;
    // A size that is unset, not a number or out of range becomes 24. The theme is then loaded n
    // times larger: 48 on an output of scale 2.
    if (px < 8 || px > 256) px = 24;
    s.cursor_theme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), px * n, s.shm);
    s.cursor_scale = n;
  }
  // Themes differ in what they call the plain arrow, so two names are tried. Without either, the
  // cursor is left as it is.
  wl_cursor* c = s.cursor_theme ? wl_cursor_theme_get_cursor(s.cursor_theme, "left_ptr") : nullptr;
  if (!c && s.cursor_theme) c = wl_cursor_theme_get_cursor(s.cursor_theme, "default");
  if (!c || c->image_count < 1) return;
  wl_cursor_image* img = c->images[0];
  wl_buffer* b = wl_cursor_image_get_buffer(img);
  if (!b) return;
  if (!s.cursor_surface) s.cursor_surface = wl_compositor_create_surface(s.compositor);
  // Tells the compositor that the image is n times denser, so it appears at its normal size. The
  // hotspot is wanted in surface units and is divided to match: 8 at scale 2 becomes 4.
  wl_surface_set_buffer_scale(s.cursor_surface, n);
  wl_surface_attach(s.cursor_surface, b, 0, 0);
  wl_surface_damage(s.cursor_surface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(s.cursor_surface);
  wl_pointer_set_cursor(s.pointer, serial, s.cursor_surface, int32_t(img->hotspot_x) / n,
                        int32_t(img->hotspot_y) / n);
}

// Null for surfaces that are not window contents, among them the borders libdecor draws, and null
// for a null surface, which an event can carry when its surface was just destroyed.
wl_window* window_of_surface(wl_surface* surface) {
  if (!surface) return nullptr;
  for (wl_window* ww : st().windows)
    if (ww->surface == surface) return ww;
  return nullptr;
}

// Shared by enter and motion, so that the program learns the position as soon as the pointer
// arrives and not just at the next movement.
void mouse_move() {
  wl_state& s = st();
  if (!s.pointer_on || !win(s.pointer_on->h)) return;
  uint32_t k = current_keys() & 0x1F;
  queue_input(s.pointer_on->h, HOST_MSG_MOUSEMOVE, k, client_xy(*s.pointer_on, s.px, s.py), 0);
}

void pointer_enter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  wl_state& s = st();
  s.pointer_on = window_of_surface(surface);  // null over a frame libdecor draws
  s.pointer_serial = serial;
  s.px = wl_fixed_to_double(x);
  s.py = wl_fixed_to_double(y);
  if (s.pointer_on) {
    // The cursor comes first: it belongs to this enter's serial, whatever the program does with
    // the move message.
    set_cursor(serial);
    mouse_move();
  }
}
// With no window under the pointer, the motion and button handlers queue nothing.
void pointer_leave(void*, wl_pointer*, uint32_t, wl_surface*) { st().pointer_on = nullptr; }
void pointer_motion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  st().px = wl_fixed_to_double(x);
  st().py = wl_fixed_to_double(y);
  mouse_move();
}
void pointer_button(void*, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state) {
  wl_state& s = st();
  if (!s.pointer_on || !win(s.pointer_on->h)) return;
  const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
  // Presses only, as a release is not what a compositor expects behind a change of the clipboard.
  if (down) s.input_serial = serial;
  uint32_t type, bit;
  if (button == kButtonLeft) {
    type = down ? HOST_MSG_LBUTTONDOWN : HOST_MSG_LBUTTONUP;
    bit = HOST_MK_LBUTTON;
  } else if (button == kButtonRight) {
    type = down ? HOST_MSG_RBUTTONDOWN : HOST_MSG_RBUTTONUP;
    bit = HOST_MK_RBUTTON;
  } else if (button == kButtonMiddle) {
    type = down ? HOST_MSG_MBUTTONDOWN : HOST_MSG_MBUTTONUP;
    bit = HOST_MK_MBUTTON;
  } else {
    return;
  }
  // The button's own bit is changed before the message is queued, so a press reports its button as
  // held and a release reports it as up. set_input_keys keeps the state for the mouse moves that
  // follow.
  uint32_t k = current_keys();
  k = down ? (k | bit) : (k & ~bit);
  set_input_keys(k);
  queue_input(s.pointer_on->h, type, k & 0x1F, client_xy(*s.pointer_on, s.px, s.py), 0);
}
// This event and the ones below are not used, but their slots must be filled. axis_value120 can
// stay null because the seat is bound at version 5 at most, too old to send it.
void pointer_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointer_frame(void*, wl_pointer*) {}
void pointer_axis_source(void*, wl_pointer*, uint32_t) {}
void pointer_axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointer_axis_discrete(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener pointer_listener{
    .enter = pointer_enter, .leave = pointer_leave, .motion = pointer_motion, .button = pointer_button,
    .axis = pointer_axis, .frame = pointer_frame, .axis_source = pointer_axis_source,
    .axis_stop = pointer_axis_stop, .axis_discrete = pointer_axis_discrete, .axis_value120 = nullptr};

// ---------------------------------------------------------------------------
// Keyboard

// The key of the layout's first level to a host key code; *ch gets the
// character for keys key_char does not know.
int host_key_of(xkb_keysym_t sym, uint32_t* ch) {
  *ch = 0;
  // The ranges are tested before the switch because their codes run in sequence: F3 is HOST_KEY_F1
  // + 2, and the symbols a and A give the same key.
  if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return int('A' + (sym - XKB_KEY_a));
  if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return int(sym);
  if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return int('0' + (sym - XKB_KEY_0));
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return HOST_KEY_F1 + int(sym - XKB_KEY_F1);
  // Gives the digit as well as the key: KP_7 sets *ch to '7' and returns 0x61 + 6 = 0x67.
  // key_event takes that character in place of key_char's.
  if (sym >= XKB_KEY_KP_1 && sym <= XKB_KEY_KP_9) {
    *ch = uint32_t('1' + (sym - XKB_KEY_KP_1));
    return 0x61 + int(sym - XKB_KEY_KP_1);
  }
  switch (sym) {
    case XKB_KEY_KP_0: *ch = '0'; return 0x60;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return HOST_KEY_ENTER;
    case XKB_KEY_Escape: return HOST_KEY_ESCAPE;
    case XKB_KEY_BackSpace: return HOST_KEY_BACKSPACE;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab: return HOST_KEY_TAB;
    case XKB_KEY_space: return HOST_KEY_SPACE;
    case XKB_KEY_Page_Up: return HOST_KEY_PAGEUP;
    case XKB_KEY_Page_Down: return HOST_KEY_PAGEDOWN;
    case XKB_KEY_End: return HOST_KEY_END;
    case XKB_KEY_Home: return HOST_KEY_HOME;
    case XKB_KEY_Left: return HOST_KEY_LEFT;
    case XKB_KEY_Up: return HOST_KEY_UP;
    case XKB_KEY_Right: return HOST_KEY_RIGHT;
    case XKB_KEY_Down: return HOST_KEY_DOWN;
    case XKB_KEY_Insert: return HOST_KEY_INSERT;
    case XKB_KEY_Delete: return HOST_KEY_DELETE;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R: return HOST_KEY_SHIFT;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R: return HOST_KEY_CONTROL;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R: return HOST_KEY_ALT;
    case XKB_KEY_semicolon: return 0xBA;
    case XKB_KEY_equal: return 0xBB;
    case XKB_KEY_comma: return 0xBC;
    case XKB_KEY_minus: return 0xBD;
    case XKB_KEY_period: return 0xBE;
    case XKB_KEY_slash: return 0xBF;
    case XKB_KEY_grave: return 0xC0;
    case XKB_KEY_bracketleft: return 0xDB;
    case XKB_KEY_backslash: return 0xDC;
    case XKB_KEY_bracketright: return 0xDD;
    case XKB_KEY_apostrophe: return 0xDE;
    default: break;
  }
  // Non-ASCII keys share one key code and are told apart by their character alone, which equals
  // the symbol's value in this range.
  if (sym >= 0xA0 && sym <= 0xFF) {
    // A Latin-1 key of another layout: the key types its own character.
    *ch = uint32_t(sym);
    return 0xE5;
  }
  // An unknown symbol is 0, and key_event drops it.
  return 0;
}

bool mod_on(const char* name) {
  // The comparison with 0 matters: xkbcommon answers -1 for a modifier that the keymap does not
  // have, which would otherwise count as on.
  return st().keys && xkb_state_mod_name_is_active(st().keys, name, XKB_STATE_MODS_EFFECTIVE) > 0;
}

// The key's symbol on the first level of the active layout.
xkb_keysym_t base_sym(uint32_t code) {
  // Ignoring Shift keeps the key code the same for press and release, even if Shift was let go in
  // between: Shift with the 1 key is still the key '1', and key_char works out the character.
  wl_state& s = st();
  if (!s.keymap || !s.keys) return XKB_KEY_NoSymbol;
  const xkb_keysym_t* syms = nullptr;
  xkb_layout_index_t layout = xkb_state_key_get_layout(s.keys, code);
  if (layout == XKB_LAYOUT_INVALID) layout = 0;
  int n = xkb_keymap_key_get_syms_by_level(s.keymap, code, layout, 0, &syms);
  return n > 0 ? syms[0] : XKB_KEY_NoSymbol;
}

void toggle_full_screen(wl_window& ww);

// A key press or release (code: evdev code + 8) as a message.
void key_event(uint32_t code, bool down, bool repeat) {
  wl_state& s = st();
  // Falls back to the active window when the focus is on none of this program's contents.
  host_window h = s.focus && win(s.focus->h) ? s.focus->h : host_active_window();
  if (!win(h)) return;
  xkb_keysym_t sym = base_sym(code);
  // F11 belongs to the backend. Its press, repeats and release are all swallowed, and holding it
  // down toggles just once.
  if (sym == XKB_KEY_F11) {
    if (down && !repeat)
      if (wl_window* ww = wl_of(*win(h))) toggle_full_screen(*ww);
    return;
  }
  uint32_t extra = 0;
  int key = host_key_of(sym, &extra);
  if (key == 0) return;
  // The modifiers are taken afresh from xkbcommon, and the other bits kept by the mask come from
  // the input state. A modifier released while another program had the keyboard therefore does not
  // stick.
  uint32_t k = current_keys() & 0x13;
  if (mod_on(XKB_MOD_NAME_SHIFT)) k |= HOST_MK_SHIFT;
  if (mod_on(XKB_MOD_NAME_CTRL)) k |= HOST_MK_CONTROL;
  if (mod_on(XKB_MOD_NAME_ALT)) k |= HOST_MK_ALT;
  set_input_keys(k);
  const bool alt = k & HOST_MK_ALT;
  uint32_t ch = 0;
  if (down) {
    uint32_t typing = k;
    // Caps Lock reverses Shift for letters only: with both on, the letter is small again, while 1
    // still types 1. The change is made in a copy, so the program does not see a Shift that is not
    // held.
    if (mod_on(XKB_MOD_NAME_CAPS) && key >= 'A' && key <= 'Z') typing ^= HOST_MK_SHIFT;
    ch = extra ? extra : key_char(key, typing);
  }
  // A key pressed with Alt goes out as a system key. Releases carry no character and a count of 0.
  uint32_t type = down ? (alt ? HOST_MSG_SYSKEYDOWN : HOST_MSG_KEYDOWN) : (alt ? HOST_MSG_SYSKEYUP : HOST_MSG_KEYUP);
  queue_input(h, type, uintptr_t(key), down ? intptr_t(1) : 0, ch);
}

void keyboard_keymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  wl_state& s = st();
  // The descriptor belongs to the receiver, so it is closed on this path too.
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !s.xkb || size == 0) {
    close(fd);
    return;
  }
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return;
  // The text normally ends in a zero byte that is counted in size. strnlen leaves it out and also
  // stays inside the mapping if there is none.
  xkb_keymap* km = xkb_keymap_new_from_buffer(s.xkb, static_cast<const char*>(map), strnlen(static_cast<const char*>(map), size),
                                              XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(map, size);
  // The old keymap is dropped only now, so one that fails to compile leaves the keyboard working
  // as before.
  if (!km) return;
  if (s.keys) xkb_state_unref(s.keys);
  if (s.keymap) xkb_keymap_unref(s.keymap);
  s.keymap = km;
  s.keys = xkb_state_new(km);
}
void keyboard_enter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
  wl_state& s = st();
  // Becomes null when the surface is not a window's content; key_event then falls back on the
  // active window.
  s.focus = window_of_surface(surface);
  if (s.focus && win(s.focus->h)) {
    set_active(s.focus->h);
    host_post_message(s.focus->h, HOST_MSG_SETFOCUS, 0, 0);
  }
}
void keyboard_leave(void*, wl_keyboard*, uint32_t, wl_surface* surface) {
  wl_state& s = st();
  wl_window* ww = window_of_surface(surface);
  if (ww && win(ww->h)) host_post_message(ww->h, HOST_MSG_KILLFOCUS, 0, 0);
  if (s.focus == ww) s.focus = nullptr;
  // The release of a held key goes to whoever has the focus next, so without this the key would
  // repeat for ever.
  s.repeat_key = 0;
}
void keyboard_key(void*, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key, uint32_t state) {
  wl_state& s = st();
  // XKB keycodes are the kernel's codes plus 8.
  const uint32_t code = key + 8;
  const bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
  if (down) s.input_serial = serial;
  key_event(code, down, false);
  // A newly pressed key takes over the repeat. One that does not repeat, such as Shift, leaves the
  // running one alone, and releasing a key that is not the repeating one does not stop it.
  if (down && s.keymap && xkb_keymap_key_repeats(s.keymap, code) && s.repeat_rate > 0) {
    s.repeat_key = code;
    s.repeat_next = now_ms() + uint64_t(s.repeat_delay);
  } else if (!down && s.repeat_key == code) {
    s.repeat_key = 0;
  }
}
void keyboard_modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                        uint32_t group) {
  // The compositor tracks the modifiers and sends the result, so the xkb state is set from these
  // masks and not from single key presses.
  if (st().keys) xkb_state_update_mask(st().keys, depressed, latched, locked, 0, 0, group);
}
void keyboard_repeat(void*, wl_keyboard*, int32_t rate, int32_t delay) {
  // A rate of 0 means no repeat at all. The upper bound of 1000 keeps 1000 / rate at 1 ms or more,
  // without which key_repeats would not advance.
  st().repeat_rate = std::clamp(rate, 0, 1000);
  st().repeat_delay = std::clamp(delay, 0, 10000);
}
const wl_keyboard_listener keyboard_listener{.keymap = keyboard_keymap, .enter = keyboard_enter,
                                             .leave = keyboard_leave, .key = keyboard_key,
                                             .modifiers = keyboard_modifiers, .repeat_info = keyboard_repeat};

// Repeats of the key held down that are due; the milliseconds until the
// next one, -1 when none repeats.
int key_repeats() {
  wl_state& s = st();
  if (!s.repeat_key || s.repeat_rate <= 0) return -1;
  uint64_t now = now_ms();
  // Catches up by at most four presses after a delay. At 25 a second the step is 40 ms: due at
  // 1000 and called at 1300, it sends four, stands at 1160, then skips to 1340 and returns 40. The
  // rest is dropped rather than flooding the program.
  for (int i = 0; i < 4 && now >= s.repeat_next; i++) {
    key_event(s.repeat_key, true, true);
    s.repeat_next += uint64_t(1000 / s.repeat_rate);
  }
  if (now >= s.repeat_next) s.repeat_next = now + uint64_t(1000 / s.repeat_rate);
  return int(s.repeat_next - now);
}

void seat_capabilities(void*, wl_seat* seat, uint32_t caps) {
  wl_state& s = st();
  // Comes again whenever a device is plugged in or taken out, so a proxy is made only if there is
  // none, and destroyed when its capability goes. Focus, pointer window and repeat are cleared
  // with the device, since no leave event need follow.
  if ((caps & WL_SEAT_CAPABILITY_POINTER) && !s.pointer) {
    s.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(s.pointer, &pointer_listener, nullptr);
  } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && s.pointer) {
    wl_pointer_destroy(s.pointer);
    s.pointer = nullptr;
    s.pointer_on = nullptr;
  }
  if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !s.keyboard) {
    s.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(s.keyboard, &keyboard_listener, nullptr);
  } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && s.keyboard) {
    wl_keyboard_destroy(s.keyboard);
    s.keyboard = nullptr;
    s.focus = nullptr;
    s.repeat_key = 0;
  }
}
void seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener seat_listener{.capabilities = seat_capabilities, .name = seat_name};

// ---------------------------------------------------------------------------
// Clipboard

void offer_type(void*, wl_data_offer* offer, const char* type) {
  // UTF-8 plain text wins whenever it appears; of the other two, the first one stays. Offered
  // UTF8_STRING, text/plain and then the UTF-8 type, the entry goes from the first straight to the
  // last. An offer without text keeps an empty string, and clipboard_get refuses it.
  for (auto& [o, best] : st().offer_types)
    if (o == offer) {
      std::string t = type;
      if (t == "text/plain;charset=utf-8" || (best.empty() && (t == "text/plain" || t == "UTF8_STRING")))
        best = t;
    }
}
void offer_source_actions(void*, wl_data_offer*, uint32_t) {}
void offer_action(void*, wl_data_offer*, uint32_t) {}
const wl_data_offer_listener offer_listener{
    .offer = offer_type, .source_actions = offer_source_actions, .action = offer_action};

void forget_offer(wl_data_offer* offer) {
  if (!offer) return;
  // The entry goes together with the proxy, so that stop() does not destroy the same offer twice.
  std::erase_if(st().offer_types, [offer](const auto& p) { return p.first == offer; });
  wl_data_offer_destroy(offer);
}
void device_data_offer(void*, wl_data_device*, wl_data_offer* offer) {
  // This comes before the offer's types and before the event that makes it the selection. The
  // record and listener must exist by then, or the types would be lost.
  st().offer_types.emplace_back(offer, std::string());
  wl_data_offer_add_listener(offer, &offer_listener, nullptr);
}
void device_enter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer* offer) {
  // Nothing is dropped on the program's windows.
  if (offer) wl_data_offer_accept(offer, 0, nullptr);
}
void device_leave(void*, wl_data_device*) {}
void device_motion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void device_drop(void*, wl_data_device*) {}
void device_selection(void*, wl_data_device*, wl_data_offer* offer) {
  wl_state& s = st();
  // The old selection is destroyed here, as nothing else will use it. A null offer means the
  // clipboard is empty.
  if (s.selection && s.selection != offer) forget_offer(s.selection);
  s.selection = offer;
}
const wl_data_device_listener device_listener{.data_offer = device_data_offer, .enter = device_enter,
                                              .leave = device_leave, .motion = device_motion,
                                              .drop = device_drop, .selection = device_selection};

void source_target(void*, wl_data_source*, const char*) {}
void source_send(void*, wl_data_source*, const char*, int32_t fd) {
  // The same bytes serve all the types clipboard_set offers.
  const std::string& t = st().source_text;
  size_t done = 0;
  while (done < t.size()) {
    ssize_t n = write(fd, t.data() + done, t.size() - done);
    // A pipe may take less than asked, so writing goes on from `done`. Any other failure ends it,
    // for instance when the reader has gone.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  // Closing tells the reader that the text is complete, so it is done after a failed write too.
  close(fd);
}
// Another source has replaced this one. The stored text is cleared only if the source is still the
// current one, so a late event cannot wipe newer text. From then on clipboard_get reads the other
// program's offer.
void source_cancelled(void*, wl_data_source* source) {
  wl_state& s = st();
  if (s.source == source) {
    s.source = nullptr;
    s.source_text.clear();
  }
  wl_data_source_destroy(source);
}
void source_dnd(void*, wl_data_source*) {}
void source_action(void*, wl_data_source*, uint32_t) {}
const wl_data_source_listener source_listener{.target = source_target, .send = source_send,
                                              .cancelled = source_cancelled, .dnd_drop_performed = source_dnd,
                                              .dnd_finished = source_dnd, .action = source_action};

// ---------------------------------------------------------------------------
// Start and stop

void registry_global(void*, wl_registry* r, uint32_t name, const char* iface, uint32_t version) {
  wl_state& s = st();
  auto bind = [&](const wl_interface* i, uint32_t most) {
    // Asks for no more than the compositor has, and no more than the listeners here know: a higher
    // version could send events whose slots are null.
    return wl_registry_bind(r, name, i, std::min(version, most));
  };
  // Version 4 is required for wl_surface_damage_buffer, which present uses. With an older
  // compositor the pointer stays null and start() fails.
  if (std::strcmp(iface, wl_compositor_interface.name) == 0 && version >= 4) {
    s.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (std::strcmp(iface, wl_shm_interface.name) == 0) {
    s.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (std::strcmp(iface, xdg_wm_base_interface.name) == 0) {
    s.wm = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 3));
    static const xdg_wm_base_listener wm_listener{
        .ping = [](void*, xdg_wm_base* wm, uint32_t serial) { xdg_wm_base_pong(wm, serial); }};
    xdg_wm_base_add_listener(s.wm, &wm_listener, nullptr);
  } else if (std::strcmp(iface, wl_seat_interface.name) == 0 && !s.seat) {
    s.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    wl_seat_add_listener(s.seat, &seat_listener, nullptr);
  } else if (std::strcmp(iface, wl_output_interface.name) == 0 && version >= 2) {
    output_info o;
    o.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
    o.name = name;
    // The record is stored before its listener is added, because output_for must find it when the
    // first events come.
    s.outputs.push_back(o);
    wl_output_add_listener(o.output, &output_listener, nullptr);
  } else if (std::strcmp(iface, zxdg_decoration_manager_v1_interface.name) == 0) {
    s.decorations = static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
  } else if (std::strcmp(iface, wp_fractional_scale_manager_v1_interface.name) == 0) {
    s.fractional = static_cast<wp_fractional_scale_manager_v1*>(bind(&wp_fractional_scale_manager_v1_interface, 1));
  } else if (std::strcmp(iface, wp_viewporter_interface.name) == 0) {
    s.viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  } else if (std::strcmp(iface, wl_data_device_manager_interface.name) == 0 && version >= 3) {
    s.data_manager = static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 3));
  }
}
void registry_remove(void*, wl_registry*, uint32_t name) {
  wl_state& s = st();
  // Removals are announced by number for every kind of global, but only outputs are looked for
  // here.
  for (size_t i = 0; i < s.outputs.size(); i++)
    if (s.outputs[i].name == name) {
      wl_output* o = s.outputs[i].output;
      // Windows forget the proxy before it is destroyed, and their scales are worked out after the
      // record has gone, so that neither step sees an output that no longer exists.
      for (wl_window* ww : s.windows) std::erase(ww->outputs, o);
      wl_output_destroy(o);
      s.outputs.erase(s.outputs.begin() + ptrdiff_t(i));
      for (wl_window* ww : s.windows) surface_outputs_changed(*ww);
      return;
    }
}
const wl_registry_listener registry_listener{.global = registry_global, .global_remove = registry_remove};

// Whether libwayland can find a compositor to connect to: asked first, so
// that without one it writes no complaint of its own before the program's.
bool compositor_named() {
  // A connection already open, handed over by the parent process as a descriptor number; there is
  // no path to test.
  if (const char* sock = std::getenv("WAYLAND_SOCKET"); sock && *sock) return true;
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) name = "wayland-0";
  std::string path = name;
  // Follows libwayland's own rule: an absolute name is the path itself, another is looked up in
  // the runtime directory. With wayland-1 and /run/user/1000 the test is on
  // /run/user/1000/wayland-1.
  if (path[0] != '/') {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || dir[0] != '/') return false;
    path = std::string(dir) + "/" + name;
  }
  struct stat sb{};
  return stat(path.c_str(), &sb) == 0 && S_ISSOCK(sb.st_mode);
}

void stop();

int choose_scale() {
  // An explicit setting wins over anything measured.
  if (int asked = scale_setting(); asked > 0) return asked;
  // Outputs are measured in surface units: the compositor's own scale
  // already makes a dense display's pixels larger.
  for (const output_info& o : st().outputs) {
    // The first output with a known size decides. For 3840 x 2160 at scale 2 and 600 mm wide, lw
    // is 1920 and dpi is 1920 * 25.4 / 600, about 81.
    if (o.w < 1 || o.h < 1) continue;
    int lw = o.w / o.scale, lh = o.h / o.scale;
    float dpi = o.mm_w > 0 ? float(lw) * 25.4f / float(o.mm_w) : 96;
    return host_display_scale(lw, lh, dpi);
  }
  return 1;
}

bool start() {
  wl_state& s = st();
  // Returning here, or after a failed connect, leaves nothing to undo. Later failures go through
  // stop().
  if (!compositor_named()) return false;
  s.display = wl_display_connect(nullptr);
  if (!s.display) return false;
  time_note("phase wayland-connected");
  fonts_warm_up();
  s.registry = wl_display_get_registry(s.display);
  wl_registry_add_listener(s.registry, &registry_listener, nullptr);
  s.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  // The globals, then what they tell at once (outputs' modes and scales, the seat's devices).
  if (wl_display_roundtrip(s.display) < 0 || wl_display_roundtrip(s.display) < 0 || !s.compositor || !s.shm ||
      !s.wm) {
    std::fprintf(stderr, "host: the Wayland compositor offers no %s\n",
                 !s.compositor ? "wl_compositor 4" : !s.shm ? "wl_shm" : "xdg_wm_base");
    stop();
    return false;
  }
  // Done after both round trips, because the manager and the seat may be announced in either
  // order. Without one of them the clipboard functions report failure.
  if (s.data_manager && s.seat) {
    s.data_device = wl_data_device_manager_get_data_device(s.data_manager, s.seat);
    wl_data_device_add_listener(s.data_device, &device_listener, nullptr);
  }
  time_note("phase wayland-globals");
  // Needs the outputs' modes and scales, which the second round trip brought. Windows are sized
  // from it, so it is fixed before the first is made.
  s.scale = choose_scale();
  return true;
}

// Also cleans up after a start() that failed half way, hence a test for each object. Everything
// made from the connection goes before the disconnect, and libdecor goes while the display it was
// started with is still open.
void stop() {
  wl_state& s = st();
  if (s.sdl_audio) sdl_backend().stop();
  if (s.display) {
    if (s.source) wl_data_source_destroy(s.source);
    // Takes the selection out of offer_types, so that the loop below meets only the offers that
    // are left.
    forget_offer(s.selection);
    s.selection = nullptr;
    for (auto& [o, t] : s.offer_types) wl_data_offer_destroy(o);
    if (s.data_device) wl_data_device_release(s.data_device);
    if (s.cursor_surface) wl_surface_destroy(s.cursor_surface);
    if (s.cursor_theme) wl_cursor_theme_destroy(s.cursor_theme);
    if (s.decor) libdecor_unref(s.decor);
    if (s.pointer) wl_pointer_release(s.pointer);
    if (s.keyboard) wl_keyboard_release(s.keyboard);
    if (s.seat) wl_seat_release(s.seat);
    for (output_info& o : s.outputs) wl_output_destroy(o.output);
    if (s.decorations) zxdg_decoration_manager_v1_destroy(s.decorations);
    if (s.fractional) wp_fractional_scale_manager_v1_destroy(s.fractional);
    if (s.viewporter) wp_viewporter_destroy(s.viewporter);
    if (s.data_manager) wl_data_device_manager_destroy(s.data_manager);
    if (s.wm) xdg_wm_base_destroy(s.wm);
    if (s.shm) wl_shm_destroy(s.shm);
    if (s.compositor) wl_compositor_destroy(s.compositor);
    if (s.registry) wl_registry_destroy(s.registry);
    // Destroy requests are only queued in the client; the flush sends them before the connection
    // closes.
    wl_display_flush(s.display);
    wl_display_disconnect(s.display);
  }
  if (s.keys) xkb_state_unref(s.keys);
  if (s.keymap) xkb_keymap_unref(s.keymap);
  if (s.xkb) xkb_context_unref(s.xkb);
  // Nulls every pointer, so a second stop() does nothing and start() begins from the defaults.
  s = wl_state{};
}

int metric(host_metric_id id) {
  // Stands in for the screen when no output has reported a size.
  int w = 1024, h = 768, mm_w = 0, mm_h = 0;
  for (const output_info& o : st().outputs)
    if (o.w > 0 && o.h > 0) {
      w = o.w / o.scale;
      h = o.h / o.scale;
      mm_w = o.mm_w;
      mm_h = o.mm_h;
      break;
    }
  switch (id) {
    // In program pixels, so the window scale is divided out as well: 3840 device pixels at output
    // scale 2 and --scale 2 are 960. The millimetres are not divided, and when unknown are worked
    // out at 96 dpi: 1024 pixels give 271.
    case HOST_METRIC_SCREEN_W: return w / st().scale;
    case HOST_METRIC_SCREEN_H: return h / st().scale;
    case HOST_METRIC_SCREEN_W_MM: return mm_w > 0 ? mm_w : int(std::lround(w * 25.4 / 96));
    case HOST_METRIC_SCREEN_H_MM: return mm_h > 0 ? mm_h : int(std::lround(h * 25.4 / 96));
    case HOST_METRIC_FRAME_X:
    case HOST_METRIC_FRAME_Y: return 4;
    case HOST_METRIC_BORDER_X:
    case HOST_METRIC_BORDER_Y: return 1;
    case HOST_METRIC_CAPTION: return 20;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Windows

void window_created(window_obj& w, host_window h) {
  wl_state& s = st();
  // The surface gets no role here and so cannot appear; window_shown does that through map_window.
  // The pointer given to the listeners is owned by w.backend until window_destroyed.
  auto* ww = new wl_window;
  ww->h = h;
  ww->surface = wl_compositor_create_surface(s.compositor);
  wl_surface_add_listener(ww->surface, &surface_listener, ww);
  // Both protocols or neither: a fractional scale is of use only if the viewport can shrink the
  // whole-scaled buffer to the surface's size.
  if (s.fractional && s.viewporter) {
    ww->fractional = wp_fractional_scale_manager_v1_get_fractional_scale(s.fractional, ww->surface);
    wp_fractional_scale_v1_add_listener(ww->fractional, &fractional_listener, ww);
    ww->viewport = wp_viewporter_get_viewport(s.viewporter, ww->surface);
  }
  w.backend = ww;
  s.windows.push_back(ww);
}

void window_destroyed(window_obj& w) {
  wl_state& s = st();
  wl_window* ww = wl_of(w);
  if (!ww) return;
  // Its dialogs lose their parent before it goes.
  for (wl_window* o : s.windows)
    if (o != ww && o->toplevel && ww->toplevel)
      if (window_obj* ow = win(o->h); ow && ow->owner == ww->h) xdg_toplevel_set_parent(o->toplevel, nullptr);
  // The role goes first, then the buffers, and the surface after the objects attached to it. The
  // pointers in the shared state must be cleared before the delete, or the next input event would
  // use freed memory.
  unmap_window(*ww);
  for (shm_buffer& b : ww->buffers) buffer_free(b);
  if (ww->viewport) wp_viewport_destroy(ww->viewport);
  if (ww->fractional) wp_fractional_scale_v1_destroy(ww->fractional);
  if (ww->surface) wl_surface_destroy(ww->surface);
  if (s.pointer_on == ww) s.pointer_on = nullptr;
  if (s.focus == ww) {
    s.focus = nullptr;
    s.repeat_key = 0;
  }
  std::erase(s.windows, ww);
  delete ww;
  w.backend = nullptr;
  // The program may not wait for events for some time, and without the flush the window would stay
  // on the screen until then.
  wl_display_flush(s.display);
}

void window_shown(window_obj& w, bool shown) {
  wl_window* ww = wl_of(w);
  if (!ww) return;
  // Repeated calls with the same state change nothing.
  if (shown && !ww->mapped) map_window(w, *ww);
  if (!shown && ww->mapped) unmap_window(*ww);
  wl_display_flush(st().display);
}

void window_titled(window_obj& w) {
  wl_window* ww = wl_of(w);
  if (!ww) return;
  // A window that is not mapped has neither object; map_window gives it the title of that moment.
  if (ww->frame) libdecor_frame_set_title(ww->frame, w.title.c_str());
  if (ww->toplevel) xdg_toplevel_set_title(ww->toplevel, w.title.c_str());
}

// A Wayland client cannot place its windows: a move only changes where the
// program thinks the window is. A size change is shown with the next present.
void window_framed(window_obj& w) {
  wl_window* ww = wl_of(w);
  if (!ww) return;
  set_size_limits(w, *ww);
}

void toggle_full_screen(wl_window& ww) {
  window_obj* w = win(ww.h);
  if (!w) return;
  // Only the wish changes here. The limits are lifted before the request goes out, since a
  // compositor may refuse full screen to a fixed-size window. The `full` flag follows with the
  // configure that answers.
  ww.want_full = !ww.want_full;
  set_size_limits(*w, ww);
  if (ww.frame) {
    if (ww.want_full)
      libdecor_frame_set_fullscreen(ww.frame, nullptr);
    else
      libdecor_frame_unset_fullscreen(ww.frame);
  } else if (ww.toplevel) {
    if (ww.want_full)
      xdg_toplevel_set_fullscreen(ww.toplevel, nullptr);
    else
      xdg_toplevel_unset_fullscreen(ww.toplevel);
  }
  window_damage_all(*w);
}

// Waits for the compositor's first configure of a window just mapped.
bool wait_configured(wl_window& ww) {
  // A round trip does not guarantee the configure, which the compositor may send later, so it is
  // tried up to 50 times. The bound keeps a compositor that does not answer from hanging the
  // program.
  for (int i = 0; i < 50 && ww.mapped && !ww.configured; i++)
    if (wl_display_roundtrip(st().display) < 0) return false;
  return ww.configured;
}

void say_not_shown(const char* why) {
  if (st().said_no_buffer) return;
  st().said_no_buffer = true;
  std::fprintf(stderr, "host: a window cannot be shown: %s\n", why);
}

// Shows the framebuffer's changes since the last present in a free buffer:
// what drawing changed since that buffer was last written, scaled to the
// view; everything when the buffer or the view is new.
void present(window_obj& w) {
  wl_window* ww = wl_of(w);
  if (!ww || !ww->mapped) return;
  // Attaching a buffer before the first configure is a protocol error, and the compositor would
  // close the connection.
  if (!ww->configured && !wait_configured(*ww)) {
    say_not_shown("the compositor never configured it");
    return;
  }
  const int b = buffer_scale(*ww);
  int sw = 0, sh = 0;
  surface_size(w, *ww, &sw, &sh);
  const int bw = sw * b, bh = sh * b;
  if (ww->shown_scale != b) {
    ww->shown_scale = b;
    for (shm_buffer& sb : ww->buffers) sb.whole = true;
  }
  // This present's changes go to every buffer: each writes them when it is next taken.
  std::vector<host_rect> changes;
  const host_rect all{0, 0, w.fb.w, w.fb.h};
  if (w.damage_all)
    changes.push_back(all);
  else
    for (const host_rect& r : w.damage)
      if (host_rect q = rect_intersect(r, all); !rect_empty(q)) changes.push_back(q);
  // Queued in all buffers before one is chosen, the chosen one included. The changes thus wait in
  // the slots even if no buffer can be had now.
  for (shm_buffer& sb : ww->buffers) {
    if (w.damage_all || sb.pending.size() + changes.size() > 32) {
      sb.whole = true;
      // A full rewrite covers whatever was listed, and a buffer already marked whole collects no
      // rectangles.
      sb.pending.clear();
    } else if (!sb.whole) {
      sb.pending.insert(sb.pending.end(), changes.begin(), changes.end());
    }
  }
  shm_buffer* buf = free_buffer(*ww, bw, bh);
  if (!buf) {
    say_not_shown("no shared memory for its pixels");
    return;
  }
  const view v = view_of(w, *ww, bw, bh);
  const picture& fb = window_pixels(w);
  // The part of the framebuffer that fits in both picture and buffer, in framebuffer pixels. With
  // a view at (320, 60) and scale 2 in 1920 x 1080, a 640 x 480 picture gives min(640, 800) by
  // min(480, 510), all of it.
  const host_rect room{0, 0, std::min(fb.w, (bw - v.x) / v.scale), std::min(fb.h, (bh - v.y) / v.scale)};
  if (buf->whole) {
    // Blackens the margins, where an earlier view may have left pixels. It is skipped when the
    // picture covers the buffer, as each pixel is then written anyway.
    if (v.x > 0 || v.y > 0 || room.w * v.scale < bw || room.h * v.scale < bh)
      std::fill_n(buf->pixels, size_t(bw) * size_t(bh), 0u);
    buf->pending.assign(1, room);
  }
  // Clipped again here because a rectangle may have been listed while the framebuffer was larger.
  for (const host_rect& r : buf->pending)
    if (host_rect q = rect_intersect(r, room); !rect_empty(q)) put_rect(fb, *buf, v, q);
  buf->pending.clear();
  buf->whole = false;
  // Set before the commit: from then on the compositor may read the pixels, until buffer_release.
  buf->busy = true;
  if (check_presents()) check_shown(fb, *buf, v, room);
  wl_surface_attach(ww->surface, buf->buffer, 0, 0);
  // The viewport alone sets the size, so the buffer scale must be 1. For a 400 x 300 surface at
  // 1.5, b is 2, the buffer is 800 x 600 and the destination is 400 x 300. On the other path the
  // scale b turns 800 x 600 into 400 x 300.
  if (ww->viewport && ww->frac120 > 0) {
    wl_surface_set_buffer_scale(ww->surface, 1);
    wp_viewport_set_destination(ww->viewport, sw, sh);
  } else {
    wl_surface_set_buffer_scale(ww->surface, b);
  }
  if (w.damage_all || ww->shown_scale != b)
    wl_surface_damage_buffer(ww->surface, 0, 0, bw, bh);
  // Damage tells what differs from the picture last shown, not from this buffer's old contents. So
  // the changes of this present are given, and not the older ones the buffer has just caught up
  // on.
  for (const host_rect& r : changes) {
    if (host_rect q = rect_intersect(r, room); !rect_empty(q))
      wl_surface_damage_buffer(ww->surface, v.x + q.x * v.scale, v.y + q.y * v.scale, q.w * v.scale, q.h * v.scale);
  }
  wl_surface_commit(ww->surface);
  wl_display_flush(st().display);
  time_note("present");
}

// ---------------------------------------------------------------------------
// Events

// Reads the compositor's events, waiting at most timeout_ms (-1: for ever)
// for them; false when the connection is gone.
bool read_events(int timeout_ms) {
  wl_display* d = st().display;
  // A read can be prepared only when no event is waiting to be dispatched, so those go first.
  // Polling without this could sleep while events already sit in the queue.
  while (wl_display_prepare_read(d) != 0)
    if (wl_display_dispatch_pending(d) < 0) return false;
  // Requests must leave before the wait, or the compositor may have nothing to answer. EAGAIN
  // means that the socket is full, and the rest goes with a later flush.
  if (wl_display_flush(d) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(d);
    return false;
  }
  pollfd p{wl_display_get_fd(d), POLLIN, 0};
  int n = poll(&p, 1, timeout_ms);
  if (n > 0) {
    if (wl_display_read_events(d) < 0) return false;
  } else {
    // A prepared read has to end in a read or a cancel, on every path. A signal during the wait
    // counts as a wait without events.
    wl_display_cancel_read(d);
    if (n < 0 && errno != EINTR) return false;
  }
  return wl_display_dispatch_pending(d) >= 0;
}

// Shows every visible window that changed: after drawing, and after the
// compositor asked for a new size or state, which queues no message.
void present_changed() {
  // present_window is the shared way into present() above. Hidden and unchanged windows are passed
  // over, so this may be called after every batch of events.
  for (host_window h : window_order()) {
    window_obj* w = win(h);
    if (w && w->visible && w->dirty) present_window(*w);
  }
}

// Takes the compositor's events into the queue, waiting at most timeout_ms
// (-1: for ever) for input; shows the windows that changed.
bool take_events(int timeout_ms) {
  const uint64_t end = timeout_ms < 0 ? UINT64_MAX : now_ms() + uint64_t(timeout_ms);
  bool got = false;
  for (;;) {
    // Due repeats are queued before the test for a message, so a held key alone can end the wait.
    int repeat = key_repeats();
    got = got || message_ready();
    if (got) break;
    uint64_t now = now_ms();
    // When time is up, events that have already arrived are still taken, without waiting. A
    // timeout of 0 comes straight here and thus polls once.
    if (now >= end && timeout_ms >= 0) {
      if (!read_events(0)) return false;
      key_repeats();
      got = message_ready();
      break;
    }
    int wait = end == UINT64_MAX ? -1 : int(end - now);
    // Wakes for whichever comes first: with 50 ms left and a repeat due in 30, it waits 30 and
    // goes round again.
    if (repeat >= 0 && (wait < 0 || repeat < wait)) wait = repeat;
    if (!read_events(wait)) {
      // The compositor went away: the session ends.
      for (host_window h : window_order()) host_post_message(h, HOST_MSG_ENDSESSION, 1, 0);
      return true;
    }
    present_changed();
  }
  present_changed();
  return got;
}

bool pump(int timeout_ms) {
  if (!st().display) return false;
  // Noted before a script's wait can shorten timeout_ms. A caller who asked to wait for ever then
  // still gets true when the shorter wait runs out without a message, and can call again.
  const bool forever = timeout_ms < 0;
  if (host_script_pending()) {
    // Messages already there come before the script's next step, so that the program has handled
    // one step's effects when the next one runs.
    if (take_events(0) || message_ready()) return true;
    if (script_step(false)) return true;
    int left = script_wait_left();
    if (left > 0 && (timeout_ms < 0 || left < timeout_ms)) timeout_ms = left;
  }
  return take_events(timeout_ms) || forever;
}

void sleep(uint32_t ms) {
  // What was drawn so far must be seen during the pause. Waiting in slices of 10 ms at most keeps
  // key repeats and redrawing going, while new messages pile up in the queue for later. A lost
  // connection ends the sleep early.
  present_all();
  const uint64_t end = now_ms() + ms;
  for (uint64_t now = now_ms(); now < end; now = now_ms()) {
    if (!read_events(int(std::min<uint64_t>(end - now, 10)))) break;
    key_repeats();
    present_changed();
  }
}

// ---------------------------------------------------------------------------
// Sound through SDL's audio, loaded with the first sound; clipboard

bool sdl_audio() {
  wl_state& s = st();
  // Set only after the library was loaded, so that stop() and sound_stop() do not call into SDL
  // when it was not. After a failure, sdl_library_load returns its remembered answer.
  if (!s.sdl_audio && sdl_library_load()) s.sdl_audio = true;
  return s.sdl_audio;
}
void sound_play(const wav_data& w) {
  if (sdl_audio()) sdl_backend().sound_play(w);
}
void sound_stop() {
  // Does not load SDL: if no sound was played there is nothing to stop.
  if (st().sdl_audio) sdl_backend().sound_stop();
}
void beep() {
  if (sdl_audio()) sdl_backend().beep();
}

bool clipboard_set(const char* text) {
  wl_state& s = st();
  if (!s.data_manager || !s.data_device) return false;
  // The old source is destroyed by its owner, so no cancelled event for it can arrive later and
  // clear the new text.
  if (s.source) wl_data_source_destroy(s.source);
  s.source = wl_data_device_manager_create_data_source(s.data_manager);
  s.source_text = text;
  wl_data_source_add_listener(s.source, &source_listener, nullptr);
  // The last four are for programs that know only older names. The list is what others see; which
  // of them they pick does not change the bytes sent.
  for (const char* t : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "TEXT", "STRING"})
    wl_data_source_offer(s.source, t);
  // Compositors check the serial against recent input and may ignore the request if it is too old,
  // which this function cannot notice.
  wl_data_device_set_selection(s.data_device, s.source, s.input_serial);
  wl_display_flush(s.display);
  return true;
}

bool clipboard_get(std::string& out) {
  wl_state& s = st();
  if (!s.display) return false;
  // Takes in a change of selection that has arrived but has not been dispatched yet.
  read_events(0);
  // Answered from memory, as it has to be: read through the pipe, the text would have to come from
  // source_send, which cannot run while this function waits.
  if (s.source) {  // the program's own
    out = s.source_text;
    return true;
  }
  if (!s.selection) return false;
  std::string type;
  for (const auto& [o, t] : s.offer_types)
    if (o == s.selection) type = t;
  if (type.empty()) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  wl_data_offer_receive(s.selection, type.c_str(), fds[1]);
  // This end must be closed here, or the read below would not see the end of the text when the
  // other program closes its copy. The flush sends the request, without which nobody would write.
  close(fds[1]);
  wl_display_flush(s.display);
  out.clear();
  char buf[4096];
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    // Up to a second for each piece, not for the whole text. What has arrived by then is returned,
    // and the result is still true.
    if (poll(&p, 1, 1000) <= 0) break;  // a client that never answers
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, size_t(n));
    // Stops at just over 16 MiB, so that an endless writer cannot use up the memory.
    if (out.size() > (size_t(16) << 20)) break;
  }
  close(fds[0]);
  return true;
}

}  // namespace

// The only name here visible outside. Getting the table connects to nothing; that happens when its
// start is called, and the other operations rely on that having succeeded.
const backend_ops& wayland_backend() {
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
