// Bitmap fonts from description files and glyph sheets: the search through
// the archive and the fonts folders, the description reader, lazy pages
// with bold and italic synthesis, glyph lookup with the default font as
// fallback, and the page dump.
#include "font.h"

#include <cstdlib>
#include <cstring>

#include "app.h"
#include "archive.h"
#include "bitmap.h"
#include "file.h"
#include "font_private.h"
#include "host.h"
#include "image.h"
#include "image_read.h"
#include "mem.h"
#include "utf8.h"

namespace {

constexpr const char *ARCHIVE_PREFIX = "*fonts/";
constexpr const char *DISK_PREFIX = "/apps/app/fonts/";
constexpr const char *HOME_FOLDER = "/apps/app/fonts/";
// What one width line may hold; more than this is not a font.
constexpr int32_t MAX_GROUPS = 1024;
constexpr int32_t MAX_RANGES = 256;
constexpr int32_t MAX_WIDTH = 4096;
constexpr int UNSET = -2;

// The style suffixes tried for a request, most specific first, with the
// style bits each one stands for.
struct Suffix {
  const char *text;
  uint32_t matched;
};

int suffixes_for(uint32_t style, Suffix out[4]) {
  int n = 0;
  const bool bold = style & FONT_BOLD, italic = style & FONT_ITALIC;
  if (bold && italic) out[n++] = {"bi", FONT_BOLD | FONT_ITALIC};
  if (italic) out[n++] = {"i", FONT_ITALIC};
  if (bold) out[n++] = {"b", FONT_BOLD};
  out[n++] = {"", 0};
  return n;
}

// A file name being tried; fits is false when it was too long to be one.
struct Path {
  char text[1024];
  bool fits = true;
};

void path_print(Path &p, const char *prefix, const char *name, int32_t size, const char *suffix,
                const char *tail) {
  const int n = std::snprintf(p.text, sizeof p.text, "%s%s/%d%s%s", prefix, name, int(size), suffix, tail);
  p.fits = n > 0 && size_t(n) < sizeof p.text;
}

// Calls open(path, is_archive, matched) for every candidate file name in
// search order until it returns something; tail is ".txt" or "/b.png".
template <typename T, typename Open>
T *search(App *app, const char *name, int32_t size, uint32_t style, const char *tail, Open open) {
  Suffix suffixes[4];
  const int count = suffixes_for(style, suffixes);
  const char *home = std::getenv("HOME");
  char home_prefix[900];
  bool have_home = false;
  if (home) {
    const int n = std::snprintf(home_prefix, sizeof home_prefix, "%s%s", home, HOME_FOLDER);
    have_home = n > 0 && size_t(n) < sizeof home_prefix;
  }
  const char *prefixes[3] = {ARCHIVE_PREFIX, DISK_PREFIX, have_home ? home_prefix : nullptr};
  for (int p = 0; p < 3; p++) {
    const bool archive = p == 0;
    if (archive && !(app && app->has_archive && app->program_path)) continue;
    if (!prefixes[p]) continue;
    for (int s = 0; s < count; s++) {
      Path path;
      path_print(path, prefixes[p], name, size, suffixes[s].text, tail);
      if (!path.fits) continue;
      if (T *found = open(path.text, archive, suffixes[s].matched)) return found;
    }
  }
  return nullptr;
}

// Bytes of a description, up to the end of the file or of the member.
struct DescReader {
  FILE *stream;
  long left;  // -1: no limit
  int get() {
    if (left == 0) return EOF;
    const int c = std::fgetc(stream);
    if (c != EOF && left > 0) left--;
    return c;
  }
};

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the rest of a line; c is its first byte after what was consumed.
int skip_line(DescReader &r, int c) {
  while (c != EOF && c != '\n') c = r.get();
  return c;
}

FontWidthGroup *group_new(int32_t width) {
  auto *g = static_cast<FontWidthGroup *>(mem_alloc_zero(sizeof(FontWidthGroup)));
  g->width = width;
  return g;
}

void group_add_range(FontWidthGroup *g, uint32_t first, uint32_t last) {
  if (g->range_count >= MAX_RANGES) return;
  g->ranges = static_cast<uint8_t *>(mem_realloc(g->ranges, int64_t(g->range_count + 1) * 2));
  g->ranges[2 * g->range_count] = uint8_t(first & 255);
  g->ranges[2 * g->range_count + 1] = uint8_t(last & 255);
  g->range_count++;
}

void group_free(FontWidthGroup *g) {
  if (!g) return;
  mem_free(g->ranges);
  mem_free(g);
}

bool group_covers(const FontWidthGroup *g, uint32_t low) {
  for (int32_t i = 0; i < g->range_count; i++)
    if (low >= g->ranges[2 * i] && low <= g->ranges[2 * i + 1]) return true;
  return false;
}

// Reads a width line after its TAB: the width, a space, then the list of
// values and ranges up to the line end. Returns the byte that ended it.
int read_width_line(DescReader &r, FontWidthGroup **out) {
  int c = r.get();
  int32_t width = 0;
  while (c >= '0' && c <= '9') {
    width = width * 10 + (c - '0');
    if (width > MAX_WIDTH) width = MAX_WIDTH;
    c = r.get();
  }
  FontWidthGroup *g = group_new(width);
  *out = g;
  if (c != ' ') return skip_line(r, c);
  c = r.get();
  uint32_t value = 0, first = 0;
  int digits = 0;
  bool in_range = false;
  for (;;) {
    const int h = hex_value(c);
    if (h >= 0) {
      if (++digits >= 8) return skip_line(r, c);
      value = value * 16 + uint32_t(h);
    } else if (c == '-' && !in_range && digits > 0) {
      first = value;
      in_range = true;
      value = 0, digits = 0;
    } else if (c == ',' || c == '\n' || c == '\r' || c == EOF) {
      if (digits > 0) group_add_range(g, in_range ? first : value, value);
      value = 0, digits = 0, in_range = false;
      if (c != ',') return skip_line(r, c);
    } else {
      // Anything else ends the list, after the value or range it ends.
      if (digits > 0) group_add_range(g, in_range ? first : value, value);
      return skip_line(r, c);
    }
    c = r.get();
  }
}

void page_add_group(FontPage *page, FontWidthGroup *g) {
  if (page->group_count >= MAX_GROUPS) {
    group_free(g);
    return;
  }
  page->groups = static_cast<FontWidthGroup **>(
      mem_realloc(page->groups, int64_t(page->group_count + 1) * int64_t(sizeof(FontWidthGroup *))));
  page->groups[page->group_count++] = g;
  for (int32_t low = 0; low < 256; low++)
    if (page->widths[low] == UNSET && group_covers(g, uint32_t(low))) page->widths[low] = int16_t(g->width);
}

// The first palette index whose transparency is 255, 0 when there is none.
uint8_t transparent_index(const Image *sheet) {
  for (int32_t i = 0; i < sheet->palette_count && i < 256; i++)
    if (colour_t(sheet->palette[i]) == 255) return uint8_t(i);
  return 0;
}

// A sheet of cells cell_width wide made from the old one: each old cell's
// ink is stamped into the new cell once per (x offset, first row, rows)
// strip that place() hands out. The background is the transparent index.
template <typename Place>
Image *resheet(const Image *old, int32_t old_cell, int32_t new_cell, int32_t cell_height, Place place) {
  Image *sheet = image_create(32 * new_cell, old->height, 8);
  if (!sheet) return nullptr;
  image_set_palette(sheet, old->palette_count, old->palette);
  const uint8_t bg = transparent_index(old);
  for (int32_t y = 0; y < sheet->height; y++) std::memset(sheet->rows8[y], bg, size_t(sheet->width));
  for (int32_t row = 0; row < 8; row++)
    for (int32_t col = 0; col < 32; col++)
      place([&](int32_t dx, int32_t first_row, int32_t rows) {
        for (int32_t y = first_row; y < first_row + rows && y < cell_height; y++) {
          const uint8_t *src = old->rows8[row * cell_height + y] + col * old_cell;
          uint8_t *dst = sheet->rows8[row * cell_height + y] + col * new_cell + dx;
          for (int32_t x = 0; x < old_cell && x + dx < new_cell; x++)
            if (font_sheet_ink(old, src[x])) dst[x] = src[x];
        }
      });
  return sheet;
}

// Each cell copied twice, one pixel apart: one pixel wider and heavier.
Image *embolden(const Image *old, int32_t cell, int32_t size) {
  return resheet(old, cell, cell + 1, size, [&](auto stamp) {
    stamp(0, 0, size);
    stamp(1, 0, size);
  });
}

int32_t italic_extra(int32_t size) { return (size + 5) / 6 - 1; }

// Strips of 6 rows slid right, the top one furthest.
Image *slant(const Image *old, int32_t cell, int32_t size) {
  return resheet(old, cell, cell + italic_extra(size), size, [&](auto stamp) {
    for (int32_t r = 0; r < size; r += 6) stamp((size - r + 5) / 6 - 1, r, 6);
  });
}

bool has_background(const Image *sheet) {
  for (int32_t y = 0; y < sheet->height; y++)
    for (int32_t x = 0; x < sheet->width; x++)
      if (!font_sheet_ink(sheet, sheet->rows8[y][x])) return true;
  return false;
}

// Loads the block as a new page; none when it is not available.
FontPage *page_load(Font *font, uint32_t base) {
  uint32_t matched = 0;
  Image *sheet = font_find_sheet(font->app, font->name, font->size, base, font->style, &matched);
  if (!sheet) return nullptr;
  if (font->size <= 0 || sheet->height / 8 != font->size || sheet->width < 32) {
    image_free(sheet);
    return nullptr;
  }
  if (sheet->depth == 32) {
    Image *eight = image_to_8bit(sheet);
    image_free(sheet);
    if (!eight) return nullptr;
    sheet = eight;
  }
  for (int32_t i = 0; i < sheet->palette_count; i++) {
    const Colour c = sheet->palette[i];
    if (colour_r(c) == 255 && colour_g(c) == 255 && colour_b(c) == 255) sheet->palette[i] = colour_trgb(255, 255, 255, 255);
  }
  int32_t cell = sheet->width / 32;
  const bool make_bold = (font->style & FONT_BOLD) && !(matched & FONT_BOLD);
  const bool make_italic = (font->style & FONT_ITALIC) && !(matched & FONT_ITALIC);
  if (make_bold) {
    Image *bold = embolden(sheet, cell, font->size);
    image_free(sheet);
    if (!bold) return nullptr;
    sheet = bold;
    cell += 1;
  }
  if (make_italic) {
    Image *italic = slant(sheet, cell, font->size);
    image_free(sheet);
    if (!italic) return nullptr;
    sheet = italic;
    cell += italic_extra(font->size);
  }
  font->cell_width = cell;
  auto *page = static_cast<FontPage *>(mem_alloc_zero(sizeof(FontPage)));
  page->base = base;
  page->sheet = sheet;
  if (!has_background(sheet)) {
    font_page_free(page);
    return nullptr;
  }
  if (font->app) page->host_part = bitmap_mask_from_image(sheet);
  if (!font_read_desc(font->app, page, font->name, font->size, matched)) {
    font_page_free(page);
    return nullptr;
  }
  const int32_t extra = (make_bold ? 1 : 0) + (make_italic ? italic_extra(font->size) : 0);
  for (int32_t i = 0; i < 256; i++)
    if (page->widths[i] > 0) page->widths[i] = int16_t(page->widths[i] + extra);
  return page;
}

}  // namespace

FontPage *font_page(Font *font, uint32_t base) {
  if (!font) return nullptr;
  for (int32_t i = 0; i < font->page_count; i++)
    if (font->pages[i]->base == base) {
      if (i > 0) {
        FontPage *found = font->pages[i];
        font->pages[i] = font->pages[0];
        font->pages[0] = found;
      }
      return font->pages[0];
    }
  if (!(font->style & FONT_BITMAP)) return nullptr;
  FontPage *page = page_load(font, base);
  if (!page) return nullptr;
  if (!font->pages)
    font->pages = static_cast<FontPage **>(mem_alloc_zero(FONT_MAX_PAGES * int64_t(sizeof(FontPage *))));
  if (font->page_count == FONT_MAX_PAGES) {
    font_page_free(font->pages[FONT_MAX_PAGES - 1]);
    font->page_count--;
  }
  std::memmove(font->pages + 1, font->pages, size_t(font->page_count) * sizeof(FontPage *));
  font->pages[0] = page;
  font->page_count++;
  return page;
}

int32_t font_page_width(const FontPage *page, uint32_t code) {
  if (!page) return -1;
  const uint32_t low = code & 255;
  if (page->widths) return page->widths[low];
  for (int32_t i = 0; i < page->group_count; i++)
    if (group_covers(page->groups[i], low)) return page->groups[i]->width;
  return -1;
}

// The default font is the App's: the reference font_default adds is given
// back when someone else holds the font too, and kept as the App's own
// otherwise, so the page handed out stays valid until the App goes.
FontPage *font_glyph(Font *font, uint32_t code, int32_t *width) {
  const uint32_t base = code & ~uint32_t(255);
  FontPage *page = font_page(font, base);
  int32_t w = font_page_width(page, code);
  if (w < 0 && font && font->app) {
    Font *fallback = font_default(font->app);
    if (fallback && fallback->refs > 1) font_release(fallback);
    if (fallback && fallback != font) {
      page = font_page(fallback, base);
      w = font_page_width(page, code);
    }
  }
  if (w < 0) page = nullptr;
  if (width) *width = w;
  return page;
}

FILE *font_find_desc(App *app, const char *name, int32_t size, uint32_t style, long *limit) {
  if (!name) return nullptr;
  return search<FILE>(app, name, size, style, ".txt", [&](const char *path, bool archive, uint32_t) -> FILE * {
    FILE *f = nullptr;
    long length = -1;
    if (archive) {
      int member = 0;
      f = archive_open(app->program_path, path, &member);
      length = member;
    } else {
      f = file_open(path, "rb");
    }
    if (f && limit) *limit = length;
    return f;
  });
}

Image *font_find_sheet(App *app, const char *name, int32_t size, uint32_t base, uint32_t style,
                       uint32_t *matched) {
  if (!name) return nullptr;
  char tail[16];
  std::snprintf(tail, sizeof tail, "/%08lx.png", static_cast<unsigned long>(base));
  return search<Image>(app, name, size, style, tail, [&](const char *path, bool archive, uint32_t m) -> Image * {
    Image *sheet = nullptr;
    if (archive) {
      FILE *f = archive_open(app->program_path, path, nullptr);
      if (f) {
        sheet = image_read_stream(f, 8);
        std::fclose(f);
      }
    } else {
      sheet = image_read_file(path, 8);
    }
    if (sheet && matched) *matched = m;
    return sheet;
  });
}

int font_read_desc_stream(FontPage *page, FILE *f, long limit) {
  if (!page->widths) {
    page->widths = static_cast<int16_t *>(mem_alloc(256 * int64_t(sizeof(int16_t))));
    for (int i = 0; i < 256; i++) page->widths[i] = UNSET;
  }
  DescReader r{f, limit};
  uint32_t block = 0;
  int c = r.get();
  while (c != EOF) {
    if (c == '\r' || c == '\n' || c == ' ') {
      c = r.get();
      continue;
    }
    if (c == '\t') {
      FontWidthGroup *g = nullptr;
      c = read_width_line(r, &g);
      if (block == page->base)
        page_add_group(page, g);
      else
        group_free(g);
      if (c != EOF) c = r.get();
      continue;
    }
    // A block header: the first character is skipped, then up to 9 hex
    // digits, which may name a block beyond 32 bits (beyond every page).
    uint64_t value = 0;
    c = r.get();
    for (int n = 0; n < 9; n++) {
      const int h = hex_value(c);
      if (h < 0) break;
      value = value * 16 + uint64_t(h);
      c = r.get();
    }
    if (value > page->base) break;
    block = uint32_t(value);
    c = skip_line(r, c);
    if (c != EOF) c = r.get();
  }
  for (int i = 0; i < 256; i++)
    if (page->widths[i] == UNSET) page->widths[i] = -1;
  return 1;
}

int font_read_desc(App *app, FontPage *page, const char *name, int32_t size, uint32_t style) {
  long limit = -1;
  FILE *f = font_find_desc(app, name, size, style, &limit);
  if (!f) return 0;
  font_read_desc_stream(page, f, limit);
  std::fclose(f);
  return 1;
}

void font_page_dump(const FontPage *page) {
  if (!page) return;
  std::printf(" subfont\n");
  std::printf("  base=%08lx\n", static_cast<unsigned long>(page->base));
  std::printf("  number of widths=%d\n", int(page->group_count));
  for (int32_t i = 0; i < page->group_count; i++) {
    const FontWidthGroup *g = page->groups[i];
    std::printf("   width=%d\n", int(g->width));
    std::printf("    number of ranges=%d\n     ", int(g->range_count));
    for (int32_t k = 0; k < g->range_count; k++)
      std::printf(" %02x to %02x,", unsigned(g->ranges[2 * k]), unsigned(g->ranges[2 * k + 1]));
    std::printf("\n");
  }
  if (!page->widths) {
    std::printf("  width array=NULL\n");
    return;
  }
  std::printf("  width array=[\n");
  for (int i = 0; i < 256; i++) {
    if (i % 32 == 0) std::printf("    ");
    std::printf("%d", int(page->widths[i]));
    if (i < 255) std::printf(",");
    if (i % 32 == 31) std::printf("\n");
  }
  std::printf("  ]\n");
}

void font_page_free(FontPage *page) {
  if (!page) return;
  if (page->host_part != host_picture{}) host_picture_delete(page->host_part);
  image_free(page->sheet);
  for (int32_t i = 0; i < page->group_count; i++) group_free(page->groups[i]);
  mem_free(page->groups);
  mem_free(page->widths);
  mem_free(page);
}
