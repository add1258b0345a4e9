// libjpeg's memory manager for the JPEG reader: every object and array
// libjpeg asks for is a block of the toolkit's allocator, so the checked
// allocator sees them, and no block is larger than the reader allows.
// Whole-image ("virtual") arrays are kept in memory up to a limit; past it
// libjpeg reports that it has no backing store.
#include "jpeg_memory_private.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <jerror.h>

#include "mem.h"

// libjpeg names these records and leaves their contents to its manager.
struct jvirt_sarray_control {
  JSAMPARRAY mem;
  JDIMENSION rows, samplesperrow;
  boolean pre_zero;
  jvirt_sarray_control *next;
};

struct jvirt_barray_control {
  JBLOCKARRAY mem;
  JDIMENSION rows, blocksperrow;
  boolean pre_zero;
  jvirt_barray_control *next;
};

namespace {

// Each block starts with its pool's link; what follows is aligned for any object.
struct alignas(std::max_align_t) Block {
  Block *next;
};

struct Manager {
  jpeg_memory_mgr pub;   // first: libjpeg sees only this
  jpeg_memory_mgr *own;  // libjpeg's own manager, which made the first objects
  size_t max_block;
  Block *pools[JPOOL_NUMPOOLS];
  jvirt_sarray_control *sarrays;
  jvirt_barray_control *barrays;
  long long virtual_bytes;  // of the arrays made so far
};

Manager *manager_of(j_common_ptr cinfo) { return reinterpret_cast<Manager *>(cinfo->mem); }

// libjpeg's error exit, which does not return. Callers still return after
// it as if it could: on Windows a call that ends a function would leave a
// return address past the function's end, where the unwinder a longjmp
// runs loses its way.
__attribute__((noinline)) void fail(j_common_ptr cinfo, int code, int parm = 0) {
  cinfo->err->msg_code = code;
  cinfo->err->msg_parm.i[0] = parm;
  (*cinfo->err->error_exit)(cinfo);
}

// libjpeg's vector code loads and stores whole aligned vectors: every
// object starts on this boundary and has room up to the next one, and
// every row of an array is padded to a multiple of it.
constexpr size_t kAlign = 64;

size_t round_up(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

void *alloc_block(j_common_ptr cinfo, int pool_id, size_t size) {
  Manager *m = manager_of(cinfo);
  if (pool_id < 0 || pool_id >= JPOOL_NUMPOOLS) {
    fail(cinfo, JERR_BAD_POOL_ID, pool_id);
    return nullptr;
  }
  if (size > m->max_block) {
    fail(cinfo, JERR_OUT_OF_MEMORY, 1);
    return nullptr;
  }
  Block *b = static_cast<Block *>(mem_alloc(static_cast<long long>(sizeof(Block) + kAlign + round_up(size))));
  b->next = m->pools[pool_id];
  m->pools[pool_id] = b;
  return reinterpret_cast<void *>(round_up(reinterpret_cast<uintptr_t>(b + 1)));
}

void *alloc_small(j_common_ptr cinfo, int pool_id, size_t size) { return alloc_block(cinfo, pool_id, size); }

void *alloc_large(j_common_ptr cinfo, int pool_id, size_t size) { return alloc_block(cinfo, pool_id, size); }

// numrows rows of row_bytes each, with the row pointers in front, in one
// block; sizes are worked out in 64 bits and bounded by the largest block.
template <class Row> Row *alloc_rows(j_common_ptr cinfo, int pool_id, uint64_t row_bytes, JDIMENSION numrows) {
  const uint64_t limit = manager_of(cinfo)->max_block;
  const uint64_t pointers = round_up(size_t(numrows) * sizeof(Row));
  if (row_bytes > limit || uint64_t(numrows) > limit / sizeof(Row) || pointers > limit ||
      (numrows > 0 && round_up(size_t(row_bytes)) > (limit - pointers) / numrows)) {
    fail(cinfo, JERR_OUT_OF_MEMORY, 2);
    return nullptr;
  }
  row_bytes = round_up(size_t(row_bytes));
  const uint64_t total = pointers + row_bytes * numrows;
  Row *rows = static_cast<Row *>(alloc_block(cinfo, pool_id, size_t(total ? total : 1)));
  if (!rows) return nullptr;
  auto *data = reinterpret_cast<unsigned char *>(rows) + pointers;
  for (JDIMENSION r = 0; r < numrows; r++) rows[r] = reinterpret_cast<Row>(data + row_bytes * r);
  return rows;
}

JSAMPARRAY alloc_sarray(j_common_ptr cinfo, int pool_id, JDIMENSION samplesperrow, JDIMENSION numrows) {
  return alloc_rows<JSAMPROW>(cinfo, pool_id, uint64_t(samplesperrow) * sizeof(JSAMPLE), numrows);
}

JBLOCKARRAY alloc_barray(j_common_ptr cinfo, int pool_id, JDIMENSION blocksperrow, JDIMENSION numrows) {
  return alloc_rows<JBLOCKROW>(cinfo, pool_id, uint64_t(blocksperrow) * sizeof(JBLOCK), numrows);
}

jvirt_sarray_ptr request_virt_sarray(j_common_ptr cinfo, int pool_id, boolean pre_zero, JDIMENSION samplesperrow,
                                     JDIMENSION numrows, JDIMENSION) {
  if (pool_id != JPOOL_IMAGE) {
    fail(cinfo, JERR_BAD_POOL_ID, pool_id);
    return nullptr;
  }
  Manager *m = manager_of(cinfo);
  auto *a = static_cast<jvirt_sarray_control *>(alloc_small(cinfo, pool_id, sizeof(jvirt_sarray_control)));
  *a = jvirt_sarray_control{nullptr, numrows, samplesperrow, pre_zero, m->sarrays};
  m->sarrays = a;
  return a;
}

jvirt_barray_ptr request_virt_barray(j_common_ptr cinfo, int pool_id, boolean pre_zero, JDIMENSION blocksperrow,
                                     JDIMENSION numrows, JDIMENSION) {
  if (pool_id != JPOOL_IMAGE) {
    fail(cinfo, JERR_BAD_POOL_ID, pool_id);
    return nullptr;
  }
  Manager *m = manager_of(cinfo);
  auto *a = static_cast<jvirt_barray_control *>(alloc_small(cinfo, pool_id, sizeof(jvirt_barray_control)));
  *a = jvirt_barray_control{nullptr, numrows, blocksperrow, pre_zero, m->barrays};
  m->barrays = a;
  return a;
}

// Takes bytes of the whole-image budget; past it there is no room.
bool take_virtual(j_common_ptr cinfo, uint64_t bytes) {
  Manager *m = manager_of(cinfo);
  if (bytes > uint64_t(m->pub.max_memory_to_use) ||
      m->virtual_bytes + static_cast<long long>(bytes) > m->pub.max_memory_to_use) {
    fail(cinfo, JERR_NO_BACKING_STORE);
    return false;
  }
  m->virtual_bytes += static_cast<long long>(bytes);
  return true;
}

void realize_virt_arrays(j_common_ptr cinfo) {
  Manager *m = manager_of(cinfo);
  for (jvirt_sarray_control *a = m->sarrays; a; a = a->next) {
    if (a->mem) continue;
    const uint64_t row = uint64_t(a->samplesperrow) * sizeof(JSAMPLE);
    if (!take_virtual(cinfo, row * a->rows)) return;
    a->mem = alloc_sarray(cinfo, JPOOL_IMAGE, a->samplesperrow, a->rows);
    if (a->mem && a->pre_zero)
      for (JDIMENSION r = 0; r < a->rows; r++) std::memset(a->mem[r], 0, size_t(row));
  }
  for (jvirt_barray_control *a = m->barrays; a; a = a->next) {
    if (a->mem) continue;
    const uint64_t row = uint64_t(a->blocksperrow) * sizeof(JBLOCK);
    if (!take_virtual(cinfo, row * a->rows)) return;
    a->mem = alloc_barray(cinfo, JPOOL_IMAGE, a->blocksperrow, a->rows);
    if (a->mem && a->pre_zero)
      for (JDIMENSION r = 0; r < a->rows; r++) std::memset(a->mem[r], 0, size_t(row));
  }
}

template <class Array>
decltype(Array::mem) access_rows(j_common_ptr cinfo, Array *a, JDIMENSION start_row, JDIMENSION num_rows) {
  if (!a || !a->mem || start_row > a->rows || num_rows > a->rows - start_row) {
    fail(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return nullptr;
  }
  return a->mem + start_row;
}

JSAMPARRAY access_virt_sarray(j_common_ptr cinfo, jvirt_sarray_ptr ptr, JDIMENSION start_row, JDIMENSION num_rows,
                              boolean) {
  return access_rows(cinfo, ptr, start_row, num_rows);
}

JBLOCKARRAY access_virt_barray(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION start_row, JDIMENSION num_rows,
                               boolean) {
  return access_rows(cinfo, ptr, start_row, num_rows);
}

// Runs one of libjpeg's own manager's operations, which find their manager
// through cinfo->mem.
template <class F> void with_own(j_common_ptr cinfo, F f) {
  jpeg_memory_mgr *mine = cinfo->mem;
  cinfo->mem = manager_of(cinfo)->own;
  f();
  cinfo->mem = mine;
}

void free_pool(j_common_ptr cinfo, int pool_id) {
  if (pool_id < 0 || pool_id >= JPOOL_NUMPOOLS) {
    fail(cinfo, JERR_BAD_POOL_ID, pool_id);
    return;
  }
  Manager *m = manager_of(cinfo);
  if (pool_id == JPOOL_IMAGE) {
    m->sarrays = nullptr;
    m->barrays = nullptr;
    m->virtual_bytes = 0;
  }
  for (Block *b = m->pools[pool_id]; b;) {
    Block *next = b->next;
    mem_free(b);
    b = next;
  }
  m->pools[pool_id] = nullptr;
  with_own(cinfo, [&] { cinfo->mem->free_pool(cinfo, pool_id); });
}

void self_destruct(j_common_ptr cinfo) {
  for (int pool = JPOOL_NUMPOOLS - 1; pool >= JPOOL_PERMANENT; pool--) free_pool(cinfo, pool);
  Manager *m = manager_of(cinfo);
  cinfo->mem = m->own;
  mem_free(m);
  cinfo->mem->self_destruct(cinfo);  // gives back the first objects and clears cinfo->mem
}

}  // namespace

void jpeg_memory_install(j_common_ptr cinfo, size_t max_block, long max_memory) {
  auto *m = static_cast<Manager *>(mem_alloc_zero(sizeof(Manager)));
  m->own = cinfo->mem;
  m->max_block = max_block;
  m->pub.alloc_small = alloc_small;
  m->pub.alloc_large = alloc_large;
  m->pub.alloc_sarray = alloc_sarray;
  m->pub.alloc_barray = alloc_barray;
  m->pub.request_virt_sarray = request_virt_sarray;
  m->pub.request_virt_barray = request_virt_barray;
  m->pub.realize_virt_arrays = realize_virt_arrays;
  m->pub.access_virt_sarray = access_virt_sarray;
  m->pub.access_virt_barray = access_virt_barray;
  m->pub.free_pool = free_pool;
  m->pub.self_destruct = self_destruct;
  m->pub.max_memory_to_use = max_memory;
  m->pub.max_alloc_chunk = m->own->max_alloc_chunk;
  cinfo->mem = &m->pub;
}
