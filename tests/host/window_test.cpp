// Windows, the paint protocol, scrolling, the queue and input on the headless backend.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

// Drives windows through the host_* calls on the headless backend and checks the messages, pixels
// and return values that come back. The fixture registers a class whose procedure writes paints
// and other messages into a recorder, reached through a global pointer that SetUp sets before it
// creates the window. Tests typically show the window, drain the queue to get the first paint out
// of the way, clear the records, then act and compare. Input is injected into the queue and
// reaches the procedure when a loop dispatches it. The screen-size test stands outside the
// fixture, because it has to choose the size before it starts the backend.
struct paint_record {
  host_rect update;
  int erased;
  host_colour seen_inside, seen_outside;  // pixels at begin-paint
};

struct recorder {
  std::vector<paint_record> paints;
  std::vector<host_msg> msgs;
  // Red stands apart from the white background and from the blue and green the tests fill with, so
  // a red pixel shows that the procedure painted it.
  host_colour ink = 0xFF0000;
  // Client positions that proc reads at begin-paint; a test sets them before the paint it wants to
  // look into.
  host_point probe_in{0, 0}, probe_out{0, 0};
};
// The window procedure has no parameter for test state, so it finds the running test's recorder
// here. It must be set before a message can reach proc.
recorder* rec = nullptr;

// Paints go to rec->paints and stop here; other messages go to rec->msgs and on to the default
// procedure. Tests that count msgs therefore do not see paints.
intptr_t proc(host_window w, uint32_t type, uintptr_t wp, intptr_t lp) {
  if (type == HOST_MSG_PAINT) {
    host_paint ps{};
    host_device d = host_begin_paint(w, &ps);
    // Read after begin-paint has erased and before the fill below, so the probes show what the
    // paint protocol left and not the ink.
    paint_record r{ps.update, ps.erased, host_get_pixel(d, rec->probe_in.x, rec->probe_in.y),
                   host_get_pixel(d, rec->probe_out.x, rec->probe_out.y)};
    rec->paints.push_back(r);
    // Paint everything: the device only lets the update region through.
    host_brush b = host_brush_create(rec->ink);
    host_rect all{0, 0, 10000, 10000};
    host_fill_rect(d, &all, b);
    host_brush_delete(b);
    host_end_paint(w, &ps);
    return 0;
  }
  host_msg m{};
  m.window = w;
  m.type = type;
  m.wparam = wp;
  m.lparam = lp;
  // Recorded before the default handling runs, so a message sent from inside that handling would
  // come later in the list.
  rec->msgs.push_back(m);
  return host_default_proc(w, type, wp, lp);
}

class Windows : public Headless {
 protected:
  recorder r;
  host_window w{};
  void SetUp() override {
    Headless::SetUp();
    // Set ahead of the window's creation, because proc dereferences rec for whatever message it
    // receives.
    rec = &r;
    ASSERT_EQ(host_register_class("Test Window", proc, 0xFFFFFF), 1);
    // The frame of 102 x 81 leaves a client area of 100 x 60: 1 of border on each side and 19 more
    // for the caption. Many coordinates in the tests rest on this.
    w = host_window_create("Test Window", "test", HOST_STYLE_CAPTION | HOST_STYLE_SYSMENU, {0, 0, 102, 81});
    ASSERT_NE(w, host_window{});
  }
  // Takes and dispatches messages until the queue is empty and nothing needs paint.
  void drain() {
    host_msg m{};
    // The argument 1 takes the message off the queue, where 0 would leave it there. Characters
    // made by host_translate are queued too, so the same loop picks them up.
    while (host_peek_message(&m, 1)) {
      host_translate(&m);
      host_dispatch(&m);
    }
  }
  void fill_window(host_colour c) {
    // Draws through a window device, outside the paint protocol, so the colour is in place without
    // adding to the update area.
    host_device d = host_window_device(w);
    host_brush b = host_brush_create(c);
    host_rect all{0, 0, 1000, 1000};
    host_fill_rect(d, &all, b);
    host_brush_delete(b);
    host_release_device(w, d);
  }
};

}  // namespace

TEST_F(Windows, FrameMetricsGiveTheClientArea) {
  host_rect c{};
  ASSERT_EQ(host_window_client_rect(w, &c), 1);
  // thin border 1 on each side, caption 20 - 1 at the top
  EXPECT_EQ(c.x, 1);
  EXPECT_EQ(c.y, 1 + 19);
  EXPECT_EQ(c.w, 100);
  EXPECT_EQ(c.h, 81 - 2 - 19);
  // The thick frame takes 4 on each side: 208 - 8 = 200 wide, and 227 - 8 - 19 = 200 high.
  host_window framed = host_window_create("Test Window", "f", HOST_STYLE_CAPTION | HOST_STYLE_FRAME, {100, 50, 208, 227});
  host_window_client_rect(framed, &c);
  EXPECT_EQ(c.x, 104);
  EXPECT_EQ(c.y, 50 + 4 + 19);
  EXPECT_EQ(c.w, 200);
  EXPECT_EQ(c.h, 200);
  EXPECT_EQ(host_metric(HOST_METRIC_SCREEN_W), 1024);
  EXPECT_EQ(host_metric(HOST_METRIC_SCREEN_H), 768);
  EXPECT_GT(host_metric(HOST_METRIC_SCREEN_H_MM), 100);
  // Without a caption the caption-only style bits go.
  host_window bare = host_window_create("Test Window", "b", HOST_STYLE_SYSMENU | HOST_STYLE_MINBOX, {0, 0, 10, 10});
  EXPECT_EQ(host_window_style(bare), 0u);
  EXPECT_EQ(host_window_create("No Such Class", "x", 0, {0, 0, 10, 10}), host_window{});
}

TEST_F(Windows, FramesAtTheLimitsOfTheCoordinateRangeKeepTheClientInside) {
  for (host_rect f : {host_rect{INT32_MAX, INT32_MAX, 100, 100}, host_rect{INT32_MIN, INT32_MIN, INT32_MAX, 50}}) {
    host_window h = host_window_create("Test Window", "edge", HOST_STYLE_CAPTION | HOST_STYLE_FRAME, f);
    ASSERT_NE(h, host_window{});
    host_rect c{};
    host_window_client_rect(h, &c);
    // Adding the border to INT32_MAX in 32 bits would wrap to a negative position; the client must
    // not start before its frame.
    EXPECT_GE(c.x, f.x);
    EXPECT_GE(c.y, f.y);
    EXPECT_GE(c.w, 1);
    // The border of 4 would put the client 3 past the limit, so its x is expected to stop at
    // INT32_MAX.
    host_window_set_frame(h, {INT32_MAX - 1, INT32_MAX - 1, 0, 0}, HOST_FRAME_MOVE);
    host_window_client_rect(h, &c);
    EXPECT_EQ(c.x, INT32_MAX);
    host_window_destroy(h);
  }
  // A client area too large for its pixels is refused: what the window says
  // its client is stays backed by pixels.
  host_rect before{};
  host_window_client_rect(w, &before);
  // A refused size returns 0 and must leave the old client area in force, which the last readable
  // pixel below confirms.
  EXPECT_EQ(host_window_set_frame(w, {0, 0, 40000, 40000}, HOST_FRAME_SIZE), 0);
  host_rect c{};
  host_window_client_rect(w, &c);
  EXPECT_EQ(c.w, before.w);
  EXPECT_EQ(c.h, before.h);
  EXPECT_NE(host_window_pixel(w, c.w - 1, c.h - 1), HOST_COLOUR_INVALID);
  EXPECT_EQ(host_window_set_frame(w, {0, 0, 2000, 1000}, HOST_FRAME_SIZE), 1);
  host_window_client_rect(w, &c);
  EXPECT_EQ(c.w, 2000 - 2);
  EXPECT_NE(host_window_pixel(w, c.w - 1, c.h - 1), HOST_COLOUR_INVALID);
}

TEST_F(Windows, APaintCarriesTheInvalidatedAreaErasedWhiteFirst) {
  host_window_show(w, HOST_SHOW_NORMAL);
  drain();
  ASSERT_EQ(r.paints.size(), 1u);  // the first show paints the whole client area
  EXPECT_EQ(r.paints[0].update.w, 100);
  fill_window(0x0000FF);
  r.paints.clear();
  // The area about to be invalidated covers x 10 to 39 and y 20 to 34, so 15, 25 lies inside it
  // and 5, 5 outside.
  r.probe_in = {15, 25};
  r.probe_out = {5, 5};
  host_rect inv{10, 20, 30, 15};
  host_invalidate(w, &inv, 1);
  host_msg m{};
  ASSERT_EQ(host_get_message(&m), 1);
  EXPECT_EQ(m.type, HOST_MSG_PAINT);
  host_dispatch(&m);
  ASSERT_EQ(r.paints.size(), 1u);
  const paint_record& p = r.paints[0];
  EXPECT_EQ(p.update.x, 10);
  EXPECT_EQ(p.update.y, 20);
  EXPECT_EQ(p.update.w, 30);
  EXPECT_EQ(p.update.h, 15);
  EXPECT_EQ(p.erased, 1);
  EXPECT_EQ(p.seen_inside, 0xFFFFFFu);  // erased with the class background
  EXPECT_EQ(p.seen_outside, 0x0000FFu);
  // The paint's own drawing stayed inside the update area.
  EXPECT_EQ(host_window_pixel(w, 15, 25), 0xFF0000u);
  // 9 and 40 are the columns directly beside the area, so a fill one pixel too wide on either side
  // would show.
  EXPECT_EQ(host_window_pixel(w, 9, 25), 0x0000FFu);
  EXPECT_EQ(host_window_pixel(w, 40, 25), 0x0000FFu);
  // Validated: no further paint.
  EXPECT_EQ(host_peek_message(&m, 0), 0);
}

TEST_F(Windows, InvalidationWithoutEraseKeepsThePixels) {
  host_window_show(w, HOST_SHOW_NORMAL);
  drain();
  fill_window(0x00FF00);
  r.paints.clear();
  r.probe_in = {1, 1};
  host_rect inv{0, 0, 5, 5};
  // The last argument 0 asks for no erase, so begin-paint must still find the green fill.
  host_invalidate(w, &inv, 0);
  drain();
  ASSERT_EQ(r.paints.size(), 1u);
  EXPECT_EQ(r.paints[0].erased, 0);
  EXPECT_EQ(r.paints[0].seen_inside, 0x00FF00u);
}

TEST_F(Windows, UpdateNowPaintsBeforeItReturns) {
  host_window_show(w, HOST_SHOW_NORMAL);
  drain();
  r.paints.clear();
  EXPECT_EQ(host_update_window(w), 0);  // nothing to paint
  host_rect inv{50, 10, 10, 10};
  host_invalidate(w, &inv, 1);
  // No message loop runs here: the paint reaches proc inside the call, and the result 1 tells that
  // there was one.
  EXPECT_EQ(host_update_window(w), 1);
  ASSERT_EQ(r.paints.size(), 1u);
  EXPECT_EQ(r.paints[0].update.x, 50);
  // A hidden window is not painted now, but when it is shown.
  host_window_show(w, HOST_SHOW_HIDE);
  host_invalidate(w, &inv, 1);
  // The pending area does not count while the window is hidden, so the result is 0 and no paint is
  // added.
  EXPECT_EQ(host_update_window(w), 0);
  EXPECT_EQ(r.paints.size(), 1u);
}

TEST_F(Windows, ScrollingTenPixelsRightHandsBackTheUncoveredStrip) {
  host_window_show(w, HOST_SHOW_NORMAL);
  drain();
  host_device d = host_window_device(w);
  // Red holds x and blue holds y, so a pixel's colour tells where it stood before the scroll.
  for (int x = 0; x < 100; x++)
    for (int y = 0; y < 50; y++) host_set_pixel(d, x, y, host_rgb(x, 0, y));
  host_region upd = host_region_create(nullptr);
  host_rect src{0, 0, 90, 50}, box{};
  // The 90 columns from 0 move to 10 to 99. Columns 0 to 9 are left uncovered and come back both
  // as a region and as its box.
  ASSERT_EQ(host_scroll_device(d, 10, 0, &src, nullptr, upd, &box), 1);
  host_release_device(w, d);
  for (int x = 10; x < 100; x++) ASSERT_EQ(host_window_pixel(w, x, 7), host_rgb(x - 10, 0, 7)) << x;
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(box.y, 0);
  EXPECT_EQ(box.w, 10);
  EXPECT_EQ(box.h, 50);
  EXPECT_EQ(host_region_rects(upd, nullptr, 0), 1);
  // Repainting the handed-back region paints only the strip.
  r.paints.clear();
  host_invalidate_region(w, upd, 0);
  host_update_window(w);
  ASSERT_EQ(r.paints.size(), 1u);
  EXPECT_EQ(r.paints[0].update.w, 10);
  // The ink reaches column 9, the last of the strip; column 10 still holds the scrolled pixel that
  // began at x 0.
  EXPECT_EQ(host_window_pixel(w, 9, 7), 0xFF0000u);
  EXPECT_EQ(host_window_pixel(w, 10, 7), host_rgb(0, 0, 7));
  host_region_delete(upd);
}

TEST_F(Windows, ClicksCarryButtonsModifiersAndPackedPosition) {
  host_window_show(w, HOST_SHOW_NORMAL);
  drain();
  r.msgs.clear();
  host_inject_click(w, HOST_BUTTON_LEFT, 30, 40, 0);
  host_inject_click(w, HOST_BUTTON_LEFT, 3, 4, HOST_MK_SHIFT | HOST_MK_CONTROL);
  host_inject_mouse_button(w, HOST_BUTTON_RIGHT, 1, 5, 6);
  host_inject_mouse_move(w, 7, 8);
  host_inject_mouse_button(w, HOST_BUTTON_RIGHT, 0, 5, 6);
  drain();
  struct want {
    uint32_t type;
    uintptr_t wparam;
    int x, y;
  };
  // wparam gives the buttons held after the event: a press includes its own button, a release no
  // longer does, and a move in between carries the one still down. Two clicks give four messages,
  // and the right button with its move gives three.
  const want expect[] = {
      {HOST_MSG_LBUTTONDOWN, HOST_MK_LBUTTON, 30, 40},
      {HOST_MSG_LBUTTONUP, 0, 30, 40},
      {HOST_MSG_LBUTTONDOWN, HOST_MK_LBUTTON | HOST_MK_SHIFT | HOST_MK_CONTROL, 3, 4},
      {HOST_MSG_LBUTTONUP, HOST_MK_SHIFT | HOST_MK_CONTROL, 3, 4},
      {HOST_MSG_RBUTTONDOWN, HOST_MK_RBUTTON, 5, 6},
      {HOST_MSG_MOUSEMOVE, HOST_MK_RBUTTON, 7, 8},
      {HOST_MSG_RBUTTONUP, 0, 5, 6},
  };
  ASSERT_EQ(r.msgs.size(), std::size(expect));
  for (size_t i = 0; i < std::size(expect); i++) {
    EXPECT_EQ(r.msgs[i].type, expect[i].type) << i;
    EXPECT_EQ(r.msgs[i].wparam, expect[i].wparam) << i;
    // lparam packs x into the low 16 bits and y into the next 16.
    EXPECT_EQ(int(r.msgs[i].lparam & 0xFFFF), expect[i].x) << i;
    EXPECT_EQ(int((r.msgs[i].lparam >> 16) & 0xFFFF), expect[i].y) << i;
  }
}

TEST_F(Windows, KeysTranslateToCharactersAndSetTheKeyState) {
  host_window_show(w, HOST_SHOW_NORMAL);
  drain();
  r.msgs.clear();
  struct step {
    int key;
    uint32_t mods;
    uint32_t down_type;
    uint32_t ch;  // 0: no character message
  };
  // Control turns a letter into its place in the alphabet, so S gives 19. Alt changes the message
  // type but keeps the character, and F1 and the arrow give none.
  const step steps[] = {
      {'A', 0, HOST_MSG_KEYDOWN, 'a'},
      {'A', HOST_MK_SHIFT, HOST_MSG_KEYDOWN, 'A'},
      {'S', HOST_MK_CONTROL, HOST_MSG_KEYDOWN, 19},
      {'E', HOST_MK_ALT, HOST_MSG_SYSKEYDOWN, 'e'},
      {'2', HOST_MK_SHIFT, HOST_MSG_KEYDOWN, '@'},
      {HOST_KEY_ENTER, 0, HOST_MSG_KEYDOWN, 13},
      {HOST_KEY_F1, HOST_MK_CONTROL, HOST_MSG_KEYDOWN, 0},
      {HOST_KEY_LEFT, HOST_MK_SHIFT, HOST_MSG_KEYDOWN, 0},
  };
  for (const step& s : steps) {
    // Modifiers are pressed as keys of their own before the main key and released after it in
    // reverse order, as a hand on a keyboard would do.
    if (s.mods & HOST_MK_SHIFT) host_inject_key(w, HOST_KEY_SHIFT, 1);
    if (s.mods & HOST_MK_CONTROL) host_inject_key(w, HOST_KEY_CONTROL, 1);
    if (s.mods & HOST_MK_ALT) host_inject_key(w, HOST_KEY_ALT, 1);
    host_inject_key(w, s.key, 1);
    host_msg m{};
    // Take messages up to this key's press, checking the key state it brings.
    for (;;) {
      // Modifier presses come first and are skipped. The assertion ends the test if the queue runs
      // out, where the loop would otherwise spin forever.
      ASSERT_EQ(host_peek_message(&m, 1), 1);
      if (m.wparam == uintptr_t(s.key) && (m.type == HOST_MSG_KEYDOWN || m.type == HOST_MSG_SYSKEYDOWN)) break;
    }
    EXPECT_EQ(m.type, s.down_type) << s.key;
    EXPECT_EQ(host_key_state(HOST_KEY_SHIFT), (s.mods & HOST_MK_SHIFT) ? 1 : 0) << s.key;
    EXPECT_EQ(host_key_state(HOST_KEY_CONTROL), (s.mods & HOST_MK_CONTROL) ? 1 : 0) << s.key;
    EXPECT_EQ(host_key_state(s.key), 1);
    EXPECT_EQ(host_translate(&m), s.ch ? 1 : 0) << s.key;
    if (s.ch) {
      host_msg c{};
      // The character must be the next message, ahead of the key release, which is injected
      // further down.
      ASSERT_EQ(host_peek_message(&c, 1), 1);
      EXPECT_EQ(c.type, (s.mods & HOST_MK_ALT) ? HOST_MSG_SYSCHAR : HOST_MSG_CHAR);
      EXPECT_EQ(c.wparam, s.ch) << s.key;
    }
    host_inject_key(w, s.key, 0);
    if (s.mods & HOST_MK_ALT) host_inject_key(w, HOST_KEY_ALT, 0);
    if (s.mods & HOST_MK_CONTROL) host_inject_key(w, HOST_KEY_CONTROL, 0);
    if (s.mods & HOST_MK_SHIFT) host_inject_key(w, HOST_KEY_SHIFT, 0);
    // Clears the releases from the queue, so the next step starts with no key held and no message
    // left over.
    drain();
  }
  EXPECT_EQ(host_key_state(HOST_KEY_SHIFT), 0);
}

TEST_F(Windows, TypedTextArrivesAsCharacters) {
  host_window_show(w, HOST_SHOW_NORMAL);
  drain();
  r.msgs.clear();
  // The escape ends at the exclamation mark, which is no hex digit, so this is the single byte
  // 0xE9; it has to arrive unchanged.
  host_inject_text(w, "Hi, \xe9!");
  drain();
  std::string got;
  for (const host_msg& m : r.msgs)
    if (m.type == HOST_MSG_CHAR) got += char(m.wparam);
  EXPECT_EQ(got, "Hi, \xe9!");
}

TEST_F(Windows, AnEmptyQueueEndsTheLoopInsteadOfHanging) {
  host_window_show(w, HOST_SHOW_NORMAL);
  drain();
  host_msg m{};
  // With nothing queued the call returns 0 and fills in a quit message, so a loop of the usual
  // form ends. After host_post_quit the exit code is in wparam.
  EXPECT_EQ(host_get_message(&m), 0);
  EXPECT_EQ(m.type, HOST_MSG_QUIT);
  host_post_quit(3);
  EXPECT_EQ(host_get_message(&m), 0);
  EXPECT_EQ(m.wparam, 3u);
}

TEST_F(Windows, CloseByDefaultHidesAndResizeSendsSizeAtOnce) {
  host_window_show(w, HOST_SHOW_NORMAL);
  drain();
  r.msgs.clear();
  fill_window(0x445566);
  host_window_set_frame(w, {0, 0, 152, 101}, HOST_FRAME_SIZE);
  // No messages are taken between the resize and this check, so the size message must have reached
  // proc inside host_window_set_frame.
  ASSERT_FALSE(r.msgs.empty());
  EXPECT_EQ(r.msgs.back().type, HOST_MSG_SIZE);
  // The shift binds tighter than the or: width 150 sits in the low half, height 101 - 2 - 19 = 80
  // in the high half.
  EXPECT_EQ(r.msgs.back().lparam, intptr_t(150 | 80 << 16));
  EXPECT_EQ(host_window_pixel(w, 99, 59), 0x445566u);  // old pixels kept
  EXPECT_EQ(host_window_pixel(w, 120, 10), 0xFFFFFFu);  // new part white
  host_post_message(w, HOST_MSG_CLOSE, 0, 0);
  drain();
  EXPECT_EQ(host_window_visible(w), 0);
}

TEST_F(Windows, ShrinkingThenGrowingKeepsOnlyWhatStayedInside) {
  fill_window(0x445566);
  host_window_set_frame(w, {0, 0, 62, 51}, HOST_FRAME_SIZE);   // client 60 x 30
  host_window_set_frame(w, {0, 0, 152, 101}, HOST_FRAME_SIZE);  // client 150 x 80
  // After the cut to 60 x 30 the last kept pixel is 59, 29. Pixels such as 60, 0 lay inside the
  // first 100 x 60 area, so they would show the old colour if the cut-off part were brought back.
  struct Case { int x, y; host_colour want; } cases[] = {
      {0, 0, 0x445566},   {59, 29, 0x445566},  // kept through both sizes
      {60, 0, 0xFFFFFF},  {99, 29, 0xFFFFFF},  // cut off by the smaller size
      {0, 30, 0xFFFFFF},  {59, 59, 0xFFFFFF},
      {149, 0, 0xFFFFFF}, {0, 79, 0xFFFFFF}, {149, 79, 0xFFFFFF},  // new
  };
  for (const Case& c : cases)
    EXPECT_EQ(host_window_pixel(w, c.x, c.y), c.want) << "pixel " << c.x << "," << c.y;
}

// A window is white before anything is drawn: after a resize too, and to
// a device that draws on it, which finds white around what it draws.
TEST_F(Windows, AWindowNeverDrawnIsWhiteAtEverySize) {
  for (host_rect frame : {host_rect{0, 0, 62, 51}, host_rect{0, 0, 152, 101}}) {
    host_window_set_frame(w, frame, HOST_FRAME_SIZE);
    host_rect c{};
    host_window_client_rect(w, &c);
    for (int y = 0; y < c.h; y += 7)
      for (int x = 0; x < c.w; x += 7) ASSERT_EQ(host_window_pixel(w, x, y), 0xFFFFFFu) << x << "," << y;
  }
  host_device d = host_window_device(w);
  host_brush b = host_brush_create(0x112233);
  // This r hides the fixture's recorder of the same name until the end of the test.
  host_rect r{10, 10, 5, 5};
  host_fill_rect(d, &r, b);
  host_brush_delete(b);
  host_delete_device(d);
  EXPECT_EQ(host_window_pixel(w, 12, 12), 0x112233u);
  EXPECT_EQ(host_window_pixel(w, 9, 12), 0xFFFFFFu);
  EXPECT_EQ(host_window_pixel(w, 140, 70), 0xFFFFFFu);
}

// The part of r inside a client area of w x h.
host_rect rect_clip(host_rect r, int w, int h) {
  int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0), x1 = std::min(r.x + r.w, w), y1 = std::min(r.y + r.h, h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The first paint of a window never drawn: what it erases takes the
// class's background, and what it leaves stays white.
TEST_F(Windows, AFirstPaintErasesOnlyItsPart) {
  ASSERT_EQ(host_register_class("Grey Window", proc, 0x808080), 1);
  // Parts inside, at the top-left corner, over it, and all but one column
  // or one row; then the whole window.
  const host_rect parts[] = {{5, 6, 20, 10},  {0, 0, 20, 10},  {-5, -5, 20, 10},
                             {0, 0, 99, 500}, {0, 0, 500, 59}, {0, 0, 0, 0}};
  for (const host_rect& asked : parts) {
    const bool whole = asked.w == 0;
    SCOPED_TRACE(testing::Message() << (whole ? "the whole window" : "a part") << " erased: " << asked.x << ","
                                    << asked.y << " " << asked.w << "x" << asked.h);
    host_window g = host_window_create("Grey Window", "grey", HOST_STYLE_CAPTION, {0, 0, 102, 81});
    ASSERT_NE(g, host_window{});
    host_rect c{};
    host_window_client_rect(g, &c);
    ASSERT_EQ(c.w, 100);
    ASSERT_EQ(c.h, 60);
    const host_rect part = rect_clip(asked, c.w, c.h);
    host_invalidate(g, whole ? nullptr : &asked, 1);
    host_paint ps{};
    ASSERT_NE(host_begin_paint(g, &ps), host_device{});
    host_end_paint(g, &ps);
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        bool erased = whole || (x >= part.x && x < part.x + part.w && y >= part.y && y < part.y + part.h);
        ASSERT_EQ(host_window_pixel(g, x, y), erased ? 0x808080u : 0xFFFFFFu) << x << "," << y;
      }
    host_window_destroy(g);
  }
}

TEST_F(Windows, AScriptDrivesTheProgramWhileItWaits) {
  host_window_show(w, HOST_SHOW_NORMAL);
  drain();
  r.msgs.clear();
  const char* path = "host_script_test.txt";
  {
    // The inner block closes the stream, which flushes the script to disk before
    // host_replay_script opens it.
    std::ofstream f(path);
    f << "# a comment\n"
         "window test\n"
         "click 10 20\n"
         "type ok\n"
         "wait 1500\n"
         "key s control\n"
         "shot host_script_test.png\n"
         "quit\n";
  }
  ASSERT_EQ(host_replay_script(path), 1);
  uint32_t start = host_tick();
  host_msg m{};
  std::string chars;
  std::vector<uint32_t> types;
  while (host_get_message(&m)) {
    host_translate(&m);
    host_dispatch(&m);
    types.push_back(m.type);
    if (m.type == HOST_MSG_CHAR) chars += char(m.wparam);
  }
  EXPECT_EQ(chars, std::string("ok") + char(19));
  EXPECT_EQ(types.front(), HOST_MSG_LBUTTONDOWN);
  // The scripted wait has to show on the host clock, so at least 1500 ticks pass during the loop.
  EXPECT_GE(host_tick() - start, 1500u);
  EXPECT_EQ(host_script_pending(), 0);
  std::ifstream png("host_script_test.png", std::ios::binary);
  char sig[8] = {};
  png.read(sig, 8);
  // A PNG file has these letters in bytes 1 to 3. If the file is absent, sig stays zero and the
  // comparison fails.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  std::remove(path);
  std::remove("host_script_test.png");
}

TEST_F(Windows, ABadScriptLineRefusesTheScript) {
  const char* path = "host_script_bad.txt";
  {
    std::ofstream f(path);
    // A click needs two coordinates. One bad line refuses the script as a whole, so nothing is
    // left pending.
    f << "click 10\n";
  }
  EXPECT_EQ(host_replay_script(path), 0);
  EXPECT_EQ(host_script_pending(), 0);
  EXPECT_EQ(host_replay_script("no/such/script.txt"), 0);
  std::remove(path);
}

TEST_F(Windows, StaleWindowHandlesAreRefused) {
  // w keeps its old value after this, and each call below must answer with its own failure value:
  // 0, a null device or HOST_COLOUR_INVALID.
  host_window_destroy(w);
  EXPECT_EQ(host_window_valid(w), 0);
  EXPECT_EQ(host_window_device(w), host_device{});
  EXPECT_EQ(host_invalidate(w, nullptr, 1), 0);
  EXPECT_EQ(host_post_message(w, HOST_MSG_CLOSE, 0, 0), 0);
  EXPECT_EQ(host_window_pixel(w, 0, 0), HOST_COLOUR_INVALID);
  host_paint ps{};
  EXPECT_EQ(host_begin_paint(w, &ps), host_device{});
}

TEST_F(Windows, ServicesOfTheHeadlessBackend) {
  EXPECT_EQ(host_clipboard_get(), nullptr);
  EXPECT_EQ(host_clipboard_set("a\r\nb"), 1);
  ASSERT_NE(host_clipboard_get(), nullptr);
  EXPECT_STREQ(host_clipboard_get(), "a\r\nb");
  host_beep();
  EXPECT_EQ(host_headless_beeps(), 1);
  uint32_t t = host_tick();
  host_sleep(250);
  EXPECT_GE(host_tick() - t, 250u);
  EXPECT_EQ(host_launch("viewer \"my file.txt\" word"), 1);
  // The quotes keep "my file.txt" together as one argument and are gone from the recorded command.
  EXPECT_STREQ(host_headless_launched(), "viewer my file.txt word");
  EXPECT_EQ(host_help_open(".\\help.hlp", "introduction"), 1);
  // The backslash in the path has become a slash. Searching for the text leaves open what the
  // backend puts in front of it.
  EXPECT_NE(std::string(host_headless_launched()).find("./help.hlp introduction"), std::string::npos);
  EXPECT_EQ(host_sound_play("no-such.wav", HOST_SOUND_ASYNC | HOST_SOUND_NODEFAULT), 0);
  // A real 8-bit mono file plays; a truncated header does not.
  {
    std::ofstream f("host_test.wav", std::ios::binary);
    // WAV numbers are little-endian, so the lowest byte goes first whatever the machine's own
    // order.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) f.put(char(v >> (8 * i))); };
    auto u16 = [&](uint32_t v) { f.put(char(v)); f.put(char(v >> 8)); };
    f << "RIFF";
    // The RIFF size counts what follows it: 4 for WAVE, 24 for the format chunk, 8 for the data
    // header, then 100 samples.
    u32(36 + 100);
    f << "WAVEfmt ";
    u32(16); u16(1); u16(1); u32(8000); u32(8000); u16(1); u16(8);
    f << "data";
    u32(100);
    // Unsigned 8-bit sound has its middle at 128; the samples ramp from 118 to 137 and repeat
    // every 20.
    for (int i = 0; i < 100; i++) f.put(char(128 + (i % 20) - 10));
  }
  EXPECT_EQ(host_sound_play("host_test.wav", HOST_SOUND_ASYNC | HOST_SOUND_NODEFAULT), 1);
  EXPECT_STREQ(host_headless_sound(), "host_test.wav");
  host_sound_stop();
  EXPECT_STREQ(host_headless_sound(), "");
  {
    std::ofstream f("host_test.wav", std::ios::binary);
    f << "RIFF\x10\0\0\0WAVEfmt \x10\0\0\0\x01";
  }
  EXPECT_EQ(host_sound_play("host_test.wav", HOST_SOUND_ASYNC), 0);
  std::remove("host_test.wav");
  EXPECT_EQ(host_display_has_palette(), 0);
}

TEST_F(Windows, TheIdleHookFeedsAWaitingLoop) {
  host_window_show(w, HOST_SHOW_NORMAL);
  drain();
  r.msgs.clear();
  struct feeder {
    host_window w;
    int calls = 0;
  } f{w};
  // A lambda without captures converts to a plain function pointer, so its state travels through
  // ctx. f must outlive the loop that calls the hook.
  host_headless_set_idle(
      [](void* ctx) {
        auto* fd = static_cast<feeder*>(ctx);
        // Input is injected on the first call alone. The second call adds nothing, so
        // host_get_message gives up waiting.
        if (fd->calls++ == 0) host_inject_click(fd->w, HOST_BUTTON_LEFT, 12, 34, 0);
      },
      &f);
  host_msg m{};
  while (host_get_message(&m)) host_dispatch(&m);
  EXPECT_EQ(f.calls, 2);  // once to click, once more finding nothing: the loop ends
  ASSERT_EQ(r.msgs.size(), 2u);
  EXPECT_EQ(r.msgs[0].type, HOST_MSG_LBUTTONDOWN);
  EXPECT_EQ(r.msgs[0].lparam, intptr_t(12 | 34 << 16));
}

TEST(HeadlessScreen, TheScreenSizeComesFromTheSetting) {
  host_headless_set_screen(800, 600);
  ASSERT_EQ(host_start_backend(HOST_BACKEND_HEADLESS), HOST_BACKEND_HEADLESS);
  EXPECT_EQ(host_metric(HOST_METRIC_SCREEN_W), 800);
  EXPECT_EQ(host_metric(HOST_METRIC_SCREEN_H), 600);
  // This is 96 dots per inch with 25.4 mm to the inch, in whole numbers: 203200 / 960 gives 211.
  EXPECT_EQ(host_metric(HOST_METRIC_SCREEN_W_MM), 800 * 254 / 960);
  host_stop();
  // Puts back the size that the frame test above expects from the backend.
  host_headless_set_screen(1024, 768);
  EXPECT_EQ(host_metric(HOST_METRIC_SCREEN_W), 0);  // no backend, no screen
}
