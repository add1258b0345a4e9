// The computer's choice of targets on Humania's Board.
#include "crslt.h"

#include "bvf.h"
#include "log.h"
#include "rng.h"
#include "scnscr.h"

#include <algorithm>
#include <cstdint>

// Low 32 bits of an address, for the trace's %x.
static unsigned trace_addr(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

void crslt_tgt(Window *win, TargetList *list, char intel) {
  Board *b = &game_bvf->human_brd;
  int shots = 3 + rng_mod(3);
  log_message("crslt_tgt:1: tl= 0x%x, max_shots= %d\n", trace_addr(list), shots);
  list->count = 0;
  for (int r = 0; r < board_rows(b); r++)
    for (int c = 0; c < board_cols(b); c++) b->cells[r][c].mark = b->cells[r][c].known;
  scnscr_log_brd(b);
  // Cities already seen come first.
  for (int r = 0; r < board_rows(b); r++)
    for (int c = 0; c < board_cols(b); c++) {
      const Cell &cell = b->cells[r][c];
      if (cell.mark != 9 && cell.terrain == TERRAIN_CITY && cell.known != 0) {
        crslt_addshot(win, list, r, c, intel);
        if (--shots < 1) return;
      }
    }
  while (shots > 0) {
    log_message("crslt_tgt:2: max_shots= %d\n", shots);
    scnscr_log_brd(b);
    int r, c;
    // A map with no land left to choose ends the strike early.
    if (!crslt_sel_unkn(b, &r, &c, intel)) return;
    log_message("crslt_tgt:3: Selected target r= %d, c= %d\n", r, c);
    crslt_addshot(win, list, r, c, intel);
    shots--;
  }
}

int crslt_sel_unkn(Board *b, int *row, int *column, char intel) {
  TargetList pritl;  // the candidate cells with their scores
  log_message("crslt_sel_unkn:1: intel= '%c'\n", intel);
  pritl.count = 0;
  int rows = board_rows(b), cols = board_cols(b);
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++) {
      if (b->cells[r][c].terrain == TERRAIN_WATER || b->cells[r][c].mark == 9) continue;
      int score = 0;
      if (intel == 'm') {
        score = rng_mod(10);
      } else {
        for (int dr = -1; dr <= 1; dr++)
          for (int dc = -1; dc <= 1; dc++)
            if (board_inside(b, r + dr, c + dc)) score += b->cells[r + dr][c + dc].mark == 0 ? 10 : 1;
      }
      pritl.targets[pritl.count++] = Target{r, c, score, nullptr, nullptr};
    }
  log_message("crslt_sel_unkn:3: pritl.dmax= %d\n", pritl.count);
  if (pritl.count == 0) return 0;
  // Highest score first. Among equal scores one more draw picks the cell, so
  // no part of the map is favoured by the order in which it was walked.
  std::stable_sort(pritl.targets, pritl.targets + pritl.count,
                   [](const Target &x, const Target &y) { return x.active > y.active; });
  int tied = 1;
  while (tied < pritl.count && pritl.targets[tied].active == pritl.targets[0].active) tied++;
  const Target &pick = pritl.targets[rng_mod(tied)];
  *row = pick.row;
  *column = pick.column;
  return 1;
}

void crslt_addshot(Window *, TargetList *list, int row, int column, char intel) {
  Board *b = &game_bvf->human_brd;
  log_message("crslt_addshot:1: add target r= %d, c= %d\n", row, column);
  if (list->count < 0) list->count = 0;
  if (list->count < TARGET_MAX) list->targets[list->count++] = Target{row, column, 1, nullptr, nullptr};
  if (!board_inside(b, row, column)) return;
  b->cells[row][column].mark = 9;
  if (intel != 'h') return;
  for (int dr = -1; dr <= 1; dr++)
    for (int dc = -1; dc <= 1; dc++)
      if (board_inside(b, row + dr, column + dc) && b->cells[row + dr][column + dc].mark != 9)
        b->cells[row + dr][column + dc].mark = 1;
}
