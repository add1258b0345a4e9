// State shared by the plain and the checked allocator.
#pragma once

struct MemState {
  void *(*alloc_fn)(long long n);
  void *(*realloc_fn)(void *p, long long n);
  void (*free_fn)(void *p);
  long long bytes_in_use;
  long alloc_calls;
  long realloc_calls;
  long free_calls;
  int log_started;
};

extern MemState mem_state;

// The plain allocator (mem.cpp).
void *plain_alloc(long long n);
void *plain_realloc(void *p, long long n);
void plain_free(void *p);

// The checked allocator's three operations (memcheck.cpp).
void *app_alloc(long long n);
void *app_realloc(void *p, long long n);
void app_free(void *p);
// Verifies one live checked block (none passes); on damage logs
// caller_message and what is wrong, then aborts.
void app_mem_check(const void *p, const char *caller_message);
// The size of a checked block after checking it; 0 for none.
long long app_mem_length(const void *p);
