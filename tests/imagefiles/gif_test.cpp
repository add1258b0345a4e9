// The GIF library: tree round trips, interlace order, code stream rules.
#include "portable.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "gif.h"
#include "lzw.h"
#include "lzw_reference.h"
#include "mem.h"
#include "streams.h"

namespace {

using PixelFn = std::function<int(int x, int y)>;

GifImage *make_image(int width, int height, const PixelFn &pixel) {
  GifImage *image = gif_image_new();
  image->width = width;
  image->height = height;
  image->rows = static_cast<uint8_t **>(mem_alloc_zero(long(height) * long(sizeof(uint8_t *))));
  for (int y = 0; y < height; y++) {
    image->rows[y] = static_cast<uint8_t *>(mem_alloc_zero(width));
    for (int x = 0; x < width; x++) image->rows[y][x] = uint8_t(pixel(x, y));
  }
  return image;
}

// A file of one image with a global table of 2^depth colours.
GifFile *make_gif(int width, int height, int depth, const PixelFn &pixel) {
  GifFile *gif = gif_new();
  GifScreen *s = gif->screen;
  s->width = width;
  s->height = height;
  s->has_cmap = 1;
  s->color_res = 8;
  s->cmap_depth = depth;
  s->cmap->length = 1 << depth;
  s->cmap->colours = static_cast<Colour *>(mem_alloc_zero(long(s->cmap->length) * 4));
  for (int i = 0; i < s->cmap->length; i++) s->cmap->colours[i] = colour_rgb(i * 7, 255 - i, i * 3);
  GifBlock *block = gif_block_new();
  block->intro = ',';
  block->image = make_image(width, height, pixel);
  gif_add_block(gif, block);
  return gif;
}

Bytes write_gif(const GifFile *gif) {
  FILE *f = test_tmpfile();
  gif_write(f, gif);
  Bytes out = bytes_of(f);
  fclose(f);
  return out;
}

GifFile *read_gif(const Bytes &bytes) {
  FILE *f = stream_of(bytes);
  GifFile *gif = gif_new();
  gif_read(f, gif);
  fclose(f);
  return gif;
}

void expect_same_pixels(const GifImage *a, const GifImage *b) {
  ASSERT_EQ(a->width, b->width);
  ASSERT_EQ(a->height, b->height);
  ASSERT_NE(b->rows, nullptr);
  for (int y = 0; y < a->height; y++)
    for (int x = 0; x < a->width; x++)
      ASSERT_EQ(a->rows[y][x], b->rows[y][x]) << "pixel " << x << "," << y;
}

// The rows of a raster decoded from a hand-made code stream, into rows that
// start as fill.
std::vector<Bytes> decode_raster(const Bytes &raster, int width, int height, uint8_t fill = 0) {
  FILE *f = stream_of(raster);
  LzwDecoder *d = lzw_decoder_new();
  lzw_decoder_init(f, d);
  std::vector<Bytes> rows(size_t(height), Bytes(size_t(width), fill));
  for (auto &row : rows) lzw_decode_line(f, d, row.data(), width);
  lzw_skip_rest(f, d);
  lzw_decoder_free(d);
  fclose(f);
  return rows;
}

}  // namespace

TEST(GifBytes, ShortReadsGiveZeros) {
  FILE *f = stream_of({0x34, 0x12, 0x07});
  EXPECT_EQ(gif_read_word(f), 0x1234);
  uint8_t buf[4] = {9, 9, 9, 9};
  EXPECT_EQ(gif_read_bytes(f, buf, 4), 1);
  EXPECT_EQ(buf[0], 7);
  EXPECT_EQ(buf[1] | buf[2] | buf[3], 0);
  EXPECT_EQ(gif_read_byte(f), 0);
  EXPECT_EQ(gif_read_word(f), 0);
  fclose(f);
}

TEST(GifTree, WriteThenReadGivesSameTreeAndPixels) {
  for (int interlace = 0; interlace <= 1; interlace++) {
    SCOPED_TRACE(interlace ? "interlaced" : "plain");
    GifFile *gif = make_gif(37, 23, 4, [](int x, int y) { return (x * 3 + y * 5 + x * y) % 16; });
    std::memcpy(gif->signature, "GIF89a", 7);
    gif->screen->bgcolour = 5;
    gif->screen->aspect = 49;
    gif->blocks[0]->image->interlace = interlace;
    gif->blocks[0]->image->left = 3;
    gif->blocks[0]->image->top = 4;
    // A graphic control extension before the image, and a local table.
    GifBlock *ext = gif_block_new();
    ext->intro = '!';
    ext->extension = gif_extension_new();
    ext->extension->label = 0xF9;
    const uint8_t gce[4] = {1, 10, 0, 3};
    gif_extension_add(ext->extension, gce, 4);
    uint8_t comment[255];
    for (int i = 0; i < 255; i++) comment[i] = uint8_t(i);
    gif_extension_add(ext->extension, comment, 255);
    GifBlock *image = gif->blocks[0];
    gif->blocks[0] = ext;
    gif_add_block(gif, image);
    GifImage *second = make_image(5, 2, [](int x, int y) { return x + y; });
    second->has_cmap = 1;
    second->cmap_depth = 3;
    second->cmap->length = 8;
    second->cmap->colours = static_cast<Colour *>(mem_alloc_zero(8 * 4));
    second->cmap->colours[6] = colour_rgb(1, 2, 3);
    GifBlock *b2 = gif_block_new();
    b2->intro = ',';
    b2->image = second;
    gif_add_block(gif, b2);

    GifFile *back = read_gif(write_gif(gif));
    EXPECT_STREQ(back->signature, "GIF89a");
    EXPECT_EQ(back->screen->width, 37);
    EXPECT_EQ(back->screen->height, 23);
    EXPECT_EQ(back->screen->has_cmap, 1);
    EXPECT_EQ(back->screen->color_res, 8);
    EXPECT_EQ(back->screen->cmap_depth, 4);
    EXPECT_EQ(back->screen->bgcolour, 5);
    EXPECT_EQ(back->screen->aspect, 49);
    ASSERT_EQ(back->screen->cmap->length, 16);
    for (int i = 0; i < 16; i++) EXPECT_EQ(back->screen->cmap->colours[i], gif->screen->cmap->colours[i]);
    ASSERT_EQ(back->block_count, 3);
    EXPECT_EQ(back->blocks[0]->intro, '!');
    ASSERT_NE(back->blocks[0]->extension, nullptr);
    EXPECT_EQ(back->blocks[0]->extension->label, 0xF9);
    ASSERT_EQ(back->blocks[0]->extension->sub_block_count, 2);
    EXPECT_EQ(back->blocks[0]->extension->sub_blocks[0]->size, 4);
    EXPECT_EQ(std::memcmp(back->blocks[0]->extension->sub_blocks[0]->bytes, gce, 4), 0);
    EXPECT_EQ(back->blocks[0]->extension->sub_blocks[1]->size, 255);
    EXPECT_EQ(std::memcmp(back->blocks[0]->extension->sub_blocks[1]->bytes, comment, 255), 0);
    GifImage *a = back->blocks[1]->image;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->left, 3);
    EXPECT_EQ(a->top, 4);
    EXPECT_EQ(a->interlace, interlace);
    EXPECT_EQ(a->has_cmap, 0);
    expect_same_pixels(gif->blocks[1]->image, a);
    GifImage *b = back->blocks[2]->image;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->has_cmap, 1);
    EXPECT_EQ(b->cmap_depth, 3);
    ASSERT_EQ(b->cmap->length, 8);
    EXPECT_EQ(b->cmap->colours[6], colour_rgb(1, 2, 3));
    expect_same_pixels(second, b);
    gif_free(back);
    gif_free(gif);
  }
}

TEST(GifTree, RoundTripsEveryDepthAndLongStreams) {
  // Noise fills the table past 4095 codes, so the encoder must start over.
  struct Case {
    int width, height, depth;
  } cases[] = {{1, 1, 1}, {3, 2, 1}, {64, 64, 2}, {300, 200, 8}, {1000, 40, 5}, {257, 3, 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " depth " << c.depth);
    uint32_t seed = 12345;
    GifFile *gif = make_gif(c.width, c.height, c.depth, [&](int x, int) {
      seed = seed * 1103515245u + 12345u;
      return (x % 7 == 0) ? 1 : int((seed >> 16) & ((1u << c.depth) - 1));
    });
    GifFile *back = read_gif(write_gif(gif));
    ASSERT_EQ(back->block_count, 1);
    expect_same_pixels(gif->blocks[0]->image, back->blocks[0]->image);
    gif_free(back);
    gif_free(gif);
  }
}

TEST(GifTree, EncoderStartsOverWhenTheTableIsFull) {
  uint32_t seed = 7;
  GifFile *gif = make_gif(512, 64, 8, [&](int, int) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) & 255);
  });
  Bytes bytes = write_gif(gif);
  // Decode the raster by hand and watch the code width.
  FILE *f = stream_of(bytes);
  GifFile *skip = gif_new();
  uint8_t sig[6];
  gif_read_bytes(f, sig, 6);
  gif_screen_read(f, skip->screen);
  ASSERT_EQ(gif_read_byte(f), ',');
  for (int i = 0; i < 9; i++) gif_read_byte(f);
  // The plain decoder shows its code width.
  Bytes raster(bytes.begin() + ftell(f), bytes.end());
  auto *d = new LzwReference;
  d->init(raster.data(), long(raster.size()));
  Bytes row(512);
  int widest = 0, restarts = 0;
  for (int y = 0; y < 64; y++) {
    d->decode_line(row.data(), 512);
    for (int x = 0; x < 512; x++) ASSERT_EQ(row[size_t(x)], gif->blocks[0]->image->rows[y][x]);
    if (d->running_bits == 12) widest = 12;
    if (widest == 12 && d->running_bits < 12) restarts++, widest = 0;
  }
  EXPECT_GE(restarts, 1);
  delete d;
  gif_free(skip);
  gif_free(gif);
  fclose(f);
}

TEST(GifRaster, InterlacedRowsArriveInPassOrder) {
  // Rows written plainly as 0..9 and read back as interlaced: stored row k
  // lands on the k-th row of the pass order.
  GifImage *plain = make_image(3, 10, [](int, int y) { return y; });
  FILE *f = test_tmpfile();
  gif_write_raster(f, plain, 4);
  rewind(f);
  GifImage *image = gif_image_new();
  image->width = 3;
  image->height = 10;
  image->interlace = 1;
  gif_read_raster(f, image);
  const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  for (int k = 0; k < 10; k++) EXPECT_EQ(image->rows[order[k]][0], k) << "row " << order[k];
  gif_image_free(image);
  gif_image_free(plain);
  fclose(f);
}

TEST(GifRaster, EndCodeRules) {
  // Min code size 2: clear 4, end 5, first free code 6, width 3 bits.
  {
    SCOPED_TRACE("end code with one pixel left completes the row");
    CodeWriter w;
    // The width grows to 4 bits once the running code passes 8.
    w.put(4, 3);
    for (int p : {1, 2, 3}) w.put(p, 3);
    for (int p : {1, 2, 3, 1, 5}) w.put(p, 4);
    auto rows = decode_raster(w.raster(2), 4, 2);
    EXPECT_EQ(rows[0], (Bytes{1, 2, 3, 1}));
    EXPECT_EQ(rows[1], (Bytes{2, 3, 1, 0}));
  }
  {
    SCOPED_TRACE("end code with two pixels left stops the row");
    CodeWriter w;
    w.put(4, 3);
    for (int p : {3, 2}) w.put(p, 3);
    w.put(5, 3);
    auto rows = decode_raster(w.raster(2), 4, 1);
    EXPECT_EQ(rows[0], (Bytes{3, 2, 0, 0}));
  }
  {
    SCOPED_TRACE("a code not yet defined is the last string plus its first character");
    // 1; 6 is next to be defined, so it is "1 1"; 2 defines 7 = "1 1 2".
    CodeWriter w;
    w.put(4, 3);
    w.put(1, 3);
    w.put(6, 3);  // undefined: "1" + "1"
    w.put(2, 3);  // defines 7 = "1 1" + "2"; now 4 bits after running code passes 8
    w.put(7, 4);
    w.put(5, 4);
    auto rows = decode_raster(w.raster(2), 7, 1);
    EXPECT_EQ(rows[0], (Bytes{1, 1, 1, 2, 1, 1, 2}));
  }
  {
    SCOPED_TRACE("a code far beyond the table stops the row; the next row goes on");
    CodeWriter w;
    w.put(4, 3);
    w.put(2, 3);
    w.put(7, 3);  // undefined and not the next code
    w.put(3, 3);
    w.put(1, 4);
    w.put(5, 4);
    auto rows = decode_raster(w.raster(2), 2, 2);
    EXPECT_EQ(rows[0], (Bytes{2, 0}));
    EXPECT_EQ(rows[1], (Bytes{3, 1}));
  }
}

TEST(GifRaster, FullTableWithoutClearCodeKeepsDecoding) {
  // An encoder may leave the table full and go on with 12-bit codes instead
  // of sending a clear code: the codes still decode, nothing more is defined.
  GrowingCodes c;
  auto put = [&](int code) { c.put(code); };
  put(4);
  c.restart();
  const int pixels = 6000;
  for (int k = 0; k < pixels; k++) put(k * 7 / 3 % 4);
  put(6);  // the first code defined: "0 2"
  put(5);
  auto rows = decode_raster(c.w.raster(2), 100, pixels / 100 + 1);
  for (int k = 0; k < pixels; k++) ASSERT_EQ(rows[size_t(k / 100)][size_t(k % 100)], k * 7 / 3 % 4) << "pixel " << k;
  EXPECT_EQ(rows.back()[0], 0);
  EXPECT_EQ(rows.back()[1], 2);
}

namespace {

struct Lcg {
  uint32_t state;
  int below(int n) {
    state = state * 1103515245u + 12345u;
    return int((state >> 8) % uint32_t(n));
  }
};

// Codes chosen the way a decoder sees them: mostly pixels and defined codes,
// now and then the next code, clear and end codes, codes far out, and long
// runs without a clear code.
Bytes random_raster(Lcg &rng, int m, int codes) {
  CodeWriter w;
  int clear = 1 << m, running = clear + 2, bits = m + 1, max = 1 << bits;
  int clear_odds = rng.below(2) ? 200 : 100000;
  for (int k = 0; k < codes; k++) {
    int pick = rng.below(1000), code;
    if (k == 0 || pick < 1000 / clear_odds) code = clear;
    else if (pick < 5) code = clear + 1;
    else if (pick < 12) code = rng.below(1 << bits);
    else if (pick < 500 || running - 2 <= clear + 2) code = rng.below(clear);
    else if (pick < 560) code = running - 2;
    else code = clear + 2 + rng.below(running - 2 - (clear + 2));
    w.put(code, bits);
    running++;
    if (running > max && bits < 12) max <<= 1, bits++;
    if (code == clear) running = clear + 2, bits = m + 1, max = 1 << bits;
  }
  return w.raster(m);
}

// The decoder against the plain rules, row by row, on the raster: into rows
// that hold pixels already, and into rows the decoder is told are blank,
// which must come out as the plain rules leave zeroed rows. Rows of one
// width are also decoded all in one lzw_decode_rows call.
void expect_same_rows(const Bytes &raster, const std::vector<int> &widths) {
  bool one_width = std::all_of(widths.begin(), widths.end(), [&](int w) { return w == widths[0]; });
  for (int way = 0; way < (one_width ? 4 : 2); way++) {
    const int blank = way & 1, together = way >> 1;
    SCOPED_TRACE(testing::Message() << (blank ? "blank rows" : "rows holding 0x55")
                                    << (together ? ", all in one call" : ", one call a row"));
    FILE *f = stream_of(raster);
    LzwDecoder *d = lzw_decoder_new();
    lzw_decoder_init(f, d);
    lzw_decoder_set_rows_blank(d, blank);
    auto *ref = new LzwReference;
    ref->init(raster.data(), long(raster.size()));
    std::vector<Bytes> got;
    for (int w : widths) got.emplace_back(size_t(w), 0x55);
    if (together) {
      std::vector<uint8_t *> rows;
      for (Bytes &row : got) rows.push_back(row.data());
      lzw_decode_rows(f, d, rows.data(), int(rows.size()), widths[0]);
    }
    for (size_t r = 0; r < widths.size(); r++) {
      Bytes b(size_t(widths[r]), blank ? 0 : 0x55);
      if (!together) lzw_decode_line(f, d, got[r].data(), widths[r]);
      ref->decode_line(b.data(), widths[r]);
      ASSERT_EQ(got[r], b) << "row " << r << " of width " << widths[r];
    }
    delete ref;
    lzw_decoder_free(d);
    fclose(f);
  }
}

}  // namespace

TEST(GifRaster, DecoderFollowsThePlainRules) {
  Lcg rng = {99};
  for (int round = 0; round < 400; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    int m = round % 5 == 0 ? rng.below(13) : 2 + rng.below(7);
    Bytes raster;
    if (round % 2) {
      // A real stream, then damaged in a few places.
      int width = 1 + rng.below(300), height = 1 + rng.below(40), depth = m < 1 ? 1 : m > 8 ? 8 : m;
      int flat = rng.below(3);
      GifImage *image = make_image(width, height, [&](int x, int y) {
        return flat ? ((x / (1 + flat * 17)) + y / 5) % (1 << depth) : rng.below(1 << depth);
      });
      FILE *f = test_tmpfile();
      gif_write_raster(f, image, depth);
      raster = bytes_of(f);
      fclose(f);
      gif_image_free(image);
      for (int k = rng.below(4); k > 0; k--) raster[size_t(1 + rng.below(int(raster.size()) - 1))] ^= uint8_t(1 << rng.below(8));
      if (rng.below(4) == 0) raster.resize(size_t(1 + rng.below(int(raster.size()))));
    } else {
      raster = random_raster(rng, m, 1 + rng.below(9000));
    }
    std::vector<int> widths(size_t(1 + rng.below(60)));
    int same = rng.below(2) ? 1 + rng.below(400) : 0;
    for (int &w : widths) w = same ? same : 1 + rng.below(rng.below(2) ? 8 : 600);
    expect_same_rows(raster, widths);
  }
}

// Rows start as 0x55 below, so that every pixel the decoder writes shows.
static std::vector<Bytes> decode_over(const Bytes &raster, int width, int height) {
  return decode_raster(raster, width, height, 0x55);
}

TEST(GifRaster, LongStringsAndAFullTableAgreeWithThePlainRules) {
  // Strings of up to 301 pixels, 45000 pixels before the table is full,
  // then 180000 more from the full table without a clear code, an end code
  // that stops a row, and a few strings after it.
  GrowingCodes c;
  auto put = [&](int code) { c.put(code); };
  put(4);
  c.restart();
  put(1);
  for (int k = 0; k < 300; k++) put(6 + k);  // each the last string and its first pixel again
  for (int k = 0; c.running < 4100; k++) put(k * 7 / 3 % 4);
  for (int k = 0; k < 600; k++) put(k % 3 ? 305 : 250);
  put(5);
  for (int k = 0; k < 3; k++) put(305);
  put(5);
  const Bytes raster = c.w.raster(2);
  expect_same_rows(raster, std::vector<int>(460, 500));
  std::vector<int> mixed;
  for (int k = 0; k < 900; k++) mixed.push_back(1 + k * 37 % 480);
  expect_same_rows(raster, mixed);
}

TEST(GifRaster, StreamThatEndsEarlyReadsAsZeroPixels) {
  // Min code size 2: clear 4, end 5, first free code 6, width 3 bits. Past
  // its end the stream reads as zero bits, so every further code is pixel 0.
  struct Case {
    const char *name;
    std::vector<std::pair<int, int>> codes;  // code, width
    int width, height;
    std::vector<Bytes> expected;  // the first rows; the rest are all 0
  };
  const Case cases[] = {
      {"ends after three pixels", {{4, 3}, {1, 3}, {2, 3}, {3, 3}}, 5, 3, {{1, 2, 3, 0, 0}}},
      {"ends after a string", {{4, 3}, {1, 3}, {2, 3}, {6, 3}}, 6, 2, {{1, 2, 1, 2, 0, 0}}},
      {"ends after a stopped row", {{4, 3}, {2, 3}, {7, 3}, {3, 3}}, 3, 3, {{2, 0x55, 0x55}, {3, 0, 0}}},
      {"no codes at all", {}, 4, 2, {}},
      // 10000 zero codes: the table fills up and stays full.
      {"ends long before a large picture", {{4, 3}, {3, 3}, {1, 3}}, 100, 100, {Bytes{3, 1}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CodeWriter w;
    for (auto [code, bits] : c.codes) w.put(code, bits);
    Bytes raster = w.raster(2);
    auto rows = decode_over(raster, c.width, c.height);
    for (size_t r = 0; r < rows.size(); r++) {
      Bytes want(size_t(c.width), 0);
      if (r < c.expected.size()) std::copy(c.expected[r].begin(), c.expected[r].end(), want.begin());
      ASSERT_EQ(rows[r], want) << "row " << r;
    }
    expect_same_rows(raster, std::vector<int>(size_t(c.height), c.width));
    // Cut off without even the terminator: the same pixels.
    raster.pop_back();
    EXPECT_EQ(decode_over(raster, c.width, c.height), rows);
  }
}

TEST(GifRaster, ClearCodesChangeNothingButTheTable) {
  // Thousands of clear codes before, between and after strings: the pixels
  // are those of the strings, as the plain rules give them.
  CodeWriter w;
  for (int k = 0; k < 3000; k++) w.put(4, 3);
  const std::vector<int> codes = {1, 2, 6, 7, 3};  // 1 2 12 121 3 with 6 = "1 2", 7 = "2 1", 8 = "1 2 1"
  int bits = 3;
  for (int round = 0; round < 3; round++) {
    // The first clear code comes at the width the strings left.
    for (int k = 0; k < 500; k++) w.put(4, k == 0 ? bits : 3);
    int running = 6, max = 8;
    bits = 3;
    for (int code : codes) {
      w.put(code, bits);
      if (++running > max && bits < 12) max <<= 1, bits++;
    }
  }
  for (int k = 0; k < 3000; k++) w.put(4, k == 0 ? bits : 3);
  w.put(5, 3);
  Bytes raster = w.raster(2);
  auto rows = decode_over(raster, 7, 3);
  for (int r = 0; r < 3; r++) EXPECT_EQ(rows[size_t(r)], (Bytes{1, 2, 1, 2, 2, 1, 3})) << "row " << r;
  expect_same_rows(raster, {7, 7, 7, 1, 9});
}

TEST(GifRead, ExtensionThenImageAndTruncation) {
  GifFile *gif = make_gif(20, 20, 3, [](int x, int y) { return (x + y) % 8; });
  std::memcpy(gif->signature, "GIF89a", 7);
  GifBlock *ext = gif_block_new();
  ext->intro = '!';
  ext->extension = gif_extension_new();
  ext->extension->label = 0xF9;
  const uint8_t gce[4] = {1, 0, 0, 2};
  gif_extension_add(ext->extension, gce, 4);
  GifBlock *image = gif->blocks[0];
  gif->blocks[0] = ext;
  gif_add_block(gif, image);
  Bytes bytes = write_gif(gif);
  GifFile *back = read_gif(bytes);
  ASSERT_EQ(back->block_count, 2);
  EXPECT_EQ(back->blocks[0]->intro, '!');
  EXPECT_EQ(back->blocks[1]->intro, ',');
  gif_free(back);
  // Every truncation reads without harm: blocks end where the file does and
  // missing pixels are 0.
  for (size_t cut = 0; cut < bytes.size(); cut++) {
    GifFile *part = read_gif(Bytes(bytes.begin(), bytes.begin() + long(cut)));
    EXPECT_LE(part->block_count, 2);
    if (part->block_count == 2 && part->blocks[1]->image->height == 20) {
      GifImage *a = part->blocks[1]->image;
      ASSERT_NE(a->rows, nullptr);
      // Without the trailer (or the terminator and trailer) nothing is lost.
      if (cut + 2 >= bytes.size()) expect_same_pixels(gif->blocks[1]->image, a);
    }
    gif_free(part);
  }
  gif_free(gif);
}

TEST(GifRead, RefusesOtherFilesAndHugeImages) {
  EXPECT_EQ(gif_read_file("no-such-file.gif"), nullptr);
  {
    FILE *f = fopen("not-a-gif.gif", "wb");
    fputs("PNGxxxxxxxxxxxxxxx", f);
    fclose(f);
    EXPECT_EQ(gif_read_file("not-a-gif.gif"), nullptr);
  }
  // 65535 x 65535 is far above the limit: the rows stay none, the code stream
  // is skipped and the following block is still found.
  Bytes bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
  Bytes big = {',', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x44, 0x01, 0};
  bytes.insert(bytes.end(), big.begin(), big.end());
  Bytes small = {',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, ';'};
  bytes.insert(bytes.end(), small.begin(), small.end());
  GifFile *gif = read_gif(bytes);
  ASSERT_EQ(gif->block_count, 2);
  EXPECT_EQ(gif->blocks[0]->image->rows, nullptr);
  ASSERT_NE(gif->blocks[1]->image->rows, nullptr);
  EXPECT_EQ(gif->blocks[1]->image->rows[0][0], 1);
  gif_free(gif);
}

TEST(GifWrite, FileFunctions) {
  GifFile *gif = make_gif(4, 3, 1, [](int x, int y) { return (x + y) & 1; });
  ASSERT_EQ(gif_write_file("roundtrip.gif", gif), 1);
  GifFile *back = gif_read_file("roundtrip.gif");
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->block_count, 1);
  expect_same_pixels(gif->blocks[0]->image, back->blocks[0]->image);
  gif_free(back);
  gif_free(gif);
  ASSERT_EQ(gif_write_file("empty.gif", nullptr), 1);
  EXPECT_TRUE(read_file_bytes("empty.gif").empty());
  EXPECT_EQ(gif_write_file("no-such-dir/x.gif", nullptr), 0);
}

TEST(GifRaster, TheTablesLastCodeDecodesThenAClearCodeStartsOver) {
  // Min code size 2: single-pixel codes define one code each, until the
  // table's last code, 4095, is defined. 4095 and 4094 must then decode as
  // the strings they were given, and a clear code after the full table
  // starts over with 3-bit codes. Once from the start of the stream, and
  // once after a first row that an early end code stopped (the decoder then
  // checks every code as it arrives, and codes 6 and 7 were spent on the
  // stopped row, so the definitions start at 8).
  for (bool stopped_first : {false, true}) {
    SCOPED_TRACE(stopped_first ? "after a stopped row" : "from the start");
    GrowingCodes c;
    auto put = [&](int code) { c.put(code); };
    auto restart = [&] { c.restart(); };
    auto pixel = [](int k) { return (k * 5 + k / 7) % 4; };  // k = 1 .. n
    put(4);
    restart();
    int first_slot = 6;
    if (stopped_first) {
      put(2);
      put(5);  // two pixels of the 3-pixel first row are still missing
      first_slot = 8;
    }
    const int n = 4095 - first_slot + 2;  // the n-th pixel code defines 4095
    Bytes want;
    for (int k = 1; k <= n; k++) {
      put(pixel(k));
      want.push_back(uint8_t(pixel(k)));
    }
    ASSERT_EQ(c.bits, 12);
    put(4095);
    put(4094);
    for (int k : {n - 1, n, n - 2, n - 1}) want.push_back(uint8_t(pixel(k)));
    ASSERT_NE(pixel(n - 1), pixel(n)) << "the pair must show its order";
    put(4);
    restart();
    put(1);
    put(3);
    put(6);  // the first code defined after the clear: "1 3"
    for (int p : {1, 3, 1, 3}) want.push_back(uint8_t(p));
    put(5);

    const Bytes raster = c.w.raster(2);
    FILE *f = stream_of(raster);
    LzwDecoder *d = lzw_decoder_new();
    lzw_decoder_init(f, d);
    if (stopped_first) {
      Bytes first(3, 0);
      lzw_decode_line(f, d, first.data(), 3);
      EXPECT_EQ(first, (Bytes{2, 0, 0}));
    }
    Bytes row(want.size(), 0);
    lzw_decode_line(f, d, row.data(), int(row.size()));
    lzw_decoder_free(d);
    fclose(f);
    for (size_t k = size_t(n) - 4; k < want.size(); k++) EXPECT_EQ(row[k], want[k]) << "pixel " << k;
    EXPECT_TRUE(row == want) << "the rest of the row";
  }
}

TEST(GifRead, ThePixelLimitCountsEveryImageOfAFile) {
  // With a limit of 100 pixels: images of 36, 36 and 28 pixels reach it
  // exactly and are read; after them even one pixel is over it. Each read
  // of a file starts with the whole limit again.
  const long old = gif_set_pixel_limit(100);
  GifFile *gif = make_gif(6, 6, 2, [](int x, int y) { return (x + y) % 4; });
  for (auto size : {std::pair<int, int>{6, 6}, {7, 4}, {1, 1}}) {
    GifBlock *block = gif_block_new();
    block->intro = ',';
    block->image = make_image(size.first, size.second, [](int x, int) { return x % 4; });
    gif_add_block(gif, block);
  }
  const Bytes bytes = write_gif(gif);
  for (int read = 0; read < 2; read++) {
    GifFile *back = read_gif(bytes);
    ASSERT_EQ(back->block_count, 4) << "read " << read;
    for (int i = 0; i < 3; i++) {
      ASSERT_NE(back->blocks[i]->image->rows, nullptr) << "image " << i << ", read " << read;
      expect_same_pixels(gif->blocks[i]->image, back->blocks[i]->image);
    }
    EXPECT_EQ(back->blocks[3]->image->rows, nullptr) << "the pixel over the limit, read " << read;
    gif_free(back);
  }
  // A single image over the limit is refused on its own.
  GifFile *big = make_gif(11, 10, 2, [](int x, int) { return x % 4; });
  GifFile *back = read_gif(write_gif(big));
  ASSERT_EQ(back->block_count, 1);
  EXPECT_EQ(back->blocks[0]->image->rows, nullptr);
  gif_free(back);
  gif_free(big);
  gif_free(gif);
  gif_set_pixel_limit(old);
}
