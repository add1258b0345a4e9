// The allocation entry points, the plain allocator and the error log.
#include "mem.h"
#include "mem_private.h"
#include "os.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Forwards each allocation call through the function pointers in mem_state, which start at the
// plain allocator and are swapped together by mem_use_checked. The plain functions treat a size of
// zero or less as no block, and log and exit when the heap is exhausted. The log writes through
// stdio, not through these entry points, so reporting a failure never re-enters the failing
// allocator.
void *plain_alloc(long long n) {
  if (n <= 0) return nullptr;
  void *p = std::malloc(static_cast<size_t>(n));
  if (!p) {
    mem_error_log("app_alloc: ran out of memory.\n");
    std::exit(1);
  }
  return p;
}

void *plain_realloc(void *p, long long n) {
  if (n <= 0) {
    std::free(p);
    return nullptr;
  }
  if (!p) return plain_alloc(n);
  void *q = std::realloc(p, static_cast<size_t>(n));
  if (!q) {
    mem_error_log("app_realloc: ran out of memory.\n");
    std::exit(1);
  }
  return q;
}

void plain_free(void *p) { std::free(p); }

// Constant initialisation: the pointers are already set when constructors of static objects run.
// Values follow the field order of MemState.
MemState mem_state = {plain_alloc, plain_realloc, plain_free, 0, 0, 0, 0, 0};

void *mem_alloc(long long n) { return mem_state.alloc_fn(n); }

void *mem_alloc_zero(long long n) {
  void *p = mem_state.alloc_fn(n);
  // Skipping null also keeps a negative n from becoming a huge size_t in memset.
  if (p) std::memset(p, 0, static_cast<size_t>(n));
  return p;
}

void *mem_realloc(void *p, long long n) { return mem_state.realloc_fn(p, n); }

void mem_free(void *p) { mem_state.free_fn(p); }

long long mem_bytes_in_use() { return mem_state.bytes_in_use; }

void mem_error_log(const char *format, ...) {
  FILE *f = std::fopen("apperror.txt", "a");
  if (!f) return;
  // Set only once the file has opened, so a failed open leaves the header for the next message.
  if (!mem_state.log_started) {
    mem_state.log_started = 1;
    // Www Mmm dd hh:mm:ss yyyy in English whatever the locale.
    static const char days[] = "SunMonTueWedThuFriSat";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    time_t now = std::time(nullptr);
    char when[64] = "";
    struct tm t;
    // The range tests guard the table offsets: weekday 3 reads "Wed" at offset 9. Otherwise the
    // time stays blank.
    if (os_local_time(now, &t) && t.tm_wday >= 0 && t.tm_wday < 7 && t.tm_mon >= 0 && t.tm_mon < 12)
      std::snprintf(when, sizeof when, "%.3s %.3s %02d %02d:%02d:%02d %d", days + 3 * t.tm_wday,
                    months + 3 * t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
    std::fprintf(f, "\nApp memory error happened at %s\n\n", when);
    // Only the checked allocator counts calls; in plain mode these print 0.
    std::fprintf(f, "  app_alloc has been called:   %ld times\n", mem_state.alloc_calls);
    std::fprintf(f, "  app_realloc has been called: %ld times\n", mem_state.realloc_calls);
    std::fprintf(f, "  app_free has been called:    %ld times\n", mem_state.free_calls);
  }
  std::fputs("  ", f);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(f, format, ap);
  va_end(ap);
  std::fflush(f);
  std::fclose(f);
}
