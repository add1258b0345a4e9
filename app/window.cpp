// Windows: creation and the frame rectangle, geometry, showing and hiding,
// synchronous repaints, palettes, deletion, and the window procedure.
#include "window.h"

#include "app.h"
#include "control.h"
#include "graphics.h"
#include "host.h"
#include "input.h"
#include "list_private.h"
#include "mem.h"
#include "region.h"
#include "utf8.h"

namespace {

// Keeps two things in step for each window: the toolkit's Window record and the host window behind
// it. The record is reached from the host window through its user pointer, so window_procedure can
// turn a host message into a call on the record. Sizes travel as a wanted client rectangle, which
// is widened to a frame for the host and then replaced by the client rectangle the host reports.
// Repaints go through the host's invalidate and update calls and come back as a paint message. The
// shown bit decides whether size and paint messages are acted on, so it has to change before the
// host shows the window.
constexpr const char *kWindowClass = "App Window";

bool shown(const Window *w) { return (w->visible & 1) != 0; }

// The frame rectangle; `centre` only when the window is being created.
Rect frame_rect(Rect r, int flags, bool centre) {
  // Example with a frame metric of 4 and a caption metric of 19: a client area at (100, 100) of
  // 300 x 200 becomes (96, 96) of 308 x 208, and with a title bar (96, 78) of 308 x 226.
  const bool thick = flags & WIN_RESIZABLE;
  const int fx = host_metric(thick ? HOST_METRIC_FRAME_X : HOST_METRIC_BORDER_X);
  const int fy = host_metric(thick ? HOST_METRIC_FRAME_Y : HOST_METRIC_BORDER_Y);
  const int sw = host_metric(HOST_METRIC_SCREEN_W), sh = host_metric(HOST_METRIC_SCREEN_H);
  r.x -= fx;
  r.y -= fy;
  r.width += 2 * fx;
  r.height += 2 * fy;
  if (flags & WIN_TITLE_BAR) {
    const int t = host_metric(HOST_METRIC_CAPTION) - 1;
    r.y -= t;
    r.height += t;
  }
  // The size is cut before the position is worked out. With the width at most sw and the height at
  // most sh, the pushes below cannot leave a negative x or y.
  if (r.width > sw) r.width = sw;
  if (r.height > sh) r.height = sh;
  // Moves and resizes pass `centre` as false; otherwise a WIN_CENTRED window would jump back to
  // the middle at each of them.
  if (centre && (flags & WIN_CENTRED)) {
    r.x = (sw - r.width) / 2;
    r.y = (sh - r.height) / 2;
  }
  if (r.x < 0) r.x = 0;
  if (r.y < 0) r.y = 0;
  if (r.x + r.width > sw) r.x = sw - r.width;
  if (r.y + r.height > sh) r.y = sh - r.height;
  return r;
}

uint32_t host_style(int flags) {
  uint32_t style = 0;
  if (flags & WIN_TITLE_BAR) style |= HOST_STYLE_CAPTION;
  if (flags & WIN_SYSTEM_MENU) style |= HOST_STYLE_SYSMENU;
  if (flags & WIN_RESIZABLE) style |= HOST_STYLE_FRAME;
  if (flags & WIN_MAXIMISE_BOX) style |= HOST_STYLE_MAXBOX;
  if (flags & WIN_MINIMISE_BOX) style |= HOST_STYLE_MINBOX;
  if (flags & WIN_TOPMOST) style |= HOST_STYLE_TOPMOST;
  if (flags & WIN_DIALOG) style |= HOST_STYLE_DIALOG;
  if (flags & WIN_CENTRED) style |= HOST_STYLE_CENTRED;
  return style;
}

host_rect to_host(Rect r) { return host_rect{r.x, r.y, r.width, r.height}; }

// Takes the client rectangle the host really gave the window.
void refresh_rect(Window *w) {
  host_rect c{};
  // When the host gives no rectangle, the wanted one already in w->rect stays.
  if (host_window_client_rect(w->host_part.window, &c)) w->rect = rect_set(c.x, c.y, c.w, c.h);
}

void delete_host_palette(Window *w) {
  if (w->host_part.palette != host_palette{}) host_palette_delete(w->host_part.palette);
  // Resetting the handle makes a second call do nothing and tells paint and win_realize_palette
  // that there is no palette.
  w->host_part.palette = host_palette{};
}

void invalidate_all(Window *w, int erase) { host_invalidate(w->host_part.window, nullptr, erase); }

void paint(Window *w) {
  host_window hw = w->host_part.window;
  host_paint ps{};
  host_device dev = host_begin_paint(hw, &ps);
  // Without a device nothing has been selected or allocated yet, so there is nothing to undo.
  if (dev == host_device{}) return;
  host_palette old_palette{};
  const bool palette = w->host_part.palette != host_palette{};
  if (palette) {
    old_palette = host_select_palette(dev, w->host_part.palette, 0);
    host_realize_palette(dev);
  }
  // A callback may repaint inside this paint; each paint keeps its own area.
  Region *outer = w->paint_region;
  w->paint_region = region_create_rect(ps.update.x, ps.update.y, ps.update.w, ps.update.h);
  Graphics *g = gr_new_paint(w, dev);
  gr_set_colour(g, w->background);
  // The order gives the stacking: background first, then the window's own drawing, then the
  // Controls over both.
  g->fill_rect(g, 0, 0, w->rect.width, w->rect.height);
  // on_redraw starts with black; without this line it would draw in the background colour.
  gr_set_colour(g, colour_rgb(0, 0, 0));
  if (w->on_redraw) w->on_redraw(w, g);
  control_draw_tree(g, w->control_count, w->controls, 1);
  gr_del(g);
  region_free(w->paint_region);
  w->paint_region = outer;
  // The device gets its former palette back before the paint ends, so the Window's palette is no
  // longer selected there.
  if (palette) host_select_palette(dev, old_palette, 0);
  host_end_paint(hw, &ps);
}

void resized(Window *w) {
  // A minimised window keeps its last client rectangle, and the bar and the Controls are then laid
  // out for that size.
  if (!host_window_minimised(w->host_part.window)) refresh_rect(w);
  if (w->menu_bar && w->menu_control)
    if (Control *bar = w->menu_control(w->menu_bar))
      control_set_rect(bar, bar->x, bar->y, w->rect.width, bar->height);
  // Runs after the bar has its new width and before on_resize, so the callback sees finished
  // geometry.
  control_layout(w);
  if (w->on_resize) w->on_resize(w);
}

// The position is packed as two 16-bit halves, x in the low one: 0x00140032 gives x = 50 and y =
// 20.
int mouse_x(intptr_t lparam) { return int(uint32_t(lparam) & 0xFFFF); }
int mouse_y(intptr_t lparam) { return int((uint32_t(lparam) >> 16) & 0xFFFF); }

}  // namespace

Rect win_frame_rect(Rect client, int flags) { return frame_rect(client, flags, true); }

Window *win_new(App *app, int32_t x, int32_t y, int32_t width, int32_t height, const char *title,
                int flags) {
  // The three title bar buttons are dropped when there is no title bar. The adjusted flags are the
  // ones stored, so later frame calculations use the same set as creation.
  if (!(flags & WIN_TITLE_BAR)) flags &= ~(WIN_SYSTEM_MENU | WIN_MAXIMISE_BOX | WIN_MINIMISE_BOX);
  const Rect frame = frame_rect(rect_set(x, y, width, height), flags, true);
  host_window hw = host_window_create(kWindowClass, title ? title : "", host_style(flags), to_host(frame));
  // Dialogs and pop-ups without a title bar belong to the window they were
  // opened from, so the window system keeps them in front of it.
  if ((flags & WIN_DIALOG) || !(flags & WIN_TITLE_BAR)) host_window_set_owner(hw, host_active_window());
  Window *w = static_cast<Window *>(mem_alloc_zero(sizeof(Window)));
  w->app = app;
  w->title = string_copy(title ? title : "");
  w->flags = flags;
  w->rect = rect_set(x, y, width, height);
  w->background = colour_rgb(255, 255, 255);
  w->host_part.window = hw;
  // Replaces the requested rectangle with the real one, which differs when the frame was centred,
  // cut or pushed onto the screen.
  refresh_rect(w);
  // Linked only after the fields are filled, so a message that finds the record through this
  // pointer finds it complete.
  host_window_set_user(hw, w);
  list_insert(&app->window_count, &app->windows, w);
  return w;
}

void win_del(Window *w) {
  if (!w) return;
  App *app = w->app;
  // app->visible_count counts shown Windows, so a hidden one must not be subtracted again.
  if (shown(w)) app->visible_count--;
  while (w->control_count > 0) control_delete(w->controls[w->control_count - 1]);
  list_remove(&app->window_count, &app->windows, w);
  // Unlinked before the host window is destroyed: messages handled during the destruction then
  // find no Window instead of one being taken apart.
  host_window_set_user(w->host_part.window, nullptr);
  host_window_destroy(w->host_part.window);
  palette_free(w->palette);
  delete_host_palette(w);
  region_free(w->open_region);
  string_free(w->title);
  mem_free(w);
}

void win_show(Window *w) {
  // Counted only on the change from hidden to shown, so showing a Window twice adds one; win_hide
  // mirrors this.
  if (!shown(w)) w->app->visible_count++;
  // Set before the host call, because window_procedure passes size and paint messages of a Window
  // without this bit to the default handling.
  w->visible |= 1;
  host_window_show(w->host_part.window, HOST_SHOW_NORMAL);
  // The regions must be those of the shown window before its first paint.
  control_layout(w);
  host_update_window(w->host_part.window);
}

void win_hide(Window *w) {
  if (shown(w)) w->app->visible_count--;
  w->visible &= uint8_t(~1u);
  host_window_show(w->host_part.window, HOST_SHOW_HIDE);
  control_layout(w);
}

// Only r.x and r.y are read. The frame is pushed back onto the screen, so the corner stored at the
// end can differ from the one asked for. While minimised, the host window is left alone and only
// the record takes the new position.
void win_set_pos(Window *w, Rect r) {
  w->rect.x = r.x;
  w->rect.y = r.y;
  const Rect frame = frame_rect(w->rect, w->flags, false);
  if (!host_window_minimised(w->host_part.window)) {
    host_window_set_frame(w->host_part.window, to_host(frame), HOST_FRAME_MOVE);
    refresh_rect(w);
  }
  control_layout(w);
}

// Counterpart of win_set_pos that reads only r.width and r.height. A size too large for the screen
// is cut by frame_rect, and refresh_rect then stores what the window really got.
void win_set_size(Window *w, Rect r) {
  w->rect.width = r.width;
  w->rect.height = r.height;
  const Rect frame = frame_rect(w->rect, w->flags, false);
  if (!host_window_minimised(w->host_part.window)) {
    host_window_set_frame(w->host_part.window, to_host(frame), HOST_FRAME_SIZE);
    refresh_rect(w);
  }
  control_layout(w);
}

Rect win_area(const Window *w) { return rect_set(0, 0, w->rect.width, w->rect.height); }

void win_redraw_rect(Window *w, Rect r) {
  if (!shown(w)) return;
  const host_rect hr = to_host(r);
  host_invalidate(w->host_part.window, &hr, 1);
  // Has the invalidated part painted now instead of when the message loop gets to it.
  host_update_window(w->host_part.window);
}

void win_redraw(Window *w) { win_redraw_rect(w, win_area(w)); }

void win_draw(Window *w) {
  if (!shown(w) || !w->on_redraw) return;
  Graphics *g = gr_new_window(w);
  w->on_redraw(w, g);
  gr_del(g);
}

void win_set_title(Window *w, const char *title) {
  if (!title) title = "";
  host_window_set_title(w->host_part.window, title);
  // Copied before the old title is freed, since `title` may be the pointer win_get_title returned.
  char *copy = string_copy(title);
  string_free(w->title);
  w->title = copy;
}

const char *win_get_title(const Window *w) { return w->title; }

void win_set_background(Window *w, Colour colour) {
  w->background = colour;
  win_redraw(w);
}

Colour win_get_background(const Window *w) { return w->background; }

void win_set_palette(Window *w, const Palette *palette) {
  // Copied before the old copy goes: the palette may be that copy.
  Palette *copy = palette ? palette_create(palette->count, palette->colours) : nullptr;
  palette_free(w->palette);
  w->palette = copy;
  delete_host_palette(w);
  if (copy) {
    palette = copy;
    // Room for at least one entry, so an empty palette does not ask for zero bytes.
    host_colour *entries = static_cast<host_colour *>(mem_alloc(int64_t(palette->count > 0 ? palette->count : 1) * int64_t(sizeof(host_colour))));
    for (int32_t i = 0; i < palette->count; i++) {
      const Colour c = palette->colours[i];
      entries[i] = host_rgb(unsigned(colour_r(c)), unsigned(colour_g(c)), unsigned(colour_b(c)));
    }
    w->host_part.palette = host_palette_create(entries, palette->count);
    mem_free(entries);
    // A window not yet visible is skipped here; its palette is realized later by the focus and
    // palette messages or by paint.
    if (host_window_visible(w->host_part.window)) win_realize_palette(w);
    return;
  }
  host_device dev = host_window_device(w->host_part.window);
  if (dev != host_device{}) {
    // With the palette removed, the device goes back to the stock one, and the whole client area
    // is repainted in its colours.
    host_select_palette(dev, host_stock_default_palette(), 0);
    host_realize_palette(dev);
    host_release_device(w->host_part.window, dev);
  }
  invalidate_all(w, 0);
}

const Palette *win_get_palette(const Window *w) { return w->palette; }

// Returns 0 when there is no palette or no device. The palette is selected only for the realizing,
// as paint selects it again for its own device. A repaint is queued only when display entries
// changed.
int win_realize_palette(Window *w) {
  if (w->host_part.palette == host_palette{}) return 0;
  host_device dev = host_window_device(w->host_part.window);
  if (dev == host_device{}) return 0;
  host_palette old = host_select_palette(dev, w->host_part.palette, 0);
  const int changed = host_realize_palette(dev);
  host_select_palette(dev, old, 0);
  host_release_device(w->host_part.window, dev);
  if (changed > 0) invalidate_all(w, 0);
  return changed;
}

void win_set_data(Window *w, void *data) { w->data = data; }
void *win_get_data(const Window *w) { return w->data; }

void win_set_menu_bar(Window *w, MenuBar *bar, WinMenuControlFn control, WinMenuKeyFn accelerator) {
  w->menu_bar = bar;
  w->menu_control = bar ? control : nullptr;
  w->menu_accelerator = bar ? accelerator : nullptr;
}

void win_on_close(Window *w, WinFn fn) { w->on_close = fn; }
void win_on_resize(Window *w, WinFn fn) { w->on_resize = fn; }
void win_on_redraw(Window *w, WinRedrawFn fn) { w->on_redraw = fn; }
void win_on_mouse_down(Window *w, WinMouseFn fn) { w->on_mouse_down = fn; }
void win_on_mouse_up(Window *w, WinMouseFn fn) { w->on_mouse_up = fn; }
void win_on_mouse_drag(Window *w, WinMouseFn fn) { w->on_mouse_drag = fn; }
void win_on_mouse_move(Window *w, WinMouseFn fn) { w->on_mouse_move = fn; }
void win_on_key(Window *w, WinKeyFn fn) { w->on_key = fn; }
void win_on_special_key(Window *w, WinKeyFn fn) { w->on_special_key = fn; }

Window *win_from_host(host_window hw) {
  // The user pointer is a Window only for host windows that run this procedure; for others the
  // cast below would misread foreign data.
  if (host_window_proc(hw) != window_procedure) return nullptr;
  return static_cast<Window *>(host_window_get_user(hw));
}

intptr_t window_procedure(host_window hw, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  Window *w = win_from_host(hw);
  switch (message) {
    case HOST_MSG_SIZE:
      // Hidden Windows are skipped, as win_show does the layout itself. Size kinds above
      // HOST_SIZE_MAXIMISED go to the default handling.
      if (w && shown(w) && wparam <= HOST_SIZE_MAXIMISED) {
        resized(w);
        return 0;
      }
      break;
    case HOST_MSG_SETFOCUS:
      if (w) win_realize_palette(w);
      return 0;
    case HOST_MSG_PAINT:
      if (w && shown(w)) {
        paint(w);
        return 0;
      }
      break;
    case HOST_MSG_CLOSE:
      if (!w)
        host_window_show(hw, HOST_SHOW_HIDE);
      else if (w->on_close)
        w->on_close(w);
      else
        win_hide(w);
      return 0;
    case HOST_MSG_QUERYENDSESSION:
      return 1;
    case HOST_MSG_ENDSESSION:
      // wparam is nonzero only when the session really ends; a cancelled shutdown leaves the
      // windows shown.
      if (w && wparam) app_hide_all(w->app);
      return 0;
    case HOST_MSG_KEYDOWN:
      if (w && win_key_down(w, int(wparam), host_key_state(HOST_KEY_SHIFT), host_key_state(HOST_KEY_CONTROL)))
        return 0;
      break;
    case HOST_MSG_CHAR:
      // The compose sequence has first pick; a character it takes never reaches the focus chain.
      if (w && !win_compose(w, int(wparam), 0)) win_key(w, int(wparam));
      break;
    case HOST_MSG_SYSCHAR:
      // Alt+Space is left to the default handling, which opens the system menu. Other Alt
      // characters go only to the compose sequence.
      if (wparam == ' ') break;
      if (w) win_compose(w, int(wparam), 1);
      return 0;
    case HOST_MSG_MOUSEMOVE:
      win_mouse_moved(w, wparam, mouse_x(lparam), mouse_y(lparam));
      return 0;
    case HOST_MSG_LBUTTONDOWN:
    case HOST_MSG_RBUTTONDOWN:
    case HOST_MSG_MBUTTONDOWN:
      win_mouse_down(w, wparam, mouse_x(lparam), mouse_y(lparam));
      return 0;
    case HOST_MSG_LBUTTONUP:
    case HOST_MSG_RBUTTONUP:
    case HOST_MSG_MBUTTONUP:
      win_mouse_up(w, wparam, mouse_x(lparam), mouse_y(lparam));
      return 0;
    case HOST_MSG_QUERYNEWPALETTE:
      return w ? win_realize_palette(w) : 0;
    case HOST_MSG_PALETTECHANGED:
      // wparam names the window that caused the change. Answering its own message would make the
      // window realize its palette again in response to itself.
      if (w && host_window(wparam) != hw) return win_realize_palette(w);
      return 0;
    default:
      break;
  }
  return host_default_proc(hw, message, wparam, lparam);
}
