// Private to the toolkit library: the owned pointer arrays that records keep
// with a count beside them (Windows of an App, timers, Controls of a parent).
#pragma once
#include <cstdint>

#include "mem.h"

// Appends item (at the front when `front`), growing the array by one.
template <typename T>
void list_insert(int32_t *count, T ***list, T *item, bool front = false) {
  *list = static_cast<T **>(mem_realloc(*list, long(*count + 1) * long(sizeof(T *))));
  if (front) {
    for (int32_t i = *count; i > 0; i--) (*list)[i] = (*list)[i - 1];
    (*list)[0] = item;
  } else {
    (*list)[*count] = item;
  }
  ++*count;
}

// Removes every occurrence of item, keeping the order; the array shrinks to
// the new count and is freed when it empties.
template <typename T>
void list_remove(int32_t *count, T ***list, const T *item) {
  int32_t kept = 0;
  for (int32_t i = 0; i < *count; i++)
    if ((*list)[i] != item) (*list)[kept++] = (*list)[i];
  if (kept == *count) return;
  *count = kept;
  if (kept == 0) {
    mem_free(*list);
    *list = nullptr;
  } else if (T **smaller = static_cast<T **>(mem_realloc(*list, long(kept) * long(sizeof(T *))))) {
    *list = smaller;
  }
}

// 1 when item is in the list.
template <typename T>
bool list_has(int32_t count, T *const *list, const T *item) {
  for (int32_t i = 0; i < count; i++)
    if (list[i] == item) return true;
  return false;
}
