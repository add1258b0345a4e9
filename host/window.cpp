// Window classes, windows, update regions, the paint protocol and the
// message queue.
#include "host_private.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace hostimpl {

namespace {

// A window keeps at most this many damaged rectangles apart; two merge when
// their bounding box covers at most this many pixels more than they do,
// since each rectangle costs the backend a request of its own.
constexpr size_t kMaxDamage = 16;
// With 4096 pixels of slack, two 10x10 rectangles inside a 60x60 bounding box merge, as 3600 <=
// 100 + 100 + 4096; inside a 100x100 box they stay apart, as 10000 is more.
constexpr int64_t kMergeSlack = 64 * 64;

// What a class name stands for. host_window_create copies all three fields into the new window, so
// a window never points back into the class list.
struct class_obj {
  std::string name;
  host_wndproc proc;
  host_colour background;
};

// The state behind the queue, the window order, the key state and the active window. Nothing here
// takes a lock, so calls must not overlap. keys_input follows the input as it arrives, while
// keys_current and keys_down follow the messages as they are taken; the two differ while messages
// wait in the queue.
struct core_state {
  std::vector<class_obj> classes;
  std::deque<host_msg> queue;
  std::vector<host_window> order;  // windows in creation order
  uint32_t keys_input = 0;         // state stamped on new messages
  uint32_t keys_current = 0;       // as of the last message taken
  std::set<int> keys_down;         // other keys, as of the last message taken
  host_window active{};
  uint32_t input_serial = 0;       // input messages queued so far
};

// Built on the first call, so it is ready even when another file's static initialiser gets here
// first.
core_state& core() {
  static core_state s;
  return s;
}

icon_picture& icon_store() {
  static icon_picture i;
  return i;
}

std::string& class_name_store() {
  static std::string name;
  return name;
}

// Owns the window objects. The rest of the code holds handles and looks them up through win(),
// which gives null for a handle the table no longer knows. A pointer from win() must not be kept
// across a call that may destroy the window.
table<window_obj, K_WINDOW>& windows() {
  static table<window_obj, K_WINDOW> t;
  return t;
}

// The pointer leads into the class vector and goes stale when another class is registered, so use
// it at once and do not store it. Names match exactly, case included.
const class_obj* find_class(const char* name) {
  if (!name) return nullptr;
  for (const class_obj& c : core().classes)
    if (c.name == name) return &c;
  return nullptr;
}

// Works out the client rectangle from the outer frame by taking off the borders and the caption.
// With border metrics of 4 and a caption metric of 20, a captioned frame {10, 20, 200, 100} gives
// cap 19 and the client {14, 43, 192, 73}. Without a backend nothing is taken off.
host_rect client_of_frame(uint32_t style, const host_rect& f) {
  const backend_ops* b = backend();
  int fx = 0, fy = 0, cap = 0;
  if (b) {
    bool thick = style & HOST_STYLE_FRAME;
    fx = b->metric(thick ? HOST_METRIC_FRAME_X : HOST_METRIC_BORDER_X);
    fy = b->metric(thick ? HOST_METRIC_FRAME_Y : HOST_METRIC_BORDER_Y);
    if (style & HOST_STYLE_CAPTION) cap = b->metric(HOST_METRIC_CAPTION) - 1;
  }
  // Computed in 64 bits so that extreme frame values cannot overflow. The clamp keeps a client at
  // least 1x1, however small the frame: a width of 5 less two borders of 4 is -3 and becomes 1.
  int64_t w = int64_t(f.w) - 2 * fx, h = int64_t(f.h) - 2 * fy - cap;
  return {sat32(int64_t(f.x) + fx), sat32(int64_t(f.y) + fy + cap), int32_t(std::clamp<int64_t>(w, 1, 32768)),
          int32_t(std::clamp<int64_t>(h, 1, 32768))};
}

// Keeps what fits of the old pixels; new parts are white. False (and
// nothing changed) when a framebuffer of that size cannot be made.
bool resize_fb(window_obj& w, int width, int height) {
  // The new pixels are made aside and moved in at the end, so a failure leaves the old ones in
  // place.
  picture fresh;
  if (!picture_init(fresh, width, height, 32)) return false;
  if (w.fb_white) {  // white before, white after: nothing to write yet
    w.fb = std::move(fresh);
    window_damage_all(w);
    return true;
  }
  // One pass: each row is the old row's part that fits, then white.
  const int cw = std::min(width, w.fb.w), ch = std::min(height, w.fb.h);
  for (int y = 0; y < height; y++) {
    uint32_t* row = fresh.row32(y);
    const int kept = y < ch ? cw : 0;
    if (kept) std::memcpy(row, w.fb.row32(y), size_t(kept) * 4);
    std::fill(row + kept, row + width, uint32_t(0xFFFFFF));
  }
  w.fb = std::move(fresh);
  window_damage_all(w);
  return true;
}

// 64 bits, since the product of two 32-bit sides may not fit in 32.
int64_t area(const host_rect& r) { return int64_t(r.w) * r.h; }

// Expects two non-empty rectangles; an empty one would still pull the box towards its corner.
// window_damage drops empty input before it calls this.
host_rect bounding_box(const host_rect& a, const host_rect& b) {
  int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int32_t x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Asks for a full repaint with erase. It sizes the region from fb, so after a resize it must run
// once the new framebuffer is in place.
void invalidate_all(window_obj& w) {
  w.update = region_of({0, 0, w.fb.w, w.fb.h});
  w.erase = true;
}

// The first visible window (creation order) with something to paint.
host_window paint_pending() {
  for (host_window h : core().order) {
    window_obj* w = win(h);
    if (w && w->visible && !w->update.rects.empty()) return h;
  }
  return host_window{};
}

// Stamps the message with the time and the input keys of this moment, not of the moment it is
// handled. ch and serial stay zero; queue_input fills them in afterwards.
host_msg make_msg(host_window w, uint32_t type, uintptr_t wparam, intptr_t lparam) {
  host_msg m{};
  m.window = w;
  m.type = type;
  m.wparam = wparam;
  m.lparam = lparam;
  m.time = tick_now();
  m.keys = core().keys_input;
  return m;
}

// Taking a message makes its input state the current one.
void taken(const host_msg& m) {
  // host_key_state answers from what is stored here, so a handler sees the keys as they were when
  // its message was made. If Shift goes down while an older click is still queued, the handler of
  // that click still reads Shift as up.
  core_state& c = core();
  c.keys_current = m.keys;
  if (m.type == HOST_MSG_LBUTTONDOWN)
    time_note("click %d %d", int(int16_t(m.lparam & 0xFFFF)), int(int16_t((m.lparam >> 16) & 0xFFFF)));
  if (m.type == HOST_MSG_KEYDOWN || m.type == HOST_MSG_SYSKEYDOWN) c.keys_down.insert(int(m.wparam));
  if (m.type == HOST_MSG_KEYUP || m.type == HOST_MSG_SYSKEYUP) c.keys_down.erase(int(m.wparam));
}

// A message ready to be taken: queued first, then paints.
bool next_ready(host_msg* out, bool remove) {
  core_state& c = core();
  // Paints come after everything queued, so several invalidations made while messages are handled
  // end in one paint.
  if (!c.queue.empty()) {
    *out = c.queue.front();
    if (remove) {
      c.queue.pop_front();
      taken(*out);
    }
    return true;
  }
  host_window p = paint_pending();
  // The paint message is made on the spot and is not queued, so there is nothing to remove. It
  // comes back on each call until the window's update region is emptied by host_begin_paint or
  // host_validate, or the window is hidden or destroyed.
  if (p != host_window{}) {
    *out = make_msg(p, HOST_MSG_PAINT, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

window_obj* win(host_window h) { return windows().get(raw(h)); }

void queue_post(const host_msg& m, bool front) {
  if (front)
    core().queue.push_front(m);
  else
    core().queue.push_back(m);
}

// Called when a window goes away, so that no message for its handle is left to be taken. Messages
// without a window, such as the quit message, stay.
void queue_drop_window(host_window w) {
  auto& q = core().queue;
  q.erase(std::remove_if(q.begin(), q.end(), [w](const host_msg& m) { return m.window == w; }), q.end());
}

// Input enters the queue here. The serial is counted up before use, so the first input message
// carries 1, and host_input_serial then equals the serial of the newest one. The message is
// complete before record_input sees it.
void queue_input(host_window w, uint32_t type, uintptr_t wparam, intptr_t lparam, uint32_t ch) {
  host_msg m = make_msg(w, type, wparam, lparam);
  m.ch = ch;
  m.serial = ++core().input_serial;
  record_input(m);
  queue_post(m);
}

// Uses the same two sources as next_ready, but takes nothing and does not pump the backend.
bool message_ready() { return !core().queue.empty() || paint_pending() != host_window{}; }

uint32_t current_keys() { return core().keys_input; }
void set_input_keys(uint32_t k) { core().keys_input = k; }

void set_active(host_window h) { core().active = h; }

// Returns a copy, so the caller may create or destroy windows while walking it.
std::vector<host_window> window_order() { return core().order; }

// Takes over a client size that is already decided, and tells the window by a posted message;
// host_window_set_frame goes the other way, from frame to client, and sends its message directly.
void window_resized(window_obj& w, host_window h, int width, int height) {
  if (width == w.client.w && height == w.client.h) return;
  if (!resize_fb(w, width, height)) return;
  // The frame grows by as much as the client: a frame 308 wide round a client of 300 becomes 408
  // when the client becomes 400. The old client size is needed here, so it is overwritten only
  // afterwards.
  w.frame.w = sat32(int64_t(w.frame.w) + width - w.client.w);
  w.frame.h = sat32(int64_t(w.frame.h) + height - w.client.h);
  w.client.w = width;
  w.client.h = height;
  invalidate_all(w);
  queue_post(make_msg(h, HOST_MSG_SIZE, w.maximised ? HOST_SIZE_MAXIMISED : HOST_SIZE_RESTORED,
                      pack_xy(width, height)));
}

void window_state(window_obj& w, host_window h, uintptr_t kind) {
  // Both flags are set from the one kind, so they are never both true, and any other kind clears
  // both.
  w.minimised = kind == HOST_SIZE_MINIMISED;
  w.maximised = kind == HOST_SIZE_MAXIMISED;
  queue_post(make_msg(h, HOST_MSG_SIZE, kind,
                      pack_xy(w.client.w, w.client.h)));
}

// Records that pixels in r changed, for the next present. The list in damage is used only while
// damage_all and damage_rough are both false; damage_all stands for the whole window, and
// damage_rough means that the list holds exactly one box which simply grows.
void window_damage(window_obj& w, const host_rect& r) {
  // Clipping to the framebuffer keeps stored rectangles inside the pixels, and a change wholly
  // outside does not even mark the window dirty.
  host_rect q = rect_intersect(r, {0, 0, w.fb.w, w.fb.h});
  if (rect_empty(q)) return;
  w.dirty = true;
  if (w.damage_all) return;
  std::vector<host_rect>& d = w.damage;
  if (w.damage_rough) {
    d[0] = bounding_box(d[0], q);
    return;
  }
  // Whatever q swallows or nearly touches joins it, until nothing does.
  for (size_t i = 0; i < d.size();) {
    host_rect u = bounding_box(d[i], q);
    if (area(u) <= area(d[i]) + area(q) + kMergeSlack) {
      // q has grown and may now reach a rectangle that was passed over before, so the scan starts
      // again. Each merge removes one entry, so this ends. Moving the last entry into the gap is
      // fine, as the order of the list carries no meaning.
      q = u;
      d[i] = d.back();
      d.pop_back();
      i = 0;
    } else {
      i++;
    }
  }
  d.push_back(q);
  // At the 17th rectangle the list collapses into a single box round all of them and stays that
  // way until the next present or a full damage.
  if (d.size() > kMaxDamage) {
    for (const host_rect& e : d) q = bounding_box(q, e);
    d.assign(1, q);
    w.damage_rough = true;
  }
}

// Code that reads or writes pixels must come through here: while fb_white is set, the white exists
// only as a promise and the memory has not been filled. The first call pays for the fill.
picture& window_pixels(window_obj& w) {
  if (w.fb_white) {
    picture_fill(w.fb, {0, 0, w.fb.w, w.fb.h}, 0xFFFFFF);
    w.fb_white = false;
  }
  return w.fb;
}

// The separate rectangles are dropped, as the whole window covers them.
void window_damage_all(window_obj& w) {
  w.dirty = true;
  w.damage_all = true;
  w.damage_rough = false;
  w.damage.clear();
}

void present_window(window_obj& w) {
  // The backend gets the window with its damage still recorded; the marks are cleared afterwards.
  // Without a backend they are cleared all the same.
  if (const backend_ops* b = backend()) b->present(w);
  w.dirty = false;
  w.damage_all = w.damage_rough = false;
  w.damage.clear();
}

void present_all() {
  // Leaves the dirty marks alone when there is no backend, unlike present_window.
  if (!backend()) return;
  for (host_window h : core().order) {
    window_obj* w = win(h);
    if (w && w->visible && w->dirty) present_window(*w);
  }
}

void windows_shutdown() {
  core_state& c = core();
  // host_window_destroy edits the order list, so the loop runs over a copy. Windows go newest
  // first. The classes and the queue are cleared after that, which also drops messages that belong
  // to no window.
  std::vector<host_window> all = c.order;
  for (auto it = all.rbegin(); it != all.rend(); ++it) host_window_destroy(*it);
  c.classes.clear();
  c.queue.clear();
  c.keys_input = c.keys_current = 0;
  c.keys_down.clear();
  c.active = host_window{};
}

const icon_picture& window_icon() { return icon_store(); }

}  // namespace hostimpl

using namespace hostimpl;

// ---------------------------------------------------------------------------
// Messages

int host_get_message(host_msg* out) {
  host_msg m{};
  for (;;) {
    // Handles what is at hand before the backend is asked for more. Only when neither a message
    // nor a paint is left are the drawn windows presented and the backend pumped, and then the
    // loop looks again.
    if (next_ready(&m, true)) break;
    const backend_ops* b = backend();
    if (b) present_all();
    if (!b || !b->pump(-1)) {
      // Nothing can ever arrive: end the loop rather than hang.
      m = make_msg(host_window{}, HOST_MSG_QUIT, 0, 0);
      taken(m);
      break;
    }
  }
  if (out) *out = m;
  // Zero for the quit message ends a loop of the form "while (host_get_message(...))"; the exit
  // code is in wparam.
  return m.type == HOST_MSG_QUIT ? 0 : 1;
}

uint32_t host_input_serial() { return core().input_serial; }

// Pumps the backend only if nothing was ready, and tries once more. With remove at zero a queued
// message stays in front and the key state does not move on, since taken() runs only on removal.
int host_peek_message(host_msg* out, int remove) {
  host_msg m{};
  bool found = next_ready(&m, remove != 0);
  if (!found && backend()) {
    backend()->pump(0);
    found = next_ready(&m, remove != 0);
  }
  if (found && out) *out = m;
  return found ? 1 : 0;
}

// Turns a key press that carries a character into a character message. Call it between taking the
// message and dispatching it; key releases and keys without a character yield 0 and queue nothing.
int host_translate(const host_msg* m) {
  if (!m || m->ch == 0) return 0;
  if (m->type != HOST_MSG_KEYDOWN && m->type != HOST_MSG_SYSKEYDOWN) return 0;
  host_msg c = *m;
  c.type = m->type == HOST_MSG_SYSKEYDOWN ? HOST_MSG_SYSCHAR : HOST_MSG_CHAR;
  c.wparam = m->ch;
  c.lparam = m->lparam;
  // Cleared so that translating the character message again does nothing.
  c.ch = 0;
  // Goes to the front, so the character is taken before keys already waiting. With A and B pressed
  // in a row, the order stays A down, A character, B down, B character.
  queue_post(c, true);
  return 1;
}

intptr_t host_dispatch(const host_msg* m) {
  if (!m || m->type == HOST_MSG_QUIT) return 0;
  // The window may have been destroyed since the message was taken, so the handle is looked up
  // again here.
  window_obj* w = win(m->window);
  if (!w || !w->proc) return 0;
  return w->proc(m->window, m->type, m->wparam, m->lparam);
}

int host_post_message(host_window w, uint32_t type, uintptr_t wparam, intptr_t lparam) {
  if (!win(w) || type == HOST_MSG_NONE) return 0;
  queue_post(make_msg(w, type, wparam, lparam));
  return 1;
}

// Calls the window procedure directly: the result comes back at once, the queue is bypassed and
// the current key state is left as it is.
intptr_t host_send_message(host_window w, uint32_t type, uintptr_t wparam, intptr_t lparam) {
  window_obj* wo = win(w);
  if (!wo || !wo->proc) return 0;
  return wo->proc(w, type, wparam, lparam);
}

void host_post_quit(int code) {
  // Queued behind what is already posted, so earlier messages are still handled first.
  queue_post(make_msg(host_window{}, HOST_MSG_QUIT, uintptr_t(code), 0));
}

intptr_t host_default_proc(host_window w, uint32_t type, uintptr_t, intptr_t) {
  switch (type) {
    case HOST_MSG_PAINT: {
      host_paint ps{};
      // Beginning the paint empties the update region even if the handler draws nothing. Without
      // that, host_get_message would hand out the same paint message over and over.
      if (host_begin_paint(w, &ps) != host_device{}) host_end_paint(w, &ps);
      return 0;
    }
    case HOST_MSG_CLOSE:
      // Closing only hides the window; its handle stays valid until host_window_destroy.
      host_window_show(w, HOST_SHOW_HIDE);
      return 0;
    case HOST_MSG_QUERYENDSESSION:
      return 1;
    default:
      return 0;
  }
}

int host_key_state(int key) {
  const core_state& c = core();
  switch (key) {
    case HOST_KEY_SHIFT: return (c.keys_current & HOST_MK_SHIFT) ? 1 : 0;
    case HOST_KEY_CONTROL: return (c.keys_current & HOST_MK_CONTROL) ? 1 : 0;
    case HOST_KEY_ALT: return (c.keys_current & HOST_MK_ALT) ? 1 : 0;
    default: return c.keys_down.count(key) ? 1 : 0;
  }
}

// ---------------------------------------------------------------------------
// Classes and windows

int host_register_class(const char* name, host_wndproc proc, host_colour background) {
  // A second registration of the same name is refused and the first one stays in force.
  if (!backend() || !name || !*name || !proc || find_class(name)) return 0;
  core().classes.push_back({name, proc, background});
  return 1;
}

int host_class_exists(const char* name) { return find_class(name) ? 1 : 0; }

host_window host_window_create(const char* class_name, const char* title, uint32_t style,
                               host_rect frame) {
  const backend_ops* b = backend();
  const class_obj* c = find_class(class_name);
  if (!b || !c) return host_window{};
  // The menu and the two buttons have no place without a caption, so the stored style loses them,
  // and host_window_style reports the reduced value.
  if (!(style & HOST_STYLE_CAPTION)) style &= ~uint32_t(HOST_STYLE_SYSMENU | HOST_STYLE_MAXBOX | HOST_STYLE_MINBOX);
  auto w = std::make_unique<window_obj>();
  w->cls = c->name;
  w->proc = c->proc;
  w->background = c->background;
  w->title = title ? title : "";
  w->style = style;
  w->frame = frame;
  w->client = client_of_frame(style, frame);
  if (!picture_init(w->fb, w->client.w, w->client.h, 32)) return host_window{};
  // picture_init comes first because a window without pixels is not allowed to exist; the white is
  // then only noted, and written when window_pixels is first called.
  w->fb_white = true;
  // The move below empties w, so the plain pointer is kept for the backend call.
  window_obj* raw_w = w.get();
  host_window h{windows().add(std::move(w))};
  if (h == host_window{}) return h;
  core().order.push_back(h);
  b->window_created(*raw_w, h);
  return h;
}

int host_window_destroy(host_window h) {
  window_obj* w = win(h);
  if (!w) return 0;
  // The backend is told while the object still exists. The table entry goes last, because w is not
  // to be used after that.
  if (const backend_ops* b = backend()) b->window_destroyed(*w);
  queue_drop_window(h);
  auto& o = core().order;
  o.erase(std::remove(o.begin(), o.end(), h), o.end());
  if (core().active == h) core().active = host_window{};
  windows().remove(raw(h));
  return 1;
}

int host_window_valid(host_window h) { return win(h) ? 1 : 0; }

int host_window_set_owner(host_window h, host_window owner) {
  window_obj* w = win(h);
  // An empty owner clears the link. Owning itself or a handle that is not valid is refused.
  if (!w || h == owner || (owner != host_window{} && !win(owner))) return 0;
  w->owner = owner;
  return 1;
}

host_window host_window_owner(host_window h) {
  window_obj* w = win(h);
  // The owner may have been destroyed since it was set, so its handle is checked on every query.
  return w && win(w->owner) ? w->owner : host_window{};
}

void host_set_class_name(const char* name) { class_name_store() = name ? name : ""; }

const char* host_class_name() { return class_name_store().c_str(); }

int host_set_icon(const uint32_t* argb, int width, int height) {
  icon_picture& i = icon_store();
  // No picture or no size clears the icon and counts as success; a side above 1024 is refused and
  // keeps the old icon. The pixels are copied, so the caller may free its array.
  if (!argb || width <= 0 || height <= 0) {
    i = icon_picture{};
    return 1;
  }
  if (width > 1024 || height > 1024) return 0;
  i.argb.assign(argb, argb + size_t(width) * size_t(height));
  i.w = width;
  i.h = height;
  return 1;
}

host_wndproc host_window_proc(host_window h) {
  window_obj* w = win(h);
  return w ? w->proc : nullptr;
}

void host_window_set_user(host_window h, void* user) {
  if (window_obj* w = win(h)) w->user = user;
}

void* host_window_get_user(host_window h) {
  window_obj* w = win(h);
  return w ? w->user : nullptr;
}

int host_window_set_title(host_window h, const char* title) {
  window_obj* w = win(h);
  if (!w) return 0;
  w->title = title ? title : "";
  if (const backend_ops* b = backend()) b->window_titled(*w);
  return 1;
}

// Returns the full length even when the text was cut, so a caller can tell that its buffer was too
// small. The title "Editor" with cap 4 puts "Edi" and a zero in buf and returns 6. A null buf only
// asks for the length.
int host_window_get_title(host_window h, char* buf, int cap) {
  window_obj* w = win(h);
  if (!w) {
    if (buf && cap > 0) buf[0] = 0;
    return 0;
  }
  if (buf && cap > 0) {
    size_t n = std::min(w->title.size(), size_t(cap - 1));
    std::memcpy(buf, w->title.data(), n);
    buf[n] = 0;
  }
  return int(w->title.size());
}

uint32_t host_window_style(host_window h) {
  window_obj* w = win(h);
  return w ? w->style : 0;
}

// Returns whether the window was visible before, not whether the call worked; an unknown handle
// also gives 0.
int host_window_show(host_window h, int how) {
  window_obj* w = win(h);
  if (!w) return 0;
  int was = w->visible ? 1 : 0;
  if (how == HOST_SHOW_HIDE) {
    if (!w->visible) return was;
    w->visible = false;
    if (const backend_ops* b = backend()) b->window_shown(*w, false);
    if (core().active == h) {
      core().active = host_window{};
      // The active window is gone from view, so the most recently created window that is still
      // visible takes its place, or none.
      for (auto it = core().order.rbegin(); it != core().order.rend(); ++it) {
        window_obj* o = win(*it);
        if (o && o->visible) {
          core().active = *it;
          break;
        }
      }
    }
    return was;
  }
  if (!w->visible) {
    w->visible = true;
    w->minimised = false;
    // Everything is due for painting when a window appears; host_get_message then makes the paint
    // message once the queue is empty.
    invalidate_all(*w);
    if (const backend_ops* b = backend()) b->window_shown(*w, true);
  }
  if (core().active != h) {
    // The old window's message is posted before the new one's, so focus is lost before it is
    // gained. Showing the window that is already active posts nothing.
    if (core().active != host_window{}) host_post_message(core().active, HOST_MSG_KILLFOCUS, 0, 0);
    core().active = h;
    host_post_message(h, HOST_MSG_SETFOCUS, 0, 0);
  }
  return was;
}

int host_window_visible(host_window h) {
  window_obj* w = win(h);
  return w && w->visible ? 1 : 0;
}

int host_window_minimised(host_window h) {
  window_obj* w = win(h);
  return w && w->minimised ? 1 : 0;
}

host_window host_active_window() { return win(core().active) ? core().active : host_window{}; }

// what selects the parts of frame that count; the others are kept from the present frame. The
// pixels are resized before any field changes, so a refusal needs no undoing.
int host_window_set_frame(host_window h, host_rect frame, uint32_t what) {
  window_obj* w = win(h);
  if (!w) return 0;
  host_rect f = w->frame;
  if (what & HOST_FRAME_MOVE) {
    f.x = frame.x;
    f.y = frame.y;
  }
  if (what & HOST_FRAME_SIZE) {
    f.w = frame.w;
    f.h = frame.h;
  }
  host_rect c = client_of_frame(w->style, f);
  bool resized = c.w != w->client.w || c.h != w->client.h;
  // A client too large for its pixels is refused; the window stays as it was.
  if (resized && !resize_fb(*w, c.w, c.h)) return 0;
  w->frame = f;
  w->client = c;
  if (const backend_ops* b = backend()) b->window_framed(*w);
  if (resized) {
    invalidate_all(*w);
    // Sent, not posted, so the window has handled its new size before this returns. The handler
    // may destroy the window, so w must not be used after this line.
    host_send_message(h, HOST_MSG_SIZE, HOST_SIZE_RESTORED,
                      pack_xy(c.w, c.h));
  }
  return 1;
}

int host_window_frame_rect(host_window h, host_rect* out) {
  window_obj* w = win(h);
  if (!w || !out) return 0;
  *out = w->frame;
  return 1;
}

int host_window_client_rect(host_window h, host_rect* out) {
  window_obj* w = win(h);
  if (!w || !out) return 0;
  *out = w->client;
  return 1;
}

// ---------------------------------------------------------------------------
// Update regions and painting

int host_invalidate(host_window h, const host_rect* r, int erase) {
  window_obj* w = win(h);
  if (!w) return 0;
  host_rect all{0, 0, w->fb.w, w->fb.h};
  // A null r means the whole client area. A rectangle wholly outside it still returns 1 but adds
  // nothing, and does not set the erase flag either.
  host_rect q = r ? rect_intersect(*r, all) : all;
  if (!rect_empty(q)) {
    w->update = region_combine(w->update, region_of(q), HOST_RGN_OR);
    if (erase) w->erase = true;
  }
  return 1;
}

int host_invalidate_region(host_window h, host_region rgn, int erase) {
  window_obj* w = win(h);
  region* r = region_lookup(rgn);
  if (!w || !r) return 0;
  // Clipped to the client area, as in host_invalidate, so the update region never asks for pixels
  // that do not exist. The caller's region is left unchanged.
  region q = region_combine(*r, region_of({0, 0, w->fb.w, w->fb.h}), HOST_RGN_AND);
  if (!q.rects.empty()) {
    w->update = region_combine(w->update, q, HOST_RGN_OR);
    if (erase) w->erase = true;
  }
  return 1;
}

int host_validate(host_window h, const host_rect* r) {
  window_obj* w = win(h);
  if (!w) return 0;
  if (!r)
    w->update = region{};
  else
    w->update = region_combine(w->update, region_of(*r), HOST_RGN_DIFF);
  // An erase still pending is dropped once nothing is left to paint; otherwise it would carry over
  // to the next invalidation, even one made without erase.
  if (w->update.rects.empty()) w->erase = false;
  return 1;
}

int host_get_update_rect(host_window h, host_rect* out) {
  window_obj* w = win(h);
  host_rect box = w ? region_bounds(w->update) : host_rect{0, 0, 0, 0};
  if (out) *out = box;
  return rect_empty(box) ? 0 : 1;
}

// Paints at once instead of waiting for the queue to run dry. A hidden window keeps its update
// region for later.
int host_update_window(host_window h) {
  window_obj* w = win(h);
  if (!w || !w->visible || w->update.rects.empty()) return 0;
  host_send_message(h, HOST_MSG_PAINT, 0, 0);
  return 1;
}

host_device host_begin_paint(host_window h, host_paint* ps) {
  window_obj* w = win(h);
  if (!w) return host_device{};
  // The region and the erase flag are taken before any drawing, so an invalidation made while the
  // handler paints starts a new region and leads to another paint.
  region area = std::move(w->update);
  w->update = region{};
  bool erase = w->erase;
  w->erase = false;
  if (erase) {
    // A window not drawn yet whose erase covers all of it needs no white
    // written first.
    for (const host_rect& r : area.rects)
      if (r.x <= 0 && r.y <= 0 && int64_t(r.x) + r.w >= w->fb.w && int64_t(r.y) + r.h >= w->fb.h) w->fb_white = false;
    // If white is still owed, window_pixels writes it first, so a partial erase leaves the rest of
    // the window white. Each rectangle is also recorded as damage, so the erase shows even if the
    // handler draws nothing.
    for (const host_rect& r : area.rects) {
      picture_fill(window_pixels(*w), r, w->background);
      window_damage(*w, r);
    }
  }
  host_device d = device_new_window(h, &area);
  if (ps) {
    ps->device = d;
    ps->update = region_bounds(area);
    ps->erased = erase ? 1 : 0;
  }
  return d;
}

int host_end_paint(host_window h, const host_paint* ps) {
  window_obj* w = win(h);
  if (!ps) return 0;
  device* d = dev(ps->device);
  // Only a window device made for this very window is accepted; anything else is left untouched.
  if (!d || d->kind != DEV_WINDOW || d->window != h) return 0;
  device_delete(ps->device);
  // The window may have been destroyed during the paint; the device is freed all the same, and
  // only the present is skipped.
  if (w && w->visible && w->dirty && backend()) present_window(*w);
  return 1;
}
