// Fonts: the per-App cache with reference counts, the choice between a
// bitmap and a host font, host fonts and text widths.
#include "font.h"

#include <cstring>

#include "app.h"
#include "font_private.h"
#include "host.h"
#include "mem.h"
#include "utf8.h"

// Hands out shared Fonts: font_new turns the request into pixels and a set of allowed kinds, looks
// in the App's cache, and only then makes a bitmap or host Font. A cache hit adds a reference, so
// each successful font_new needs its own font_release, while font_destroy frees at once. The kind
// bit left in style later decides how font_text_width measures: glyph by glyph, or by asking the
// host.
constexpr const char *DEFAULT_FACE = "unifont";
constexpr const char *FALLBACK_FACE = "helvetica";
constexpr int32_t DEFAULT_SIZE = 16;

// A cached Font answers a request with the same name, size, bold and italic
// bits and a kind the request allows.
static bool same_request(const Font *f, const char *name, uint32_t style, int32_t size) {
  // A finished Font keeps just one kind bit, so a request allowing both kinds matches either.
  // Style bits other than these four are not compared.
  const uint32_t slant_weight = FONT_BOLD | FONT_ITALIC;
  return f->size == size && std::strcmp(f->name, name) == 0 &&
         (f->style & slant_weight) == (style & slant_weight) &&
         (f->style & style & (FONT_BITMAP | FONT_HOST)) != 0;
}

static int host_weight(uint32_t style) { return (style & FONT_BOLD) ? HOST_WEIGHT_BOLD : HOST_WEIGHT_NORMAL; }

static void cache_add(App *app, Font *font) {
  app->fonts = static_cast<Font **>(mem_realloc(app->fonts, int64_t(app->font_count + 1) * int64_t(sizeof(Font *))));
  app->fonts[app->font_count++] = font;
}

// Closes the gap while keeping creation order. The array is freed with its last Font, so app_del
// needs no separate step for it.
static void cache_remove(App *app, Font *font) {
  int32_t kept = 0;
  for (int32_t i = 0; i < app->font_count; i++)
    if (app->fonts[i] != font) app->fonts[kept++] = app->fonts[i];
  app->font_count = kept;
  if (kept == 0) {
    mem_free(app->fonts);
    app->fonts = nullptr;
  }
}

// Frees the Font and what it holds; takes it out of the cache first.
static void font_free(Font *font) {
  // A Font that font_new gives up on has no name yet and was never cached.
  if (font->app && font->name) cache_remove(font->app, font);
  if (font->host_part != host_font{}) host_font_delete(font->host_part);
  for (int32_t i = font->page_count - 1; i >= 0; i--) font_page_free(font->pages[i]);
  mem_free(font->pages);
  mem_free(font->name);
  mem_free(font);
}

Font *font_new(App *app, const char *name, uint32_t style, int32_t size) {
  if (!name) name = DEFAULT_FACE;
  if (!(style & (FONT_BITMAP | FONT_HOST))) style |= FONT_BITMAP | FONT_HOST;
  // A negative size is in points; 254 / 720 stands for 25.4 mm per inch over 72 points per inch.
  // On a screen 1080 pixels and 285 mm high, -12 gives 12 * 1080 * 254 / 285 / 720 = 16 pixels.
  // Without a known screen height, 100 dots per inch are assumed, which also gives 16. This must
  // come before the cache search, since Fonts are cached by pixel size.
  if (size < 0) {
    if (app && app->screen_mm.height > 0)
      size = int32_t(int64_t(-size) * app->screen.height * 254 / app->screen_mm.height / 720);
    else
      size = -size * 100 / 72;
  }
  if (app)
    for (int32_t i = 0; i < app->font_count; i++)
      if (same_request(app->fonts[i], name, style, size)) {
        app->fonts[i]->refs++;
        return app->fonts[i];
      }
  Font *font = static_cast<Font *>(mem_alloc_zero(sizeof(Font)));
  font->app = app;
  // A description file decides for a bitmap font before any sheet is seen.
  if (style & FONT_BITMAP) {
    // Only the presence of the description matters here, so it is closed unread.
    if (FILE *desc = font_find_desc(app, name, size, style, nullptr)) {
      std::fclose(desc);
      style &= ~FONT_HOST;
    } else {
      style &= ~FONT_BITMAP;
    }
  }
  // Reached with FONT_HOST still set only when no bitmap font was chosen.
  if (style & FONT_HOST) {
    if (font_host_create(font, name, size, style))
      font->cell_width = font_host_max_width(font);
    else
      style &= ~FONT_HOST;
  }
  if (!(style & (FONT_BITMAP | FONT_HOST))) {
    font_free(font);
    return nullptr;
  }
  font->size = size;
  font->style = style;
  font->name = string_copy(name);
  font->refs = 1;
  // Without an App nothing is cached, and every request makes a new Font.
  if (app) cache_add(app, font);
  return font;
}

void font_prepare(const char *name, uint32_t style, int32_t size) {
  if (!name) name = DEFAULT_FACE;
  // There is no App here to convert points to pixels, so only positive sizes are accepted. A
  // request for bitmap fonts alone would never use a host font.
  if (size <= 0 || (style & (FONT_BITMAP | FONT_HOST)) == FONT_BITMAP) return;
  host_font_prepare(name, size, host_weight(style), (style & FONT_ITALIC) ? 1 : 0);
}

// Uses the same face, style and size as the first try in font_default, so that the prepared host
// font is the one asked for later.
void font_prepare_default() { font_prepare(DEFAULT_FACE, 0, DEFAULT_SIZE); }

void font_release(Font *font) {
  if (!font) return;
  if (--font->refs > 0) return;
  font_free(font);
}

// Ignores refs, so any other pointer to this Font is dead afterwards.
void font_destroy(Font *font) {
  if (!font) return;
  font_free(font);
}

// The fallback is tried only when the default face exists neither as a bitmap nor as a host font;
// the result is still none if both fail.
Font *font_default(App *app) {
  Font *font = font_new(app, DEFAULT_FACE, 0, DEFAULT_SIZE);
  if (!font) font = font_new(app, FALLBACK_FACE, FONT_HOST | FONT_BOLD, DEFAULT_SIZE);
  return font;
}

bool font_next_code(const char **p, const char *end, uint32_t *code) {
  if (*p >= end) return false;
  // utf8_decode moves out forward when it stores a code, and code + 1 leaves room for just one. An
  // unmoved out means nothing was decoded.
  uint32_t *out = code;
  const int flags = utf8_decode(p, end, &out, code + 1);
  return out != code && !(flags & UTF8_MALFORMED);
}

int32_t font_size(const Font *font) { return font ? font->size : 0; }

// Sum of the advances of the characters, 6 for each one no font has; an
// undecodable sequence ends the sum.
static int32_t bitmap_text_width(const Font *font, const char *text, int32_t length) {
  int32_t width = 0;
  const char *p = text, *end = text + length;
  uint32_t code = 0;
  while (font_next_code(&p, end, &code)) {
    // Stays -1 when no font has the character. Advances of 8 and 8 around a missing character add
    // up to 8 + 6 + 8 = 22.
    int32_t w = -1;
    font_glyph(const_cast<Font *>(font), code, &w);
    width += w < 0 ? FONT_MISSING_ADVANCE : w;
  }
  return width;
}

int32_t font_text_width(const Font *font, const char *text, int32_t length) {
  if (!font || !text || length <= 0) return 0;
  if (!(font->style & FONT_HOST)) return bitmap_text_width(font, text, length);
  int32_t width = 0, height = 0;
  // ASCII text goes to the host unchanged, which saves a conversion and an allocation.
  if (utf8_is_ascii(text, length)) {
    host_text_extent(font->host_part, text, length, &width, &height);
    return width;
  }
  // Goes in as the UTF-8 length and comes back as the length of the converted text, which is what
  // the host must measure.
  long n = length;
  char *bytes = utf8_to_bytes(text, &n);
  host_text_extent(font->host_part, bytes, int(n), &width, &height);
  string_free(bytes);
  return width;
}

// On failure the Font is left untouched, so font_new can simply drop FONT_HOST.
int font_host_create(Font *font, const char *name, int32_t size, uint32_t style) {
  host_font hf = host_font_create(name, size, host_weight(style), (style & FONT_ITALIC) ? 1 : 0);
  if (hf == host_font{}) return 0;
  font->host_part = hf;
  return 1;
}

// If the host gives no metrics, the earlier cell_width is returned, which is 0 for a new Font.
int32_t font_host_max_width(Font *font) {
  host_font_metrics m{};
  if (host_font_get_metrics(font->host_part, &m)) font->cell_width = m.max_char_width;
  return font->cell_width;
}

// Replaces the stored size with the host's measured height, or keeps it when there are no metrics.
int32_t font_host_height(Font *font) {
  host_font_metrics m{};
  if (host_font_get_metrics(font->host_part, &m)) font->size = m.height;
  return font->size;
}
