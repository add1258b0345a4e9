// The checked allocator: every block carries its size and two guard words,
// and every call first re-checks the block handed out last, so that an
// overrun is found at the next call whatever block that call concerns.
// Damage is written to the error log and the program aborts.
#include "mem.h"
#include "mem_private.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long long max_request = 134217728;  // 128 MiB
// The size word and the start guard end where the user area starts, which
// is aligned for any object, as the host heap's blocks are: the lead is
// padded up to that alignment.
constexpr long long lead_bytes = alignof(std::max_align_t) > 8 ? alignof(std::max_align_t) : 8;
constexpr uint32_t start_live = 0x5AFEC0DE;
constexpr uint32_t start_freed = 0xDEADD0D0;
constexpr uint32_t end_live = 0xC0CAC01A;
constexpr uint32_t end_freed = 0xBADD15C0;
constexpr unsigned char fill_byte = 0x55;

// Released blocks are held back for a while before they go to the host heap,
// so that a second release of a recent block still finds its freed guards
// instead of heap bookkeeping or an unmapped page. The block released last
// is always held, whatever its size.
constexpr int quarantine_slots = 256;
constexpr long long quarantine_bytes = 64LL << 20;

struct Quarantine {
  unsigned char *block[quarantine_slots];
  long long size[quarantine_slots];
  int first, count;
  long long bytes;
};

unsigned char *last_block;
Quarantine quarantine;

uint32_t get32(const unsigned char *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put32(unsigned char *p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// Bytes of user area plus fill: n rounded up past the next multiple of 4.
long words_bytes(long long n) { return (n / 4 + 1) * 4; }

long long block_size(const unsigned char *user) { return static_cast<int32_t>(get32(user - 8)); }

// Size word, guards and fill of a live block of n bytes.
void seal(unsigned char *user, long long n) {
  long long wb = words_bytes(n);
  put32(user - 8, static_cast<uint32_t>(n));
  put32(user - 4, start_live);
  std::memset(user + n, fill_byte, static_cast<size_t>(wb - n));
  put32(user + wb, end_live);
}

[[noreturn]] void out_of_memory(const char *message) {
  mem_error_log("%s", message);
  std::abort();
}

// Negative and oversized requests are fatal; caller names the operation.
void check_request(long long n, const char *caller) {
  if (n < 0) {
    mem_error_log("%s: requested size is negative (%lld)\n", caller, n);
    std::abort();
  }
  if (n > max_request) {
    mem_error_log("%s: requested size is too big (%lld)\n", caller, n);
    std::abort();
  }
}

void check_last(const char *message) {
  if (last_block) app_mem_check(last_block, message);
}

void hold_back(unsigned char *block, long long bytes) {
  Quarantine &q = quarantine;
  q.block[(q.first + q.count) % quarantine_slots] = block;
  q.size[(q.first + q.count) % quarantine_slots] = bytes;
  q.count++;
  q.bytes += bytes;
  while (q.count > 1 && (q.count == quarantine_slots || q.bytes > quarantine_bytes)) {
    std::free(q.block[q.first]);
    q.bytes -= q.size[q.first];
    q.first = (q.first + 1) % quarantine_slots;
    q.count--;
  }
}

}  // namespace

void *app_alloc(long long n) {
  mem_state.alloc_calls++;
  check_last("app_alloc: error when checking last allocated pointer\n");
  if (n == 0) return nullptr;
  check_request(n, "app_alloc");
  mem_state.bytes_in_use += n;
  auto *block = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(lead_bytes + words_bytes(n) + 4)));
  if (!block) out_of_memory("app_alloc: ran out of memory.\n");
  seal(block + lead_bytes, n);
  last_block = block + lead_bytes;
  return last_block;
}

void *app_realloc(void *p, long long n) {
  mem_state.realloc_calls++;
  check_last("app_realloc: error when checking last allocated pointer\n");
  if (!p) return app_alloc(n);
  if (n == 0) {
    app_free(p);
    return nullptr;
  }
  check_request(n, "app_realloc");
  auto *user = static_cast<unsigned char *>(p);
  app_mem_check(user, "app_realloc: error with pointer passed in\n");
  mem_state.bytes_in_use += n - block_size(user);
  auto *block =
      static_cast<unsigned char *>(std::realloc(user - lead_bytes, static_cast<size_t>(lead_bytes + words_bytes(n) + 4)));
  if (!block) out_of_memory("app_realloc: ran out of memory.\n");
  seal(block + lead_bytes, n);
  last_block = block + lead_bytes;
  return last_block;
}

void app_free(void *p) {
  mem_state.free_calls++;
  check_last("app_free: error when checking last allocated pointer\n");
  if (!p) return;
  auto *user = static_cast<unsigned char *>(p);
  if (user == last_block)
    last_block = nullptr;
  else
    app_mem_check(user, "app_free: error with pointer passed in\n");
  long long n = block_size(user);
  long long wb = words_bytes(n);
  mem_state.bytes_in_use -= n;
  put32(user - 4, start_freed);
  put32(user + wb, end_freed);
  std::memset(user, fill_byte, static_cast<size_t>(wb));
  hold_back(user - lead_bytes, lead_bytes + wb + 4);
}

void app_mem_check(const void *p, const char *caller_message) {
  if (!p) return;
  auto *user = static_cast<const unsigned char *>(p);
  unsigned long start = get32(user - 4);
  long n = static_cast<long>(block_size(user));
  auto fail_start = [&](const char *what, bool with_length) {
    mem_error_log("%s", caller_message);
    mem_error_log("%s", what);
    if (with_length) mem_error_log(" Block length is %ld.\n", n);
    mem_error_log(" Start buffer is 0x%.8lX\n", start);
    std::abort();
  };
  if (start == start_freed) fail_start("app_mem_check: block has already been freed.\n", false);
  if (start != start_live) fail_start("app_mem_check: block start buffer is wrong.\n", false);
  if (n < 0) fail_start("app_mem_check: block size is negative (size is corrupt?).\n", true);
  if (n > max_request) fail_start("app_mem_check: block is too big (size is corrupt?).\n", true);

  long long wb = words_bytes(n);
  unsigned long end = get32(user + wb);
  // offset < 0: the guard word itself; otherwise the first bad fill byte.
  auto fail_end = [&](const char *what, long long offset) {
    mem_error_log("%s", caller_message);
    if (offset < 0)
      mem_error_log("%s", what);
    else
      mem_error_log("app_mem_check: end buffer corrupted at offset %d.\n", static_cast<int>(offset));
    mem_error_log(" Block length is %ld.\n", n);
    mem_error_log(" Start buffer is 0x%.8lX.\n", start);
    mem_error_log(" End buffer is 0x%.8lX.\n", end);
    std::abort();
  };
  if (end == end_freed) fail_end("app_mem_check: block buffers disagree.\n", -1);
  if (end != end_live) fail_end("app_mem_check: end of block was overwritten.\n", -1);
  for (long long i = n; i < wb; i++)
    if (user[i] != fill_byte) fail_end(nullptr, i);
}

long long app_mem_length(const void *p) {
  if (!p) return 0;
  app_mem_check(p, "app_mem_length: error with the pointer passed in\n");
  return block_size(static_cast<const unsigned char *>(p));
}

void mem_use_checked(int flag) {
  mem_state.alloc_fn = flag ? app_alloc : plain_alloc;
  mem_state.realloc_fn = flag ? app_realloc : plain_realloc;
  mem_state.free_fn = flag ? app_free : plain_free;
}
