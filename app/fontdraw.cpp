// Text in a bitmap font on every kind of target: glyph cells stamped from
// the page's sheet on Images, transferred through the page's mask picture
// with the ink raster code on windows, controls and bitmaps, and a small
// outlined box for every character no font has.
#include <algorithm>

#include "bitmap.h"
#include "font.h"
#include "font_private.h"
#include "graphics.h"
#include "hostdraw_private.h"
#include "image.h"
#include "shapes.h"

namespace {

constexpr int32_t MISSING_BOX_WIDTH = 4;

// The place of a glyph: the cell in the page's sheet and the part of it to
// show (the advance, cut to the cell).
struct Glyph {
  const FontPage *page;
  int32_t sx, sy, width, height;
};

Glyph glyph_cell(const FontPage *page, uint32_t code, int32_t advance) {
  const int32_t cell = page->sheet->width / 32, rows = page->sheet->height / 8;
  return Glyph{page, int32_t(code % 32) * cell, int32_t((code / 32) % 8) * rows, std::min(advance, cell), rows};
}

// Sets the target pixels under the glyph's ink, within the clip.
void stamp_on_image(Graphics *g, const Glyph &gl, int32_t x, int32_t y) {
  Image *img = g->image;
  const Image *sheet = gl.page->sheet;
  const Rect *rects = nullptr;
  const int32_t n = gr_clip_rects(g, &rects);
  const Rect target = rect_intersection(rect_set(x, y, gl.width, gl.height), image_rect(img));
  for (int32_t i = 0; i < n; i++) {
    const Rect p = rect_intersection(target, rects[i]);
    for (int32_t row = p.y; row < p.y + p.height; row++) {
      const int32_t sy = gl.sy + row - y;
      for (int32_t col = p.x; col < p.x + p.width; col++) {
        if (!font_sheet_ink(sheet, sheet->rows8[sy][gl.sx + col - x])) continue;
        if (img->depth == 8)
          img->rows8[row][col] = uint8_t(g->pixel);
        else
          img->rows32[row][col] = g->colour;
      }
    }
  }
}

// The memory devices of one host text drawing: the page's mask picture as
// the source, and the target Bitmap's own mask when it has one.
struct HostGlyphs {
  host_device source{};
  const FontPage *selected = nullptr;
  host_device target_mask{};
  host_picture saved_target_mask{};

  ~HostGlyphs() {
    if (source != host_device{}) {
      host_select_picture(source, host_picture{});
      host_delete_device(source);
    }
    if (target_mask != host_device{}) {
      host_select_picture(target_mask, saved_target_mask);
      host_delete_device(target_mask);
    }
  }
  bool select(FontPage *page) {
    if (page == selected) return true;
    if (page->host_part == host_picture{}) page->host_part = bitmap_mask_from_image(page->sheet);
    if (page->host_part == host_picture{}) return false;
    if (source == host_device{}) source = host_memory_device(host_device{});
    if (source == host_device{}) return false;
    host_select_picture(source, page->host_part);
    selected = page;
    return true;
  }
};

// Transfers the glyph through its mask (1 background, 0 ink) with the ink
// code, so ink takes the brush of the current colour; the target Bitmap's
// mask becomes opaque under the ink.
int stamp_on_host(Graphics *g, HostGlyphs &hg, FontPage *page, const Glyph &gl, int32_t x, int32_t y) {
  if (!hg.select(page)) return 0;
  const host_device dev = g->host->device;
  const uint32_t rop = g->xor_mode ? HOST_ROP_INK_XOR : HOST_ROP_INK;
  Bitmap *bitmap = g->bitmap;
  if (bitmap && bitmap->host_part.mask != host_picture{} && hg.target_mask == host_device{}) {
    hg.target_mask = host_memory_device(host_device{});
    if (hg.target_mask != host_device{})
      hg.saved_target_mask = host_select_picture(hg.target_mask, bitmap->host_part.mask);
  }
  const Rect *rects = nullptr;
  const int32_t n = gr_clip_rects(g, &rects);
  const Rect target = rect_set(x, y, gl.width, gl.height);
  int ok = 1;
  for (int32_t i = 0; i < n; i++) {
    const Rect p = rect_intersection(target, rects[i]);
    if (p.width <= 0 || p.height <= 0) continue;
    const int32_t sx = gl.sx + p.x - x, sy = gl.sy + p.y - y;
    ok &= host_bit_blt(dev, p.x, p.y, p.width, p.height, hg.source, sx, sy, rop) ? 1 : 0;
    if (hg.target_mask != host_device{})
      host_bit_blt(hg.target_mask, p.x, p.y, p.width, p.height, hg.source, sx, sy, HOST_ROP_SRCAND);
  }
  return ok;
}

}  // namespace

int font_draw_bitmap_text(Graphics *g, Font *font, int32_t x, int32_t y, const char *text,
                          int32_t length) {
  if (!g || !font || !text) return 0;
  const bool rtl = (g->text_flags & GR_TEXT_RTL) != 0;
  const bool on_image = g->image != nullptr;
  if (!on_image && (!g->host || g->host->device == host_device{})) return 0;
  HostGlyphs hg;
  host_colour saved_text{}, saved_back{};
  if (!on_image) {
    // A one-bit source reads as the text colour for 0 and the background
    // colour for 1: black and white make the mask all zeros or all ones.
    saved_text = host_set_text_colour(g->host->device, host_rgb(0, 0, 0));
    saved_back = host_set_background_colour(g->host->device, host_rgb(255, 255, 255));
  }
  int ok = 1;
  const char *p = text, *end = text + length;
  uint32_t code = 0;
  while (font_next_code(&p, end, &code)) {
    int32_t advance = -1;
    FontPage *page = font_glyph(font, code, &advance);
    if (!page || advance < 0) {
      if (rtl) x -= FONT_MISSING_ADVANCE;
      ok &= gr_frame_rect(g, x + 1 - g->origin_x, y + 1 - g->origin_y, MISSING_BOX_WIDTH, font->size - 2);
      if (!rtl) x += FONT_MISSING_ADVANCE;
      continue;
    }
    const Glyph gl = glyph_cell(page, code, advance);
    if (rtl) x -= advance;
    if (on_image)
      stamp_on_image(g, gl, x, y);
    else
      ok &= stamp_on_host(g, hg, page, gl, x, y);
    if (!rtl) x += advance;
  }
  if (!on_image) {
    host_set_text_colour(g->host->device, saved_text);
    host_set_background_colour(g->host->device, saved_back);
  }
  return ok;
}
