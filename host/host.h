// host: Kettlerain's own small window system.
//
// Everything the app layer needs from a desktop lives here: windows and their
// message queue, the paint protocol, drawing devices over 32-bit and one-bit
// pictures, raster-operation block transfers, regions, fonts, and the small
// services around them (clipboard, sound, timing, launching programs).
//
// Model in short:
// - Objects are named by typed handles (enum classes over a 32-bit id). The
//   value-initialised handle (`host_window{}` and so on) means "none". A stale
//   or foreign handle is refused by the result (0, none or nothing drawn),
//   never a crash.
// - Colours are `host_colour` words 0x00RRGGBB. A word 0x01000000 | i names
//   entry i of the device's palette (or of the default palette).
// - Window pixels live in memory (one 32-bit XRGB framebuffer per window); a
//   backend only shows them and feeds input in. Backends: `sdl` (real windows)
//   and `headless` (no display; tests drive it through headless.h).
// - Coordinates are pixels, y down; rectangles exclude their right and bottom
//   edges. Window client coordinates start at the client area's top-left.
// - Pictures, devices, brushes, pens, regions and fonts work without a started
//   backend; windows and the queue need one.
// - One thread. Nothing here is thread-safe, and nothing needs to be.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Basic values

struct host_rect {
  int32_t x, y, w, h;  // right edge x + w and bottom edge y + h are excluded
};

struct host_point {
  int32_t x, y;
};

using host_colour = uint32_t;  // 0x00RRGGBB, or 0x01000000 | palette index

// A plain colour from its three components.
constexpr host_colour host_rgb(unsigned r, unsigned g, unsigned b) {
  return ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
// The colour that names entry `index` (taken modulo 65536) of the palette.
constexpr host_colour host_palette_index(unsigned index) { return 0x01000000u | (index & 0xFFFFu); }

// Returned by pixel reads that fall outside a picture or use a bad handle.
constexpr host_colour HOST_COLOUR_INVALID = 0xFFFFFFFFu;

// Handles. The value-initialised handle ({}) is "none".
enum class host_window : uint32_t {};
enum class host_device : uint32_t {};
enum class host_picture : uint32_t {};
enum class host_brush : uint32_t {};
enum class host_pen : uint32_t {};
enum class host_font : uint32_t {};
enum class host_region : uint32_t {};
enum class host_palette : uint32_t {};

// ---------------------------------------------------------------------------
// Backend start and stop

enum host_backend : int {
  HOST_BACKEND_NONE = 0,
  HOST_BACKEND_SDL = 1,       // real windows through SDL on X11
  HOST_BACKEND_HEADLESS = 2,
  HOST_BACKEND_WAYLAND = 3,   // real windows on a Wayland compositor
  HOST_BACKEND_WEB = 4,       // canvases on a web page (programs built with emscripten)
  HOST_BACKEND_WIN32 = 5,     // real windows through USER32 and GDI32 (Windows)
};

// Starts the backend named by the environment variable KR_HOST ("sdl",
// "wayland", "headless" or "web"; in the Windows build "win32", the default
// there, or "headless"). Without one, real windows: on a Wayland
// compositor when the session is Wayland's (WAYLAND_DISPLAY or
// XDG_SESSION_TYPE=wayland) and it can be reached, else through sdl on X11;
// KR_VIDEO=x11 or KR_VIDEO=wayland chooses by hand; in a web page, the page.
// Returns the backend started, or HOST_BACKEND_NONE when none could start
// (no display). Calling it while a backend runs returns that backend.
host_backend host_start();
// Starts the given backend (HOST_BACKEND_NONE starts nothing). Same result.
host_backend host_start_backend(host_backend which);
// Destroys every window, empties the queue, forgets classes, clipboard, key
// state and any input script, and closes the backend. Pictures, devices,
// brushes, pens, regions and fonts stay valid.
void host_stop();
// The running backend, HOST_BACKEND_NONE when none runs.
host_backend host_current_backend();

// ---------------------------------------------------------------------------
// Metrics

enum host_metric_id : int {
  HOST_METRIC_SCREEN_W = 0,   // screen width in pixels
  HOST_METRIC_SCREEN_H,       // screen height in pixels
  HOST_METRIC_SCREEN_W_MM,    // screen width in millimetres
  HOST_METRIC_SCREEN_H_MM,    // screen height in millimetres
  HOST_METRIC_FRAME_X,        // resizable frame thickness, left and right
  HOST_METRIC_FRAME_Y,        // resizable frame thickness, top and bottom
  HOST_METRIC_BORDER_X,       // thin border thickness, left and right
  HOST_METRIC_BORDER_Y,       // thin border thickness, top and bottom
  HOST_METRIC_CAPTION,        // caption (title bar) height
};
// One system metric; 0 for an unknown id or when no backend runs.
int host_metric(host_metric_id id);

// Largest window scale host_set_scale takes.
constexpr int HOST_SCALE_MAX = 16;
// Shows the windows of the sdl backend n times larger with sharp pixels
// (1..HOST_SCALE_MAX; 0, the default, lets the backend choose from the
// display: the largest n not above its dots per inch / 96 that leaves at
// least 800 x 600 screen pixels of n x n). Everything the program sees stays
// in unscaled pixels: window sizes and positions, mouse positions, and the
// screen size, which is the display's divided by n. Read when the backend
// starts; the headless backend always has scale 1. F11 on an sdl window
// switches it to full screen (the picture scaled by a whole number, centred
// on black) and back.
void host_set_scale(int n);
// The scale chosen for a display of width x height pixels at dpi dots per
// inch when none is asked for (a dpi below 1 counts as 96).
int host_display_scale(int width, int height, float dpi);

// ---------------------------------------------------------------------------
// Messages

enum host_msg_type : uint32_t {
  HOST_MSG_NONE = 0,
  HOST_MSG_SIZE,             // wparam: HOST_SIZE_*; lparam: width | height << 16 (client)
  HOST_MSG_SETFOCUS,         // the window became the active one
  HOST_MSG_KILLFOCUS,        // the window stopped being the active one
  HOST_MSG_PAINT,            // made by get/peek when the queue is empty and a visible
                             // window has a non-empty update region
  HOST_MSG_CLOSE,            // the user asks to close the window (close box)
  HOST_MSG_QUERYENDSESSION,  // the session is about to end; result 1 agrees
  HOST_MSG_ENDSESSION,       // wparam 1: the session really ends now
  HOST_MSG_KEYDOWN,          // wparam: host key code (HOST_KEY_*); lparam: repeat count
  HOST_MSG_KEYUP,            // wparam: host key code
  HOST_MSG_SYSKEYDOWN,       // key pressed while Alt is held (wparam as KEYDOWN)
  HOST_MSG_SYSKEYUP,         // key released while Alt is held
  HOST_MSG_CHAR,             // wparam: character code (Latin-1), made by host_translate
  HOST_MSG_SYSCHAR,          // wparam: character typed with Alt, made by host_translate
  HOST_MSG_MOUSEMOVE,        // mouse messages: wparam key-state word (HOST_MK_*);
  HOST_MSG_LBUTTONDOWN,      //   lparam: x in the low 16 bits, y in the high 16 bits,
  HOST_MSG_LBUTTONUP,        //   client coordinates (negative values wrap in 16 bits)
  HOST_MSG_RBUTTONDOWN,
  HOST_MSG_RBUTTONUP,
  HOST_MSG_MBUTTONDOWN,
  HOST_MSG_MBUTTONUP,
  HOST_MSG_QUERYNEWPALETTE,  // palette messages: never sent on a 32-bit display
  HOST_MSG_PALETTECHANGED,
  HOST_MSG_QUIT,             // posted by host_post_quit; wparam: exit code
  HOST_MSG_USER = 0x400,     // first number free for the program's own messages
};

// Size kinds of HOST_MSG_SIZE.
enum : uintptr_t { HOST_SIZE_RESTORED = 0, HOST_SIZE_MINIMISED = 1, HOST_SIZE_MAXIMISED = 2 };

// Key-state word bits of mouse messages (and of host_msg::keys).
enum : uintptr_t {
  HOST_MK_LBUTTON = 0x01,
  HOST_MK_RBUTTON = 0x02,
  HOST_MK_SHIFT = 0x04,
  HOST_MK_CONTROL = 0x08,
  HOST_MK_MBUTTON = 0x10,
  HOST_MK_ALT = 0x20,  // only in host_msg::keys, never in a mouse wparam
};

// Host key codes (HOST_MSG_KEYDOWN wparam). Letters are 'A'..'Z' (65..90),
// digits '0'..'9' (48..57), whatever Shift says.
enum host_key : int {
  HOST_KEY_BACKSPACE = 8,
  HOST_KEY_TAB = 9,
  HOST_KEY_ENTER = 13,
  HOST_KEY_SHIFT = 16,
  HOST_KEY_CONTROL = 17,
  HOST_KEY_ALT = 18,
  HOST_KEY_ESCAPE = 27,
  HOST_KEY_SPACE = 32,
  HOST_KEY_PAGEUP = 33,
  HOST_KEY_PAGEDOWN = 34,
  HOST_KEY_END = 35,
  HOST_KEY_HOME = 36,
  HOST_KEY_LEFT = 37,
  HOST_KEY_UP = 38,
  HOST_KEY_RIGHT = 39,
  HOST_KEY_DOWN = 40,
  HOST_KEY_INSERT = 45,
  HOST_KEY_DELETE = 46,
  HOST_KEY_0 = 48,  // .. HOST_KEY_0 + 9
  HOST_KEY_A = 65,  // .. HOST_KEY_A + 25
  HOST_KEY_F1 = 112,  // .. HOST_KEY_F1 + 11 (F12)
  HOST_KEY_OEM = 0xBA,  // punctuation keys: 0xBA + n; their character comes with the message
};

// One queued message.
struct host_msg {
  host_window window;  // target; none for thread messages (quit)
  uint32_t type;       // HOST_MSG_*
  uintptr_t wparam;
  intptr_t lparam;
  uint32_t time;       // host_tick() when it was made
  uint32_t keys;       // HOST_MK_* modifier and button state when it was made
  uint32_t ch;         // key-down messages: the character the key types (Latin-1),
                       // 0 when none; host_translate turns it into CHAR/SYSCHAR
  uint32_t serial;     // input messages: host_input_serial() once it was queued
                       // (so 1, 2, 3 ... in the order input came in); 0 for others
};

// How many input messages (mouse and keys) have been queued so far; wraps
// around. Input queued later has a larger serial (compare the difference).
uint32_t host_input_serial();

// A window procedure: handles one message for a window and returns its result.
using host_wndproc = intptr_t (*)(host_window w, uint32_t type, uintptr_t wparam, intptr_t lparam);

// Waits for the next message and removes it. Paint messages are made when the
// queue is otherwise empty. Returns 0 for the quit message, 1 otherwise.
// The sdl backend shows every changed window before it blocks. The headless
// backend, when nothing is queued, first runs the idle hook, then the next
// step of an input script; when neither gives a message it returns a quit
// message (0) rather than block for ever.
int host_get_message(host_msg* out);
// Without waiting: 1 and the next message in *out when there is one (removed
// when `remove` is 1, left in place when 0), else 0. A paint message is never
// removed by peeking; it goes when the window's update region is validated.
int host_peek_message(host_msg* out, int remove);
// Key-down with a character posts CHAR (SYSCHAR when Alt was held) to the
// front of the queue. Returns 1 when it posted one.
int host_translate(const host_msg* m);
// Calls the target window's procedure with the message and returns its result;
// 0 when the window has none or is gone. A quit message is not dispatched.
intptr_t host_dispatch(const host_msg* m);
// Appends a message for the window to the queue; 1 on success.
int host_post_message(host_window w, uint32_t type, uintptr_t wparam, intptr_t lparam);
// Calls the window's procedure at once (no queue) and returns its result.
intptr_t host_send_message(host_window w, uint32_t type, uintptr_t wparam, intptr_t lparam);
// Posts the quit message with the exit code.
void host_post_quit(int code);
// The standard handling of a message a procedure does not handle itself:
// PAINT validates the update region (so it stops coming), CLOSE hides the
// window, QUERYENDSESSION returns 1, everything else does nothing and returns 0.
intptr_t host_default_proc(host_window w, uint32_t type, uintptr_t wparam, intptr_t lparam);
// 1 while the key (HOST_KEY_SHIFT, HOST_KEY_CONTROL, HOST_KEY_ALT or any other
// key code) is held, as of the last message taken from the queue.
int host_key_state(int key);

// ---------------------------------------------------------------------------
// Window classes and windows

// Window style bits.
enum : uint32_t {
  HOST_STYLE_CAPTION = 0x01,   // title bar
  HOST_STYLE_SYSMENU = 0x02,   // system menu / close box (needs CAPTION)
  HOST_STYLE_FRAME = 0x04,     // resizable frame
  HOST_STYLE_MAXBOX = 0x08,    // maximise box (needs CAPTION)
  HOST_STYLE_MINBOX = 0x10,    // minimise box (needs CAPTION)
  HOST_STYLE_TOPMOST = 0x20,   // always on top
  HOST_STYLE_DIALOG = 0x40,    // a dialog: the window manager gives it a dialog's frame
  HOST_STYLE_CENTRED = 0x80,   // centred on the screen again by the frame the window
                               // manager really draws, once it says (X11 _NET_FRAME_EXTENTS)
};

// Registers a window class: its name, procedure and background (the colour
// begin-paint erases with). 1 on success, 0 when the name is taken, empty or
// the procedure is null. Needs a running backend.
int host_register_class(const char* name, host_wndproc proc, host_colour background);
// 1 when a class of that name is registered.
int host_class_exists(const char* name);

// Creates a hidden window of the class with the title, style bits and frame
// rectangle (screen coordinates of the whole window, frame included).
// The client area is the frame inset by (fx, fy) on every side, where fx, fy
// are FRAME_X/Y with HOST_STYLE_FRAME and BORDER_X/Y without, and inset
// further by CAPTION - 1 at the top with HOST_STYLE_CAPTION. A frame too small
// for a 1 x 1 client gets a 1 x 1 client. Returns none for an unknown class.
host_window host_window_create(const char* class_name, const char* title, uint32_t style,
                               host_rect frame);
// Destroys the window and drops its queued messages; its handle goes stale.
int host_window_destroy(host_window w);
// 1 while the handle names a live window.
int host_window_valid(host_window w);
// The window's procedure (its class's), null for a bad handle.
host_wndproc host_window_proc(host_window w);
// The one user slot of the window (null at creation).
void host_window_set_user(host_window w, void* user);
void* host_window_get_user(host_window w);
// Sets / reads the title. Reading copies at most cap - 1 bytes and a 0 into
// buf and returns the full length.
int host_window_set_title(host_window w, const char* title);
int host_window_get_title(host_window w, char* buf, int cap);
// The style bits as given at creation.
uint32_t host_window_style(host_window w);

enum : int { HOST_SHOW_HIDE = 0, HOST_SHOW_NORMAL = 1 };
// Shows (invalidating the whole client area with erase, making it the active
// window and posting SETFOCUS) or hides the window. Returns whether it was
// visible before.
int host_window_show(host_window w, int how);
int host_window_visible(host_window w);
int host_window_minimised(host_window w);
// The active window (the last shown or clicked), none when there is none.
host_window host_active_window();
// Makes w belong to owner (none: to nobody): the window system keeps it in
// front of its owner and treats it as the owner's dialog (on X11 its
// WM_TRANSIENT_FOR). Takes effect when w is next shown. 0 for a bad w, for
// w itself as its owner, or for an owner that is not a window.
int host_window_set_owner(host_window w, host_window owner);
// The owner given to host_window_set_owner, none when there is none or it has gone.
host_window host_window_owner(host_window w);
// The picture every window of the program shows as its icon: width x height
// pixels of 0xAARRGGBB (alpha not premultiplied), rows top to bottom, copied.
// None (or a size of 0) goes back to the window system's default. Windows
// made from now on show it at once, the others when next shown.
int host_set_icon(const uint32_t* argb, int width, int height);
// The name the window system groups the program's windows under (X11
// WM_CLASS, Wayland app id), for a backend started after the call; none or
// "" leaves the window system's default, the program file's name. A name
// already given in the environment (SDL_VIDEO_X11_WMCLASS) wins.
void host_set_class_name(const char* name);
// The name given to host_set_class_name, "" when none was.
const char* host_class_name();

enum : uint32_t { HOST_FRAME_MOVE = 1, HOST_FRAME_SIZE = 2 };
// Moves (HOST_FRAME_MOVE: frame x, y) and/or resizes (HOST_FRAME_SIZE:
// frame w, h) the window. A change of client size keeps the pixels that still
// fit, paints the new parts white, invalidates the whole client area with
// erase and sends HOST_MSG_SIZE to the procedure before returning. A size
// whose client area has too many pixels for a framebuffer is refused (0).
int host_window_set_frame(host_window w, host_rect frame, uint32_t what);
// The frame rectangle, and the client rectangle (x, y in screen coordinates).
int host_window_frame_rect(host_window w, host_rect* out);
int host_window_client_rect(host_window w, host_rect* out);

// ---------------------------------------------------------------------------
// Update regions and painting

// Adds the rectangle (client coordinates; null = the whole client area) to
// the update region, clipped to the client area. With erase, the next
// begin-paint fills the region with the class background first.
int host_invalidate(host_window w, const host_rect* r, int erase);
// The same with a region.
int host_invalidate_region(host_window w, host_region rgn, int erase);
// Takes the rectangle (null = all) out of the update region.
int host_validate(host_window w, const host_rect* r);
// The bounding box of the update region; returns 0 (and an empty box) when
// the region is empty.
int host_get_update_rect(host_window w, host_rect* out);
// "Update now": when the window is visible and its update region is not
// empty, sends HOST_MSG_PAINT to its procedure before returning. 1 when it did.
int host_update_window(host_window w);

struct host_paint {
  host_device device;  // a window device clipped to the update region
  host_rect update;    // bounding box of the update region (client coordinates)
  int erased;          // 1 when begin-paint erased with the class background
};
// Starts painting: takes the update region (validating the window, so an
// invalidation during the paint makes a new paint later), erases it with the
// class background when an erase was asked for, and hands out the device.
// Returns the device (none for a bad window).
host_device host_begin_paint(host_window w, host_paint* ps);
// Ends painting: releases the device and shows the window (sdl).
int host_end_paint(host_window w, const host_paint* ps);

// ---------------------------------------------------------------------------
// Devices

// A device on the window's client area (not clipped to any update region).
host_device host_window_device(host_window w);
// Gives a window device back; the window is then shown (sdl).
int host_release_device(host_window w, host_device dev);
// A memory device; draws into the picture selected into it (none at first,
// so it draws nothing). `compatible` is ignored: every display is 32-bit.
host_device host_memory_device(host_device compatible);
// Deletes a memory device (a selected picture is not deleted).
int host_delete_device(host_device dev);

// Selections return the previous object (none when there was none or on a bad
// device). A new device holds the stock white brush, the stock black pen, the
// stock default font and the default palette. Deleting a selected object is
// allowed: the device then draws as if the stock object were selected.
host_picture host_select_picture(host_device dev, host_picture pic);
host_brush host_select_brush(host_device dev, host_brush brush);
host_pen host_select_pen(host_device dev, host_pen pen);
host_font host_select_font(host_device dev, host_font font);
host_palette host_select_palette(host_device dev, host_palette pal, int background);
// The picture a memory device holds, none for window devices.
host_picture host_device_picture(host_device dev);

// Text colour and background colour, each returning the previous one (black
// and white on a new device). They colour text, and they decide one-bit
// conversions: a one-bit source on a colour destination gives the text
// colour for 0 bits and the background colour for 1 bits; a colour source on
// a one-bit destination gives 1 where the pixel equals the source device's
// background colour and 0 elsewhere.
host_colour host_set_text_colour(host_device dev, host_colour c);
host_colour host_set_background_colour(host_device dev, host_colour c);

enum : int { HOST_MIX_COPY = 0, HOST_MIX_XOR = 1 };
// Pen mix of lines: copy or exclusive-or with the pen colour. Returns the previous.
int host_set_mix(host_device dev, int mix);

// Replaces the device's clip region by a copy of `rgn` (device coordinates);
// none removes it. A paint device stays limited to its update region as well.
// Returns the kind of the resulting clip (HOST_REGION_*), 0 on failure.
int host_select_clip(host_device dev, host_region rgn);
// The bounding box of what the device can draw on (picture or client bounds,
// clip and update region); returns its region kind.
int host_clip_box(host_device dev, host_rect* out);

// One pixel (clip ignored for reading, obeyed for writing). Reading outside
// the picture gives HOST_COLOUR_INVALID; one-bit pictures read as black or white.
host_colour host_get_pixel(host_device dev, int x, int y);
int host_set_pixel(host_device dev, int x, int y, host_colour c);

// ---------------------------------------------------------------------------
// Pictures

// A picture of width x height, `bits` 32 (XRGB, black at first) or 1 (rows
// of 16-bit words, most significant bit first, 0 at first). None for sizes
// below 1, above 32768 per side or 2^28 pixels, or other depths.
host_picture host_picture_create(int width, int height, int bits);
// A picture to match the device: one-bit when the device is a memory device
// holding a one-bit picture, 32-bit otherwise.
host_picture host_picture_create_compatible(host_device dev, int width, int height);
// A one-bit picture from rows of (width + 15) / 16 * 2 bytes, most
// significant bit first; `size` bytes are available at `rows`. None when the
// size is bad or the rows are too short.
host_picture host_picture_create_1bit(int width, int height, const void* rows, size_t size);
// Deletes the picture; refused (0) while it is selected into a device.
int host_picture_delete(host_picture pic);
// Width, height and depth (1 or 32); 0 for a bad handle.
int host_picture_info(host_picture pic, int* width, int* height, int* bits);
// The picture's memory and row length in bytes, for direct access; null for
// a bad handle. Valid until the picture is deleted.
void* host_picture_data(host_picture pic, int* stride);

// ---------------------------------------------------------------------------
// Brushes, pens, stock objects, palettes

// A solid brush / a solid pen one pixel wide of the colour.
host_brush host_brush_create(host_colour c);
host_pen host_pen_create(host_colour c);
int host_brush_delete(host_brush b);  // stock objects are never deleted (returns 1)
int host_pen_delete(host_pen p);
host_colour host_brush_colour(host_brush b);  // HOST_COLOUR_INVALID for a bad handle
host_colour host_pen_colour(host_pen p);

host_brush host_stock_white_brush();
host_brush host_stock_black_brush();
host_pen host_stock_black_pen();
host_pen host_stock_white_pen();
host_font host_stock_default_font();  // "Liberation Sans" regular, 16 pixels
host_palette host_stock_default_palette();

// Palettes for 8-bit displays. The display is always 32-bit, so these keep
// their entries but change nothing on screen.
host_palette host_palette_create(const host_colour* entries, int count);
int host_palette_delete(host_palette pal);
// Realizes the device's palette: the number of changed display entries,
// always 0 here.
int host_realize_palette(host_device dev);
// 1 when the display uses a palette: always 0 here.
int host_display_has_palette();

// ---------------------------------------------------------------------------
// Regions (sets of rectangles, device or client coordinates)

enum : int { HOST_REGION_ERROR = 0, HOST_REGION_EMPTY = 1, HOST_REGION_SIMPLE = 2, HOST_REGION_COMPLEX = 3 };
enum : int { HOST_RGN_AND = 1, HOST_RGN_OR = 2, HOST_RGN_XOR = 3, HOST_RGN_DIFF = 4, HOST_RGN_COPY = 5 };

// A region of the rectangle (null or empty: an empty region).
host_region host_region_create(const host_rect* r);
int host_region_delete(host_region rgn);
int host_region_set_rect(host_region rgn, const host_rect* r);
// dst = a op b (b unused for COPY); dst may be a or b. Returns the kind.
int host_region_combine(host_region dst, host_region a, host_region b, int op);
int host_region_offset(host_region rgn, int dx, int dy);
// Bounding box; returns the kind.
int host_region_box(host_region rgn, host_rect* out);
// Copies up to `max` of the region's disjoint rectangles (rows top to bottom,
// left to right) and returns how many it has in all.
int host_region_rects(host_region rgn, host_rect* out, int max);
int host_region_contains(host_region rgn, int x, int y);
int host_region_equal(host_region a, host_region b);

// ---------------------------------------------------------------------------
// Raster operations and transfers

// Three-operand raster codes: bits 16..23 are the result table indexed by
// P * 4 + S * 2 + D (brush, source, destination bits); the low 16 bits are
// ignored. Every one of the 256 codes works, evaluated bitwise on the 24
// colour bits (or on one-bit pixels).
enum : uint32_t {
  HOST_ROP_BLACKNESS = 0x00000042,   // D = 0
  HOST_ROP_NOTSRCERASE = 0x001100A6, // D = NOT (D OR S)
  HOST_ROP_DSTINVERT = 0x00550009,   // D = NOT D
  HOST_ROP_PATINVERT = 0x005A0049,   // D = D XOR P
  HOST_ROP_SRCINVERT = 0x00660046,   // D = D XOR S
  HOST_ROP_SRCAND = 0x008800C6,      // D = D AND S
  HOST_ROP_DSTAND_NOTSRC = 0x00220326, // D = D AND NOT S
  HOST_ROP_DSPXX = 0x00960169,       // D = D XOR S XOR P
  HOST_ROP_MERGEPAINT = 0x00BB0226,  // D = D OR NOT S
  HOST_ROP_SRCCOPY = 0x00CC0020,     // D = S
  HOST_ROP_SRCPAINT = 0x00EE0086,    // D = D OR S
  HOST_ROP_PATCOPY = 0x00F00021,     // D = P
  HOST_ROP_WHITENESS = 0x00FF0062,   // D = 1
  HOST_ROP_INK = 0x00B8074A,         // S 1: D stays; S 0: D = P (glyph ink)
  HOST_ROP_INK_XOR = 0x009A0709,     // S 1: D stays; S 0: D = D XOR P
};

// Pattern fill of (x, y, w, h) with the device's brush and a raster code that
// uses no source. Clipped to the picture and the clip; negative or zero
// sizes draw nothing. 1 on success (also when clipped away), 0 for a bad device.
int host_pat_blt(host_device dst, int x, int y, int w, int h, uint32_t rop);
// Block transfer of w x h from (sx, sy) of `src` to (x, y) of `dst` with the
// destination's brush as P. The rectangle is cut to both pictures and to the
// destination clip; overlapping transfers within one picture are correct.
// Colour/one-bit conversions as host_set_text_colour says. `src` may be none
// for codes that use no source. 1 on success, 0 for bad handles.
int host_bit_blt(host_device dst, int x, int y, int w, int h, host_device src, int sx, int sy,
                 uint32_t rop);
// The sprite stamp in one pass: the same pixels as host_bit_blt from
// `mask` with HOST_ROP_SRCAND followed by host_bit_blt from `src` with
// HOST_ROP_SRCPAINT, both from (sx, sy) (D = (D AND mask) OR S). 1 on
// success, 0 for bad handles.
int host_stamp_blt(host_device dst, int x, int y, int w, int h, host_device src, host_device mask, int sx, int sy);
// Fills the rectangle with the brush (PATCOPY with that brush), clipped.
int host_fill_rect(host_device dst, const host_rect* r, host_brush brush);

// Rows for host_set_dib: 24 bits per pixel as blue, green, red; each row
// padded to a multiple of 4 bytes; height > 0 means bottom-up rows (the first
// row in memory is the bottom one), height < 0 top-down.
struct host_dib {
  int32_t width;
  int32_t height;
  int32_t bits;  // 24
};
// Copies the whole row block 1:1 to (x, y) of the device, clipped. `size` is
// the number of bytes at `rows`; too few bytes or a bad header are refused (0).
int host_set_dib(host_device dst, int x, int y, const host_dib* info, const void* rows,
                 size_t size);

// Moves the pixels of `scroll` (null = the whole device) by (dx, dy); nothing
// outside `clip` (null = no limit) or the device's clip changes. The part of
// scroll ∩ clip that no moved pixel covers is stored in `update` (if not none)
// and its bounding box in *update_box (if not null). Example: scroll
// (0, 0, 90, 50) by 10 right with no clip moves the pixels to (10, 0, 90, 50)
// and hands back (0, 0, 10, 50).
int host_scroll_device(host_device dev, int dx, int dy, const host_rect* scroll,
                       const host_rect* clip, host_region update, host_rect* update_box);

// Lines through the points with the device's pen and mix. Each segment
// leaves out its last pixel (so a final one-pixel segment draws the end). The
// pixel at major offset t from the segment's end with the smaller major
// coordinate has minor offset floor((2 t m + M) / (2 M)), M and m the major
// and minor extents. Clipped.
int host_polyline(host_device dev, const host_point* points, int count);

// ---------------------------------------------------------------------------
// Fonts and text (fontconfig matches the face name as given; FreeType draws)

enum : int { HOST_WEIGHT_NORMAL = 400, HOST_WEIGHT_BOLD = 700 };

// A font matched by fontconfig from the face name (passed unchanged; the
// match decides what "ARIAL" or "SERIF" become), sized so that ascent plus
// descent equals `height` pixels (1..1000), with the weight (100..900) and
// slant. None when nothing at all can be loaded.
host_font host_font_create(const char* face, int height, int weight, int italic);
int host_font_delete(host_font f);  // the stock font is never deleted (returns 1)
// Asks for a font to be made ahead: the host makes it on the helper thread
// that loads the font configuration while the window system starts, and
// the first host_font_create with the same arguments takes it instead of
// making it then. The font is the same either way. Only asks made before
// the host's first start count; later ones are dropped.
void host_font_prepare(const char* face, int height, int weight, int italic);

struct host_font_metrics {
  int height;          // ascent + descent: the cell height asked for
  int ascent;          // baseline below the cell top
  int descent;
  int max_char_width;  // widest advance among the Latin-1 characters
  int ave_char_width;  // advance of 'x'
};
int host_font_get_metrics(host_font f, host_font_metrics* out);
// Width and height of the Latin-1 text (height = cell height). Length < 0
// means up to the 0 byte. 1 on success.
int host_text_extent(host_font f, const char* text, int length, int* width, int* height);
// Draws Latin-1 text with the device's font and text colour, the cell's
// top-left corner at (x, y), background transparent; antialiased on colour
// pictures, thresholded on one-bit pictures; clipped.
int host_text_out(host_device dev, int x, int y, const char* text, int length);

// ---------------------------------------------------------------------------
// Services

// Text for the program's user that is not in a window (--help, a usage
// error). 1 when the standard output and error reach the user: a terminal,
// a file or a pipe (on Windows, after taking over the console of the
// program that started this one, if any); 0 when they reach nobody, as for
// a Windows program started from its icon: show the text with
// host_show_text instead. Needs no backend.
int host_user_streams();
// Shows UTF-8 text to the user in a message box of the system, titled,
// with an error's icon when error is set, and waits until it is closed;
// where the system has no message box, writes it to the standard error.
void host_show_text(const char* title, const char* text, int error);

// Plain text on the clipboard (bytes as given, no line-end conversion).
int host_clipboard_set(const char* text);
// 1 when text is on the clipboard.
int host_clipboard_has_text();
// The clipboard's text, or null; valid until the next clipboard call.
const char* host_clipboard_get();

// The standard warning sound.
void host_beep();
// Sleeps (the sdl backend keeps windows shown and input queued meanwhile;
// the headless backend only advances its clock, unless KR_HEADLESS_REALTIME=1).
void host_sleep(uint32_t ms);
// Milliseconds since an arbitrary start; wraps around after 2^32.
uint32_t host_tick();

// Starts a program from a command line split at spaces (double quotes group;
// no shell is involved), shown normally, without waiting. 1 when it started.
int host_launch(const char* command_line);

enum : uint32_t { HOST_SOUND_ASYNC = 1, HOST_SOUND_NODEFAULT = 2 };
// Plays a .wav file (PCM, 8 or 16 bits, mono or stereo) in the background,
// replacing a sound that plays; never a default sound. Null stops it. 1 when
// the file was read and started (also when there is no audio device and it
// plays silently), 0 when it cannot be read.
int host_sound_play(const char* path, uint32_t flags);
void host_sound_stop();
// With on, no sound file and no beep is heard (host_sound_play still reads
// the file and answers as it would). Holds until turned off.
void host_sound_mute(int on);
int host_sound_muted();

// Opens the help viewer program on the help file at the keyword, without
// waiting. The viewer is "krhelp" beside the running program, else on PATH.
// Backslashes in the path become '/'. 1 when it started.
int host_help_open(const char* help_file, const char* keyword);

// ---------------------------------------------------------------------------
// Input scripts and recordings (the test API is in headless.h)

// Loads an input script that the backend plays while the program waits for
// input (each step when the queue is empty; on the headless backend a wait
// only advances the clock, on sdl it takes its real time and the user's own
// input goes on meanwhile). Also loaded on the headless backend at start from
// KR_HOST_SCRIPT. Lines (# starts a comment):
//   window TITLE            later steps go to the visible window with that title
//                           (default: the active window)
//   move X Y [shift] [control]          mouse move
//   down X Y [BUTTON] [shift] [control] press (BUTTON left, right or middle;
//                           default left); Shift and Control held for it alone
//   up X Y [BUTTON] [shift] [control]   release
//   click X Y [BUTTON] [shift] [control]
//   key NAME [shift] [control] [alt]   press and release a key: a letter, a
//                           digit, or enter, escape, tab, backspace, space,
//                           left, right, up, down, home, end, pageup,
//                           pagedown, insert, delete, f1 .. f12
//   type TEXT               the rest of the line typed
//   wait MS                 advance the clock by MS milliseconds
//   shot FILE               save the target window as PNG
//   close                   ask the target window to close
//   quit                    post the quit message
//   seed N                  the program's random seed (0 .. 2^64 - 1), kept
//                           for host_script_seed; plays nothing
// A script is at most 16 MiB with at most 1,000,000 steps. Returns 1 when the
// file was read; a bad line is reported on stderr with its number and makes
// the whole script refused (0). Needs a running backend.
int host_replay_script(const char* path);
// The same for a recording someone else made (outside input): a recording
// may not write files, so one with a "shot" line is refused.
int host_replay_recording(const char* path);
// The same from memory; trusted 0 reads it as host_replay_recording does.
int host_replay_script_data(const char* data, size_t size, int trusted);
// 1 and *seed (when not null) when the script loaded last has a seed line.
int host_script_seed(uint64_t* seed);
// Writes the user's input from now on to the file as a script that
// host_replay_script plays back: first "seed N", then window, move, down,
// up, key, type and close lines with a wait line for the time between them.
// Each line is flushed as it is written. Replaces a recording that runs.
// 1 when the file could be created.
int host_record_input(const char* path, uint64_t seed);
// Ends the recording (also done by host_stop).
void host_record_stop();
// 1 while script steps remain.
int host_script_pending();
// 1 when the script loaded last stopped at a step it could not play (no
// window to take it); the program then got the quit message with code 1.
int host_script_failed();
