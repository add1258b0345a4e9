// Bitmaps: host pictures with a one-bit transparency mask, and their
// creation from Images through one transfer of 24-bit rows.
#include "bitmap.h"

#include <cstring>
#include <vector>

#include "graphics.h"
#include "hostdraw_private.h"
#include "image.h"
#include "mem.h"

// Fills the whole picture by a raster code that uses no source.
static void paint_picture(host_picture pic, uint32_t rop) {
  host_device dev = host_memory_device(host_device{});
  if (dev == host_device{}) return;
  host_select_picture(dev, pic);
  int w = 0, h = 0, bits = 0;
  host_picture_info(pic, &w, &h, &bits);
  host_pat_blt(dev, 0, 0, w, h, rop);
  host_select_picture(dev, host_picture{});
  host_delete_device(dev);
}

// A Bitmap of that size whose colour picture is black (a new host picture
// is) and, when asked for, whose mask is all 1: fully transparent.
static Bitmap *bitmap_make(Window *window, int32_t width, int32_t height, bool with_mask) {
  Bitmap *b = static_cast<Bitmap *>(mem_alloc_zero(sizeof(Bitmap)));
  b->window = window;
  b->rect = rect_set(0, 0, width, height);
  if (width < 1 || height < 1) {
    b->rect = rect_set(0, 0, 0, 0);
    width = height = 1;
  }
  b->host_part.picture = host_picture_create(width, height, 32);
  if (with_mask) {
    b->host_part.mask = host_picture_create(width, height, 1);
    paint_picture(b->host_part.mask, HOST_ROP_WHITENESS);
  }
  return b;
}

Bitmap *bitmap_new(Window *window, int32_t width, int32_t height) { return bitmap_make(window, width, height, true); }

void bitmap_del(Bitmap *bitmap) {
  if (!bitmap) return;
  if (bitmap->host_part.mask != host_picture{}) host_picture_delete(bitmap->host_part.mask);
  host_picture_delete(bitmap->host_part.picture);
  mem_free(bitmap);
}

Rect bitmap_area(const Bitmap *bitmap) { return bitmap->rect; }

// What each index of an 8-bit Image stands for: blue, green, red (black
// where transparent) and whether it is transparent.
struct IndexTable {
  uint8_t bgr[256][3];
  bool clear[256];
};

static void index_table(const Image *image, IndexTable *t) {
  for (int i = 0; i < 256; i++) {
    const Colour c = i < image->palette_count ? image->palette[i] : COLOUR_MISSING;
    t->clear[i] = colour_is_transparent(c);
    t->bgr[i][0] = t->clear[i] ? 0 : uint8_t(colour_b(c));
    t->bgr[i][1] = t->clear[i] ? 0 : uint8_t(colour_g(c));
    t->bgr[i][2] = t->clear[i] ? 0 : uint8_t(colour_r(c));
  }
}

// The Image's pixels as bottom-up rows of blue, green, red, each row padded
// to a multiple of 4 bytes; transparent pixels are black.
static std::vector<uint8_t> dib_rows(const Image *image) {
  const size_t stride = size_t(image->width * 3 + 3) / 4 * 4;
  std::vector<uint8_t> rows(stride * size_t(image->height), 0);
  IndexTable table;
  if (image->depth == 8) index_table(image, &table);
  for (int32_t i = 0; i < image->height; i++) {
    const int32_t y = image->height - 1 - i;
    uint8_t *out = rows.data() + size_t(i) * stride;
    if (image->depth == 8) {
      const uint8_t *in = image->rows8[y];
      for (int32_t x = 0; x < image->width; x++, out += 3) std::memcpy(out, table.bgr[in[x]], 3);
      continue;
    }
    for (int32_t x = 0; x < image->width; x++, out += 3) {
      Colour c = image->rows32[y][x];
      if (colour_is_transparent(c)) continue;
      out[0] = uint8_t(colour_b(c));
      out[1] = uint8_t(colour_g(c));
      out[2] = uint8_t(colour_r(c));
    }
  }
  return rows;
}

Bitmap *bitmap_from_image(Window *window, const Image *image) {
  if (!image || (image->depth != 8 && image->depth != 32)) return nullptr;
  // The all-transparent mask of a new Bitmap would be replaced at once by
  // the Image's own, so it is not made.
  Bitmap *b = bitmap_make(window, image->width, image->height, false);
  if (image->width > 0 && image->height > 0) {
    Graphics *g = gr_new_bitmap(b);
    std::vector<uint8_t> rows = dib_rows(image);
    const host_dib info{image->width, image->height, 24};
    host_set_dib(g->host->device, 0, 0, &info, rows.data(), rows.size());
    gr_del(g);
  }
  b->host_part.mask = bitmap_mask_from_image(image);
  return b;
}

host_picture bitmap_mask_from_image(const Image *image) {
  if (!image || (image->depth != 8 && image->depth != 32) || !image_has_transparency(image)) return host_picture{};
  const size_t stride = size_t((image->width + 15) / 16 * 2);
  std::vector<uint8_t> bits(stride * size_t(image->height), 0);
  IndexTable table;
  if (image->depth == 8) index_table(image, &table);
  for (int32_t y = 0; y < image->height; y++) {
    uint8_t *row = bits.data() + size_t(y) * stride;
    if (image->depth == 8) {
      const uint8_t *in = image->rows8[y];
      for (int32_t x = 0; x < image->width; x++) row[x >> 3] |= uint8_t(table.clear[in[x]] ? 0x80u >> (x & 7) : 0);
      continue;
    }
    for (int32_t x = 0; x < image->width; x++)
      if (colour_is_transparent(image->rows32[y][x])) row[x >> 3] |= uint8_t(0x80u >> (x & 7));
  }
  return host_picture_create_1bit(image->width, image->height, bits.data(), bits.size());
}
