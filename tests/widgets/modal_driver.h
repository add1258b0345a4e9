// Drives modal dialogs on the headless backend: while a dialog's nested loop
// waits for input, each idle turn runs the next scripted step against the
// newest visible Window (the dialog on top). When the steps run out with a
// dialog still open, its close box is used so that a test cannot hang.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app.h"
#include "headless.h"
#include "host.h"
#include "window.h"

class ModalDriver {
 public:
  using Step = std::function<void(Window *top)>;

  explicit ModalDriver(App *app) : app_(app) { host_headless_set_idle(idle, this); }
  ~ModalDriver() { host_headless_set_idle(nullptr, nullptr); }

  // Adds a step; steps run one per idle turn, in order.
  ModalDriver &then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  ModalDriver &type(const char *text) {
    std::string t = text;
    return then([t](Window *top) { host_inject_text(top->host_part.window, t.c_str()); });
  }
  ModalDriver &key(int host_key) {
    return then([host_key](Window *top) {
      host_inject_key(top->host_part.window, host_key, 1);
      host_inject_key(top->host_part.window, host_key, 0);
    });
  }
  ModalDriver &click(int x, int y) {
    return then([x, y](Window *top) { host_inject_click(top->host_part.window, HOST_BUTTON_LEFT, x, y, 0); });
  }
  ModalDriver &close() {
    return then([](Window *top) { host_post_message(top->host_part.window, HOST_MSG_CLOSE, 0, 0); });
  }

  // The titles of the Windows on top when each step ran.
  const std::vector<std::string> &tops() const { return tops_; }
  // 1 when the steps ran out with a dialog still open.
  bool ran_out() const { return ran_out_; }

  // The newest visible Window of the App, or none.
  static Window *top(App *app) {
    for (int i = app->window_count - 1; i >= 0; i--)
      if (app->windows[i]->visible & 1) return app->windows[i];
    return nullptr;
  }

 private:
  static void idle(void *ctx) {
    auto *d = static_cast<ModalDriver *>(ctx);
    Window *w = top(d->app_);
    if (!w) return;
    if (d->next_ < d->steps_.size()) {
      d->tops_.push_back(win_get_title(w));
      d->steps_[d->next_++](w);
      // A step that only looks must still leave a message behind, or the
      // host would find nothing to wait for and the dialog would end.
      host_inject_mouse_move(w->host_part.window, -1, -1);
    } else {
      d->ran_out_ = true;
      host_post_message(w->host_part.window, HOST_MSG_CLOSE, 0, 0);
    }
  }

  App *app_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  std::vector<std::string> tops_;
  bool ran_out_ = false;
};
