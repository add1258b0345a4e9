// Fuzzes the resource archive reader on a damaged file: the input is written
// to a file, looked up with several patterns, and every member found must lie
// inside the file and be readable to its end.
#include "archive.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

const std::string &input_path() {
  static const std::string path = "/tmp/kr_archive_fuzz_" + std::to_string(getpid());
  static const int cleanup = std::atexit([] { std::remove(input_path().c_str()); });
  (void)cleanup;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *path = input_path().c_str();
  FILE *out = std::fopen(path, "wb");
  if (!out) return 0;
  if (size && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);

  archive_present(path);
  static const char *patterns[] = {"*", "main.exe", "*.gif", "?.gif", "*fonts/*", "a*b?c"};
  for (const char *pattern : patterns) {
    int length = -1;
    FILE *f = archive_open(path, pattern, &length);
    if (!f) {
      if (length != 0) std::abort();
      continue;
    }
    long at = std::ftell(f);
    if (at < 0 || length < 0 || static_cast<size_t>(at) + static_cast<size_t>(length) > size) std::abort();
    char buf[4096];
    long left = length;
    while (left > 0) {
      size_t n = std::fread(buf, 1, left < 4096 ? static_cast<size_t>(left) : sizeof buf, f);
      if (n == 0) std::abort();  // the member is shorter than its directory says
      left -= static_cast<long>(n);
    }
    if (std::fgetc(f) != EOF) std::abort();  // the stream ends with the member
    std::fclose(f);
  }
  return 0;
}
