#include "strike_fixture.h"

#include <cstring>
#include <tuple>

namespace {

class HrsltTest : public StrikeScreen {
 protected:
  // The player's strike on Computerdom's map with these targets.
  void strike(const Board &comp, const TargetList &targets) {
    bvf->comp_brd = comp;
    bvf->human_brd = board_from({"#.."});
    bvf->st = 4;
    bvf->tl = targets;
    hrslt_create(win);
    drain();
  }
};

const std::initializer_list<const char *> kComp = {"#.~x", "o.#.", "~~.."};
const std::initializer_list<const char *> kCompKnown = {"1110", "1001", "0000"};

TEST_F(HrsltTest, StrikeShowsTheCellsAfterTheHitOnTheUpdatedMap) {
  // A seen city, seen water, an unseen destroyed city, unseen grass.
  strike(board_from(kComp, kCompKnown), targets_at({{0, 0}, {0, 2}, {0, 3}, {2, 3}}));
  EXPECT_EQ(board_terrain(bvf->comp_brd), "x.~o\no.#.\n~~.o\n");
  EXPECT_EQ(board_known(bvf->comp_brd), "1111\n1111\n0011\n");
  // The hit destroyed city still shows as destroyed on this screen; the
  // cells around the hits are revealed; cells far from them stay hidden.
  const char *shown = "x.~x\no.#.\nqq.o\n";
  EXPECT_EQ(map_shown(3, 4), shown);
  EXPECT_EQ(std::string(host_headless_sound()), "crunch.wav");
  EXPECT_TRUE(title_shows("Map of Computerdom"));
  EXPECT_TRUE(panel_shows(100, 32, bvf->arial32, "Missile Strike"));
  EXPECT_TRUE(panel_shows(135, 32, bvf->arial32, "Results"));
  EXPECT_TRUE(panel_shows(375, 24, bvf->arial22, "Click OK when"));
  EXPECT_TRUE(panel_shows(400, 24, bvf->arial22, "finished viewing"));
  ASSERT_NE(bvf->okbutton, nullptr);
  EXPECT_EQ((std::vector<int>{bvf->okbutton->abs_x, bvf->okbutton->abs_y, bvf->okbutton->width,
                              bvf->okbutton->height}),
            (std::vector<int>{104, 500, 100, 25}));
  // A repaint, as after the window was covered, shows the same.
  win_redraw(win);
  EXPECT_EQ(map_shown(3, 4), shown);
  hrslt_destroy(win);
  EXPECT_EQ(bvf->okbutton, nullptr);
  EXPECT_EQ(bvf->hrslt_backgrd, nullptr);
}

TEST_F(HrsltTest, AnimationTakesItsTimeWithTheSoundWhateverTheTargets) {
  const TargetList lists[] = {targets_at({}), targets_at({{1, 1}}), targets_at({{0, 0}, {1, 1}, {2, 2}}),
                              targets_at({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 3}})};
  for (const TargetList &list : lists) {
    SCOPED_TRACE(list.count);
    Board comp = board_from(kComp, kCompKnown);
    uint32_t start = host_tick();
    strike(comp, list);
    // The headless clock moves by the sleeps, plus the little real time the
    // drawing itself takes.
    uint32_t took = host_tick() - start, slept = 800u + 140u * list.count;
    EXPECT_GE(took, slept);
    EXPECT_LT(took, slept + 100);
    EXPECT_EQ(std::string(host_headless_sound()), "crunch.wav");
    if (list.count == 0) {
      EXPECT_EQ(std::memcmp(&bvf->comp_brd, &comp, sizeof comp), 0) << "an empty strike changes nothing";
      EXPECT_EQ(map_shown(3, 4), "#.~q\noqq.\nqqqq\n");
    }
    host_sound_stop();
    hrslt_destroy(win);
  }
}

TEST_F(HrsltTest, AnimationEndsOnTimeWhateverTheWorkBetweenItsWaitsTakes) {
  // Each wait ends at its deadline from the start, so the work between the
  // waits does not lengthen the animation: here the reading of a long sound
  // (40 MB, tens of milliseconds) before the first wait.
  write_wav(dir.file("crunch.wav"), 40u << 20);
  bvf->comp_brd = board_from(kComp, kCompKnown);
  bvf->st = 4;
  bvf->tl = targets_at({{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {2, 3}});
  hrslt_cr_back(win, &bvf->comp_brd, &bvf->tl);
  hrslt_pictures(win, &bvf->tl, &bvf->comp_brd);
  hrslt_cr_blts(win, &bvf->hrslt_blts, bvf->hrslt_backgrd, &bvf->tl);
  win_redraw(win);
  uint32_t start = host_tick();
  hrslt_anim(win);
  uint32_t took = host_tick() - start, rule = 800u + 140u * 6;
  EXPECT_GE(took, rule);
  EXPECT_LE(took, rule + 2) << "the work between the waits added to them";
  EXPECT_EQ(std::string(host_headless_sound()), "crunch.wav");
  host_sound_stop();
  hrslt_destroy(win);
}

// The pictures a strike leaves on its cells may be partly transparent: what
// shows around them is the cell's own ground (green land, blue water), never
// the picture the cell had before the hit nor an animation frame, on the
// strike screen and when it is painted again.
TEST_F(HrsltTest, AroundAPartlyTransparentPictureTheGroundShows) {
  for (Bitmap **slot : {&bvf->dcity, &bvf->crater}) bitmap_del(*slot);
  bvf->dcity = solid(PIC_DCITY, 10, 30);
  bvf->crater = solid(PIC_CRATER, 10, 30);
  strike(board_from(kComp, kCompKnown), targets_at({{0, 0}, {1, 1}, {2, 0}}));
  EXPECT_EQ(board_terrain(bvf->comp_brd), "x.~x\noo#.\n~~..\n");
  // In the corners: ground around the destroyed city and the craters (the
  // old one at (1, 0) too), water unchanged; in the middles the pictures.
  const char *corners = "g.~q\ngg#.\n~~.q\n";
  EXPECT_EQ(map_shown(3, 4), corners);
  for (auto [r, c, want] : {std::tuple{0, 0, 'x'}, {1, 1, 'o'}, {2, 0, '~'}})
    EXPECT_EQ(letter(cell_pixel(r, c, 25, 25)), want) << r << "," << c;
  win_redraw(win);
  EXPECT_EQ(map_shown(3, 4), corners);
  EXPECT_EQ(letter(cell_pixel(0, 0, 25, 25)), 'x');
  host_sound_stop();
  hrslt_destroy(win);

  // The animation's frames partly transparent too: under each, the target
  // cells show their ground, not the picture they had before the hit.
  for (Bitmap **slot : {&bvf->blast, &bvf->smoke1, &bvf->mush2}) bitmap_del(*slot);
  bvf->blast = solid(PIC_BLAST, 10, 30);
  bvf->smoke1 = solid(PIC_SMOKE1, 10, 30);
  bvf->mush2 = solid(PIC_MUSH2, 10, 30);
  bvf->comp_brd = board_from(kComp, kCompKnown);
  bvf->tl = targets_at({{0, 0}, {0, 2}, {1, 3}});
  hrslt_cr_back(win, &bvf->comp_brd, &bvf->tl);
  hrslt_pictures(win, &bvf->tl, &bvf->comp_brd);
  hrslt_cr_blts(win, &bvf->hrslt_blts, bvf->hrslt_backgrd, &bvf->tl);
  for (auto [frame, shown] : {std::pair{bvf->blast, 'b'}, {bvf->smoke1, 's'}, {bvf->mush2, 'M'}}) {
    SCOPED_TRACE(shown);
    for (int k = 0; k < 3; k++) bvf->hrslt_blts.entries[k + 1].picture = frame;
    bvf->hrslt_blts.ndirty = 0;
    Graphics *g = gr_new_window(win);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(upd_scrn(win, g, &bvf->hrslt_blts), nullptr);
    gr_del(g);
    for (auto [r, c, ground] : {std::tuple{0, 0, 'g'}, {0, 2, '~'}, {1, 3, 'g'}}) {
      EXPECT_EQ(letter(cell_pixel(r, c)), ground) << r << "," << c;
      EXPECT_EQ(letter(cell_pixel(r, c, 25, 25)), shown) << r << "," << c;
    }
  }
  hrslt_destroy(win);
}

TEST_F(HrsltTest, OnlyActiveTargetsCount) {
  TargetList list = targets_at({{0, 1}, {2, 3}});
  list.targets[0].active = 0;
  EXPECT_EQ(hrslt_is_target(&list, 0, 1), 0);
  EXPECT_EQ(hrslt_is_target(&list, 2, 3), 1);
  EXPECT_EQ(hrslt_is_target(&list, 3, 2), 0);
}

TEST_F(HrsltTest, TheTraceFollowsTheStrike) {
  strike(board_from(kComp, kCompKnown), targets_at({{1, 2}}));
  std::string log = trace();
  const char *steps[] = {"hrslt_create:1: okbutton= 0x0, human board:\n",
                         "hrslt_cr_back:2: b->dmax= 3, b->omax= 4\n",
                         "hrslt_cr_blts:2: i= 0, ti.r=1, .c= 2, x= 100, y= 50\n",
                         "hrslt_anim:1: hrslt_blts[0]. x= 100, y= 50, width= 50, height= 50\n",
                         "hrslt_cr_fullback:5: returning\n"};
  size_t at = 0;
  for (const char *step : steps) {
    size_t found = log.find(step, at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << step;
    if (found != std::string::npos) at = found;
  }
}

}  // namespace
