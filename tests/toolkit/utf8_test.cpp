/*
 * Feeds short byte strings and code points to the UTF-8 functions and compares results, flags and
 * positions. Decoder and encoder take pointers to their cursors and move them past what they
 * completed, so where the cursors stop is checked as closely as the output. The decode and
 * encode_char helpers wrap those calls and return plain values.
 */
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// In these tests flags is 0, or 1 when the input ends inside a sequence, 2 when a sequence is
// broken off by another byte, 4 when the output is full. consumed counts bytes, not characters.
struct Decoded {
  std::vector<uint32_t> codes;
  int flags;
  long consumed;
};

// Decodes all of bytes into an output of room code points.
Decoded decode(const std::string &bytes, size_t room = 64) {
  std::vector<uint32_t> out(room);
  const char *in = bytes.data();
  uint32_t *o = out.data();
  int flags = utf8_decode(&in, bytes.data() + bytes.size(), &o, out.data() + room);
  // Cuts the vector to the code points really written; o stands just past the last one.
  out.resize(size_t(o - out.data()));
  return {out, flags, long(in - bytes.data())};
}

std::string encode_char(uint32_t code) {
  // Six bytes for the longest sequence and one for the zero. The buffer is not initialised, so the
  // zero at index 6 has to come from the call, even for a one-byte character.
  char buffer[7];
  EXPECT_EQ(utf8_encode_char(code, buffer), 0);
  EXPECT_EQ(buffer[6], 0);
  return buffer;
}

// 8 bytes but 6 characters, as each accented letter takes two bytes.
const char resume[] = "r\xC3\xA9sum\xC3\xA9";

// A broken sequence keeps the bits read so far: E2 gives 2, 82 gives 2, so 2 * 64 + 2 = 0x82, and
// the 'A' that broke it is decoded as usual. With no continuation at all the result is 0xFFFD. A
// sequence cut off by the end of input produces nothing and is not consumed, so it can be decoded
// again once more bytes follow.
TEST(Utf8Decode, Cases) {
  struct Case {
    const char *name;
    std::string bytes;
    std::vector<uint32_t> codes;
    int flags;
    long consumed;
  } cases[] = {
      {"two bytes", "\xC3\xA9", {0xE9}, 0, 2},
      {"ascii", "Az", {'A', 'z'}, 0, 2},
      {"stray continuation", "\xA9", {0xFFFD}, 0, 1},
      {"lead without continuation", "\xC3\x41", {0xFFFD, 0x41}, 2, 2},
      {"truncated at end", "\xE2\x82", {}, 1, 0},
      {"partial value", "\xE2\x82\x41", {0x82, 0x41}, 2, 3},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}, 0, 3},
      {"six bytes, largest", "\xFD\xBF\xBF\xBF\xBF\xBF", {0x7FFFFFFF}, 0, 6},
      {"six bytes beyond largest", "\xFE\xBF\xBF\xBF\xBF\xBF", {0xFFFD}, 0, 6},
      {"good then truncated", "a\xF0\x90", {'a'}, 1, 1},
      {"embedded zero", std::string("a\0b", 3), {'a', 0, 'b'}, 0, 3},
  };
  for (const Case &c : cases) {
    Decoded d = decode(c.bytes);
    EXPECT_EQ(d.codes, c.codes) << c.name;
    EXPECT_EQ(d.flags, c.flags) << c.name;
    EXPECT_EQ(d.consumed, c.consumed) << c.name;
  }
}

// Two code points use 2 + 1 bytes, and 'y' stays unread.
TEST(Utf8Decode, FullOutputStopsBeforeTheNextCharacter) {
  Decoded d = decode("\xC3\xA9xy", 2);
  EXPECT_EQ(d.codes, (std::vector<uint32_t>{0xE9, 'x'}));
  EXPECT_EQ(d.flags, 4);
  EXPECT_EQ(d.consumed, 3);
  // The check for a truncated sequence comes first.
  d = decode("x\xE2\x82", 1);
  EXPECT_EQ(d.codes, (std::vector<uint32_t>{'x'}));
  EXPECT_EQ(d.flags, 1);
  EXPECT_EQ(d.consumed, 1);
}

// The values sit on both sides of most length changes, such as 0x7F and 0x80 or 0x1FFFFF and
// 0x200000. 0x80000000 needs more than the 31 bits six bytes can carry and comes out as the
// encoding of 0xFFFD.
TEST(Utf8Encode, SingleCharacters) {
  struct Case {
    uint32_t code;
    std::string bytes;
  } cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
      {0x200000, "\xF8\x88\x80\x80\x80"},
      {0x4000000, "\xFC\x84\x80\x80\x80\x80"},
      {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
      {0x80000000, "\xEF\xBF\xBD"},
  };
  for (const Case &c : cases) EXPECT_EQ(encode_char(c.code), c.bytes) << std::hex << c.code;
}

TEST(Utf8Encode, RoundTripsThroughTheDecoder) {
  std::vector<uint32_t> codes;
  // Tripling spreads the values over all lengths from one to six bytes. The counter has 64 bits
  // because three times a value near the limit does not fit in 32.
  for (uint64_t c = 1; c <= 0x7FFFFFFF; c = c * 3 + 1) codes.push_back(uint32_t(c));
  codes.push_back(0x7FFFFFFF);
  std::string bytes(codes.size() * 6, '\0');
  const uint32_t *in = codes.data();
  char *out = bytes.data();
  EXPECT_EQ(utf8_encode(&in, codes.data() + codes.size(), &out, bytes.data() + bytes.size()), 0);
  EXPECT_EQ(in, codes.data() + codes.size());
  bytes.resize(size_t(out - bytes.data()));
  // Room for exactly as many code points as expected: an output that is just filled when the input
  // ends is not reported as full.
  Decoded d = decode(bytes, codes.size());
  EXPECT_EQ(d.flags, 0);
  EXPECT_EQ(d.codes, codes);
}

// After 'a' two bytes are left and 0x20AC needs three. It is not split, and 'b' is not tried in
// its place, so both cursors stay right behind 'a'.
TEST(Utf8Encode, StopsAtTheCharacterThatDoesNotFit) {
  const uint32_t codes[] = {'a', 0x20AC, 'b'};
  char buffer[3] = {};
  const uint32_t *in = codes;
  char *out = buffer;
  EXPECT_EQ(utf8_encode(&in, codes + 3, &out, buffer + 3), 4);
  EXPECT_EQ(in, codes + 1);
  EXPECT_EQ(out, buffer + 1);
  EXPECT_EQ(buffer[0], 'a');
}

TEST(Utf8Length, CountsCharacters) {
  EXPECT_EQ(utf8_length(resume), 6);
  EXPECT_EQ(utf8_length(""), 0);
  // Stray continuation bytes count one each; a lead byte swallows them all.
  EXPECT_EQ(utf8_length("\x80\x80"), 2);
  EXPECT_EQ(utf8_length("\xC3\x80\x80\x80x"), 2);
}

TEST(Utf8IsAscii, LooksAtLengthBytesOnly) {
  EXPECT_EQ(utf8_is_ascii("plain text", 10), 1);
  // The first accented letter lies at bytes 1 and 2, so all 8 bytes fail the test while the first
  // byte alone passes.
  EXPECT_EQ(utf8_is_ascii(resume, 8), 0);
  EXPECT_EQ(utf8_is_ascii(resume, 1), 1);
}

// Each character becomes the low byte of its code: 0x20AC gives AC. A cut sequence uses its
// partial value, 0x82 for E2 82, while a lone E2 counts as 0xFFFD and gives FD.
TEST(Utf8ToBytes, Cases) {
  struct Case {
    std::string text;
    std::string bytes;
  } cases[] = {
      {resume, "r\xE9sum\xE9"},
      {"\xE2\x82\xAC", "\xAC"},
      {"", ""},
      // A sequence cut short by the end is one character.
      {"ab\xE2\x82", "ab\x82"},
      {"ab\xE2", "ab\xFD"},
  };
  for (const Case &c : cases) {
    long length = long(c.text.size());
    // length goes in as the number of bytes and comes back as the number of characters. The result
    // is new memory that the caller frees.
    char *bytes = utf8_to_bytes(c.text.data(), &length);
    EXPECT_EQ(length, long(c.bytes.size())) << c.text;
    EXPECT_EQ(std::string(bytes, size_t(length)), c.bytes) << c.text;
    EXPECT_EQ(bytes[length], 0) << c.text;
    string_free(bytes);
  }
}

TEST(StringCopy, CopiesIntoNewMemory) {
  const char text[] = "Vorli's Kettlerain";
  char *copy = string_copy(text);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, text);
  string_free(copy);
}

}  // namespace
