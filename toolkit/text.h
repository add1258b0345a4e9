// Text in a rectangle: UTF-8 text broken into lines that fit a width (at
// spaces, after commas and hyphens, at newlines, with tabs expanded), placed
// top, centred, bottom or spread over the height, each line left, right,
// centred or justified, in either direction, clipped to the rectangle.
#pragma once
#include <cstdint>

struct Font;
struct Graphics;

// Layout flags of gr_text_in_rect.
constexpr uint32_t TEXT_LEFT = 0x00;       // flags & 3 of 0 or 1
constexpr uint32_t TEXT_RIGHT = 0x02;
constexpr uint32_t TEXT_JUSTIFY = 0x03;    // inner spaces stretched to fill the width
constexpr uint32_t TEXT_CENTRE = 0x04;     // centred across (over the bits above)
constexpr uint32_t TEXT_TOP = 0x08;        // the default
constexpr uint32_t TEXT_BOTTOM = 0x10;
constexpr uint32_t TEXT_SPREAD = 0x18;     // lines spread over the height
constexpr uint32_t TEXT_MIDDLE = 0x20;     // centred down (over the two above)
constexpr uint32_t TEXT_LTR = 0x40;        // left-to-right for this call
constexpr uint32_t TEXT_RTL = 0x80;        // right-to-left for this call

// One line taken from a text: its bytes (tabs expanded, always terminated),
// their number, and the room the buffer has. Start it zeroed; the buffer is
// made and grown as needed and given back with text_line_free.
struct TextLine {
  char *bytes;
  int32_t length;
  int32_t capacity;
  int ended_at_newline;  // 1 when a newline ended the line (and was consumed)
};

// Takes the next line that fits width pixels in font from the remaining
// bytes at *cursor into line, and moves *cursor and *remaining past what it
// used (a newline that ends the line included). A line always takes at
// least one character; with nothing remaining it is empty and nothing is
// used.
void text_fit_line(const Font *font, int32_t width, TextLine *line, const char **cursor,
                   int32_t *remaining);
// Frees the line's buffer and zeroes it.
void text_line_free(TextLine *line);
// The height of the text laid out at this width: its number of lines times
// the font's height.
int32_t text_block_height(const Font *font, int32_t width, const char *text, int32_t length);
// Lays out length bytes of text in the rectangle with the flags (TEXT_*),
// in the Graphics' colour and font (the App's default font when it has
// none). Returns the first byte that was not drawn, or none when all of it
// was drawn (and when no font can be had).
const char *gr_text_in_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                            const char *text, int32_t length);
