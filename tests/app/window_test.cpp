// Windows on the headless host: frame rectangles, geometry, showing and
// hiding, the paint order read back from real pixels, palettes and closing.
#include <string>

#include "app_fixture.h"
#include "control.h"
#include "graphics.h"
#include "input.h"
#include "region.h"

namespace {

std::string paint_log;

// Covers only the left half, x 0 to 99 of the 200, so the right half still shows the background.
void log_redraw_left_green(Window *w, Graphics *g) {
  paint_log += "window ";
  gr_set_colour(g, colour_rgb(0, 255, 0));
  g->fill_rect(g, 0, 0, w->rect.width / 2, w->rect.height);
}

void draw_a(Control *, Graphics *g) {
  paint_log += "A ";
  gr_set_colour(g, colour_rgb(255, 0, 0));
  g->fill_rect(g, -20, -20, 100, 100);  // spills past A: the clip keeps it inside
}

// Paints nothing, so the yellow found in B can only come from its background.
void draw_b(Control *, Graphics *) { paint_log += "B "; }

// With T at 20,70 the square lands on 25 to 34 across and 75 to 84 down in the window. The probe
// at 27,77 hits it, while 22,72 is inside T but beside the square.
void draw_t(Control *, Graphics *g) {
  paint_log += "T ";
  gr_set_colour(g, colour_rgb(255, 0, 255));
  g->fill_rect(g, 5, 5, 10, 10);
}

struct Case {
  // Window coordinates, not relative to any Control.
  int x, y;
  uint32_t expected;
  const char *why;
};

// Without clipping, A's fill would reach from -10 to 89 in the window and turn the probe at 5,5
// red. That point stays green because drawing is confined to A's own area, 10 to 59.
TEST_F(HeadlessApp, PaintOrderBackgroundRedrawThenControlsEachClipped) {
  Window *w = win_new(app, 100, 100, 200, 100, "paint", 0);
  w->background = colour_rgb(0, 0, 255);
  win_on_redraw(w, log_redraw_left_green);
  Control *a = control_create(w, 10, 10, 50, 50);
  control_on_draw(a, draw_a);
  Control *b = control_create(w, 40, 40, 50, 50);  // newer: in front of A
  b->background = colour_rgb(255, 255, 0);
  control_on_draw(b, draw_b);
  Control *t = control_create(w, 20, 70, 30, 30);
  // The first argument is the transparency; 255 means nothing of the background is painted, so the
  // window's green stays visible under T.
  t->background = colour_trgb(255, 255, 255, 255);
  control_on_draw(t, draw_t);
  Control *plain = control_create(w, 150, 10, 20, 20);  // opaque, draws nothing
  (void)plain;
  // Emptied just before showing, because win_show paints before it returns and the log is read
  // straight after it.
  paint_log.clear();
  win_show(w);
  EXPECT_EQ(paint_log, "window A B T ") << "oldest Control first, after the window's own drawing";
  const Case cases[] = {
      {120, 50, RGB_BLUE, "the background where nothing else draws"},
      {5, 5, RGB_GREEN, "the window's drawing outside every Control"},
      {2, 95, RGB_GREEN, "A's spill is clipped to A"},
      {15, 15, RGB_RED, "A's own drawing"},
      {45, 45, RGB_YELLOW, "B hides A where they overlap"},
      {85, 85, RGB_YELLOW, "B's background"},
      {22, 72, RGB_GREEN, "a transparent Control shows what is under it"},
      {27, 77, RGB_MAGENTA, "the transparent Control's drawing"},
      {160, 20, RGB_WHITE, "an opaque Control hides the background under it"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(hex(pixel(w, c.x, c.y)), hex(c.expected)) << c.why << " at " << c.x << "," << c.y;
}

TEST_F(HeadlessApp, RedrawRectRepaintsOnlyThatArea) {
  Window *w = shown_window();
  drain();
  EXPECT_EQ(hex(pixel(w, 50, 50)), hex(RGB_WHITE));
  // Storing the colour paints nothing. The redraw that follows covers 10 to 29 both ways, so 15,15
  // turns red while 50,50 keeps the old white.
  w->background = colour_rgb(255, 0, 0);
  win_redraw_rect(w, rect_set(10, 10, 20, 20));
  EXPECT_EQ(hex(pixel(w, 15, 15)), hex(RGB_RED));
  EXPECT_EQ(hex(pixel(w, 50, 50)), hex(RGB_WHITE));
  EXPECT_EQ(w->paint_region, nullptr);
  // The setter, unlike the plain assignment above, repaints the whole window, so the point outside
  // the earlier rectangle changes too.
  win_set_background(w, colour_rgb(0, 0, 0));
  EXPECT_EQ(hex(pixel(w, 50, 50)), hex(RGB_BLACK));
}

int redraws = 0;
void count_redraw(Window *, Graphics *) { redraws++; }

// Neither call reaches the redraw hook while the window is hidden, and showing it then paints
// exactly once, not once per request.
TEST_F(HeadlessApp, RedrawOfAHiddenWindowWaitsUntilItIsShown) {
  Window *w = win_new(app, 10, 10, 100, 50, "hidden", 0);
  win_on_redraw(w, count_redraw);
  redraws = 0;
  win_redraw(w);
  win_draw(w);
  EXPECT_EQ(redraws, 0);
  win_show(w);
  EXPECT_EQ(redraws, 1) << "showing paints before it returns";
  EXPECT_EQ(app->visible_count, 1);
  win_draw(w);
  EXPECT_EQ(redraws, 2);
  win_hide(w);
  // Hiding a hidden window must not count down again; visible_count would otherwise drop below 0.
  win_hide(w);
  EXPECT_EQ(app->visible_count, 0);
}

TEST_F(HeadlessApp, ControlsDrawnAfterHideAndShow) {
  Window *w = shown_window();
  Control *c = control_create(w, 10, 10, 20, 20);
  c->background = colour_rgb(255, 0, 0);
  win_redraw(w);
  EXPECT_EQ(hex(pixel(w, 15, 15)), hex(RGB_RED));
  win_hide(w);
  win_show(w);
  EXPECT_EQ(hex(pixel(w, 15, 15)), hex(RGB_RED)) << "the first paint after showing uses fresh regions";
}

// Flags 0 add the border: x 100 - 1 = 99, width 200 + 2 = 202. With 0x3E0 the frame of 4 goes on
// each side, and the caption adds 19 rather than 20, as it shares one pixel with the edge: y 100 -
// 4 - 19 = 77, height 100 + 8 + 19 = 127.
TEST_F(HeadlessApp, FrameRectangles) {
  // Headless metrics: frame 4, border 1, caption 20; screen 1024 x 768.
  struct FrameCase {
    Rect client;
    int flags;
    // The frame is also fitted to the screen. A client at 0,0 would put it at -4,-23, so it moves
    // to 0,0. At 900,700 it would end past the right and lower edges, so it moves back to 1024 -
    // 202 = 822 and 768 - 102 = 666. A 0x5060 frame is centred instead: (1024 - 402) / 2 = 311 and
    // (768 - 171) / 2 = 298, rounded down.
    Rect frame;
  } cases[] = {
      {{100, 100, 200, 100}, 0, {99, 99, 202, 102}},
      {{100, 100, 200, 100}, 0x3E0, {96, 77, 208, 127}},
      {{0, 0, 778, 520}, 0x3E0, {0, 0, 786, 547}},
      {{0, 0, 400, 150}, 0x5060, {311, 298, 402, 171}},
      {{500, 500, 2000, 2000}, 0, {0, 0, 1024, 768}},
      {{900, 700, 200, 100}, 0, {822, 666, 202, 102}},
  };
  for (const FrameCase &c : cases) {
    Rect f = win_frame_rect(c.client, c.flags);
    EXPECT_EQ(std::to_string(f.x) + "," + std::to_string(f.y) + " " + std::to_string(f.width) + "x" +
                  std::to_string(f.height),
              std::to_string(c.frame.x) + "," + std::to_string(c.frame.y) + " " + std::to_string(c.frame.width) +
                  "x" + std::to_string(c.frame.height))
        << "client " << c.client.x << "," << c.client.y << " flags " << c.flags;
  }
}

TEST_F(HeadlessApp, MainWindowMovedAndSizedKeepsItsClientArea) {
  // 992 is the 0x3E0 of the frame table, so the frame adds 8 to the width and 27 to the height,
  // and both have to be taken off again to keep the client size asked for.
  Window *w = win_new(app, 0, 0, 778, 520, "main", 992);
  win_set_pos(w, rect_set(6, 0, 0, 0));
  win_set_size(w, rect_set(0, 0, 778, 520));
  win_show(w);
  // win_set_size ignores the x and y of its Rect: the zeros here do not move the window from x 6.
  win_set_size(w, rect_set(0, 0, 778, 544));
  EXPECT_EQ(w->rect.width, 778);
  EXPECT_EQ(w->rect.height, 544);
  host_rect client{};
  host_window_client_rect(w->host_part.window, &client);
  EXPECT_EQ(client.w, 778);
  EXPECT_EQ(client.h, 544);
  EXPECT_EQ(client.x, 6);
  EXPECT_EQ(w->rect.x, 6);
}

// Centring happens at creation only. The frame starts at y 298; centring it again for a height of
// 200 would give (768 - 221) / 2 = 273 and shift the client area up.
TEST_F(HeadlessApp, CentredDialogStaysWhereItWasCentredWhenResized) {
  Window *w = win_new(app, 0, 0, 400, 150, "dialog", 0x5060);
  const Rect before = w->rect;
  EXPECT_EQ(before.x, 312);  // frame x 311 plus the border
  win_set_size(w, rect_set(0, 0, 400, 200));
  EXPECT_EQ(w->rect.x, before.x);
  EXPECT_EQ(w->rect.y, before.y);
  EXPECT_EQ(w->rect.height, 200);
}

// The centring flags give way to a later explicit position, which is that of the client area, not
// of the frame.
TEST_F(HeadlessApp, CentredWindowMovesWhereItIsAsked) {
  Window *w = win_new(app, 0, 0, 400, 150, "dialog", 0x5060);
  win_set_pos(w, rect_set(50, 60, 0, 0));
  EXPECT_EQ(w->rect.x, 50);
  EXPECT_EQ(w->rect.y, 60);
}

// The frame is cut to the full 1024 x 768 screen, and the client width follows from it: 1024 less
// a border of 1 on each side is 1022.
TEST_F(HeadlessApp, OversizedWindowIsClampedToTheScreen) {
  Window *w = win_new(app, 500, 500, 2000, 2000, "big", 0);
  host_rect frame{};
  host_window_frame_rect(w->host_part.window, &frame);
  EXPECT_EQ(frame.x, 0);
  EXPECT_EQ(frame.y, 0);
  EXPECT_EQ(frame.w, 1024);
  EXPECT_EQ(frame.h, 768);
  EXPECT_EQ(w->rect.width, 1022);
}

int resizes = 0;
void count_resize(Window *) { resizes++; }

// The open region is already laid out for the new size when win_set_size returns, and a single
// change gives a single callback.
TEST_F(HeadlessApp, ResizeOfAShownWindowLaysOutAndCallsBack) {
  Window *w = shown_window();
  win_on_resize(w, count_resize);
  resizes = 0;
  win_set_size(w, rect_set(0, 0, 300, 150));
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(w->open_region->extents.width, 300);
  EXPECT_EQ(w->open_region->extents.height, 150);
}

// A stand-in for the menu bar: the Window knows it only through the two
// operations handed over with it.
Control *stand_in_bar = nullptr;
std::string shortcuts_asked;
Control *bar_control(MenuBar *) { return stand_in_bar; }
int bar_shortcut(MenuBar *, int letter) {
  shortcuts_asked += char(letter);
  return 1;
}
// Declines every key, as the window asks the menu bar only about keys that no handler consumed.
void pass_key_on(Window *w, int) { w->pass_on = 1; }

TEST_F(HeadlessApp, AMenuBarReachesTheWindowThroughTheOperationsItHandsOver) {
  Window *w = shown_window();
  stand_in_bar = control_create(w, 0, 0, 20, 24);
  int record = 0;
  // Only the address matters: the Window hands it back to the two functions, which ignore it, so
  // it must never be read as a real MenuBar.
  MenuBar *bar = reinterpret_cast<MenuBar *>(&record);
  win_set_menu_bar(w, bar, bar_control, bar_shortcut);
  EXPECT_EQ(w->menu_bar, bar);
  win_set_size(w, rect_set(0, 0, 310, 150));
  EXPECT_EQ(stand_in_bar->width, 310) << "a resize stretches the bar's Control";
  EXPECT_EQ(stand_in_bar->height, 24);
  shortcuts_asked.clear();
  win_on_key(w, pass_key_on);
  // The bar's own answer of 1 does not show in the result, which stays 0 because no key handler
  // consumed the code. The letter asked for is 19 + 64 = 83, 'S'.
  EXPECT_EQ(win_key_event(w, 19, KEY_KIND_CONTROL), 0);
  EXPECT_EQ(shortcuts_asked, "S") << "an unconsumed Control+S asks the bar for S";
  // Without a bar the operations go too, whatever is passed with none.
  win_set_menu_bar(w, nullptr, bar_control, bar_shortcut);
  EXPECT_EQ(w->menu_control, nullptr);
  EXPECT_EQ(w->menu_accelerator, nullptr);
  EXPECT_EQ(win_key_event(w, 19, KEY_KIND_CONTROL), 0);
  // With the bar gone the layout must leave its former Control alone, so the width checked below
  // is still 310 from the earlier resize, not 200.
  win_set_size(w, rect_set(0, 0, 200, 150));
  EXPECT_EQ(shortcuts_asked, "S");
  EXPECT_EQ(stand_in_bar->width, 310);
}

TEST_F(HeadlessApp, ClosingWithoutCallbackHidesAndEndsTheMainLoop) {
  Window *w = shown_window();
  // Posted rather than sent, so the message waits until the main loop takes it. Hiding the last
  // visible window brings visible_count to 0 and lets the loop return; if the window stayed open,
  // this test would not finish.
  host_post_message(w->host_part.window, HOST_MSG_CLOSE, 0, 0);
  EXPECT_EQ(app_main_loop(app), 0);
  EXPECT_EQ(w->visible & 1, 0);
  EXPECT_EQ(app->visible_count, 0);
}

int closes = 0;
void count_close(Window *) { closes++; }

// Once a close callback is set, the request alone hides nothing, so the window is still visible
// after one call. The end of the session does not leave that choice: the query is answered with 1,
// and the message that confirms it takes the window off the screen.
TEST_F(HeadlessApp, CloseCallbackDecides) {
  Window *w = shown_window();
  win_on_close(w, count_close);
  closes = 0;
  host_send_message(w->host_part.window, HOST_MSG_CLOSE, 0, 0);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(w->visible & 1, 1);
  EXPECT_EQ(host_send_message(w->host_part.window, HOST_MSG_QUERYENDSESSION, 0, 0), 1);
  host_send_message(w->host_part.window, HOST_MSG_ENDSESSION, 1, 0);
  EXPECT_EQ(app->visible_count, 0);
}

TEST_F(HeadlessApp, RemovingAPaletteThatWasNeverSetStillInvalidates) {
  Window *w = shown_window();
  drain();
  host_rect box{};
  // Nothing may be waiting for a repaint beforehand, or the box found below could not be put down
  // to win_set_palette.
  ASSERT_EQ(host_get_update_rect(w->host_part.window, &box), 0);
  win_set_palette(w, nullptr);
  EXPECT_EQ(host_get_update_rect(w->host_part.window, &box), 1);
  EXPECT_EQ(box.w, 200);
}

TEST_F(HeadlessApp, PaletteIsCopiedAndReplaced) {
  Window *w = shown_window();
  const Colour colours[2] = {colour_rgb(1, 2, 3), colour_rgb(4, 5, 6)};
  Palette *p = palette_create(2, colours);
  win_set_palette(w, p);
  // Freeing the caller's palette straight away shows that the Window keeps a copy: the colours are
  // read back from it afterwards.
  palette_free(p);
  ASSERT_NE(win_get_palette(w), nullptr);
  EXPECT_EQ(win_get_palette(w)->count, 2);
  EXPECT_EQ(win_get_palette(w)->colours[1], colour_rgb(4, 5, 6));
  EXPECT_NE(w->host_part.palette, host_palette{});
  EXPECT_EQ(win_realize_palette(w), 0);  // a 32-bit display changes nothing
  win_redraw(w);                         // paints with the palette selected
  win_set_palette(w, nullptr);
  EXPECT_EQ(win_get_palette(w), nullptr);
  EXPECT_EQ(w->host_part.palette, host_palette{});
}

TEST_F(HeadlessApp, WindowTakesItsOwnPaletteAgain) {
  Window *w = shown_window();
  const Colour colours[3] = {colour_rgb(1, 2, 3), colour_rgb(4, 5, 6), colour_rgb(7, 8, 9)};
  Palette *p = palette_create(3, colours);
  win_set_palette(w, p);
  palette_free(p);
  // The argument is the very palette being replaced, so it has to be copied before the old one is
  // freed; otherwise the colours would be read from released memory.
  win_set_palette(w, win_get_palette(w));  // the copy it already holds
  ASSERT_NE(win_get_palette(w), nullptr);
  ASSERT_EQ(win_get_palette(w)->count, 3);
  EXPECT_EQ(win_get_palette(w)->colours[2], colour_rgb(7, 8, 9));
  EXPECT_NE(w->host_part.palette, host_palette{});
}

TEST_F(HeadlessApp, TitleAndDataAndDeletion) {
  Window *w = shown_window();
  win_set_title(w, "Vorli's Kettlerain");
  EXPECT_STREQ(win_get_title(w), "Vorli's Kettlerain");
  char buf[64];
  host_window_get_title(w->host_part.window, buf, sizeof buf);
  EXPECT_STREQ(buf, "Vorli's Kettlerain");
  int x = 0;
  win_set_data(w, &x);
  EXPECT_EQ(win_get_data(w), &x);
  Control *c = control_create(w, 0, 0, 10, 10);
  control_create_child(c, 1, 1, 5, 5);
  // Saved beforehand, because w can no longer be used after win_del, while the host can still be
  // asked about the handle.
  host_window hw = w->host_part.window;
  // Deleting a window that is still shown has to lower visible_count as well as window_count. The
  // nested Controls are there so that a chain of them is present at deletion.
  win_del(w);
  EXPECT_EQ(app->visible_count, 0);
  EXPECT_EQ(app->window_count, 0);
  EXPECT_EQ(host_window_valid(hw), 0);
}

}  // namespace
