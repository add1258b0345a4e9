// What the host needs of a POSIX system whatever backend runs: fonts come
// from the system's configuration, and the standard streams always lead
// somewhere the user looks (a terminal, a file, a desktop's log).
#include "host_private.h"

#include <cstdio>

void hostimpl::fonts_use_shipped() {}

int host_user_streams() { return 1; }

void host_show_text(const char* title, const char* text, int) {
  if (title && title[0]) std::fprintf(stderr, "%s: ", title);
  std::fputs(text ? text : "", stderr);
}
