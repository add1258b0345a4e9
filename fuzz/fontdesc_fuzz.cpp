// The font description reader on arbitrary bytes: the first byte picks the
// block to read, the rest is the description. Every width is -1 or one of
// the widths the lines give, and nothing leaks.
#include <cstdio>
#include <cstdlib>

#include "font.h"
#include "font_private.h"
#include "mem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static char empty[1] = {'\n'};
  FILE *f = size > 1 ? fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "rb") : fmemopen(empty, 1, "rb");
  if (!f) return 0;
  auto *page = static_cast<FontPage *>(mem_alloc_zero(sizeof(FontPage)));
  page->base = uint32_t(data[0]) << 8;
  font_read_desc_stream(page, f, size - 1 > 4 ? long(size - 1) - long(data[0] % 4) : -1);
  std::fclose(f);
  for (int i = 0; i < 256; i++) {
    const int w = page->widths[i];
    bool known = w == -1;
    for (int32_t g = 0; g < page->group_count && !known; g++) known = page->groups[g]->width == w;
    if (!known || font_page_width(page, uint32_t(i)) != w) std::abort();
  }
  font_page_free(page);
  return 0;
}
