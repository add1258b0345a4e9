// A temporary file for the tests on every target, without GoogleTest, so
// that benchmarks and fuzz seed makers that share the tests' streams can
// use it too.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// A temporary file for reading and writing, gone once closed, as
// std::tmpfile gives. Windows' tmpfile makes its files in the root of the
// drive, where it may not write and where test programs running at the same
// time take the same names; there the file goes in the temporary folder.
inline FILE *test_tmpfile() {
#ifdef _WIN32
  static std::mt19937 rng{std::random_device{}()};
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) return nullptr;
  for (int attempt = 0; attempt < 100; attempt++) {
    std::string name = "kr-test-" + std::to_string(rng()) + "-" + std::to_string(rng()) + ".tmp";
    std::filesystem::path path = base / name;
    if (std::filesystem::exists(path, ec)) continue;
    // D: deleted when closed.
    if (FILE *f = std::fopen(path.string().c_str(), "w+bD")) return f;
  }
  return nullptr;
#else
  return std::tmpfile();
#endif
}
