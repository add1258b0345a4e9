// Map area: the cell grid, picture loading from the program's archive and
// the compositor.
#include "grid.h"

#include "archive.h"
#include "bitmap.h"
#include "bvf.h"
#include "dialog.h"
#include "graphics.h"
#include "image.h"
#include "image_read.h"
#include "log.h"
#include "mem.h"
#include "text.h"

#include <cstdio>
#include <cstring>

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void grid_setup(CellGrid *grid, int x, int y, int width, int height, int rows, int cols) {
  // Clamping has to come before the divisions below: a count of 0 would divide by zero, and one
  // above GRID_MAX would write past the cells array.
  rows = clamp(rows, 1, GRID_MAX);
  cols = clamp(cols, 1, GRID_MAX);
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // Both divisions drop the remainder, so all cells share one size. A width of 500 over 9 columns
  // gives 55 each, and the last 5 pixels belong to no cell.
  int ch = height / rows, cw = width / cols;
  grid->rows = rows;
  grid->cols = cols;
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) grid->cells[i][j] = Rect{x + j * cw, y + i * ch, cw, ch};
}

void grid_cell_at(const CellGrid *grid, int px, int py, int *row, int *col) {
  *row = *col = -1;
  int rows = clamp(grid->rows, 0, GRID_MAX), cols = clamp(grid->cols, 0, GRID_MAX);
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      const Rect &r = grid->cells[i][j];
      // The left and top edges belong to the cell, the right and bottom ones to its neighbour:
      // with cells 50 wide from x = 100, 149 falls in the first and 150 in the second.
      if (px >= r.x && px < r.x + r.width && py >= r.y && py < r.y + r.height) {
        *row = i;
        *col = j;
        return;
      }
    }
}

// The indices are clamped to the array, not to grid->rows and grid->cols. So -1 gives the cell at
// 0, and an index beyond the laid-out cells gives whatever the array holds there.
Rect grid_cell_rect(const CellGrid *grid, int row, int col) {
  return grid->cells[clamp(row, 0, GRID_MAX - 1)][clamp(col, 0, GRID_MAX - 1)];
}

void draw_bitmap_at(Graphics *g, int x, int y, Bitmap *b) {
  if (!b) return;
  Graphics *src = gr_new_bitmap(b);
  if (!src) return;
  Rect a = bitmap_area(b);
  g->copy_area(g, x, y, src, a.x, a.y, a.width, a.height);
  gr_del(src);
}

void screen_text(Graphics *g, Font *font, Colour colour, int x, int y, int w, int h,
                 const char *text) {
  gr_set_font(g, font);
  gr_set_colour(g, colour);
  gr_text_in_rect(g, x, y, w, h, TEXT_CENTRE, text, static_cast<int32_t>(std::strlen(text)));
}

// path must not be the string grid_program returns, because the old copy is freed before path is
// read. A null path is stored as "".
void grid_set_program(Window *win, const char *path) {
  BVF *b = bvf_of(win);
  mem_free(b->program);
  size_t n = std::strlen(path ? path : "");
  b->program = static_cast<char *>(mem_alloc(n + 1));
  std::memcpy(b->program, path ? path : "", n + 1);
}

const char *grid_program(Window *win) {
  const BVF *b = bvf_of(win);
  return b && b->program ? b->program : "";
}

// *reason is written only on failure and points at a static buffer, so the next failure here
// overwrites the text. The caller frees the image.
Image *load_picture_image(const char *program, const char *name, const char **reason) {
  static char text[300];
  FILE *f = archive_open(program, name, nullptr);
  if (!f) {
    std::snprintf(text, sizeof text, "Error opening Image resource %s", name);
    *reason = text;
    return nullptr;
  }
  // The stream ends with the member. A GIF reader takes only the bytes the
  // picture needs, so one that met the end of the member found the picture
  // cut short: damaged, though the reader fills what is missing with 0.
  // (A JPEG library reads ahead in blocks; its end of file says nothing.)
  bool gif = image_file_kind(f) == 3;
  Image *im = image_read_stream(f, 8);
  // feof has to be asked while the stream is still open, so the close waits until after this
  // check.
  if (im && gif && std::feof(f)) {
    image_free(im);
    im = nullptr;
  }
  std::fclose(f);
  if (!im) {
    std::snprintf(text, sizeof text, "Error reading Image resource %s", name);
    *reason = text;
  }
  return im;
}

Bitmap *load_picture_bitmap(Window *win, const char *program, const char *name,
                            const char **reason) {
  static char text[300];
  Image *im = load_picture_image(program, name, reason);
  if (!im) return nullptr;
  Bitmap *b = bitmap_from_image(win, im);
  // The image is only a step on the way to the bitmap and is freed whether or not the conversion
  // worked.
  image_free(im);
  if (!b) {
    std::snprintf(text, sizeof text, "%s to bitmap", name);
    *reason = text;
  }
  return b;
}

namespace {

[[noreturn]] void picture_failed(Window *, const char *name, const char *reason) {
  char text[700];
  std::snprintf(text, sizeof text, "Can't read resource '%s', err is '%s'!", name, reason);
  log_message("init_rd_chk: %s\n", text);
  dialog_fatal(game_bvf ? game_bvf->app : nullptr, text);
}

}  // namespace

// The slot is overwritten without releasing what it held, so it should be empty before the call.
void init_rd_chk(Window *win, Bitmap **slot, const char *name) {
  const char *reason = "";
  *slot = load_picture_bitmap(win, grid_program(win), name, &reason);
  if (!*slot) picture_failed(win, name, reason);
}

void init_rd_chk_image(Window *win, Image **slot, const char *name) {
  const char *reason = "";
  *slot = load_picture_image(grid_program(win), name, &reason);
  if (!*slot) picture_failed(win, name, reason);
}

// Fills the entry but leaves the list's count to the caller, who passes
// &list->entries[list->count++]. upd_scrn asks the picture for its size again, so swapping only
// the picture later, as set_frame does, is enough.
void blts_add(Blit *b, Bitmap *picture, int x, int y, int active) {
  Rect a = picture ? bitmap_area(picture) : Rect{0, 0, 0, 0};
  b->picture = picture;
  b->width = a.width;
  b->height = a.height;
  b->x = x;
  b->y = y;
  b->active = active;
  for (int &r : b->reserved) r = 0;
}

// Composes the whole list off screen first, so the window never shows a half-painted map. Entries
// are painted in order and later ones cover earlier ones, which is why the background has to be
// entry 0. Both graphics and the canvas are released on every way out.
const char *upd_scrn(Window *win, Graphics *g, BlitList *list) {
  Bitmap *canvas = bitmap_new(win, list->width, list->height);
  Graphics *cg = canvas ? gr_new_bitmap(canvas) : nullptr;
  if (!cg) {
    if (canvas) bitmap_del(canvas);
    return "upd_scrn: failed to get graphics(ig)!\n";
  }
  int count = clamp(list->count, 0, BLITS_MAX);
  for (int i = 0; i < count; i++) {
    const Blit &b = list->entries[i];
    if (!b.active || !b.picture) continue;
    Graphics *pg = gr_new_bitmap(b.picture);
    if (!pg) {
      gr_del(cg);
      bitmap_del(canvas);
      return "upd_scrn: failed to get graphics(bg)!\n";
    }
    Rect a = bitmap_area(b.picture);
    cg->copy_area(cg, b.x, b.y, pg, a.x, a.y, a.width, a.height);
    gr_del(pg);
  }
  int nd = clamp(list->ndirty, 0, BLITS_MAX);
  if (nd == 0) {
    g->copy_area(g, list->origin_x, list->origin_y, cg, 0, 0, list->width, list->height);
  } else {
    for (int i = 0; i < nd; i++) {
      const Rect &d = list->dirty[i];
      // Dirty rectangles are in canvas coordinates. With the origin at (300, 30), the rectangle at
      // (50, 100) goes to (350, 130) of g.
      g->copy_area(g, list->origin_x + d.x, list->origin_y + d.y, cg, d.x, d.y, d.width, d.height);
    }
  }
  gr_del(cg);
  bitmap_del(canvas);
  return nullptr;
}

void blts_check(Window *win, Graphics *g, BlitList *list, const char *name) {
  const char *e = upd_scrn(win, g, list);
  if (!e) return;
  char text[300];
  log_message("%s: Exiting with error '%s'!\n", name, e);
  std::snprintf(text, sizeof text, "%s: blts_add error '%s'!", name, e);
  dialog_fatal(game_bvf ? game_bvf->app : nullptr, text);
}
