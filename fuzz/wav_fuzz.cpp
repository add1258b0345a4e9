// Sound files are outside input: the reader must stay inside the bytes it is
// given and hand back whole sample frames in the format it reports.
#include <cstdint>
#include <cstdlib>

#include "host_private.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  hostimpl::wav_data w;
  if (!hostimpl::wav_parse(data, size, w)) return 0;
  bool format_ok = (w.channels == 1 || w.channels == 2) && (w.bits == 8 || w.bits == 16) && w.rate >= 1000 &&
                   w.rate <= 192000;
  size_t frame = size_t(w.channels) * size_t(w.bits / 8);
  if (!format_ok || w.samples.size() > size || w.samples.size() % frame != 0) std::abort();
  return 0;
}
