// The three scenario maps that come with the game.
#include "board.h"
#include "game_fixture.h"
#include "log.h"
#include "scnfile.h"
#include "scnscr.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Strips the file name, then game, then tests from this source file's own path, so the maps are
// looked up in the data folder beside tests.
std::string data_file(const std::string &name) {
  std::filesystem::path here(__FILE__);
  return (here.parent_path().parent_path().parent_path() / "data" / name).string();
}

}  // namespace

// The help says how many cities a side has: a map's own and the eight added.
TEST(Maps, TheHelpCountsTheCitiesTheMapsGive) {
  log_set_enabled(0);
  // The set drops repeats and sorts ascending, which the sentence built below relies on for its
  // order and its last item.
  std::set<int> counts;
  for (const char *name : {"sml.map", "med.map", "lrg.map"}) {
    Scenario s;
    ASSERT_EQ(read_scnfile(data_file(name).c_str(), &s), 0) << name;
    for (const MapList *m : {&s.human, &s.comp}) {
      // Zeroed first, because the setup call writes just the cells its list names; the size comes
      // from the scenario, as a map list carries none.
      Board b{};
      b.dmax = s.rows;
      b.omax = s.col;
      scnscr_brd_setup(nullptr, &b, m);
      counts.insert(count_cities(&b) + 8);
    }
  }
  log_set_enabled(1);
  std::string said;
  // Joins the counts as the help words them: nothing before the first, " or " before the largest,
  // ", " before those between. With 9, 10 and 11 it gives "9", then ", 10", then " or 11".
  for (int n : counts) said += (said.empty() ? "" : n == *counts.rbegin() ? " or " : ", ") + std::to_string(n);
  EXPECT_EQ(said, "9, 10 or 11");
  const std::string help = read_text(data_file("help.hlp"));
  EXPECT_NE(help.find("a side has " + said + " cities"), std::string::npos) << "the help does not say " << said;
  EXPECT_EQ(help.find("Eight cities are hidden on each map"), std::string::npos);
}

TEST(Maps, ReadAndLeaveRoomForEightCitiesPerSide) {
  struct Case {
    const char *name;
    int rows, col;
  } cases[] = {{"sml.map", 5, 5}, {"med.map", 7, 7}, {"lrg.map", 9, 9}};
  log_set_enabled(0);
  int last_cells = 0;
  for (const Case &k : cases) {
    Scenario s;
    ASSERT_EQ(read_scnfile(data_file(k.name).c_str(), &s), 0) << k.name;
    EXPECT_EQ(s.rows, k.rows) << k.name;
    EXPECT_EQ(s.col, k.col) << k.name;
    EXPECT_EQ(s.shots, -1) << k.name;
    // The cell counts must rise in table order: 25, 49, 81.
    EXPECT_GT(s.rows * s.col, last_cells) << k.name << " is larger than the one before";
    last_cells = s.rows * s.col;
    // A newline before the mark means a comment below the first line is needed to pass.
    EXPECT_NE(read_text(data_file(k.name)).find("\n# "), std::string::npos) << k.name << " has comments";
    for (const MapList *m : {&s.human, &s.comp}) {
      Board b{};
      b.dmax = s.rows;
      b.omax = s.col;
      scnscr_brd_setup(nullptr, &b, m);
      int grass = 0, water = 0;
      for (int r = 0; r < b.dmax; r++)
        for (int c = 0; c < b.omax; c++) {
          grass += b.cells[r][c].terrain == TERRAIN_GRASS;
          water += b.cells[r][c].terrain == TERRAIN_WATER;
          EXPECT_EQ(b.cells[r][c].known, 0) << k.name << " starts unseen";
        }
      // Sixteen grass cells at least, on each side's board.
      EXPECT_GE(grass, 8 + 8) << k.name << ": eight cities and as much grass again";
      EXPECT_GE(water, s.rows) << k.name << " has water";
      EXPECT_GE(count_cities(&b), 1) << k.name;
    }
  }
  log_set_enabled(1);
}
