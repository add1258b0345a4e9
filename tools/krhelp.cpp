// krhelp: the game's help viewer. The game starts it beside itself with the
// help file and a keyword:
//
//   krhelp FILE KEYWORD           a window showing the topic of that keyword
//   krhelp --print FILE KEYWORD   the topic's title and text on standard output
//
// An unknown keyword opens the contents with a note; a missing or unreadable
// file shows a message. Without a window system the topic is printed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "button.h"
#include "colour.h"
#include "control.h"
#include "font.h"
#include "graphics.h"
#include "helpdoc.h"
#include "host.h"
#include "icon.h"
#include "input.h"
#include "shapes.h"
#include "text.h"
#include "window.h"

namespace {

// Fixed inner size of the window. The layout, the drawing, the click test and the button positions
// all work from these numbers.
constexpr int kWidth = 620, kHeight = 460;
constexpr int kHeader = 46, kMargin = 16, kFooter = 50;
constexpr int kContents = -1;  // the page shown is the list of topics

// The callbacks are plain functions with no data pointer of their own, so everything they share
// sits in one global Viewer.
struct Viewer {
  App *app = nullptr;
  Window *win = nullptr;
  HelpDoc *doc = nullptr;
  std::string file;
  Font *title_font = nullptr, *body_font = nullptr;
  int page = kContents;      // topic index, or kContents
  std::string note;          // shown above the contents (unknown keyword)
  // This vector and the three after it run in parallel, one entry per laid-out line. push_line
  // appends to all four and lay_out clears all four, so one index fits them all.
  std::vector<std::string> lines;
  std::vector<int> line_topic;  // topic a line links to, -1 for plain text
  std::vector<int> line_indent; // 0, or the indent of a list item's lines
  std::vector<bool> line_bullet;  // the first line of a list item
  int first = 0;             // first line shown
  Control *contents = nullptr, *previous = nullptr, *next = nullptr;
  Control *up = nullptr, *down = nullptr, *close = nullptr;
};

Viewer viewer;

// With the present sizes this is 588 x 354 pixels at (16, 56). It ends at y 410, where the footer
// begins.
Rect body_rect() { return rect_set(kMargin, kHeader + 10, kWidth - 2 * kMargin, kHeight - kHeader - 10 - kFooter); }

// The fallback of 18 serves while no body font exists, as when the page is only printed.
int line_height() { return viewer.body_font ? font_size(viewer.body_font) + 2 : 18; }

// At least 1, however tall the font is.
int lines_per_page() { return std::max(1, body_rect().height / line_height()); }

// Any page other than kContents must be a valid topic index, because it is used unchecked.
std::string page_title() {
  if (!viewer.doc) return "Kettlerain Help";
  if (viewer.page == kContents) return "Contents";
  return viewer.doc->topics[viewer.page].title;
}

constexpr const char *kBullet = "\u2022 ";  // how the help file marks a list item
constexpr int kItemIndent = 18;

void push_line(std::string text, int topic, int indent, bool bullet) {
  viewer.lines.push_back(std::move(text));
  viewer.line_topic.push_back(topic);
  viewer.line_indent.push_back(indent);
  viewer.line_bullet.push_back(bullet);
}

// Breaks the text into lines that fit the body's width (by the font, or at
// 72 characters without one). List items are indented under a bullet.
void add_text(const std::string &text, int topic) {
  // The test is <=, so empty text still gives one empty line, and text ending in a newline gives
  // an empty last line. lay_out uses this for the gap below the note.
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    start = end + 1;
    // The prefix is measured with strlen because the bullet character takes more than one byte.
    bool item = piece.compare(0, std::strlen(kBullet), kBullet) == 0;
    if (item) piece.erase(0, std::strlen(kBullet));
    int indent = item ? kItemIndent : 0;
    // The loop below adds nothing for an empty piece, so blank lines are kept here. A bullet with
    // no text after it also becomes a plain blank line.
    if (piece.empty()) push_line("", topic, 0, false);
    const char *cursor = piece.c_str();
    int32_t remaining = int32_t(piece.size());
    bool first = true;
    while (remaining > 0) {
      std::string out;
      if (viewer.body_font) {
        TextLine line{};
        // The call moves cursor and remaining past what it took, which is what ends the loop. The
        // cursor points into piece, so piece must stay unchanged until then.
        text_fit_line(viewer.body_font, body_rect().width - 4 - indent, &line, &cursor, &remaining);
        out.assign(line.bytes ? line.bytes : "", size_t(line.length));
        text_line_free(&line);
      } else {
        // Steps back from byte 72 to a space. With 100 bytes left and a space at 65, the line gets
        // 65 bytes and the space is skipped below. If no space turns up, the cut falls at byte 20.
        int32_t n = std::min<int32_t>(remaining, 72);
        while (n < remaining && n > 20 && cursor[n] != ' ') n--;
        out.assign(cursor, size_t(n));
        cursor += n;
        remaining -= n;
        while (remaining > 0 && *cursor == ' ') cursor++, remaining--;
      }
      // Only plain output carries the marker in the text itself. With a font, draw paints the
      // bullet from the flag and shifts the line by its indent.
      push_line((item && !viewer.body_font ? (first ? "  * " : "    ") : "") + out, topic, indent, item && first);
      first = false;
    }
  }
}

// Lays out the page shown now.
void lay_out() {
  viewer.lines.clear();
  viewer.line_topic.clear();
  viewer.line_indent.clear();
  viewer.line_bullet.clear();
  viewer.first = 0;
  if (!viewer.doc) {
    add_text("The help file \"" + viewer.file + "\" cannot be read.", -1);
    return;
  }
  if (viewer.page == kContents) {
    // The note stays set, so it appears again whenever the reader returns to the contents.
    if (!viewer.note.empty()) {
      add_text(viewer.note, -1);
      add_text("", -1);
    }
    // A title too long for one line becomes several lines with the same topic, and each of them
    // works as the link.
    for (int i = 0; i < viewer.doc->count; i++) add_text(viewer.doc->topics[i].title, i);
    return;
  }
  add_text(viewer.doc->topics[viewer.page].text, -1);
}

// Does nothing for a button not yet created or already in the wanted state, which spares needless
// redraws.
void set_enabled(Control *c, bool on) {
  if (!c || bool(control_is_enabled(c)) == on) return;
  if (on) control_enable(c); else control_disable(c);
  control_redraw(c);
}

void update_buttons() {
  bool have = viewer.doc != nullptr;
  set_enabled(viewer.contents, have && viewer.page != kContents);
  set_enabled(viewer.previous, have && viewer.page != kContents && viewer.page > 0);
  // Next also works from the contents, where it leads to topic 0.
  set_enabled(viewer.next, have && (viewer.page == kContents || viewer.page + 1 < viewer.doc->count));
  set_enabled(viewer.up, viewer.first > 0);
  set_enabled(viewer.down, viewer.first + lines_per_page() < int(viewer.lines.size()));
}

// The order matters: lay_out reads the page and resets the scroll position, and update_buttons
// needs the new line count.
void show_page(int page) {
  viewer.page = page;
  lay_out();
  win_set_title(viewer.win, ("Kettlerain Help - " + page_title()).c_str());
  update_buttons();
  win_redraw(viewer.win);
}

// Callers may pass any number, as it is clamped so that the last page stays full. Text shorter
// than a page stays at 0.
void scroll_to(int first) {
  int last = std::max(0, int(viewer.lines.size()) - lines_per_page());
  first = std::clamp(first, 0, last);
  if (first == viewer.first) return;
  viewer.first = first;
  update_buttons();
  win_redraw(viewer.win);
}

void draw(Window *, Graphics *g) {
  gr_set_colour(g, colour_rgb(96, 48, 0));
  g->fill_rect(g, 0, 0, kWidth, kHeader);
  gr_set_colour(g, colour_rgb(255, 200, 60));
  g->fill_rect(g, 0, kHeader, kWidth, 2);
  gr_set_font(g, viewer.title_font);
  gr_set_colour(g, colour_rgb(255, 255, 255));
  std::string title = page_title();
  gr_text_in_rect(g, kMargin, 0, kWidth - 2 * kMargin, kHeader, TEXT_LEFT | TEXT_MIDDLE, title.c_str(),
                  int32_t(title.size()));
  Rect body = body_rect();
  gr_set_font(g, viewer.body_font);
  int h = line_height(), shown = lines_per_page();
  // Stops at the end of the page or of the text, whichever comes first.
  for (int i = 0; i < shown && viewer.first + i < int(viewer.lines.size()); i++) {
    int k = viewer.first + i;
    const std::string &line = viewer.lines[size_t(k)];
    bool link = viewer.line_topic[size_t(k)] >= 0;
    gr_set_colour(g, link ? colour_rgb(0, 0, 170) : colour_rgb(0, 0, 0));
    int x = body.x + (link ? 12 : 2) + viewer.line_indent[size_t(k)], y = body.y + i * h;
    // For a list item x already includes the indent of 18, so the 6-pixel dot starts 8 pixels
    // inside the body and leaves 6 pixels before the text.
    if (viewer.line_bullet[size_t(k)]) gr_fill_ellipse(g, x - 12, y + h / 2 - 3, 6, 6);
    g->draw_text(g, x, y, line.c_str(), int32_t(line.size()));
    if (link) g->fill_rect(g, x, y + h - 3, font_text_width(viewer.body_font, line.c_str(), int32_t(line.size())), 1);
  }
  gr_set_colour(g, colour_rgb(192, 180, 150));
  g->fill_rect(g, 0, kHeight - kFooter, kWidth, 1);
}

void click(Window *, int, int x, int y) {
  Rect body = body_rect();
  if (!rect_contains_point(x, y, body)) return;
  // Must use the same row height as draw. With 19-pixel rows, a click 40 pixels down gives 40 / 19
  // = 2, the third line shown. The whole row counts, not just the underlined words.
  int k = viewer.first + (y - body.y) / line_height();
  if (k < int(viewer.lines.size()) && viewer.line_topic[size_t(k)] >= 0) show_page(viewer.line_topic[size_t(k)]);
}

// Serves both ordinary and special keys. Paging moves one line less than a page, so one line of
// the old view remains as a guide.
void key(Window *win, int code) {
  int page = lines_per_page();
  switch (code) {
    case KEY_ESCAPE: win_hide(win); break;
    case KEY_UP: scroll_to(viewer.first - 1); break;
    case KEY_DOWN: scroll_to(viewer.first + 1); break;
    case KEY_PAGE_UP: scroll_to(viewer.first - (page - 1)); break;
    case KEY_PAGE_DOWN: scroll_to(viewer.first + (page - 1)); break;
    case KEY_HOME: scroll_to(0); break;
    // Deliberately past the end; scroll_to brings it back to the last full page.
    case KEY_END: scroll_to(int(viewer.lines.size())); break;
    default: break;
  }
}

void on_contents(Control *) { show_page(kContents); }
void on_previous(Control *) {
  // Stops at the first topic, and on the contents too, since kContents is -1.
  if (viewer.page > 0) show_page(viewer.page - 1);
}
void on_next(Control *) {
  // From the contents this is -1 + 1, the first topic.
  if (viewer.doc && viewer.page + 1 < viewer.doc->count) show_page(viewer.page + 1);
}
void on_up(Control *) { scroll_to(viewer.first - (lines_per_page() - 1)); }
void on_down(Control *) { scroll_to(viewer.first + (lines_per_page() - 1)); }
void on_close(Control *c) { win_hide(control_window(c)); }

// Picks the page for the keyword: its topic, else the contents with a note.
void open_keyword(const char *keyword) {
  // Only sets the page and the note; lay_out must run afterwards. Without a document the page
  // stays at the contents, and lay_out puts the error message there instead.
  viewer.page = kContents;
  if (!viewer.doc) return;
  int found = helpdoc_find(viewer.doc, keyword);
  if (found >= 0) {
    viewer.page = found;
  } else if (keyword && *keyword) {
    viewer.note = std::string("No help was found for \"") + keyword + "\". Choose a topic:";
  } else {
    // No keyword at all opens the first topic.
    viewer.page = 0;
  }
}

// Prints the lines as lay_out left them, so that must have run first.
void print_page() {
  std::printf("%s\n\n", page_title().c_str());
  for (const std::string &line : viewer.lines) std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char **argv) {
  bool print = argc > 1 && std::strcmp(argv[1], "--print") == 0;
  // Index of the file argument, one further along when --print comes first.
  int at = print ? 2 : 1;
  viewer.file = argc > at ? argv[at] : "help.hlp";
  const char *keyword = argc > at + 1 ? argv[at + 1] : "";
  viewer.doc = helpdoc_read(viewer.file.c_str());
  open_keyword(keyword);

  app_set_class_name(ICON_CLASS_NAME);
  // The game's scale comes in KR_SCALE (the game sets it for the viewer when
  // --scale chose it); anything but a whole number in range is left to the display.
  if (const char *v = std::getenv("KR_SCALE"); v && *v) {
    char *end = nullptr;
    long n = std::strtol(v, &end, 10);
    // The whole string must be a number: "2x" leaves end at the x and is ignored.
    if (*end == 0 && n >= 1 && n <= HOST_SCALE_MAX) host_set_scale(int(n));
  }
  App *app = print ? nullptr : app_new(argc, argv);
  // Printing was asked for, or there is no window system. No fonts exist on this path, so lay_out
  // wraps by bytes.
  if (!app || !app->host) {
    lay_out();
    print_page();
    if (app) app_del(app);
    helpdoc_free(viewer.doc);
    return viewer.doc ? 0 : 1;
  }
  viewer.app = app;
  icon_for_windows(app);
  // Both fonts must exist before show_page, because the line breaks are measured with the body
  // font.
  viewer.title_font = font_new(app, "ARIAL", FONT_BOLD, 24);
  viewer.body_font = font_new(app, "ARIAL", 0, 17);
  Rect screen = app->screen;
  // Centred across, with a third of the spare height above: on a 1920 x 1080 screen, at (650,
  // 206). A smaller screen gives 0 rather than a negative position.
  viewer.win = win_new(app, std::max(0, (screen.width - kWidth) / 2), std::max(0, (screen.height - kHeight) / 3),
                       kWidth, kHeight, "Kettlerain Help", WIN_TITLE_BAR | WIN_SYSTEM_MENU | WIN_MINIMISE_BOX);
  if (!viewer.win) {
    std::fprintf(stderr, "krhelp: cannot open a window\n");
    return 1;
  }
  win_set_background(viewer.win, colour_rgb(255, 252, 240));
  win_on_redraw(viewer.win, draw);
  win_on_mouse_down(viewer.win, click);
  win_on_key(viewer.win, key);
  win_on_special_key(viewer.win, key);
  // The buttons span y 421 to 449, leaving 11 pixels below them. Contents, Previous and Next run
  // from the left margin; Up, Down and Close end at the right one, with a wider gap before Close.
  int y = kHeight - kFooter + 11, w = 88, h = 28;
  viewer.contents = button_create(viewer.win, kMargin, y, w, h, "Contents", on_contents);
  viewer.previous = button_create(viewer.win, kMargin + (w + 6), y, w, h, "Previous", on_previous);
  viewer.next = button_create(viewer.win, kMargin + 2 * (w + 6), y, w, h, "Next", on_next);
  viewer.up = button_create(viewer.win, kWidth - kMargin - 3 * w - 2 * 6 - 16, y, w, h, "Up", on_up);
  viewer.down = button_create(viewer.win, kWidth - kMargin - 2 * w - 6 - 16, y, w, h, "Down", on_down);
  viewer.close = button_create(viewer.win, kWidth - kMargin - w, y, w, h, "Close", on_close);
  // Comes after the buttons are made, so that update_buttons can set their first states.
  show_page(viewer.page);
  win_show(viewer.win);
  app_main_loop(app);
  // The fonts were made from the app, so they are released before it.
  font_release(viewer.title_font);
  font_release(viewer.body_font);
  app_del(app);
  helpdoc_free(viewer.doc);
  return 0;
}
