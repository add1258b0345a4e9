#include "bvf.h"
#include "crslt.h"
#include "game_fixture.h"
#include "log.h"
#include "rng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A seed whose first draw gives a strike of this many shots.
uint64_t seed_for_shots(int shots) {
  for (uint64_t seed = 1;; seed++) {
    rng_seed(seed);
    if (3 + rng_mod(3) == shots) return seed;
  }
}

class CrsltTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_set_enabled(0);
    record = BVF{};
    game_bvf = &record;
  }
  void TearDown() override {
    game_bvf = nullptr;
    log_set_enabled(1);
  }
  // The computer's strike on this Board with the given number of shots.
  std::vector<std::pair<int, int>> strike(const Board &b, char intel, int shots) {
    record.human_brd = b;
    rng_seed(seed_for_shots(shots));
    crslt_tgt(nullptr, &list, intel);
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < list.count; i++) {
      EXPECT_EQ(list.targets[i].active, 1);
      got.push_back({list.targets[i].row, list.targets[i].column});
    }
    return got;
  }
  Board &human() { return record.human_brd; }
  BVF record;
  TargetList list;
};

using Cells = std::vector<std::pair<int, int>>;

const std::initializer_list<const char *> kOpen9 = {".........", ".........", ".........",
                                                     ".........", ".........", ".........",
                                                     ".........", ".........", "........."};

int distance(std::pair<int, int> a, std::pair<int, int> b) {
  return std::max(std::abs(a.first - b.first), std::abs(a.second - b.second));
}

}  // namespace

TEST_F(CrsltTest, SeenCitiesComeFirstInRowOrder) {
  Board b = board_from({"#.#.#", "..#..", "#.#x.", "#...."}, {"10101", "00100", "10111", "00000"});
  for (char intel : {'m', 'h'}) {
    // Six seen cities and five shots: the first five, nothing else.
    EXPECT_EQ(strike(b, intel, 5), (Cells{{0, 0}, {0, 2}, {0, 4}, {1, 2}, {2, 0}})) << intel;
    // With three shots the rest of the seen cities wait.
    EXPECT_EQ(strike(b, intel, 3), (Cells{{0, 0}, {0, 2}, {0, 4}})) << intel;
  }
}

TEST_F(CrsltTest, BuildsNoCandidateListWhenSeenCitiesTakeEveryShot) {
  TempDir dir;
  InDir here(dir.path());
  log_close();
  log_set_enabled(1);
  Board b = board_from({"######"}, {"111111"});
  strike(b, 'h', 5);
  log_close();
  std::string trace = read_text("log");
  EXPECT_NE(trace.find("crslt_tgt:1: tl= 0x"), std::string::npos);
  EXPECT_EQ(trace.find("crslt_sel_unkn"), std::string::npos);
}

TEST_F(CrsltTest, RemainingShotsGoToOtherCellsOnceSeenCitiesAreTaken) {
  // Seen cities at (0,0) and (2,2); the unseen city and the seen destroyed
  // city get no priority.
  Board b = board_from({"#...#", ".....", "..#..", "x...."}, {"10000", "00000", "00100", "10000"});
  Cells got = strike(b, 'h', 5);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], (std::pair<int, int>{0, 0}));
  EXPECT_EQ(got[1], (std::pair<int, int>{2, 2}));
  for (size_t i = 2; i < got.size(); i++) EXPECT_TRUE(got[i] != got[0] && got[i] != got[1]);
}

TEST_F(CrsltTest, IntelligentFirstChoiceIsAFullyUnexploredBlock) {
  EXPECT_EQ(strike(board_from(kOpen9), 'h', 3)[0], (std::pair<int, int>{1, 1}));
  // Water is never the target, but it is land worth revealing around it.
  Board lake = board_from({"~~~~~~~~~", "~~~~~~~~~", "~~~~~~~~~", "~~~~.~~~~", "~~~~~~~~~", "~~~~~~~~~",
                           "~~~~~~~~~", "~~~~~~~~~", "~~~~~~~~~"});
  EXPECT_EQ(strike(lake, 'h', 3)[0], (std::pair<int, int>{3, 4}));
  Board wet = board_from({"~....", "~....", "~...."});
  EXPECT_EQ(strike(wet, 'h', 3)[0], (std::pair<int, int>{1, 1}));
  // Seen water adds 1, unseen land 10: (1, 2) beats (1, 1).
  Board seen = board_from({"~....", "~....", "~...."}, {"10000", "10000", "10000"});
  EXPECT_EQ(strike(seen, 'h', 3)[0], (std::pair<int, int>{1, 2}));
}

TEST_F(CrsltTest, IntelligentSpreadsItsShots) {
  EXPECT_EQ(strike(board_from(kOpen9), 'h', 5), (Cells{{1, 1}, {1, 4}, {1, 7}, {4, 1}, {4, 4}}));
}

// On random maps: while some land cell still has a fully unexplored block
// apart from this strike's blocks, Intelligent takes such a cell.
TEST_F(CrsltTest, IntelligentNeverOverlapsBlocksWhileAFullBlockRemains) {
  for (uint64_t seed = 1; seed <= 200; seed++) {
    rng_seed(seed * 7919);
    Board b = board_from(kOpen9);
    b.dmax = 4 + rng_mod(6);
    b.omax = 4 + rng_mod(6);
    for (int r = 0; r < b.dmax; r++)
      for (int c = 0; c < b.omax; c++) {
        if (rng_mod(4) == 0) b.cells[r][c].terrain = TERRAIN_WATER;
        if (rng_mod(5) == 0) b.cells[r][c].known = 1;
      }
    Cells got = strike(b, 'h', 3 + static_cast<int>(seed % 3));
    for (size_t i = 0; i < got.size(); i++) {
      auto full = [&](std::pair<int, int> p) {
        if (p.first < 1 || p.second < 1 || p.first >= b.dmax - 1 || p.second >= b.omax - 1) return false;
        if (b.cells[p.first][p.second].terrain == TERRAIN_WATER) return false;
        for (int dr = -1; dr <= 1; dr++)
          for (int dc = -1; dc <= 1; dc++)
            if (b.cells[p.first + dr][p.second + dc].known) return false;
        for (size_t j = 0; j < i; j++)
          if (distance(p, got[j]) < 3) return false;
        return true;
      };
      bool any = false;
      for (int r = 0; r < b.dmax; r++)
        for (int c = 0; c < b.omax; c++) any = any || full({r, c});
      if (any) {
        EXPECT_TRUE(full(got[i])) << "seed " << seed << " shot " << i;
      }
    }
  }
}

TEST_F(CrsltTest, WaterIsNeverChosenAndShotsStopWhenLandRunsOut) {
  Board b = board_from({"~~~~", "~.~~", "~~~~", "~~.#"});
  for (char intel : {'m', 'h', 'x'}) {
    Cells got = strike(b, intel, 5);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Cells{{1, 1}, {3, 2}, {3, 3}})) << intel;
  }
  Board sea = board_from({"~~", "~~"});
  EXPECT_TRUE(strike(sea, 'h', 4).empty());
}

TEST_F(CrsltTest, StandardFiresAtCellsAlreadyHit) {
  Board b = board_from({"xoxo", "oxox"}, {"1111", "1111"});
  Cells got = strike(b, 'm', 5);
  EXPECT_EQ(got.size(), 5u);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(std::unique(got.begin(), got.end()), got.end());  // no cell twice in one strike
}

TEST_F(CrsltTest, StandardScoresAtRandom) {
  // Over many strikes an open map sees targets all over it (equal scores go
  // to the first in row order, so the top rows are hit more often).
  std::vector<int> hits(81);
  for (int i = 0; i < 300; i++) {
    record.human_brd = board_from(kOpen9);
    rng_seed(1000 + i);
    crslt_tgt(nullptr, &list, 'm');
    for (int t = 0; t < list.count; t++) hits[list.targets[t].row * 9 + list.targets[t].column]++;
  }
  EXPECT_GT(std::count_if(hits.begin(), hits.end(), [](int n) { return n > 0; }), 40);
}

TEST_F(CrsltTest, AddShotMarksNeighboursOnlyForIntelligent) {
  const std::initializer_list<const char *> open = {"....", "....", "...."};
  human() = board_from(open);
  list.count = 0;
  crslt_addshot(nullptr, &list, 0, 0, 'h');
  crslt_addshot(nullptr, &list, 1, 1, 'h');
  std::string marks;
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 4; c++) marks += static_cast<char>('0' + human().cells[r][c].mark);
  EXPECT_EQ(marks, "9110" "1910" "1110");
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.targets[1].row, 1);
  EXPECT_EQ(list.targets[1].column, 1);

  for (char intel : {'m', 'x'}) {
    human() = board_from(open);
    crslt_addshot(nullptr, &list, 1, 1, intel);
    marks.clear();
    for (int r = 0; r < 3; r++)
      for (int c = 0; c < 4; c++) marks += static_cast<char>('0' + human().cells[r][c].mark);
    EXPECT_EQ(marks, "0000" "0900" "0000") << intel;
  }
}

TEST_F(CrsltTest, OtherLetterScoresLikeIntelligentWithoutSpreading) {
  // No neighbour marks: the second shot only avoids the first cell itself.
  EXPECT_EQ(strike(board_from(kOpen9), 'x', 3), (Cells{{1, 1}, {1, 3}, {1, 5}}));
}
