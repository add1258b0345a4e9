// Shared by the drawing tests: an App on the headless backend with one shown
// window, and pixel reads of its client area.
#pragma once
#include "portable.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app.h"
#include "graphics.h"
#include "headless.h"
#include "host.h"
#include "window.h"

constexpr host_colour HOST_WHITE = 0xFFFFFF, HOST_BLACK = 0x000000, HOST_RED = 0xFF0000;

inline std::string hex(host_colour c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", c);
  return buf;
}

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_setenv("KR_HOST", "headless");
    app_ = app_new(0, nullptr);
    ASSERT_EQ(app_->host, 1);
    win_ = win_new(app_, 10, 10, 200, 120, "draw", 0);
    win_show(win_);
    // Settle the paint of the show.
    while (app_peek_event(app_)) {
    }
  }
  void TearDown() override { app_del(app_); }

  host_colour pixel(int x, int y) const { return host_window_pixel(win_->host_part.window, x, y); }
  // The window's pixels of the rectangle as rows of hex colours, for
  // comparing whole areas before and after.
  std::string area(int x, int y, int w, int h) const {
    std::string s;
    for (int j = 0; j < h; j++) {
      for (int i = 0; i < w; i++) s += hex(pixel(x + i, y + j)) + " ";
      s += "\n";
    }
    return s;
  }
  // Fills a rectangle of the window through a fresh window Graphics.
  void paint(int x, int y, int w, int h, Colour c) {
    Graphics *g = gr_new_window(win_);
    gr_set_colour(g, c);
    g->fill_rect(g, x, y, w, h);
    gr_del(g);
  }

  App *app_ = nullptr;
  Window *win_ = nullptr;
};
