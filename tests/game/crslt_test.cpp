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
  // Any cell whose whole block lies inside the open map scores 90.
  for (uint64_t seed = 1; seed <= 50; seed++) {
    record.human_brd = board_from(kOpen9);
    rng_seed(seed);
    crslt_tgt(nullptr, &list, 'h');
    ASSERT_GE(list.count, 1);
    int r = list.targets[0].row, c = list.targets[0].column;
    EXPECT_TRUE(r >= 1 && r <= 7 && c >= 1 && c <= 7) << "seed " << seed << ": " << r << "," << c;
  }
  // Water is never the target, but it is land worth revealing around it.
  Board lake = board_from({"~~~~~~~~~", "~~~~~~~~~", "~~~~~~~~~", "~~~~.~~~~", "~~~~~~~~~", "~~~~~~~~~",
                           "~~~~~~~~~", "~~~~~~~~~", "~~~~~~~~~"});
  EXPECT_EQ(strike(lake, 'h', 3)[0], (std::pair<int, int>{3, 4}));
  std::pair<int, int> wet = strike(board_from({"~....", "~....", "~...."}), 'h', 3)[0];
  EXPECT_TRUE(wet.first == 1 && wet.second >= 1 && wet.second <= 3) << wet.first << "," << wet.second;
  // Seen water adds 1, unseen land 10: (1, 2) scores 90, (1, 1) 63, (1, 3) 60.
  Board seen = board_from({"~...", "~...", "~..."}, {"1000", "1000", "1000"});
  EXPECT_EQ(strike(seen, 'h', 3)[0], (std::pair<int, int>{1, 2}));
}

TEST_F(CrsltTest, IntelligentSpreadsItsShots) {
  // After any first shot a fully unexplored block is left, so the second
  // shot's block never touches the first one's.
  for (uint64_t seed = 1; seed <= 200; seed++) {
    record.human_brd = board_from(kOpen9);
    rng_seed(seed);
    crslt_tgt(nullptr, &list, 'h');
    ASSERT_GE(list.count, 3);
    std::pair<int, int> a{list.targets[0].row, list.targets[0].column};
    std::pair<int, int> b{list.targets[1].row, list.targets[1].column};
    EXPECT_GE(distance(a, b), 3) << "seed " << seed;
  }
}

// Candidates sharing the top score: one more draw after the scoring draws
// picks among them, so every tied cell is chosen about equally often, and the
// chosen cell always has the top score.
TEST_F(CrsltTest, EqualTopScoresAreBrokenAtRandom) {
  const int seeds = 4900;
  std::vector<int> intelligent(81), standard_rows(9);
  for (int i = 0; i < seeds; i++) {
    uint64_t seed = 5000 + static_cast<uint64_t>(i);
    int r = -1, c = -1;
    // Intelligent: the 49 cells whose block lies inside the map all score 90;
    // the choice takes one draw.
    human() = board_from(kOpen9);
    rng_seed(seed);
    ASSERT_EQ(crslt_sel_unkn(&human(), &r, &c, 'h'), 1);
    ASSERT_TRUE(r >= 1 && r <= 7 && c >= 1 && c <= 7) << "seed " << seed << ": " << r << "," << c;
    intelligent[r * 9 + c]++;
    int after = rng_next();
    rng_seed(seed);
    rng_next();
    ASSERT_EQ(after, rng_next()) << "seed " << seed << ": Intelligent takes exactly one draw";

    // Standard: one score draw per cell in row order, then the tie draw.
    rng_seed(seed);
    int scores[81], top = 0;
    for (int k = 0; k < 81; k++) top = std::max(top, scores[k] = rng_mod(10));
    rng_next();  // the tie draw
    int expected_next = rng_next();
    rng_seed(seed);
    ASSERT_EQ(crslt_sel_unkn(&human(), &r, &c, 'm'), 1);
    ASSERT_EQ(scores[r * 9 + c], top) << "seed " << seed << ": " << r << "," << c;
    standard_rows[r]++;
    ASSERT_EQ(rng_next(), expected_next) << "seed " << seed << ": Standard takes 81 + 1 draws";
  }
  for (int r = 1; r <= 7; r++)
    for (int c = 1; c <= 7; c++) {
      // 100 expected, a standard deviation of about 10.
      EXPECT_GT(intelligent[r * 9 + c], 50) << r << "," << c;
      EXPECT_LT(intelligent[r * 9 + c], 150) << r << "," << c;
    }
  for (int r = 0; r < 9; r++) {
    // 544 expected, a standard deviation of about 22.
    EXPECT_GT(standard_rows[r], 440) << "row " << r;
    EXPECT_LT(standard_rows[r], 650) << "row " << r;
  }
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
  // Over many strikes an open map sees targets all over it.
  std::vector<int> hits(81);
  for (int i = 0; i < 300; i++) {
    record.human_brd = board_from(kOpen9);
    rng_seed(1000 + i);
    crslt_tgt(nullptr, &list, 'm');
    for (int t = 0; t < list.count; t++) hits[list.targets[t].row * 9 + list.targets[t].column]++;
  }
  EXPECT_EQ(std::count(hits.begin(), hits.end(), 0), 0);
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
  // No neighbour marks: a later shot only avoids the cells next to earlier
  // ones (their blocks hold a chosen cell), so blocks may overlap.
  bool overlapped = false;
  for (uint64_t seed = 1; seed <= 200; seed++) {
    record.human_brd = board_from(kOpen9);
    rng_seed(seed);
    crslt_tgt(nullptr, &list, 'x');
    for (int i = 0; i < list.count; i++) {
      std::pair<int, int> a{list.targets[i].row, list.targets[i].column};
      EXPECT_TRUE(a.first >= 1 && a.first <= 7 && a.second >= 1 && a.second <= 7) << "seed " << seed;
      for (int j = 0; j < i; j++) {
        int d = distance(a, {list.targets[j].row, list.targets[j].column});
        EXPECT_GE(d, 2) << "seed " << seed;
        overlapped = overlapped || d < 3;
      }
    }
  }
  EXPECT_TRUE(overlapped);
}
