/*
 * Reports on stderr that no window could be opened, quoting both display variables in the middle
 * of the sentence, then ends the process with status 2, so the call never returns.
 */
#include "nodisplay.h"

#include <cstdio>
#include <cstdlib>

namespace {

// "DISPLAY=:0" or "DISPLAY unset", for the message.
void describe(const char *name) {
  const char *v = std::getenv(name);
  // A variable set to an empty string is reported as unset too.
  if (v && *v) std::fprintf(stderr, "%s=%s", name, v);
  else std::fprintf(stderr, "%s unset", name);
}

}  // namespace

void nodisplay_exit() {
  std::fprintf(stderr, "kettlerain: no window system could be reached (tried the X display in DISPLAY and the "
                       "Wayland display in WAYLAND_DISPLAY: ");
  describe("DISPLAY");
  std::fprintf(stderr, ", ");
  describe("WAYLAND_DISPLAY");
  std::fprintf(stderr, ").\n"
                       "Kettlerain needs a display to show its window. Without a screen, a virtual one serves:\n"
                       "    Xvfb :1 & DISPLAY=:1 scripts/play    (in the source folder)\n"
                       "    Xvfb :1 & DISPLAY=:1 kettlerain      (installed)\n");
  std::fflush(stderr);
  std::exit(2);
}
