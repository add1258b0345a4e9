// Comparing byte strings in tests. A difference is reported by where it is,
// the two lengths and a short escaped excerpt of each side around it, never
// by the whole contents: a program file or a picture is large and its raw
// bytes can hold any text at all.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

// Up to `width` bytes of `s` from `at`, printable ASCII as it is and every
// other byte as \xNN, with "..." where the string goes on.
inline std::string escaped_excerpt(const std::string &s, size_t at, size_t width = 24) {
  at = std::min(at, s.size());
  const size_t end = std::min(s.size(), at + width);
  std::string out = at > 0 ? "..." : "";
  for (size_t i = at; i < end; i++) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '[' && c != ']') {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (end < s.size()) out += "...";
  return out;
}

inline testing::AssertionResult same_bytes(const std::string &got, const std::string &want) {
  const size_t n = std::min(got.size(), want.size());
  size_t at = 0;
  while (at < n && got[at] == want[at]) at++;
  if (at == n && got.size() == want.size()) return testing::AssertionSuccess();
  const size_t from = at < 8 ? 0 : at - 8;
  return testing::AssertionFailure() << "bytes differ at " << at << " (lengths " << got.size() << " and "
                                     << want.size() << ")\n  got:  \"" << escaped_excerpt(got, from)
                                     << "\"\n  want: \"" << escaped_excerpt(want, from) << "\"";
}
