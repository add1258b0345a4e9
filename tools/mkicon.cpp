// krmkicon: writes the game's icon as PNG files laid out like an icon theme.
//
//   krmkicon OUTDIR SIZE...   writes OUTDIR/SIZExSIZE/apps/kettlerain.png
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "icon.h"
#include "png_write.h"

namespace {

bool make_dirs(const std::string &path) {
  std::error_code failed;
  std::filesystem::create_directories(path, failed);
  return !failed;
}

bool write_icon(const std::string &out, int size) {
  std::vector<uint32_t> argb(size_t(size) * size_t(size));
  if (!icon_draw(size, argb.data())) return false;
  std::vector<uint8_t> rgba;
  rgba.reserve(argb.size() * 4);
  for (uint32_t p : argb)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(uint8_t(p >> shift));
  std::string dir = out + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
  return make_dirs(dir) && png_write_rgba_file(dir + "/kettlerain.png", size, size, rgba);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: krmkicon OUTDIR SIZE...\n");
    return 2;
  }
  for (int i = 2; i < argc; i++) {
    char *end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (*end || size < ICON_MIN_SIZE || size > ICON_MAX_SIZE) {
      std::fprintf(stderr, "krmkicon: a size from %d to %d, not '%s'\n", ICON_MIN_SIZE, ICON_MAX_SIZE, argv[i]);
      return 2;
    }
    if (!write_icon(argv[1], int(size))) {
      std::fprintf(stderr, "krmkicon: cannot write the %ld-pixel icon in %s\n", size, argv[1]);
      return 1;
    }
  }
  return 0;
}
