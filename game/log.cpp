// The trace file "log".
#include "log.h"

#include <cstdarg>
#include <cstdio>

static FILE *log_file;
static int log_enabled = 1;

int log_open() {
  // LF line ends on every host, so that traces compare across hosts.
  if (!log_file) log_file = std::fopen("log", "wb");
  return log_file ? 1 : 0;
}

void log_message(const char *format, ...) {
  if (!log_enabled) return;
  if (!log_open()) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(log_file, format, ap);
  va_end(ap);
  std::fflush(log_file);
}

void log_close() {
  if (log_file) std::fclose(log_file);
  // Without this, log_message would write to the closed file.
  log_file = nullptr;
}

void log_set_enabled(int on) { log_enabled = on != 0; }
