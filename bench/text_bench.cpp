// Speed of text layout and of the filled shapes on an Image, each against
// its limit: one fill_rect of the same number of pixels, the cheapest way
// to cover that much of the Image.
// Usage: text_bench [seconds per case]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "font.h"
#include "graphics.h"
#include "image.h"
#include "shapes.h"
#include "text.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_per_case = 0.5;

// Calls of fn per second over the time per case (after a warm-up call).
template <typename Fn>
double calls_per_second(Fn fn) {
  fn();
  long calls = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  while (elapsed < seconds_per_case) {
    // The clock is read once per 16 calls, so its own cost weighs little on short ones. A run may
    // overshoot its time, which does no harm because the division uses the time really elapsed.
    for (int i = 0; i < 16; i++) fn();
    calls += 16;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  return double(calls) / elapsed;
}

Image *white_image(int32_t w, int32_t h) {
  Image *im = image_create(w, h, 32);
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) im->rows32[y][x] = colour_rgb(255, 255, 255);
  return im;
}

// Pixels that are not white.
long inked(const Image *im) {
  long n = 0;
  for (int32_t y = 0; y < im->height; y++)
    for (int32_t x = 0; x < im->width; x++) n += im->rows32[y][x] != colour_rgb(255, 255, 255);
  return n;
}

// One fill of the given number of pixels: a rectangle as wide as the shape.
void report(const char *what, double calls, long pixels, int32_t width, Graphics *g) {
  // Rounded up to whole rows: 200 pixels at width 16 give 13 rows, so the rectangle fills 208,
  // never fewer than the shape.
  const int32_t h = int32_t((pixels + width - 1) / width);
  const double limit = calls_per_second([&] { g->fill_rect(g, 0, 0, width, h); });
  // The ratio is the rectangle's speed over the shape's: 4.00 means the shape takes four times as
  // long as the plain fill.
  std::printf("%-44s %10.0f calls/s  fill_rect of the same %6ld pixels %10.0f calls/s  ratio %6.2f\n", what,
              calls, pixels, limit, limit / calls);
}

const char PARAGRAPH[] =
    "Humania fires first. The strike is shown cell by cell: blast, smoke and a mushroom cloud, "
    "then a crater or a destroyed city. Then Computerdom strikes back with three to five missiles, "
    "first at every Humanian city it has already seen.";

void text_case(const char *what, Font *font, uint32_t flags) {
  if (!font) {
    std::printf("%-44s no font\n", what);
    return;
  }
  Image *im = white_image(320, 200);
  Graphics *g = gr_new_image(im);
  gr_set_font(g, font);
  const int32_t len = int32_t(std::strlen(PARAGRAPH));
  const double calls = calls_per_second([&] { gr_text_in_rect(g, 0, 0, 320, 200, flags, PARAGRAPH, len); });
  // Text is held against its whole block, 320 pixels wide and as high as the wrapped lines, not
  // against its ink, which is printed apart.
  const long area = long(320) * text_block_height(font, 320, PARAGRAPH, len);
  std::printf("%-44s ink %ld of %ld pixels in the block\n", "", inked(im), area);
  report(what, calls, area, 320, g);
  gr_del(g);
  image_free(im);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1) seconds_per_case = std::atof(argv[1]);
  // The last argument replaces a HOME that is already set. It comes before the first font_new so
  // that a lookup there sees the new value.
  setenv("HOME", KR_TEST_FONTS, 1);
  Font *bitmap = font_new(nullptr, "krtest", 0, 16);
  Font *host = font_new(nullptr, "ARIAL", FONT_BOLD | FONT_HOST, 16);
  text_case("gr_text_in_rect paragraph, bitmap font 16", bitmap, TEXT_LEFT);
  text_case("gr_text_in_rect paragraph justified, bitmap", bitmap, TEXT_JUSTIFY);
  text_case("gr_text_in_rect paragraph, host ARIAL 16", host, TEXT_LEFT);
  font_release(bitmap);
  font_release(host);

  for (int32_t d : {16, 64, 256}) {
    Image *im = white_image(d, d);
    Graphics *g = gr_new_image(im);
    const double calls = calls_per_second([&] { gr_fill_ellipse(g, 0, 0, d, d); });
    // Counted before report, whose fill_rect draws on this same Image and would add to the ink.
    // The repeated calls all cover the same place, so this is the area of one ellipse.
    const long pixels = inked(im);
    char what[64];
    std::snprintf(what, sizeof what, "gr_fill_ellipse %d x %d", d, d);
    report(what, calls, pixels, d, g);
    gr_del(g);
    image_free(im);
  }
  for (int32_t d : {16, 64, 256}) {
    Image *im = white_image(d, d);
    Graphics *g = gr_new_image(im);
    const Point tri[] = {{0, 0}, {d, d / 3}, {d / 4, d}};
    const double tcalls = calls_per_second([&] { gr_fill_polygon(g, tri, 3); });
    long pixels = inked(im);
    char what[64];
    std::snprintf(what, sizeof what, "gr_fill_polygon triangle in %d x %d", d, d);
    report(what, tcalls, pixels, d, g);
    // The star gets a fresh white Image, or the triangle's pixels would be counted with its own.
    gr_del(g);
    image_free(im);
    // A star takes the even-odd edge table.
    im = white_image(d, d);
    g = gr_new_image(im);
    Point star[5];
    for (int i = 0; i < 5; i++) {
      // Starts at the top and turns 144 degrees per point, skipping every second corner of a
      // pentagon so that the edges cross. For d = 16 the first two points are (8, 1) and (12, 13).
      const double a = -M_PI / 2 + i * 4 * M_PI / 5;
      star[i] = {int32_t(d / 2 + std::cos(a) * (d / 2 - 1)), int32_t(d / 2 + std::sin(a) * (d / 2 - 1))};
    }
    const double scalls = calls_per_second([&] { gr_fill_polygon(g, star, 5); });
    pixels = inked(im);
    std::snprintf(what, sizeof what, "gr_fill_polygon star (even-odd) in %d x %d", d, d);
    report(what, scalls, pixels, d, g);
    gr_del(g);
    image_free(im);
  }
  return 0;
}
