// Raster codes, transfers, one-bit conversion, row transfers, lines and clipping
// on memory pictures.
#include <cstring>
#include <functional>
#include <random>

#include "host_fixture.h"
#include "host_private.h"

namespace {

constexpr host_colour M = 0xFFFFFF;

// The result of a code computed bit by bit from its definition: bit i of the
// code is the result for P, S, D bits forming i = P * 4 + S * 2 + D.
host_colour reference(uint32_t rop, host_colour p, host_colour s, host_colour d) {
  uint8_t code = uint8_t(rop >> 16);
  host_colour r = 0;
  for (int bit = 0; bit < 24; bit++) {
    int i = int(((p >> bit) & 1) * 4 + ((s >> bit) & 1) * 2 + ((d >> bit) & 1));
    r |= host_colour((code >> i) & 1) << bit;
  }
  return r;
}

struct named_code {
  const char* name;
  uint32_t rop;
  std::function<host_colour(host_colour p, host_colour s, host_colour d)> expect;
};

// The codes the drawing layer uses, each with its stated effect.
const std::vector<named_code>& table_codes() {
  static const std::vector<named_code> t = {
      {"PATCOPY", HOST_ROP_PATCOPY, [](host_colour p, host_colour, host_colour) { return p; }},
      {"PATINVERT", HOST_ROP_PATINVERT, [](host_colour p, host_colour, host_colour d) { return d ^ p; }},
      {"SRCCOPY", HOST_ROP_SRCCOPY, [](host_colour, host_colour s, host_colour) { return s; }},
      {"SRCAND", HOST_ROP_SRCAND, [](host_colour, host_colour s, host_colour d) { return d & s; }},
      {"SRCPAINT", HOST_ROP_SRCPAINT, [](host_colour, host_colour s, host_colour d) { return d | s; }},
      {"BLACKNESS", HOST_ROP_BLACKNESS, [](host_colour, host_colour, host_colour) { return 0u; }},
      {"WHITENESS", HOST_ROP_WHITENESS, [](host_colour, host_colour, host_colour) { return M; }},
      {"DSPxx", 0x960169, [](host_colour p, host_colour s, host_colour d) { return d ^ s ^ p; }},
      {"DSna", 0x220326, [](host_colour, host_colour s, host_colour d) { return d & ~s & M; }},
      {"ink", 0xB8074A, [](host_colour p, host_colour s, host_colour d) { return (s & d) | (~s & p & M); }},
      {"ink xor", 0x9A0709,
       [](host_colour p, host_colour s, host_colour d) { return (s & d) | (~s & (d ^ p) & M); }},
  };
  return t;
}

const host_colour kSamples[] = {0x000000, 0xFFFFFF, 0x12A5F0, 0xC3003C, 0x808080, 0x0F0F0F};

}  // namespace

TEST(RasterCodes, EachTableCodeGivesItsResultWithColourSources) {
  canvas dst(6, 6), src(6, 6);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++) src.set(x, y, kSamples[(x + 2 * y) % 6]);
  for (const named_code& c : table_codes()) {
    for (host_colour p : {host_colour(0x00FF00), host_colour(0x5A3C99), host_colour(0xFFFFFF)}) {
      for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++) dst.set(x, y, kSamples[(x + y) % 6]);
      with_brush b(dst.dev, p);
      ASSERT_EQ(host_bit_blt(dst.dev, 0, 0, 6, 6, src.dev, 0, 0, c.rop), 1);
      for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++) {
          host_colour want = c.expect(p, kSamples[(x + 2 * y) % 6], kSamples[(x + y) % 6]);
          ASSERT_EQ(dst.at(x, y), want) << c.name << " at " << x << "," << y << " brush " << std::hex << p;
        }
    }
  }
}

TEST(RasterCodes, EachTableCodeGivesItsResultWithOneBitSources) {
  // A one-bit source reads as black for 0 and white for 1 with the default
  // text and background colours of the destination.
  canvas dst(8, 2), mask(8, 2, 1);
  for (int x = 0; x < 8; x++) mask.set(x, 0, (x & 1) ? M : 0);
  for (int x = 0; x < 8; x++) mask.set(x, 1, (x & 2) ? M : 0);
  for (const named_code& c : table_codes()) {
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 8; x++) dst.set(x, y, kSamples[(x + y) % 6]);
    with_brush b(dst.dev, 0x3366CC);
    ASSERT_EQ(host_bit_blt(dst.dev, 0, 0, 8, 2, mask.dev, 0, 0, c.rop), 1);
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 8; x++) {
        host_colour s = mask.at(x, y);
        ASSERT_EQ(dst.at(x, y), c.expect(0x3366CC, s, kSamples[(x + y) % 6])) << c.name << " at " << x << "," << y;
      }
  }
}

// Every code on colour and one-bit pictures, through the plain rows and,
// where the processor has them, the wide ones.
class EveryCode : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { hostimpl::raster_allow_wide_rows(GetParam()); }
  void TearDown() override { hostimpl::raster_allow_wide_rows(true); }
};
INSTANTIATE_TEST_SUITE_P(Rows, EveryCode, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Wide" : "Plain"; });

TEST_P(EveryCode, MatchesItsDefinitionOnColourAndOneBitPictures) {
  std::mt19937 rng(7);
  canvas dst(16, 1), src(16, 1);
  canvas dst1(8, 1, 1), src1(8, 1, 1);
  for (uint32_t code = 0; code < 256; code++) {
    uint32_t rop = code << 16;
    host_colour p = rng() & M;
    host_colour s[16], d[16];
    for (int x = 0; x < 16; x++) {
      s[x] = rng() & M;
      d[x] = rng() & M;
      src.set(x, 0, s[x]);
      dst.set(x, 0, d[x]);
    }
    {
      with_brush b(dst.dev, p);
      ASSERT_EQ(host_bit_blt(dst.dev, 0, 0, 16, 1, src.dev, 0, 0, rop), 1);
    }
    for (int x = 0; x < 16; x++) ASSERT_EQ(dst.at(x, 0), reference(rop, p, s[x], d[x])) << "code " << code;
    // One-bit: the eight combinations of P, S, D, with P black or white.
    for (int pb = 0; pb < 2; pb++) {
      for (int i = 0; i < 8; i++) {
        src1.set(i, 0, (i & 2) ? M : 0);
        dst1.set(i, 0, (i & 1) ? M : 0);
      }
      with_brush b(dst1.dev, pb ? M : 0);
      ASSERT_EQ(host_bit_blt(dst1.dev, 0, 0, 8, 1, src1.dev, 0, 0, rop), 1);
      for (int i = 0; i < 8; i++) {
        int want = (code >> (pb * 4 + (i & 2) + (i & 1))) & 1;
        ASSERT_EQ(dst1.at(i, 0), want ? M : 0) << "code " << code << " p " << pb << " case " << i;
      }
    }
  }
}

// A one-bit row with long runs of clear and of set bytes between random
// bits, so that every way through a row of a transfer is taken.
std::vector<int> mixed_bits(std::mt19937& rng, int n) {
  std::vector<int> bits(static_cast<size_t>(n));
  for (int x = 0; x < n; x++) bits[size_t(x)] = x < n * 3 / 8 ? 0 : x < n * 3 / 4 ? 1 : int(rng() & 1);
  return bits;
}

// Every code with one-bit operands, at starts that fall inside bytes and on
// their edges: a one-bit source onto colour pixels (0 reads as the text
// colour, 1 as the background), and one-bit and colour sources onto one-bit
// pixels. Each pixel is checked against the code's definition.
TEST_P(EveryCode, MatchesItsDefinitionWithOneBitOperandsAtAnyStart) {
  constexpr int W = 400;
  std::mt19937 rng(11);
  canvas mask(W, 1, 1), colour(W, 1), mono(W, 1, 1), colour_src(W, 1);
  const std::vector<int> sbits = mixed_bits(rng, W), dbits = mixed_bits(rng, W);
  std::vector<host_colour> d0(W), cs(W);
  for (int x = 0; x < W; x++) {
    mask.set(x, 0, sbits[size_t(x)] ? M : 0);
    d0[size_t(x)] = rng() & M;
    cs[size_t(x)] = (rng() & 1) ? M : (rng() & M);
    colour_src.set(x, 0, cs[size_t(x)]);
  }
  struct Span { int dx, sx, w; } spans[] = {{0, 0, W}, {3, 5, 380}, {13, 0, 300}, {8, 3, 200}, {7, 9, 1}, {1, 2, 9}};
  // Unusual colours, and black and white, under which glyph ink (clear bits
  // the brush, set bits kept) takes a way of its own.
  const host_colour pairs[2][2] = {{0x2468AC, 0xF0E1D2}, {0x000000, M}};
  for (uint32_t code = 0; code < 512; code++) {
    const host_colour text = pairs[code / 256][0], bk = pairs[code / 256][1];
    host_set_text_colour(colour.dev, text);
    host_set_background_colour(colour.dev, bk);
    const uint32_t rop = (code & 255) << 16;
    const host_colour p = rng() & M;
    for (const Span& sp : spans) {
      for (int x = 0; x < W; x++) colour.set(x, 0, d0[size_t(x)]);
      {
        with_brush b(colour.dev, p);
        ASSERT_EQ(host_bit_blt(colour.dev, sp.dx, 0, sp.w, 1, mask.dev, sp.sx, 0, rop), 1);
      }
      for (int x = 0; x < W; x++) {
        const bool inside = x >= sp.dx && x < sp.dx + sp.w;
        const host_colour s = inside && sbits[size_t(x - sp.dx + sp.sx)] ? bk : text;
        const host_colour want = inside ? reference(rop, p, s, d0[size_t(x)]) : d0[size_t(x)];
        ASSERT_EQ(colour.at(x, 0), want) << "code " << code << " start " << sp.dx << "," << sp.sx << " at " << x;
      }
      for (int pb = 0; pb < 2; pb++) {
        for (bool from_colour : {false, true}) {
          for (int x = 0; x < W; x++) mono.set(x, 0, dbits[size_t(x)] ? M : 0);
          with_brush b(mono.dev, pb ? M : 0);
          ASSERT_EQ(host_bit_blt(mono.dev, sp.dx, 0, sp.w, 1, from_colour ? colour_src.dev : mask.dev, sp.sx, 0, rop), 1);
          for (int x = 0; x < W; x++) {
            int want = dbits[size_t(x)];
            if (x >= sp.dx && x < sp.dx + sp.w) {
              const size_t at = size_t(x - sp.dx + sp.sx);
              const int sv = from_colour ? cs[at] == M : sbits[at];
              want = ((code & 255) >> (pb * 4 + sv * 2 + want)) & 1;
            }
            ASSERT_EQ(mono.at(x, 0), want ? M : 0)
                << "code " << code << " p " << pb << (from_colour ? " colour" : " one-bit") << " source, start "
                << sp.dx << "," << sp.sx << " at " << x;
          }
        }
      }
    }
  }
}

TEST(RasterCodes, SpriteStampKeepsTheBackgroundUnderTransparentPixels) {
  // Colour picture black under transparent pixels; mask 1 = transparent.
  canvas window(4, 1), sprite(4, 1), mask(4, 1, 1);
  const host_colour back[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
  for (int x = 0; x < 4; x++) window.set(x, 0, back[x]);
  sprite.set(0, 0, 0xFF0000);
  sprite.set(1, 0, 0x000000);
  sprite.set(2, 0, 0x00FF00);
  sprite.set(3, 0, 0x000000);
  mask.set(0, 0, 0);
  mask.set(1, 0, M);
  mask.set(2, 0, 0);
  mask.set(3, 0, M);
  host_bit_blt(window.dev, 0, 0, 4, 1, mask.dev, 0, 0, HOST_ROP_SRCAND);
  host_bit_blt(window.dev, 0, 0, 4, 1, sprite.dev, 0, 0, HOST_ROP_SRCPAINT);
  EXPECT_EQ(window.at(0, 0), 0xFF0000u);
  EXPECT_EQ(window.at(1, 0), back[1]);
  EXPECT_EQ(window.at(2, 0), 0x00FF00u);
  EXPECT_EQ(window.at(3, 0), back[3]);
}

// The one-pass stamp gives the pixels of its two transfers, AND with the
// mask then OR with the picture: at any start, under a clip, with unusual
// mask colours, from sources partly outside their pictures, and (the two
// transfers themselves) when mask and picture differ in size.
TEST_P(EveryCode, OnePassStampEqualsItsTwoTransfers) {
  constexpr int W = 300, H = 5;
  std::mt19937 rng(17);
  canvas sprite(W, H), mask(W, H, 1), small_mask(40, H, 1), one(W, H), two(W, H);
  const std::vector<int> bits = mixed_bits(rng, W);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const int b = bits[size_t((x + 37 * y) % W)];
      mask.set(x, y, b ? M : 0);
      if (x < 40) small_mask.set(x, y, b ? 0 : M);
      sprite.set(x, y, b ? (rng() % 4 ? 0 : rng() & M) : rng() & M);
    }
  struct Case {
    int x, y, w, h, sx, sy;
    host_colour text, bk;
    bool clip, small;
  } cases[] = {
      {0, 0, W, H, 0, 0, 0x000000, M, false, false},     {5, 1, 250, 3, 3, 0, 0x000000, M, false, false},
      {13, 0, 200, H, 0, 1, 0x00FF00, 0x0F0F0F, false, false}, {1, 0, 9, 2, 7, 3, 0x000000, M, true, false},
      {-4, -2, 120, 9, 290, 2, 0x000000, M, false, false}, {2, 0, 100, H, 0, 0, 0x000000, M, true, false},
      {0, 0, 64, H, 8, 0, 0x000000, M, false, true},       {7, 0, 50, H, 0, 0, 0x000000, M, false, false},
      {30, 1, 50, 4, 13, 1, 0x00FF00, 0x0F0F0F, false, false}, {3, 0, 8, H, 5, 0, 0x000000, M, false, false},
      {0, 0, 71, H, 200, 0, 0x000000, M, false, false},
  };
  const host_rect clip_rect{20, 1, 60, 3};
  host_region clip = host_region_create(&clip_rect);
  for (const Case& c : cases) {
    std::vector<host_colour> start(size_t(W) * H);
    for (host_colour& px : start) px = rng() & M;
    for (canvas* cv : {&one, &two}) {
      for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) cv->set(x, y, start[size_t(y) * W + x]);
      host_set_text_colour(cv->dev, c.text);
      host_set_background_colour(cv->dev, c.bk);
      host_select_clip(cv->dev, c.clip ? clip : host_region{});
    }
    host_device m = c.small ? small_mask.dev : mask.dev;
    ASSERT_EQ(host_stamp_blt(one.dev, c.x, c.y, c.w, c.h, sprite.dev, m, c.sx, c.sy), 1);
    ASSERT_EQ(host_bit_blt(two.dev, c.x, c.y, c.w, c.h, m, c.sx, c.sy, HOST_ROP_SRCAND), 1);
    ASSERT_EQ(host_bit_blt(two.dev, c.x, c.y, c.w, c.h, sprite.dev, c.sx, c.sy, HOST_ROP_SRCPAINT), 1);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        ASSERT_EQ(one.at(x, y), two.at(x, y)) << "stamp at " << c.x << "," << c.y << " from " << c.sx << "," << c.sy
                                              << ": pixel " << x << "," << y;
  }
  host_region_delete(clip);
  EXPECT_EQ(host_stamp_blt(one.dev, 0, 0, 4, 4, host_device{}, mask.dev, 0, 0), 0);
  EXPECT_EQ(host_stamp_blt(one.dev, 0, 0, 4, 4, sprite.dev, host_device{}, 0, 0), 0);
}

// Glyph ink on a picture larger than the processor's caches (a 4K
// window's), which takes a way of its own: mixed bytes, whole runs and row
// ends at a start inside a byte, through the plain and the wide rows.
TEST_P(EveryCode, GlyphInkOnALargePicture) {
  constexpr int W = 1600, H = 1400, N = 380;
  std::mt19937 rng(23);
  canvas dst(W, H), mask(N + 16, 1, 1);
  const std::vector<int> bits = mixed_bits(rng, N + 16);
  for (int x = 0; x < N + 16; x++) mask.set(x, 0, bits[size_t(x)] ? M : 0);
  const int y = H - 3, dx = 11, sx = 5;
  std::vector<host_colour> before(W);
  for (int x = 0; x < W; x++) {
    before[size_t(x)] = rng() & M;
    dst.set(x, y, before[size_t(x)]);
  }
  {
    with_brush b(dst.dev, 0xFF8000);
    ASSERT_EQ(host_bit_blt(dst.dev, dx, y, N, 1, mask.dev, sx, 0, HOST_ROP_INK), 1);
  }
  for (int x = 0; x < W; x++) {
    const bool inside = x >= dx && x < dx + N, ink = inside && !bits[size_t(x - dx + sx)];
    ASSERT_EQ(dst.at(x, y), ink ? 0xFF8000u : before[size_t(x)]) << "at " << x;
  }
}

TEST(RasterCodes, GlyphInkThroughAOneBitMask) {
  // Mask: 0 where the glyph has ink, 1 where it is background.
  const uint8_t rows[2 * 2] = {0b10011111, 0xFF, 0b11110000, 0xFF};
  host_picture m = host_picture_create_1bit(8, 2, rows, sizeof rows);
  ASSERT_NE(m, host_picture{});
  host_device md = host_memory_device(host_device{});
  host_select_picture(md, m);
  canvas dst(8, 2);
  dst.fill(0x204060);
  {
    with_brush b(dst.dev, 0xFF8000);
    host_bit_blt(dst.dev, 0, 0, 8, 2, md, 0, 0, HOST_ROP_INK);
  }
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 8; x++) {
      bool ink = !((rows[y * 2] >> (7 - x)) & 1);
      EXPECT_EQ(dst.at(x, y), ink ? 0xFF8000u : 0x204060u) << x << "," << y;
    }
  // The exclusive-or ink drawn twice leaves the picture as it was.
  {
    with_brush b(dst.dev, 0x00FFFF);
    host_bit_blt(dst.dev, 0, 0, 8, 2, md, 0, 0, HOST_ROP_INK_XOR);
    EXPECT_EQ(dst.at(1, 0), 0xFF8000u ^ 0x00FFFFu);
    EXPECT_EQ(dst.at(0, 0), 0x204060u);
    host_bit_blt(dst.dev, 0, 0, 8, 2, md, 0, 0, HOST_ROP_INK_XOR);
  }
  EXPECT_EQ(dst.at(1, 0), 0xFF8000u);
  host_delete_device(md);
  host_picture_delete(m);
}

TEST(Transfers, ColourToOneBitUsesTheSourceBackground) {
  canvas colour(4, 1), mono(4, 1, 1);
  colour.set(0, 0, 0xFF00FF);
  colour.set(1, 0, 0x123456);
  colour.set(2, 0, 0xFF00FF);
  colour.set(3, 0, 0xFFFFFF);
  host_set_background_colour(colour.dev, 0xFF00FF);
  host_bit_blt(mono.dev, 0, 0, 4, 1, colour.dev, 0, 0, HOST_ROP_SRCCOPY);
  EXPECT_EQ(mono.at(0, 0), M);
  EXPECT_EQ(mono.at(1, 0), 0u);
  EXPECT_EQ(mono.at(2, 0), M);
  EXPECT_EQ(mono.at(3, 0), 0u);
  // One-bit to colour takes the destination's text (0) and background (1) colours.
  canvas out(4, 1);
  host_set_text_colour(out.dev, 0x00AA00);
  host_set_background_colour(out.dev, 0x0000BB);
  host_bit_blt(out.dev, 0, 0, 4, 1, mono.dev, 0, 0, HOST_ROP_SRCCOPY);
  EXPECT_EQ(out.at(0, 0), 0x0000BBu);
  EXPECT_EQ(out.at(1, 0), 0x00AA00u);
}

TEST(Transfers, OverlappingCopyWithinOnePictureIsCorrect) {
  canvas c(10, 10);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++) c.set(x, y, host_colour(y * 16 + x));
  host_bit_blt(c.dev, 2, 3, 6, 6, c.dev, 1, 1, HOST_ROP_SRCCOPY);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++) ASSERT_EQ(c.at(2 + x, 3 + y), host_colour((1 + y) * 16 + 1 + x));
  // And towards the top-left corner.
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++) c.set(x, y, host_colour(y * 16 + x));
  host_bit_blt(c.dev, 0, 0, 6, 6, c.dev, 3, 2, HOST_ROP_SRCCOPY);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++) ASSERT_EQ(c.at(x, y), host_colour((2 + y) * 16 + 3 + x));
}

TEST(Transfers, SourceOutsideItsPictureIsCutAndTheDestinationMovesAlong) {
  canvas dst(20, 20), src(10, 10);
  dst.fill(0x111111);
  src.fill(0xABCDEF);
  host_bit_blt(dst.dev, 5, 5, 10, 10, src.dev, -3, -2, HOST_ROP_SRCCOPY);
  EXPECT_EQ(dst.at(7, 6), 0x111111u);   // source column -1
  EXPECT_EQ(dst.at(8, 7), 0xABCDEFu);   // source (0, 0)
  EXPECT_EQ(dst.at(14, 14), 0xABCDEFu);  // source (6, 7)
  EXPECT_EQ(dst.at(15, 15), 0x111111u);  // outside the transfer
}

TEST(Transfers, BadSizesAndHandlesAreRefusedNotFatal) {
  EXPECT_EQ(host_picture_create(0, 5, 32), host_picture{});
  EXPECT_EQ(host_picture_create(5, -1, 32), host_picture{});
  EXPECT_EQ(host_picture_create(40000, 5, 32), host_picture{});
  EXPECT_EQ(host_picture_create(20000, 20000, 32), host_picture{});
  EXPECT_EQ(host_picture_create(4, 4, 8), host_picture{});
  const uint8_t few[3] = {};
  EXPECT_EQ(host_picture_create_1bit(17, 2, few, sizeof few), host_picture{});
  canvas c(4, 4);
  c.fill(0x123456);
  EXPECT_EQ(host_bit_blt(host_device{}, 0, 0, 4, 4, c.dev, 0, 0, HOST_ROP_SRCCOPY), 0);
  EXPECT_EQ(host_bit_blt(c.dev, 0, 0, 4, 4, host_device{12345}, 0, 0, HOST_ROP_SRCCOPY), 0);
  EXPECT_EQ(host_bit_blt(c.dev, 0, 0, -4, 4, c.dev, 0, 0, HOST_ROP_BLACKNESS), 1);
  EXPECT_EQ(host_bit_blt(c.dev, INT32_MAX - 2, INT32_MIN + 1, 100, 100, c.dev, INT32_MIN, 0, HOST_ROP_SRCCOPY), 1);
  EXPECT_EQ(host_pat_blt(c.dev, -1000000000, -5, 2000000000, 2000000000, HOST_ROP_BLACKNESS), 1);
  EXPECT_EQ(c.at(3, 3), 0u);
  EXPECT_EQ(host_pat_blt(c.dev, 0, 0, 4, 4, HOST_ROP_SRCCOPY), 0);  // needs a source
  EXPECT_EQ(host_get_pixel(c.dev, 4, 0), HOST_COLOUR_INVALID);
  // A stale handle stays stale after its slot is reused.
  host_picture old = host_picture_create(2, 2, 32);
  host_picture_delete(old);
  host_picture fresh = host_picture_create(2, 2, 32);
  EXPECT_EQ(host_picture_info(old, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(host_picture_info(fresh, nullptr, nullptr, nullptr), 1);
  host_picture_delete(fresh);
  // A selected picture cannot be deleted; a deleted selected brush falls back.
  EXPECT_EQ(host_picture_delete(c.pic), 0);
  host_brush b = host_brush_create(0xFF0000);
  host_select_brush(c.dev, b);
  host_brush_delete(b);
  EXPECT_EQ(host_pat_blt(c.dev, 0, 0, 1, 1, HOST_ROP_PATCOPY), 1);
  EXPECT_EQ(c.at(0, 0), 0xFFFFFFu);
}

TEST(Transfers, ADeletedHandleStaysRefusedWhileOthersComeAndGo) {
  // Drawing code makes and deletes a brush, a pen and a region for nearly
  // every call; an old handle must not come back to life among them.
  host_brush old = host_brush_create(0x123456);
  host_region old_rgn = host_region_create(nullptr);
  host_brush_delete(old);
  host_region_delete(old_rgn);
  for (int i = 0; i < 3000; i++) {
    host_brush b = host_brush_create(host_colour(i));
    host_region r = host_region_create(nullptr);
    ASSERT_EQ(host_brush_colour(old), HOST_COLOUR_INVALID) << i;
    ASSERT_EQ(host_region_box(old_rgn, nullptr), HOST_REGION_ERROR) << i;
    host_brush_delete(b);
    host_region_delete(r);
  }
}

TEST(Pictures, PaletteIndexColoursNameEntriesOfTheSelectedPalette) {
  std::vector<host_colour> entries(300);
  for (size_t i = 0; i < entries.size(); i++) entries[i] = host_colour(i * 0x010203);
  host_palette pal = host_palette_create(entries.data(), int(entries.size()));
  ASSERT_NE(pal, host_palette{});
  canvas c(4, 1);
  c.set(0, 0, host_palette_index(7));  // the default palette: silver
  EXPECT_EQ(c.at(0, 0), 0xC0C0C0u);
  host_palette before = host_select_palette(c.dev, pal, 0);
  c.set(1, 0, host_palette_index(7));
  c.set(2, 0, host_palette_index(299));  // past the first 256 entries
  c.set(3, 0, host_palette_index(300));  // no such entry: black
  EXPECT_EQ(c.at(1, 0), entries[7]);
  EXPECT_EQ(c.at(2, 0), entries[299] & 0xFFFFFF);
  EXPECT_EQ(c.at(3, 0), 0u);
  host_select_palette(c.dev, before, 0);
  host_palette_delete(pal);
}

TEST(Transfers, TwentyFourBitRowsGoBottomUp) {
  // 3 x 2 picture, rows padded to 12 bytes; the first row in memory is the bottom one.
  uint8_t rows[24] = {};
  auto put = [&](int row, int x, uint8_t r, uint8_t g, uint8_t b) {
    rows[row * 12 + x * 3] = b;
    rows[row * 12 + x * 3 + 1] = g;
    rows[row * 12 + x * 3 + 2] = r;
  };
  put(0, 0, 0xFF, 0, 0);
  put(0, 2, 0, 0, 0xFF);
  put(1, 1, 0, 0xFF, 0);
  canvas c(5, 5);
  host_dib info{3, 2, 24};
  ASSERT_EQ(host_set_dib(c.dev, 1, 1, &info, rows, sizeof rows), 1);
  EXPECT_EQ(c.at(1, 2), 0xFF0000u);  // bottom row
  EXPECT_EQ(c.at(3, 2), 0x0000FFu);
  EXPECT_EQ(c.at(2, 1), 0x00FF00u);  // top row
  EXPECT_EQ(c.at(1, 1), 0x000000u);
  // Cut at the picture's left edge: the rows go on from the first column kept.
  ASSERT_EQ(host_set_dib(c.dev, -1, 3, &info, rows, sizeof rows), 1);
  EXPECT_EQ(c.at(0, 3), 0x00FF00u);
  EXPECT_EQ(c.at(1, 4), 0x0000FFu);
  EXPECT_EQ(c.at(0, 4), 0x000000u);
  // Four bytes a pixel, on a one-bit picture too (white for white).
  const uint8_t wide[8] = {0x10, 0x20, 0x30, 0, 0xFF, 0xFF, 0xFF, 0};
  host_dib info32{2, 1, 32};
  ASSERT_EQ(host_set_dib(c.dev, 3, 0, &info32, wide, sizeof wide), 1);
  EXPECT_EQ(c.at(3, 0), 0x302010u);
  EXPECT_EQ(c.at(4, 0), 0xFFFFFFu);
  canvas mono(2, 1, 1);
  ASSERT_EQ(host_set_dib(mono.dev, 0, 0, &info32, wide, sizeof wide), 1);
  EXPECT_EQ(mono.at(0, 0), 0u);
  EXPECT_EQ(mono.at(1, 0), M);
  EXPECT_EQ(host_set_dib(c.dev, 0, 0, &info, rows, sizeof rows - 1), 0);  // rows too short
  host_dib bad{3, 2, 16};
  EXPECT_EQ(host_set_dib(c.dev, 0, 0, &bad, rows, sizeof rows), 0);
}

TEST(Lines, PixelsFollowTheRoundingRuleAndLeaveOutTheLastPoint) {
  canvas c(12, 6);
  c.fill(M);
  host_point pts[2] = {{0, 0}, {9, 3}};
  host_polyline(c.dev, pts, 2);
  // minor offset at t = floor((2 t m + M) / (2 M)) with M = 9, m = 3
  for (int t = 0; t < 9; t++) {
    int y = (2 * t * 3 + 9) / 18;
    EXPECT_EQ(c.at(t, y), 0u) << t;
  }
  EXPECT_EQ(c.at(9, 3), M);  // the end point is left out
  // The one-pixel tail segment draws the end point.
  host_point tail[2] = {{9, 3}, {10, 3}};
  host_polyline(c.dev, tail, 2);
  EXPECT_EQ(c.at(9, 3), 0u);
  // Drawn the other way round it covers the same pixels (without the other end).
  canvas d(12, 6);
  d.fill(M);
  host_point back[2] = {{9, 3}, {0, 0}};
  host_polyline(d.dev, back, 2);
  for (int t = 1; t <= 9; t++) EXPECT_EQ(d.at(t, (2 * t * 3 + 9) / 18), 0u) << t;
  EXPECT_EQ(d.at(0, 0), M);
}

TEST(Lines, EndsAtTheLimitsOfTheCoordinateRangeKeepTheRoundingRule) {
  canvas c(20, 20);
  c.fill(M);
  // Extents of 2^32 - 1: the diagonal crosses the picture on x = y.
  host_point diag[2] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}};
  host_polyline(c.dev, diag, 2);
  // M = 2^32 - 1, m = 2: at x = 0 (t = 2^31) the minor offset is 1, so y = 6.
  host_point flat[2] = {{INT32_MIN, 5}, {INT32_MAX, 7}};
  host_polyline(c.dev, flat, 2);
  for (int x = 0; x < 20; x++)
    for (int y = 0; y < 20; y++) EXPECT_EQ(c.at(x, y), (x == y || y == 6) ? 0u : M) << x << "," << y;
}

TEST(Lines, ExclusiveOrMixDrawnTwiceRestores) {
  canvas c(10, 10);
  c.fill(0x336699);
  host_pen pen = host_pen_create(0xFFFFFF);
  host_select_pen(c.dev, pen);
  EXPECT_EQ(host_set_mix(c.dev, HOST_MIX_XOR), HOST_MIX_COPY);
  host_point pts[3] = {{1, 1}, {8, 5}, {2, 9}};
  host_polyline(c.dev, pts, 3);
  EXPECT_EQ(c.at(1, 1), 0x336699u ^ 0xFFFFFFu);
  host_polyline(c.dev, pts, 3);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 10; x++) ASSERT_EQ(c.at(x, y), 0x336699u);
  host_select_pen(c.dev, host_stock_black_pen());
  host_pen_delete(pen);
}

TEST(Clipping, ARegionLimitsFillsTransfersLinesAndText) {
  host_rect a{2, 2, 4, 4}, b{10, 0, 3, 20};
  host_region clip = host_region_create(&a);
  host_region rb = host_region_create(&b);
  host_region_combine(clip, clip, rb, HOST_RGN_OR);
  auto inside = [&](int x, int y) { return host_region_contains(clip, x, y) != 0; };
  auto check = [&](canvas& c, host_colour drawn, const char* what) {
    bool any = false;
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x++) {
        host_colour v = c.at(x, y);
        if (!inside(x, y)) {
          ASSERT_EQ(v, 0xFFFFFFu) << what << " outside at " << x << "," << y;
        }
        if (v == drawn) any = true;
      }
    EXPECT_TRUE(any) << what << " drew nothing inside";
  };
  {
    canvas c(20, 20);
    c.fill(M);
    host_select_clip(c.dev, clip);
    with_brush br(c.dev, 0xFF0000);
    host_pat_blt(c.dev, 0, 0, 20, 20, HOST_ROP_PATCOPY);
    check(c, 0xFF0000, "fill");
  }
  {
    canvas c(20, 20), src(20, 20);
    c.fill(M);
    src.fill(0x00FF00);
    host_select_clip(c.dev, clip);
    host_bit_blt(c.dev, 0, 0, 20, 20, src.dev, 0, 0, HOST_ROP_SRCCOPY);
    check(c, 0x00FF00, "transfer");
  }
  {
    canvas c(20, 20);
    c.fill(M);
    host_select_clip(c.dev, clip);
    host_point pts[2] = {{0, 0}, {19, 19}};
    host_polyline(c.dev, pts, 2);
    host_point across[2] = {{0, 3}, {19, 3}};
    host_polyline(c.dev, across, 2);
    check(c, 0x000000, "line");
  }
  {
    canvas c(20, 20);
    c.fill(M);
    host_select_clip(c.dev, clip);
    host_font f = host_font_create("Liberation Sans", 18, HOST_WEIGHT_BOLD, 0);
    ASSERT_NE(f, host_font{});
    host_select_font(c.dev, f);
    host_text_out(c.dev, 0, 0, "WWWWW", 5);
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x++)
        if (!inside(x, y)) {
          ASSERT_EQ(c.at(x, y), 0xFFFFFFu) << "text outside at " << x << "," << y;
        }
    bool ink = false;
    for (int y = 0; y < 20; y++)
      for (int x = 10; x < 13; x++) ink = ink || c.at(x, y) != 0xFFFFFFu;
    EXPECT_TRUE(ink) << "text drew nothing inside";
    host_select_font(c.dev, host_stock_default_font());
    host_font_delete(f);
  }
  host_region_delete(clip);
  host_region_delete(rb);
}

TEST(Pictures, OneBitRowsAreWholeSixteenBitWordsMostSignificantBitFirst) {
  // 17 pixels wide: 4 bytes a row; pixel 16 is the top bit of byte 2.
  const uint8_t rows[8] = {0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00};
  host_picture p = host_picture_create_1bit(17, 2, rows, sizeof rows);
  ASSERT_NE(p, host_picture{});
  int stride = 0;
  ASSERT_NE(host_picture_data(p, &stride), nullptr);
  EXPECT_EQ(stride, 4);
  host_device d = host_memory_device(host_device{});
  host_select_picture(d, p);
  EXPECT_EQ(host_get_pixel(d, 0, 0), M);
  EXPECT_EQ(host_get_pixel(d, 15, 0), M);
  EXPECT_EQ(host_get_pixel(d, 1, 0), 0u);
  EXPECT_EQ(host_get_pixel(d, 16, 0), 0u);
  EXPECT_EQ(host_get_pixel(d, 16, 1), M);
  EXPECT_EQ(host_get_pixel(d, 15, 1), 0u);
  int w = 0, h = 0, bits = 0;
  host_picture_info(p, &w, &h, &bits);
  EXPECT_EQ(bits, 1);
  // A picture made to match a device holding a one-bit picture is one-bit too.
  host_picture twin = host_picture_create_compatible(d, 3, 3);
  host_picture_info(twin, &w, &h, &bits);
  EXPECT_EQ(bits, 1);
  host_picture_delete(twin);
  host_delete_device(d);
  host_picture_delete(p);
}

TEST(Pictures, NewPicturesAreBlackEvenInMemoryUsedBefore) {
  // Small pictures come from memory just given back, large ones from fresh
  // pages; either way every pixel starts black (one-bit: every bit 0).
  for (int bits : {32, 1})
    for (int size : {7, 64, 900}) {
      SCOPED_TRACE(testing::Message() << bits << "-bit " << size << " x " << size);
      {
        canvas used(size, size, bits);
        used.fill(0xFFFFFF);
        ASSERT_EQ(used.at(size - 1, size - 1), M);
      }
      canvas c(size, size, bits);
      int stride = 0;
      const auto* bytes = static_cast<const uint8_t*>(host_picture_data(c.pic, &stride));
      ASSERT_NE(bytes, nullptr);
      size_t set = 0;
      for (size_t i = 0; i < size_t(stride) * size_t(size); i++) set += bytes[i] != 0;
      EXPECT_EQ(set, 0u);
      EXPECT_EQ(c.at(size - 1, size - 1), 0u);
      EXPECT_EQ(c.at(size / 2, 0), 0u);
    }
}
