// Keyboard play on the target selection and strike screens, the command
// line, and a muted strike.
#include "portable.h"
#include "strike_fixture.h"

#include "keys.h"
#include "options.h"
#include "scnscr.h"
#include "screens.h"

namespace {

// The colour of the cursor frame, which framed looks for near the cell's edges.
constexpr uint32_t YELLOW = 0xFFFF00;
// The same text the mouse gives, as Space must end in the same refusal as a click.
const char *const kNoMoreShots = "Error: No more shots available.\nClick on existing shot to remove it.";

// Adds the keyboard to the strike screens: keys_install takes the key events and keys_draw_scrn
// repaints the window with the cursor on top.
class KeysTest : public StrikeScreen {
 protected:
  void SetUp() override {
    StrikeScreen::SetUp();
    keys_install(win);
    win_on_redraw(win, keys_draw_scrn);
    // Each test starts without a cursor, as a new war does.
    bvf->st = 8;
    // Repaints through keys_draw_scrn while the state is still 8. Once enter has set state 3, the
    // cursor code would no longer get to see it.
    win_redraw(win);
  }
  void enter(const Board &comp, int nshots) {
    bvf->comp_brd = comp;
    bvf->human_brd = board_from({"#.."});
    bvf->nshots = nshots;
    bvf->st = 3;
    hsel_create(win);
    drain();
  }
  // Sends a press and a release through the host window, so the key takes the host's event path
  // instead of calling the handler directly.
  void key(int host_key) {
    host_inject_key(win->host_part.window, host_key, 1);
    host_inject_key(win->host_part.window, host_key, 0);
    drain();
  }
  // Whether the cursor frame is drawn on cell (r, c): yellow inside its edge.
  bool framed(int r, int c) const { return cell_pixel(r, c, 2, 25) == YELLOW && cell_pixel(r, c, 25, 2) == YELLOW; }
  // Counts the frames over the whole map, so a frame left behind on an old cell is found as well
  // as a missing one.
  int frames(int rows, int cols) const {
    int n = 0;
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < cols; c++) n += framed(r, c) ? 1 : 0;
    return n;
  }
  // Read at the centre, which the cursor frame does not reach, so a cell can be both marked and
  // framed.
  bool marked(int r, int c) const { return cell_pixel(r, c, 25, 25) == PIC_MARKER; }
};

const std::initializer_list<const char *> kComp = {"#.~x", "o.#.", "~~.."};

TEST_F(KeysTest, ArrowsShowAndMoveTheCursorStoppingAtTheEdges) {
  enter(board_from(kComp), 3);
  int r = -1, c = -1;
  EXPECT_EQ(keys_cursor(win, &r, &c), 0);
  EXPECT_EQ(frames(3, 4), 0) << "no cursor before an arrow";
  key(HOST_KEY_DOWN);  // the first arrow only shows the cursor
  EXPECT_EQ(keys_cursor(win, &r, &c), 1);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 0));
  EXPECT_TRUE(framed(0, 0));
  // Starting from (0, 0), Left and Up have nowhere to go. The third and fourth Right both end in
  // column 3, the last of four, and the second and third Down both end in row 2, the last of
  // three: the cursor stops and does not wrap round.
  struct Step { int key, row, col; } steps[] = {
      {HOST_KEY_LEFT, 0, 0},  {HOST_KEY_UP, 0, 0},    {HOST_KEY_RIGHT, 0, 1}, {HOST_KEY_RIGHT, 0, 2},
      {HOST_KEY_RIGHT, 0, 3}, {HOST_KEY_RIGHT, 0, 3}, {HOST_KEY_DOWN, 1, 3},  {HOST_KEY_DOWN, 2, 3},
      {HOST_KEY_DOWN, 2, 3},  {HOST_KEY_LEFT, 2, 2},
  };
  for (const Step &s : steps) {
    key(s.key);
    keys_cursor(win, &r, &c);
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(s.row, s.col)) << "after key " << s.key;
    EXPECT_TRUE(framed(s.row, s.col));
    EXPECT_EQ(frames(3, 4), 1) << "the old cell is repainted";
  }
  // The cells the cursor left show their pictures again ('?': the frame).
  EXPECT_EQ(map_shown(3, 4), "qqqq\nqqqq\nqq?q\n");
  // A repaint keeps the cursor.
  win_redraw(win);
  EXPECT_TRUE(framed(2, 2));
}

TEST_F(KeysTest, SpaceTogglesAMarkerAsAClickAndEnterFires) {
  enter(board_from(kComp), 2);
  key(HOST_KEY_SPACE);
  EXPECT_EQ(hsel_count_shots(win), 0) << "Space without a cursor does nothing";
  key(HOST_KEY_RIGHT);
  // The first arrow only showed the cursor at (0, 0) without moving it, so the marker lands there
  // and not on (0, 1).
  key(HOST_KEY_SPACE);
  EXPECT_TRUE(marked(0, 0));
  EXPECT_TRUE(framed(0, 0)) << "the cursor stays over the new marker";
  EXPECT_TRUE(shots_label(1));
  key(HOST_KEY_RIGHT);
  key(HOST_KEY_SPACE);
  key(HOST_KEY_RIGHT);
  key(HOST_KEY_SPACE);  // a third shot of two: the click's message
  // The cursor was on (0, 2) with both shots spent on (0, 0) and (0, 1).
  EXPECT_EQ(messages, std::vector<std::string>{kNoMoreShots});
  EXPECT_EQ(hsel_count_shots(win), 2);
  key(HOST_KEY_LEFT);
  key(HOST_KEY_SPACE);  // removes the marker on (0, 1)
  EXPECT_FALSE(marked(0, 1));
  EXPECT_TRUE(shots_label(1));
  // This trace line comes from the click handler, so Space runs the same code as the mouse. The
  // logged corner is the cell's own: 318 + 50 = 368 and 80.
  EXPECT_NE(trace().find("hsel_mclick:1: r=0, c=1, rt.x=368, rt.y=80\n"), std::string::npos);
  // A mouse click repaints its cell; the cursor there is drawn again.
  click_cell(0, 1);
  EXPECT_TRUE(marked(0, 1));
  EXPECT_TRUE(framed(0, 1));
  key(HOST_KEY_ENTER);
  EXPECT_EQ(bvf->st, 4) << "Enter fires";
  ASSERT_EQ(bvf->tl.count, 2);
  EXPECT_EQ(std::make_pair(bvf->tl.targets[0].row, bvf->tl.targets[0].column), std::make_pair(0, 0));
  // The marker on (0, 1) was removed by Space and put back by the mouse, and it still comes
  // second, after (0, 0).
  EXPECT_EQ(std::make_pair(bvf->tl.targets[1].row, bvf->tl.targets[1].column), std::make_pair(0, 1));
  EXPECT_EQ(frames(3, 4), 0) << "no cursor on the strike screen";
  // Enter and Space press OK on the strike screens.
  key(HOST_KEY_SPACE);
  EXPECT_EQ(bvf->st, 5);
  key(HOST_KEY_ENTER);
  // Only leaving state 5 is checked here; which state follows is not the concern of the keys.
  EXPECT_NE(bvf->st, 5);
}

// A turn keeps the cursor where the player left it; a new war (which passes
// through the scenario screen) hides it, and its first arrow shows it on the
// top-left cell again, whatever map the war has.
TEST_F(KeysTest, TheCursorAcrossTurnsAndWars) {
  enter(board_from(kComp), 3);
  for (int k : {HOST_KEY_DOWN, HOST_KEY_DOWN, HOST_KEY_DOWN, HOST_KEY_RIGHT, HOST_KEY_RIGHT}) key(k);
  int r = -1, c = -1;
  ASSERT_EQ(keys_cursor(win, &r, &c), 1);
  ASSERT_EQ(std::make_pair(r, c), std::make_pair(2, 2));
  hsel_destroy(win);
  enter(board_from(kComp), 3);  // the next turn of the same war
  EXPECT_EQ(keys_cursor(win, &r, &c), 1);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(2, 2));
  EXPECT_TRUE(framed(2, 2)) << "the next turn shows the cursor where it was";
  struct War {
    std::initializer_list<const char *> map;
    int rows, cols;
  } wars[] = {{kComp, 3, 4}, {{"..", ".#"}, 2, 2}, {{"#.~x.", "o.#..", "~~...", "....."}, 4, 5}};
  for (const War &w : wars) {
    SCOPED_TRACE(testing::Message() << "a new war on a map of " << w.rows << "x" << w.cols);
    hsel_destroy(win);
    bvf->st = STATE_SCENARIO;
    win_redraw(win);
    drain();
    enter(board_from(w.map), 3);
    EXPECT_EQ(keys_cursor(win, nullptr, nullptr), 0) << "no cursor before an arrow";
    EXPECT_EQ(frames(w.rows, w.cols), 0);
    key(HOST_KEY_RIGHT);  // the first arrow only shows it
    ASSERT_EQ(keys_cursor(win, &r, &c), 1);
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 0));
    EXPECT_TRUE(framed(0, 0));
    EXPECT_EQ(frames(w.rows, w.cols), 1);
    // Walk to the far corner: the cursor stops at this map's edges.
    for (int i = 0; i < 6; i++) {
      key(HOST_KEY_DOWN);
      key(HOST_KEY_RIGHT);
    }
    keys_cursor(win, &r, &c);
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(w.rows - 1, w.cols - 1));
    EXPECT_TRUE(framed(w.rows - 1, w.cols - 1));
    EXPECT_EQ(frames(w.rows, w.cols), 1);
  }
}

// Two Enters pressed at once press one button: the second was pressed
// before the screen it would press was shown. Once shown, a key presses it.
TEST_F(KeysTest, AKeyPressedBeforeItsScreenWasShownPressesNothing) {
  enter(board_from(kComp), 2);
  auto press_twice = [&](int host_key) {
    for (int i = 0; i < 2; i++) {
      host_inject_key(win->host_part.window, host_key, 1);
      host_inject_key(win->host_part.window, host_key, 0);
    }
    drain();
  };
  press_twice(HOST_KEY_ENTER);
  EXPECT_EQ(bvf->st, 4) << "Enter fires once";
  press_twice(HOST_KEY_SPACE);
  EXPECT_EQ(bvf->st, 5) << "the strike's OK is pressed once";
  // Enter held down: the repeats are presses without releases.
  host_inject_key(win->host_part.window, HOST_KEY_ENTER, 1);
  host_inject_key(win->host_part.window, HOST_KEY_ENTER, 1);
  drain();
  host_inject_key(win->host_part.window, HOST_KEY_ENTER, 0);
  drain();
  int after_computer = bvf->st;
  EXPECT_NE(after_computer, 5);
  EXPECT_EQ(trace().find("hrslt_create"), trace().rfind("hrslt_create")) << "a second strike was fired";
  key(HOST_KEY_ENTER);
  EXPECT_NE(bvf->st, after_computer) << "a key pressed on the shown screen presses its button";
}

// A key that came in before its screen was drawn (it waited in the queue
// while the screen was made) presses nothing; after the paint one presses START.
TEST_F(KeysTest, AKeyHandledBeforeItsScreenWasDrawnPressesNothing) {
  for (const char *m : {"sml.map", "med.map", "lrg.map"})
    write_text(m, read_text(std::string(KR_RUN_DIR) + "/" + m));
  // Enter waits in the queue while the screen is made and drawn.
  host_inject_key(win->host_part.window, HOST_KEY_ENTER, 1);
  host_inject_key(win->host_part.window, HOST_KEY_ENTER, 0);
  bvf->st = STATE_INTRO;
  win_redraw(win);
  bvf->st = STATE_SCENARIO;
  scnscr_create(win);
  drain();
  EXPECT_EQ(bvf->st, STATE_SCENARIO) << "START was pressed before the screen was shown";
  key(HOST_KEY_ENTER);
  EXPECT_NE(bvf->st, STATE_SCENARIO) << "Enter on the shown screen presses START";
}

TEST_F(KeysTest, KeysOtherScreensIgnoreChangeNothing) {
  enter(board_from(kComp), 3);
  struct { int key; } ignored[] = {{HOST_KEY_TAB}, {HOST_KEY_HOME}, {'A'}, {HOST_KEY_F1 + 10}};
  for (auto k : ignored) key(k.key);
  // Both outputs may be null when only the presence of a cursor is asked for.
  EXPECT_EQ(keys_cursor(win, nullptr, nullptr), 0);
  EXPECT_EQ(hsel_count_shots(win), 0);
  EXPECT_EQ(bvf->st, 3);
}

TEST(Options, CommandLines) {
  test_unsetenv("KR_SCALE");
  test_unsetenv("KR_MUTE");
  struct Case {
    std::vector<const char *> args;
    int status;
    int scale, mute, has_seed;
    uint64_t seed;
    const char *record, *replay, *out, *err;
  } cases[] = {
      {{}, OPTIONS_RUN, 0, 0, 0, 0, nullptr, nullptr, "", ""},
      {{"--scale", "3", "--mute"}, OPTIONS_RUN, 3, 1, 0, 0, nullptr, nullptr, "", ""},
      {{"--scale=2", "--seed=18446744073709551615"}, OPTIONS_RUN, 2, 0, 1, UINT64_MAX, nullptr, nullptr, "", ""},
      {{"--record", "a.txt", "--replay=b.txt", "operand"}, OPTIONS_RUN, 0, 0, 0, 0, "a.txt", "b.txt", "", ""},
      {{"--", "--bogus"}, OPTIONS_RUN, 0, 0, 0, 0, nullptr, nullptr, "", ""},
      {{"--version"}, 0, 0, 0, 0, 0, nullptr, nullptr, "kettlerain 1.0\n", ""},
      {{"--help"}, 0, 0, 0, 0, 0, nullptr, nullptr, "Usage: kettlerain [OPTION]...", ""},
      {{"--bogus"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "kettlerain: unrecognized option '--bogus'\n"},
      {{"-m"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "unrecognized option '-m'"},
      {{"--scale"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "option '--scale' requires an argument"},
      {{"--scale", "0"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "invalid scale '0'"},
      {{"--scale", "17"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "invalid scale '17'"},
      {{"--scale", "2x"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "invalid scale '2x'"},
      {{"--seed", "-1"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "invalid seed '-1'"},
      {{"--seed", "18446744073709551616"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "invalid seed"},
      {{"--mute=yes"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "doesn't allow an argument"},
      {{"--record="}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "needs a file name"},
      // Only whole names count: a prefix of an option, or an option with more
      // after it, is no option.
      {{"--sca", "2"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "unrecognized option '--sca'"},
      {{"--re=x"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "unrecognized option '--re=x'"},
      {{"--mutex"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "unrecognized option '--mutex'"},
      {{"--scales=2"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "unrecognized option '--scales=2'"},
      {{"--"}, OPTIONS_RUN, 0, 0, 0, 0, nullptr, nullptr, "", ""},
      {{"-"}, OPTIONS_RUN, 0, 0, 0, 0, nullptr, nullptr, "", ""},
      {{"--seed", "007"}, OPTIONS_RUN, 0, 0, 1, 7, nullptr, nullptr, "", ""},
      {{"--scale", "16", "--scale=1"}, OPTIONS_RUN, 1, 0, 0, 0, nullptr, nullptr, "", ""},
      {{"--scale", "+2"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "invalid scale '+2'"},
      {{"--scale", ""}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "invalid scale ''"},
      {{"--record", "--mute"}, OPTIONS_RUN, 0, 0, 0, 0, "--mute", nullptr, "", ""},
      {{"--replay", ""}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "option '--replay' needs a file name"},
      {{"--help=x"}, 2, 0, 0, 0, 0, nullptr, nullptr, "", "option '--help' doesn't allow an argument"},
  };
  for (const Case &k : cases) {
    std::vector<char *> argv{const_cast<char *>("kettlerain")};
    std::string shown = "kettlerain";
    for (const char *a : k.args) {
      argv.push_back(const_cast<char *>(a));
      shown += std::string(" ") + a;
    }
    SCOPED_TRACE(shown);
    FILE *out = test_tmpfile(), *err = test_tmpfile();
    ASSERT_TRUE(out && err);
    Options o;
    int status = options_parse(int(argv.size()), argv.data(), &o, out, err);
    const std::string out_buf = test_stream_text(out), err_buf = test_stream_text(err);
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(status, k.status);
    EXPECT_NE(std::string(out_buf).find(k.out), std::string::npos) << "out: " << out_buf;
    EXPECT_NE(std::string(err_buf).find(k.err), std::string::npos) << "err: " << err_buf;
    if (k.status == 2) {
      EXPECT_NE(std::string(err_buf).find("Try 'kettlerain --help'"), std::string::npos);
    }
    if (status != OPTIONS_RUN) continue;
    EXPECT_EQ(std::string(out_buf) + err_buf, "") << "a run says nothing";
    EXPECT_EQ(o.scale, k.scale);
    EXPECT_EQ(o.mute, k.mute);
    EXPECT_EQ(o.has_seed, k.has_seed);
    EXPECT_EQ(o.seed, k.seed);
    EXPECT_STREQ(o.record ? o.record : "", k.record ? k.record : "");
    EXPECT_STREQ(o.replay ? o.replay : "", k.replay ? k.replay : "");
  }
}

TEST(Options, AScaleTooLargeForTheScreenNamesTheLargestThatFits) {
  struct Case {
    int width, height, scale;
    const char *said;  // none: the screen will do
  } cases[] = {
      {790, 590, 0, nullptr},
      {800, 600, 2, nullptr},
      {789, 600, 0, "Screen resolution must be at least 800x600!"},
      {800, 589, 1, "Screen resolution must be at least 800x600!"},
      {640, 480, 3, "Scale 3 is too large for this screen (1920x1440)!\nThe largest scale that fits is 2."},
      {480, 360, 4, "Scale 4 is too large for this screen (1920x1440)!\nThe largest scale that fits is 2."},
      {395, 295, 4, "Scale 4 is too large for this screen (1580x1180)!\nThe largest scale that fits is 2."},
      {394, 295, 2, "Screen resolution must be at least 800x600!"},  // not even scale 1 fits
      {1000, 300, 4, "Scale 4 is too large for this screen (4000x1200)!\nThe largest scale that fits is 2."},
  };
  for (const Case &c : cases) {
    const char *said = options_screen_problem(c.width, c.height, c.scale);
    EXPECT_STREQ(said, c.said) << c.width << "x" << c.height << " at scale " << c.scale;
  }
}

TEST(Options, EnvironmentGivesDefaultsTheOptionsOverride) {
  char *argv0[] = {const_cast<char *>("kettlerain"), nullptr};
  char *argv1[] = {const_cast<char *>("kettlerain"), const_cast<char *>("--scale=4"), nullptr};
  FILE *null = std::fopen("/dev/null", "w");
  Options o;
  test_setenv("KR_SCALE", "3");
  test_setenv("KR_MUTE", "1");
  EXPECT_EQ(options_parse(1, argv0, &o, null, null), OPTIONS_RUN);
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.mute, 1);
  EXPECT_EQ(options_parse(2, argv1, &o, null, null), OPTIONS_RUN);
  EXPECT_EQ(o.scale, 4);
  // A bad KR_SCALE is left aside; KR_MUTE other than 1 does not mute.
  test_setenv("KR_SCALE", "big");
  test_setenv("KR_MUTE", "0");
  EXPECT_EQ(options_parse(1, argv0, &o, null, null), OPTIONS_RUN);
  EXPECT_EQ(o.scale, 0);
  EXPECT_EQ(o.mute, 0);
  test_unsetenv("KR_SCALE");
  test_unsetenv("KR_MUTE");
  std::fclose(null);
}

TEST_F(KeysTest, MuteLetsAStrikePlayNoSound) {
  char *argv[] = {const_cast<char *>("kettlerain"), const_cast<char *>("--mute"), nullptr};
  Options o;
  FILE *null = std::fopen("/dev/null", "w");
  ASSERT_EQ(options_parse(2, argv, &o, null, null), OPTIONS_RUN);
  std::fclose(null);
  // The first round, unmuted, proves that the strike and the beep are counted at all; without it
  // the zeros of the muted round would prove nothing.
  for (int mute : {0, o.mute}) {
    SCOPED_TRACE(mute);
    host_sound_mute(mute);
    // The counts keep running over both rounds, so only the difference from here on is compared.
    int sounds = host_headless_sounds(), beeps = host_headless_beeps();
    enter(board_from(kComp), 3);
    key(HOST_KEY_ENTER);  // FIRE: the strike plays "crunch.wav"
    ASSERT_EQ(bvf->st, 4);
    // The strike makes no beep that is checked here, so one is made directly to show that muting
    // covers beeps too.
    host_beep();
    EXPECT_EQ(host_headless_sounds() - sounds, mute ? 0 : 1);
    EXPECT_EQ(host_headless_beeps() - beeps, mute ? 0 : 1);
    EXPECT_EQ(std::string(host_headless_sound()), mute ? "" : "crunch.wav");
    hrslt_destroy(win);
    // Ends the first round's sound, as the muted round expects an empty name and must not find the
    // old one.
    host_sound_stop();
  }
  // The mute lasts beyond this test unless it is lifted, and other tests expect to find
  // "crunch.wav" played.
  host_sound_mute(0);
}

}  // namespace
