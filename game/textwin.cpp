// The formatted text window (the About box).
#include "textwin.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app.h"
#include "button.h"
#include "control.h"
#include "dialog.h"
#include "font.h"
#include "graphics.h"
#include "log.h"
#include "mem.h"
#include "scrollbar.h"
#include "window.h"

namespace {

// Shows tagged text in a window of its own and returns once that window has been hidden or the
// event loop ends. One DISPF holds all the state and hangs on the window as its data, which is how
// the draw and scroll callbacks find it. Slots and parsed lines are made once, before the window
// is shown. Scrolling just changes the first line and draws again, and each draw chooses the fonts
// anew, so text sizes can change as lines leave the top.
constexpr int kFontSizes[DISPF_FONTS] = {8, 12, 16, 20, 22, 24, 28, 32, 48};

struct Tag {
  char letter;
  int r, g, b;  // -1: not a colour
};

// A negative red marks the letters that dispf_parse_line handles in branches of their own. Another
// such letter needs its own branch there, or its -1 would reach colour_rgb.
constexpr Tag kTags[] = {{'B', 0, 0, 0},       {'C', -1, 0, 0},      {'G', 0, 255, 0},     {'L', -1, 0, 0},
                         {'N', 96, 48, 0},     {'O', 255, 128, 0},   {'R', 255, 0, 0},     {'U', 0, 0, 255},
                         {'W', 255, 255, 255}, {'Y', 255, 255, 0},   {'g', 0, 128, 0}};

// Keeps the low 32 bits so that the value matches %x; good for the log only, not for turning back
// into a pointer.
unsigned addr(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

const Tag *find_tag(char letter) {
  for (const Tag &t : kTags)
    if (t.letter == letter) return &t;
  return nullptr;
}

DISPF *dispf_of(Window *win) { return win ? static_cast<DISPF *>(win_get_data(win)) : nullptr; }

bool is_large(const DispfLine &line) { return line.size == 'l'; }

// The largest font index that exists, or 0 when there is none.
int largest_font(Font *const *fnt) {
  for (int j = DISPF_FONTS - 1; j >= 0; j--)
    if (fnt[j]) return j;
  return 0;
}

}  // namespace

void dispf_create(App *app, int x, int y, int width, int height, const char *window_title, const char *text,
                  const char *title_text, int title_height, int lines_per_page, Colour background) {
  DISPF *d = static_cast<DISPF *>(mem_alloc_zero(sizeof(DISPF)));
  log_message("dispf_create:1: dispf= 0x%x\n", addr(d));
  if (!d) dialog_fatal(app, "Unable to allocate DISPF!");
  Window *win = win_new(app, x, y, width, height, window_title ? window_title : "", 0);
  if (!win) {
    mem_free(d);
    return;
  }
  win_set_background(win, background);
  win_set_data(win, d);
  d->app = app;
  d->win = win;
  d->x = x, d->y = y, d->width = width, d->height = height;
  d->bg = background;

  int t = std::min(title_height, height / 2);
  // Without a title the zero width tells the code below to skip the title's slots and lines. With
  // height 300 and title_height 60 the title covers y 5 to 65 and the body y 70 to 250.
  d->head = t > 0 ? rect_set(10, 5, width - 100, t) : rect_set(0, 0, 0, 0);
  log_message("dispf_create:2:\n");
  d->body = rect_set(10, t + 10, width - 100, height - t - 60);
  if (text) {
    std::strncpy(d->text, text, DISPF_TEXT_MAX);
    // strncpy adds no terminator when the text has DISPF_TEXT_MAX characters or more.
    d->text[DISPF_TEXT_MAX] = 0;
  }
  for (int j = DISPF_FONTS - 1; j >= 0; j--) d->fnt[j] = font_new(app, "SERIF", 1, kFontSizes[j]);
  log_message("dispf_create:3: fnt[0]= 0x%x, [1]= 0x%x, [2]= 0x%x\n", addr(d->fnt[0]), addr(d->fnt[1]), addr(d->fnt[2]));
  log_message("dispf_create:3: fnt[3]= 0x%x, [4]= 0x%x, [5]= 0x%x\n", addr(d->fnt[3]), addr(d->fnt[4]), addr(d->fnt[5]));
  log_message("dispf_create:3: fnt[6]= 0x%x, [7]= 0x%x, [8]= 0x%x\n", addr(d->fnt[6]), addr(d->fnt[7]), addr(d->fnt[8]));

  d->page = lines_per_page;
  dispf_layout_slots(&d->body_slots, d->body, d->page);
  dispf_parse_text(&d->body_lines, d->text);
  log_message("dispf_create:4:\n");
  d->total = d->body_lines.count;
  d->first = 0;
  if (d->head.width != 0) {
    log_message("dispf_create:4.4:\n");
    dispf_layout_slots(&d->head_slots, d->head, 1);
    dispf_parse_text(&d->autt, title_text ? title_text : "");
  }
  log_message("dispf_create:4.6:\n");
  win_on_redraw(win, dispf_draw_s);
  d->ok = button_create(win, width - 70, height - 70, 50, 25, "OK", dispf_ok_action);
  if (d->page < d->total)
    d->scroll = scroll_bar_create(win, width - 50, 20, 20, height - 130, d->total - d->page, d->page - 1,
                                  dispf_scroll_action);
  win_show(win);
  log_message("dispf_create:5:\n");
  // dispf_ok_action hides the window, which ends this loop. The fonts, the window and the DISPF
  // must outlive it, because the callbacks run from app_do_event.
  while (win->visible & 1)
    if (!app_do_event(app)) break;
  log_message("dispf_create:6: about to delete fonts\n");
  for (Font *f : d->fnt) font_release(f);
  win_del(win);
  mem_free(d);
}

// The body is cleared here, so its lines are drawn with COLOUR_MISSING to avoid a second fill. The
// title has not been cleared yet and passes the background instead.
void dispf_draw_s(Window *win, Graphics *g) {
  DISPF *d = dispf_of(win);
  log_message("dispf_draw_s:1: g= 0x%x, dispf= 0x%x\n", addr(g), addr(d));
  if (!d) return;
  gr_set_colour(g, d->bg);
  g->fill_rect(g, d->body.x, d->body.y, d->body.width, d->body.height);
  gr_set_colour(g, colour_rgb(0, 0, 0));
  log_message("dispf_draw_s:2:\n");
  dispf_draw_lines(&d->body_slots, g, &d->body_lines, d->first, d->fnt, COLOUR_MISSING);
  log_message("dispf_draw_s:4: autt.dmax= %d\n", d->autt.count);
  if (d->autt.count > 0) dispf_draw_lines(&d->head_slots, g, &d->autt, 0, d->fnt, d->bg);
  log_message("dispf_draw_s:5: returning\n");
}

void dispf_ok_action(Control *c) { win_hide(control_window(c)); }

void dispf_scroll_action(Control *c) {
  DISPF *d = dispf_of(control_window(c));
  if (!d) return;
  int v = control_value(c), n = v - d->first;
  // Large lines take two slots, so a step over one counts twice.
  int k = 0;
  int steps = n < 0 ? -n : n;
  for (int s = 0; s < steps;) {
    int line = n > 0 ? d->first + k : d->first - k;
    if (line >= 0 && line < d->total && is_large(d->body_lines.lines[line])) {
      s++;
      if (k > 1 && s >= steps) k--;
    }
    s++;
    k++;
  }
  int next = n > 0 ? d->first + k : d->first - k;
  if (v == 0 && d->first <= d->page / 2) next = 0;
  // The walk can overshoot either end; the first line stays a real one.
  next = std::clamp(next, 0, std::max(0, d->total - 1));
  if (next == d->first) return;
  d->first = next;
  // The bar is set to the line really reached, which may differ from the value it asked for. As
  // first is already updated, a repeated call with this value would find no distance and return.
  control_set_value(c, next);
  win_draw(d->win);
}

// The limit on n also prevents a division by zero. Pixels left by the division stay unused at the
// bottom: height 185 in 10 slots gives 18 each and leaves 5.
int dispf_layout_slots(LineSlots *slots, Rect area, int n) {
  n = std::clamp(n, 1, DISPF_MAX_SLOTS);
  slots->area = area;
  int h = area.height / n;
  for (int i = 0; i < n; i++) slots->slots[i] = rect_set(area.x, area.y + i * h, area.width, h);
  slots->count = n;
  return n;
}

// Empty or null text gives one empty line. A final newline adds none: "a\n" is one line, "a\n\n"
// is two.
void dispf_parse_text(LineList *list, const char *text) {
  std::memset(list, 0, sizeof *list);
  const char *p = text ? text : "";
  char line[DISPF_LINE_MAX + 1];
  for (;;) {
    const char *end = std::strchr(p, '\n');
    size_t n = end ? size_t(end - p) : std::strlen(p);
    // The limit applies before tags are removed, so a long line with two tags keeps 91 characters
    // of text. The rest is dropped, not wrapped, since p moves on by the full n.
    size_t kept = std::min<size_t>(n, DISPF_LINE_MAX);
    std::memcpy(line, p, kept);
    line[kept] = 0;
    dispf_parse_line(line, &list->lines[list->count++]);
    p += n;
    if (*p == '\n') p++;
    if (list->count == DISPF_MAX_LINES) {
      // Only the text is replaced; the colour, size and centring of the line that stood here
      // remain.
      std::strcpy(list->lines[DISPF_MAX_LINES - 1].text, "OVERFLOW");
      break;
    }
    if (!*p) break;
  }
}

void dispf_parse_line(const char *text, DispfLine *line) {
  line->colour = colour_rgb(0, 0, 0);
  line->size = 'm';
  line->font = 0;
  line->centred = 'n';
  int out = 0;
  for (const char *p = text; *p;) {
    // Testing p[1] before p[2] keeps the read inside the string. Unknown letters stay as text, and
    // a later colour replaces an earlier one: "<R>a<Q>b" becomes a red "a<Q>b".
    const Tag *tag = p[0] == '<' && p[1] && p[2] == '>' ? find_tag(p[1]) : nullptr;
    if (tag) {
      if (tag->letter == 'C') line->centred = 'y';
      else if (tag->letter == 'L') line->size = 'l';
      else line->colour = colour_rgb(tag->r, tag->g, tag->b);
      p += 3;
      continue;
    }
    if (out < DISPF_LINE_MAX) line->text[out++] = *p;
    p++;
  }
  line->text[out] = 0;
}

// Measuring against the first slot is enough because all slots are equal. When no font fits, the
// line keeps index 0.
void dispf_fit_fonts(const LineSlots *slots, LineList *list, Font *const *fnt) {
  for (int i = 0; i < list->count; i++) {
    DispfLine &line = list->lines[i];
    int width = slots->slots[0].width;
    int height = slots->slots[0].height;
    if (is_large(line) && slots->count > 1) height += slots->slots[1].height;
    int32_t length = int32_t(std::strlen(line.text));
    line.font = 0;
    for (int j = DISPF_FONTS - 1; j >= 0; j--) {
      if (!fnt[j]) continue;
      // The height may exceed the slot by a little under a fifth: a slot of 20 takes a font_size
      // of 22 but not 24. The width must be strictly less.
      if (double(font_size(fnt[j])) < 1.2 * height && font_text_width(fnt[j], line.text, length) < width) {
        line.font = j;
        break;
      }
    }
  }
}

int dispf_draw_lines(const LineSlots *slots, Graphics *g, LineList *list, int first, Font *const *fnt, Colour fill) {
  dispf_fit_fonts(slots, list, fnt);
  // One size for all large lines and one for all normal lines on the page.
  int large = -1, normal = -1;
  // The smallest fitting index wins in each class, so fits of 6, 4 and 8 all become 4. Lines below
  // the page count too, up to the end of the list.
  for (int k = std::max(first, 0); k < list->count; k++) {
    int &cls = is_large(list->lines[k]) ? large : normal;
    if (cls < 0 || list->lines[k].font < cls) cls = list->lines[k].font;
  }
  if (large < 0) large = largest_font(fnt);
  if (normal < 0) normal = largest_font(fnt);
  for (int k = std::max(first, 0); k < list->count; k++)
    list->lines[k].font = is_large(list->lines[k]) ? large : normal;

  if (fill != COLOUR_MISSING) {
    gr_set_colour(g, fill);
    g->fill_rect(g, slots->area.x, slots->area.y, slots->area.width, slots->area.height);
    gr_set_colour(g, colour_rgb(0, 0, 0));
  }
  int k = std::max(first, 0);
  for (int i = 0; i < slots->count;) {
    if (k >= list->count) break;  // the remaining slots stay empty
    const DispfLine &line = list->lines[k];
    Rect r = slots->slots[i];
    if (is_large(line)) {
      // A large line needs two slots. With just one left, drawing stops and the returned index
      // names this line.
      if (i == slots->count - 1) break;
      r.height += slots->slots[i + 1].height;
      i += 2;
    } else {
      i++;
    }
    // The font must be set first, since dispf_draw_line measures with the one in the Graphics.
    gr_set_font(g, fnt[line.font]);
    dispf_draw_line(g, r, &line);
    k++;
  }
  return k;
}

void dispf_draw_line(Graphics *g, Rect r, const DispfLine *line) {
  gr_set_colour(g, line->colour);
  int32_t length = int32_t(std::strlen(line->text));
  int x = r.x, y = r.y;
  // Centring works in both directions; other lines start at the top left. Text 100 wide in 300
  // moves right by 100, while text wider than the rectangle stays at its left edge.
  if (line->centred == 'y' && g->font) {
    int w = font_text_width(g->font, line->text, length), h = font_size(g->font);
    if (w < r.width) x += (r.width - w) / 2;
    if (h < r.height) y += (r.height - h) / 2;
  }
  if (length > 0) g->draw_text(g, x + 1, y, line->text, length);
}
