/*
 * Checks counting cities, striking, placing cities and dumping a Board, mostly on small maps
 * written as text. In the rows # is a city, x a destroyed city, o a crater, . grass and ~ water;
 * an optional second list gives the known flags. Each test changes a Board through the function
 * under test and compares its terrain or known cells, again as text. Random placement is either
 * seeded or checked where the outcome can't depend on the draw. Tests that read the log work in a
 * temporary directory and close the log before reading it.
 */
#include "board.h"
#include "game_fixture.h"
#include "log.h"
#include "rng.h"
#include "scnscr.h"

#include <gtest/gtest.h>

TEST(CountCities, CountsOnlyIntactCitiesInsideTheMap) {
  Board b = board_from({"#x.", "~#o", "..#"});
  EXPECT_EQ(count_cities(&b), 3);
  // Cities in cells beyond dmax x omax are not part of the map.
  Board outside = board_from({"...#", "...#", "####"});
  // dmax limits the rows and omax the columns. The cells keep their cities, but the 2 x 3 corner
  // left as the map holds only grass.
  outside.dmax = 2;
  outside.omax = 3;
  EXPECT_EQ(count_cities(&outside), 0);
}

TEST(ApplyStrike, DamageFollowsTerrain) {
  struct Case {
    char before, after;
  } cases[] = {{'#', 'x'}, {'x', 'o'}, {'.', 'o'}, {'o', 'o'}, {'~', '~'}};
  for (const Case &k : cases) {
    // The row is built as a zero-terminated string with the struck cell in the middle, so the
    // grass on both sides shows that only the target's terrain changes.
    const char row[] = {'.', k.before, '.', '\0'};
    Board b = board_from({"...", row, "..."});
    TargetList list = targets_at({{1, 1}});
    apply_strike(&list, &b);
    const char want[] = {'.', k.after, '.', '\n', '\0'};
    EXPECT_EQ(board_terrain(b), std::string("...\n") + want + "...\n") << "hit on " << k.before;
    // All nine cells become known whatever was hit, water included.
    EXPECT_EQ(board_known(b), "111\n111\n111\n") << "hit on " << k.before;
  }
}

TEST(ApplyStrike, UnknownTerrainBecomesCrater) {
  Board b = board_from({"."});
  b.cells[0][0].terrain = 7;
  TargetList list = targets_at({{0, 0}});
  apply_strike(&list, &b);
  EXPECT_EQ(b.cells[0][0].terrain, TERRAIN_CRATER);
}

TEST(ApplyStrike, RevealsOnlyCellsInsideTheMap) {
  struct Case {
    int r, c;
    const char *known;
  } cases[] = {
      {0, 0, "1100\n1100\n0000\n"},  // corner: 4 cells
      {2, 3, "0000\n0011\n0011\n"},  // opposite corner
      {0, 2, "0111\n0111\n0000\n"},  // top edge: 6 cells
      {1, 0, "1100\n1100\n1100\n"},  // left edge
      {1, 2, "0111\n0111\n0111\n"},  // inside: 9 cells
  };
  for (const Case &k : cases) {
    Board b = board_from({"....", "....", "...."});
    TargetList list = targets_at({{k.r, k.c}});
    apply_strike(&list, &b);
    EXPECT_EQ(board_known(b), k.known) << "target " << k.r << "," << k.c;
    // Nothing beyond the map's rows and columns is touched.
    EXPECT_EQ(b.cells[3][k.c].known, 0);
    // board_known shows only the map, so writes past its edge have to be looked for in the cells
    // themselves.
    EXPECT_EQ(b.cells[k.r][4].known, 0);
  }
}

TEST(ApplyStrike, TargetsApplyInListOrder) {
  // A city hit twice in one strike is first destroyed, then a crater.
  Board b = board_from({"#."});
  // The city goes from # to x to o, and the grass beside it to o in one hit.
  TargetList list = targets_at({{0, 0}, {0, 0}, {0, 1}});
  apply_strike(&list, &b);
  EXPECT_EQ(board_terrain(b), "oo\n");
}

TEST(ApplyStrike, SkipsTargetsOutsideTheBoard) {
  Board b = board_from({"#"});
  // The first target is next to the city at (0, 0), which still stays unknown: a skipped target
  // reveals no neighbours either.
  TargetList list = targets_at({{-1, 0}, {0, 9}, {200, 200}});
  apply_strike(&list, &b);
  EXPECT_EQ(board_terrain(b), "#\n");
  EXPECT_EQ(board_known(b), "0\n");
}

TEST(PlaceCities, PlacesOnGrassOnlyAndKeepsTheMapsCities) {
  const Board start = board_from({"~~~~.", "#.x..", "o....", ".~...", "....#"});
  const std::string before = board_terrain(start);
  // The map has 16 grass cells for 8 new cities, so the seed decides which are taken. Each round
  // starts from a fresh copy of the same map.
  for (uint64_t seed = 1; seed <= 20; seed++) {
    rng_seed(seed);
    Board b = start;
    EXPECT_EQ(place_cities(&b, 8), 8);
    // The 2 cities already there plus 8 new ones. Together with the unchanged cells checked below,
    // this shows that the new ones stand on 8 different grass cells.
    EXPECT_EQ(count_cities(&b), 10) << "seed " << seed;
    std::string after = board_terrain(b);
    for (size_t i = 0; i < before.size(); i++)
      if (before[i] != '.') {
        EXPECT_EQ(after[i], before[i]) << "seed " << seed << " cell " << i;
      }
  }
}

TEST(PlaceCities, FillsExactlyAsManyGrassCellsAsAskedFor) {
  rng_seed(7);
  // There are exactly 8 grass cells, so the result is the same for any seed.
  Board b = board_from({"~..~", "....", "~..~"});
  EXPECT_EQ(place_cities(&b, 8), 8);
  EXPECT_EQ(board_terrain(b), "~##~\n####\n~##~\n");
}

TEST(PlaceCities, TooFewGrassCellsAllBecomeCities) {
  TempDir dir;
  InDir here(dir.path());
  // Ends any log left open by earlier work, so that the trace goes to a file in the temporary
  // directory.
  log_close();
  Board b = board_from({"~.~", "#.~", "~~."});
  EXPECT_EQ(place_cities(&b, 8), 3);
  EXPECT_EQ(board_terrain(b), "~#~\n##~\n~~#\n");
  Board none = board_from({"~~", "~~"});
  EXPECT_EQ(place_cities(&none, 8), 0);
  log_close();
  // The trace says how many cities there was room for.
  EXPECT_EQ(read_text("log"),
            "place_cities:1: only 3 grass cells for 8 cities\n"
            "place_cities:1: only 0 grass cells for 8 cities\n");
}

TEST(PlaceCities, StaysInsideTheMap) {
  rng_seed(3);
  Board b = board_from({".........", ".........", ".........", "........."});
  // The map is cut to 2 x 3 while the cells around it stay grass. Six cities fill it exactly, so
  // one placed outside would leave a gap inside.
  b.dmax = 2;
  b.omax = 3;
  place_cities(&b, 6);
  // The full size is restored only so that board_terrain prints the cells outside the small map as
  // well.
  b.dmax = 4;
  b.omax = 9;
  EXPECT_EQ(board_terrain(b), "###......\n###......\n.........\n.........\n");
}

TEST(BoardDump, WritesEveryCellCode) {
  TempDir dir;
  InDir here(dir.path());
  log_close();
  Board b = board_from({"#.~", "xo."}, {"100", "010"});
  // A cell prints as terrain, known flag and two-digit mark, here #1-09. The cell changed below
  // has a terrain without a letter, shown as ?, and a mark that needs both digits.
  b.cells[0][0].mark = 9;
  b.cells[1][2].terrain = 6;
  b.cells[1][2].mark = 12;
  scnscr_log_brd(&b);
  log_close();
  EXPECT_EQ(read_text("log"),
            "\nscnscr_log_brd: dmax= 2, omax= 3\n"
            "Row 0:   #1-09 .0-00 ~0-00\n"
            "Row 1:   x0-00 o1-00 ?0-12\n"
            "scnscr_log_brd: End of map\n");
}
