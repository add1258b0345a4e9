// hostdemo: two windows drawn straight on the host window system, with
// known rectangles, lines and text; prints every mouse press and key it
// receives. Escape or closing both windows ends it.
//
// Output lines (one per event, flushed at once):
//   window N client X Y W H     where each window's client area is on screen
//   ready                       both windows painted
//   press window=N button=B x=X y=Y keys=K   K: the key-state word
//   key window=N code=K
//   char window=N code=C
//   drew many | drew few        after the keys L and S (below)
//   moved window N client X Y W H border BW BH   after the key V
//   bye
//
// In window one, L draws 17 lines of a window's width, too far apart to be
// merged, so that more rectangles change between two presents than a window
// keeps apart, then a square below them; S draws four such lines; V moves
// the window 30 pixels down and nowhere else.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "host.h"

namespace {

constexpr const char* kClass = "Host Demo";

host_window one{}, two{};
host_font big{}, small{};
int painted = 0;  // bit 1: window one painted, bit 2: window two
bool announced = false;

int number_of(host_window w) { return w == one ? 1 : w == two ? 2 : 0; }

void fill(host_device d, int x, int y, int w, int h, host_colour c) {
  host_brush b = host_brush_create(c);
  host_rect r{x, y, w, h};
  host_fill_rect(d, &r, b);
  host_brush_delete(b);
}

void text(host_device d, int x, int y, host_font f, host_colour c, const char* s) {
  host_font old = host_select_font(d, f);
  host_set_text_colour(d, c);
  host_text_out(d, x, y, s, -1);
  host_select_font(d, old);
}

void line(host_device d, int x1, int y1, int x2, int y2, host_colour c) {
  host_pen p = host_pen_create(c);
  host_pen old = host_select_pen(d, p);
  host_point pts[3] = {{x1, y1}, {x2, y2}, {x2 + 1, y2}};
  host_polyline(d, pts, 3);
  host_select_pen(d, old);
  host_pen_delete(p);
}

// Window one: red and green blocks, a blue line and a title; window two:
// a yellow block and a word.
void draw(host_window w, host_device d) {
  if (w == one) {
    fill(d, 20, 20, 100, 60, host_rgb(220, 0, 0));
    fill(d, 150, 30, 60, 60, host_rgb(0, 170, 0));
    line(d, 10, 200, 300, 200, host_rgb(0, 0, 255));
    line(d, 10, 100, 120, 180, host_rgb(0, 0, 255));
    text(d, 140, 120, big, host_rgb(0, 0, 0), "Kettlerain");
  } else {
    fill(d, 10, 10, 80, 40, host_rgb(255, 220, 0));
    text(d, 10, 80, small, host_rgb(0, 0, 128), "second window");
  }
}

void announce() {
  if (announced || painted != 3) return;
  announced = true;
  for (host_window w : {one, two}) {
    host_rect c{};
    host_window_client_rect(w, &c);
    std::printf("window %d client %d %d %d %d\n", number_of(w), c.x, c.y, c.w, c.h);
  }
  std::printf("ready\n");
  std::fflush(stdout);
}

// Lines 318 pixels wide and 1 high, every `step` rows from `top`, with a
// 6 x 6 square after them when `square`.
void draw_lines(host_window w, int top, int step, int count, host_colour c, bool square) {
  host_device d = host_window_device(w);
  for (int i = 0; i < count; i++) fill(d, 1, top + i * step, 318, 1, c);
  if (square) fill(d, 310, 232, 6, 6, host_rgb(0, 200, 200));
  host_release_device(w, d);
}

// The client area, and how much larger the frame is than it.
void moved(host_window w) {
  host_rect c{}, f{};
  host_window_client_rect(w, &c);
  host_window_frame_rect(w, &f);
  std::printf("moved window %d client %d %d %d %d border %d %d\n", number_of(w), c.x, c.y, c.w, c.h, f.w - c.w,
              f.h - c.h);
}

const char* button_name(uint32_t type) {
  switch (type) {
    case HOST_MSG_LBUTTONDOWN: return "left";
    case HOST_MSG_RBUTTONDOWN: return "right";
    default: return "middle";
  }
}

intptr_t proc(host_window w, uint32_t type, uintptr_t wp, intptr_t lp) {
  switch (type) {
    case HOST_MSG_PAINT: {
      host_paint ps{};
      host_device d = host_begin_paint(w, &ps);
      draw(w, d);
      host_end_paint(w, &ps);
      painted |= number_of(w);
      announce();
      return 0;
    }
    case HOST_MSG_LBUTTONDOWN:
    case HOST_MSG_RBUTTONDOWN:
    case HOST_MSG_MBUTTONDOWN:
      std::printf("press window=%d button=%s x=%d y=%d keys=%d\n", number_of(w), button_name(type),
                  int(int16_t(lp & 0xFFFF)), int(int16_t((lp >> 16) & 0xFFFF)), int(wp));
      std::fflush(stdout);
      return 0;
    case HOST_MSG_KEYDOWN:
    case HOST_MSG_SYSKEYDOWN:
      std::printf("key window=%d code=%d\n", number_of(w), int(wp));
      std::fflush(stdout);
      if (wp == HOST_KEY_ESCAPE) host_post_quit(0);
      if (w == one && wp == 'L') {
        draw_lines(one, 1, 14, 17, host_rgb(200, 0, 200), true);
        std::printf("drew many\n");
      } else if (w == one && wp == 'S') {
        draw_lines(one, 5, 35, 4, host_rgb(255, 128, 0), false);
        std::printf("drew few\n");
      } else if (w == one && wp == 'V') {
        host_rect f{};
        host_window_frame_rect(one, &f);
        f.y += 30;
        host_window_set_frame(one, f, HOST_FRAME_MOVE);
        moved(one);
      }
      std::fflush(stdout);
      return 0;
    case HOST_MSG_CHAR:
    case HOST_MSG_SYSCHAR:
      std::printf("char window=%d code=%d\n", number_of(w), int(wp));
      std::fflush(stdout);
      return 0;
    case HOST_MSG_CLOSE:
    case HOST_MSG_ENDSESSION:
      host_window_show(w, HOST_SHOW_HIDE);
      if (!host_window_visible(one) && !host_window_visible(two)) host_post_quit(0);
      return 0;
    default:
      return host_default_proc(w, type, wp, lp);
  }
}

}  // namespace

int main() {
  if (host_start() == HOST_BACKEND_NONE) {
    std::fprintf(stderr, "hostdemo: no window system (set DISPLAY, or KR_HOST=headless)\n");
    return 1;
  }
  host_register_class(kClass, proc, host_rgb(255, 255, 255));
  big = host_font_create("ARIAL", 28, HOST_WEIGHT_BOLD, 0);
  small = host_font_create("SERIF", 16, HOST_WEIGHT_NORMAL, 0);
  uint32_t style = HOST_STYLE_CAPTION | HOST_STYLE_SYSMENU | HOST_STYLE_MINBOX;
  int b = host_metric(HOST_METRIC_BORDER_X), cap = host_metric(HOST_METRIC_CAPTION) - 1;
  // Frames chosen so that the client areas are 320 x 240 at (40, 60) and
  // 200 x 150 at (420, 60).
  one = host_window_create(kClass, "Host demo one", style, {40 - b, 60 - b - cap, 320 + 2 * b, 240 + 2 * b + cap});
  two = host_window_create(kClass, "Host demo two", style, {420 - b, 60 - b - cap, 200 + 2 * b, 150 + 2 * b + cap});
  if (one == host_window{} || two == host_window{}) {
    std::fprintf(stderr, "hostdemo: cannot create the windows\n");
    host_stop();
    return 1;
  }
  host_window_show(two, HOST_SHOW_NORMAL);
  host_window_show(one, HOST_SHOW_NORMAL);
  host_update_window(two);
  host_update_window(one);
  host_msg m{};
  while (host_get_message(&m)) {
    host_translate(&m);
    host_dispatch(&m);
  }
  std::printf("bye\n");
  std::fflush(stdout);
  host_font_delete(big);
  host_font_delete(small);
  host_stop();
  return 0;
}
