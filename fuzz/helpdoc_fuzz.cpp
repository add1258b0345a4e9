// helpdoc_parse on arbitrary bytes: every topic found is looked up again by
// its keyword and its text is walked to the end.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "helpdoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > size_t(HELPDOC_MAX_BYTES)) return 0;
  HelpDoc *doc = helpdoc_parse(reinterpret_cast<const char *>(data), long(size));
  if (!doc) return 0;
  for (int i = 0; i < doc->count; i++) {
    const HelpTopic &t = doc->topics[i];
    if (helpdoc_find(doc, t.keyword) < 0) __builtin_trap();
    if (std::strlen(t.keyword) > size_t(HELPDOC_KEYWORD_MAX) || std::strlen(t.title) > size_t(HELPDOC_TITLE_MAX))
      __builtin_trap();
    volatile size_t n = std::strlen(t.text);
    (void)n;
  }
  helpdoc_free(doc);
  return 0;
}
