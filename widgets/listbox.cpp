// List boxes: an outer Control holding a content Control that draws the
// lines and two scroll bars. Selecting redraws only the two lines involved;
// scrolling by less than a page moves the pixels still visible and draws
// only the strip uncovered.
#include "listbox.h"

#include <cstring>

#include "app.h"
#include "font.h"
#include "graphics.h"
#include "input.h"
#include "mem.h"
#include "region.h"
#include "scrollbar.h"
#include "shapes.h"
#include "utf8.h"
#include "window.h"

namespace {

// Keeps a scrolling list in one ListBox record, reached through widget_data of both the outer box
// and its content. The box's value is the selection, -1 for none; top is the first line shown and
// offset the pixels scrolled sideways. The mouse arrives at the content, the keys at the box, and
// the bars report through their moved hooks. Each path changes the record first and draws
// afterwards, because drawing reads the selection, top and offset from it. layout works out the
// ranges again after a change of size or items and hands them to the bars.
constexpr int32_t BAR = 16;       // scroll bar thickness
// The 16 of a bar and a gap of 4. The 28 in layout is this plus an INSET on both sides.
constexpr int32_t CORNER = 20;    // room the bars take from the content
constexpr int32_t INSET = 4;      // lines start this far inside the content
constexpr int32_t KEY_STEP = 5;   // pixels per Left or Right key

const Colour BLACK = colour_rgb(0, 0, 0);
const Colour WHITE = colour_rgb(255, 255, 255);
const Colour GREY = colour_rgb(128, 128, 128);
const Colour LIGHT = colour_rgb(224, 224, 224);

ListBox *record_of(const Control *c) { return c ? static_cast<ListBox *>(c->widget_data) : nullptr; }

// One pixel more than the font size. Drawing, hit testing and scrolling all have to use this same
// step, or rows and clicks drift apart.
int32_t line_height(const ListBox *lb) { return font_size(lb->box->font) + 1; }

int32_t text_width(const Font *font, const char *s) { return font_text_width(font, s, int32_t(std::strlen(s))); }

// The lines that fit the content's height.
int32_t lines_shown(const ListBox *lb) {
  // A line that fits only in part does not count: a content 130 high with lines of 13 has 122 / 13
  // = 9 lines and 5 pixels of paper left.
  const int32_t n = (lb->content->height - 2 * INSET) / line_height(lb);
  return n < 0 ? 0 : n;
}

// One past the last line drawn.
int32_t last_line(const ListBox *lb) {
  const int32_t end = lb->top + lines_shown(lb);
  return end < lb->count ? end : lb->count;
}

// Leaves a valid empty list behind, so it can be called again.
void free_items(ListBox *lb) {
  if (lb->items)
    for (int32_t i = 0; i < lb->count; i++) string_free(lb->items[i]);
  mem_free(lb->items);
  lb->items = nullptr;
  lb->count = 0;
}

// Gives lb its own copies, or leaves it untouched and returns false. It does not free earlier
// items, which is up to the caller. None for strings makes an empty list, whose array still exists
// with just its end mark.
bool copy_items(ListBox *lb, const char *const *strings) {
  int32_t n = 0;
  while (strings && strings[n]) n++;
  char **items = static_cast<char **>(mem_alloc_zero(int64_t(n + 1) * int64_t(sizeof(char *))));
  if (!items) return false;
  for (int32_t i = 0; i < n; i++) {
    items[i] = string_copy(strings[i]);
    if (!items[i]) {
      for (int32_t j = 0; j < i; j++) string_free(items[j]);
      mem_free(items);
      return false;
    }
  }
  lb->items = items;
  lb->count = n;
  return true;
}

// Draws lines from..to-1 (visible ones only) on g, the content's Graphics.
void draw_lines(ListBox *lb, Graphics *g, int32_t from, int32_t to) {
  const Control *content = lb->content;
  const int32_t lh = line_height(lb);
  // The selected line swaps the two colours, so a disabled list shows its selection as paper on
  // grey.
  const Colour ink = control_is_enabled(lb->box) ? content->foreground : GREY;
  const Colour paper = content->background;
  const int32_t selected = lb->box->value;
  // The range is cut to the lines in view, so callers may pass the whole list or a line that is
  // scrolled away.
  if (from < lb->top) from = lb->top;
  const int32_t end = last_line(lb);
  if (to > end) to = end;
  gr_set_font(g, lb->box->font);
  for (int32_t i = from; i < to; i++) {
    const int32_t y = (i - lb->top) * lh + INSET;
    gr_set_colour(g, i == selected ? ink : paper);
    // The band is filled across the whole width and does not move with offset; only the text does.
    // Long text runs past the band, so the caller has to set a clip first.
    g->fill_rect(g, INSET, y, content->width - 2 * INSET, lh);
    gr_set_colour(g, i == selected ? paper : ink);
    g->draw_text(g, INSET + 1 - lb->offset, y, lb->items[i], int32_t(std::strlen(lb->items[i])));
  }
}

void clip_to_lines(Graphics *g, const Control *content) {
  gr_set_clip_rect(g, INSET, INSET, content->width - 2 * INSET, content->height - 2 * INSET);
}

void draw_content(Control *c, Graphics *g) {
  ListBox *lb = record_of(c);
  if (!lb) return;
  const Rect area = control_area(c);
  // Narrow the clip to the lines, then give the caller's clip back.
  Region *saved = g->clip ? region_duplicate(g->clip) : nullptr;
  clip_to_lines(g, c);
  draw_lines(lb, g, lb->top, lb->count);
  region_free(g->clip);
  g->clip = saved;
  Rect R = area;
  // With focus, a black frame takes the outermost pixel and the bevel moves in by one.
  if (control_has_focus(lb->box)) {
    gr_set_colour(g, BLACK);
    gr_set_line_width(g, 1);
    gr_frame_rect(g, R.x, R.y, R.width, R.height);
    R = rect_inset(R, 1);
  }
  const bool framed = R.width != area.width;
  gr_set_line_width(g, 2);
  gr_bevel(g, R.x, R.y, R.width, R.height, GREY, LIGHT);
  // The insets differ so that the paper ring lies 2 pixels from the content's edge with or without
  // the focus frame.
  const Rect ring = rect_inset(R, framed ? 1 : 2);
  gr_set_colour(g, c->background);
  gr_set_line_width(g, 1);
  gr_frame_rect(g, ring.x, ring.y, ring.width, ring.height);
}

// Draws lines of the content now, clipped to the lines' area.
void redraw_lines(ListBox *lb, int32_t from, int32_t to) {
  Control *content = lb->content;
  if (!control_is_visible(content) || !control_window(content)) return;
  Window *w = control_window(content);
  if (!(w->visible & 1)) return;
  Graphics *g = gr_new_control(content);
  clip_to_lines(g, content);
  draw_lines(lb, g, from, to);
  gr_del(g);
}

void redraw_content(ListBox *lb) { control_redraw(lb->content); }

void place_bars(ListBox *lb) {
  const int32_t W = lb->box->width, H = lb->box->height;
  // The bars stop CORNER short of the far edge, which leaves the bottom right corner free.
  control_set_rect(lb->vertical, W - BAR, 0, BAR, H - CORNER);
  scroll_bar_set(lb->vertical, lb->top, lb->top_max, lb->page_lines);
  control_set_rect(lb->horizontal, 0, H - BAR, W - CORNER, BAR);
  scroll_bar_set(lb->horizontal, lb->offset, lb->offset_max, lb->view_width);
}

void layout(Control *box) {
  ListBox *lb = record_of(box);
  if (!lb || !lb->content) return;
  const int32_t W = box->width, H = box->height;
  const int32_t lh = line_height(lb);
  // This is lines_shown for the content size set at the end: a box 140 high with lines of 13 has
  // 112 / 13 = 8 lines.
  int32_t lines = (H - 28) / lh;
  if (lines < 0) lines = 0;
  lb->page_lines = lines;
  // The largest top puts the last item on the last full line: 20 items at 8 lines give 12, and a
  // top of 15 is pulled back to 12. A list that fits gives 0.
  lb->top_max = lb->count - lines > 0 ? lb->count - lines : 0;
  if (lb->top > lb->top_max) lb->top = lb->top_max;
  // Each item is measured, so the cost of a layout grows with the list.
  int32_t widest = 0;
  for (int32_t i = 0; i < lb->count; i++) {
    const int32_t w = text_width(box->font, lb->items[i]);
    if (w > widest) widest = w;
  }
  lb->view_width = W - 28;
  lb->offset_max = widest - lb->view_width > 0 ? widest - lb->view_width : 0;
  if (lb->offset > lb->offset_max) lb->offset = lb->offset_max;
  place_bars(lb);
  control_set_rect(lb->content, 0, 0, W - CORNER, H - CORNER);
}

// Stores selection i (cut to -1 .. count - 1), redrawing the two lines.
void select_line(ListBox *lb, int32_t i) {
  if (i > lb->count - 1) i = lb->count - 1;
  if (i < -1) i = -1;
  const int32_t old = lb->box->value;
  // Stored before drawing, since draw_lines picks the colours by it: the old line is then painted
  // plain and the new one selected.
  lb->box->value = i;
  if (old == i) return;
  if (old >= 0) redraw_lines(lb, old, old + 1);
  if (i >= 0) redraw_lines(lb, i, i + 1);
}

// Brings the selection into view and gives both bars their ranges again.
void scroll_to_selection(ListBox *lb) {
  const int32_t L = lb->page_lines;
  int32_t sel = lb->box->value;
  if (sel < 0 || sel > lb->count - 1) {
    sel = -1;
    lb->box->value = -1;
  } else if (sel < lb->top) {
    lb->top = sel;
  } else {
    int32_t last = lb->top + L - 1;
    if (last > lb->count - 1) last = lb->count - 1;
    if (sel > last) lb->top = sel - L + 1;
  }
  if (lb->top < 0) lb->top = 0;
  lb->top_max = lb->count - L > 0 ? lb->count - L : 0;
  // top is already final here. vertical_moved ignores a bar value equal to top, so passing it on
  // cannot shift the view a second time.
  scroll_bar_set(lb->vertical, lb->top, lb->top_max, L);
  scroll_bar_set(lb->horizontal, lb->offset, lb->offset_max, lb->content->width - 2 * INSET);
  redraw_content(lb);
}

void content_drag(Control *c, int, int32_t, int32_t y) {
  ListBox *lb = record_of(c);
  // Only a press that began in content_down arms the box, so a drag started elsewhere selects
  // nothing.
  if (!lb || !control_is_enabled(lb->box) || !control_is_armed(lb->box)) return;
  const int32_t lh = line_height(lb);
  const int32_t last = last_line(lb);
  // Division rounds toward zero, so a pointer just above the lines would still hit the first one.
  // With lines of 13, y = 2 becomes -11 and (-11 - 3) / 13 is -1, the row above top.
  if (y <= 2) y -= lh;
  const int32_t row = lb->top + (y - 3) / lh;
  if (row < lb->top) {
    // Dragging above the first item, or below the last one, clears the selection. Where more lines
    // are hidden on that side, each event scrolls by one and selects the line that appears.
    if (lb->top == 0) {
      select_line(lb, -1);
      return;
    }
    lb->top--;
    lb->box->value = lb->top;
  } else if (row >= last) {
    if (last >= lb->count) {
      select_line(lb, -1);
      return;
    }
    // last was taken before top moves and is the line about to appear: with top 2 and 8 lines it
    // is 10, and top 3 then shows 3 to 10.
    lb->box->value = last;
    lb->top++;
  } else {
    select_line(lb, row);
    return;
  }
  layout(lb->box);
  redraw_content(lb);
}

void content_down(Control *c, int buttons, int32_t x, int32_t y) {
  ListBox *lb = record_of(c);
  if (!lb || !control_is_enabled(lb->box) || !rect_contains_point(x, y, control_area(c))) return;
  // Arming has to come before content_drag, which does nothing on a box that is not armed.
  control_arm(lb->box);
  control_set_focus(lb->box);
  // The selection before the press; content_drag may change the value at once.
  lb->saved = lb->box->value;
  content_drag(c, buttons, x, y);
}

void content_up(Control *c, int, int32_t, int32_t) {
  ListBox *lb = record_of(c);
  if (!lb || !control_is_enabled(lb->box) || !control_is_armed(lb->box)) return;
  control_disarm(lb->box);
  // Fires even when the selection is unchanged or -1, so an action has to allow for none. It comes
  // last because the action may replace the items, as the file dialog's folder list does.
  control_fire(lb->box);
}

void set_offset(ListBox *lb, int64_t offset) {
  // The sum arrives in 64 bits, so a key step cannot overflow before it is cut to 0 .. offset_max.
  const int32_t v = offset < 0 ? 0 : offset > lb->offset_max ? lb->offset_max : int32_t(offset);
  if (v == lb->offset) return;
  lb->offset = v;
  redraw_content(lb);
  scroll_bar_set(lb->horizontal, lb->offset, lb->offset_max, lb->view_width);
}

// The sideways keys only scroll: they work on a disabled list and do not fire. The others move the
// selection and fire only if it changed, so Down on the last line does nothing.
void list_keys(Control *box, int code) {
  ListBox *lb = record_of(box);
  if (!lb) return;
  lb->saved = box->value;
  int64_t delta = 0;
  switch (code) {
    case KEY_LEFT: set_offset(lb, int64_t(lb->offset) - KEY_STEP); return;
    case KEY_RIGHT: set_offset(lb, int64_t(lb->offset) + KEY_STEP); return;
    case KEY_HOME: set_offset(lb, 0); return;
    case KEY_END: set_offset(lb, lb->offset_max); return;
    case KEY_UP: delta = -1; break;
    case KEY_DOWN: delta = 1; break;
    case KEY_PAGE_UP: delta = -int64_t(lb->page_lines); break;
    case KEY_PAGE_DOWN: delta = lb->page_lines; break;
    default: control_pass_on(box); return;
  }
  if (!control_is_enabled(box) || lb->count == 0) return;
  int64_t next = int64_t(box->value) + delta;
  if (next < 0) next = 0;
  if (next > lb->count - 1) next = lb->count - 1;
  if (next == box->value) return;
  const int32_t i = int32_t(next);
  const int32_t lh = font_size(box->font);
  const int32_t shown_last = lb->top + (lb->content->height - 2 * INSET) / (lh > 0 ? lh : 1) - 1;
  // shown_last counts by the font size without the extra pixel and can lie past the lines drawn;
  // the last_line test is the one that keeps a line cut off at the bottom from passing as visible.
  if (i >= lb->top && i <= shown_last && i < last_line(lb)) {
    select_line(lb, i);
  } else {
    // scroll_to_selection reads the new selection from the box, so it is stored first.
    box->value = i;
    scroll_to_selection(lb);
  }
  control_fire(box);
}

// Moves the visible lines by the change of view and draws the strip
// uncovered; a page or more redraws everything.
void shift_view(ListBox *lb, int32_t dx, int32_t dy) {
  Control *content = lb->content;
  Window *w = control_window(content);
  if (!control_is_visible(content) || !w || !(w->visible & 1)) return;
  if (dx == 0 && dy == 0) return;
  // A vertical move takes only the rows of whole lines, so that the rest
  // below them stays paper.
  Rect lines = rect_set(INSET, INSET, content->width - 2 * INSET, content->height - 2 * INSET);
  if (dy) lines.height = lines_shown(lb) * line_height(lb);
  const int32_t ady = dy < 0 ? -dy : dy, adx = dx < 0 ? -dx : dx;
  if (ady >= lines.height || adx >= lines.width) {
    redraw_content(lb);
    return;
  }
  Graphics *g = gr_new_control(content);
  gr_set_clip_rect(g, lines.x, lines.y, lines.width, lines.height);
  // The copy goes to the moved place. One line down with 9 lines of 13 has dy -13: the pixels go
  // up and the strip uncovered starts at 4 + 117 - 13 = 108.
  g->copy_area(g, lines.x + dx, lines.y + dy, g, lines.x, lines.y, lines.width, lines.height);
  Rect strip;  // uncovered by the move
  if (dy > 0)
    strip = rect_set(lines.x, lines.y, lines.width, dy);
  else if (dy < 0)
    strip = rect_set(lines.x, lines.y + lines.height + dy, lines.width, -dy);
  else if (dx > 0)
    strip = rect_set(lines.x, lines.y, dx, lines.height);
  else
    strip = rect_set(lines.x + lines.width + dx, lines.y, -dx, lines.height);
  // The clip now holds just the strip, so drawing the whole view below leaves the moved pixels
  // alone.
  gr_set_clip_rect(g, strip.x, strip.y, strip.width, strip.height);
  gr_set_colour(g, content->background);
  g->fill_rect(g, strip.x, strip.y, strip.width, strip.height);
  draw_lines(lb, g, lb->top, lb->count);
  gr_del(g);
}

void vertical_moved(Control *bar) {
  ListBox *lb = record_of(bar->parent);
  if (!lb || bar->value == lb->top) return;
  const int32_t diff = bar->value - lb->top;
  lb->top = bar->value;
  // A larger top moves the picture up, hence the minus.
  shift_view(lb, 0, -diff * line_height(lb));
}

void horizontal_moved(Control *bar) {
  ListBox *lb = record_of(bar->parent);
  if (!lb || bar->value == lb->offset) return;
  const int32_t diff = bar->value - lb->offset;
  lb->offset = bar->value;
  shift_view(lb, -diff, 0);
}

void destroy(Control *box) {
  ListBox *lb = record_of(box);
  if (!lb) return;
  // Both links are cut before anything is freed, so a hook that still runs finds no record and
  // returns.
  box->widget_data = nullptr;
  if (lb->content) lb->content->widget_data = nullptr;
  free_items(lb);
  if (box->font) font_release(box->font);
  box->font = nullptr;
  mem_free(lb);
}

Control *setup(Control *box, const char *const *strings, ControlFn action) {
  if (!box) return nullptr;
  Window *w = control_window(box);
  ListBox *lb = static_cast<ListBox *>(mem_alloc_zero(sizeof(ListBox)));
  if (!lb || !copy_items(lb, strings)) {
    // The destroy hook is not set yet, so the record is freed by hand. After control_on_destroy,
    // control_destroy alone releases the items, the font and the record.
    mem_free(lb);
    control_destroy(box);
    return nullptr;
  }
  lb->box = box;
  box->widget_data = lb;
  box->value = -1;
  // The box itself is transparent; the white paper belongs to the content.
  box->background = colour_trgb(255, 255, 255, 255);
  box->font = w ? font_default(w->app) : nullptr;
  control_on_destroy(box, destroy);
  control_on_action(box, action);
  const int32_t W = box->width, H = box->height;
  // The range of 100 and 25 is only a start value: layout sets the real one before the box is
  // returned.
  lb->vertical = scroll_bar_create_child(box, W - BAR, 0, BAR, H - CORNER, 100, 25, vertical_moved);
  lb->horizontal = scroll_bar_create_child(box, 0, H - BAR, W - CORNER, BAR, 100, 25, horizontal_moved);
  lb->content = control_create_child(box, 0, 0, W - CORNER, H - CORNER);
  // Without a Window there is no font, and no line height could be worked out, so the box is given
  // up.
  if (!lb->vertical || !lb->horizontal || !lb->content || !box->font) {
    control_destroy(box);
    return nullptr;
  }
  Control *content = lb->content;
  content->widget_data = lb;
  content->foreground = BLACK;
  content->background = WHITE;
  control_on_draw(content, draw_content);
  control_on_mouse_down(content, content_down);
  control_on_mouse_drag(content, content_drag);
  control_on_mouse_up(content, content_up);
  control_on_layout(box, layout);
  control_on_special_key(box, list_keys);
  layout(box);
  return box;
}

}  // namespace

Control *list_box_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                         const char *const *strings, ControlFn action) {
  if (!window) return nullptr;
  return setup(control_create(window, x, y, width, height), strings, action);
}

Control *list_box_create_child(Control *parent, int32_t x, int32_t y, int32_t width, int32_t height,
                               const char *const *strings, ControlFn action) {
  if (!parent) return nullptr;
  return setup(control_create_child(parent, x, y, width, height), strings, action);
}

void list_box_set_items(Control *box, const char *const *strings) {
  ListBox *lb = record_of(box);
  if (!lb) return;
  ListBox fresh{};
  // The new strings are copied before the old ones are freed: a failure leaves the list as it was,
  // and strings may even be the list's own items.
  if (!copy_items(&fresh, strings)) return;
  free_items(lb);
  lb->items = fresh.items;
  lb->count = fresh.count;
  // The old index means nothing in the new list. The action is not fired for this change.
  box->value = -1;
  lb->top = 0;
  lb->offset = 0;
  redraw_content(lb);
  layout(box);
}
