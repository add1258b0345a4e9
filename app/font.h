// Fonts: asked for by name, style and size, shared per App through a
// reference-counted cache. This layer makes host fonts (matched by the host
// window system from the face name); bitmap fonts from glyph sheets share the
// record.
#pragma once
#include <cstdint>

struct App;
struct FontPage;
enum class host_font : uint32_t;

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

struct Graphics;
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
