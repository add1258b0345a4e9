// A list box of 500 lines, 40 to a page, scrolled one line at a time
// through its vertical scroll bar's arrows (the visible lines move by one
// pixel copy and only the uncovered line is drawn), timed against redrawing
// the whole content in the same run. Prints each time and the ratio (full
// redraw time / scroll time). Goal: a one-line scroll well under a full
// redraw (ratio above 2).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app.h"
#include "control.h"
#include "font.h"
#include "host.h"
#include "input.h"
#include "listbox.h"
#include "window.h"

namespace {

constexpr int kRounds = 9;
constexpr int kReps = 200;

double best_us(const std::function<void()> &f) {
  double best = 1e30;
  for (int r = 0; r < kRounds; r++) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kReps; i++) f();
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count() / kReps);
  }
  return best;
}

}  // namespace

int main() {
  setenv("KR_HOST", "headless", 1);
  App *app = app_new(0, nullptr);
  if (!app || app->host != 1) {
    std::fprintf(stderr, "no headless host\n");
    return 1;
  }
  Font *font = font_default(app);
  const int lh = font_size(font) + 1;
  font_release(font);
  Window *w = win_new(app, 0, 0, 640, 28 + 40 * lh + 20, "bench", 0);
  win_show(w);
  std::vector<std::string> lines;
  for (int i = 0; i < 500; i++) lines.push_back("entry " + std::to_string(i) + " of the list, with some more text");
  std::vector<const char *> p;
  for (const auto &s : lines) p.push_back(s.c_str());
  p.push_back(nullptr);
  Control *box = list_box_create(w, 10, 10, 600, 28 + 40 * lh, p.data(), nullptr);
  ListBox *lb = static_cast<ListBox *>(box->widget_data);
  Control *bar = lb->vertical;
  const int ax = bar->abs_x + 8, down_y = bar->abs_y + bar->height - 5, up_y = bar->abs_y + 5;
  bool down = true;
  const double scroll = best_us([&] {
    if (lb->top >= lb->top_max) down = false;
    if (lb->top <= 0) down = true;
    const int y = down ? down_y : up_y;
    win_mouse_down(w, HOST_MK_LBUTTON, ax, y);
    win_mouse_up(w, 0, ax, y);
  });
  const double full = best_us([&] { control_redraw(lb->content); });
  std::printf("list box one-line scroll: %.1f us\n", scroll);
  std::printf("list box full redraw:     %.1f us\n", full);
  std::printf("ratio (full / scroll):    %.2f\n", full / scroll);
  app_del(app);
  return 0;
}
