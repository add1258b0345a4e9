// The ends of turns and wars through the sequencer: pressing OK on the
// strike results, the end of turn with and without a save, the end of war
// and what follows it.
#include "strike_fixture.h"

#include <sys/stat.h>

#include "rng.h"
#include "scnscr.h"

namespace {

class TurnTest : public StrikeScreen {
 protected:
  void SetUp() override {
    StrikeScreen::SetUp();
    // The client area of the real game, which its menu bar makes 24 taller:
    // the OK buttons of the end screens sit at y 520.
    win_set_size(win, Rect{0, 0, 778, 544});
    for (const char *name : {"cheer.wav", "boo.wav", "taps.wav"}) write_wav(dir.file(name));
    drain();
  }
  // The player's strike on these boards has just been applied and is shown.
  void players_strike_shown(const Board &human, const Board &comp, std::initializer_list<std::pair<int, int>> cells) {
    bvf->human_brd = human;
    bvf->comp_brd = comp;
    bvf->st = 4;
    bvf->tl = targets_at(cells);
    hrslt_create(win);
    drain();
  }
  bool saved() const {
    struct stat st;
    return stat(dir.file("game.sav").c_str(), &st) == 0;
  }
  ::testing::AssertionResult war_over_shows(const char *result) {
    ::testing::AssertionResult r = shows_text(Rect{0, 200, 778, 34}, bvf->arial32, colour_rgb(255, 255, 255), result, 0x000000);
    if (!r) return r;
    if (bvf->st != 7) return ::testing::AssertionFailure() << "state " << bvf->st << ", not 7";
    if (!bvf->okbutton) return ::testing::AssertionFailure() << "no OK button";
    return ::testing::AssertionSuccess();
  }
};

// Humania's last city, which the computer has seen, and Computerdom's maps.
const std::initializer_list<const char *> kOneSeenCity = {"#..", "...", "..."};
const std::initializer_list<const char *> kOneSeenCityKnown = {"100", "000", "000"};
const std::initializer_list<const char *> kNineCities = {"###", "###", "###"};

TEST_F(TurnTest, TheStrikeThatAnswersALostCountryEndsTheWar) {
  // The player's strike takes Computerdom's city at (0, 0); OK (or FIRE)
  // is pressed until the war is over.
  struct Case {
    const char *what;
    Board human, comp;
    int final_shot;           // column of Humania's final shot, when it has one
    std::vector<int> states;  // after each press
    const char *result, *sound;
  } cases[] = {
      {"the computer's final strike takes Humania's last city", board_from(kOneSeenCity, kOneSeenCityKnown),
       board_from({"#.."}), -1, {5, 7}, "Both sides have been destroyed.  No victor.", "taps.wav"},
      {"the computer's final strike leaves Humania cities", board_from(kNineCities), board_from({"#.."}), -1, {5, 7},
       "Humania is victorious!", "cheer.wav"},
      {"Humania's final strike takes Computerdom's last city", board_from(kOneSeenCity, kOneSeenCityKnown),
       board_from({"#.#"}), 2, {5, 3, 4, 7}, "Both sides have been destroyed.  No victor.", "taps.wav"},
      {"Humania's final strike misses", board_from(kOneSeenCity, kOneSeenCityKnown), board_from({"#.#"}), 1,
       {5, 3, 4, 7}, "Computerdom is victorious!", "boo.wav"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    rng_seed(5);
    players_strike_shown(c.human, c.comp, {{0, 0}});
    for (size_t i = 0; i < c.states.size(); i++) {
      if (bvf->st == 3) click_cell(0, c.final_shot);
      press_button();
      ASSERT_EQ(bvf->st, c.states[i]) << "after press " << i + 1;
      if (bvf->st == 5) {
        EXPECT_TRUE(final_retaliation(220, count_cities(&bvf->comp_brd) == 0));
      }
    }
    EXPECT_TRUE(war_over_shows(c.result));
    EXPECT_STREQ(host_headless_sound(), c.sound);
    // OK leads back to the intro: the end screen's button gone, the sound
    // stopped, the grey background back.
    press_button();
    EXPECT_EQ(bvf->st, 1);
    EXPECT_EQ(bvf->okbutton, nullptr);
    EXPECT_STREQ(host_headless_sound(), "");
    EXPECT_EQ(pixel(5, 300), PANEL_GREY);
    EXPECT_EQ(win->control_count, 0) << "no button is left on the intro";
  }
}

TEST_F(TurnTest, ASaveAskedForIsMadeAtTheEndOfThatTurnOnly) {
  rng_seed(9);
  bvf->cnty_size = 1;
  players_strike_shown(board_from(kNineCities), board_from({"#.#", "..#", "..."}), {{0, 0}});
  press_button();
  ASSERT_EQ(bvf->st, 5);
  bvf->save_flg = 1;  // Save Game chosen while the computer's strike is shown
  press_button();
  ASSERT_EQ(bvf->st, 6) << "the end of turn stays to say the war was saved";
  EXPECT_EQ(bvf->save_flg, 0);
  ASSERT_TRUE(saved());
  EXPECT_TRUE(shows_text(Rect{0, 130, 778, 50}, bvf->arial48, colour_rgb(0, 0, 255), "Game Saved"));
  EXPECT_TRUE(shows_text(Rect{0, 190, 778, 50}, bvf->arial48, colour_rgb(0, 0, 255), "Successfully"));
  ASSERT_NE(bvf->okbutton, nullptr);
  EXPECT_STREQ(control_text(bvf->okbutton), "OK");
  // The file holds both boards after both strikes and the next turn's shots.
  const Board human = bvf->human_brd, comp = bvf->comp_brd;
  const int shots = bvf->nshots;
  EXPECT_GE(shots, 3);
  EXPECT_LE(shots, 5);
  EXPECT_NE(board_terrain(human), board_terrain(board_from(kNineCities))) << "the computer's strike is in it";
  EXPECT_EQ(board_terrain(comp).substr(0, 4), "x.#\n") << "the player's strike is in it";
  ASSERT_EQ(scnscr_rdscn(win, "game.sav"), 1);
  EXPECT_EQ(board_terrain(bvf->human_brd), board_terrain(human));
  EXPECT_EQ(board_known(bvf->human_brd), board_known(human));
  EXPECT_EQ(board_terrain(bvf->comp_brd), board_terrain(comp));
  EXPECT_EQ(board_known(bvf->comp_brd), board_known(comp));
  EXPECT_EQ(bvf->nshots, shots);

  // OK starts the next turn with those shots.
  press_button();
  ASSERT_EQ(bvf->st, 3);
  EXPECT_TRUE(shots_label(shots));
  // The next turn, with no save asked for, passes the end of turn at once.
  std::remove(dir.file("game.sav").c_str());
  click_cell(0, 2);
  press_button();
  ASSERT_EQ(bvf->st, 4);
  press_button();
  ASSERT_EQ(bvf->st, 5);
  press_button();
  EXPECT_EQ(bvf->st, 3);
  EXPECT_FALSE(saved());
}

TEST_F(TurnTest, ASaveAskedForInTheLastTurnIsNotMade) {
  rng_seed(5);
  players_strike_shown(board_from(kNineCities), board_from({"#.."}), {{0, 0}});
  press_button();
  ASSERT_EQ(bvf->st, 5);
  bvf->save_flg = 1;
  press_button();
  EXPECT_TRUE(war_over_shows("Humania is victorious!"));
  EXPECT_FALSE(saved());
}

}  // namespace

TEST_F(TurnTest, ANumberThatIsNoStateIsReportedAndLeftAsItIs) {
  // The main window paints nothing while the messages are up, so each
  // routine's own messages are all there is.
  win_on_redraw(win, nullptr);
  struct Case {
    int st, flg;
    void (*run)(Window *, int);
    const char *message;  // the first one shown
    const char *trace;    // what the call adds to the trace
  } cases[] = {
      {9, 0, [](Window *w, int) { start_hndlr(w); }, "Error: strt: Unknown state 9!",
       "start_hndlr: Unknown state 9!\n"},
      {0, 0, end_hndlr, "Error: end: Unknown state 0!", "end_hndlr:1: st= 0, flg= 0\nend_hndlr: Unknown state 0!\n"},
      {-1, 1, end_hndlr, "Error: end: Unknown state -1!",
       "end_hndlr:1: st= -1, flg= 1\nend_hndlr: Unknown state -1!\nend_hndlr:2: Unknown state -1!\n"},
  };
  for (const Case &c : cases) {
    messages.clear();
    size_t from = trace().size();
    bvf->st = c.st;
    c.run(win, c.flg);
    drain();
    ASSERT_FALSE(messages.empty()) << "state " << c.st;
    EXPECT_EQ(messages[0], c.message) << "state " << c.st << ", flg " << c.flg;
    EXPECT_EQ(trace().substr(from), c.trace) << "state " << c.st << ", flg " << c.flg;
    EXPECT_EQ(bvf->st, c.st) << "the state is left as it was";
  }

  // The start of a turn passes on at once and has nothing to draw.
  messages.clear();
  bvf->st = 2;
  Graphics *g = gr_new_window(win);
  draw_scrn(win, g);
  gr_del(g);
  drain();
  EXPECT_EQ(messages, std::vector<std::string>{"Error: draw_scrn: Unknown state 2"});
}
