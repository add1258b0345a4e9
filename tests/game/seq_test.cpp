// The sequencer's decisions, loading and saving a war into the game record,
// and the end-of-war screen on a headless window.
#include "portable.h"
#include <gtest/gtest.h>

#include "../app/app_fixture.h"
#include "bitmap.h"
#include "bvf.h"
#include "control.h"
#include "dialog.h"
#include "font.h"
#include "game_fixture.h"
#include "graphics.h"
#include "host.h"
#include "keys.h"
#include "log.h"
#include "mem.h"
#include "radio.h"
#include "scnscr.h"
#include "screens.h"
#include "window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A game record on a shown 778 x 520 headless window, with the redraw
// callback of the game and a city picture that is plain green.
class Game : public HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    log_set_enabled(0);
    win = win_new(app, 0, 0, 778, 520, "game", 0);
    b = static_cast<BVF *>(mem_alloc_zero(sizeof(BVF)));
    game_bvf = b;
    b->win = win;
    b->app = app;
    win_set_data(win, b);
    win_on_redraw(win, draw_scrn);
    win_show(win);
    b->city = bitmap_new(win, 50, 50);
    Graphics *g = gr_new_bitmap(b->city);
    gr_set_colour(g, colour_rgb(0, 255, 0));
    g->fill_rect(g, 0, 0, 50, 50);
    gr_del(g);
  }
  void TearDown() override {
    if (b->okbutton) control_delete(b->okbutton);
    bitmap_del(b->city);
    game_bvf = nullptr;
    mem_free(b);
    win_del(win);
    log_set_enabled(1);
    HeadlessApp::TearDown();
  }
  // Boards of the given city counts on a 5 x 5 map.
  void cities(int human, int comp) {
    for (Board *brd : {&b->human_brd, &b->comp_brd}) {
      std::memset(brd, 0, sizeof *brd);
      brd->dmax = brd->omax = 5;
    }
    for (int i = 0; i < human; i++) b->human_brd.cells[0][i].terrain = TERRAIN_CITY;
    for (int i = 0; i < comp; i++) b->comp_brd.cells[1][i].terrain = TERRAIN_CITY;
  }
  Window *win = nullptr;
  BVF *b = nullptr;
};

TEST_F(Game, WarOverOnlyAfterTheStrikeThatAnsweredALostCountry) {
  struct Case { int st, human, comp, over; } cases[] = {
      {4, 3, 2, 0}, {4, 3, 0, 0},  // the computer still strikes back
      {4, 0, 2, 1}, {4, 0, 0, 1},  // Humania's final retaliation was this strike
      {5, 3, 2, 0}, {5, 0, 2, 0},  // Humania still strikes back
      {5, 3, 0, 1}, {5, 0, 0, 1},
      {3, 3, 2, 1}, {6, 3, 2, 1},
  };
  for (const Case &c : cases) {
    cities(c.human, c.comp);
    b->st = c.st;
    EXPECT_EQ(war_over(win), c.over) << "st " << c.st << ", cities " << c.human << "/" << c.comp;
  }
}

// A short silent 8-bit mono PCM .wav file.
std::string silent_wav() {
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string data(800, char(128));
  return "RIFF" + u32(36 + data.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) +
         u32(8000) + u16(1) + u16(8) + "data" + u32(data.size()) + data;
}

TEST_F(Game, EndOfWarNamesTheWinnerWithItsCitiesAndSound) {
  TempDir dir;
  InDir in(dir.path());
  for (const char *name : {"cheer.wav", "boo.wav", "taps.wav"}) write_text(name, silent_wav());
  struct Case { int human, comp; const char *sound; int pictures; } cases[] = {
      {3, 0, "cheer.wav", 3}, {3, 5, "cheer.wav", 3}, {0, 2, "boo.wav", 2}, {0, 0, "taps.wav", 0},
  };
  for (const Case &c : cases) {
    cities(c.human, c.comp);
    b->st = 7;
    egame_create(win);
    drain();
    EXPECT_STREQ(host_headless_sound(), c.sound);
    ASSERT_NE(b->okbutton, nullptr);
    EXPECT_STREQ(control_text(b->okbutton), "OK");
    EXPECT_EQ(hex(pixel(win, 5, 300)), hex(RGB_BLACK));
    // The pictures sit 60 apart, centred on x = 389, from y = 350.
    int first = 389 - 30 * c.pictures;
    for (int i = 0; i < c.pictures; i++)
      EXPECT_EQ(hex(pixel(win, first + 60 * i + 25, 375)), hex(RGB_GREEN)) << c.sound << " " << i;
    EXPECT_EQ(hex(pixel(win, first - 5, 375)), hex(RGB_BLACK)) << c.sound;
    EXPECT_EQ(hex(pixel(win, first + 60 * c.pictures + 5, 375)), hex(RGB_BLACK)) << c.sound;
    egame_destroy(win);
    drain();
    EXPECT_STREQ(host_headless_sound(), "") << "leaving stops the sound";
    EXPECT_EQ(b->okbutton, nullptr);
    EXPECT_EQ(hex(pixel(win, 5, 300)), "E0E0E0");
  }
}

TEST_F(Game, ASavedWarLoadsBackAndAFailedLoadKeepsTheWar) {
  TempDir dir;
  InDir in(dir.path());
  // Without an App the messages go to the console, answered from an empty input.
  b->app = nullptr;
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
  cities(2, 4);
  b->human_brd.cells[2][3].terrain = TERRAIN_CRATER;
  b->human_brd.cells[2][3].known = 1;
  b->comp_brd.cells[4][4].terrain = TERRAIN_WATER;
  b->cnty_size = 1;
  b->intel = 'h';
  b->nshots = 4;
  scnscr_wrtscn(win);
  const Board human = b->human_brd, comp = b->comp_brd;

  b->save_flg = 1;
  b->human_brd.cells[0][0].terrain = TERRAIN_DCITY;
  ASSERT_EQ(scnscr_rdscn(win, "game.sav"), 1);
  EXPECT_EQ(board_terrain(b->human_brd), board_terrain(human));
  EXPECT_EQ(board_known(b->human_brd), board_known(human));
  EXPECT_EQ(board_terrain(b->comp_brd), board_terrain(comp));
  EXPECT_EQ(b->cnty_size, 1);
  EXPECT_EQ(b->intel, 'h');
  EXPECT_EQ(b->nshots, 4);
  EXPECT_EQ(b->save_flg, 0) << "a load clears a pending save";

  // A missing file and a damaged one leave everything as it was.
  write_text("bad.sav", "PARMS\n1:m:5\nENDPARMS\n");
  for (const char *path : {"none.sav", "bad.sav"}) {
    b->save_flg = 1;
    b->nshots = -1;
    EXPECT_EQ(scnscr_rdscn(win, path), 0) << path;
    EXPECT_EQ(board_terrain(b->human_brd), board_terrain(human)) << path;
    EXPECT_EQ(b->human_brd.dmax, 5) << path;
    EXPECT_EQ(b->nshots, -1) << path;
    EXPECT_EQ(b->save_flg, 1) << path;
    EXPECT_EQ(b->intel, 'h') << path;
  }
}

// Pixels of the success text's blue in the band where it is drawn.
int saved_text_pixels(Window *win) {
  int n = 0;
  for (int y = 130; y < 240; y++)
    for (int x = 0; x < 778; x++) n += host_window_pixel(win->host_part.window, x, y) == RGB_BLUE;
  return n;
}

TEST_F(Game, TheEndOfTurnSaysGameSavedOnlyOnceTheSaveSucceeded) {
  TempDir dir;
  InDir in(dir.path());
  b->arial48 = font_new(app, "ARIAL", 1, 48);
  ASSERT_NE(b->arial48, nullptr);
  cities(2, 3);
  b->st = 6;

  b->save_flg = 1;
  eturn_create(win);
  drain();
  EXPECT_EQ(b->save_flg, 0);
  EXPECT_NE(read_text("game.sav").find("ENDMAP"), std::string::npos);
  EXPECT_GT(saved_text_pixels(win), 500) << "Game Saved / Successfully";
  ASSERT_NE(b->okbutton, nullptr);
  eturn_destroy(win);

  // A folder in the way: the save fails, and while its message is up the
  // main window behind it shows no success.
  std::filesystem::remove("game.sav");
  std::filesystem::create_directory("game.sav");
  // The idle hook runs when nothing is queued, pending paints included.
  struct Behind {
    App *app;
    Window *main;
  };
  [[maybe_unused]] Behind behind{app, win};
  KR_EXPECT_EXIT(
      {
        host_headless_set_idle(
            [](void *ctx) {
              auto *t = static_cast<Behind *>(ctx);
              for (int i = t->app->window_count - 1; i >= 0; i--) {
                Window *w = t->app->windows[i];
                if (w == t->main || !(w->visible & 1)) continue;
                DialogData *d = dialog_data(w);
                std::fprintf(stderr, "%s: %s; blue behind it: %d\n", win_get_title(w), d && d->text ? d->text : "",
                             saved_text_pixels(t->main));
                win_hide(w);
                return;
              }
            },
            &behind);
        b->save_flg = 1;
        eturn_create(win);
      },
      ::testing::ExitedWithCode(255), "Error: Failed to write file 'game.sav'!; blue behind it: 0\n");
  font_release(b->arial48);
}

// The top-level Control of the window with this text.
Control *control_named(Window *win, const char *text) {
  for (int i = 0; i < win->control_count; i++) {
    const char *t = control_text(win->controls[i]);
    if (t && std::strcmp(t, text) == 0) return win->controls[i];
  }
  return nullptr;
}

TEST_F(Game, TheScenarioScreenBuildsTheChosenWarOnlyWhenLeftThroughStart) {
  TempDir dir;
  InDir in(dir.path());
  for (const char *m : {"sml.map", "med.map", "lrg.map"})
    write_text(m, read_text(std::string(KR_RUN_DIR) + "/" + m));
  b->st = 8;

  // Large and Intelligent chosen: the 9 x 9 map with eight new cities a side.
  scnscr_create(win);
  drain();
  ASSERT_NE(control_named(win, "START"), nullptr);
  ASSERT_NE(control_named(win, "Large"), nullptr);
  ASSERT_NE(control_named(win, "Intelligent"), nullptr);
  radio_button_select(control_named(win, "Large"));
  radio_button_select(control_named(win, "Intelligent"));
  scnscr_destroy(win, 1);
  EXPECT_EQ(b->okbutton, nullptr);
  EXPECT_EQ(control_named(win, "Large"), nullptr) << "leaving deletes the buttons";
  EXPECT_EQ(b->human_brd.dmax, 9);
  EXPECT_EQ(b->comp_brd.omax, 9);
  EXPECT_EQ(b->cnty_size, 3);
  EXPECT_EQ(b->intel, 'h');
  Board lrg{};
  Scenario *scn = new Scenario{};
  ASSERT_EQ(read_scnfile("lrg.map", scn), 0);
  lrg.dmax = lrg.omax = 9;
  scnscr_brd_setup(win, &lrg, &scn->comp);
  delete scn;
  EXPECT_EQ(count_cities(&b->comp_brd), count_cities(&lrg) + 8);

  // Coming back shows Medium and Standard again; START alone reads med.map.
  scnscr_create(win);
  drain();
  EXPECT_TRUE(control_is_checked(control_named(win, "Medium")));
  EXPECT_TRUE(control_is_checked(control_named(win, "Standard")));
  EXPECT_FALSE(control_is_checked(control_named(win, "Large")));
  EXPECT_FALSE(control_is_checked(control_named(win, "Intelligent")));
  scnscr_destroy(win, 1);
  EXPECT_EQ(b->human_brd.dmax, 7);
  EXPECT_EQ(b->cnty_size, 2);
  EXPECT_EQ(b->intel, 'm');

  // Left another way (New Game, Load Game), the screen builds no war.
  scnscr_create(win);
  radio_button_select(control_named(win, "Small"));
  scnscr_destroy(win, 0);
  EXPECT_EQ(b->human_brd.dmax, 7);
  EXPECT_EQ(win->control_count, 0) << "no group marker or button is left behind";
}

// The scenario screen from the keyboard: Up and Down choose in the group
// in use (the map sizes until Tab is pressed), stopping at its ends; Tab
// goes to the other group and back; the choice in use is framed.
TEST_F(Game, TheScenarioScreenFromTheKeyboard) {
  keys_install(win);
  win_on_redraw(win, keys_draw_scrn);
  struct Case {
    std::vector<int> keys;
    const char *size, *player;
  } cases[] = {
      {{HOST_KEY_DOWN}, "Large", "Standard"},
      {{HOST_KEY_DOWN, HOST_KEY_DOWN, HOST_KEY_DOWN}, "Large", "Standard"},
      {{HOST_KEY_UP}, "Small", "Standard"},
      {{HOST_KEY_UP, HOST_KEY_UP, HOST_KEY_DOWN}, "Medium", "Standard"},
      {{HOST_KEY_DOWN, HOST_KEY_TAB, HOST_KEY_DOWN}, "Large", "Intelligent"},
      {{HOST_KEY_DOWN, HOST_KEY_TAB, HOST_KEY_DOWN, HOST_KEY_DOWN, HOST_KEY_DOWN}, "Large", "Intelligent"},
      {{HOST_KEY_DOWN, HOST_KEY_TAB, HOST_KEY_DOWN, HOST_KEY_UP, HOST_KEY_UP}, "Large", "Standard"},
      {{HOST_KEY_UP, HOST_KEY_TAB, HOST_KEY_DOWN, HOST_KEY_TAB, HOST_KEY_DOWN}, "Medium", "Intelligent"},
      {{HOST_KEY_UP, HOST_KEY_TAB, HOST_KEY_TAB, HOST_KEY_DOWN, HOST_KEY_DOWN}, "Large", "Standard"},
      {{HOST_KEY_DOWN, HOST_KEY_TAB}, "Large", "Standard"},  // the frame goes with Tab
  };
  const char *names[] = {"Small", "Medium", "Large", "Standard", "Intelligent"};
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "ending on " << k.size << " and " << k.player);
    b->st = 8;
    keys_install(win);
    scnscr_create(win);
    drain();
    for (int key : k.keys) {
      host_inject_key(win->host_part.window, key, 1);
      host_inject_key(win->host_part.window, key, 0);
      drain();
    }
    // Each case starts with Up or Down, in the sizes; each Tab switches.
    const bool sizes_in_use = std::count(k.keys.begin(), k.keys.end(), HOST_KEY_TAB) % 2 == 0;
    for (const char *n : names) {
      Control *c = control_named(win, n);
      ASSERT_NE(c, nullptr) << n;
      bool want = std::strcmp(n, k.size) == 0 || std::strcmp(n, k.player) == 0;
      EXPECT_EQ(control_is_checked(c) != 0, want) << n;
      // The frame around the choice of the group used last, and only there.
      bool frame = want && (std::strcmp(n, k.size) == 0) == sizes_in_use;
      EXPECT_EQ(host_window_pixel(win->host_part.window, c->x - 6, c->y + 10) == 0, frame) << n << " framed";
    }
    scnscr_destroy(win, 0);
  }
}

}  // namespace
