// A headless main window with the game record, fonts, the cell grid and
// plain-coloured pictures, for tests of the target selection and strike
// screens: every picture is a solid colour, so a pixel tells which picture a
// cell shows. Message dialogs are answered at once and their texts kept.
#pragma once
#include "portable.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "bitmap.h"
#include "bvf.h"
#include "colour.h"
#include "control.h"
#include "dialog.h"
#include "font.h"
#include "game_fixture.h"
#include "graphics.h"
#include "grid.h"
#include "headless.h"
#include "host.h"
#include "hrslt.h"
#include "hsel.h"
#include "image.h"
#include "log.h"
#include "screens.h"
#include "window.h"

// The colours of the test pictures (0xRRGGBB as the window reads back).
constexpr uint32_t PIC_GRASS = 0x80FF80, PIC_CITY = 0xFFD700, PIC_DCITY = 0x804000,
                   PIC_CRATER = 0x606060, PIC_QUES = 0xC0C0FF, PIC_BLAST = 0xFF8000,
                   PIC_SMOKE1 = 0xA0A0A0, PIC_SMOKE2 = 0xC8C8C8, PIC_MUSH = 0xFFFFFF,
                   PIC_MUSH2 = 0xFFE0E0, PIC_MARKER = 0xFF00FF, PIC_WATER = 0x0000FF,
                   PANEL_GREY = 0xE0E0E0;

// A valid PCM .wav file, short unless asked otherwise.
inline void write_wav(const std::string &path, uint32_t samples = 800) {
  std::string w = "RIFF";
  auto u32 = [&w](uint32_t v) { for (int i = 0; i < 4; i++) w += char((v >> (8 * i)) & 0xFF); };
  auto u16 = [&w](uint16_t v) { w += char(v & 0xFF); w += char(v >> 8); };
  u32(36 + samples);
  w += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(8000); u32(8000); u16(1); u16(8);
  w += "data";
  u32(samples);
  w += std::string(samples, char(128));
  write_text(path, w);
}

class StrikeScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    in_dir = std::make_unique<InDir>(dir.path());
    write_wav(dir.file("crunch.wav"));
    log_close();
    log_set_enabled(1);
    test_setenv("KR_HOST", "headless");
    host_headless_set_screen(1024, 768);
    app = app_new(0, nullptr);
    ASSERT_EQ(app->host, 1) << "the headless backend did not start";
    win = win_new(app, 100, 50, 778, 520, "Vorli's Kettlerain", 0);
    win_set_background(win, colour_rgb(224, 224, 224));
    bvf = static_cast<BVF *>(std::calloc(1, sizeof(BVF)));
    game_bvf = bvf;
    win_set_data(win, bvf);
    bvf->app = app;
    bvf->win = win;
    bvf->col2 = 308;
    bvf->row2 = 70;
    bvf->intel = 'h';
    grid_setup(&grid, 318, 80, 450, 450, 9, 9);
    bvf->cty_grid = &grid;
    bvf->arial22 = font_new(app, "ARIAL", 1, 22);
    bvf->arial32 = font_new(app, "ARIAL", 1, 32);
    bvf->arial48 = font_new(app, "ARIAL", 1, 48);
    ASSERT_TRUE(bvf->arial22 && bvf->arial32 && bvf->arial48) << "no ARIAL font";
    struct { Bitmap **slot; uint32_t rgb; } pictures[] = {
        {&bvf->grass, PIC_GRASS},   {&bvf->city, PIC_CITY},     {&bvf->dcity, PIC_DCITY},
        {&bvf->crater, PIC_CRATER}, {&bvf->ques, PIC_QUES},     {&bvf->blast, PIC_BLAST},
        {&bvf->smoke1, PIC_SMOKE1}, {&bvf->smoke2, PIC_SMOKE2}, {&bvf->mush, PIC_MUSH},
        {&bvf->mush2, PIC_MUSH2},   {&bvf->water, PIC_WATER}};
    for (auto &p : pictures) *p.slot = solid(p.rgb, 0, 50);
    // The marker covers only the middle of its cell, as a cross would.
    bvf->cross1 = solid(PIC_MARKER, 20, 10);
    bvf->fire = image_create(160, 40, 32);
    for (int y = 0; y < 40; y++)
      for (int x = 0; x < 160; x++) bvf->fire->rows32[y][x] = colour_rgb(255, 0, 0);
    win_on_redraw(win, draw_scrn);
    win_on_mouse_down(win, click_handler);
    win_show(win);
    host_headless_set_idle(answer_dialogs, this);
  }

  void TearDown() override {
    host_headless_set_idle(nullptr, nullptr);
    bitmap_del(bvf->hsel_backgrd);
    bitmap_del(bvf->hrslt_backgrd);
    Bitmap *pictures[] = {bvf->grass, bvf->city,   bvf->dcity, bvf->crater, bvf->ques, bvf->blast,
                          bvf->smoke1, bvf->smoke2, bvf->mush,  bvf->mush2,  bvf->water, bvf->cross1};
    for (Bitmap *p : pictures) bitmap_del(p);
    image_free(bvf->fire);
    app_del(app);
    game_bvf = nullptr;
    std::free(bvf);
    log_close();
  }

  // A 50 x 50 Bitmap, transparent but for an opaque square of the colour at
  // (at, at) of the given size.
  Bitmap *solid(uint32_t rgb, int at, int size) {
    Bitmap *b = bitmap_new(win, 50, 50);
    Graphics *g = gr_new_bitmap(b);
    gr_set_colour(g, colour_rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    g->fill_rect(g, at, at, size, size);
    gr_del(g);
    return b;
  }

  // Dispatches everything queued, pending paints included.
  void drain() {
    while (app_peek_event(app)) {
    }
  }
  void click(int x, int y) {
    host_inject_click(win->host_part.window, HOST_BUTTON_LEFT, x, y, 0);
    drain();
  }
  void click_cell(int r, int c) { click(318 + c * 50 + 25, 80 + r * 50 + 25); }
  // The FIRE or OK button of the screen.
  void press_button() {
    ASSERT_NE(bvf->okbutton, nullptr);
    const Control *b = bvf->okbutton;
    click(b->abs_x + b->width / 2, b->abs_y + b->height / 2);
  }

  uint32_t pixel(int x, int y) const { return host_window_pixel(win->host_part.window, x, y); }
  // A pixel of map cell (r, c), by default in its corner, clear of a marker.
  uint32_t cell_pixel(int r, int c, int dx = 3, int dy = 3) const {
    return pixel(318 + c * 50 + dx, 80 + r * 50 + dy);
  }
  // What the map's rows show, one letter per cell: the picture's colour
  // read in the cell's corner ('?' for a colour no picture has).
  std::string map_shown(int rows, int cols) const {
    std::string s;
    for (int r = 0; r < rows; r++) {
      for (int c = 0; c < cols; c++) s += letter(cell_pixel(r, c));
      s += '\n';
    }
    return s;
  }
  static char letter(uint32_t rgb) {
    struct { uint32_t rgb; char c; } names[] = {
        {PIC_GRASS, '.'}, {PIC_CITY, '#'},  {PIC_DCITY, 'x'},  {PIC_CRATER, 'o'},
        {PIC_WATER, '~'}, {PIC_QUES, 'q'},  {PIC_BLAST, 'b'},  {PIC_SMOKE1, 's'},
        {PIC_SMOKE2, 'S'}, {PIC_MUSH, 'm'}, {PIC_MUSH2, 'M'},  {0x008000, 'g'},
        {PANEL_GREY, ' '}};
    for (auto &n : names)
      if (n.rgb == rgb) return n.c;
    return '?';
  }

  // Whether the window's area shows just this text as the screens draw it
  // (centred across the area from its top), compared pixel by pixel with
  // the text drawn on a blank window.
  ::testing::AssertionResult shows_text(Rect area, Font *font, Colour colour, const char *text,
                                        uint32_t paper = PANEL_GREY) {
    Window *ref = win_new(app, 0, 0, 778, 520, "reference", 0);
    Graphics *g = gr_new_window(ref);
    gr_set_colour(g, colour_rgb((paper >> 16) & 0xFF, (paper >> 8) & 0xFF, paper & 0xFF));
    g->fill_rect(g, 0, 0, 778, 520);
    if (text) screen_text(g, font, colour, area.x, area.y, area.width, area.height, text);
    gr_del(g);
    int differ = 0, inked = 0;
    for (int y = area.y; y < area.y + area.height; y++)
      for (int x = area.x; x < area.x + area.width; x++) {
        uint32_t want = host_window_pixel(ref->host_part.window, x, y);
        if (want != paper) inked++;
        if (pixel(x, y) != want) differ++;
      }
    win_del(ref);
    if (text && inked == 0) return ::testing::AssertionFailure() << "reference drew nothing";
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " pixels differ from \"" << (text ? text : "")
                                         << "\" in (" << area.x << ", " << area.y << ", "
                                         << area.width << ", " << area.height << ")";
  }
  ::testing::AssertionResult blank(Rect area) { return shows_text(area, nullptr, 0, nullptr); }
  // The title over the map.
  ::testing::AssertionResult title_shows(const char *text) {
    return shows_text(Rect{308, 30, 470, 32}, bvf->arial32, colour_rgb(96, 48, 0), text);
  }
  // Black text across the panel from y, h pixels tall.
  ::testing::AssertionResult panel_shows(int y, int h, Font *font, const char *text) {
    return shows_text(Rect{0, y, 308, h}, font, colour_rgb(0, 0, 0), text);
  }
  // "FINAL" at y and "RETALIATION" below it when shown, else nothing there.
  ::testing::AssertionResult final_retaliation(int y, bool shown) {
    if (!shown) return blank(Rect{0, y, 308, 105});
    ::testing::AssertionResult r = shows_text(Rect{0, y, 308, 50}, bvf->arial48, colour_rgb(255, 0, 0), "FINAL");
    if (!r) return r;
    return shows_text(Rect{0, y + 55, 308, 50}, bvf->arial48, colour_rgb(255, 0, 0), "RETALIATION");
  }
  ::testing::AssertionResult shots_label(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "Place %d shots", n);
    return shows_text(Rect{0, 200, 308, 50}, bvf->arial48, colour_rgb(0, 0, 0), text);
  }

  std::string trace() const { return read_text(dir.file("log")); }

  TempDir dir;
  std::unique_ptr<InDir> in_dir;
  App *app = nullptr;
  Window *win = nullptr;
  BVF *bvf = nullptr;
  CellGrid grid{};
  std::vector<std::string> messages;  // "title: text" of every message dialog

 private:
  // Answers each message dialog with Enter once it is up (with its close box
  // should it still be up after that), so a test cannot hang on one.
  static void answer_dialogs(void *ctx) {
    auto *t = static_cast<StrikeScreen *>(ctx);
    for (int i = t->app->window_count - 1; i >= 0; i--) {
      Window *w = t->app->windows[i];
      if (!(w->visible & 1) || w == t->win) continue;
      if (w == t->answered) {  // Enter did not end it: the close box does
        host_post_message(w->host_part.window, HOST_MSG_CLOSE, 0, 0);
        return;
      }
      t->answered = w;
      DialogData *d = dialog_data(w);
      t->messages.push_back(std::string(win_get_title(w)) + ": " + (d && d->text ? d->text : ""));
      host_inject_key(w->host_part.window, HOST_KEY_ENTER, 1);
      host_inject_key(w->host_part.window, HOST_KEY_ENTER, 0);
      return;
    }
    t->answered = nullptr;
  }
  Window *answered = nullptr;
};
