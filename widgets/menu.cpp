// Menus: the bar control, pulled-down menus drawn straight onto the window
// over a saved copy of what was there, their own mouse tracking loop, and
// the Ctrl-letter shortcuts.
#include "menu.h"

#include <cstring>

#include "app.h"
#include "bitmap.h"
#include "control.h"
#include "font.h"
#include "graphics.h"
#include "input.h"
#include "mem.h"
#include "region.h"
#include "shapes.h"
#include "text.h"
#include "utf8.h"
#include "window.h"

namespace {

constexpr int32_t TITLE_INSET = 3;      // the title area is the bar inset by this
constexpr int32_t TITLE_GAP = 12;       // between two titles
constexpr int32_t TITLE_HEIGHT = 18;    // MENU_BAR_HEIGHT - 2 * TITLE_INSET
constexpr int32_t SEPARATOR_HEIGHT = 5;
constexpr int32_t MENU_BORDER = 3;      // the menu box is its items grown by this
constexpr int32_t SLOT_INSET = 2;       // item slots start this far inside the box
constexpr int32_t TEXT_INDENT = 15;     // room for the tick left of the text
constexpr int32_t TEXT_ROOM = 28;       // added to the widest text
constexpr int32_t KEY_ROOM = 14;        // added to the widest "Ctrl-X"
constexpr int BLINKS = 2;
constexpr int BLINK_MS = 50;
constexpr const char *KEY_PREFIX = "Ctrl-";

// Tracking states.
constexpr int TRACK_DONE = 0;
constexpr int TRACK_PRESSED = 1;   // the starting button held since the press
constexpr int TRACK_OPEN = 2;      // released over the anchor; stays open
constexpr int TRACK_PRESSED_AGAIN = 3;

const Colour MENU_GREY = colour_rgb(224, 224, 224);
const Colour DISABLED_GREY = colour_rgb(128, 128, 128);
const Colour BLACK = colour_rgb(0, 0, 0);

// What one tracking session shares between the bar and every open menu.
struct Track {
  App *app;
  Window *window;
  Graphics *g;     // the whole window, no clipping
  MenuBar *bar;
  int state;
  int start;       // the button bits of the press
  Point pointer;   // window coordinates
  int buttons;
};

// An open menu: its box, the accelerator column and the item slots' top.
struct Layout {
  Rect box;
  int32_t key_width;
};

template <typename T>
void append(T ***array, int32_t *count, T *entry) {
  T **grown = static_cast<T **>(mem_realloc(*array, int64_t(*count + 1) * int64_t(sizeof(T *))));
  grown[*count] = entry;
  *array = grown;
  ++*count;
}

int32_t text_width(const Font *font, const char *text) {
  return font_text_width(font, text, int32_t(std::strlen(text)));
}

const char *item_text(const MenuItem *item) {
  if (item->label) return item->label;
  if (item->submenu && item->submenu->title) return item->submenu->title;
  return "-";
}

bool is_separator(const MenuItem *item) { return std::strcmp(item_text(item), "-") == 0; }

bool can_choose(const MenuItem *item) { return !is_separator(item) && (item->flags & MENU_ITEM_ENABLED); }

Font *font_of_menu(const Menu *menu) {
  if (menu->font) return menu->font;
  return menu->bar ? menu->bar->font : nullptr;
}

Font *font_of_item(const MenuItem *item) { return item->font ? item->font : font_of_menu(item->menu); }

int32_t item_height(const MenuItem *item) {
  return is_separator(item) ? SEPARATOR_HEIGHT : font_size(font_of_item(item)) + 1;
}

// The key as text: "Ctrl-" and the letter.
void key_text(const MenuItem *item, char out[16]) {
  char letter[7];
  utf8_encode_char(uint32_t(item->key), letter);
  std::strcpy(out, KEY_PREFIX);
  std::strcat(out, letter);
}

// The title boxes in bar coordinates, walked in menu order.
template <typename Fn>
void each_title(MenuBar *bar, Fn fn) {
  const Control *c = bar->control;
  const bool from_right = bar->text_flags & MENU_BAR_FROM_RIGHT;
  int32_t x = from_right ? c->width - TITLE_INSET : TITLE_INSET;
  for (int32_t i = 0; i < bar->menu_count; i++) {
    Menu *menu = bar->menus[i];
    const int32_t w = text_width(font_of_menu(menu), menu->title);
    if (from_right) x -= w;
    if (fn(menu, rect_set(x, TITLE_INSET, w, TITLE_HEIGHT))) return;
    x += from_right ? -TITLE_GAP : w + TITLE_GAP;
  }
}

// The menu whose title box holds the bar point, with its box.
Menu *title_at(MenuBar *bar, Point p, Rect *box) {
  Menu *found = nullptr;
  each_title(bar, [&](Menu *menu, Rect r) {
    if (!rect_contains_point(p.x, p.y, r)) return false;
    found = menu;
    *box = r;
    return true;
  });
  return found;
}

void draw_title(Graphics *g, MenuBar *bar, Menu *menu, Rect r, bool highlighted, bool disabled) {
  gr_set_font(g, font_of_menu(menu));
  gr_set_colour(g, highlighted ? BLACK : MENU_GREY);
  g->fill_rect(g, r.x - 2, r.y, r.width + 4, r.height);
  Colour ink = menu->colour;
  if (highlighted && ink == BLACK) ink = MENU_GREY;
  if (disabled) ink = DISABLED_GREY;
  gr_set_colour(g, ink);
  gr_text_in_rect(g, r.x, r.y, r.width, r.height, uint32_t(bar->text_flags), menu->title,
                  int32_t(std::strlen(menu->title)));
}

void draw_bar(Control *c, Graphics *g) {
  MenuBar *bar = static_cast<MenuBar *>(c->widget_data);
  if (!bar) return;
  each_title(bar, [&](Menu *menu, Rect r) {
    draw_title(g, bar, menu, r, false, !control_is_enabled(c));
    return false;
  });
  gr_set_colour(g, control_foreground(c));
  gr_set_line_width(g, 1);
  gr_frame_rect(g, -1, -1, c->width + 2, c->height + 1);
}

Layout layout_menu(const Menu *menu, const Window *window, Point anchor) {
  int32_t widest = 0, key_width = 0, height = 0;
  for (int32_t i = 0; i < menu->item_count; i++) {
    const MenuItem *item = menu->items[i];
    const Font *font = font_of_item(item);
    const int32_t w = text_width(font, item_text(item)) + TEXT_ROOM;
    if (w > widest) widest = w;
    if (item->key) {
      char key[16];
      key_text(item, key);
      const int32_t k = text_width(font, key) + KEY_ROOM;
      if (k > key_width) key_width = k;
    }
    height += item_height(item);
  }
  Layout l;
  l.key_width = key_width;
  l.box = rect_set(anchor.x, anchor.y, widest + key_width + 2 * MENU_BORDER, height + 2 * MENU_BORDER);
  const Rect area = win_area(window);
  if (l.box.x + l.box.width > area.width) l.box.x = area.width - l.box.width;
  if (l.box.y + l.box.height > area.height) l.box.y = area.height - l.box.height;
  if (l.box.x < 0) l.box.x = 0;
  if (l.box.y < 0) l.box.y = 0;
  return l;
}

int32_t slot_top(const Layout &l, const Menu *menu, int32_t index) {
  int32_t y = l.box.y + SLOT_INSET;
  for (int32_t i = 0; i < index; i++) y += item_height(menu->items[i]);
  return y;
}

void draw_item(Graphics *g, const Layout &l, const MenuItem *item, int32_t sy, bool highlighted) {
  const Rect P = l.box;
  const int32_t sx = P.x + SLOT_INSET, sw = P.width - 2 * SLOT_INSET;
  if (is_separator(item)) {
    gr_set_colour(g, highlighted ? BLACK : MENU_GREY);
    g->fill_rect(g, sx, sy, sw, SEPARATOR_HEIGHT);
    gr_set_colour(g, highlighted ? MENU_GREY : BLACK);
    g->fill_rect(g, P.x + 2, sy + 3, P.width - 4, 1);
    return;
  }
  Font *font = font_of_item(item);
  const int32_t h = font_size(font);
  gr_set_colour(g, highlighted ? BLACK : MENU_GREY);
  g->fill_rect(g, sx, sy, sw, h + 3);
  const Colour ink = highlighted ? MENU_GREY : BLACK;
  gr_set_colour(g, ink);
  gr_set_line_width(g, 1);
  if (item->flags & MENU_ITEM_CHECKED) {
    const int32_t m = sx + 1, o = sy + 2;
    g->draw_line(g, m + 3, o + 11, m + 1, o + 10);
    g->draw_line(g, m + 3, o + 10, m + 1, o + 8);
    g->draw_line(g, m + 4, o + 10, m + 9, o + 5);
    g->draw_line(g, m + 4, o + 9, m + 9, o + 4);
  }
  Colour text = item->colour;
  if (!(item->flags & MENU_ITEM_ENABLED))
    text = DISABLED_GREY;
  else if (highlighted && text == BLACK)
    text = MENU_GREY;
  gr_set_font(g, font);
  gr_set_colour(g, text);
  const char *shown = item_text(item);
  g->draw_text(g, sx + TEXT_INDENT, sy + 1, shown, int32_t(std::strlen(shown)));
  if (item->key) {
    char key[16];
    key_text(item, key);
    g->draw_text(g, P.x + P.width - l.key_width - 3, sy + 1, key, int32_t(std::strlen(key)));
  }
  if (item->submenu) {
    gr_set_colour(g, ink);
    const int32_t r = P.x + P.width;
    const Point corners[3] = {{r - 11, sy + 4}, {r - 11, sy + 14}, {r - 6, sy + 9}};
    gr_fill_polygon(g, corners, 3);
  }
}

void draw_item_at(Track *t, const Layout &l, const Menu *menu, int32_t index, bool highlighted) {
  if (index < 0) return;
  draw_item(t->g, l, menu->items[index], slot_top(l, menu, index), highlighted);
}

// The index of the choosable item under the window point, or -1.
int32_t item_at(const Layout &l, const Menu *menu, Point p) {
  if (!rect_contains_point(p.x, p.y, rect_inset(l.box, MENU_BORDER))) return -1;
  int32_t y = l.box.y + SLOT_INSET;
  for (int32_t i = 0; i < menu->item_count; i++) {
    const int32_t h = item_height(menu->items[i]);
    if (p.y >= y && p.y < y + h) return can_choose(menu->items[i]) ? i : -1;
    y += h;
  }
  return -1;
}

// The next mouse event into the tracking state; false when no more can come
// (no window left, or the host quits), which ends tracking with no choice.
bool next_mouse(Track *t) {
  Point where = point_set(INT32_MIN, INT32_MIN);
  t->buttons = app_get_mouse_event(t->app, &where);
  if (where.x == INT32_MIN) {
    t->state = TRACK_DONE;
    return false;
  }
  t->pointer = where;
  return true;
}

MenuItem *pull_down(Track *t, Menu *menu, Rect anchor, Point place, const Region *region, bool pending);

// Draws the menu's box and items over the window.
void draw_menu(Track *t, const Layout &l, const Menu *menu) {
  Graphics *g = t->g;
  gr_set_colour(g, MENU_GREY);
  g->fill_rect(g, l.box.x, l.box.y, l.box.width, l.box.height);
  gr_set_line_width(g, 1);
  gr_bevel(g, l.box.x, l.box.y, l.box.width, l.box.height, BLACK, BLACK);
  for (int32_t i = 0; i < menu->item_count; i++) draw_item_at(t, l, menu, i, false);
  app_flush(t->app);
}

// Moves the highlight to the item under the pointer, opening its submenu.
// Returns the submenu's choice, if one was made; *pending is set when a
// submenu closed on an event this menu must still take.
MenuItem *follow_pointer(Track *t, const Layout &l, Menu *menu, int32_t *highlight, const Region *region,
                         bool *pending) {
  int32_t now = item_at(l, menu, t->pointer);
  while (now != *highlight) {
    draw_item_at(t, l, menu, *highlight, false);
    draw_item_at(t, l, menu, now, true);
    *highlight = now;
    app_flush(t->app);
    if (now < 0 || !menu->items[now]->submenu) break;
    const int32_t sy = slot_top(l, menu, now);
    const Rect slot = rect_set(l.box.x + SLOT_INSET, sy, l.box.width - 2 * SLOT_INSET, item_height(menu->items[now]));
    MenuItem *choice = pull_down(t, menu->items[now]->submenu, slot,
                                 point_set(l.box.x + l.box.width - 2, sy), region, false);
    if (choice || t->state == TRACK_DONE) return choice;
    *pending = true;
    now = item_at(l, menu, t->pointer);
  }
  return nullptr;
}

// Takes the event in t into the tracking state; true when it ends this
// menu's loop (the starting button released away from the anchor, or the
// second click's release).
bool take_buttons(Track *t, Rect anchor) {
  if (t->buttons & t->start) {
    if (t->state == TRACK_OPEN) t->state = TRACK_PRESSED_AGAIN;
    return false;
  }
  if (t->state == TRACK_PRESSED) {
    if (!rect_contains_point(t->pointer.x, t->pointer.y, anchor)) return true;
    t->state = TRACK_OPEN;
    return false;
  }
  if (t->state == TRACK_PRESSED_AGAIN) {
    t->state = TRACK_DONE;
    return true;
  }
  return false;
}

// Pulls the menu down at place, tracks it until a choice is made or it
// closes, and puts the window back. With pending, the event in t is taken
// before waiting for the next one.
MenuItem *pull_down(Track *t, Menu *menu, Rect anchor, Point place, const Region *region, bool pending) {
  const Layout l = layout_menu(menu, t->window, place);
  const Rect P = l.box;
  Bitmap *saved = bitmap_new(t->window, P.width, P.height);
  if (saved && bitmap_area(saved).width == 0) {
    bitmap_del(saved);
    saved = nullptr;
  }
  if (saved) {
    Graphics *bg = gr_new_bitmap(saved);
    bg->copy_area(bg, 0, 0, t->g, P.x, P.y, P.width, P.height);
    gr_del(bg);
  }
  draw_menu(t, l, menu);

  Region *grown = region_duplicate(region);
  region_union_rect(grown, P.x, P.y, P.width, P.height, grown);
  int32_t highlight = -1;
  MenuItem *choice = pending ? nullptr : follow_pointer(t, l, menu, &highlight, grown, &pending);
  bool ended = false;
  while (!choice && !ended && t->state != TRACK_DONE) {
    if (!pending && !next_mouse(t)) {
      highlight = -1;
      break;
    }
    pending = false;
    const Point p = t->pointer;
    if (!rect_contains_point(p.x, p.y, P) && !rect_contains_point(p.x, p.y, anchor) &&
        region_contains_point(p.x, p.y, region)) {
      // Back on the bar or a parent menu: close, and leave the event to it.
      draw_item_at(t, l, menu, highlight, false);
      highlight = -1;
      break;
    }
    ended = take_buttons(t, anchor);
    choice = follow_pointer(t, l, menu, &highlight, grown, &pending);
  }
  if (!choice && ended && highlight >= 0 && !menu->items[highlight]->submenu) choice = menu->items[highlight];
  if (choice && choice->menu == menu) {
    for (int i = 0; i < BLINKS; i++) {
      app_delay(t->app, BLINK_MS);
      draw_item_at(t, l, menu, highlight, false);
      app_flush(t->app);
      app_delay(t->app, BLINK_MS);
      draw_item_at(t, l, menu, highlight, true);
      app_flush(t->app);
    }
  }
  region_free(grown);
  if (saved) {
    Graphics *bg = gr_new_bitmap(saved);
    t->g->copy_area(t->g, P.x, P.y, bg, 0, 0, P.width, P.height);
    gr_del(bg);
    bitmap_del(saved);
  }
  app_flush(t->app);
  return choice;
}

// Draws a title of the bar at once. Titles get their own Graphics on the
// bar: text layout sets clips of its own, which the window-wide Graphics of
// the menus must never take.
void draw_title_now(Track *t, Control *c, Menu *menu, Rect box, bool highlighted) {
  Graphics *g = gr_new_control(c);
  draw_title(g, t->bar, menu, box, highlighted, !control_is_enabled(c));
  gr_del(g);
  app_flush(t->app);
}

// The bar's mouse-down hook: tracks the menus until a choice is made or
// the tracking ends, then runs the chosen item's action.
void track_bar(Control *c, int buttons, int32_t x, int32_t y) {
  MenuBar *bar = static_cast<MenuBar *>(c->widget_data);
  Window *window = control_window(c);
  if (!bar || !window || !control_is_enabled(c)) return;
  Track t{};
  t.app = window->app;
  t.window = window;
  t.bar = bar;
  t.state = TRACK_PRESSED;
  t.start = buttons ? buttons : BUTTON_LEFT;
  t.buttons = t.start;
  t.pointer = point_set(x + c->abs_x, y + c->abs_y);
  t.g = gr_new_window(window);
  // Menus draw over every control.
  region_free(t.g->clip);
  t.g->clip = nullptr;
  gr_set_font(t.g, bar->font);
  Region *region = region_create_rect(c->abs_x, c->abs_y, c->width, c->height);

  MenuItem *chosen = nullptr;
  bool pending = false;
  while (t.state != TRACK_DONE) {
    Rect box;
    Menu *menu = title_at(bar, point_set(t.pointer.x - c->abs_x, t.pointer.y - c->abs_y), &box);
    if (menu) {
      const Rect title = rect_set(box.x + c->abs_x, box.y + c->abs_y, box.width, box.height);
      draw_title_now(&t, c, menu, box, true);
      chosen = pull_down(&t, menu, title, point_set(title.x - 2, title.y + title.height), region, pending);
      draw_title_now(&t, c, menu, box, false);
      if (chosen) break;
      // The event that closed the menu is still to be taken here.
      pending = true;
      continue;
    }
    if (!pending && !next_mouse(&t)) break;
    pending = false;
    if (t.buttons == 0) {
      if (t.state == TRACK_PRESSED) break;
      if (t.state == TRACK_PRESSED_AGAIN) t.state = TRACK_DONE;
    } else if (t.state == TRACK_OPEN) {
      t.state = TRACK_PRESSED_AGAIN;
    }
  }
  region_free(region);
  gr_del(t.g);
  if (chosen && chosen->action) chosen->action(chosen);
}

void destroy_bar(Control *c) {
  MenuBar *bar = static_cast<MenuBar *>(c->widget_data);
  if (!bar) return;
  c->widget_data = nullptr;
  Window *window = control_window(c);
  if (window && window->menu_bar == bar) win_set_menu_bar(window, nullptr, nullptr, nullptr);
  while (bar->menu_count > 0) menu_free(bar->menus[bar->menu_count - 1]);
  mem_free(bar->menus);
  if (bar->font) font_release(bar->font);
  mem_free(bar);
}

void free_items(Menu *menu) {
  for (int32_t i = 0; i < menu->item_count; i++) {
    MenuItem *item = menu->items[i];
    if (item->submenu) menu_free(item->submenu);
    string_free(item->label);
    mem_free(item);
  }
  mem_free(menu->items);
  menu->items = nullptr;
  menu->item_count = 0;
}

Menu *new_menu(MenuBar *bar, const char *title) {
  Menu *menu = static_cast<Menu *>(mem_alloc_zero(sizeof(Menu)));
  menu->bar = bar;
  menu->title = string_copy(title ? title : "");
  menu->colour = BLACK;
  return menu;
}

// Searches the menu depth first for the item of the key; 1 when one ran.
int run_key(Menu *menu, int key) {
  for (int32_t i = 0; i < menu->item_count; i++) {
    MenuItem *item = menu->items[i];
    if (item->submenu) {
      if (run_key(item->submenu, key)) return 1;
      continue;
    }
    if ((item->flags & MENU_ITEM_ENABLED) && item->label && item->label[0] != '-' && item->key == key &&
        item->action) {
      item->action(item);
      return 1;
    }
  }
  return 0;
}

// Clears the item that leads to the submenu, wherever it is in the bar's
// menus, so that freeing a submenu on its own leaves no item pointing at it.
bool detach_submenu(Menu *menu, const Menu *sub) {
  for (int32_t i = 0; i < menu->item_count; i++) {
    MenuItem *item = menu->items[i];
    if (item->submenu == sub) {
      item->submenu = nullptr;
      return true;
    }
    if (item->submenu && detach_submenu(item->submenu, sub)) return true;
  }
  return false;
}

int upper(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

}  // namespace

MenuBar *menu_bar_create(Window *window) {
  if (!window) return nullptr;
  MenuBar *bar = static_cast<MenuBar *>(mem_alloc_zero(sizeof(MenuBar)));
  Control *c = control_create(window, 0, 0, window->rect.width, MENU_BAR_HEIGHT);
  bar->control = c;
  bar->font = font_default(window->app);
  bar->text_flags = MENU_BAR_TEXT_FLAGS;
  c->widget_data = bar;
  control_set_foreground(c, BLACK);
  control_set_background(c, MENU_GREY);
  control_on_draw(c, draw_bar);
  control_on_mouse_down(c, track_bar);
  control_on_destroy(c, destroy_bar);
  // Before the window grows: its resize stretches the bar.
  win_set_menu_bar(window, bar, menu_bar_control, menu_bar_accelerator);
  Rect r = window->rect;
  r.height += MENU_BAR_HEIGHT;
  win_set_size(window, r);
  return bar;
}

void menu_bar_free(MenuBar *bar) {
  if (bar) control_delete(bar->control);
}

Control *menu_bar_control(MenuBar *bar) { return bar ? bar->control : nullptr; }

Menu *menu_create(MenuBar *bar, const char *title) {
  if (!bar) return nullptr;
  Menu *menu = new_menu(bar, title);
  append(&bar->menus, &bar->menu_count, menu);
  if (control_is_visible(bar->control)) control_redraw(bar->control);
  return menu;
}

MenuItem *menu_item_create(Menu *menu, const char *label, int key, MenuItemFn action) {
  if (!menu) return nullptr;
  MenuItem *item = static_cast<MenuItem *>(mem_alloc_zero(sizeof(MenuItem)));
  item->menu = menu;
  item->label = label ? string_copy(label) : nullptr;
  item->key = upper(key);
  item->flags = label && std::strcmp(label, "-") != 0 ? MENU_ITEM_ENABLED : 0;
  item->action = action;
  item->colour = BLACK;
  append(&menu->items, &menu->item_count, item);
  return item;
}

Menu *submenu_create(Menu *menu, const char *title) {
  if (!menu) return nullptr;
  Menu *sub = new_menu(menu->bar, title);
  MenuItem *item = menu_item_create(menu, nullptr, 0, nullptr);
  item->flags = MENU_ITEM_ENABLED;
  item->submenu = sub;
  return sub;
}

void menu_free(Menu *menu) {
  if (!menu) return;
  if (MenuBar *bar = menu->bar) {
    bool listed = false;
    for (int32_t i = 0; i < bar->menu_count && !listed; i++) {
      if (bar->menus[i] != menu) continue;
      std::memmove(bar->menus + i, bar->menus + i + 1, size_t(bar->menu_count - i - 1) * sizeof(Menu *));
      bar->menu_count--;
      listed = true;
    }
    for (int32_t i = 0; i < bar->menu_count && !listed; i++) listed = detach_submenu(bar->menus[i], menu);
  }
  free_items(menu);
  string_free(menu->title);
  mem_free(menu);
}

int menu_bar_accelerator(MenuBar *bar, int key) {
  if (!bar || key == 0) return 0;
  for (int32_t i = 0; i < bar->menu_count; i++)
    if (run_key(bar->menus[i], key)) return 1;
  return 0;
}

void menu_item_check(MenuItem *item) { item->flags |= MENU_ITEM_CHECKED; }
void menu_item_uncheck(MenuItem *item) { item->flags &= uint8_t(~MENU_ITEM_CHECKED); }
int menu_item_is_checked(const MenuItem *item) { return item->flags & MENU_ITEM_CHECKED ? 1 : 0; }
void menu_item_enable(MenuItem *item) { item->flags |= MENU_ITEM_ENABLED; }
void menu_item_disable(MenuItem *item) { item->flags &= uint8_t(~MENU_ITEM_ENABLED); }
int menu_item_is_enabled(const MenuItem *item) { return item->flags & MENU_ITEM_ENABLED ? 1 : 0; }
void menu_item_set_value(MenuItem *item, int32_t value) { item->value = value; }
int32_t menu_item_value(const MenuItem *item) { return item->value; }
void menu_item_set_colour(MenuItem *item, Colour colour) { item->colour = colour; }
Colour menu_item_colour(const MenuItem *item) { return item->colour; }
void menu_item_set_font(MenuItem *item, Font *font) { item->font = font; }
Font *menu_item_font(const MenuItem *item) { return item->font; }
void menu_set_colour(Menu *menu, Colour colour) { menu->colour = colour; }
Colour menu_colour(const Menu *menu) { return menu->colour; }
void menu_set_font(Menu *menu, Font *font) { menu->font = font; }
Font *menu_font(const Menu *menu) { return menu->font; }
void menu_bar_set_flags(MenuBar *bar, int flags) { bar->text_flags = flags; }
int menu_bar_flags(const MenuBar *bar) { return bar->text_flags; }
