// Strike results: the struck map, the animation and the player's strike
// screen.
#include "hrslt.h"

#include "app.h"
#include "bitmap.h"
#include "button.h"
#include "bvf.h"
#include "colour.h"
#include "control.h"
#include "graphics.h"
#include "host.h"
#include "hsel.h"
#include "log.h"
#include "scnscr.h"
#include "screens.h"
#include "window.h"

#include <cstdint>

namespace {

constexpr int CELL = 50;
// Entry 0 of the list is the background, so one fewer target fits.
constexpr int SHOWN_MAX = BLITS_MAX - 1;

// Keeps only the low 32 bits of the pointer, which is enough to tell objects apart in the log. The
// result must not be turned back into a pointer.
unsigned hex(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// Every loop that pairs target k with list entry k + 1 takes its bound from here, so the two stay
// within the list. A count of 60 gives 49.
int shown(const TargetList *list) {
  return list->count < 0 ? 0 : list->count > SHOWN_MAX ? SHOWN_MAX : list->count;
}

// The picture a cell shows after a hit, by its terrain before the hit.
Bitmap *after_picture(Window *win, int terrain) {
  BVF *b = bvf_of(win);
  // Damage does not add up: a crater stays a crater and a destroyed city stays as it is. Water
  // shows no trace of the hit.
  switch (terrain) {
    case TERRAIN_GRASS:
    case TERRAIN_CRATER: return b->crater;
    case TERRAIN_CITY:
    case TERRAIN_DCITY: return b->dcity;
    case TERRAIN_WATER: return b->water;
    default: return hsel_ter2bmp(win, terrain);
  }
}

// The animation's clock: each wait ends at its deadline counted from the
// start, so the drawing and showing between waits do not add to the total.
struct anim_clock {
  App *app;
  uint32_t start;
  uint32_t due = 0;  // milliseconds after the start that the waits so far end at
  // With start at 1000, the first wait(100) ends at 1100. If drawing then takes 30 ms, the second
  // one has its deadline at 1200 and sleeps only 70.
  void wait(int ms) {
    due += uint32_t(ms);
    // The signed difference survives a wrap of the millisecond counter and turns negative when the
    // deadline has passed, in which case there is no sleep.
    int32_t left = int32_t(start + due - app_time());
    if (left > 0) app_delay(app, left);
  }
};

// The picture of every active target for animation frame f (0 to 6), with the
// waits that frames 4 to 6 make once per target.
void set_frame(Window *win, int f, anim_clock &clock) {
  // Only the picture of an entry changes; its position and active flag stay as hrslt_cr_blts set
  // them. The waits happen before the caller paints the frame, so three active targets hold frame
  // 5 back by 300 ms.
  BVF *b = bvf_of(win);
  int n = shown(&b->tl);
  for (int k = 0; k < n; k++) {
    const Target &t = b->tl.targets[k];
    if (!t.active) continue;
    Bitmap *&picture = b->hrslt_blts.entries[k + 1].picture;
    switch (f) {
      case 0: picture = t.before; break;
      case 1: picture = b->blast; break;
      case 2: picture = b->smoke1; break;
      case 3: picture = b->smoke2; break;
      case 4: picture = b->mush; clock.wait(20); break;
      case 5: picture = b->mush2; clock.wait(100); break;
      default: picture = t.after; clock.wait(20); break;
    }
  }
}

}  // namespace

// Changes the board as well as drawing it: the targets stay known afterwards. The loop runs even
// without a graphics, so these marks do not depend on the bitmap.
void hrslt_cr_back(Window *win, Board *brd, const TargetList *list) {
  BVF *b = bvf_of(win);
  int rows = board_rows(brd), cols = board_cols(brd);
  b->hrslt_backgrd = bitmap_new(win, cols * CELL, rows * CELL);
  Graphics *g = b->hrslt_backgrd ? gr_new_bitmap(b->hrslt_backgrd) : nullptr;
  log_message("hrslt_cr_back:1: hrslt_backgrd= %x\n", hex(b->hrslt_backgrd));
  log_message("hrslt_cr_back:2: b->dmax= %d, b->omax= %d\n", brd->dmax, brd->omax);
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) {
      Cell &cell = brd->cells[r][c];
      int t = hrslt_is_target(list, r, c);
      // 9 is a passing mark that makes an unseen cell draw its terrain. It is put back to 0 after
      // painting, so the board still records the cell as unseen. A target gets 1 on the next line
      // instead and keeps it.
      if (b->st == STATE_COMPUTER_STRIKE && cell.known == 0) cell.known = 9;
      if (t) cell.known = 1;
      // A target square gets no picture because its list entry paints one over it, and that
      // picture changes with each frame.
      Bitmap *picture = cell.known == 0 ? b->ques : t ? nullptr : hsel_ter2bmp(win, cell.terrain);
      if (g) hsel_paint_cell(g, c * CELL, r * CELL, cell.terrain, picture);
      if (cell.known == 9) cell.known = 0;
    }
  if (g) gr_del(g);
}

// Has to run before apply_strike, since both pictures are chosen from the terrain as it was before
// the hit.
void hrslt_pictures(Window *win, TargetList *list, const Board *brd) {
  for (int i = 0; i < list->count && i < TARGET_MAX; i++) {
    Target &t = list->targets[i];
    if (!board_inside(brd, t.row, t.column)) {
      t.before = t.after = nullptr;
      continue;
    }
    int terrain = brd->cells[t.row][t.column].terrain;
    t.before = hsel_ter2bmp(win, terrain);
    t.after = after_picture(win, terrain);
  }
}

// Takes each target's before picture, so hrslt_pictures must have run on the same list.
void hrslt_cr_blts(Window *win, BlitList *list, Bitmap *background, const TargetList *targets) {
  BVF *b = bvf_of(win);
  hsel_blts_start(win, list, background, "hrslt_cr_blts");
  Rect origin = grid_cell_rect(b->cty_grid, 0, 0);
  // Entry k + 1 belongs to target k, so an inactive target keeps its
  // (unpainted) entry and the later targets stay in step.
  int n = shown(targets);
  for (int i = 0; i < n; i++) {
    const Target &t = targets->targets[i];
    Rect cell = grid_cell_rect(b->cty_grid, t.row, t.column);
    // The canvas starts at the map's top-left cell, so window positions are made relative to it: a
    // cell at x = 400 on a map starting at 300 goes to 100.
    int x = cell.x - origin.x, y = cell.y - origin.y;
    if (t.active)
      log_message("hrslt_cr_blts:2: i= %d, ti.r=%d, .c= %d, x= %d, y= %d\n", i, t.row, t.column, x, y);
    blts_add(&list->entries[list->count++], t.before, x, y, t.active ? 1 : 0);
  }
}

void hrslt_anim(Window *win) {
  BVF *b = bvf_of(win);
  BlitList &list = b->hrslt_blts;
  int n = shown(&b->tl);
  for (int i = 0; i < n; i++) {
    const Blit &e = list.entries[i + 1];
    list.dirty[i] = Rect{e.x, e.y, CELL, CELL};
    log_message("hrslt_anim:1: hrslt_blts[%d]. x= %d, y= %d, width= %d, height= %d\n", i, e.x, e.y,
                CELL, CELL);
  }
  // Limits each frame's copy to the target cells. With no targets this is 0, and upd_scrn copies
  // the whole canvas instead.
  list.ndirty = n;
  // The clock starts before the sound call, so time spent there counts towards the first wait.
  // Four active targets take 800 + 4 * 140 = 1360 ms in all.
  anim_clock clock{b->app, app_time()};
  host_sound_play("crunch.wav", HOST_SOUND_ASYNC | HOST_SOUND_NODEFAULT);
  clock.wait(100);
  for (int f = 0; f <= 6; f++) {
    set_frame(win, f, clock);
    Graphics *g = gr_new_window(win);
    if (g) {
      blts_check(win, g, &list, "hrslt_anim");
      gr_del(g);
    }
    clock.wait(100);
  }
}

// Paints over the bitmap that hrslt_cr_back made, so it needs no new one. The target entries still
// hold their after pictures from the last frame and go on being painted on top.
void hrslt_cr_fullback(Window *win, const Board *brd) {
  BVF *b = bvf_of(win);
  log_message("hrslt_cr_fullback:1: hrslt_backgrd= %x\n", hex(b->hrslt_backgrd));
  Graphics *g = b->hrslt_backgrd ? gr_new_bitmap(b->hrslt_backgrd) : nullptr;
  Rect origin = grid_cell_rect(b->cty_grid, 0, 0);
  int rows = board_rows(brd), cols = board_cols(brd);
  for (int i = 0; i < rows; i++)
    for (int j = 0; j < cols; j++) {
      Rect r = grid_cell_rect(b->cty_grid, i, j);
      log_message("hrslt_cr_fullback:3: i=%d, j= %d, r.x= %d, r.y= %d, r.width= %d, r.height= %d\n",
                  i, j, r.x, r.y, r.width, r.height);
      const Cell &cell = brd->cells[i][j];
      Bitmap *picture = b->st == STATE_COMPUTER_STRIKE || cell.known ? hsel_ter2bmp(win, cell.terrain) : b->ques;
      if (g) hsel_paint_cell(g, r.x - origin.x, r.y - origin.y, cell.terrain, picture);
    }
  if (g) gr_del(g);
  log_message("hrslt_cr_fullback:5: returning\n");
}

int hrslt_is_target(const TargetList *list, int row, int column) {
  for (int i = 0; i < list->count && i < TARGET_MAX; i++) {
    const Target &t = list->targets[i];
    if (t.active && t.row == row && t.column == column) return 1;
  }
  return 0;
}

void hrslt_draw_ok_hint(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  screen_text(g, b->arial22, colour_rgb(0, 0, 0), 0, 375, b->col2, 24, "Click OK when");
  screen_text(g, b->arial22, colour_rgb(0, 0, 0), 0, 400, b->col2, 24, "finished viewing");
}

void hrslt_release(Window *win) {
  BVF *b = bvf_of(win);
  if (b->okbutton) control_delete(b->okbutton);
  b->okbutton = nullptr;
  bitmap_del(b->hrslt_backgrd);
  b->hrslt_backgrd = nullptr;
  // Empties the list so that no entry in use points at the background just freed.
  b->hrslt_blts.count = 0;
}

// The order matters: the pictures need the terrain before the damage, the list needs the pictures,
// and the animation needs the list. The board is damaged only once the animation has finished.
void hrslt_strike(Window *win, Board *brd) {
  BVF *b = bvf_of(win);
  hrslt_cr_back(win, brd, &b->tl);
  hrslt_pictures(win, &b->tl, brd);
  hrslt_cr_blts(win, &b->hrslt_blts, b->hrslt_backgrd, &b->tl);
  win_redraw(win);
  hrslt_anim(win);
  apply_strike(&b->tl, brd);
}

void hrslt_ok_button(Window *win) {
  BVF *b = bvf_of(win);
  if (!b->okbutton)
    b->okbutton = button_create(win, b->col2 / 2 - 50, 500, 100, 25, "OK", okbutton_action);
  win_redraw(win);
}

// hrslt_strike returns only after the whole animation, so a new OK button appears when there is a
// result to look at.
void hrslt_create(Window *win) {
  BVF *b = bvf_of(win);
  log_message("hrslt_create:1: okbutton= 0x%x, human board:\n", hex(b->okbutton));
  scnscr_log_brd(&b->human_brd);
  hrslt_strike(win, &b->comp_brd);
  hrslt_cr_fullback(win, &b->comp_brd);
  hrslt_ok_button(win);
}

void hrslt_draw(Window *win, Graphics *g) {
  BVF *b = bvf_of(win);
  const Colour black = colour_rgb(0, 0, 0);
  screen_text(g, b->arial32, colour_rgb(96, 48, 0), b->col2, 30, GAME_WIDTH - b->col2, 32,
              "Map of Computerdom");
  screen_text(g, b->arial32, black, 0, 100, b->col2, 32, "Missile Strike");
  screen_text(g, b->arial32, black, 0, 135, b->col2, 32, "Results");
  hrslt_draw_ok_hint(win, g);
  // hrslt_anim leaves its target rectangles in the list. A repaint needs the whole map, so they
  // are switched off first.
  b->hrslt_blts.ndirty = 0;
  blts_check(win, g, &b->hrslt_blts, "hrslt_draw");
}

void hrslt_destroy(Window *win) {
  log_message("hrslt_destroy:1:\n");
  hrslt_release(win);
}
