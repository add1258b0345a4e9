// A headless App for tests of windows, input and controls, with helpers to
// pump the queue and read the window's pixels.
#pragma once
#include "portable.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <string>

#include "app.h"
#include "headless.h"
#include "host.h"
#include "window.h"

class HeadlessApp : public ::testing::Test {
 protected:
  void SetUp() override {
    test_setenv("KR_HOST", "headless");
    host_headless_set_screen(1024, 768);
    app = app_new(0, nullptr);
    ASSERT_EQ(app->host, 1) << "the headless backend did not start";
  }
  void TearDown() override { app_del(app); }

  // A shown 200 x 100 window with no frame at (100, 100).
  Window *shown_window(int32_t width = 200, int32_t height = 100) {
    Window *w = win_new(app, 100, 100, width, height, "test", 0);
    win_show(w);
    return w;
  }

  // Dispatches everything queued (including pending paints).
  void drain() {
    while (app_peek_event(app)) {
    }
  }

  // The pixel of the window's client area as 0xRRGGBB.
  static uint32_t pixel(const Window *w, int x, int y) { return host_window_pixel(w->host_part.window, x, y); }

  static std::string hex(uint32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", c);
    return buf;
  }

  App *app = nullptr;
};

constexpr uint32_t RGB_WHITE = 0xFFFFFF, RGB_BLACK = 0x000000, RGB_RED = 0xFF0000, RGB_GREEN = 0x00FF00,
                   RGB_BLUE = 0x0000FF, RGB_YELLOW = 0xFFFF00, RGB_MAGENTA = 0xFF00FF;
