// Scroll bars: geometry (arrows, track, thumb) worked out afresh from the
// Control's size at every drawing and mouse event, the sunken trough with
// its raised thumb, and the mouse and key hooks that move the value.
#include "scrollbar.h"

#include <cstdint>

#include "graphics.h"
#include "input.h"
#include "mem.h"
#include "shapes.h"

namespace {

constexpr int32_t ARROW = 12;        // arrow length along the bar
// Three arrow lengths: 24 for the two arrows and 12 for the smallest thumb. The geometry relies on
// this, since a shorter track could not hold a thumb of length ARROW.
constexpr int32_t MIN_THUMB_ROOM = 36;

const Colour BLACK = colour_rgb(0, 0, 0);
const Colour WHITE = colour_rgb(255, 255, 255);
const Colour DARK = colour_rgb(64, 64, 64);
const Colour MID = colour_rgb(128, 128, 128);
const Colour LIGHT = colour_rgb(224, 224, 224);

enum class Pointing { Up, Down, Left, Right };

// The parts of a bar along its length: `along` is y for a vertical bar and
// x for a horizontal one.
struct Geometry {
  bool vertical;
  Rect inner;
  int32_t start, length;   // the inner box along the bar
  Rect first, second;      // the arrows
  // When false, the fields below keep their zeros and hold no usable thumb position.
  bool has_thumb;
  // All measured along the bar: the distance between the arrows, the thumb's length, and its
  // distance from the end of the first arrow.
  int32_t track, thumb_length, thumb_offset;
  Rect thumb;
};

ScrollBar *record_of(const Control *c) { return static_cast<ScrollBar *>(c->widget_data); }

// Takes 64 bits so that callers can add a step or page to a value near the int32_t limit and get
// the maximum instead of an overflow. The maximum must not be negative; setup and scroll_bar_set
// see to that.
int32_t clamp(int64_t v, int32_t maximum) {
  if (v < 0) return 0;
  return v > maximum ? maximum : int32_t(v);
}

Geometry geometry(const Control *c, const ScrollBar *sb) {
  Geometry g{};
  g.vertical = c->height >= c->width;
  // The inset of 2 must equal the border that draw paints, with or without focus.
  g.inner = rect_inset(control_area(c), 2);
  const Rect I = g.inner;
  g.start = g.vertical ? I.y : I.x;
  g.length = g.vertical ? I.height : I.width;
  auto span = [&](int32_t a, int32_t n) {
    return g.vertical ? rect_set(I.x, a, I.width, n) : rect_set(a, I.y, n, I.height);
  };
  // Too short for two full arrows: the length is halved and an odd pixel goes to the second one,
  // so 15 gives 7 and 8.
  if (g.length < 2 * ARROW) {
    g.first = span(g.start, g.length / 2);
    g.second = span(g.start + g.length / 2, (g.length + 1) / 2);
  } else {
    g.first = span(g.start, ARROW);
    g.second = span(g.start + g.length - ARROW, ARROW);
  }
  g.has_thumb = control_is_enabled(c) && g.length >= MIN_THUMB_ROOM;
  if (g.has_thumb) {
    const int32_t e = g.length - 2 * ARROW;
    // The thumb is to the track as the page is to maximum + page. With length 100, maximum 30 and
    // page 10, e is 76 and t is 76 * 10 / 40 = 19. When both are 0 the thumb fills the track,
    // which avoids a division by zero.
    const int64_t whole = int64_t(sb->maximum) + sb->page;
    int64_t t = whole > 0 ? int64_t(e) * sb->page / whole : e;
    if (t < ARROW) t = ARROW;
    if (t > e) t = e;
    g.track = e;
    g.thumb_length = int32_t(t);
    // The thumb can travel e - t pixels: 57 in the same example, so value 15 gives 57 * 15 / 30 =
    // 28, and the maximum puts it against the second arrow.
    g.thumb_offset = sb->maximum > 0 ? int32_t(int64_t(e - t) * clamp(c->value, sb->maximum) / sb->maximum) : 0;
    g.thumb = span(g.start + ARROW + g.thumb_offset, g.thumb_length);
  }
  return g;
}

void draw_arrow(Graphics *g, Rect r, Pointing dir, bool pressed) {
  const int32_t x = r.x, y = r.y, w = r.width, h = r.height;
  // A is the tip, B and C the ends of the base. The second set lies one pixel further in, so that
  // each edge becomes a double line.
  Point A{}, B{}, C{}, A2{}, B2{}, C2{};
  switch (dir) {
    case Pointing::Up:
      A = {x + w / 2, y}, B = {x, y + h - 2}, C = {x + w - 1, y + h - 2};
      A2 = {A.x, A.y + 1}, B2 = {B.x + 1, B.y - 1}, C2 = {C.x - 1, C.y - 1};
      break;
    case Pointing::Down:
      A = {x + w / 2, y + h - 1}, B = {x + w - 1, y + 1}, C = {x, y + 1};
      A2 = {A.x, A.y - 1}, B2 = {B.x - 1, B.y + 1}, C2 = {C.x + 1, C.y + 1};
      break;
    case Pointing::Left:
      A = {x, y + h / 2}, B = {x + w - 2, y}, C = {x + w - 2, y + h - 1};
      A2 = {A.x + 1, A.y}, B2 = {B.x - 1, B.y + 1}, C2 = {C.x - 1, C.y - 1};
      break;
    case Pointing::Right:
      A = {x + w - 1, y + h / 2}, B = {x + 1, y + h - 1}, C = {x + 1, y};
      A2 = {A.x - 1, A.y}, B2 = {B.x + 1, B.y - 1}, C2 = {C.x + 1, C.y + 1};
      break;
  }
  // Light falls from the top left. For Up and Left the edge A-B faces it, for Down and Right the
  // other two edges do; pressing swaps the colours, so the arrow looks sunk.
  const bool lit_first = (dir == Pointing::Up || dir == Pointing::Left) != pressed;
  const Colour first = lit_first ? WHITE : MID, second = lit_first ? MID : WHITE;
  gr_set_line_width(g, 1);
  if (!pressed) {
    gr_set_colour(g, LIGHT);
    const Point tri[3] = {A, B, C};
    gr_fill_polygon(g, tri, 3);
  }
  gr_set_colour(g, first);
  g->draw_line(g, A.x, A.y, B.x, B.y);
  g->draw_line(g, A2.x, A2.y, B2.x, B2.y);
  gr_set_colour(g, second);
  g->draw_line(g, B.x, B.y, C.x, C.y);
  g->draw_line(g, A.x, A.y, C.x, C.y);
  g->draw_line(g, B2.x, B2.y, C2.x, C2.y);
  g->draw_line(g, A2.x, A2.y, C2.x, C2.y);
}

void draw(Control *c, Graphics *g) {
  ScrollBar *sb = record_of(c);
  if (!sb) return;
  Rect R = control_area(c);
  int32_t n = 2;
  // A black frame of 1 plus a bevel of 1 takes the same 2 pixels as the plain bevel, so the parts
  // keep their places when the focus comes or goes.
  if (control_has_focus(c)) {
    gr_set_colour(g, BLACK);
    gr_set_line_width(g, 1);
    gr_frame_rect(g, R.x, R.y, R.width, R.height);
    R = rect_inset(R, 1);
    n = 1;
  }
  gr_set_line_width(g, n);
  gr_bevel(g, R.x, R.y, R.width, R.height, DARK, WHITE);
  R = rect_inset(R, n);
  gr_set_colour(g, c->background);
  g->fill_rect(g, R.x, R.y, R.width, R.height);
  const Geometry geo = geometry(c, sb);
  if (geo.has_thumb) {
    const Rect t = geo.thumb;
    gr_set_line_width(g, 2);
    gr_bevel(g, t.x, t.y, t.width, t.height, WHITE, MID);
    const Rect face = rect_inset(t, 2);
    gr_set_colour(g, LIGHT);
    g->fill_rect(g, face.x, face.y, face.width, face.height);
  }
  draw_arrow(g, geo.first, geo.vertical ? Pointing::Up : Pointing::Left, sb->part == SCROLL_PART_FIRST_ARROW);
  draw_arrow(g, geo.second, geo.vertical ? Pointing::Down : Pointing::Right,
             sb->part == SCROLL_PART_SECOND_ARROW);
}

// Stores a new value and tells the owner; a value that stays the same is
// only redrawn when asked.
void change(Control *c, int64_t value, bool redraw_anyway) {
  ScrollBar *sb = record_of(c);
  const int32_t v = clamp(value, sb->maximum);
  if (v != c->value) {
    c->value = v;
    control_redraw(c);
    // Fired last, after the value is stored, so the action finds the new one. The hooks that call
    // change do nothing more with the Control afterwards.
    control_fire(c);
  } else if (redraw_anyway) {
    control_redraw(c);
  }
}

// The change a held part makes.
int64_t part_change(const ScrollBar *sb, int part) {
  switch (part) {
    case SCROLL_PART_FIRST_ARROW: return -int64_t(sb->step);
    case SCROLL_PART_SECOND_ARROW: return sb->step;
    case SCROLL_PART_TRACK_BEFORE: return -int64_t(sb->page);
    case SCROLL_PART_TRACK_AFTER: return sb->page;
  }
  // The thumb and no part give 0, which lets mouse_down call change whatever was hit.
  return 0;
}

// Looks along the bar only, with the end excluded. mouse_down has already tested the whole control
// area, so a press on the border beside an arrow counts as the arrow.
bool inside_along(const Geometry &g, Rect r, int32_t a) {
  const int32_t from = g.vertical ? r.y : r.x, n = g.vertical ? r.height : r.width;
  return n > 0 && a >= from && a < from + n;
}

void mouse_down(Control *c, int, int32_t x, int32_t y) {
  ScrollBar *sb = record_of(c);
  if (!sb || !control_is_enabled(c)) return;
  const Geometry g = geometry(c, sb);
  const int32_t a = g.vertical ? y : x;
  sb->part = SCROLL_PART_NONE;
  if (rect_contains_point(x, y, control_area(c))) {
    if (inside_along(g, g.first, a)) {
      sb->part = SCROLL_PART_FIRST_ARROW;
    } else if (inside_along(g, g.second, a)) {
      sb->part = SCROLL_PART_SECOND_ARROW;
    } else if (g.has_thumb) {
      const int32_t t0 = g.start + ARROW + g.thumb_offset;
      if (a >= t0 && a < t0 + g.thumb_length) {
        sb->part = SCROLL_PART_THUMB;
        // mouse_drag subtracts this again, so the thumb keeps its place under the pointer instead
        // of jumping its origin there.
        sb->grab = point_set(x - g.thumb.x, y - g.thumb.y);
      } else if (a >= g.start + ARROW && a < t0) {
        sb->part = SCROLL_PART_TRACK_BEFORE;
      } else if (a >= t0 + g.thumb_length && a < g.start + g.length - ARROW) {
        sb->part = SCROLL_PART_TRACK_AFTER;
      }
    }
  }
  // The redraw is forced because a pressed arrow looks different even when the value is already at
  // its limit.
  change(c, int64_t(c->value) + part_change(sb, sb->part), true);
}

void mouse_drag(Control *c, int, int32_t x, int32_t y) {
  ScrollBar *sb = record_of(c);
  if (!sb || !control_is_enabled(c) || sb->part == SCROLL_PART_NONE) return;
  // Arrows and track repeat their change at each drag event. The pointer position is not
  // consulted, and the part stays the one first pressed.
  if (sb->part != SCROLL_PART_THUMB) {
    change(c, int64_t(c->value) + part_change(sb, sb->part), false);
    return;
  }
  const Geometry g = geometry(c, sb);
  if (!g.has_thumb) return;
  const int32_t p = g.vertical ? y : x, grab = g.vertical ? sb->grab.y : sb->grab.x;
  // The 1 keeps the divisor above zero when the thumb fills the track. In the example of geometry,
  // room is 76 - 19 + 1 = 58, and a thumb origin 29 pixels past the first arrow gives 29 * 30 / 58
  // = 15. Positions off the track are clamped by change.
  const int64_t room = int64_t(g.track) - g.thumb_length + 1;
  change(c, (int64_t(p) - grab - g.start - ARROW) * sb->maximum / room, false);
}

// There is no enabled test here: a bar disabled during a press must still let go of its part, or
// the arrow would stay drawn as pressed.
void mouse_up(Control *c, int, int32_t, int32_t) {
  ScrollBar *sb = record_of(c);
  if (!sb) return;
  sb->part = SCROLL_PART_NONE;
  control_redraw(c);
}

void special_key(Control *c, int code) {
  ScrollBar *sb = record_of(c);
  if (!sb || !control_is_enabled(c)) {
    control_pass_on(c);
    return;
  }
  int64_t delta;
  switch (code) {
    case KEY_LEFT:
    case KEY_UP: delta = -int64_t(sb->step); break;
    case KEY_RIGHT:
    case KEY_DOWN: delta = sb->step; break;
    case KEY_PAGE_UP: delta = -int64_t(sb->page); break;
    case KEY_PAGE_DOWN: delta = sb->page; break;
    default: control_pass_on(c); return;
  }
  // A known key is used up even at the end of the range, where change has nothing to do.
  change(c, int64_t(c->value) + delta, false);
}

void destroy(Control *c) {
  mem_free(c->widget_data);
  // With the record gone, record_of gives null and the hooks return early or pass the key on.
  c->widget_data = nullptr;
}

// Takes over the new Control and destroys it when the record cannot be allocated, so callers need
// no cleanup. The zeroed record starts with SCROLL_PART_NONE, and it is attached before the hooks
// that read it.
Control *setup(Control *c, int32_t maximum, int32_t page, ControlFn action) {
  if (!c) return nullptr;
  ScrollBar *sb = static_cast<ScrollBar *>(mem_alloc_zero(sizeof(ScrollBar)));
  if (!sb) {
    control_destroy(c);
    return nullptr;
  }
  sb->owner = c;
  sb->step = 1;
  sb->page = page < 0 ? 0 : page;
  sb->maximum = maximum < 0 ? 0 : maximum;
  c->widget_data = sb;
  c->value = 0;
  c->background = colour_rgb(192, 192, 192);
  control_on_draw(c, draw);
  control_on_special_key(c, special_key);
  control_on_mouse_down(c, mouse_down);
  control_on_mouse_drag(c, mouse_drag);
  control_on_mouse_up(c, mouse_up);
  control_on_action(c, action);
  control_on_destroy(c, destroy);
  return c;
}

}  // namespace

Control *scroll_bar_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height, int32_t maximum,
                           int32_t page, ControlFn action) {
  if (!window) return nullptr;
  return setup(control_create(window, x, y, width, height), maximum, page, action);
}

Control *scroll_bar_create_child(Control *parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t maximum, int32_t page, ControlFn action) {
  if (!parent) return nullptr;
  return setup(control_create_child(parent, x, y, width, height), maximum, page, action);
}

void scroll_bar_set(Control *bar, int32_t value, int32_t maximum, int32_t page) {
  ScrollBar *sb = bar ? record_of(bar) : nullptr;
  if (!sb) return;
  // The new maximum has to be stored before the value is clamped against it. The step and a held
  // part stay as they are.
  sb->maximum = maximum < 0 ? 0 : maximum;
  sb->page = page < 0 ? 0 : page;
  bar->value = clamp(value, sb->maximum);
  control_redraw(bar);
}
