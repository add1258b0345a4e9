// Memory: every allocation of the program goes through these entry points.
// A positive size never fails visibly: running out of memory writes to the
// error log "apperror.txt" and ends the program with status 1.
#pragma once
#include <cstddef>

// Allocates n bytes through the current allocator; none for n <= 0.
void *mem_alloc(long long n);
// As mem_alloc, with the n bytes set to zero.
void *mem_alloc_zero(long long n);
// Resizes p to n bytes keeping the first min(old, n); p none allocates,
// n <= 0 releases p and returns none.
void *mem_realloc(void *p, long long n);
// Releases p through the current allocator; none is ignored.
void mem_free(void *p);
// Non-zero installs the checked allocator, zero the plain one. Only sound
// before the first allocation.
void mem_use_checked(int flag);
// Bytes held in checked blocks (0 in plain mode).
long long mem_bytes_in_use();
// Appends a formatted message to "apperror.txt", with the run's header first.
void mem_error_log(const char *format, ...) __attribute__((format(printf, 1, 2)));
