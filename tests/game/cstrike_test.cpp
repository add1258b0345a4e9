/*
 * Checks the screen of the computer's strike on Humania. The boards and state 5 go into the shared
 * bvf, crslt_create picks targets and draws, and the tests compare bvf's boards and target list
 * with what the window shows. Both strike screens use the same bvf->tl and picture list, so one
 * screen's leftovers can reach the next. The last test arrives by pressing OK on the player's own
 * results instead.
 */
#include "strike_fixture.h"

#include "rng.h"

namespace {

class CstrikeTest : public StrikeScreen {
 protected:
  void computer_strike(const Board &human, const char *comp_row = "#..") {
    bvf->human_brd = human;
    bvf->comp_brd = board_from({comp_row});
    bvf->st = 5;
    // One test strikes twice on the same bvf, so the pictures of the previous strike are dropped
    // first.
    bvf->hrslt_blts = BlitList{};
    crslt_create(win);
    drain();
  }
  // The letter of the picture a cell shows after a hit on this terrain.
  static char after(uint8_t terrain) {
    // This is the picture, not the new terrain: a destroyed city hit again still shows 'x', while
    // the board stores 'o' for it.
    return terrain == TERRAIN_WATER ? '~' : terrain == TERRAIN_CITY || terrain == TERRAIN_DCITY ? 'x' : 'o';
  }
};

// Large enough that a strike leaves cells far from every target unseen.
const std::initializer_list<const char *> kHuman = {"#.~....#.", "..#~.....", "x.o....~~",
                                                    "~..#.....", ".....#...", "..~......",
                                                    "........#"};
// Only the city at row 0, column 7 is seen, which makes the first target predictable.
const std::initializer_list<const char *> kHumanKnown = {"000000010", "000000000", "000000000",
                                                         "000000000", "000000000", "000000000",
                                                         "000000000"};

TEST_F(CstrikeTest, TheComputersStrikeShowsThePlayersWholeMap) {
  rng_seed(7);
  const Board before = board_from(kHuman, kHumanKnown);
  computer_strike(before);
  ASSERT_GE(bvf->tl.count, 3);
  ASSERT_LE(bvf->tl.count, 5);
  EXPECT_EQ(bvf->tl.targets[0].row, 0) << "the city it has seen comes first";
  EXPECT_EQ(bvf->tl.targets[0].column, 7);
  Board expected = before;
  std::string shown = board_terrain(before);
  for (int i = 0; i < bvf->tl.count; i++) {
    const Target &t = bvf->tl.targets[i];
    expected.cells[t.row][t.column].known = 1;
    // A row is nine letters and a line break, so row 2, column 0 is letter 20. The terrain is read
    // from before, as the picture depends on what stood there.
    shown[t.row * 10 + t.column] = after(before.cells[t.row][t.column].terrain);
  }
  apply_strike(&bvf->tl, &expected);
  EXPECT_EQ(board_terrain(bvf->human_brd), board_terrain(expected));
  EXPECT_EQ(board_known(bvf->human_brd), board_known(expected)) << "cells drawn in full stay unseen";
  // Without an unseen cell left over, the comparison above could not tell drawing a cell from
  // marking it known.
  EXPECT_NE(board_known(expected).find('0'), std::string::npos);
  EXPECT_EQ(map_shown(7, 9), shown);
  EXPECT_EQ(std::string(host_headless_sound()), "crunch.wav");
  EXPECT_TRUE(title_shows("Map of Humania"));
  EXPECT_TRUE(panel_shows(100, 32, bvf->arial32, "Computer Missile"));
  EXPECT_TRUE(panel_shows(135, 32, bvf->arial32, "Strike Results"));
  EXPECT_TRUE(panel_shows(375, 24, bvf->arial22, "Click OK when"));
  // The background still holds the cells as they were; a repaint shows the
  // after pictures of the list over them.
  win_redraw(win);
  EXPECT_EQ(map_shown(7, 9), shown);
}

TEST_F(CstrikeTest, FinalRetaliationWhenComputerdomHasNoCityLeft) {
  struct Case { const char *comp; bool final; } cases[] = {{"#x.", false}, {"xo~", true}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.comp);
    rng_seed(3);
    computer_strike(board_from(kHuman), k.comp);
    EXPECT_TRUE(final_retaliation(220, k.final));
    crslt_destroy(win);
    EXPECT_EQ(bvf->okbutton, nullptr);
    EXPECT_EQ(bvf->hrslt_backgrd, nullptr);
  }
}

TEST_F(CstrikeTest, OkAfterThePlayersStrikeBringsTheComputersThenTheNextTurn) {
  rng_seed(11);
  bvf->human_brd = board_from(kHuman);
  bvf->comp_brd = board_from({"#.~x", "o.#."}, {"1111", "0000"});
  bvf->st = 4;
  bvf->tl = targets_at({{0, 0}});
  hrslt_create(win);
  drain();
  press_button();
  EXPECT_EQ(bvf->st, 5);
  EXPECT_TRUE(title_shows("Map of Humania"));
  // The player's list held one target, so three or more prove it was refilled.
  EXPECT_GE(bvf->tl.count, 3);
  press_button();
  // The end of turn without a save passes straight on to the next selection.
  EXPECT_EQ(bvf->st, 3);
  EXPECT_EQ(bvf->hrslt_backgrd, nullptr);
  EXPECT_TRUE(title_shows("Map of Computerdom"));
  // The hit on (0, 0) reveals (1, 0) and (1, 1); the last two cells of that row touch no hit and
  // stay 'q'.
  EXPECT_EQ(map_shown(2, 4), "x.~x\no.qq\n") << "the hit city shows destroyed, its neighbours known";
}

}  // namespace
