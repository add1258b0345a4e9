// krmkfont: makes a bitmap font (a description file and PNG glyph sheets)
// by drawing the characters of a host font.
//
//   krmkfont FOLDER NAME SIZE FACE [bold] [blocks B,B,...]
//
// writes FOLDER/NAME/SIZE[b].txt and FOLDER/NAME/SIZE[b]/bbbbbbbb.png for
// each block (hex first codes; default 0). Block 0 holds the printable
// Latin-1 characters (0x20-0x7e, 0xa0-0xff). The host draws Latin-1 only,
// so a block above 0 holds the printable ASCII characters of its low bytes
// with a bar over them, marking them as that block's glyphs.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host.h"
#include "png_write.h"

namespace {

struct Sheet {
  int width = 0, height = 0;
  std::vector<uint8_t> ink;  // 1 ink, 0 background, rows top to bottom
};

// Makes the folder and every missing folder above it.
bool make_folder(const std::string &path) {
  std::error_code failed;
  std::filesystem::create_directories(path, failed);
  return !failed;
}

// Writes a two-entry palette PNG: index 0 white background, 1 black ink.
bool write_png(const std::string &path, const Sheet &s) {
  static const png_color palette[2] = {{255, 255, 255}, {0, 0, 0}};
  return png_write_file(path, s.width, s.height, s.ink, palette, 2);
}

// The Latin-1 character drawn for a code of the block, 0 for none.
unsigned char drawn_char(unsigned block, unsigned low) {
  if (block == 0) return (low >= 0x20 && low <= 0x7e) || low >= 0xa0 ? (unsigned char)low : 0;
  return low >= 0x21 && low <= 0x7e ? (unsigned char)low : 0;
}

// Draws one block: the advance of each code (-1 for none) and the sheet.
bool draw_block(host_font font, int size, unsigned block, std::vector<int> &widths, Sheet &sheet) {
  widths.assign(256, -1);
  int cell = 1;
  for (unsigned low = 0; low < 256; low++) {
    const char c = char(drawn_char(block, low));
    if (!c) continue;
    int w = 0, h = 0;
    if (!host_text_extent(font, &c, 1, &w, &h)) return false;
    widths[low] = w;
    cell = std::max(cell, w);
  }
  sheet.width = 32 * cell;
  sheet.height = 8 * size;
  sheet.ink.assign(size_t(sheet.width) * size_t(sheet.height), 0);
  host_picture pic = host_picture_create(sheet.width, sheet.height, 32);
  host_device dev = host_memory_device(host_device{});
  if (pic == host_picture{} || dev == host_device{}) return false;
  host_select_picture(dev, pic);
  const host_rect all{0, 0, sheet.width, sheet.height};
  host_fill_rect(dev, &all, host_stock_white_brush());
  host_select_font(dev, font);
  host_set_text_colour(dev, host_rgb(0, 0, 0));
  for (unsigned low = 0; low < 256; low++) {
    const char c = char(drawn_char(block, low));
    if (!c) continue;
    const int x = int(low % 32) * cell, y = int((low / 32) % 8) * size;
    host_text_out(dev, x, y, &c, 1);
    if (block != 0) {
      const host_rect bar{x, y, std::max(widths[low] - 1, 1), 1};
      host_fill_rect(dev, &bar, host_stock_black_brush());
    }
  }
  int stride = 0;
  const auto *px = static_cast<const uint8_t *>(host_picture_data(pic, &stride));
  for (int y = 0; y < sheet.height && px; y++)
    for (int x = 0; x < sheet.width; x++) {
      uint32_t v;
      std::memcpy(&v, px + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      const unsigned lum = ((v >> 16) & 255) + ((v >> 8) & 255) + (v & 255);
      sheet.ink[size_t(y) * size_t(sheet.width) + size_t(x)] = lum < 3 * 128 ? 1 : 0;
    }
  host_select_picture(dev, host_picture{});
  host_delete_device(dev);
  host_picture_delete(pic);
  return px != nullptr;
}

// The width lines of one block: codes grouped by width, as runs.
std::string width_lines(const std::vector<int> &widths) {
  std::map<int, std::vector<std::pair<unsigned, unsigned>>> runs;
  for (unsigned low = 0; low < 256; low++) {
    const int w = widths[low];
    if (w < 0) continue;
    auto &r = runs[w];
    if (!r.empty() && r.back().second + 1 == low)
      r.back().second = low;
    else
      r.push_back({low, low});
  }
  std::string out;
  char buf[32];
  for (const auto &[w, list] : runs) {
    std::snprintf(buf, sizeof buf, "\t%d ", w);
    out += buf;
    for (size_t i = 0; i < list.size(); i++) {
      if (list[i].first == list[i].second)
        std::snprintf(buf, sizeof buf, "%s%02x", i ? "," : "", list[i].first);
      else
        std::snprintf(buf, sizeof buf, "%s%02x-%02x", i ? "," : "", list[i].first, list[i].second);
      out += buf;
    }
    out += "\n";
  }
  return out;
}

int usage() {
  std::fprintf(stderr, "usage: krmkfont FOLDER NAME SIZE FACE [bold] [blocks B,B,...]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 5) return usage();
  const std::string folder = argv[1], name = argv[2], face = argv[4];
  const int size = std::atoi(argv[3]);
  bool bold = false;
  std::vector<unsigned> blocks;
  for (int i = 5; i < argc; i++) {
    if (std::strcmp(argv[i], "bold") == 0) {
      bold = true;
    } else if (std::strcmp(argv[i], "blocks") == 0 && i + 1 < argc) {
      for (char *p = argv[++i]; *p;) {
        char *end = nullptr;
        const unsigned long b = std::strtoul(p, &end, 16);
        if (end == p) return usage();
        blocks.push_back(unsigned(b) & ~255u);
        p = *end == ',' ? end + 1 : end;
      }
    } else {
      return usage();
    }
  }
  if (size < 4 || size > 200) return usage();
  if (blocks.empty()) blocks.push_back(0);
  // The description lists blocks in increasing order.
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  host_font font = host_font_create(face.c_str(), size, bold ? HOST_WEIGHT_BOLD : HOST_WEIGHT_NORMAL, 0);
  if (font == host_font{}) {
    std::fprintf(stderr, "krmkfont: no host font for %s\n", face.c_str());
    return 1;
  }
  const std::string base = folder + "/" + name + "/" + std::to_string(size) + (bold ? "b" : "");
  if (!make_folder(folder) || !make_folder(folder + "/" + name) || !make_folder(base)) {
    std::fprintf(stderr, "krmkfont: cannot make %s\n", base.c_str());
    return 1;
  }
  std::string desc;
  char header[32];
  for (unsigned b : blocks) {
    std::vector<int> widths;
    Sheet sheet;
    if (!draw_block(font, size, b, widths, sheet)) {
      std::fprintf(stderr, "krmkfont: cannot draw block %x\n", b);
      return 1;
    }
    char file[32];
    std::snprintf(file, sizeof file, "/%08x.png", b);
    if (!write_png(base + file, sheet)) {
      std::fprintf(stderr, "krmkfont: cannot write %s%s\n", base.c_str(), file);
      return 1;
    }
    std::snprintf(header, sizeof header, "@%08x\n", b);
    desc += header + width_lines(widths);
  }
  FILE *f = std::fopen((base + ".txt").c_str(), "wb");
  if (!f || std::fwrite(desc.data(), 1, desc.size(), f) != desc.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "krmkfont: cannot write %s.txt\n", base.c_str());
    return 1;
  }
  host_font_delete(font);
  return 0;
}
