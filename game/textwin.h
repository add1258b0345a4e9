// The formatted text window: a window of its own showing a short text of
// tagged lines (colour, size, centring) under an optional title, with an OK
// button and, when the body is longer than a page, a scroll bar. It runs
// until closed, like a modal dialog; the game's About box is one.
//
// Tags are three characters, '<', a letter, '>', anywhere in a line, and
// apply to the whole line: B black, C centred, G green, L large (two slots),
// N brown, O orange, R red, U blue, W white, Y yellow, g dark green.
#pragma once
#include <cstdint>

#include "colour.h"
#include "geometry.h"

struct App;
struct Window;
struct Graphics;
struct Control;
struct Font;

constexpr int DISPF_MAX_SLOTS = 49;
constexpr int DISPF_MAX_LINES = 500;
constexpr int DISPF_LINE_MAX = 97;   // characters of a line kept
constexpr int DISPF_TEXT_MAX = 9998; // characters of the body text kept
constexpr int DISPF_FONTS = 9;

// Equal slots, top to bottom, each as wide as the area.
struct LineSlots {
  Rect area;
  Rect slots[DISPF_MAX_SLOTS];
  int count;
};

// One parsed line.
struct DispfLine {
  Colour colour;  // black unless tagged
  char size;      // 'm' normal, 'l' large
  int font;       // index into the fonts, set when drawing
  char centred;   // 'n' or 'y'
  char text[DISPF_LINE_MAX + 1];  // tags removed
};

struct LineList {
  DispfLine lines[DISPF_MAX_LINES];
  int count;
};

struct DISPF {
  App *app;
  Window *win;
  Control *scroll;  // none when the body fits
  Control *ok;
  int x, y, width, height;
  Rect head;        // title area; (0, 0, 0, 0) without a title
  Rect body;
  Colour bg;
  Font *fnt[DISPF_FONTS];  // "SERIF" bold 8, 12, 16, 20, 22, 24, 28, 32, 48
  char text[DISPF_TEXT_MAX + 2];
  LineSlots body_slots;
  LineSlots head_slots;
  LineList body_lines;
  LineList autt;    // the title's lines
  int total;        // body lines
  int first;        // body line in the top slot
  int page;         // lines per page as asked for
};

// Shows the window and returns when it has been closed (OK or close box).
void dispf_create(App *app, int x, int y, int width, int height, const char *window_title, const char *text,
                  const char *title_text, int title_height, int lines_per_page, Colour background);
// The window's draw callback.
void dispf_draw_s(Window *win, Graphics *g);
// The OK button's action: hides the window.
void dispf_ok_action(Control *c);
// The scroll bar's action: moves the first line shown.
void dispf_scroll_action(Control *c);
// Divides the area into n equal slots (n limited to 1 .. 49); returns n.
int dispf_layout_slots(LineSlots *slots, Rect area, int n);
// Splits the text at newlines into parsed lines (at most 500; the 500th
// then reads "OVERFLOW").
void dispf_parse_text(LineList *list, const char *text);
// Removes the tags of one line and records their effect.
void dispf_parse_line(const char *text, DispfLine *line);
// Gives every line the largest font that fits its slot (or slots).
void dispf_fit_fonts(const LineSlots *slots, LineList *list, Font *const *fnt);
// Draws the lines from first into the slots, filling them with fill first
// when fill is not COLOUR_MISSING; returns the index of the first line not drawn.
int dispf_draw_lines(const LineSlots *slots, Graphics *g, LineList *list, int first, Font *const *fnt, Colour fill);
// Draws one line in the Graphics' font into the rectangle.
void dispf_draw_line(Graphics *g, Rect r, const DispfLine *line);
