// Drives a widget's own mouse loop on the headless backend: every idle turn
// of the host runs the next scripted step (inject a move, a press or a
// release, or look at the window). When the steps run out the host has
// nothing to send and quits, which ends any loop still waiting.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "app.h"
#include "headless.h"
#include "host.h"
#include "window.h"

class MouseScript {
 public:
  using Step = std::function<void()>;

  explicit MouseScript(Window *w) : w_(w) { host_headless_set_idle(idle, this); }
  ~MouseScript() { host_headless_set_idle(nullptr, nullptr); }

  MouseScript &move(int x, int y) {
    return then([this, x, y] { host_inject_mouse_move(w_->host_part.window, x, y); });
  }
  MouseScript &down(int x, int y) {
    return then([this, x, y] { host_inject_mouse_button(w_->host_part.window, HOST_BUTTON_LEFT, 1, x, y); });
  }
  MouseScript &up(int x, int y) {
    return then([this, x, y] { host_inject_mouse_button(w_->host_part.window, HOST_BUTTON_LEFT, 0, x, y); });
  }
  // A look at the window between two events; it injects nothing, so the
  // next step follows in the same idle turn.
  MouseScript &check(Step step) {
    steps_.push_back({std::move(step), false});
    return *this;
  }
  MouseScript &then(Step step) {
    steps_.push_back({std::move(step), true});
    return *this;
  }
  // Presses at (x, y) and dispatches until the queue is empty: the press
  // reaches the widget, whose loop then runs the steps.
  void run_from_press(App *app, int x, int y) {
    host_inject_mouse_button(w_->host_part.window, HOST_BUTTON_LEFT, 1, x, y);
    while (app_peek_event(app)) {
    }
  }
  bool finished() const { return next_ == steps_.size(); }

 private:
  struct Entry {
    Step step;
    bool injects;
  };
  static void idle(void *ctx) {
    auto *s = static_cast<MouseScript *>(ctx);
    while (s->next_ < s->steps_.size()) {
      Entry &e = s->steps_[s->next_++];
      e.step();
      if (e.injects) return;
    }
  }
  Window *w_;
  std::vector<Entry> steps_;
  size_t next_ = 0;
};
