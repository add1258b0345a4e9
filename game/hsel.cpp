// Target selection: the player marks cells of Computerdom's map and fires.
#include "hsel.h"

#include "bitmap.h"
#include "bvf.h"
#include "colour.h"
#include "control.h"
#include "dialog.h"
#include "graphics.h"
#include "image_button.h"
#include "log.h"
#include "rng.h"
#include "scnscr.h"
#include "screens.h"
#include "window.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr int CELL = 50;

unsigned hex(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// The cell's position relative to the map's top-left cell.
Point relative(const BVF *b, Rect cell) {
  // Blit positions count from the map's corner, grid cells from the window's. hsel_destroy undoes
  // this subtraction when it turns markers into targets.
  Rect origin = grid_cell_rect(b->cty_grid, 0, 0);
  return Point{cell.x - origin.x, cell.y - origin.y};
}

void shots_label(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  char text[40];
  std::snprintf(text, sizeof text, "Place %d shots", b->maxshots - hsel_count_shots(win));
  screen_text(g, b->arial48, colour_rgb(0, 0, 0), 0, 200, b->col2, 50, text);
}

}  // namespace

// The bitmaps belong to the game record, so callers must not free them. An unknown terrain is
// logged and shown as the question mark.
Bitmap *hsel_ter2bmp(Window *win, int terrain) {
  BVF *b = bvf_of(win);
  switch (terrain) {
    case TERRAIN_GRASS: return b->grass;
    case TERRAIN_CITY: return b->city;
    case TERRAIN_DCITY: return b->dcity;
    case TERRAIN_CRATER: return b->crater;
    case TERRAIN_WATER: return b->water;
    default:
      log_message("hsel_ter2bmp: Unknown terrain type %d!\n", terrain);
      return b->ques;
  }
}

void hsel_paint_cell(Graphics *g, int x, int y, int terrain, Bitmap *picture) {
  // The fill covers whatever the cell held before, so a cell can be painted again over its old
  // picture. Without a picture, only the blue or green square remains.
  gr_set_colour(g, terrain == TERRAIN_WATER ? colour_rgb(0, 0, 255) : colour_rgb(0, 128, 0));
  g->fill_rect(g, x, y, CELL, CELL);
  if (picture) draw_bitmap_at(g, x, y, picture);
}

void hsel_draw_final(Window *win, Graphics *g, int y) {
  BVF *b = bvf_of(win);
  screen_text(g, b->arial48, colour_rgb(255, 0, 0), 0, y, b->col2, 50, "FINAL");
  screen_text(g, b->arial48, colour_rgb(255, 0, 0), 0, y + 55, b->col2, 50, "RETALIATION");
}

void hsel_cr_back(Window *win, const Board *brd) {
  BVF *b = bvf_of(win);
  int rows = board_rows(brd), cols = board_cols(brd);
  b->hsel_backgrd = bitmap_new(win, cols * CELL, rows * CELL);
  log_message("hsel_cr_back:1: hsel_backgrd= %x\n", hex(b->hsel_backgrd));
  Graphics *g = b->hsel_backgrd ? gr_new_bitmap(b->hsel_backgrd) : nullptr;
  if (g) {
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < cols; c++) {
        const Cell &cell = brd->cells[r][c];
        hsel_paint_cell(g, c * CELL, r * CELL, cell.terrain,
                        cell.known ? hsel_ter2bmp(win, cell.terrain) : b->ques);
      }
    gr_del(g);
  }
  log_message("hsel_cr_back:5: returning\n");
}

// Shared start of both screens' lists. It wipes the old entries and dirty rectangles, sizes the
// canvas to the background and makes the background entry 0, so markers and targets begin at entry
// 1.
void hsel_blts_start(Window *win, BlitList *list, Bitmap *background, const char *routine) {
  BVF *b = bvf_of(win);
  log_message("%s:1: bvf->row2= %d, bvf->col2= %d\n", routine, b->row2, b->col2);
  *list = BlitList{};
  Rect origin = grid_cell_rect(b->cty_grid, 0, 0);
  Rect area = background ? bitmap_area(background) : Rect{0, 0, 0, 0};
  list->origin_x = origin.x;
  list->origin_y = origin.y;
  list->width = area.width;
  list->height = area.height;
  log_message("%s:2: br.x= %d, br.y= %d, br.width= %d, br.height= %d\n", routine, origin.x,
              origin.y, area.width, area.height);
  blts_add(&list->entries[list->count++], background, 0, 0, 1);
}

void hsel_cr_blts(Window *win, BlitList *list, Bitmap *background) {
  hsel_blts_start(win, list, background, "hsel_cr_blts");
  // All markers are added now, inactive, and clicks only switch them on and off. The list's count
  // therefore never tells how many shots are placed; hsel_count_shots does. The markers and the
  // background together must fit in BLITS_MAX.
  for (int i = 0; i < HSEL_MARKERS; i++)
    blts_add(&list->entries[list->count++], bvf_of(win)->cross1, 0, 0, 0);
}

int hsel_count_shots(Window *win) {
  const BlitList &list = bvf_of(win)->hsel_blts;
  int n = 0;
  // Starts at 1 because the background in entry 0 is active too and would count as a shot.
  for (int i = 1; i < list.count; i++) n += list.entries[i].active ? 1 : 0;
  return n;
}

// Needed after a click because the map's repaint does not reach the text panel. The old label is
// painted out first, or the new number would be drawn over it.
void hsel_show_shots_left(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  gr_set_colour(g, colour_rgb(224, 224, 224));  // the window background
  g->fill_rect(g, 0, 200, b->col2, 50);
  shots_label(win, g);
}

// Mode 1 finds the active marker on this cell; mode 0 finds the first unused marker and ignores
// the cell. The exact comparison works because hsel_mclick stores positions computed by the same
// relative().
Blit *hsel_find_marker(Window *win, Rect cell, int mode) {
  BVF *b = bvf_of(win);
  Point at = relative(b, cell);
  for (int i = 1; i < b->hsel_blts.count; i++) {
    Blit *m = &b->hsel_blts.entries[i];
    if (mode == 1 && m->active && m->x == at.x && m->y == at.y) return m;
    if (mode == 0 && !m->active) return m;
  }
  return nullptr;
}

void hsel_create(Window *win) {
  BVF *b = bvf_of(win);
  log_message("hsel_create:1: okbutton= 0x%x, human board:\n", hex(b->okbutton));
  scnscr_log_brd(&b->human_brd);
  // -1 means that no number of shots is set yet, so one is drawn here. Otherwise the number stored
  // at the end of the last turn holds.
  b->maxshots = b->nshots == -1 ? 3 + rng_mod(3) : b->nshots;
  hsel_cr_back(win, &b->comp_brd);
  hsel_cr_blts(win, &b->hsel_blts, b->hsel_backgrd);
  if (!b->okbutton)
    b->okbutton = image_button_create(win, b->col2 / 2 - 90, 470, 180, 60, b->fire, okbutton_action);
  win_redraw(win);
}

void hsel_draw(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  const Colour black = colour_rgb(0, 0, 0);
  screen_text(g, b->arial32, colour_rgb(96, 48, 0), b->col2, 30, GAME_WIDTH - b->col2, 32,
              "Map of Computerdom");
  screen_text(g, b->arial22, black, 0, 50, b->col2, 24, "Select targets for your");
  screen_text(g, b->arial22, black, 0, 75, b->col2, 24, "missiles and click FIRE.");
  shots_label(win, g);
  if (count_cities(&b->human_brd) == 0) hsel_draw_final(win, g, 270);
  gr_set_colour(g, black);
  // hsel_mclick leaves one dirty rectangle behind, and with it a full repaint would copy only that
  // cell.
  b->hsel_blts.ndirty = 0;
  blts_check(win, g, &b->hsel_blts, "hsel_draw");
}

void hsel_mclick(Window *win, int, int x, int y) {
  BVF *b = bvf_of(win);
  int r, c;
  grid_cell_at(b->cty_grid, x, y, &r, &c);
  // Refuses clicks that hit no cell, and cells of the grid that lie beyond the board.
  if (r < 0 || c < 0 || r >= b->comp_brd.dmax || c >= b->comp_brd.omax) return;
  Rect cell = grid_cell_rect(b->cty_grid, r, c);
  log_message("hsel_mclick:1: r=%d, c=%d, rt.x=%d, rt.y=%d\n", r, c, cell.x, cell.y);
  // A click on a marked cell takes the shot back. This is tried before the limit is checked, so a
  // shot can still be removed when all of them are placed.
  Blit *m = hsel_find_marker(win, cell, 1);
  if (m) {
    m->active = 0;
  } else {
    int shots = hsel_count_shots(win);
    log_message("hsel_mclick:2: shots=%d, maxshots=%d\n", shots, b->maxshots);
    if (shots >= b->maxshots) {
      dialog_message(b->app, "Error", "No more shots available.\nClick on existing shot to remove it.");
      log_message("hsel_mclick: no more shots, returning\n");
      return;
    }
    m = hsel_find_marker(win, cell, 0);
    if (!m) return;
    Point at = relative(b, cell);
    m->x = at.x;
    m->y = at.y;
    m->active = 1;
  }
  Graphics *g = gr_new_window(win);
  if (!g) return;
  Point at = relative(b, cell);
  // Only the clicked cell is copied to the window. This serves removal too, because the canvas
  // then holds the bare background at that place.
  b->hsel_blts.dirty[0] = Rect{at.x, at.y, CELL, CELL};
  b->hsel_blts.ndirty = 1;
  blts_check(win, g, &b->hsel_blts, "hsel_mclick");
  hsel_show_shots_left(win, g);
  gr_del(g);
}

// Leaving the screen is what turns the markers into the strike: the targets in BVF::tl are built
// here for the result screen. The list must be read before its count is cleared at the end.
void hsel_destroy(Window *win) {
  BVF *b = bvf_of(win);
  const BlitList &list = b->hsel_blts;
  TargetList &tl = b->tl;
  tl.count = 0;
  for (int i = 1; i < list.count; i++) {
    const Blit &m = list.entries[i];
    if (!m.active) continue;
    int r, c;
    // Adding the origin gives back the cell's top-left corner in the window, which grid_cell_at
    // counts as inside the cell. With the origin at (300, 30) and cells of 50, a marker at (100,
    // 50) gives (400, 80), which is row 1, column 2.
    grid_cell_at(b->cty_grid, m.x + list.origin_x, m.y + list.origin_y, &r, &c);
    // The two pictures stay null until hrslt_pictures fills them in.
    tl.targets[tl.count++] = Target{r, c, 1, nullptr, nullptr};
  }
  log_message("hsel_destroy:1:\n");
  if (b->okbutton) control_delete(b->okbutton);
  b->okbutton = nullptr;
  bitmap_del(b->hsel_backgrd);
  b->hsel_backgrd = nullptr;
  b->hsel_blts.count = 0;
}
