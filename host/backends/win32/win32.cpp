// The win32 backend: each host window is a Win32 window showing its
// framebuffer through a DIB transfer; window messages become host
// messages; sound goes through PlaySound, the beep through MessageBeep.
#include "host_private.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define PSAPI_VERSION 2
#include <windows.h>
#include <mmsystem.h>
#include <psapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace hostimpl {

namespace {

// Where the framebuffer sits in a Win32 client area: each pixel a block of
// scale x scale, the top-left one at (x, y).
struct view {
  int scale = 1, x = 0, y = 0;
};

// What a window is on the Win32 side.
struct native {
  HWND hwnd = nullptr;
  host_window self{};
  bool full = false;            // F11 full screen
  DWORD saved_style = 0;        // its style before full screen
  WINDOWPLACEMENT saved_place{};
};

struct win32_state {
  HINSTANCE instance = nullptr;
  std::vector<std::wstring> classes;  // Win32 classes registered so far
  int scale = 1;                      // every window shown this many times larger
  HICON icon_big = nullptr, icon_small = nullptr;  // made from host_set_icon's picture
  const void* icon_of = nullptr;                   // the picture they were made from
  size_t icon_size = 0;
  std::vector<uint8_t> sound;  // the wave image PlaySound plays from
  bool timer_period = false;
};

win32_state& st() {
  static win32_state s;
  return s;
}

native* native_of(window_obj& w) { return static_cast<native*>(w.backend); }

// The host window a Win32 window stands for; none for another window.
host_window host_of(HWND hwnd) {
  auto* n = reinterpret_cast<native*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return n ? n->self : host_window{};
}

// UTF-8 text as UTF-16; text that is not UTF-8 is taken as Latin-1.
std::wstring wide(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), int(s.size()), nullptr, 0);
  std::wstring out;
  if (n > 0) {
    out.resize(size_t(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), int(s.size()), out.data(), n);
    return out;
  }
  for (unsigned char c : s) out += wchar_t(c);
  return out;
}

std::string narrow(const wchar_t* s, size_t len) {
  if (len == 0) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, s, int(len), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s, int(len), out.data(), n, nullptr, nullptr);
  return out;
}

// ---------------------------------------------------------------------------
// Styles and frames

DWORD style_of(uint32_t s) {
  DWORD ws = (s & HOST_STYLE_CAPTION) ? WS_OVERLAPPED | WS_CAPTION : WS_POPUP | WS_BORDER;
  if (s & HOST_STYLE_SYSMENU) ws |= WS_SYSMENU;
  if (s & HOST_STYLE_FRAME) ws |= WS_THICKFRAME;
  if (s & HOST_STYLE_MAXBOX) ws |= WS_MAXIMIZEBOX;
  if (s & HOST_STYLE_MINBOX) ws |= WS_MINIMIZEBOX;
  return ws;
}

DWORD ex_style_of(uint32_t s) { return (s & HOST_STYLE_TOPMOST) ? WS_EX_TOPMOST : 0; }

// How far the Win32 frame of a window of that style reaches beyond its client area.
RECT frame_insets(DWORD ws, DWORD ex) {
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, ws, FALSE, ex);
  return RECT{-r.left, -r.top, r.right, r.bottom};
}

// The Win32 window rectangle around a client rectangle of the program's pixels.
RECT window_rect_for(const window_obj& w, DWORD ws, DWORD ex) {
  const int n = st().scale;
  RECT r{w.client.x * n, w.client.y * n, (w.client.x + w.client.w) * n, (w.client.y + w.client.h) * n};
  AdjustWindowRectEx(&r, ws, FALSE, ex);
  return r;
}

// ---------------------------------------------------------------------------
// Scale, view and full screen

int screen_dpi() {
  using system_dpi_fn = UINT(WINAPI*)();
  static auto fn = reinterpret_cast<system_dpi_fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
  if (fn) return int(fn());
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// The program draws in real pixels and scales itself, so the system must
// not stretch its windows: it says it is aware of every monitor's dots per
// inch (where the system knows of that), else of the system's.
void declare_dpi_aware() {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  using context_fn = BOOL(WINAPI*)(HANDLE);
  auto per_monitor = reinterpret_cast<context_fn>(
      reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 is (HANDLE)-4.
  if (per_monitor && per_monitor(reinterpret_cast<HANDLE>(intptr_t(-4)))) return;
  using aware_fn = BOOL(WINAPI*)();
  auto aware = reinterpret_cast<aware_fn>(reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDPIAware")));
  if (aware) aware();
}

int choose_scale() {
  if (int asked = scale_setting(); asked > 0) return asked;
  return host_display_scale(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), float(screen_dpi()));
}

view view_of(const native& n, const window_obj& w) {
  if (!n.full || w.fb.w < 1 || w.fb.h < 1) return view{st().scale, 0, 0};
  RECT c{};
  GetClientRect(n.hwnd, &c);
  int width = c.right - c.left, height = c.bottom - c.top;
  int k = std::max(1, std::min(width / w.fb.w, height / w.fb.h));
  return view{k, (width - w.fb.w * k) / 2, (height - w.fb.h * k) / 2};
}

// A position in a Win32 client area as a client position of the program's pixels.
intptr_t client_xy(window_obj& w, LPARAM lp) {
  int x = int(short(LOWORD(lp))), y = int(short(HIWORD(lp)));
  native* n = native_of(w);
  if (!n) return pack_xy(x, y);
  view v = view_of(*n, w);
  if (v.scale == 1 && v.x == 0 && v.y == 0) return pack_xy(x, y);
  auto down = [](int a, int k) { return a >= 0 ? a / k : -((-a + k - 1) / k); };
  return pack_xy(down(x - v.x, v.scale), down(y - v.y, v.scale));
}

// F11: the whole monitor the window is on, and back where it was.
void toggle_full_screen(window_obj& w) {
  native* n = native_of(w);
  if (!n) return;
  if (!n->full) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(MonitorFromWindow(n->hwnd, MONITOR_DEFAULTTONEAREST), &mi)) return;
    n->saved_place.length = sizeof n->saved_place;
    GetWindowPlacement(n->hwnd, &n->saved_place);
    n->saved_style = DWORD(GetWindowLongPtrW(n->hwnd, GWL_STYLE));
    n->full = true;
    SetWindowLongPtrW(n->hwnd, GWL_STYLE, LONG_PTR((n->saved_style & ~(WS_CAPTION | WS_THICKFRAME)) | WS_POPUP));
    const RECT& m = mi.rcMonitor;
    SetWindowPos(n->hwnd, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    n->full = false;
    SetWindowLongPtrW(n->hwnd, GWL_STYLE, LONG_PTR(n->saved_style));
    SetWindowPlacement(n->hwnd, &n->saved_place);
    SetWindowPos(n->hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  }
  window_damage_all(w);
  InvalidateRect(n->hwnd, nullptr, FALSE);
}

// ---------------------------------------------------------------------------
// Showing the framebuffer

// Puts rectangle r of the framebuffer in view v on the device: a transfer
// of the rows it covers, stretched when the view is scaled.
void put_rect(HDC dc, const picture& fb, const view& v, const host_rect& r) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = fb.stride / 4;
  bi.bmiHeader.biHeight = -r.h;  // top-down: the rows from r.y on
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  const void* rows = fb.mem.data() + size_t(r.y) * size_t(fb.stride / 4);
  const int n = v.scale;
  if (n == 1)
    SetDIBitsToDevice(dc, v.x + r.x, v.y + r.y, DWORD(r.w), DWORD(r.h), r.x, 0, 0, UINT(r.h), rows, &bi,
                      DIB_RGB_COLORS);
  else
    StretchDIBits(dc, v.x + r.x * n, v.y + r.y * n, r.w * n, r.h * n, r.x, 0, r.w, r.h, rows, &bi, DIB_RGB_COLORS,
                  SRCCOPY);
}

// Black around the picture where the client area is larger than it.
void fill_margins(HDC dc, HWND hwnd, const view& v, int w, int h) {
  RECT c{};
  GetClientRect(hwnd, &c);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const int right = v.x + w * v.scale, bottom = v.y + h * v.scale;
  RECT parts[4] = {{0, 0, c.right, v.y},
                   {0, bottom, c.right, c.bottom},
                   {0, v.y, v.x, bottom},
                   {right, v.y, c.right, bottom}};
  for (const RECT& p : parts)
    if (p.right > p.left && p.bottom > p.top) FillRect(dc, &p, black);
}

// Shows the framebuffer's changes since the last present: only the
// rectangles drawing recorded, or all of it.
void present(window_obj& w) {
  native* n = native_of(w);
  if (!n || !w.visible) return;
  HDC dc = GetDC(n->hwnd);
  if (!dc) return;
  const picture& fb = window_pixels(w);
  const view v = view_of(*n, w);
  const host_rect all{0, 0, fb.w, fb.h};
  if (w.damage_all || w.damage_rough) {
    if (w.damage_all) {
      put_rect(dc, fb, v, all);
      if (n->full) fill_margins(dc, n->hwnd, v, fb.w, fb.h);
    } else {
      put_rect(dc, fb, v, rect_intersect(w.damage[0], all));
    }
  } else {
    for (const host_rect& r : w.damage)
      if (host_rect q = rect_intersect(r, all); !rect_empty(q)) put_rect(dc, fb, v, q);
  }
  ReleaseDC(n->hwnd, dc);
  time_note("present");
}

// WM_PAINT: what the system lost of the window, from the framebuffer.
void repaint(window_obj& w, HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  native* n = native_of(w);
  if (dc && n) {
    const picture& fb = window_pixels(w);
    const view v = view_of(*n, w);
    const int k = v.scale;
    const RECT& p = ps.rcPaint;
    auto down = [](int a, int s) { return a >= 0 ? a / s : -((-a + s - 1) / s); };
    int x0 = down(p.left - v.x, k), y0 = down(p.top - v.y, k);
    int x1 = down(p.right - v.x + k - 1, k), y1 = down(p.bottom - v.y + k - 1, k);
    host_rect r = rect_intersect(host_rect{x0, y0, x1 - x0, y1 - y0}, host_rect{0, 0, fb.w, fb.h});
    if (!rect_empty(r)) put_rect(dc, fb, v, r);
    if (n->full || k != 1) fill_margins(dc, hwnd, v, fb.w, fb.h);
  }
  EndPaint(hwnd, &ps);
}

// ---------------------------------------------------------------------------
// The icon

// An icon of the program's picture at the given size (scaled by the nearest pixel).
HICON make_icon(const icon_picture& pic, int size) {
  BITMAPV5HEADER h{};
  h.bV5Size = sizeof h;
  h.bV5Width = size;
  h.bV5Height = -size;
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  h.bV5Compression = BI_BITFIELDS;
  h.bV5RedMask = 0x00FF0000;
  h.bV5GreenMask = 0x0000FF00;
  h.bV5BlueMask = 0x000000FF;
  h.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (!colour || !bits) return nullptr;
  auto* out = static_cast<uint32_t*>(bits);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++)
      out[size_t(y) * size_t(size) + size_t(x)] =
          pic.argb[size_t(y * pic.h / size) * size_t(pic.w) + size_t(x * pic.w / size)];
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = colour;
  ii.hbmMask = mask;
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

void forget_icons() {
  win32_state& s = st();
  if (s.icon_big) DestroyIcon(s.icon_big);
  if (s.icon_small) DestroyIcon(s.icon_small);
  s.icon_big = s.icon_small = nullptr;
  s.icon_of = nullptr;
  s.icon_size = 0;
}

// The program's icon (host_set_icon) on a window; the one in the program
// file's resources otherwise.
void apply_icon(HWND hwnd) {
  const icon_picture& pic = window_icon();
  win32_state& s = st();
  if (pic.argb.empty()) {
    HICON res = LoadIconW(s.instance, MAKEINTRESOURCEW(1));
    if (res) {
      SendMessageW(hwnd, WM_SETICON, ICON_BIG, LPARAM(res));
      SendMessageW(hwnd, WM_SETICON, ICON_SMALL, LPARAM(res));
    }
    return;
  }
  if (s.icon_of != pic.argb.data() || s.icon_size != pic.argb.size()) {
    forget_icons();
    s.icon_big = make_icon(pic, GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32);
    s.icon_small = make_icon(pic, GetSystemMetrics(SM_CXSMICON) > 0 ? GetSystemMetrics(SM_CXSMICON) : 16);
    s.icon_of = pic.argb.data();
    s.icon_size = pic.argb.size();
  }
  if (s.icon_big) SendMessageW(hwnd, WM_SETICON, ICON_BIG, LPARAM(s.icon_big));
  if (s.icon_small) SendMessageW(hwnd, WM_SETICON, ICON_SMALL, LPARAM(s.icon_small));
}

// ---------------------------------------------------------------------------
// Input

// A Win32 virtual key as a host key code (the host's codes are the same
// numbers); 0 for keys the host does not know.
int host_key_of(WPARAM vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return int(vk);
  if (vk >= VK_F1 && vk <= VK_F12) return int(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return int(vk);
  if ((vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDE)) return int(vk);
  switch (vk) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_ESCAPE:
    case VK_SPACE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE: return int(vk);
    case VK_LSHIFT:
    case VK_RSHIFT: return HOST_KEY_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return HOST_KEY_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return HOST_KEY_ALT;
    default: return 0;
  }
}

// Shift, Control and Alt as of the message being handled.
uint32_t mods_now() {
  uint32_t k = 0;
  if (GetKeyState(VK_SHIFT) < 0) k |= HOST_MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) k |= HOST_MK_CONTROL;
  if (GetKeyState(VK_MENU) < 0) k |= HOST_MK_ALT;
  return k;
}

// The character a key press typed: the character message the system's
// keyboard layout made of it (taken from the queue), when it is Latin-1.
uint32_t typed_char(HWND hwnd, bool sys) {
  MSG c{};
  const UINT want = sys ? WM_SYSCHAR : WM_CHAR;
  uint32_t ch = 0;
  while (PeekMessageW(&c, hwnd, want, want, PM_REMOVE))
    if (ch == 0 && c.wParam > 0 && c.wParam <= 0xFF) ch = uint32_t(c.wParam);
  // A dead key makes no character of its own.
  while (PeekMessageW(&c, hwnd, sys ? WM_SYSDEADCHAR : WM_DEADCHAR, sys ? WM_SYSDEADCHAR : WM_DEADCHAR, PM_REMOVE)) {
  }
  return ch;
}

void key_message(host_window h, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  const bool sys = msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
  uint32_t ch = down ? typed_char(hwnd, sys) : 0;
  int key = host_key_of(wp);
  if (key == 0 && ch == 0) return;
  if (key == 0) key = 0xE5;  // a key of another layout: it types its own character
  const uint32_t k = (current_keys() & (HOST_MK_LBUTTON | HOST_MK_RBUTTON | HOST_MK_MBUTTON)) | mods_now();
  set_input_keys(k);
  const bool alt = k & HOST_MK_ALT;
  uint32_t type = down ? (alt ? HOST_MSG_SYSKEYDOWN : HOST_MSG_KEYDOWN) : (alt ? HOST_MSG_SYSKEYUP : HOST_MSG_KEYUP);
  queue_input(h, type, uintptr_t(key), down ? intptr_t(std::max<LPARAM>(1, lp & 0xFFFF)) : 0, ch);
}

void mouse_message(host_window h, window_obj& w, UINT msg, WPARAM wp, LPARAM lp) {
  uint32_t type = 0;
  switch (msg) {
    case WM_MOUSEMOVE: type = HOST_MSG_MOUSEMOVE; break;
    case WM_LBUTTONDOWN: type = HOST_MSG_LBUTTONDOWN; break;
    case WM_LBUTTONUP: type = HOST_MSG_LBUTTONUP; break;
    case WM_RBUTTONDOWN: type = HOST_MSG_RBUTTONDOWN; break;
    case WM_RBUTTONUP: type = HOST_MSG_RBUTTONUP; break;
    case WM_MBUTTONDOWN: type = HOST_MSG_MBUTTONDOWN; break;
    case WM_MBUTTONUP: type = HOST_MSG_MBUTTONUP; break;
    default: return;
  }
  // The key-state word of a Win32 mouse message is the host's.
  const uint32_t k = uint32_t(wp & 0x1F) | (GetKeyState(VK_MENU) < 0 ? uint32_t(HOST_MK_ALT) : 0u);
  set_input_keys(k);
  queue_input(h, type, k & 0x1F, client_xy(w, lp), 0);
}

// ---------------------------------------------------------------------------
// The window procedure of every host window

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  host_window h = host_of(hwnd);
  window_obj* w = win(h);
  if (!w) return DefWindowProcW(hwnd, msg, wp, lp);
  native* n = native_of(*w);
  switch (msg) {
    case WM_CLOSE:
      record_close(h);
      host_post_message(h, HOST_MSG_CLOSE, 0, 0);
      return 0;
    case WM_QUERYENDSESSION: return host_send_message(h, HOST_MSG_QUERYENDSESSION, 0, 0) ? TRUE : FALSE;
    case WM_ENDSESSION:
      host_send_message(h, HOST_MSG_ENDSESSION, wp ? 1 : 0, 0);
      return 0;
    case WM_ERASEBKGND: return 1;  // the framebuffer covers all of it
    case WM_PAINT: repaint(*w, hwnd); return 0;
    case WM_SIZE: {
      if (n && n->full) {
        window_damage_all(*w);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
      const int k = st().scale;
      const int width = std::max(1, int(LOWORD(lp)) / k), height = std::max(1, int(HIWORD(lp)) / k);
      if (wp == SIZE_MINIMIZED) {
        window_state(*w, h, HOST_SIZE_MINIMISED);
        return 0;
      }
      const bool was_min = w->minimised, was_max = w->maximised;
      w->maximised = wp == SIZE_MAXIMIZED;
      window_resized(*w, h, width, height);
      if (wp == SIZE_MAXIMIZED && !was_max) window_state(*w, h, HOST_SIZE_MAXIMISED);
      if (wp == SIZE_RESTORED && (was_min || was_max)) window_state(*w, h, HOST_SIZE_RESTORED);
      return 0;
    }
    case WM_MOVE: {
      if (n && n->full) return 0;
      const int k = st().scale;
      const int x = int(short(LOWORD(lp))) / k, y = int(short(HIWORD(lp))) / k;
      w->frame.x = sat32(int64_t(w->frame.x) + x - w->client.x);
      w->frame.y = sat32(int64_t(w->frame.y) + y - w->client.y);
      w->client.x = x;
      w->client.y = y;
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) {
        set_active(h);
        host_post_message(h, HOST_MSG_SETFOCUS, 0, 0);
      } else {
        host_post_message(h, HOST_MSG_KILLFOCUS, 0, 0);
      }
      return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_DPICHANGED:
      // The scale stays the one chosen at the start: the window keeps its size in pixels.
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (wp == VK_F11) {
        if (!(lp & (1 << 30))) toggle_full_screen(*w);
        typed_char(hwnd, msg == WM_SYSKEYDOWN);
        return 0;
      }
      if (msg == WM_SYSKEYDOWN && wp == VK_F4) {
        typed_char(hwnd, true);
        record_close(h);
        host_post_message(h, HOST_MSG_CLOSE, 0, 0);
        return 0;
      }
      key_message(h, hwnd, msg, wp, lp);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (wp == VK_F11) return 0;
      key_message(h, hwnd, msg, wp, lp);
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR: return 0;  // taken with their key press
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      if (msg != WM_MOUSEMOVE) time_note("click %d %d", int(short(LOWORD(lp))), int(short(HIWORD(lp))));
      mouse_message(h, *w, msg, wp, lp);
      return 0;
    case WM_DESTROY:
      // An owner's end takes its owned windows with it.
      if (n) n->hwnd = nullptr;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// The Win32 class standing for a host class, registered on first use.
const wchar_t* class_for(const std::string& name) {
  win32_state& s = st();
  std::wstring wname = wide(name.empty() ? std::string("Host Window") : name);
  for (const std::wstring& c : s.classes)
    if (c == wname) return c.c_str();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = s.instance;
  wc.hIcon = LoadIconW(s.instance, MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = wname.c_str();
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  s.classes.push_back(wname);
  return s.classes.back().c_str();
}

// ---------------------------------------------------------------------------
// The backend interface

// For the timing probe: the process's peak working set at its end.
void note_peak_working_set() {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc))
    time_note("peak-working-set %llu", static_cast<unsigned long long>(pmc.PeakWorkingSetSize));
}

bool start() {
  win32_state& s = st();
  static bool peak_noted = false;
  if (time_probe_on() && !peak_noted) peak_noted = std::atexit(note_peak_working_set) == 0;
  s.instance = GetModuleHandleW(nullptr);
  declare_dpi_aware();
  if (GetSystemMetrics(SM_CXSCREEN) < 1) return false;
  s.timer_period = timeBeginPeriod(1) == TIMERR_NOERROR;
  s.scale = choose_scale();
  time_note("phase win32-started");
  fonts_warm_up();
  return true;
}

void stop() {
  win32_state& s = st();
  PlaySoundW(nullptr, nullptr, 0);
  forget_icons();
  for (const std::wstring& c : s.classes) UnregisterClassW(c.c_str(), s.instance);
  if (s.timer_period) timeEndPeriod(1);
  s = win32_state{};
}

int metric(host_metric_id id) {
  const int k = st().scale;
  const DWORD thick = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  const DWORD thin = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  auto scaled = [k](LONG v) { return std::max(1, int((v + k / 2) / k)); };
  switch (id) {
    case HOST_METRIC_SCREEN_W: return GetSystemMetrics(SM_CXSCREEN) / k;
    case HOST_METRIC_SCREEN_H: return GetSystemMetrics(SM_CYSCREEN) / k;
    case HOST_METRIC_SCREEN_W_MM: return int(GetSystemMetrics(SM_CXSCREEN) * 254 / (screen_dpi() * 10));
    case HOST_METRIC_SCREEN_H_MM: return int(GetSystemMetrics(SM_CYSCREEN) * 254 / (screen_dpi() * 10));
    case HOST_METRIC_FRAME_X: return scaled(frame_insets(thick, 0).left);
    case HOST_METRIC_FRAME_Y: return scaled(frame_insets(thick, 0).bottom);
    case HOST_METRIC_BORDER_X: return scaled(frame_insets(thin, 0).left);
    case HOST_METRIC_BORDER_Y: return scaled(frame_insets(thin, 0).bottom);
    case HOST_METRIC_CAPTION: {
      RECT f = frame_insets(thick, 0);
      return scaled(f.top - f.bottom) + 1;
    }
  }
  return 0;
}

void window_created(window_obj& w, host_window h) {
  const wchar_t* cls = class_for(w.cls);
  if (!cls) return;
  const DWORD ws = style_of(w.style), ex = ex_style_of(w.style);
  RECT r = window_rect_for(w, ws, ex);
  auto* n = new native;
  n->self = h;
  HWND hwnd = CreateWindowExW(ex, cls, wide(w.title).c_str(), ws, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, st().instance, nullptr);
  if (!hwnd) {
    delete n;
    return;
  }
  n->hwnd = hwnd;
  w.backend = n;
  time_note("phase win32-window-made");
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(n));
  apply_icon(hwnd);
}

void window_destroyed(window_obj& w) {
  native* n = native_of(w);
  if (!n) return;
  if (n->hwnd) {
    SetWindowLongPtrW(n->hwnd, GWLP_USERDATA, 0);
    DestroyWindow(n->hwnd);
  }
  delete n;
  w.backend = nullptr;
}

// A window that belongs to another (host_window_set_owner) is owned by it
// on the Win32 side: it stays in front of it and goes with it.
void apply_owner(window_obj& w, native& n) {
  window_obj* owner = win(w.owner);
  native* o = owner ? native_of(*owner) : nullptr;
  SetWindowLongPtrW(n.hwnd, GWLP_HWNDPARENT, LONG_PTR(o ? o->hwnd : nullptr));
}

void window_shown(window_obj& w, bool shown) {
  native* n = native_of(w);
  if (!n || !n->hwnd) return;
  if (shown) {
    apply_icon(n->hwnd);
    apply_owner(w, *n);
    window_damage_all(w);
    ShowWindow(n->hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(n->hwnd);
  } else {
    ShowWindow(n->hwnd, SW_HIDE);
  }
}

void window_titled(window_obj& w) {
  if (native* n = native_of(w); n && n->hwnd) SetWindowTextW(n->hwnd, wide(w.title).c_str());
}

void window_framed(window_obj& w) {
  native* n = native_of(w);
  if (!n || !n->hwnd || n->full) return;
  const DWORD ws = DWORD(GetWindowLongPtrW(n->hwnd, GWL_STYLE)), ex = DWORD(GetWindowLongPtrW(n->hwnd, GWL_EXSTYLE));
  RECT want = window_rect_for(w, ws, ex), now{};
  GetWindowRect(n->hwnd, &now);
  if (std::memcmp(&want, &now, sizeof want) == 0) return;
  SetWindowPos(n->hwnd, nullptr, want.left, want.top, want.right - want.left, want.bottom - want.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// Takes the window system's messages into the queue, waiting at most
// timeout_ms (-1: for ever) for the first; shows the windows that changed.
bool take_events(int timeout_ms) {
  bool got = false;
  MSG m{};
  if (timeout_ms != 0 && !PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE))
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout_ms < 0 ? INFINITE : DWORD(timeout_ms), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
    got = true;
  }
  if (message_ready()) got = true;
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
  for (;;) {
    if (take_events(timeout_ms)) return true;
    // Messages that were the system's own (a repaint, say) queue nothing:
    // a wait for ever goes on waiting.
    if (!forever) return false;
  }
}

void sleep(uint32_t ms) {
  present_all();
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    ULONGLONG now = GetTickCount64();
    if (now >= end) break;
    take_events(int(std::min<ULONGLONG>(end - now, 10)));
  }
}

void beep() { MessageBeep(MB_OK); }

// Text on the clipboard as the program's bytes (CF_TEXT), and as Unicode
// text too when those bytes are UTF-8, for programs that read that.
bool clipboard_set(const char* text) {
  HWND owner = nullptr;
  for (host_window h : window_order())
    if (window_obj* w = win(h); w && native_of(*w) && native_of(*w)->hwnd) {
      owner = native_of(*w)->hwnd;
      break;
    }
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  bool ok = false;
  const size_t len = std::strlen(text);
  if (HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, len + 1)) {
    if (void* p = GlobalLock(g)) {
      std::memcpy(p, text, len + 1);
      GlobalUnlock(g);
      ok = SetClipboardData(CF_TEXT, g) != nullptr;
    }
    if (!ok) GlobalFree(g);
  }
  int n = len ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, int(len), nullptr, 0) : 0;
  if (ok && n > 0) {
    if (HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, (size_t(n) + 1) * sizeof(wchar_t))) {
      bool set = false;
      if (auto* p = static_cast<wchar_t*>(GlobalLock(g))) {
        MultiByteToWideChar(CP_UTF8, 0, text, int(len), p, n);
        p[n] = 0;
        GlobalUnlock(g);
        set = SetClipboardData(CF_UNICODETEXT, g) != nullptr;
      }
      if (!set) GlobalFree(g);
    }
  }
  CloseClipboard();
  return ok;
}

// The clipboard's text: the Unicode text as UTF-8 when there is some, the
// plain text's bytes otherwise.
bool clipboard_get(std::string& out) {
  if (!IsClipboardFormatAvailable(CF_TEXT) && !IsClipboardFormatAvailable(CF_UNICODETEXT)) return false;
  if (!OpenClipboard(nullptr)) return false;
  bool ok = false;
  if (HANDLE g = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(g))) {
      size_t cap = GlobalSize(g) / sizeof(wchar_t), len = 0;
      while (len < cap && p[len]) len++;
      out = narrow(p, len);
      ok = true;
      GlobalUnlock(g);
    }
  } else if (HANDLE t = GetClipboardData(CF_TEXT)) {
    if (auto* p = static_cast<const char*>(GlobalLock(t))) {
      size_t cap = GlobalSize(t), len = 0;
      while (len < cap && p[len]) len++;
      out.assign(p, len);
      ok = true;
      GlobalUnlock(t);
    }
  }
  CloseClipboard();
  return ok;
}

void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// The sound as a wave image in memory, played without waiting; a sound
// still playing is stopped first, so its image may go.
void sound_play(const wav_data& w) {
  PlaySoundW(nullptr, nullptr, 0);
  std::vector<uint8_t>& b = st().sound;
  b.clear();
  const uint32_t frame = uint32_t(w.channels * (w.bits / 8));
  const uint32_t data = uint32_t(w.samples.size());
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put32(b, 36 + data);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, 1);
  put16(b, uint32_t(w.channels));
  put32(b, uint32_t(w.rate));
  put32(b, uint32_t(w.rate) * frame);
  put16(b, frame);
  put16(b, uint32_t(w.bits));
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, data);
  b.insert(b.end(), w.samples.begin(), w.samples.end());
  PlaySoundW(reinterpret_cast<LPCWSTR>(b.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

void sound_stop() { PlaySoundW(nullptr, nullptr, 0); }

}  // namespace

const backend_ops& win32_backend() {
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
