/*
 * Plays the target selection screen as a player would and checks both what it draws and what it
 * hands on to the strike. The enter helper fills bvf, creates the screen in state 3 and drains it;
 * clicks then place or take back markers. Pixels and labels are read while the screen is up, while
 * the target list bvf->tl is read only after hsel_destroy or the FIRE button has ended the
 * selection.
 */
#include "strike_fixture.h"

#include "rng.h"

#include <set>

namespace {

const char *const kNoMoreShots = "Error: No more shots available.\nClick on existing shot to remove it.";

class HselTest : public StrikeScreen {
 protected:
  // Enters the selection with Computerdom's map and shots as given; Humania
  // keeps one city unless told otherwise.
  void enter(const Board &comp, int nshots, const char *human_row = "#..") {
    // All inputs must be in bvf before hsel_create, which already settles the shot count from
    // nshots.
    bvf->comp_brd = comp;
    bvf->human_brd = board_from({human_row});
    bvf->nshots = nshots;
    bvf->st = 3;
    hsel_create(win);
    drain();
  }
  // The cells of the targets left behind by the screen, in list order.
  std::vector<std::pair<int, int>> targets() const {
    const TargetList &tl = bvf->tl;
    std::vector<std::pair<int, int>> got;
    // List order is kept, so a comparison with an expected vector also checks which marker holds
    // which cell.
    for (int i = 0; i < tl.count; i++) got.push_back({tl.targets[i].row, tl.targets[i].column});
    return got;
  }
  // Sampled at the centre of the 50-pixel cell, because near the edge the cell's own picture still
  // shows around a marker.
  bool marked(int r, int c) const { return cell_pixel(r, c, 25, 25) == PIC_MARKER; }
};

const std::initializer_list<const char *> kComp = {"#.~x", "o.#.", "~~.."};
// One digit per cell of kComp: the x at (0, 3) has a 0, so the screen must show q there. Tests
// that leave this drawing out start with every cell hidden.
const std::initializer_list<const char *> kCompKnown = {"1110", "1001", "0000"};

TEST_F(HselTest, ShowsTheKnownMapTheShotsAndTheFireButton) {
  enter(board_from(kComp, kCompKnown), 3);
  EXPECT_EQ(map_shown(3, 4), "#.~q\noqq.\nqqqq\n");
  // Cells beyond the map are not part of the picture.
  EXPECT_EQ(cell_pixel(0, 4), PANEL_GREY);
  EXPECT_EQ(cell_pixel(3, 0), PANEL_GREY);
  EXPECT_TRUE(title_shows("Map of Computerdom"));
  EXPECT_TRUE(panel_shows(50, 24, bvf->arial22, "Select targets for your"));
  EXPECT_TRUE(panel_shows(75, 24, bvf->arial22, "missiles and click FIRE."));
  EXPECT_TRUE(shots_label(3));
  EXPECT_TRUE(final_retaliation(270, false));
  ASSERT_NE(bvf->okbutton, nullptr);
  const Control *fire = bvf->okbutton;
  EXPECT_EQ((std::vector<int>{fire->abs_x, fire->abs_y, fire->width, fire->height}),
            (std::vector<int>{64, 470, 180, 60}));
}

TEST_F(HselTest, FinalRetaliationOnlyWhenHumaniaHasNoCity) {
  // Neither x nor o counts as a city, and the last row has its city in the final column, so a
  // search that stops early would fail.
  struct Case { const char *human; bool final; } cases[] = {{"#..", false}, {"x.o", true}, {"..#", false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.human);
    enter(board_from(kComp), 3, k.human);
    EXPECT_TRUE(final_retaliation(270, k.final));
    hsel_destroy(win);
  }
}

TEST_F(HselTest, ClickPlacesAndRemovesMarkersAndCountsDown) {
  enter(board_from(kComp, kCompKnown), 3);
  click_cell(0, 1);
  EXPECT_TRUE(marked(0, 1));
  EXPECT_EQ(cell_pixel(0, 1), PIC_GRASS) << "the marker covers only its middle";
  EXPECT_TRUE(shots_label(2));
  click_cell(2, 3);
  EXPECT_TRUE(marked(2, 3));
  EXPECT_TRUE(shots_label(1));
  click_cell(0, 1);
  EXPECT_FALSE(marked(0, 1));
  EXPECT_EQ(map_shown(3, 4), "#.~q\noqq.\nqqqq\n");
  EXPECT_TRUE(shots_label(2));
  // A full repaint keeps the remaining marker.
  win_redraw(win);
  EXPECT_TRUE(marked(2, 3));
  EXPECT_FALSE(marked(0, 1));
  EXPECT_TRUE(messages.empty());
}

TEST_F(HselTest, FullSelectionRefusesAFreeCellButStillRemoves) {
  enter(board_from(kComp), 2);
  click_cell(0, 0);
  click_cell(1, 1);
  click_cell(2, 2);
  EXPECT_EQ(messages, std::vector<std::string>{kNoMoreShots});
  EXPECT_FALSE(marked(2, 2));
  EXPECT_TRUE(shots_label(0));
  click_cell(1, 1);
  EXPECT_FALSE(marked(1, 1));
  EXPECT_TRUE(shots_label(1));
  // Still the one message from the refused click: taking a marker back raises none.
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(HselTest, NoMoreThanSixMarkersWhateverTheShots) {
  enter(board_from({".........", "........."}), 7);
  EXPECT_TRUE(shots_label(7));
  // Six of the seven clicks place a marker, so the label ends at 7 - 6 = 1. A shot is still left
  // when the seventh is refused.
  for (int c = 0; c < 7; c++) click_cell(0, c);
  EXPECT_EQ(hsel_count_shots(win), 6);
  EXPECT_FALSE(marked(0, 6));
  EXPECT_TRUE(shots_label(1));
  EXPECT_TRUE(messages.empty()) << "the seventh shot is refused without a message";
}

TEST_F(HselTest, RandomShotsAreDrawnAnewEachSelection) {
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 40; seed++) {
    rng_seed(seed);
    int expected = 3 + rng_mod(3);
    // Seeding again rewinds the generator, so the screen's own draw repeats the one just
    // predicted. An extra draw before it in hsel_create would break the match.
    rng_seed(seed);
    enter(board_from(kComp), -1);
    ASSERT_EQ(bvf->maxshots, expected);
    seen.insert(bvf->maxshots);
    if (seed <= 3) {
      EXPECT_TRUE(shots_label(expected));
    }
    hsel_destroy(win);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
  // The draw goes to maxshots only; nshots stays -1, which is what makes the next selection draw
  // again.
  EXPECT_EQ(bvf->nshots, -1);
}

TEST_F(HselTest, PressesOutsideTheMapDoNothing) {
  enter(board_from(kComp), 3);
  // The grid starts at (318, 80) with 50-pixel cells, so on this 3 by 4 map x = 518 is the first
  // pixel past column 3 and y = 230 the first past row 2.
  const std::pair<int, int> presses[] = {
      {100, 100},  // text panel
      {317, 80},   // left of the grid
      {318, 79},   // above it
      {318 + 4 * 50, 85},    // grid column beyond omax
      {320, 80 + 3 * 50},    // grid row beyond dmax
      {770, 300},  // right of the grid
  };
  for (auto [x, y] : presses) click(x, y);
  EXPECT_EQ(hsel_count_shots(win), 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(map_shown(3, 4), "qqqq\nqqqq\nqqqq\n");
  // The cell's own edges belong to it.
  click(318 + 50, 80 + 100);
  // The last pixel of its cell: (517 - 318) / 50 = 3 and (129 - 80) / 50 = 0 give (0, 3). The
  // press before it, at (368, 180), is the first pixel of (2, 1).
  click(318 + 3 * 50 + 49, 80 + 49);
  hsel_destroy(win);
  EXPECT_EQ(targets(), (std::vector<std::pair<int, int>>{{2, 1}, {0, 3}}));
}

TEST_F(HselTest, TargetsComeInMarkerOrderAndAFreedMarkerIsReused) {
  enter(board_from(kComp), 3);
  click_cell(0, 0);
  click_cell(1, 1);
  click_cell(2, 2);
  // Frees the first marker, which the next click takes, so (2, 3) comes out ahead of (1, 1) and
  // (2, 2).
  click_cell(0, 0);
  click_cell(2, 3);
  hsel_destroy(win);
  EXPECT_EQ(targets(), (std::vector<std::pair<int, int>>{{2, 3}, {1, 1}, {2, 2}}));
  for (int i = 0; i < bvf->tl.count; i++) EXPECT_EQ(bvf->tl.targets[i].active, 1);
  EXPECT_EQ(bvf->okbutton, nullptr);
  EXPECT_EQ(bvf->hsel_backgrd, nullptr);
}

TEST_F(HselTest, FireWithoutMarkersGivesAnEmptyStrike) {
  enter(board_from(kComp, kCompKnown), 3);
  // A leftover target shows that firing rewrites the list: were it kept, the strike would turn the
  // grass at (1, 1) into o.
  bvf->tl = targets_at({{1, 1}});
  press_button();
  EXPECT_EQ(bvf->st, 4);
  EXPECT_EQ(bvf->tl.count, 0);
  EXPECT_EQ(board_terrain(bvf->comp_brd), "#.~x\no.#.\n~~..\n");
  EXPECT_EQ(board_known(bvf->comp_brd), "1110\n1001\n0000\n");
  EXPECT_TRUE(panel_shows(100, 32, bvf->arial32, "Missile Strike"));
}

}  // namespace

namespace {

// Several targets in one column or one row in the same turn: each cell gets
// a marker of its own, and a click takes back only the marker on its cell.
TEST_F(HselTest, TargetsSharingAColumnOrARowAreKeptApart) {
  // Clicks are in playing order, targets in marker order. In the crossing case the second click on
  // (1, 0) frees the second marker and (2, 0) takes it, giving (0, 0), (2, 0), (0, 1). A freed
  // marker that is not reused leaves no gap in the list.
  struct Case {
    const char *what;
    std::vector<std::pair<int, int>> clicks, targets;
  } cases[] = {
      {"a column", {{0, 2}, {1, 2}, {2, 2}}, {{0, 2}, {1, 2}, {2, 2}}},
      {"a row", {{1, 0}, {1, 1}, {1, 3}}, {{1, 0}, {1, 1}, {1, 3}}},
      {"a column, the middle taken back", {{0, 1}, {1, 1}, {2, 1}, {1, 1}}, {{0, 1}, {2, 1}}},
      {"a row, the first taken back", {{2, 0}, {2, 1}, {2, 0}, {2, 3}}, {{2, 3}, {2, 1}}},
      {"a column and a row crossing", {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {2, 0}}, {{0, 0}, {2, 0}, {0, 1}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    enter(board_from(kComp), 3);
    for (auto [r, c] : k.clicks) click_cell(r, c);
    EXPECT_EQ(hsel_count_shots(win), int(k.targets.size()));
    for (auto [r, c] : k.targets) EXPECT_EQ(cell_pixel(r, c, 25, 25), PIC_MARKER) << r << "," << c;
    hsel_destroy(win);
    EXPECT_EQ(targets(), k.targets);
  }
}

}  // namespace
