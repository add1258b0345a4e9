// Scenario screen: moving maps between a file's MapList and a Board, and the
// Board dump of the trace.
#include "scnscr.h"

#include "log.h"

#include <cstdio>

// Entries are held to BOARD_MAX, not to the board's own dmax and omax, so a cell outside the size
// in play can be set too. When two entries name one cell, the later wins.
void scnscr_brd_setup(Window *, Board *b, const MapList *m) {
  int n = m->count < 0 ? 0 : m->count > MAPLIST_MAX ? MAPLIST_MAX : m->count;
  for (int i = 0; i < n; i++) {
    const MapEntry &e = m->entries[i];
    if (e.down < 0 || e.over < 0 || e.down >= BOARD_MAX || e.over >= BOARD_MAX) continue;
    b->cells[e.down][e.over].terrain = e.terrain;
    b->cells[e.down][e.over].known = e.known;
  }
}

void scnscr_brd_store(Window *, const Board *b, MapList *m) {
  int n = 0;
  // A 9 by 9 board gives 81 entries, within the list's 100.
  for (int r = 0; r < board_rows(b); r++)
    for (int c = 0; c < board_cols(b); c++)
      m->entries[n++] = MapEntry{r, c, b->cells[r][c].terrain, b->cells[r][c].known};
  m->count = static_cast<int16_t>(n);
}

void scnscr_log_brd(const Board *b) {
  log_message("\nscnscr_log_brd: dmax= %d, omax= %d\n", b->dmax, b->omax);
  for (int r = 0; r < board_rows(b); r++) {
    // The row label takes 8 characters for a one-digit row and a cell 6 when mark has two digits,
    // so 8 per cell leaves room.
    char line[16 + BOARD_MAX * 8];
    int len = std::snprintf(line, sizeof line, "Row %d:  ", r);
    for (int c = 0; c < board_cols(b); c++) {
      const Cell &cell = b->cells[r][c];
      len += std::snprintf(line + len, sizeof line - len, " %c%c-%.2d", board_dump_char(cell.terrain),
                           '0' + cell.known, cell.mark);
    }
    log_message("%s\n", line);
  }
  log_message("scnscr_log_brd: End of map\n");
}
