// Private to the font files: what font.cpp, fontfile.cpp and fontdraw.cpp share.
#pragma once
#include <cstdint>
#include <cstdio>

#include "colour.h"
#include "image.h"

struct FontPage;

// Asks for the host font of the App's default font ahead (font_prepare).
void font_prepare_default();

// Advance of a character no font has a glyph for.
constexpr int32_t FONT_MISSING_ADVANCE = 6;

// Decodes the character at *p (before end) into *code and moves *p past
// it; false at the end and at an undecodable sequence, which ends the text.
bool font_next_code(const char **p, const char *end, uint32_t *code);
// Reads a description from the stream's position, at most limit bytes
// (-1: to the end), into the page's width lines and table, as
// font_read_desc does with the file it finds. Returns 1.
int font_read_desc_stream(FontPage *page, FILE *stream, long limit);
// Whether a glyph sheet pixel of that palette index is ink: an entry of the
// sheet's palette that is not transparent.
inline bool font_sheet_ink(const Image *sheet, uint8_t index) {
  return index < sheet->palette_count && !colour_is_transparent(sheet->palette[index]);
}
