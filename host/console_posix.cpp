// Text for the user outside windows, where the standard streams always
// lead somewhere the user looks (a terminal, a file, a desktop's log).
#include "host.h"

#include <cstdio>

int host_user_streams() { return 1; }

void host_show_text(const char* title, const char* text, int) {
  if (title && title[0]) std::fprintf(stderr, "%s: ", title);
  std::fputs(text ? text : "", stderr);
}
