// Line breaking and placement of text in a rectangle.
#include "text.h"

#include <cstring>

#include "font.h"
#include "graphics.h"
#include "mem.h"
#include "region.h"

namespace {

constexpr int32_t LINE_START = 192;  // first size of a line buffer
constexpr int32_t LINE_SLACK = 8;    // the buffer doubles when fewer bytes are left
constexpr int32_t TAB_COLUMNS = 8;

// Room for n more bytes and the terminator.
void line_reserve(TextLine *line, int32_t n) {
  if (!line->bytes) {
    line->capacity = LINE_START;
    line->bytes = static_cast<char *>(mem_alloc(line->capacity));
  }
  while (line->capacity - line->length < LINE_SLACK || line->capacity - line->length <= n) {
    line->capacity *= 2;
    line->bytes = static_cast<char *>(mem_realloc(line->bytes, line->capacity));
  }
}

// Bytes of the character at p: the lead byte and the continuation bytes
// after it (at most six in all).
int32_t char_length(const char *p, int32_t remaining) {
  int32_t n = 1;
  while (n < remaining && n < 6 && (uint8_t(p[n]) & 0xC0) == 0x80) n++;
  return n;
}

// Placement across of a line of width lw in (x, w): the left end for
// left-to-right, the right end for right-to-left.
int32_t line_x(uint32_t flags, bool rtl, int32_t x, int32_t w, int32_t lw) {
  if (flags & TEXT_CENTRE) return x + (w - lw) / 2 + (rtl ? lw : 0);
  if ((flags & 3) == TEXT_RIGHT) return rtl ? x + w : x + w - lw;
  return rtl ? x + lw : x;
}

// Draws a justified line token by token: runs of non-spaces and single
// spaces, the spaces stretched so that the line fills w. Returns 0 when the
// line cannot be stretched (it is then drawn as a left line by the caller).
int draw_justified(Graphics *g, const Font *font, int32_t x, int32_t y, int32_t w, bool rtl,
                   const char *text, int32_t length) {
  int32_t begin = 0, end = length;
  while (begin < end && text[begin] == ' ') begin++;
  while (end > begin && text[end - 1] == ' ') end--;
  int32_t spaces = 0;
  for (int32_t i = begin; i < end; i++) spaces += text[i] == ' ';
  if (spaces == 0) return 0;
  const int32_t extra = w - font_text_width(font, text + begin, end - begin);
  if (extra < 0) return 0;
  const int32_t per_space = extra / spaces;
  int32_t spare = extra % spaces;
  int32_t pos = rtl ? x + w : x;
  for (int32_t i = begin; i < end;) {
    int32_t j = i + 1;
    const bool space = text[i] == ' ';
    if (!space)
      while (j < end && text[j] != ' ') j++;
    const int32_t tw = font_text_width(font, text + i, j - i);
    g->draw_text(g, pos, y, text + i, j - i);
    int32_t advance = tw + (space ? per_space : 0);
    if (spare > 0) advance++, spare--;
    pos += rtl ? -advance : advance;
    i = j;
  }
  return 1;
}

}  // namespace

void text_fit_line(const Font *font, int32_t width, TextLine *line, const char **cursor,
                   int32_t *remaining) {
  line_reserve(line, 0);
  line->length = 0;
  line->ended_at_newline = 0;
  const char *p = *cursor;
  int32_t left = *remaining;
  int32_t column = 0, line_width = 0;
  // The last break opportunity inside the line: its place in the line and
  // in the text.
  int32_t break_line = 0;
  const char *break_text = nullptr;
  int32_t break_left = 0;
  bool out_of_room = false;
  const int32_t space_width = font_text_width(font, " ", 1);
  auto mark_break = [&] {
    if (line->length == 0) return;
    break_line = line->length;
    break_text = p;
    break_left = left;
  };
  while (left > 0) {
    const char c = *p;
    if (c == '\n') {
      p++, left--;
      line->ended_at_newline = 1;
      break;
    }
    const int32_t n = c == '\t' ? 1 : char_length(p, left);
    int32_t added = n, grown;
    if (c == '\t') {
      added = TAB_COLUMNS - column % TAB_COLUMNS;
      grown = line_width + added * space_width;
    } else {
      grown = line_width + font_text_width(font, p, n);
    }
    if (c == ' ' || c == '\t') mark_break();
    if (grown > width && line->length > 0) {
      // A space that does not fit ends the line and is used up with it, so
      // the next line starts with its word rather than with a blank.
      if (c == ' ') p++, left--;
      out_of_room = true;
      break;
    }
    line_reserve(line, added);
    if (c == '\t')
      std::memset(line->bytes + line->length, ' ', size_t(added));
    else
      std::memcpy(line->bytes + line->length, p, size_t(n));
    line->length += added;
    column += c == '\t' ? added : 1;
    line_width = grown;
    p += n, left -= n;
    if (c == ' ' || c == '\t' || c == ',' || c == '-') mark_break();
    if (grown > width) {
      out_of_room = left > 0;
      break;
    }
  }
  if (out_of_room && break_text && break_line < line->length) {
    line->length = break_line;
    p = break_text;
    left = break_left;
  }
  line->bytes[line->length] = 0;
  *cursor = p;
  *remaining = left;
}

void text_line_free(TextLine *line) {
  mem_free(line->bytes);
  *line = TextLine{};
}

int32_t text_block_height(const Font *font, int32_t width, const char *text, int32_t length) {
  TextLine line{};
  int32_t lines = 0;
  while (length > 0) {
    text_fit_line(font, width, &line, &text, &length);
    lines++;
  }
  text_line_free(&line);
  return lines * font_size(font);
}

const char *gr_text_in_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags,
                            const char *text, int32_t length) {
  if (!g->font) gr_set_default_font(g);
  // A Graphics without an App keeps no font of its own: the default font is
  // borrowed for this call.
  Font *borrowed = nullptr;
  if (!g->font) {
    borrowed = font_default(g->app);
    if (!borrowed) return nullptr;
    gr_set_font(g, borrowed);
  }
  const Font *font = g->font;
  if (!text || length < 0) length = 0;

  // The clip of the caller, in the Graphics' own coordinates, to put back.
  Region *saved = nullptr;
  if (g->clip) {
    saved = region_duplicate(g->clip);
    if (saved) region_offset(saved, -g->origin_x, -g->origin_y);
  }
  if (saved) {
    Region *clip = region_duplicate(saved);
    if (clip) region_intersect_rect(clip, x, y, w, h, clip);
    gr_set_clip_region(g, clip);
    region_free(clip);
  } else {
    gr_set_clip_rect(g, x, y, w, h);
  }

  int32_t line_height = font_size(font);
  const int32_t total = text_block_height(font, w, text, length);
  if ((flags & TEXT_MIDDLE) && total < h) {
    y += (h - total) / 2;
  } else if ((flags & TEXT_SPREAD) == TEXT_SPREAD && total < h && line_height > 0 &&
             total / line_height > 1) {
    line_height += (h - total) / (total / line_height - 1);
  } else if ((flags & TEXT_BOTTOM) && total < h) {
    // Also a block too short to spread: one line goes to the bottom.
    y += h - total;
  }

  const uint32_t saved_flags = g->text_flags;
  if (flags & TEXT_LTR) gr_set_text_flags(g, GR_TEXT_LTR);
  if (flags & TEXT_RTL) gr_set_text_flags(g, GR_TEXT_RTL);
  const bool rtl = (g->text_flags & GR_TEXT_RTL) != 0;

  TextLine line{};
  const char *cursor = text;
  int32_t remaining = length;
  int32_t line_y = y;
  const int32_t bottom = y + h;
  while (remaining > 0 && line_y <= bottom) {
    text_fit_line(font, w, &line, &cursor, &remaining);
    bool drawn = false;
    if ((flags & 3) == TEXT_JUSTIFY && !(flags & TEXT_CENTRE) && !line.ended_at_newline && remaining > 0)
      drawn = draw_justified(g, font, x, line_y, w, rtl, line.bytes, line.length);
    if (!drawn) {
      const uint32_t mode = (flags & 3) == TEXT_JUSTIFY && !(flags & TEXT_CENTRE) ? TEXT_LEFT : flags;
      const int32_t lw = font_text_width(font, line.bytes, line.length);
      g->draw_text(g, line_x(mode, rtl, x, w, lw), line_y, line.bytes, line.length);
    }
    line_y += line_height;
  }
  text_line_free(&line);

  gr_set_text_flags(g, saved_flags);
  gr_set_clip_region(g, saved);
  region_free(saved);
  if (borrowed) {
    gr_set_font(g, nullptr);
    font_release(borrowed);
  }
  return remaining > 0 ? cursor : nullptr;
}
