// Provokes X errors inside a program running the sdl backend, for
// x_errors_test.sh. With "gone": an event sent to a window that was just
// destroyed (BadWindow), then a picture put on a destroyed window
// (BadDrawable); the program must live on and say "alive". With "other":
// a request with a bad value (BadAtom), which still ends the program.
#include <cstdio>
#include <cstring>

#include <X11/Xlib.h>

#include "host.h"

int main(int argc, char** argv) {
  const bool other = argc > 1 && std::strcmp(argv[1], "other") == 0;
  if (host_start_backend(HOST_BACKEND_SDL) != HOST_BACKEND_SDL) {
    std::puts("no sdl backend");
    return 77;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;
  if (other) {
    char* name = XGetAtomName(d, Atom(0x7FFFFFF));
    if (name) XFree(name);
    XSync(d, False);
    std::puts("alive after a bad atom");
    return 0;
  }
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(d, w);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.format = 8;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  GC gc = XCreateGC(d, DefaultRootWindow(d), 0, nullptr);
  XFillRectangle(d, w, gc, 0, 0, 4, 4);
  XSync(d, False);
  XFreeGC(d, gc);
  XCloseDisplay(d);
  host_stop();
  std::puts("alive");
  return 0;
}
