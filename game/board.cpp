// Boards and the rules of a strike.
#include "board.h"

#include "log.h"
#include "rng.h"

int count_cities(const Board *b) {
  int n = 0;
  for (int r = 0; r < board_rows(b); r++)
    for (int c = 0; c < board_cols(b); c++)
      if (b->cells[r][c].terrain == TERRAIN_CITY) n++;
  return n;
}

void apply_strike(const TargetList *list, Board *b) {
  // A count outside 0..TARGET_MAX is clamped so that the loop stays inside the array.
  int n = list->count < 0 ? 0 : list->count > TARGET_MAX ? TARGET_MAX : list->count;
  for (int i = 0; i < n; i++) {
    int r = list->targets[i].row, c = list->targets[i].column;
    if (r < 0 || c < 0 || r >= BOARD_MAX || c >= BOARD_MAX) continue;
    Cell &hit = b->cells[r][c];
    // Damage builds up when a cell is listed twice: the first hit turns a city into a destroyed
    // city, the second turns that into a crater.
    if (hit.terrain == TERRAIN_CITY)
      hit.terrain = TERRAIN_DCITY;
    else if (hit.terrain != TERRAIN_WATER)
      hit.terrain = TERRAIN_CRATER;
    // At the map's edge the block is cut off: a hit on (0, 0) of a larger map reveals four cells.
    for (int dr = -1; dr <= 1; dr++)
      for (int dc = -1; dc <= 1; dc++)
        if (board_inside(b, r + dr, c + dc)) b->cells[r + dr][c + dc].known = 1;
  }
}

int place_cities(Board *b, int n) {
  int rows = board_rows(b), cols = board_cols(b), grass = 0;
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < cols; c++)
      if (b->cells[r][c].terrain == TERRAIN_GRASS) grass++;
  if (grass < n) {
    // Random draws would never end: every grass cell becomes a city.
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < cols; c++)
        if (b->cells[r][c].terrain == TERRAIN_GRASS) b->cells[r][c].terrain = TERRAIN_CITY;
    log_message("place_cities:1: only %d grass cells for %d cities\n", grass, n);
    return grass;
  }
  int placed = 0;
  // Draws that miss grass are repeated without counting. The check above guarantees enough grass
  // for the loop to finish; n of zero or less places nothing.
  while (placed < n) {
    int c = rng_mod(cols);
    int r = rng_mod(rows);
    if (b->cells[r][c].terrain == TERRAIN_GRASS) {
      b->cells[r][c].terrain = TERRAIN_CITY;
      placed++;
    }
  }
  return placed;
}

char board_dump_char(uint8_t terrain) {
  // Indexed by terrain code, so the order must match the TERRAIN_ constants: 4 gives '~', 5 gives
  // '?'.
  static constexpr char chars[] = {'.', '#', 'x', 'o', '~'};
  return terrain < sizeof chars ? chars[terrain] : '?';
}
