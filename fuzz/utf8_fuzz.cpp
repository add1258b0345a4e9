// Decodes arbitrary bytes as UTF-8 through every entry point and checks what
// the decoder promises: progress, bounds, code points in range, and that
// re-encoding the decoded code points decodes to the same code points.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "utf8.h"

static void check(bool ok, const char *what) {
  if (!ok) {
    std::fprintf(stderr, "utf8_fuzz: %s\n", what);
    std::abort();
  }
}

// Decodes all of [begin, end) with an output of room code points at a time.
static std::vector<uint32_t> decode_all(const char *begin, const char *end, size_t room, int *flags_seen) {
  std::vector<uint32_t> codes;
  // room must be at least 1, or a full output would never make progress.
  std::vector<uint32_t> out(room);
  const char *p = begin;
  *flags_seen = 0;
  while (p < end) {
    uint32_t *o = out.data();
    const char *before = p;
    // The decoder advances both cursors. p carries on from round to round, while o starts again at
    // the front of the buffer.
    int flags = utf8_decode(&p, end, &o, out.data() + room);
    *flags_seen |= flags;
    check(flags >= 0 && flags <= 7, "unknown flag");
    check(p >= before && p <= end, "input cursor out of bounds");
    check(o >= out.data() && o <= out.data() + room, "output cursor out of bounds");
    // Each code point uses at least one byte. This also makes the loop end, since a full round
    // stores at least one code point and so moves p.
    check(size_t(p - before) >= size_t(o - out.data()), "more characters than bytes");
    for (uint32_t *c = out.data(); c < o; c++) check(*c <= UTF8_MAX_CODE, "code point beyond the largest");
    codes.insert(codes.end(), out.data(), o);
    // A sequence has at most six bytes, so an unfinished one leaves one to five. No more input
    // will come, so decoding stops here.
    if (flags & UTF8_TRUNCATED) {
      check(end - p < 6 && end - p > 0, "truncated with a whole sequence left");
      break;
    }
    if (flags & UTF8_FULL) {
      check(o == out.data() + room, "full output that is not full");
      continue;
    }
    check(p == end, "stopped without a reason");
  }
  return codes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the output size and the rest is the text: 37 gives 37 % 16 + 1 = 6 code
  // points per round.
  size_t room = size_t(data[0] % 16) + 1;
  const char *text = reinterpret_cast<const char *>(data + 1);
  size_t length = size - 1;

  int flags_small, flags_large;
  std::vector<uint32_t> small = decode_all(text, text + length, room, &flags_small);
  // One slot more than there are bytes, so this pass can never fill its output. Comparing it with
  // the small pass shows whether stopping and resuming loses or changes anything.
  std::vector<uint32_t> large = decode_all(text, text + length, length + 1, &flags_large);
  check(small == large, "result depends on the output size");
  check((flags_large & UTF8_FULL) == 0, "full output with room for every byte");

  // Re-encoding the decoded code points must decode to the same code points.
  std::vector<char> bytes(large.size() * 6 + 1);
  const uint32_t *in = large.data();
  char *out = bytes.data();
  int flags = utf8_encode(&in, large.data() + large.size(), &out, bytes.data() + bytes.size());
  check(flags == 0 && in == large.data() + large.size(), "encoder stopped with room left");
  int flags_again;
  std::vector<uint32_t> again = decode_all(bytes.data(), out, large.size() + 1, &flags_again);
  // Flags raised by the original bytes are allowed, but the encoder's own output must raise none.
  check(flags_again == 0, "encoder output is not clean UTF-8");
  check(again == large, "round trip changed the code points");

  for (uint32_t c : large) {
    char buffer[7];
    utf8_encode_char(c, buffer);
    size_t len = std::strlen(buffer);
    // The buffer starts uninitialised, so the last byte is zero only if the encoder wrote it. Code
    // 0 is the one character whose string may be empty.
    check(buffer[6] == 0 && len <= 6 && (len >= 1 || c == 0), "bad single character");
  }

  // n goes in as the byte count and comes back as the length of the single-byte form.
  long n = long(length);
  char *single = utf8_to_bytes(text, &n);
  check(n >= long(large.size()) && n <= long(length), "single-byte length out of range");
  check(single[n] == 0, "single-byte form not terminated");
  string_free(single);

  // The input has no terminator, so the string functions get a copy with one. A zero byte inside
  // the text ends the string early, hence only an upper bound on the count.
  std::vector<char> terminated(text, text + length);
  terminated.push_back(0);
  long count = utf8_length(terminated.data());
  check(count >= 0 && count <= long(length), "length beyond the bytes");
  utf8_is_ascii(text, long(length));
  char *copy = string_copy(terminated.data());
  check(std::strcmp(copy, terminated.data()) == 0, "copy differs");
  string_free(copy);
  return 0;
}
