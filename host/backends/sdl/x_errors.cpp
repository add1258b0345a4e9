// X errors under the sdl backend. Xlib's own handler ends the program at
// any error. A window that went away is no reason to: a request that names
// one (an event sent to it, a picture put on it) fails with BadWindow or
// BadDrawable when the window was destroyed first, which two programs, or
// the two connections SDL keeps to the server, cannot always avoid. Those
// errors are reported on stderr and dropped; any other one still ends the
// program as before.
//
// Xlib is not linked: its functions are taken from the copy SDL's X11 video
// loads, so that a system without it (Wayland only) starts as before.
#include "host_private.h"
#include "sdl_library.h"

#include <cstdio>

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace hostimpl {

namespace {

using error_handler = int (*)(Display*, XErrorEvent*);
using error_text = int (*)(Display*, int, char*, int);
using get_hints = Status (*)(Display*, Window, XSizeHints*, long*);
using set_hints = void (*)(Display*, Window, XSizeHints*);

struct x_errors {
  error_handler fatal = nullptr;  // Xlib's own, or whatever was set before
  error_text text = nullptr;
  get_hints get = nullptr;
  set_hints set = nullptr;
  bool tried = false;
};

x_errors& xe() {
  static x_errors s;
  return s;
}

int on_x_error(Display* d, XErrorEvent* e) {
  if (e->error_code != BadWindow && e->error_code != BadDrawable) return xe().fatal ? xe().fatal(d, e) : 0;
  char what[96] = "";
  if (xe().text) xe().text(d, e->error_code, what, int(sizeof what));
  std::fprintf(stderr, "host: X error ignored: %s (request %d, resource 0x%lx, serial %lu): the window went away\n",
               what[0] ? what : "BadWindow", int(e->request_code), e->resourceid, e->serial);
  return 0;
}

}  // namespace

void catch_x_errors() {
  x_errors& s = xe();
  if (s.tried) return;
  s.tried = true;
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (!xlib) {
    SDL_ClearError();
    return;
  }
  auto set = reinterpret_cast<error_handler (*)(error_handler)>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
  s.text = reinterpret_cast<error_text>(SDL_LoadFunction(xlib, "XGetErrorText"));
  s.get = reinterpret_cast<get_hints>(SDL_LoadFunction(xlib, "XGetWMNormalHints"));
  s.set = reinterpret_cast<set_hints>(SDL_LoadFunction(xlib, "XSetWMNormalHints"));
  if (!set) return;
  error_handler before = set(on_x_error);
  s.fatal = before == on_x_error ? nullptr : before;
}

void x_update_position_hint(SDL_Window* sw) {
  x_errors& s = xe();
  if (!sw || !s.get || !s.set) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sw, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSizeHints hints{};
  long supplied = 0;
  if (!s.get(info.info.x11.display, info.info.x11.window, &hints, &supplied)) return;
  if (!(hints.flags & (USPosition | PPosition))) return;
  SDL_GetWindowPosition(sw, &hints.x, &hints.y);
  s.set(info.info.x11.display, info.info.x11.window, &hints);
}

}  // namespace hostimpl
