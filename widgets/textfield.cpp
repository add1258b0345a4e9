// Text fields: editing, scrolling, drawing and the mouse and key hooks.
#include "textfield.h"

#include <cstring>

#include "app.h"
#include "colour.h"
#include "control.h"
#include "font.h"
#include "graphics.h"
#include "input.h"
#include "mem.h"
#include "shapes.h"
#include "utf8.h"
#include "window.h"

namespace {

constexpr int32_t kInset = 4;  // the text box lies this far inside the control

constexpr int KEY_CTRL_C = 3, KEY_CTRL_V = 22, KEY_CTRL_X = 24, KEY_BACKSPACE = 8;

void field_destroy(Control *c);

TextFieldState *state_of(Control *c) { return static_cast<TextFieldState *>(c->widget_data); }

// Stands in for a missing text, so that the code below can measure and scan without testing for
// null.
const char *text_of(const Control *c) { return c->text ? c->text : ""; }

int32_t text_length(const Control *c) { return int32_t(std::strlen(text_of(c))); }

// UTF-8 bytes after the first of a character have the form 10xxxxxx. Skipping them keeps positions
// on whole characters: in "é" (C3 A9) the boundary after 0 is 2.
bool is_continuation(char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; }

// The boundary after the character at pos (pos itself at the end).
int32_t next_boundary(const char *text, int32_t pos) {
  if (!text[pos]) return pos;
  pos++;
  while (text[pos] && is_continuation(text[pos])) pos++;
  return pos;
}

// The boundary of the character before pos (0 at the start).
int32_t prev_boundary(const char *text, int32_t pos) {
  if (pos <= 0) return 0;
  pos--;
  while (pos > 0 && is_continuation(text[pos])) pos--;
  return pos;
}

Font *font_of(const Control *c) { return c->font; }

// The text box: the control's area inset by 4.
Rect text_box(const Control *c) {
  return Rect{kInset, kInset, c->width - 2 * kInset, c->height - 2 * kInset};
}

// Takes byte positions and gives pixels; an empty or reversed range has width 0.
int32_t width_between(const Control *c, int32_t from, int32_t to) {
  if (to <= from) return 0;
  return font_text_width(font_of(c), text_of(c) + from, to - from);
}

// The smallest boundary at or before the caret from which the text up to
// the caret is narrower than the box: the caret then sits at the right edge.
int32_t right_edge_scroll(const Control *c, const TextFieldState *s) {
  // With a box of 50 and characters 8 wide, six take 48 and fit while a seventh makes 56, so the
  // result lies six characters before the caret. Text that fits entirely gives 0.
  const char *text = text_of(c);
  const int32_t box = text_box(c).width;
  int32_t start = s->caret;
  while (start > 0) {
    const int32_t before = prev_boundary(text, start);
    if (width_between(c, before, s->caret) >= box) break;
    start = before;
  }
  return start;
}

// The boundary nearest to px counted from scroll: a character is passed when
// px lies beyond its middle.
int32_t boundary_at(const Control *c, const TextFieldState *s, int32_t px) {
  // With a character 8 wide, px 4 stays before it and px 5 passes it. A negative px gives scroll,
  // and one beyond the text gives its end.
  const char *text = text_of(c);
  int32_t pos = s->scroll, left = 0;
  while (text[pos]) {
    const int32_t next = next_boundary(text, pos);
    const int32_t w = width_between(c, pos, next);
    if (px <= left + w / 2) break;
    left += w;
    pos = next;
  }
  return pos;
}

void redraw(Control *c) { control_redraw(c); }

// The x offset in the box of a position, measured from scroll and stopped at
// the box's width.
int32_t offset_of(const Control *c, const TextFieldState *s, int32_t pos, int32_t box_width) {
  // A position left of scroll gives 0, as the loop does not run. Together with the stop at the
  // box's width this cuts a partly hidden selection to its visible part.
  const char *text = text_of(c);
  int32_t x = 0;
  for (int32_t p = s->scroll; p < pos && text[p] && x < box_width;) {
    const int32_t next = next_boundary(text, p);
    x += width_between(c, p, next);
    p = next;
  }
  return x < box_width ? x : box_width;
}

// Paints from the box outwards: background, clipped text, then the focus frame with caret or
// selection, and the bevel last. Frame and bevel together take 3 pixels, so they stay clear of the
// text box, which begins at 4.
void field_draw(Control *c, Graphics *g) {
  TextFieldState *s = state_of(c);
  const Rect box = text_box(c);
  const bool enabled = control_is_enabled(c);
  const Colour ink = enabled ? c->foreground : colour_rgb(128, 128, 128);

  gr_set_font(g, font_of(c));
  gr_set_colour(g, c->background);
  g->fill_rect(g, box.x, box.y, box.width, box.height);
  gr_set_colour(g, ink);
  gr_set_clip_rect(g, box.x, box.y, box.width, box.height);
  const char *text = text_of(c);
  const int32_t shown = text_length(c) - s->scroll;
  if (shown > 0) g->draw_text(g, box.x, box.y, text + s->scroll, shown);
  // The clip has to go before the frame and bevel are drawn, because both lie outside the text
  // box.
  gr_set_clip_region(g, nullptr);

  Rect area = control_area(c);
  if (control_has_focus(c)) {
    gr_set_colour(g, colour_rgb(0, 0, 0));
    gr_set_line_width(g, 1);
    gr_frame_rect(g, area.x, area.y, area.width, area.height);
    area = rect_inset(area, 1);
    int32_t x1 = offset_of(c, s, s->caret, box.width);
    int32_t x2 = offset_of(c, s, s->caret + s->extent, box.width);
    // The extent is signed: caret 5 with extent -3 covers bytes 2 to 5, so the ends may need
    // swapping.
    if (x1 > x2) {
      const int32_t t = x1;
      x1 = x2;
      x2 = t;
    }
    // Without a selection the same fill draws the caret, as a bar one pixel wide.
    if (x1 == x2) x2 = x1 + 1;
    if (x2 > box.width) x2 = box.width;
    int32_t h = font_size(font_of(c));
    if (h > box.height) h = box.height;
    if (x2 > x1 && h > 0) {
      // The XOR fill works on the text already painted, so it must come after draw_text. Copy mode
      // is restored for the bevel that follows.
      gr_set_xor(g, c->background);
      gr_set_colour(g, ink);
      g->fill_rect(g, box.x + x1, box.y, x2 - x1, h);
      gr_set_copy(g);
    }
  }
  gr_set_line_width(g, 2);
  gr_bevel(g, area.x, area.y, area.width, area.height, colour_rgb(128, 128, 128),
           colour_rgb(224, 224, 224));
  gr_set_line_width(g, 1);
}

// Replaces the bytes [from, to) of the text by length bytes of insert; 0
// when the new text cannot be had (the text is then unchanged).
int splice(Control *c, int32_t from, int32_t to, const char *insert, int32_t length) {
  // Needs 0 <= from <= to <= text length. In "hello", replacing [1, 3) by "a" gives 5 - 2 + 1 = 4
  // bytes, "halo". Caret, extent and scroll are left to the caller, and pointers taken from
  // text_of before the call are stale after it.
  const char *old = text_of(c);
  const int32_t old_length = text_length(c);
  const long new_length = long(old_length) - (to - from) + length;
  char *text = static_cast<char *>(mem_alloc(new_length + 1));
  if (!text) return 0;
  std::memcpy(text, old, size_t(from));
  if (length) std::memcpy(text + from, insert, size_t(length));
  // The extra byte brings the terminator along. The old text is freed after this last copy, so
  // insert may point into it.
  std::memcpy(text + from + length, old + to, size_t(old_length - to) + 1);
  string_free(c->text);
  c->text = text;
  return 1;
}

// Removes the selection; the caret ends at its start. 0 when there is none
// or the text cannot be rebuilt.
int delete_selection(Control *c, TextFieldState *s) {
  // Does not redraw; the callers do so when it returns 1. On failure the caret and the selection
  // stay as they were.
  if (!s->extent) return 0;
  int32_t from = s->caret, to = s->caret + s->extent;
  if (from > to) {
    const int32_t t = from;
    from = to;
    to = t;
  }
  if (!splice(c, from, to, "", 0)) return 0;
  s->caret = from;
  s->extent = 0;
  if (s->scroll > s->caret) s->scroll = s->caret;
  return 1;
}

// Serves typing, pasting and text_field_insert. The enabled state, max_chars and the accept set
// are tested in field_key before typing, not here.
void insert_text(Control *c, const char *text, int32_t length) {
  TextFieldState *s = state_of(c);
  if (length < 0 || !text) length = 0;
  // Cuts the length at a terminator inside the given bytes; a null text or a negative length
  // counts as 0, which just deletes the selection.
  length = int32_t(strnlen(text ? text : "", size_t(length)));
  int32_t from = s->caret, to = s->caret + s->extent;
  if (from > to) {
    const int32_t t = from;
    from = to;
    to = t;
  }
  if (!splice(c, from, to, text, length)) return;
  s->caret = from + length;
  s->extent = 0;
  // A pure deletion only pulls scroll back when it lay beyond the caret. After an insertion scroll
  // is worked out anew, with the caret at the right edge or the whole text up to it shown.
  if (s->scroll > from) s->scroll = from;
  if (length) s->scroll = right_edge_scroll(c, s);
  redraw(c);
}

// An empty selection returns early and leaves the clipboard as it is. The enabled state is not
// tested, so copying also works in a disabled field.
void copy_selection(Control *c, const TextFieldState *s) {
  if (!s->extent) return;
  Window *w = control_window(c);
  if (!w) return;
  int32_t from = s->caret, to = s->caret + s->extent;
  if (from > to) {
    const int32_t t = from;
    from = to;
    to = t;
  }
  char *copy = static_cast<char *>(mem_alloc(to - from + 1));
  if (!copy) return;
  std::memcpy(copy, text_of(c) + from, size_t(to - from));
  copy[to - from] = 0;
  app_set_clipboard(w->app, copy);
  string_free(copy);
}

// Backspace (forward 0) and Delete (forward 1); 0 when the key is not used.
int delete_key(Control *c, bool forward) {
  // Returns 0 for a disabled field alone. At either end of the text there is nothing to delete,
  // but the key still counts as used and is not passed on.
  if (!control_is_enabled(c)) return 0;
  TextFieldState *s = state_of(c);
  if (s->extent) {
    if (delete_selection(c, s)) redraw(c);
    return 1;
  }
  const char *text = text_of(c);
  if (forward) {
    const int32_t next = next_boundary(text, s->caret);
    if (next == s->caret || !splice(c, s->caret, next, "", 0)) return 1;
    const int32_t length = text_length(c);
    if (s->caret > length) s->caret = length;
    if (s->scroll > length) s->scroll = length;
  } else {
    // Removes a whole character: in "aé" with the caret at 3, before is 1 and both bytes of the é
    // go.
    const int32_t before = prev_boundary(text, s->caret);
    if (before == s->caret || !splice(c, before, s->caret, "", 0)) return 1;
    s->caret = before;
    if (s->scroll > s->caret) s->scroll = s->caret;
  }
  redraw(c);
  return 1;
}

// A missing set contains nothing. That suits refuse, while accept needs its own null test because
// there a missing set allows all characters.
bool occurs_in(const char *set, const char *text) { return set && std::strstr(set, text); }

void field_key(Control *c, int key) {
  TextFieldState *s = state_of(c);
  char utf8[7];
  utf8_encode_char(uint32_t(key), utf8);
  // Tested before the switch, so a refused key does not reach editing or the clipboard commands.
  if (occurs_in(s->refuse, utf8)) {
    control_pass_on(c);
    return;
  }
  const bool enabled = control_is_enabled(c);
  // A Control+letter press arrives twice, as the control letter and as the
  // character the host makes of it: the second Ctrl+V must not paste again.
  const bool echo = s->paste_echo && key == KEY_CTRL_V;
  // Cleared at once so that the flag covers a single key: the first Ctrl+V pastes, the second is
  // dropped, a third pastes again.
  s->paste_echo = 0;
  if (echo) return;
  switch (key) {
    case KEY_CTRL_C:
      copy_selection(c, s);
      return;
    case KEY_CTRL_X:
      // The copy is made even when the field is disabled; then nothing is deleted and the key is
      // passed on.
      copy_selection(c, s);
      if (!enabled)
        control_pass_on(c);
      else if (delete_selection(c, s))
        redraw(c);
      return;
    case KEY_CTRL_V: {
      if (!enabled) break;
      // Set before the clipboard is read, since the echo arrives even when there is nothing to
      // paste.
      s->paste_echo = 1;
      Window *w = control_window(c);
      if (char *paste = w ? app_get_clipboard(w->app) : nullptr) {
        if (*paste) insert_text(c, paste, int32_t(std::strlen(paste)));
        string_free(paste);
      }
      return;
    }
    case KEY_BACKSPACE:
      if (delete_key(c, false)) return;
      break;
    case KEY_DELETE:
      if (delete_key(c, true)) return;
      break;
    case KEY_ESCAPE:
      break;
    default:
      // The remaining control codes, such as Tab (9) and Enter (13), go on to other handlers
      // instead of into the text.
      if (key >= 1 && key <= 26) break;
      if (!enabled) break;
      if (s->max_chars > 0 && utf8_length(text_of(c)) >= s->max_chars) break;
      if (s->accept && !occurs_in(s->accept, utf8)) break;
      insert_text(c, utf8, int32_t(std::strlen(utf8)));
      return;
  }
  control_pass_on(c);
}

void field_special_key(Control *c, int key) {
  TextFieldState *s = state_of(c);
  const char *text = text_of(c);
  const int32_t length = text_length(c);
  // A copy to compare with at the end, so that a key which changes nothing causes no redraw.
  const TextFieldState before = *s;
  switch (key) {
    case KEY_LEFT:
    case KEY_SHIFT_LEFT: {
      const int32_t caret = prev_boundary(text, s->caret);
      // Keeps the anchor, caret + extent, in place while the caret moves. From caret 3 with extent
      // 0, Shift+Left gives caret 2 and extent 1, then caret 1 and extent 2: the anchor stays at
      // 3. Without Shift the selection is dropped.
      s->extent = key == KEY_SHIFT_LEFT ? s->extent + s->caret - caret : 0;
      s->caret = caret;
      if (s->scroll > s->caret) s->scroll = s->caret;
      break;
    }
    case KEY_RIGHT:
    case KEY_SHIFT_RIGHT: {
      const int32_t caret = next_boundary(text, s->caret);
      s->extent = key == KEY_SHIFT_RIGHT ? s->extent + s->caret - caret : 0;
      s->caret = caret;
      // Scrolls only when the caret has run past the box, so moving within the visible text does
      // not shift it.
      if (width_between(c, s->scroll, s->caret) > text_box(c).width) s->scroll = right_edge_scroll(c, s);
      // These two lines hold the anchor within 0 .. length.
      if (s->caret + s->extent > length) s->extent = length - s->caret;
      if (s->caret + s->extent < 0) s->extent = -s->caret;
      break;
    }
    case KEY_HOME:
      s->caret = s->scroll = s->extent = 0;
      break;
    case KEY_END:
      s->caret = length;
      s->scroll = right_edge_scroll(c, s);
      s->extent = 0;
      break;
    case KEY_DELETE:
      if (!delete_key(c, true)) control_pass_on(c);
      // Leaves without the comparison below, because delete_key redraws by itself.
      return;
    default:
      s->extent = 0;
      break;
  }
  if (s->scroll != before.scroll || s->caret != before.caret || s->extent != before.extent) redraw(c);
}

void field_mouse_down(Control *c, int, int32_t x, int32_t) {
  TextFieldState *s = state_of(c);
  // Arming marks the press as begun here; field_mouse_drag ignores movement until then, and
  // field_mouse_up ends it.
  control_arm(c);
  control_set_focus(c);
  const int32_t caret = boundary_at(c, s, x - kInset);
  if (caret != s->caret || s->extent) {
    s->caret = caret;
    s->extent = 0;
    redraw(c);
  }
}

void field_mouse_drag(Control *c, int, int32_t x, int32_t) {
  if (!control_is_armed(c)) return;
  TextFieldState *s = state_of(c);
  int32_t caret;
  // Left of the box, each drag event moves the view back by one character and takes the caret
  // along; at the start of the text both stay at 0.
  if (x - kInset < 0) {
    caret = prev_boundary(text_of(c), s->scroll);
    s->scroll = caret;
  } else {
    caret = boundary_at(c, s, x - kInset);
  }
  if (caret == s->caret) return;
  // The same rule as for Shift with an arrow: the caret's move is taken off the extent, so the
  // anchor stays where the press put it.
  s->extent += s->caret - caret;
  s->caret = caret;
  // A negative extent means the caret is right of the anchor, and the view follows it at the right
  // edge. Otherwise it is enough that the caret is not left of the view.
  if (s->extent < 0)
    s->scroll = right_edge_scroll(c, s);
  else if (s->scroll > s->caret)
    s->scroll = s->caret;
  redraw(c);
}

void field_mouse_up(Control *c, int buttons, int32_t, int32_t) {
  // Disarms once no button is reported as held.
  if (!buttons) control_disarm(c);
}

// After control_set_text: caret at the end, no selection, the start shown.
void field_refresh(Control *c) {
  TextFieldState *s = state_of(c);
  // The old positions may lie outside the new text, so all three are set again below.
  if (!c->text) c->text = string_copy("");
  s->caret = text_length(c);
  s->extent = 0;
  s->scroll = 0;
  redraw(c);
}

void field_destroy(Control *c) {
  TextFieldState *s = state_of(c);
  // A second call finds no record and does nothing, so neither the strings nor the font are
  // released twice.
  if (!s) return;
  string_free(s->accept);
  string_free(s->refuse);
  mem_free(s);
  c->widget_data = nullptr;
  font_release(c->font);
  c->font = nullptr;
}

// Takes over the new Control and destroys it when the state cannot be allocated. The state is
// attached before the hooks, which read it without a null test. Scroll starts at 0 from the zeroed
// memory, so a long text first shows its beginning.
Control *setup(Control *c, const char *text) {
  if (!c) return nullptr;
  auto *s = static_cast<TextFieldState *>(mem_alloc_zero(sizeof(TextFieldState)));
  if (!s) {
    control_destroy(c);
    return nullptr;
  }
  c->widget_data = s;
  c->text = string_copy(text ? text : "");
  s->caret = text_length(c);
  if (Window *w = control_window(c)) c->font = font_default(w->app);
  control_on_draw(c, field_draw);
  control_on_mouse_down(c, field_mouse_down);
  control_on_mouse_drag(c, field_mouse_drag);
  control_on_mouse_up(c, field_mouse_up);
  control_on_key(c, field_key);
  control_on_special_key(c, field_special_key);
  control_on_refresh(c, field_refresh);
  // This hook also serves as the mark by which text_field_state knows a text field.
  control_on_destroy(c, field_destroy);
  redraw(c);
  return c;
}

void replace_string(char **slot, const char *value) {
  // The copy is made before the old string is freed, so value may be that same string, and a
  // failed copy keeps the old setting. A null value clears it.
  char *copy = value ? string_copy(value) : nullptr;
  if (value && !copy) return;
  string_free(*slot);
  *slot = copy;
}

}  // namespace

Control *text_field_create(Window *window, int32_t x, int32_t y, int32_t width, int32_t height,
                           const char *text) {
  return window ? setup(control_create(window, x, y, width, height), text) : nullptr;
}

Control *text_field_create_child(Control *parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                 const char *text) {
  return parent ? setup(control_create_child(parent, x, y, width, height), text) : nullptr;
}

TextFieldState *text_field_state(Control *field) {
  // A Control with another destroy hook gives null, and the setters below then do nothing.
  // Replacing the hook on a field would cut it off from them.
  return field && field->on_destroy == field_destroy ? state_of(field) : nullptr;
}

void text_field_set_max_chars(Control *field, int32_t n) {
  // Affects later typing; text already longer than n is not shortened.
  if (TextFieldState *s = text_field_state(field)) s->max_chars = n;
}

void text_field_set_accept(Control *field, const char *accept) {
  if (TextFieldState *s = text_field_state(field)) replace_string(&s->accept, accept);
}

void text_field_set_refuse(Control *field, const char *refuse) {
  if (TextFieldState *s = text_field_state(field)) replace_string(&s->refuse, refuse);
}

void text_field_insert(Control *field, const char *text, int32_t length) {
  // Works on a disabled field too, and does not run the limits on typing.
  if (text_field_state(field)) insert_text(field, text, length);
}
