// Shared helpers of the host tests: memory canvases and a headless backend.
#pragma once

#include <gtest/gtest.h>

#include "headless.h"
#include "host.h"

// A memory device with its own picture.
struct canvas {
  host_device dev{};
  host_picture pic{};
  canvas(int w, int h, int bits = 32) {
    pic = host_picture_create(w, h, bits);
    dev = host_memory_device(host_device{});
    host_select_picture(dev, pic);
  }
  ~canvas() {
    host_delete_device(dev);
    host_picture_delete(pic);
  }
  canvas(const canvas&) = delete;
  canvas& operator=(const canvas&) = delete;
  void fill(host_colour c) {
    host_brush b = host_brush_create(c);
    host_rect r{0, 0, 32768, 32768};
    host_fill_rect(dev, &r, b);
    host_brush_delete(b);
  }
  host_colour at(int x, int y) const { return host_get_pixel(dev, x, y); }
  void set(int x, int y, host_colour c) { host_set_pixel(dev, x, y, c); }
};

// Starts the headless backend for each test and stops it after.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host_start_backend(HOST_BACKEND_HEADLESS), HOST_BACKEND_HEADLESS); }
  void TearDown() override { host_stop(); }
};

// Brush selection that puts the old brush back and deletes the new one.
struct with_brush {
  host_device dev;
  host_brush brush, old;
  with_brush(host_device d, host_colour c) : dev(d), brush(host_brush_create(c)) { old = host_select_brush(d, brush); }
  ~with_brush() {
    host_select_brush(dev, old);
    host_brush_delete(brush);
  }
};
