// PNG files into the reader's rows with libpng 1.6.
//
// libpng leaves an error by longjmp back to image_read_png, so that frame
// holds no object with a destructor, and what must be freed after a jump sits
// in a heap record whose pointer never changes after setjmp.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "image_read_private.h"
#include "mem.h"
#include "png_read.h"

namespace {

// Requests beyond this fail inside libpng ("Out of memory") instead of
// ending the program.
constexpr png_alloc_size_t PNG_MAX_BLOCK = png_alloc_size_t(1) << 30;

// Holds what must survive a longjmp, reached through the one pointer image_read_png keeps. The
// record starts zeroed, so finish can run at any stage: with scratch_count 0 there are no rows to
// free. The palette and rows made on the way hang on the reader, and finish leaves them there.
struct PngRead {
  png_structp png;
  png_infop info;
  ImageReader *reader;
  uint8_t **scratch;  // one row, or one per image row for an interlaced file
  int32_t scratch_count;
  PngRowInfo row_info;
  PngRowConverter convert;
  int32_t bytes_per_pixel;  // what the converter reads
};

// libpng's errors end the read by the jump back to image_read_png, and its
// warnings let it go on; neither is printed: the reader's result says it.
void png_reader_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_reader_warning(png_structp, png_const_charp) {}

png_voidp png_reader_alloc(png_structp, png_alloc_size_t size) {
  return size > PNG_MAX_BLOCK ? nullptr : mem_alloc(int64_t(size));
}

void png_reader_free(png_structp, png_voidp p) { mem_free(p); }

// Clearing the pointer and the count makes a second call harmless. That happens when png_read_end
// fails: image_read_png has already freed the rows, and finish calls this again.
void free_scratch(PngRead *p) {
  for (int32_t i = 0; i < p->scratch_count; i++) mem_free(p->scratch[i]);
  mem_free(p->scratch);
  p->scratch = nullptr;
  p->scratch_count = 0;
}

// Destroys the structures and frees the record; -1.
int finish(PngRead *p, int failed) {
  // Copied out first because p is freed before the reader's status and hook are touched.
  ImageReader *reader = p->reader;
  free_scratch(p);
  png_destroy_read_struct(&p->png, &p->info, nullptr);
  mem_free(p);
  // With failed 0, as when a hook stops the read, status stays at the stage reached and on_failure
  // is not called.
  if (failed) {
    reader->status = -1;
    if (reader->on_failure) reader->on_failure(reader);
  }
  return -1;
}

double screen_gamma() {
  const char *text = getenv("SCREEN_GAMMA");
  if (!text || !*text) return 2.2;
  char *end = nullptr;
  // strtod takes a leading number, so "1.8x" gives 1.8, while text without a number leaves end at
  // text and gives 2.2.
  double g = strtod(text, &end);
  // Values libpng would reject fall back to the default.
  if (end == text || !std::isfinite(g) || g < 0.01 || g > 100) return 2.2;
  return g;
}

// Keeps a converter together with the bytes it reads per pixel, which image_read_png later checks
// against libpng's row length.
struct ConverterChoice {
  PngRowConverter convert;
  int32_t bytes_per_pixel;
};

ConverterChoice nearest_for(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_RGB: return {row_rgb_nearest, 3};
    case PNG_COLOR_TYPE_GRAY: return {row_grey_nearest, 1};
    case PNG_COLOR_TYPE_GRAY_ALPHA: return {row_grey_alpha_nearest, 2};
    // RGBA files and palette files: the latter are expanded to four bytes, with alpha or with a
    // filler.
    default: return {row_rgba_nearest, 4};
  }
}

// Sets up the 8-bit palette and converter; the caller's palette first, then
// the file's, then a built one.
void setup_colours8(PngRead *p, int colour_type, int bit_depth) {
  ImageReader *reader = p->reader;
  PngRowInfo *info = &p->row_info;
  // Zero or a negative count sets no limit of its own, so the full 256 entries are used.
  int wanted = reader->wanted_colours > 0 ? reader->wanted_colours : 256;
  png_colorp file_palette = nullptr;
  int file_count = 0;
  ConverterChoice choice = {row_copy, 1};
  if (reader->target_palette) {
    reader->palette = palette_create(reader->target_palette->count, reader->target_palette->colours);
    choice = nearest_for(colour_type);
  } else if (png_get_PLTE(p->png, p->info, &file_palette, &file_count) && file_count > 0) {
    int n = wanted < file_count ? wanted : file_count;
    png_uint_16p histogram = nullptr;
    // A null histogram makes libpng reduce the palette by merging close colours; with one it drops
    // the least used.
    if (!png_get_hIST(p->png, p->info, &histogram)) histogram = nullptr;
    png_set_quantize(p->png, file_palette, file_count, n, histogram, 0);
    reader->palette = palette_create(n, nullptr);
    // Read after png_set_quantize, because a reduction rearranges this same array and leaves the
    // kept colours at its front. With 200 entries and 16 wanted, the first 16 are the ones to
    // take.
    for (int i = 0; i < n; i++)
      reader->palette->colours[i] = colour_rgb(file_palette[i].red, file_palette[i].green, file_palette[i].blue);
    // The pixels arrive as colours, not as positions in the file's palette, so each one is looked
    // up again.
    choice = nearest_for(colour_type);
  } else if (colour_type == PNG_COLOR_TYPE_RGB) {
    reader->palette = palette_colour_cube(wanted, 1, info);
    choice = {row_rgb_cube, 3};
  } else if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    int levels = grey_levels_for_depth(bit_depth);
    // The wanted count can only lower the levels: a 2-bit file has 4 even if 100 are wanted.
    if (reader->wanted_colours > 0 && reader->wanted_colours < levels) levels = reader->wanted_colours;
    if (colour_type == PNG_COLOR_TYPE_GRAY) {
      reader->palette = palette_grey_ramp(levels, 0, info);
      choice = {row_grey_ramp, 1};
    } else {
      // The transparent entry comes out of the same count, so 256 levels give 255 greys and one
      // transparent white.
      reader->palette = palette_grey_ramp(levels, 1, info);
      choice = {row_grey_alpha_ramp, 2};
    }
  } else {
    reader->palette = palette_colour_cube(wanted, 1, info);
    choice = {row_rgba_cube, 4};
  }
  info->palette = reader->palette;
  p->convert = choice.convert;
  p->bytes_per_pixel = choice.bytes_per_pixel;
}

// Nearest palette entries for up to 256 colours at a time.
template <typename Pixel>
void nearest_row(const PngRowInfo *info, const uint8_t *in, uint8_t *out, int bytes_per_pixel, Pixel pixel) {
  // palette_nearest takes many colours per call, so a row goes through a fixed stack buffer. A
  // width of 600 makes calls of 256, 256 and 88.
  Colour chunk[256];
  for (int32_t x = 0; x < info->width; x += 256) {
    int n = info->width - x < 256 ? int(info->width - x) : 256;
    for (int k = 0; k < n; k++) chunk[k] = pixel(in + long(x + k) * bytes_per_pixel);
    palette_nearest(info->palette, out + x, n, chunk);
  }
}

inline uint8_t cube_index(const PngRowInfo *info, int r, int g, int b) {
  if (r == g && g == b && info->grey_count > 0) {
    // Greys go to the ramp's nearest level, black and white to the cube's.
    // Level L of the ramp is L * 255 / (grey_count + 1), black is level 0
    // and white level grey_count + 1; rounding finds the level to within one.
    const int steps = info->grey_count + 1;
    // This is steps * g / 255 rounded to nearest. With 39 greys steps is 40, and g = 86 gives 7135
    // / 510 = 13. The ramp values are themselves rounded down, so level 13 is 82 (off by 4) and
    // level 14 is 89 (off by 3); the checks below move to 14.
    int level = (steps * g * 2 + 255) / 510;
    auto off = [&](int l) { return std::abs((l >= steps ? 255 : l * 255 / steps) - g); };
    if (level > 0 && off(level - 1) < off(level)) level--;
    if (level < steps && off(level + 1) < off(level)) level++;
    if (level == 0) return uint8_t(info->black_index);
    if (level > info->grey_count) return uint8_t(info->white_index);
    return uint8_t(info->grey_base + level - 1);
  }
  int s = info->cube_side;
  // Each channel is rounded down to a level, so only 255 reaches the top one. With s = 6, (255,
  // 128, 0) has levels 5, 2 and 0 and gives 6 * (6 * 5 + 2) + 0 = 192, the order in which
  // palette_colour_cube stores its entries.
  return uint8_t(s * (s * (r * (s - 1) / 255) + g * (s - 1) / 255) + b * (s - 1) / 255);
}

}  // namespace

int image_read_png(ImageReader *reader) {
  reader->status = 0;
  if (!reader->stream) return -1;
  reader->status = 1;
  if (!reader_check(reader, reader->on_start)) return -1;
  PngRead *const p = static_cast<PngRead *>(mem_alloc_zero(sizeof(PngRead)));
  p->reader = reader;
  p->png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, png_reader_error, png_reader_warning, nullptr,
                                    png_reader_alloc, png_reader_free);
  if (!p->png) {
    mem_free(p);
    return -1;
  }
  p->info = png_create_info_struct(p->png);
  if (!p->info) return finish(p, 0);
  if (setjmp(png_jmpbuf(p->png))) return finish(p, 1);

  png_init_io(p->png, reader->stream);
  png_set_sig_bytes(p->png, 0);
  png_read_info(p->png, p->info);
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0, interlace = 0;
  png_get_IHDR(p->png, p->info, &width, &height, &bit_depth, &colour_type, &interlace, nullptr, nullptr);
  reader->width = int32_t(width);
  reader->height = int32_t(height);
  reader->passes = 1;
  reader->pass = 0;
  reader->row = 0;
  reader->rows_done = 0;
  reader->row_span = 1;
  if (!reader_size_ok(long(width), long(height))) {
    reader->width = reader->height = 0;
    return finish(p, 1);
  }

  png_set_strip_16(p->png);
  png_set_invert_alpha(p->png);
  png_set_packing(p->png);
  png_set_expand_gray_1_2_4_to_8(p->png);
  int has_trns = png_get_valid(p->png, p->info, PNG_INFO_tRNS) != 0;
  if (reader->depth == 8) {
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
      png_set_palette_to_rgb(p->png);
      if (has_trns) png_set_tRNS_to_alpha(p->png);
      png_set_filler(p->png, 0, PNG_FILLER_AFTER);
    }
  } else {
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(p->png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(p->png);
    if (has_trns) png_set_tRNS_to_alpha(p->png);
    png_set_filler(p->png, 0, PNG_FILLER_BEFORE);
    png_set_swap_alpha(p->png);
  }
  int intent = 0;
  if (png_get_sRGB(p->png, p->info, &intent)) {
    png_set_sRGB(p->png, p->info, intent);
  } else {
    double file_gamma = 0;
    if (!png_get_gAMA(p->png, p->info, &file_gamma)) file_gamma = 0.45455;
    png_set_gamma(p->png, screen_gamma(), file_gamma);
  }

  reader->status = 2;
  p->row_info.width = reader->width;
  p->row_info.height = reader->height;
  p->convert = row_copy;
  p->bytes_per_pixel = 1;
  if (reader->depth == 8) setup_colours8(p, colour_type, bit_depth);
  if (!reader_check(reader, reader->on_colours)) return finish(p, 0);

  reader->passes = png_set_interlace_handling(p->png);
  png_read_update_info(p->png, p->info);
  long row_bytes = long(png_get_rowbytes(p->png, p->info));
  p->row_info.row_bytes = int32_t(row_bytes);
  // The transformed rows must be what the converter (or a Colour row) takes.
  int64_t need = reader->depth == 8 ? int64_t(reader->width) * p->bytes_per_pixel : int64_t(reader->width) * 4;
  if (reader->depth == 8 ? row_bytes < need : row_bytes != need) return finish(p, 1);
  // libpng writes every pixel of every row by the last pass. A hook that
  // watches the rows sees them in libpng's display form, where each pass
  // leaves a complete, coarser picture; without one each row is asked for
  // in its plain form, where a pass writes only its own pixels, which is
  // cheaper and gives the same rows at the end.
  const int display = reader_watches_rows(reader);
  reader_alloc_rows(reader, 0, display);
  if (reader->depth == 8) {
    p->scratch_count = interlace != PNG_INTERLACE_NONE ? reader->height : 1;
    p->scratch = static_cast<uint8_t **>(mem_alloc_zero(int64_t(p->scratch_count) * int64_t(sizeof(uint8_t *))));
    for (int32_t i = 0; i < p->scratch_count; i++) p->scratch[i] = static_cast<uint8_t *>(mem_alloc_zero(row_bytes));
  }

  reader->status = 3;
  reader->row_span = 1;
  for (int pass = 1; pass <= reader->passes; pass++) {
    reader->pass = pass;
    reader->rows_done = 0;
    for (int32_t r = 0; r < reader->height; r++) {
      reader->row = r;
      png_bytep row = reader->depth == 8 ? p->scratch[p->scratch_count > 1 ? r : 0]
                                         : reinterpret_cast<png_bytep>(reader->rows32[r]);
      if (display)
        png_read_rows(p->png, nullptr, &row, 1);
      else
        png_read_rows(p->png, &row, nullptr, 1);
      if (reader->depth == 8 && (display || pass == reader->passes))
        p->convert(&p->row_info, row, reader->rows8[r]);
      reader->rows_done++;
      if (!reader_row_done(reader)) return finish(p, 0);
    }
  }
  free_scratch(p);
  png_read_end(p->png, nullptr);
  png_destroy_read_struct(&p->png, &p->info, nullptr);
  mem_free(p);
  if (!reader_check(reader, reader->on_finish)) return -1;
  reader->status = 0;
  return 0;
}

int grey_levels_for_depth(int bit_depth) {
  switch (bit_depth) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 16;
    default: return 256;
  }
}

Palette *palette_grey_ramp(int a, int t, PngRowInfo *info) {
  t = t ? 1 : 0;
  if (a > 256) a = 256;
  if (a < t + 1) a = t + 1;  // at least one grey
  int greys = a - t;
  // The last grey must reach 255, so the divisor is the number of greys less one. With a = 4 the
  // ramp is 0, 85, 170, 255, or 0, 127, 255 when t is 1. The floor of 1 avoids dividing by zero
  // for a single grey.
  int d = (t ? a - 2 : a - 1);
  if (d < 1) d = 1;
  Palette *palette = palette_create(a, nullptr);
  for (int i = 0; i < greys; i++) palette->colours[i] = colour_rgb(i * 255 / d, i * 255 / d, i * 255 / d);
  if (t) palette->colours[a - 1] = colour_trgb(255, 255, 255, 255);
  *info = PngRowInfo{info->width, info->height, info->row_bytes, 0, 0, greys, 0, 0, greys - 1, t, greys,
                     t ? colour_trgb(255, 255, 255, 255) : 0, palette};
  return palette;
}

Palette *palette_colour_cube(int a, int t, PngRowInfo *info) {
  t = t ? 1 : 0;
  if (a > 256) a = 256;
  int s = 6;
  while (s > 1 && s * s * s > a - t) s--;
  // With a = 256 and t = 1, s stays 6: 216 cube entries, 39 greys and 1 transparent make 256. With
  // a = 16, s drops to 2, giving 8 + 7 + 1.
  int cube = s * s * s;
  int g = a - t - cube;
  if (g < 0) g = 0;
  Palette *palette = palette_create(cube + g + t, nullptr);
  int d = s > 1 ? s - 1 : 1;
  for (int i = 0; i < s; i++)
    for (int j = 0; j < s; j++)
      for (int k = 0; k < s; k++)
        palette->colours[(i * s + j) * s + k] = colour_rgb(i * 255 / d, j * 255 / d, k * 255 / d);
  for (int m = 1; m <= g; m++) {
    // Dividing by g + 1 keeps the greys off 0 and 255, which the cube already has. cube_index
    // repeats this formula to find a level, so the two must change together.
    int v = m * 255 / (g + 1);
    palette->colours[cube + m - 1] = colour_rgb(v, v, v);
  }
  if (t) palette->colours[cube + g] = colour_trgb(255, 255, 255, 255);
  *info = PngRowInfo{info->width, info->height, info->row_bytes, s, cube, g, cube, 0, cube - 1, t, cube + g,
                     t ? colour_trgb(255, 255, 255, 255) : 0, palette};
  return palette;
}

void row_copy(const PngRowInfo *info, const uint8_t *in, uint8_t *out) { std::memcpy(out, in, size_t(info->width)); }

void row_grey_ramp(const PngRowInfo *info, const uint8_t *in, uint8_t *out) {
  const int top = info->grey_count - 1;
  // Rounding down is exact for expanded samples: a 4-bit 5 arrives as 85, and 15 * 85 / 255 is 5
  // again.
  for (int32_t x = 0; x < info->width; x++) out[x] = uint8_t(top * in[x] / 255);
}

void row_grey_alpha_ramp(const PngRowInfo *info, const uint8_t *in, uint8_t *out) {
  const int top = info->grey_count - 1;
  for (int32_t x = 0; x < info->width; x++, in += 2)
    out[x] = in[1] >= 128 ? uint8_t(info->transparent_index) : uint8_t(top * in[0] / 255);
}

void row_rgb_cube(const PngRowInfo *info, const uint8_t *in, uint8_t *out) {
  for (int32_t x = 0; x < info->width; x++, in += 3) out[x] = cube_index(info, in[0], in[1], in[2]);
}

void row_rgba_cube(const PngRowInfo *info, const uint8_t *in, uint8_t *out) {
  // Transparency is tested before colour, so the colour beneath a mostly transparent pixel is
  // ignored.
  for (int32_t x = 0; x < info->width; x++, in += 4)
    out[x] = in[3] >= 128 && info->has_transparent ? uint8_t(info->transparent_index)
                                                    : cube_index(info, in[0], in[1], in[2]);
}

void row_grey_nearest(const PngRowInfo *info, const uint8_t *in, uint8_t *out) {
  nearest_row(info, in, out, 1, [](const uint8_t *px) { return colour_rgb(px[0], px[0], px[0]); });
}

void row_grey_alpha_nearest(const PngRowInfo *info, const uint8_t *in, uint8_t *out) {
  // Unlike the ramp and cube converters, the nearest converters apply no threshold but pass the
  // transparency on to the palette search.
  nearest_row(info, in, out, 2, [](const uint8_t *px) { return colour_trgb(px[1], px[0], px[0], px[0]); });
}

void row_rgb_nearest(const PngRowInfo *info, const uint8_t *in, uint8_t *out) {
  nearest_row(info, in, out, 3, [](const uint8_t *px) { return colour_rgb(px[0], px[1], px[2]); });
}

void row_rgba_nearest(const PngRowInfo *info, const uint8_t *in, uint8_t *out) {
  nearest_row(info, in, out, 4, [](const uint8_t *px) { return colour_trgb(px[3], px[0], px[1], px[2]); });
}
