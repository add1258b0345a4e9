// Countries' boards and the rules of a strike: terrain codes, the Board, the
// TargetList of one strike, the city count, damage and city placement.
#pragma once
#include <cstdint>

struct Bitmap;

// Terrain codes of a cell. Any other value shows as an unknown cell and
// becomes a crater when hit.
constexpr uint8_t TERRAIN_GRASS = 0;
constexpr uint8_t TERRAIN_CITY = 1;
constexpr uint8_t TERRAIN_DCITY = 2;   // destroyed city
constexpr uint8_t TERRAIN_CRATER = 3;
constexpr uint8_t TERRAIN_WATER = 4;

constexpr int BOARD_MAX = 9;           // rows and columns a Board can hold
constexpr int TARGET_MAX = 110;        // targets a TargetList can hold

// One map cell. known: 1 when the attacker has seen it (9 only for a moment
// while a map is drawn in full). mark: the computer's working mark within one
// strike on Humania (copy of known, 9 chosen, 1 near a chosen cell).
struct Cell {
  uint8_t terrain;
  uint8_t known;
  uint8_t mark;
};
static_assert(sizeof(Cell) == 3);

// A country's map: cells[row][column]; only rows below dmax and columns below
// omax are part of the map.
struct Board {
  Cell cells[BOARD_MAX][BOARD_MAX];
  int dmax;
  int omax;
};

// One cell of a strike, with the pictures of the cell before and after the
// hit (set while the strike is shown). The computer's candidate list keeps a
// score in place of active.
struct Target {
  int row;
  int column;
  int active;
  Bitmap *before;
  Bitmap *after;
};

struct TargetList {
  Target targets[TARGET_MAX];
  int count;
};

// Rows and columns of the map, kept within the cells a Board holds.
inline int board_rows(const Board *b) { return b->dmax < 0 ? 0 : b->dmax > BOARD_MAX ? BOARD_MAX : b->dmax; }
inline int board_cols(const Board *b) { return b->omax < 0 ? 0 : b->omax > BOARD_MAX ? BOARD_MAX : b->omax; }
// 1 when cell (r, c) is part of the map.
inline int board_inside(const Board *b, int r, int c) {
  return r >= 0 && c >= 0 && r < board_rows(b) && c < board_cols(b);
}

// The number of intact cities inside the map.
int count_cities(const Board *b);
// Applies the damage of every target in list order: a city becomes a
// destroyed city, other land a crater, water stays; the 3 x 3 block around
// each hit becomes known. Targets outside the Board are skipped.
void apply_strike(const TargetList *list, Board *b);
// Places n new cities on grass at random (column drawn first, then row).
// When the map has fewer grass cells than n, every grass cell becomes a city.
// Returns the number of cities placed.
int place_cities(Board *b, int n);
// The dump character of a terrain code: . # x o ~, '?' for any other.
char board_dump_char(uint8_t terrain);
