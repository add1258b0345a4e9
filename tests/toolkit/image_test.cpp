/*
 * Builds small images whose pixels follow from their coordinates, passes them to the image
 * functions and compares the results with values worked out by hand. The helpers fill 32-bit
 * images from a function and 8-bit ones from a palette, and expected colours are mostly read back
 * through image_pixel, which hides the depth. Images are plain pointers owned by the test, so each
 * result is released with image_free before its variable is reused. A transparency of 128 or more
 * counts as transparent throughout.
 */
#include "image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const Colour red = colour_rgb(255, 0, 0);
const Colour white = colour_rgb(255, 255, 255);
const Colour black = colour_rgb(0, 0, 0);

// A 32-bit image whose pixel (x, y) is f(x, y).
template <typename F>
Image *image32(int32_t w, int32_t h, F f) {
  Image *image = image_create(w, h, 32);
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) image->rows32[y][x] = f(x, y);
  return image;
}

// An 8-bit image with the given palette whose pixel (x, y) is x + w * y
// modulo the palette size.
Image *image8(int32_t w, int32_t h, const std::vector<Colour> &palette) {
  Image *image = image_create(w, h, 8);
  // The palette must not be empty, since the fill below divides by its size.
  image_set_palette(image, int32_t(palette.size()), palette.data());
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) image->rows8[y][x] = uint8_t((x + w * y) % palette.size());
  return image;
}

// Copies the entries into a vector so that two palettes compare by length and content rather than
// by address.
std::vector<Colour> palette_of(const Image *image) {
  return std::vector<Colour>(image->palette, image->palette + image->palette_count);
}

TEST(ImageCreate, DepthsAndSizes) {
  EXPECT_EQ(image_create(4, 4, 16), nullptr);
  EXPECT_EQ(image_create(4, 4, 24), nullptr);
  EXPECT_EQ(image_create(-1, 4, 8), nullptr);
  Image *image = image_create(3, 2, 8);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->depth, 8);
  EXPECT_EQ(image->palette_count, 0);
  EXPECT_EQ(image->palette, nullptr);
  EXPECT_EQ(image->rows32, nullptr);
  ASSERT_NE(image->rows8, nullptr);
  // Different row pointers show that the two rows do not share storage.
  EXPECT_NE(image->rows8[0], image->rows8[1]);
  Rect r = image_rect(image);
  EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.width, r.height}), (std::vector<int32_t>{0, 0, 3, 2}));
  image_free(image);
  image = image_create(3, 2, 32);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->rows8, nullptr);
  ASSERT_NE(image->rows32, nullptr);
  image_free(image);
  // Zero sizes are valid, unlike negative ones, and a scan over no pixels finds no transparency.
  image = image_create(0, 0, 32);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image_has_transparency(image), 0);
  image_free(image);
}

TEST(ImageCopy, CopiesPixelsAndPalette) {
  EXPECT_EQ(image_copy(nullptr), nullptr);
  Image *src = image8(3, 2, {red, white, black});
  Image *copy = image_copy(src);
  ASSERT_NE(copy, nullptr);
  // The copy needs a palette array of its own, as both images are freed below.
  EXPECT_NE(copy->palette, src->palette);
  EXPECT_EQ(palette_of(copy), palette_of(src));
  for (int32_t y = 0; y < 2; y++)
    for (int32_t x = 0; x < 3; x++) EXPECT_EQ(copy->rows8[y][x], src->rows8[y][x]) << x << "," << y;
  image_free(copy);
  image_free(src);

  src = image32(4, 3, [](int32_t x, int32_t y) { return colour_trgb(x, y, x + y, 7); });
  copy = image_copy(src);
  EXPECT_EQ(copy->depth, 32);
  EXPECT_EQ(copy->palette_count, 0);
  for (int32_t y = 0; y < 3; y++)
    for (int32_t x = 0; x < 4; x++) EXPECT_EQ(image_pixel(copy, x, y), image_pixel(src, x, y));
  // Pixel (0, 0) was made with blue 7, so black differs from it. If the copy shared its rows with
  // the source, this write would show through.
  src->rows32[0][0] = black;
  EXPECT_NE(image_pixel(copy, 0, 0), black);
  image_free(copy);
  image_free(src);
}

TEST(ImageSetPalette, AcceptsItsOwnEntries) {
  Image *image = image8(2, 2, {red, white, black});
  // The new entries lie inside the array being replaced, so the function must read them before it
  // gives that array up.
  image_set_palette(image, 2, image->palette + 1);
  EXPECT_EQ(palette_of(image), (std::vector<Colour>{white, black}));
  image_set_palette(image, 0, nullptr);
  EXPECT_EQ(image->palette_count, 0);
  EXPECT_EQ(image->palette, nullptr);
  image_free(image);
}

TEST(ImagePixel, InsideAndOutside) {
  Image *image = image8(2, 2, {red, white, black, colour_rgb(1, 2, 3)});
  // Pixel (1, 1) holds index 1 + 2 * 1 = 3, the last palette entry.
  EXPECT_EQ(image_pixel(image, 1, 1), colour_rgb(1, 2, 3));
  EXPECT_EQ(image_pixel(image, 1, 0), white);
  // The first four points are one step beyond each edge; the last takes the coordinates to the
  // ends of their range.
  const int32_t outside[][2] = {{2, 0}, {-1, 0}, {0, 2}, {0, -1}, {INT32_MIN, INT32_MAX}};
  for (auto &p : outside) EXPECT_EQ(image_pixel(image, p[0], p[1]), 0xFFFFFFFFu) << p[0] << "," << p[1];
  // An index beyond the palette has no colour.
  image->rows8[0][0] = 9;
  EXPECT_EQ(image_pixel(image, 0, 0), COLOUR_MISSING);
  EXPECT_EQ(image_pixel_grey4(image, 0, 1), colour_rgb(0, 0, 0));
  EXPECT_EQ(image_pixel_grey4(image, 1, 0), colour_rgb(255, 255, 255));
  image_free(image);
}

TEST(ImageHasTransparency, ByteSevenOfPixelOrPaletteEntry) {
  EXPECT_EQ(image_has_transparency(nullptr), 0);
  // 127 and 128 lie on either side of the limit, 0 and 255 at the ends of the range.
  for (int t : {0, 127, 128, 255}) {
    // Just the last pixel can be transparent, so a scan that stops early would miss it.
    Image *image = image32(3, 3, [&](int32_t x, int32_t y) { return x == 2 && y == 2 ? colour_trgb(t, 1, 2, 3) : red; });
    EXPECT_EQ(image_has_transparency(image), t >= 128) << t;
    image_free(image);
    image = image8(2, 2, {red, white, black, colour_trgb(t, 0, 0, 0)});
    EXPECT_EQ(image_has_transparency(image), t >= 128) << t;
    image_free(image);
  }
}

TEST(ImageTo8Bit, ExactPaletteNormalisesTransparency) {
  // Transparency 100 is below 128, so the second pixel becomes plain red and shares entry 0 with
  // the first. The third is transparent, so its blue is dropped for the single transparent white.
  const Colour pixels[] = {red, colour_trgb(100, 255, 0, 0), colour_trgb(255, 0, 0, 255)};
  Image *src = image32(3, 1, [&](int32_t x, int32_t) { return pixels[x]; });
  Image *out = image_to_8bit(src);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->depth, 8);
  EXPECT_EQ(palette_of(out), (std::vector<Colour>{red, colour_trgb(255, 255, 255, 255)}));
  EXPECT_EQ((std::vector<int>{out->rows8[0][0], out->rows8[0][1], out->rows8[0][2]}), (std::vector<int>{0, 0, 1}));
  image_free(out);
  image_free(src);
}

TEST(ImageTo8Bit, ExactPaletteIsSortedByRedGreenBlue) {
  // Six pixels give five entries because (9, 0, 0) occurs twice. The transparent pixel would sort
  // before red 9 by its own colour, yet its entry comes last.
  const Colour pixels[] = {colour_rgb(9, 0, 0), colour_trgb(200, 1, 1, 1), colour_rgb(0, 5, 0), colour_rgb(0, 0, 5),
                           colour_rgb(9, 0, 0), colour_rgb(0, 5, 1)};
  Image *src = image32(3, 2, [&](int32_t x, int32_t y) { return pixels[x + 3 * y]; });
  Image *out = image_to_8bit(src);
  EXPECT_EQ(palette_of(out), (std::vector<Colour>{colour_rgb(0, 0, 5), colour_rgb(0, 5, 0), colour_rgb(0, 5, 1),
                                                  colour_rgb(9, 0, 0), COLOUR_MISSING}));
  for (int32_t y = 0; y < 2; y++)
    for (int32_t x = 0; x < 3; x++)
      EXPECT_EQ(image_pixel(out, x, y), colour_t(pixels[x + 3 * y]) >= 128 ? COLOUR_MISSING : pixels[x + 3 * y]);
  image_free(out);
  image_free(src);
}

TEST(ImageTo8Bit, FixedPaletteBeyond256Colours) {
  // 256 distinct greens plus the probes below.
  struct Probe {
    // Probes pin the mapping down. (100, 50, 200) divided by 51 and cut gives levels 1, 0 and 3,
    // so index 36 + 0 + 3 = 39; rounding would choose another entry. White goes to 254 although
    // 215 holds white too, and the near-black (5, 5, 5) goes to 0.
    Colour colour;
    int index;
  } probes[] = {
      {white, 254},
      {black, 0},
      {red, 180},
      {colour_rgb(10, 10, 10), 217},
      {colour_rgb(5, 5, 5), 0},
      {colour_rgb(100, 50, 200), 39},
      {colour_trgb(128, 1, 2, 3), 255},
  };
  const int n = int(sizeof probes / sizeof probes[0]);
  // The greens already use up 256 colours, so the probes after them push the count past what an
  // exact palette can hold.
  Image *src = image32(256 + n, 1, [&](int32_t x, int32_t) { return x < 256 ? colour_rgb(0, x, 1) : probes[x - 256].colour; });
  Image *out = image_to_8bit(src);
  ASSERT_EQ(out->palette_count, 256);
  EXPECT_EQ(out->palette[215], white);
  // Entries 0 to 215 form a cube of six levels per channel, 51 apart, with red weighing 36, green
  // 6 and blue 1.
  EXPECT_EQ(out->palette[36 * 1 + 6 * 2 + 3], colour_rgb(51, 102, 153));
  // Greys run from 216 to 254, which is 38 steps: 19 of them give 255 / 2, cut to 127.
  EXPECT_EQ(out->palette[216 + 19], colour_rgb(127, 127, 127));
  EXPECT_EQ(out->palette[254], white);
  EXPECT_EQ(out->palette[255], COLOUR_MISSING);
  for (int k = 0; k < n; k++) EXPECT_EQ(out->rows8[0][256 + k], probes[k].index) << std::hex << probes[k].colour;
  image_free(out);
  image_free(src);
}

TEST(ImageTo8Bit, EightBitSourceIsCopied) {
  Image *src = image8(2, 2, {red, white});
  Image *out = image_to_8bit(src);
  ASSERT_NE(out, src);
  EXPECT_EQ(palette_of(out), palette_of(src));
  EXPECT_EQ(out->rows8[1][1], src->rows8[1][1]);
  image_free(out);
  image_free(src);
}

TEST(ImageScaled, NearestSamples) {
  // A 1-pixel-wide column repeats across the width.
  Image *src = image32(1, 3, [](int32_t, int32_t y) { return colour_rgb(y, 0, 0); });
  Image *out = image_scaled(src, 0, 0, 1, 3, 5, 3);
  ASSERT_EQ(out->width, 5);
  for (int32_t y = 0; y < 3; y++)
    for (int32_t x = 0; x < 5; x++) EXPECT_EQ(image_pixel(out, x, y), colour_rgb(y, 0, 0)) << x << "," << y;
  image_free(out);
  image_free(src);

  // 10 -> 1 samples the first column only; 4 -> 7 hits first and last.
  src = image8(10, 1, {red, white, black, colour_rgb(0, 0, 9), colour_trgb(255, 1, 1, 1), 0, 0, 0, 0, colour_rgb(9, 9, 9)});
  out = image_scaled(src, 0, 0, 10, 1, 1, 1);
  EXPECT_EQ(out->rows8[0][0], 0);
  EXPECT_EQ(palette_of(out), palette_of(src));
  image_free(out);
  // Columns 0 to 6 take offsets 0, 0, 1, 1, 2, 2 and 3 from source column 6.
  out = image_scaled(src, 6, 0, 4, 1, 7, 1);
  std::vector<int> got(out->rows8[0], out->rows8[0] + 7);
  EXPECT_EQ(got, (std::vector<int>{6, 6, 7, 7, 8, 8, 9}));
  image_free(out);
  // Outside the source: the first fully transparent index.
  out = image_scaled(src, 8, 0, 4, 1, 4, 1);
  got.assign(out->rows8[0], out->rows8[0] + 4);
  EXPECT_EQ(got, (std::vector<int>{8, 9, 4, 4}));
  image_free(out);
  image_free(src);

  src = image32(2, 2, [](int32_t, int32_t) { return red; });
  // Output (0, 0) samples source (1, 1), the last pixel inside; output (2, 2) samples beyond it.
  out = image_scaled(src, 1, 1, 2, 2, 3, 3);
  EXPECT_EQ(image_pixel(out, 0, 0), red);
  EXPECT_EQ(image_pixel(out, 2, 2), COLOUR_MISSING);
  image_free(out);
  // Source rectangles far away stay outside instead of wrapping round.
  out = image_scaled(src, INT32_MAX - 1, 0, 2, 2, 3, 2);
  EXPECT_EQ(image_pixel(out, 2, 0), COLOUR_MISSING);
  image_free(out);
  // Two columns into one is a shrink, so samples outside count as white in an average instead of
  // giving the missing colour.
  out = image_scaled(src, INT32_MAX, 0, 2, 2, 1, 2);
  EXPECT_EQ(image_pixel(out, 0, 0), white);
  image_free(out);
  image_free(src);
}

TEST(ImageScaled, ShrinkingAveragesWithWhiteOutside) {
  Image *src = image32(10, 10, [](int32_t, int32_t) { return colour_trgb(50, 255, 0, 0); });
  Image *out = image_scaled(src, 0, 0, 10, 10, 5, 5);
  ASSERT_EQ(out->width, 5);
  ASSERT_EQ(out->height, 5);
  EXPECT_EQ(image_pixel(out, 2, 2), red);
  // Output column 4 is centred on source column 9, so of the 3 x 3 samples the three in column 10
  // are outside: 3 * 255 / 9 = 85. Red stays 255, as white has it too, and the source's
  // transparency of 50 is gone.
  EXPECT_EQ(image_pixel(out, 4, 1), colour_rgb(255, 85, 85));
  // At the corner five of nine samples are outside: 5 * 255 / 9 = 141 after cutting.
  EXPECT_EQ(image_pixel(out, 4, 4), colour_rgb(255, 141, 141));
  image_free(out);
  image_free(src);

  // Shrinking in one direction only also averages.
  src = image32(4, 1, [](int32_t x, int32_t) { return colour_rgb(x * 9, 0, 0); });
  out = image_scaled(src, 0, 0, 4, 1, 2, 1);
  // Column 0: 4 x 0 + 2 x 9 + 2 x 255 + 255 (the row below is outside).
  EXPECT_EQ(image_pixel(out, 0, 0), colour_rgb((18 + 765) / 9, 85, 85));
  image_free(out);
  image_free(src);
}

TEST(ImageNearestIndex, UsesThePalette) {
  Image *image = image_create(1, 1, 8);
  // Without a palette there is nothing to compare, and the answer is 0.
  EXPECT_EQ(image_nearest_index(image, red), 0);
  // The vector dies at the end of this statement, so the image must have its own copy of the
  // entries by then.
  image_set_palette(image, 3, std::vector<Colour>{black, colour_rgb(250, 10, 0), white}.data());
  EXPECT_EQ(image_nearest_index(image, red), 1);
  EXPECT_EQ(image_nearest_index(image, colour_rgb(240, 240, 240)), 2);
  image_free(image);
}

}  // namespace

TEST(ImageTo8Bit, ExactlyTwoHundredFiftySixColoursKeepTheirOwnPalette) {
  // 256 distinct colours in a scrambled order (pixel i has red k = i * 97
  // mod 256, which visits every k), then 64 pixels repeating some of them.
  // Once all opaque; once with red 255 and the repeats transparent, in
  // several colours that all become the one transparent white: 255 opaque
  // colours and it.
  auto key = [](Colour c) {
    // Transparency takes the highest byte, which puts the transparent entry after the opaque ones.
    return uint32_t(colour_t(c)) << 24 | uint32_t(colour_r(c)) << 16 | uint32_t(colour_g(c)) << 8 | colour_b(c);
  };
  for (bool some_transparent : {false, true}) {
    const char *what = some_transparent ? "255 opaque and transparent ones" : "256 opaque";
    const int32_t w = 16, h = 20;
    auto colour_of = [&](int32_t x, int32_t y) {
      // 97 is odd and so shares no factor with 256; i = 0, 1, 2, 3 gives k = 0, 97, 194, 35.
      // Pixels from 256 on repeat the k of pixel i - 256.
      const int i = x + w * y, k = (i * 97) % 256;
      const bool transparent = some_transparent && (k == 255 || i >= 256);
      return colour_trgb(transparent ? 128 + k % 128 : 0, k, 255 - k, k / 2);
    };
    Image *src = image32(w, h, colour_of);
    Image *out = image_to_8bit(src);
    ASSERT_NE(out, nullptr) << what;
    ASSERT_EQ(out->palette_count, 256) << what;
    // Strictly rising keys prove the order and also that no entry occurs twice.
    for (int i = 1; i < 256; i++)
      ASSERT_LT(key(out->palette[i - 1]), key(out->palette[i])) << what << ": entries sorted, entry " << i;
    EXPECT_EQ(out->palette[255], some_transparent ? COLOUR_MISSING : colour_rgb(255, 0, 127)) << what;
    for (int32_t y = 0; y < h; y++)
      for (int32_t x = 0; x < w; x++) {
        const Colour want = colour_t(colour_of(x, y)) >= 128 ? COLOUR_MISSING : colour_of(x, y);
        ASSERT_EQ(image_pixel(out, x, y), want) << what << " at " << x << "," << y;
      }
    image_free(out);
    image_free(src);
  }
}
