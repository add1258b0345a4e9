// krmkicon: writes the game's icon as PNG files laid out like an icon theme.
//
//   krmkicon OUTDIR SIZE...      writes OUTDIR/SIZExSIZE/apps/kettlerain.png
//   krmkicon --ico FILE SIZE...  writes FILE, a Windows icon with an image of
//                                each size (16 to 256): 32-bit colour with alpha
//                                and a mask for the pixels that are fully clear
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
  // Reorders each 0xAARRGGBB value into R, G, B, A bytes: 0x80FF2010 becomes FF 20 10 80.
  for (uint32_t p : argb)
    for (int shift : {16, 8, 0, 24}) rgba.push_back(uint8_t(p >> shift));
  std::string dir = out + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
  return make_dirs(dir) && png_write_rgba_file(dir + "/kettlerain.png", size, size, rgba);
}

void put16(std::string &b, uint32_t v) {
  b += char(v & 0xFF);
  b += char((v >> 8) & 0xFF);
}
void put32(std::string &b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// One image of an icon file: a bitmap header for twice the height (colour
// and mask), the colour rows bottom-up as blue, green, red, alpha, then the
// mask rows bottom-up, one bit a pixel, each row a whole number of 32-bit
// words, 1 where the picture is clear.
std::string icon_image(int size, const std::vector<uint32_t> &argb) {
  std::string b;
  const uint32_t mask_row = uint32_t((size + 31) / 32 * 4);
  put32(b, 40);
  put32(b, uint32_t(size));
  put32(b, uint32_t(size) * 2);
  put16(b, 1);
  put16(b, 32);
  put32(b, 0);
  put32(b, uint32_t(size) * uint32_t(size) * 4 + mask_row * uint32_t(size));
  for (int i = 0; i < 4; i++) put32(b, 0);
  for (int y = size - 1; y >= 0; y--)
    for (int x = 0; x < size; x++) put32(b, argb[size_t(y) * size_t(size) + size_t(x)]);
  for (int y = size - 1; y >= 0; y--) {
    std::string row(mask_row, '\0');
    for (int x = 0; x < size; x++)
      if ((argb[size_t(y) * size_t(size) + size_t(x)] >> 24) == 0) row[size_t(x / 8)] |= char(0x80 >> (x % 8));
    b += row;
  }
  return b;
}

bool write_ico(const std::string &file, const std::vector<int> &sizes) {
  std::vector<std::string> images;
  for (int size : sizes) {
    std::vector<uint32_t> argb(size_t(size) * size_t(size));
    if (!icon_draw(size, argb.data())) return false;
    images.push_back(icon_image(size, argb));
  }
  std::string out;
  put16(out, 0);
  put16(out, 1);  // an icon, not a cursor
  put16(out, uint32_t(sizes.size()));
  uint32_t offset = uint32_t(6 + 16 * sizes.size());
  for (size_t i = 0; i < sizes.size(); i++) {
    const uint32_t side = sizes[i] >= 256 ? 0 : uint32_t(sizes[i]);  // 0 stands for 256
    out += char(side);
    out += char(side);
    out += char(0);  // no palette
    out += char(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, uint32_t(images[i].size()));
    put32(out, offset);
    offset += uint32_t(images[i].size());
  }
  for (const std::string &img : images) out += img;
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(out.data(), std::streamsize(out.size()));
  return bool(f.flush());
}

// The sizes on the command line from argv[first] on; false after a message.
bool read_sizes(int argc, char **argv, int first, int largest, std::vector<int> &sizes) {
  for (int i = first; i < argc; i++) {
    char *end = nullptr;
    long size = std::strtol(argv[i], &end, 10);
    if (*end || size < ICON_MIN_SIZE || size > largest) {
      std::fprintf(stderr, "krmkicon: a size from %d to %d, not '%s'\n", ICON_MIN_SIZE, largest, argv[i]);
      return false;
    }
    sizes.push_back(int(size));
  }
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--ico") == 0) {
    std::vector<int> sizes;
    if (argc < 4) {
      std::fprintf(stderr, "usage: krmkicon --ico FILE SIZE...\n");
      return 2;
    }
    if (!read_sizes(argc, argv, 3, 256, sizes)) return 2;
    if (!write_ico(argv[2], sizes)) {
      std::fprintf(stderr, "krmkicon: cannot write the icon file %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: krmkicon OUTDIR SIZE...\n       krmkicon --ico FILE SIZE...\n");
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
