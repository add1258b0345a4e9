// Fonts: asked for by name, style and size, shared per App through a
// reference-counted cache. A font is a bitmap font when a description file
// for it can be found, and a host font (matched by the host window system
// from the face name) otherwise.
//
// Bitmap fonts: glyph sheets (pictures of 8 rows of 32 glyph cells, one per
// block of 256 character codes) described by a text file of glyph widths,
// found in the program's resource archive or in the fonts folders on disk,
// loaded a block at a time when first needed, with bold and italic made
// from plain sheets when a font has none of its own. Files, for font name
// n, size s in pixels and style suffix x ("bi", "i", "b" or none), under
// each of the prefixes "*fonts/" (archive members), "/apps/app/fonts/" and
// "$HOME/apps/app/fonts/":
//   n/sx.txt                the description of every block
//   n/sx/bbbbbbbb.png       the sheet of the block starting at code b (8 hex digits)
// A description holds, per block, a header line (any first character other
// than TAB, space or a line end, then the block's first code in hex) and
// width lines: TAB, a decimal width, a space and a list of hex low bytes and
// ranges, as in "\t8 20-7e,a0".
#pragma once
#include <cstdint>
#include <cstdio>

struct App;
struct Graphics;
struct Image;
enum class host_font : uint32_t;
enum class host_picture : uint32_t;

// Blocks a Font keeps loaded at once.
constexpr int32_t FONT_MAX_PAGES = 15;

// One width line of a description: the width and the runs of low bytes it
// covers (range_count pairs of first and last, inclusive).
struct FontWidthGroup {
  int32_t width;
  int32_t range_count;
  uint8_t *ranges;
};

// One loaded block of 256 codes.
struct FontPage {
  uint32_t base;             // first code of the block (a multiple of 256)
  int32_t group_count;       // the block's width lines, in file order
  FontWidthGroup **groups;
  int16_t *widths;           // 256 advance widths by low byte, -1 for no glyph; or none
  Image *sheet;              // the 8-bit glyph sheet
  host_picture host_part;    // the sheet's mask picture, none without an App
};

// Style bits.
constexpr uint32_t FONT_BOLD = 0x01;
constexpr uint32_t FONT_ITALIC = 0x02;
constexpr uint32_t FONT_BITMAP = 0x10;
constexpr uint32_t FONT_HOST = 0x20;

struct Font {
  int32_t refs;          // the Font is freed when this drops to 0
  int32_t cell_width;    // widest character of a host font; glyph cell width of a bitmap font
  int32_t size;          // line height in pixels
  char *name;            // own copy of the requested name
  uint32_t style;        // FONT_* bits; exactly one of FONT_BITMAP and FONT_HOST
  App *app;              // owner; the Font is in its cache when set
  int32_t page_count;    // loaded glyph pages of a bitmap font
  FontPage **pages;
  host_font host_part;   // the host font, none for bitmap fonts
};

// A Font of the name (none means "unifont"), style and size in pixels
// (a negative size is in points). An equal request to the same App returns
// the cached Font with one more reference. None when no kind can be made.
Font *font_new(App *app, const char *name, uint32_t style, int32_t size);
// Asks for the host font of such a request (size in pixels) to be made
// ahead, while app_new starts the window system; font_new then takes it
// instead of making it. The Font is the same either way. Only asks made
// before the first app_new count; others, and bitmap-only styles, are
// ignored.
void font_prepare(const char *name, uint32_t style, int32_t size);
// Drops one reference; the last one frees the Font and takes it out of its
// App's cache. None is ignored.
void font_release(Font *font);
// Frees the Font whatever its reference count and takes it out of its App's
// cache: the App owns its cached Fonts, and app_del frees them with this.
void font_destroy(Font *font);
// The App's default font (one more reference each call): "unifont" 16, or a
// bold "helvetica" 16 host font when that cannot be made.
Font *font_default(App *app);
// The line height in pixels.
int32_t font_size(const Font *font);
// The width in pixels of length bytes of UTF-8 text.
int32_t font_text_width(const Font *font, const char *text, int32_t length);

// Draws length bytes of UTF-8 text in a bitmap font on any target: (x, y)
// in target coordinates (origin already added), the line's top-left
// corner (top-right with GR_TEXT_RTL). Called by the draw_text slots after
// the transparent-colour test and the quick rejection. 1 on success.
int font_draw_bitmap_text(Graphics *g, Font *font, int32_t x, int32_t y, const char *text,
                          int32_t length);

// Makes the host font of the Font: pixel height size, bold for style bit 1,
// italic for style bit 2. 1 on success.
int font_host_create(Font *font, const char *name, int32_t size, uint32_t style);
// Sets cell_width to the host font's widest character and returns it.
int32_t font_host_max_width(Font *font);
// Sets size to the host font's height and returns it.
int32_t font_host_height(Font *font);

// The page holding the code and, through width, the code's advance width:
// from the Font, or else from the App's default font; none and -1 when
// neither has the glyph.
FontPage *font_glyph(Font *font, uint32_t code, int32_t *width);
// The loaded page of the block starting at base (moved to the front), or the
// block loaded now; none when its sheet or description cannot be had.
FontPage *font_page(Font *font, uint32_t base);
// The advance width of the code in the page, -1 when it has no glyph.
int32_t font_page_width(const FontPage *page, uint32_t code);
// Opens the first description file found for the font; with an archive
// member, *limit (when given) is the member's length, else -1 (read to the
// end). None when there is none.
FILE *font_find_desc(App *app, const char *name, int32_t size, uint32_t style, long *limit);
// Loads the first glyph sheet found for the block; *matched tells which
// style suffix it was found under (FONT_BOLD and FONT_ITALIC bits: 3 "bi",
// 2 "i", 1 "b", 0 none). None when there is none.
Image *font_find_sheet(App *app, const char *name, int32_t size, uint32_t base, uint32_t style,
                       uint32_t *matched);
// Fills the page's width lines and width table from the description of the
// font in that style; 0 when there is no description.
int font_read_desc(App *app, FontPage *page, const char *name, int32_t size, uint32_t style);
// Prints the page's width lines and table to standard output.
void font_page_dump(const FontPage *page);
// Frees the page with its sheet, mask, width lines and table; none is ignored.
void font_page_free(FontPage *page);
