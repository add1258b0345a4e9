// What the tests need of the system beyond the C++ library, on every target:
// environment variables, fresh temporary folders, and a mark for the tests
// that only make sense on Linux (fork, FIFOs, resource limits, X11).
#pragma once
#include <gtest/gtest.h>

#include "temp_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#elif !defined(_WIN32)
#include <sys/time.h>
#endif

// Sets or removes an environment variable of this process.
inline void test_setenv(const char *name, const char *value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}
inline void test_unsetenv(const char *name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

// A fresh folder named `prefix` and six random characters, made in the
// system's temporary folder (mode 0700 where modes exist), as mkdtemp does;
// its path, or "" when it cannot be made.
inline std::string test_make_temp_dir(const char *prefix) {
#ifdef _WIN32
  static std::mt19937 rng{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).generic_string();
  if (ec) return "";
  if (base.empty() || base.back() != '/') base += '/';
  base += prefix;
  for (int attempt = 0; attempt < 100; attempt++) {
    std::string path = base;
    for (int i = 0; i < 6; i++) path += letters[rng() % 36];
    if (std::filesystem::create_directory(path, ec)) return path;
    if (ec) return "";
  }
  return "";
#else
  std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : "";
#endif
}

// The path of a file with links and dot folders resolved, forward slashes
// on every host; "" when there is none.
inline std::string test_real_path(const std::string &path) {
  std::error_code ec;
  std::string real = std::filesystem::canonical(path, ec).generic_string();
  return ec ? "" : real;
}

// All that was written to a stream opened for update (std::tmpfile).
inline std::string test_stream_text(FILE *f) {
  std::string all;
  std::fflush(f);
  std::rewind(f);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) all.append(buf, n);
  return all;
}

// Sets a file's last write time to `seconds` since 1970 and `micros`.
inline bool test_set_mtime(const std::string &path, long long seconds, long micros) {
#if defined(_WIN32)
  namespace chr = std::chrono;
  std::error_code ec;
  std::filesystem::last_write_time(
      path, chr::file_clock::from_sys(chr::sys_seconds(chr::seconds(seconds)) + chr::microseconds(micros)), ec);
  return !ec;
#elif defined(__EMSCRIPTEN__)
  // Node's own call: emscripten's utimes hands Node milliseconds for seconds.
  return EM_ASM_INT({
    try {
      var t = $1 + $2 / 1e6;
      require('fs').utimesSync(UTF8ToString($0), t, t);
      return 1;
    } catch (e) {
      return 0;
    }
  }, path.c_str(), double(seconds), double(micros)) == 1;
#else
  struct timeval times[2] = {{time_t(seconds), suseconds_t(micros)}, {time_t(seconds), suseconds_t(micros)}};
  return utimes(path.c_str(), times) == 0;
#endif
}

// The test skips itself off Linux, saying why it only makes sense there.
#ifdef __linux__
#define KR_TEST_LINUX_ONLY(reason) static_cast<void>(reason)
#else
#define KR_TEST_LINUX_ONLY(reason) GTEST_SKIP() << "Linux only: " << (reason)
#endif

// Death tests, which fork: Linux only, the test skipping itself elsewhere.
#ifdef __linux__
#define KR_EXPECT_EXIT(statement, predicate, regex) EXPECT_EXIT(statement, predicate, regex)
#define KR_EXPECT_DEATH(statement, regex) EXPECT_DEATH(statement, regex)
#else
#define KR_EXPECT_EXIT(statement, predicate, regex) GTEST_SKIP() << "Linux only: death tests fork"
#define KR_EXPECT_DEATH(statement, regex) GTEST_SKIP() << "Linux only: death tests fork"
#endif
