// Drawing Images onto any Graphics through its copy_area slot: scaled,
// darkened or greyed copies made on the way.
#include "imagedraw.h"

#include "bitmap.h"
#include "graphics.h"
#include "image.h"
#include "mem.h"

namespace {

// The six entries of a greyed image: the four greys and white, opaque, then
// transparent white for everything that is not one of them.
constexpr int GREY_COUNT = 6;

const Colour *grey_palette() {
  static const Colour entries[GREY_COUNT] = {
      colour_rgb(0, 0, 0),       colour_rgb(96, 96, 96),    colour_rgb(128, 128, 128),
      colour_rgb(192, 192, 192), colour_rgb(255, 255, 255), colour_trgb(255, 255, 255, 255)};
  return entries;
}

// Copies the source rectangle of an Image that is already at its final size.
int copy_image(Graphics *g, int32_t dx, int32_t dy, int32_t dw, int32_t dh, Image *image, int32_t sx,
               int32_t sy) {
  Window *window = g->window ? g->window : (g->bitmap ? g->bitmap->window : nullptr);
  Bitmap *bitmap = nullptr;
  Graphics *src = nullptr;
  if (g->image) {
    src = gr_new_image(image);
  } else if (window) {
    bitmap = bitmap_from_image(window, image);
    if (bitmap) src = gr_new_bitmap(bitmap);
  }
  int ok = 0;
  if (src) ok = g->copy_area(g, dx, dy, src, sx, sy, dw, dh);
  gr_del(src);
  bitmap_del(bitmap);
  return ok;
}

}  // namespace

// The scaled copy is made when the source rectangle's size differs from the
// destination's, so a part of an image drawn at its own size is a plain copy
// and a part drawn larger or smaller is resampled from that part alone.
int gr_draw_image(Graphics *g, int32_t dx, int32_t dy, int32_t dw, int32_t dh, Image *image,
                  int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (!image) return 0;
  if (sw == dw && sh == dh) return copy_image(g, dx, dy, dw, dh, image, sx, sy);
  Image *scaled = image_scaled(image, sx, sy, sw, sh, dw, dh);
  if (!scaled) return 0;
  const int ok = copy_image(g, dx, dy, dw, dh, scaled, 0, 0);
  image_free(scaled);
  return ok;
}

int gr_draw_image_darker(Graphics *g, int32_t dx, int32_t dy, int32_t dw, int32_t dh, Image *image,
                         int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (!image) return 0;
  if (image->depth == 8) {
    Colour *own = image->palette;
    const int32_t count = image->palette_count;
    Colour *darker = static_cast<Colour *>(mem_alloc(int64_t(count > 0 ? count : 1) * int64_t(sizeof(Colour))));
    for (int32_t i = 0; i < count; i++) darker[i] = colour_darker(own[i]);
    image->palette = darker;
    const int ok = gr_draw_image(g, dx, dy, dw, dh, image, sx, sy, sw, sh);
    image->palette = own;
    mem_free(darker);
    return ok;
  }
  Image *copy = image_create(image->width, image->height, 32);
  if (!copy) return gr_draw_image(g, dx, dy, dw, dh, image, sx, sy, sw, sh);
  for (int32_t y = 0; y < image->height; y++)
    for (int32_t x = 0; x < image->width; x++) copy->rows32[y][x] = colour_darker(image_pixel(image, x, y));
  const int ok = gr_draw_image(g, dx, dy, dw, dh, copy, sx, sy, sw, sh);
  image_free(copy);
  return ok;
}

int gr_draw_image_grey(Graphics *g, int32_t dx, int32_t dy, int32_t dw, int32_t dh, Image *image,
                       int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (!image) return 0;
  Image *grey = image_create(image->width, image->height, 8);
  if (!grey) return 0;
  const Colour *entries = grey_palette();
  image_set_palette(grey, GREY_COUNT, entries);
  for (int32_t y = 0; y < image->height; y++)
    for (int32_t x = 0; x < image->width; x++) {
      const Colour c = image_pixel_grey4(image, x, y);
      uint8_t index = GREY_COUNT - 1;
      for (uint8_t i = 0; i < GREY_COUNT - 1; i++)
        if (entries[i] == c) index = i;
      grey->rows8[y][x] = index;
    }
  const int ok = gr_draw_image(g, dx, dy, dw, dh, grey, sx, sy, sw, sh);
  image_free(grey);
  return ok;
}
