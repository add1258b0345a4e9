// Picture files into Images: kind detection, the GIF, PNG and JPEG readers,
// hooks, and whole-file GIF images.
#include "portable.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fixtures.h"
#include "gif.h"
#include "image_list.h"
#include "image_read.h"
#include "mem.h"
#include "png_read.h"

namespace {

// Every ImagePtr frees its picture through image_free when it goes out of scope, which includes
// the early return that a failed ASSERT makes. A unique_ptr holding null never calls its deleter,
// so a refused read needs no special case.
struct ImageDeleter {
  void operator()(Image *image) const { image_free(image); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// The stream is closed before the picture is handed back, so a test that uses the picture also
// shows that it doesn't depend on the stream. Null means that the read was refused.
ImagePtr read_bytes(const Bytes &bytes, int depth) {
  FILE *f = stream_of(bytes);
  ImagePtr image(image_read_stream(f, depth));
  fclose(f);
  return image;
}

// A failed ASSERT returns from this helper, not from the test that called it, so the caller goes
// on to its next statement. The null and size checks come first because the loops below index both
// pictures by the bounds of `a`.
void expect_same_image(const Image *a, const Image *b) {
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(a->depth, b->depth);
  ASSERT_EQ(a->width, b->width);
  ASSERT_EQ(a->height, b->height);
  ASSERT_EQ(a->palette_count, b->palette_count);
  // A 32-bit picture from the GIF reader has a palette count of 0, and then this loop does
  // nothing.
  for (int i = 0; i < a->palette_count; i++) ASSERT_EQ(a->palette[i], b->palette[i]) << "palette " << i;
  for (int y = 0; y < a->height; y++)
    for (int x = 0; x < a->width; x++) {
      // The depth chooses which row array is read: rows8 holds palette indexes, rows32 holds whole
      // Colours. Equal depths were asserted above, so one test serves both pictures.
      if (a->depth == 8)
        ASSERT_EQ(a->rows8[y][x], b->rows8[y][x]) << "pixel " << x << "," << y;
      else
        ASSERT_EQ(a->rows32[y][x], b->rows32[y][x]) << "pixel " << x << "," << y;
    }
}

// A GIF of one picture: a global table of 16 colours, optional graphic
// control extension with a transparent index, optional further images.
struct GifSpec {
  int width = 13, height = 11;
  bool interlace = false;
  // Minus one leaves the graphic control extension out. 0 can't serve as that mark, because it is
  // a valid index and is itself tested as the transparent one.
  int transparent = -1;
  // Counted beyond the first picture, so 2 gives a file of three.
  int extra_images = 0;
  // Table size and depth belong together: 16 entries need 4 bits. A test that changes one sets the
  // other as well, as with 2 and 1 or 8 and 3.
  int table_size = 16;
  int depth = 4;
};

// The result lies in 0 to 15 for coordinates that aren't negative, so it fits the default table of
// 16. For example (1, 0) gives 5 + 0 + 1 = 6, and (2, 1) gives 10 + 3 + 3 = 16, which wraps to 0.
int gif_pixel(int x, int y) { return (x * 5 + y * 3 + (x ^ y)) % 16; }

// Builds the file as a GifFile structure, lets gif_write put it into a temporary file and returns
// that file's bytes. `pixel` is a plain function pointer, so a lambda passed here can't capture
// anything.
Bytes gif_bytes(const GifSpec &layout, int (*pixel)(int, int) = gif_pixel) {
  GifFile *gif = gif_new();
  // Seven bytes take in the string's closing null as well as its six characters.
  std::memcpy(gif->signature, "GIF89a", 7);
  GifScreen *s = gif->screen;
  s->width = layout.width;
  s->height = layout.height;
  s->has_cmap = 1;
  s->color_res = 8;
  s->cmap_depth = layout.depth;
  s->cmap->length = layout.table_size;
  // The table, the rows and the blocks are hung on the GifFile and never freed one by one here:
  // gif_free below is the one release call. That is why they come from the toolkit allocator and
  // not from new or a vector.
  s->cmap->colours = static_cast<Colour *>(mem_alloc_zero(long(layout.table_size) * 4));
  // The three channels step differently, so a mixed-up channel or entry shows. Entry 3 is (48,
  // 231, 111), the value that the palette test checks by number.
  for (int i = 0; i < layout.table_size; i++) s->cmap->colours[i] = colour_rgb(i * 16, 255 - i * 8, (i * 37) & 255);
  // The extension is added ahead of the image blocks, because in a GIF a graphic control extension
  // applies to what follows it.
  if (layout.transparent >= 0) {
    GifBlock *b = gif_block_new();
    b->intro = '!';
    b->extension = gif_extension_new();
    b->extension->label = 0xF9;
    // By the GIF89a layout these are the flags, with bit 0 saying that a transparent index is
    // given, two bytes of delay, and the index itself.
    const uint8_t gce[4] = {1, 0, 0, uint8_t(layout.transparent)};
    gif_extension_add(b->extension, gce, 4);
    gif_add_block(gif, b);
  }
  // The bound is inclusive, so there is one picture even with extra_images at 0.
  for (int k = 0; k <= layout.extra_images; k++) {
    GifBlock *b = gif_block_new();
    b->intro = ',';
    GifImage *image = gif_image_new();
    image->width = layout.width;
    image->height = layout.height;
    image->interlace = layout.interlace;
    image->rows = static_cast<uint8_t **>(mem_alloc_zero(long(layout.height) * 8));
    for (int y = 0; y < layout.height; y++) {
      image->rows[y] = static_cast<uint8_t *>(mem_alloc_zero(layout.width));
      // Picture k is the first one with k added to each index. Pixel (0, 0) is 0 in the first
      // picture, so it is 1 and 2 in the next two, which lets a test tell which picture it was
      // given.
      for (int x = 0; x < layout.width; x++) image->rows[y][x] = uint8_t((pixel(x, y) + k) % 256);
    }
    b->image = image;
    gif_add_block(gif, b);
  }
  FILE *f = test_tmpfile();
  gif_write(f, gif);
  // The structure can go before the bytes are collected, since bytes_of reads the file and not the
  // structure.
  gif_free(gif);
  Bytes out = bytes_of(f);
  fclose(f);
  return out;
}

// What the hooks saw.
struct Seen {
  std::vector<std::string> messages;
  int failures = 0;
  std::vector<std::vector<int>> rows;  // pass, row, rows_done, row_span
  // Counts calls of on_row from 0, not rows of the picture; the two differ in an interlaced file.
  // Minus one matches no call, so nothing is refused.
  int refuse_at_row = -1;
};

// Works when `user` was set to a Seen before the read began; each hook below goes through it.
Seen *seen_of(ImageReader *r) { return static_cast<Seen *>(r->user); }

// Reads with all three hooks recording into `seen`. The reader starts zeroed, so the hooks and
// options not set here stay null or 0, and the default arguments leave the target palette and the
// wanted colour count unset too.
ImagePtr read_with_hooks(const Bytes &bytes, int depth, Seen *seen, Palette *target = nullptr, int wanted = 0) {
  FILE *f = stream_of(bytes);
  ImageReader reader = {};
  reader.stream = f;
  reader.depth = depth;
  reader.user = seen;
  reader.target_palette = target;
  reader.wanted_colours = wanted;
  // The lambdas capture nothing and reach their record through the reader's `user` pointer
  // instead.
  reader.on_message = [](ImageReader *r, const char *text) { seen_of(r)->messages.push_back(text); };
  reader.on_failure = [](ImageReader *r) { seen_of(r)->failures++; };
  reader.on_row = [](ImageReader *r) {
    Seen *s = seen_of(r);
    // The row is recorded before the answer is worked out, so the refused call is in the list too.
    // With refuse_at_row = 3 the fourth call finds a size of 4, 4 - 1 equals 3, and the hook
    // returns 0 to stop the read. Any other call returns 1.
    s->rows.push_back({r->pass, r->row, r->rows_done, r->row_span});
    return int(s->refuse_at_row != int(s->rows.size()) - 1);
  };
  ImagePtr image(image_reader_read(&reader));
  // The reader was given a stream: it must still be open and usable.
  EXPECT_NE(ftell(f), -1L);
  fclose(f);
  return image;
}

}  // namespace

// Kinds are 1 for PNG, 2 for JPEG and 3 for GIF, with -1 for anything else. The last two cases
// match a real signature except in the third byte, and two others have fewer than three bytes to
// look at.
TEST(ImageKind, FirstThreeBytesDecideAndThePositionStays) {
  struct Case {
    Bytes bytes;
    int kind;
  } cases[] = {
      {{0x89, 0x50, 0x4E, 0x47}, 1}, {{0xFF, 0xD8, 0xFF}, 2},   {{'G', 'I', 'F', '8'}, 3},
      {{'G', 'I'}, -1},              {{}, -1},                   {{'B', 'M', 0, 0}, -1},
      {{0xFF, 0xD8, 0xFE}, -1},      {{0x89, 0x50, 0x4F}, -1},
  };
  for (const Case &c : cases) {
    FILE *f = stream_of(c.bytes);
    EXPECT_EQ(image_file_kind(f), c.kind);
    // Checked before the read that follows, because that read starts from wherever the kind check
    // left the stream.
    EXPECT_EQ(ftell(f), 0L);
    ImagePtr image(image_read_stream(f, 8));
    // Even the three recognised signatures give no picture here, as no usable file follows them.
    EXPECT_EQ(image, nullptr);
    fclose(f);
  }
  EXPECT_EQ(image_read_file("no-such-picture.gif", 8), nullptr);
}

TEST(GifReader, PixelsAndPaletteAtBothDepths) {
  GifSpec layout;
  Bytes bytes = gif_bytes(layout);
  ImagePtr i8 = read_bytes(bytes, 8);
  ImagePtr i32 = read_bytes(bytes, 32);
  ASSERT_NE(i8, nullptr);
  ASSERT_NE(i32, nullptr);
  EXPECT_EQ(i8->depth, 8);
  EXPECT_EQ(i32->depth, 32);
  ASSERT_EQ(i8->palette_count, 16);
  // Entry 3 of the table that gif_bytes makes: 3 * 16 = 48, 255 - 3 * 8 = 231 and 3 * 37 = 111.
  EXPECT_EQ(i8->palette[3], colour_rgb(48, 231, 111));
  EXPECT_EQ(i32->palette_count, 0);
  for (int y = 0; y < layout.height; y++)
    for (int x = 0; x < layout.width; x++) {
      ASSERT_EQ(i8->rows8[y][x], gif_pixel(x, y));
      // The 8-bit palette serves as the reference for the 32-bit pixels, so the two depths are
      // checked against each other as well as against the generator.
      ASSERT_EQ(i32->rows32[y][x], i8->palette[gif_pixel(x, y)]);
    }
}

TEST(GifReader, InterlacedAndPlainGiveTheSameImage) {
  for (int depth : {8, 32}) {
    // The heights empty or fill the four interlace passes, which start at rows 0, 4, 2 and 1.
    // Height 1 has the first pass alone, height 2 skips the second and third, 5 is enough for all
    // four, and 17 puts three rows (0, 8, 16) into the first.
    for (int height : {1, 2, 5, 10, 17}) {
      GifSpec plain, laced;
      plain.height = laced.height = height;
      laced.interlace = true;
      ImagePtr a = read_bytes(gif_bytes(plain), depth);
      ImagePtr b = read_bytes(gif_bytes(laced), depth);
      SCOPED_TRACE(testing::Message() << "depth " << depth << " height " << height);
      expect_same_image(a.get(), b.get());
    }
  }
}

TEST(GifReader, GraphicControlTransparencyAtBothDepths) {
  GifSpec layout;
  // Taking the index from a pixel ensures that the picture uses it. Here it is 0, so this also
  // covers a transparent first entry.
  const int t = gif_pixel(2, 1);
  layout.transparent = t;
  Bytes bytes = gif_bytes(layout);
  ImagePtr i8 = read_bytes(bytes, 8);
  ASSERT_NE(i8, nullptr);
  // A Colour carries transparency, not alpha: 255 is fully transparent and 0 is opaque.
  EXPECT_EQ(colour_t(i8->palette[t]), 255);
  EXPECT_EQ(colour_t(i8->palette[(t + 1) % 16]), 0);
  ImagePtr i32 = read_bytes(bytes, 32);
  ASSERT_NE(i32, nullptr);
  int transparent = 0;
  for (int y = 0; y < layout.height; y++)
    for (int x = 0; x < layout.width; x++) {
      int want = gif_pixel(x, y) == t ? 255 : 0;
      EXPECT_EQ(colour_t(i32->rows32[y][x]), want);
      transparent += want != 0;
    }
  // Guards the loop above against passing with no transparent pixel in the picture at all.
  EXPECT_GT(transparent, 0);
  // An index beyond the table is ignored.
  layout.transparent = 200;
  // Index 200 still fits the extension's single byte but lies far past the 16 entries, so no
  // colour may turn transparent.
  ImagePtr none = read_bytes(gif_bytes(layout), 8);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(image_has_transparency(none.get()), 0);
}

TEST(GifReader, FirstImageOnlyAndFailureMessages) {
  GifSpec layout;
  layout.extra_images = 2;
  ImagePtr first = read_bytes(gif_bytes(layout), 8);
  ASSERT_NE(first, nullptr);
  // The pixel is 6 in the first picture and would be 7 or 8 in the other two, so this tells them
  // apart.
  EXPECT_EQ(first->rows8[0][1], gif_pixel(1, 0));

  // The first two cases hold a valid header for a 1 x 1 screen without a colour table, one ending
  // in the trailer byte and one simply running out. Both must give the same message.
  struct Case {
    Bytes bytes;
    const char *message;
  } cases[] = {
      {{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}, "No GIF image block found."},
      {{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "No GIF image block found."},
      {{'G', 'I', 'X', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "The file is not GIF."},
  };
  for (const Case &c : cases) {
    FILE *f = stream_of(c.bytes);
    Seen seen;
    ImageReader reader = {};
    reader.stream = f;
    reader.depth = 8;
    reader.user = &seen;
    reader.on_message = [](ImageReader *r, const char *text) { seen_of(r)->messages.push_back(text); };
    reader.on_failure = [](ImageReader *r) { seen_of(r)->failures++; };
    // image_read_gif is called directly, so the bad signature of the third case meets the GIF
    // reader's own check and not the kind detection that image_read_stream needs.
    EXPECT_EQ(image_read_gif(&reader), -1);
    EXPECT_EQ(reader.status, -1);
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0], c.message);
    EXPECT_EQ(seen.failures, 1);
    fclose(f);
  }
  // No stream and no hooks are set here, so the failure must be reported by the return value
  // without calling a null hook.
  ImageReader closed = {};
  closed.depth = 8;
  EXPECT_EQ(image_read_gif(&closed), -1);
}

// Each expected entry is pass, row, rows_done and row_span, in the order the file stores the rows.
// rows_done is row + row_span and isn't held to the height: row 8 of the first pass gives 16 in a
// picture of 10 rows. The ten entries cover each row once.
TEST(GifReader, ProgressFieldsOfInterlacedPasses) {
  GifSpec layout;
  layout.height = 10;
  layout.interlace = true;
  Seen seen;
  ImagePtr image = read_with_hooks(gif_bytes(layout), 8, &seen);
  ASSERT_NE(image, nullptr);
  std::vector<std::vector<int>> want = {{1, 0, 8, 8}, {1, 8, 16, 8}, {2, 4, 8, 4}, {3, 2, 4, 2}, {3, 6, 8, 2},
                                        {4, 1, 2, 1}, {4, 3, 4, 1},  {4, 5, 6, 1}, {4, 7, 8, 1}, {4, 9, 10, 1}};
  EXPECT_EQ(seen.rows, want);
  // A hook that refuses ends the read without a message.
  Seen refusing;
  refusing.refuse_at_row = 3;
  ImagePtr none = read_with_hooks(gif_bytes(layout), 32, &refusing);
  EXPECT_EQ(none, nullptr);
  // Calls 0 to 3 were made and the last one refused, so no row may be reported after a refusal.
  EXPECT_EQ(refusing.rows.size(), 4u);
  EXPECT_TRUE(refusing.messages.empty());
  EXPECT_EQ(refusing.failures, 1);
}

// Works out the expected index for each pixel on its own: the plain read gives the pixel's true
// colour, and palette_nearest finds its place among the three targets.
TEST(GifReader, TargetPaletteMapsByNearestColour) {
  GifSpec layout;
  Colour targets[3] = {colour_rgb(0, 0, 0), colour_rgb(255, 255, 255), colour_rgb(0, 255, 0)};
  Palette *target = palette_create(3, targets);
  Seen seen;
  Bytes bytes = gif_bytes(layout);
  ImagePtr image = read_with_hooks(bytes, 8, &seen, target);
  ImagePtr plain = read_bytes(bytes, 8);
  ASSERT_NE(image, nullptr);
  // The picture takes on the target's three entries in place of the file's sixteen.
  ASSERT_EQ(image->palette_count, 3);
  for (int y = 0; y < layout.height; y++)
    for (int x = 0; x < layout.width; x++) {
      uint8_t want;
      Colour c = plain->palette[plain->rows8[y][x]];
      palette_nearest(target, &want, 1, &c);
      ASSERT_EQ(image->rows8[y][x], want);
    }
  // The target is still the test's to free after the read, and it goes before `image` does, so the
  // picture must not depend on it.
  palette_free(target);
}

TEST(GifReader, IndexesPastTheTableAndHostileSizes) {
  // A two-entry table with pixels up to 7: the palette grows with black and
  // 32-bit pixels come out opaque black.
  GifSpec layout;
  layout.table_size = 2;
  layout.depth = 1;
  // This first write is there to get a well-formed file with the right table. Its raster is not
  // relied on, since a depth of 1 is too small for values up to 7.
  Bytes bytes = gif_bytes(layout, [](int x, int) { return x % 8; });
  // The writer codes with the table depth; patch in a code size of 3 by
  // writing the raster again at depth 3.
  GifFile *gif = gif_new();
  FILE *f = stream_of(bytes);
  gif_read(f, gif);
  fclose(f);
  // The pixels are set again in the structure just read, so that the second write starts from
  // known values.
  for (int y = 0; y < layout.height; y++)
    for (int x = 0; x < layout.width; x++) gif->blocks[0]->image->rows[y][x] = uint8_t(x % 8);
  // Depth 3 makes the written table 8 entries of 3 bytes, 24 in all, which is what the cut below
  // counts on.
  gif->screen->cmap_depth = 3;
  FILE *out = test_tmpfile();
  gif_write(out, gif);
  Bytes wide = bytes_of(out);
  fclose(out);
  gif_free(gif);
  // Put the table size back to 2 entries (flags byte 0xF0 | 0) and drop the
  // padding the writer added.
  wide[10] = uint8_t((wide[10] & 0xF8) | 0);
  // The table starts at byte 13, after 6 bytes of signature and 7 of screen description. Two
  // entries take 6 bytes, so the 18 bytes from 19 up to 37 go. The flags and the table length must
  // change together, or the reader would take table bytes for blocks.
  wide.erase(wide.begin() + 13 + 6, wide.begin() + 13 + 24);
  ImagePtr i8 = read_bytes(wide, 8);
  ASSERT_NE(i8, nullptr);
  // The largest pixel is 7, so the palette must reach index 7 and has 8 entries, although the
  // file's table has 2.
  ASSERT_EQ(i8->palette_count, 8);
  EXPECT_EQ(i8->rows8[0][7], 7);
  EXPECT_EQ(i8->palette[7], colour_rgb(0, 0, 0));
  ImagePtr i32 = read_bytes(wide, 32);
  ASSERT_NE(i32, nullptr);
  EXPECT_EQ(i32->rows32[0][5], colour_rgb(0, 0, 0));

  // Zero and enormous sizes are refused; truncations give a picture or none.
  Bytes header = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0};
  // Each set is a width and a height, low byte first: width 0, height 0, and 65535 x 65535. The
  // header above stops just after the image's left and top fields, so these four bytes land where
  // the size belongs.
  for (auto size : {std::vector<uint8_t>{0, 0, 5, 0}, {5, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xFF}}) {
    Bytes b = header;
    b.insert(b.end(), size.begin(), size.end());
    // The rest of a small image block: flags, code size, one data block of two bytes with its
    // terminator, and the trailer. With the remainder of the block in place, the size is what sets
    // these files apart.
    b.insert(b.end(), {0, 2, 2, 0x4C, 0x01, 0, ';'});
    EXPECT_EQ(read_bytes(b, 8), nullptr);
  }
  Bytes good = gif_bytes(GifSpec{});
  // Tries each length from an empty file to one byte short. Whether a picture comes back depends
  // on where the cut falls, so the test checks the width if there is one and otherwise just that
  // the read returns.
  for (size_t cut = 0; cut < good.size(); cut++) {
    ImagePtr part = read_bytes(Bytes(good.begin(), good.begin() + long(cut)), 32);
    if (part) {
      EXPECT_EQ(part->width, 13);
    }
  }
}

TEST(GifWholeFile, FirstImageAndImageList) {
  GifSpec layout;
  layout.extra_images = 2;
  layout.transparent = 4;
  Bytes bytes = gif_bytes(layout);
  FILE *f = fopen("three.gif", "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  ImagePtr first(gif_file_first_image("three.gif"));
  ASSERT_NE(first, nullptr);
  // The temporary ImagePtr lives until the end of the whole statement, so the raw pointer stays
  // valid during the comparison.
  expect_same_image(first.get(), read_bytes(bytes, 8).get());
  ImageList *list = gif_file_images("three.gif");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 3);
  for (int k = 0; k < 3; k++) {
    // gif_pixel(0, 0) is 0, so the three pictures must show 0, 1 and 2 here, which proves both
    // their number and their order.
    EXPECT_EQ(list->images[k]->rows8[0][0], (gif_pixel(0, 0) + k) % 256);
    // The extension before the first image stays in force for all three.
    EXPECT_EQ(colour_t(list->images[k]->palette[4]), 255);
  }
  image_list_free(list);
  EXPECT_EQ(gif_file_first_image("no-such.gif"), nullptr);
  EXPECT_EQ(gif_file_images("no-such.gif"), nullptr);
}

namespace {

// For the functions that take a path. The file must be closed before anyone opens it by name,
// since fclose is what flushes the buffered bytes. It lands in the current directory and replaces
// an earlier file of that name.
void put_bytes(const char *path, const Bytes &bytes) {
  FILE *f = fopen(path, "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// A GIF whose global table has `entries` colours (2 or 4) and whose pixels
// run from 0 to max_pixel along each row: written at depth 3, then the table
// cut down to its first entries.
Bytes gif_past_the_table(int entries, int max_pixel, const char *path) {
  // Depth 3 lets the raster carry values up to 7. The table can be shortened afterwards because
  // its length is stored apart from the raster's code size.
  GifSpec layout;
  layout.table_size = 8;
  layout.depth = 3;
  Bytes bytes = gif_bytes(layout, [](int, int) { return 0; });
  GifFile *gif = gif_new();
  FILE *f = stream_of(bytes);
  gif_read(f, gif);
  fclose(f);
  // Rows are 13 pixels wide and max_pixel is at most 7 in the tests, so each row runs through all
  // the values from 0 to max_pixel, and pixel x equals x for the first max_pixel + 1 columns.
  for (int y = 0; y < layout.height; y++)
    for (int x = 0; x < layout.width; x++) gif->blocks[0]->image->rows[y][x] = uint8_t(x % (max_pixel + 1));
  FILE *out = test_tmpfile();
  gif_write(out, gif);
  Bytes wide = bytes_of(out);
  fclose(out);
  gif_free(gif);
  // The low three bits n of this flags byte stand for 2^(n + 1) entries: 0 means 2 and 1 means 4.
  // Those are the two values of `entries` this handles.
  wide[10] = uint8_t((wide[10] & 0xF8) | (entries == 2 ? 0 : 1));
  // Keeps 3 bytes for each remaining entry out of the 24 written: 2 entries drop 18 bytes, 4
  // entries drop 12.
  wide.erase(wide.begin() + 13 + 3 * entries, wide.begin() + 13 + 24);
  put_bytes(path, wide);
  // The same bytes go to the file and to the caller, so the stream reader and the whole-file
  // functions can be compared on one input.
  return wide;
}

}  // namespace

// Pixel values at or past the end of the colour table: the palette grows to
// hold the largest, with black entries, both when the reader reads the file
// and when a whole file's images are made; the table's own colours stay.
TEST(GifReader, PixelsAtAndPastTheEndOfTheTable) {
  // palette_count is the larger of `entries` and max_pixel + 1. With 2 entries and pixels up to 1
  // it stays 2; pixels up to 2 are the first past the end and make it 3; 4 entries with pixels up
  // to 7 make it 8.
  struct Case {
    int entries, max_pixel, palette_count;
  } cases[] = {{2, 1, 2}, {2, 2, 3}, {4, 4, 5}, {4, 7, 8}, {2, 7, 8}};
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.entries << " colours, pixels up to " << k.max_pixel);
    Bytes bytes = gif_past_the_table(k.entries, k.max_pixel, "past.gif");
    ImagePtr read = read_bytes(bytes, 8);
    ImagePtr whole(gif_file_first_image("past.gif"));
    for (Image *i8 : {read.get(), whole.get()}) {
      ASSERT_NE(i8, nullptr);
      ASSERT_EQ(i8->palette_count, k.palette_count);
      // Setting the low byte to 0xFF on both sides keeps it out of the comparison; the rest of the
      // Colour must match the table exactly.
      for (int i = 0; i < k.entries; i++)
        EXPECT_EQ(i8->palette[i] | 0xFF, colour_rgb(i * 16, 255 - i * 8, (i * 37) & 255) | 0xFF) << i;
      for (int i = k.entries; i < k.palette_count; i++) EXPECT_EQ(i8->palette[i], colour_rgb(0, 0, 0)) << i;
      EXPECT_EQ(i8->rows8[0][k.max_pixel], k.max_pixel);
    }
    ImagePtr i32 = read_bytes(bytes, 32);
    ASSERT_NE(i32, nullptr);
    const int m = k.max_pixel;
    // Column m holds index m. For 2 entries and m = 1 that is still the table's colour (16, 247,
    // 37), and for m = 2 it is already the added black.
    EXPECT_EQ(i32->rows32[0][m], m < k.entries ? colour_rgb(m * 16, 255 - m * 8, (m * 37) & 255) : colour_rgb(0, 0, 0));
  }
  // The transparent index of a whole file's image, the first entry too.
  for (int t : {0, 15}) {
    GifSpec layout;
    layout.transparent = t;
    put_bytes("transparent.gif", gif_bytes(layout));
    ImagePtr first(gif_file_first_image("transparent.gif"));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < first->palette_count; i++)
      EXPECT_EQ(colour_t(first->palette[i]), i == t ? 255 : 0) << t << ": " << i;
  }
}

// ---- PNG ----

namespace {

// Wraps at 256 in each channel. Pixel (5, 3) is (200, 90, 160), which the depth 32 test uses.
std::vector<int> rgb_sample(int x, int y) { return {(x * 40) & 255, (y * 30) & 255, ((x + y) * 20) & 255}; }

}  // namespace

TEST(PngReader, InterlacedAndPlainGiveTheSameImage) {
  struct Case {
    int colour_type, bit_depth;
  } cases[] = {{PNG_COLOR_TYPE_RGB, 8},        {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {PNG_COLOR_TYPE_GRAY, 8},
               {PNG_COLOR_TYPE_GRAY, 1},       {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {PNG_COLOR_TYPE_PALETTE, 4},
               {PNG_COLOR_TYPE_RGB_ALPHA, 16}};
  for (const Case &c : cases) {
    PngLayout layout;
    // 19 x 13 is no multiple of the 8 x 8 tile that PNG interlacing works on, so there are partly
    // filled tiles at the right and bottom edges.
    layout.width = 19;
    layout.height = 13;
    layout.colour_type = c.colour_type;
    layout.bit_depth = c.bit_depth;
    if (c.colour_type == PNG_COLOR_TYPE_PALETTE)
      for (int i = 0; i < 16; i++) layout.palette.push_back(png_color{png_byte(i * 16), png_byte(255 - i * 16), 77});
    int top = (1 << c.bit_depth) - 1;
    auto sample = [&](int x, int y) {
      std::vector<int> s;
      // The remainder keeps each sample within the bit depth: 0 or 1 for one bit, and 0 to 15 for
      // the four-bit palette, which has exactly 16 entries. The channels are shifted by 5 so that
      // they differ.
      for (int k = 0; k < png_channels(c.colour_type); k++) s.push_back((x * 7 + y * 11 + k * 5) % (top + 1));
      return s;
    };
    Bytes plain = png_bytes(layout, sample);
    layout.interlace = true;
    Bytes laced = png_bytes(layout, sample);
    for (int depth : {8, 32}) {
      SCOPED_TRACE(testing::Message() << "type " << c.colour_type << " bits " << c.bit_depth << " depth " << depth);
      ImagePtr a = read_bytes(plain, depth);
      ImagePtr b = read_bytes(laced, depth);
      expect_same_image(a.get(), b.get());
    }
  }
}

TEST(PngReader, ColoursAtDepth32) {
  PngLayout layout;
  ImagePtr rgb = read_bytes(png_bytes(layout, rgb_sample), 32);
  ASSERT_NE(rgb, nullptr);
  // Pixel (5, 3) of rgb_sample: 5 * 40 = 200, 3 * 30 = 90 and 8 * 20 = 160.
  EXPECT_EQ(rgb->rows32[3][5], colour_rgb(200, 90, 160));
  // 16 bits a channel arrive as their high bytes; alpha becomes transparency.
  layout.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  layout.bit_depth = 16;
  ImagePtr wide = read_bytes(png_bytes(layout, [](int, int) { return std::vector<int>{0x1234, 0xABCD, 0xFF00, 0x4000}; }), 32);
  ASSERT_NE(wide, nullptr);
  // Of each 16-bit sample the high byte stays, so 0x1234 becomes 0x12. The alpha 0x4000 becomes
  // 0x40, and its transparency is 255 - 0x40 = 191.
  EXPECT_EQ(wide->rows32[0][0], colour_trgb(255 - 0x40, 0x12, 0xAB, 0xFF));
  // Grey becomes grey Colours.
  layout.colour_type = PNG_COLOR_TYPE_GRAY;
  layout.bit_depth = 2;
  ImagePtr grey = read_bytes(png_bytes(layout, [](int x, int) { return std::vector<int>{x % 4}; }), 32);
  ASSERT_NE(grey, nullptr);
  // Two bits give four levels spread over 0 to 255 in steps of 85, so level 2 is 170.
  EXPECT_EQ(grey->rows32[0][2], colour_rgb(170, 170, 170));
}

TEST(PngReader, PaletteWithTransparencyChunk) {
  PngLayout layout;
  layout.colour_type = PNG_COLOR_TYPE_PALETTE;
  layout.palette = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}};
  // One alpha for each palette entry. As transparency they become 255 - 0 = 255, 255 - 255 = 0 and
  // 255 - 128 = 127.
  layout.trns = {0, 255, 128};
  Bytes bytes = png_bytes(layout, [](int x, int) { return std::vector<int>{x % 3}; });
  ImagePtr i32 = read_bytes(bytes, 32);
  ASSERT_NE(i32, nullptr);
  EXPECT_EQ(i32->rows32[0][0], colour_trgb(255, 10, 20, 30));
  EXPECT_EQ(i32->rows32[0][1], colour_rgb(200, 100, 50));
  EXPECT_EQ(i32->rows32[0][2], colour_trgb(127, 0, 255, 0));
  ImagePtr i8 = read_bytes(bytes, 8);
  ASSERT_NE(i8, nullptr);
  ASSERT_EQ(i8->palette_count, 3);
  // At depth 8 the file's own palette and indexes are kept and the alphas are dropped. Entry 0 is
  // opaque here, though the same entry is fully transparent at depth 32.
  EXPECT_EQ(i8->palette[0], colour_rgb(10, 20, 30));
  EXPECT_EQ(i8->palette[2], colour_rgb(0, 255, 0));
  EXPECT_EQ(image_has_transparency(i8.get()), 0);
  for (int x = 0; x < 8; x++) EXPECT_EQ(i8->rows8[0][x], x % 3);
}

TEST(PngReader, BuiltPalettesAtDepth8) {
  {
    SCOPED_TRACE("1-bit grey: black and white");
    PngLayout layout;
    layout.colour_type = PNG_COLOR_TYPE_GRAY;
    layout.bit_depth = 1;
    ImagePtr image = read_bytes(png_bytes(layout, [](int x, int y) { return std::vector<int>{(x + y) & 1}; }), 8);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->palette_count, 2);
    EXPECT_EQ(image->palette[0], colour_rgb(0, 0, 0));
    EXPECT_EQ(image->palette[1], colour_rgb(255, 255, 255));
    EXPECT_EQ(image->rows8[0][1], 1);
    EXPECT_EQ(image->rows8[1][1], 0);
  }
  {
    SCOPED_TRACE("RGBA: cube, greys, transparent 255");
    PngLayout layout;
    layout.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    // One pixel for each way through the conversion: two cube corners and white, a mostly
    // transparent one, a grey for the ramp, and a colour that lies exactly on the cube's steps of
    // 51.
    const std::vector<int> px[6] = {{255, 0, 0, 255},     {10, 10, 10, 20},   {0, 0, 0, 255},
                                    {255, 255, 255, 255}, {128, 128, 128, 255}, {0, 51, 255, 128}};
    ImagePtr image = read_bytes(png_bytes(layout, [&](int x, int) { return px[x % 6]; }), 8);
    ASSERT_NE(image, nullptr);
    // The 256 entries are 6 * 6 * 6 = 216 for the cube, then 39 greys at 216 to 254, then the
    // transparent entry at 255. The greys leave out black and white, which the cube already holds:
    // they run from 6 to 248.
    ASSERT_EQ(image->palette_count, 256);
    EXPECT_EQ(image->palette[215], colour_rgb(255, 255, 255));
    EXPECT_EQ(image->palette[216], colour_rgb(6, 6, 6));
    EXPECT_EQ(image->palette[254], colour_rgb(248, 248, 248));
    EXPECT_EQ(image->palette[255], colour_trgb(255, 255, 255, 255));
    // The cube index is red * 36 + green * 6 + blue with each channel from 0 to 5, so full red is
    // 5 * 36 = 180.
    EXPECT_EQ(image->rows8[0][0], 180);  // red
    EXPECT_EQ(image->rows8[0][1], 255);  // alpha 20: more than half transparent
    EXPECT_EQ(image->rows8[0][2], 0);    // black
    EXPECT_EQ(image->rows8[0][3], 215);  // white
    EXPECT_EQ(image->palette[image->rows8[0][4]], colour_rgb(127, 127, 127));
    EXPECT_EQ(image->rows8[0][5], 0 * 36 + 1 * 6 + 5);  // alpha 128: opaque enough
  }
  {
    SCOPED_TRACE("grey with alpha: ramp with transparent entry; wanted colours lower the ramp");
    PngLayout layout;
    layout.colour_type = PNG_COLOR_TYPE_GRAY_ALPHA;
    Bytes bytes = png_bytes(layout, [](int x, int) { return std::vector<int>{x * 36, x < 4 ? 255 : 0}; });
    Seen seen;
    // Six wanted colours become five greys at 0 to 4 and the transparent entry at 5.
    ImagePtr image = read_with_hooks(bytes, 8, &seen, nullptr, 6);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->palette_count, 6);
    EXPECT_EQ(image->palette[4], colour_rgb(255, 255, 255));
    EXPECT_EQ(image->palette[5], colour_trgb(255, 255, 255, 255));
    EXPECT_EQ(image->rows8[0][0], 0);
    // Grey 108 goes to 4 * 108 / 255 = 432 / 255, which integer division makes 1. The 4 is the
    // index of white on a ramp of five.
    EXPECT_EQ(image->rows8[0][3], 4 * 108 / 255);
    EXPECT_EQ(image->rows8[0][4], 5);
  }
}

TEST(PngReader, PaletteBuilders) {
  EXPECT_EQ(grey_levels_for_depth(1), 2);
  EXPECT_EQ(grey_levels_for_depth(2), 4);
  EXPECT_EQ(grey_levels_for_depth(4), 16);
  EXPECT_EQ(grey_levels_for_depth(8), 256);
  // Sixteen bits give no more levels than eight do, because an index is one byte.
  EXPECT_EQ(grey_levels_for_depth(16), 256);
  PngRowInfo info = {};
  // The builders fill in `info` besides returning the palette, and the palette is the caller's to
  // free. Four levels without a transparent entry lie 255 / 3 = 85 apart.
  Palette *ramp = palette_grey_ramp(4, 0, &info);
  ASSERT_EQ(ramp->count, 4);
  EXPECT_EQ(ramp->colours[1], colour_rgb(85, 85, 85));
  EXPECT_EQ(ramp->colours[3], colour_rgb(255, 255, 255));
  EXPECT_EQ(info.white_index, 3);
  EXPECT_EQ(info.has_transparent, 0);
  palette_free(ramp);
  Palette *cube = palette_colour_cube(256, 1, &info);
  ASSERT_EQ(cube->count, 256);
  EXPECT_EQ(info.cube_side, 6);
  EXPECT_EQ(info.grey_count, 39);
  EXPECT_EQ(info.transparent_index, 255);
  // Index 51 stands for red 1, green 2 and blue 3. Each step of a side of 6 is 255 / 5 = 51, which
  // gives (51, 102, 153).
  EXPECT_EQ(cube->colours[(1 * 6 + 2) * 6 + 3], colour_rgb(51, 102, 153));
  palette_free(cube);
  Palette *small = palette_colour_cube(16, 0, &info);
  EXPECT_EQ(small->count, 16);
  // A side of 2 takes 8 entries and a side of 3 would take 27, more than the 16 there are. The 8
  // left over become greys.
  EXPECT_EQ(info.cube_side, 2);
  EXPECT_EQ(info.grey_count, 8);
  palette_free(small);
}

TEST(PngReader, CubeGreysGoToTheNearestLevel) {
  // Every grey lands on the nearest of black, the ramp and white, so a grey
  // that is a palette entry maps to that entry.
  for (int a : {256, 200, 64, 27}) {
    SCOPED_TRACE(testing::Message() << a << " colours");
    PngRowInfo info = {};
    // The row converters take the number of pixels from `info`, so it must match the 256 pixels
    // that the buffers below hold.
    info.width = 256;
    Palette *cube = palette_colour_cube(a, 1, &info);
    uint8_t rgb[256 * 3], rgba[256 * 4], out[256], out_a[256];
    for (int v = 0; v < 256; v++) {
      rgb[3 * v] = rgb[3 * v + 1] = rgb[3 * v + 2] = uint8_t(v);
      rgba[4 * v] = rgba[4 * v + 1] = rgba[4 * v + 2] = uint8_t(v);
      // Zero in the fourth byte means opaque here: the converter takes transparency, not PNG's
      // alpha. That is why the results must equal those of the row without the fourth channel.
      rgba[4 * v + 3] = 0;
    }
    row_rgb_cube(&info, rgb, out);
    row_rgba_cube(&info, rgba, out_a);
    for (int v = 0; v < 256; v++) {
      int best = 255;
      // Room for black and white plus up to 256 greys. Black and white come from the cube and not
      // from the ramp, so they are put in by hand.
      int levels[258] = {0, 255};
      int count = 2;
      for (int m = 0; m < info.grey_count; m++) levels[count++] = colour_r(cube->colours[info.grey_base + m]);
      for (int k = 0; k < count; k++) best = std::abs(levels[k] - v) < best ? std::abs(levels[k] - v) : best;
      // Compares distances and not indexes, since a grey halfway between two levels may go to
      // either one.
      ASSERT_EQ(std::abs(colour_r(cube->colours[out[v]]) - v), best) << "grey " << v;
      ASSERT_EQ(out_a[v], out[v]) << "grey " << v;
    }
    palette_free(cube);
  }
}

TEST(PngReader, GammaFromTheEnvironment) {
  PngLayout layout;
  layout.colour_type = PNG_COLOR_TYPE_GRAY;
  auto grey = [](int, int) { return std::vector<int>{128}; };
  // A value left in the environment by whoever runs the tests would change the expected numbers.
  test_unsetenv("SCREEN_GAMMA");
  // No gAMA chunk: from 0.45455 to 2.2, which leaves the values alone.
  ImagePtr plain = read_bytes(png_bytes(layout, grey), 32);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(colour_r(plain->rows32[0][0]), 128);
  // A linear file shown on a 2.2 screen brightens.
  layout.gamma = 1.0;
  Bytes linear = png_bytes(layout, grey);
  ImagePtr bright = read_bytes(linear, 32);
  ASSERT_NE(bright, nullptr);
  // 255 * (128 / 255)^(1 / 2.2) is about 186.
  EXPECT_NEAR(colour_r(bright->rows32[0][0]), 186, 1);
  test_setenv("SCREEN_GAMMA", "1.0");
  ImagePtr same = read_bytes(linear, 32);
  // Unset before the ASSERT, which could leave the test early and pass the setting on to the tests
  // after it.
  test_unsetenv("SCREEN_GAMMA");
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(colour_r(same->rows32[0][0]), 128);
  // An sRGB chunk asks for no correction at all.
  layout.gamma = 0;
  layout.srgb = true;
  ImagePtr srgb = read_bytes(png_bytes(layout, grey), 32);
  ASSERT_NE(srgb, nullptr);
  EXPECT_EQ(colour_r(srgb->rows32[0][0]), 128);
}

TEST(PngReader, BrokenFilesFailCleanly) {
  PngLayout layout;
  layout.width = 40;
  layout.height = 30;
  Bytes good = png_bytes(layout, rgb_sample);
  // The cuts fall inside the 8-byte signature, right after it, inside the header chunk, just
  // beyond it and in the middle. The last chunk is 12 bytes long, so the last two cuts take one
  // byte off the chunk before it and one byte off its own end. Even there, with the pixels
  // complete, no picture may come back.
  for (size_t cut : {size_t(3), size_t(8), size_t(20), size_t(40), good.size() / 2, good.size() - 13, good.size() - 1}) {
    Seen seen;
    ImagePtr image = read_with_hooks(Bytes(good.begin(), good.begin() + long(cut)), 32, &seen);
    EXPECT_EQ(image, nullptr) << "cut at " << cut;
  }
  Bytes flipped = good;
  flipped[good.size() / 2] ^= 0x55;
  Seen seen;
  EXPECT_EQ(read_with_hooks(flipped, 8, &seen), nullptr);
  // One failure, not one for each stage that the error passes through.
  EXPECT_EQ(seen.failures, 1);
  // An IHDR of 2^30 x 1 pixels is refused by size before any row is made.
  Bytes huge = good;
  huge[16] = 0x40;
  huge[17] = huge[18] = huge[19] = 0;
  huge[20] = huge[21] = huge[22] = 0;
  huge[23] = 1;
  EXPECT_EQ(read_bytes(huge, 32), nullptr);
}

// libpng's warnings and errors are the reader's results, never text on stderr.
TEST(PngReader, LibpngSaysNothingOnStderr) {
  PngLayout layout;
  layout.width = 16;
  layout.height = 4;
  // Makes the writer put in the sRGB chunk that is duplicated below.
  layout.srgb = true;
  Bytes good = png_bytes(layout, rgb_sample);
  const std::string name = "sRGB";
  auto at = std::search(good.begin(), good.end(), name.begin(), name.end());
  ASSERT_NE(at, good.end());
  Bytes twice(good.begin(), at + 9);  // length, name, one byte, CRC
  // `at` points to the chunk's name, so the whole chunk starts 4 bytes earlier at its length and
  // ends 9 bytes after the name starts: 13 bytes, checksum included. Copying it whole keeps the
  // checksum valid, so the repetition is all that is wrong.
  twice.insert(twice.end(), at - 4, at + 9);
  twice.insert(twice.end(), at + 9, good.end());
  Bytes flipped = good;
  flipped[good.size() / 2] ^= 0x55;
  struct Case {
    const char *what;
    const Bytes &bytes;
    bool reads;
  } cases[] = {{"a duplicate sRGB chunk (a warning)", twice, true}, {"a broken row (an error)", flipped, false}};
  for (const Case &c : cases) {
    // Just the read sits between starting and ending the capture, so any text caught comes from
    // it. The capture must end before the next case starts another.
    testing::internal::CaptureStderr();
    ImagePtr image = read_bytes(c.bytes, 32);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(image != nullptr, c.reads) << c.what;
    EXPECT_EQ(said, "") << c.what;
  }
}

// ---- JPEG ----

namespace {

std::vector<int> jpeg_rgb(int x, int y) { return {(x * 9) & 255, (y * 7) & 255, 128 + ((x * y) & 63)}; }
std::vector<int> jpeg_grey(int x, int y) { return {(x * 5 + y * 3) & 255}; }

}  // namespace

TEST(JpegReader, ColourAndGreyAtBothDepths) {
  struct Case {
    int components;
    bool progressive;
  } cases[] = {{3, false}, {3, true}, {1, false}, {1, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.components << " components" << (c.progressive ? " progressive" : ""));
    Bytes bytes = jpeg_bytes(37, 29, c.components, c.progressive, c.components == 3 ? jpeg_rgb : jpeg_grey);
    int components = 0;
    // The reference holds the samples row by row, `components` bytes to a pixel, and says how many
    // components there are. The 32-bit picture must match it exactly, with no tolerance.
    std::vector<JSAMPLE> ref = jpeg_reference(bytes, &components);
    ImagePtr i32 = read_bytes(bytes, 32);
    ASSERT_NE(i32, nullptr);
    ASSERT_EQ(i32->width, 37);
    ASSERT_EQ(i32->height, 29);
    for (int y = 0; y < 29; y++)
      for (int x = 0; x < 37; x++) {
        const JSAMPLE *s = &ref[size_t((y * 37 + x) * components)];
        Colour want = components == 1 ? colour_rgb(s[0], s[0], s[0]) : colour_rgb(s[0], s[1], s[2]);
        ASSERT_EQ(i32->rows32[y][x], want) << x << "," << y;
      }
    ImagePtr i8 = read_bytes(bytes, 8);
    ASSERT_NE(i8, nullptr);
    // Two entries, white and black, follow the colours chosen for the picture. So there are at
    // least 1 + 2 = 3 entries and at most 256 + 2 = 258.
    ASSERT_GE(i8->palette_count, 3);
    EXPECT_LE(i8->palette_count, 258);
    EXPECT_EQ(i8->palette[i8->palette_count - 2], colour_rgb(255, 255, 255));
    EXPECT_EQ(i8->palette[i8->palette_count - 1], colour_rgb(0, 0, 0));
    // Sums the absolute differences over all pixels and three channels: 37 * 29 * 3 = 3219 values.
    // The limit of 12 on average allows a total below 38628, so single pixels may be well off, as
    // dithering makes them.
    long error = 0;
    for (int y = 0; y < 29; y++)
      for (int x = 0; x < 37; x++) {
        int index = i8->rows8[y][x];
        // The white and black at the end are extras that no pixel may use.
        ASSERT_LT(index, i8->palette_count - 2);
        Colour p = i8->palette[index], q = i32->rows32[y][x];
        if (c.components == 1) {
          EXPECT_TRUE(colour_r(p) == colour_g(p) && colour_g(p) == colour_b(p));
        }
        error += std::abs(colour_r(p) - colour_r(q)) + std::abs(colour_g(p) - colour_g(q)) +
                 std::abs(colour_b(p) - colour_b(q));
      }
    // Quantized with dithering: close on average.
    EXPECT_LT(double(error) / (37 * 29 * 3), 12.0);
  }
}

TEST(JpegReader, TargetPaletteAndBrokenFiles) {
  Bytes bytes = jpeg_bytes(16, 16, 3, false, jpeg_rgb);
  Colour targets[4] = {colour_rgb(0, 0, 0), colour_rgb(255, 255, 255), colour_rgb(0, 0, 255), colour_rgb(255, 0, 0)};
  Palette *target = palette_create(4, targets);
  Seen seen;
  ImagePtr mapped = read_with_hooks(bytes, 8, &seen, target);
  ASSERT_NE(mapped, nullptr);
  // The four targets keep their places at the front, and white and black are added behind them,
  // even though the targets already contain both.
  ASSERT_EQ(mapped->palette_count, 6);
  for (int i = 0; i < 4; i++) EXPECT_EQ(mapped->palette[i], targets[i]);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) ASSERT_LT(mapped->rows8[y][x], 4);
  palette_free(target);

  // Garbage after the start marker: a libjpeg error, its text to on_message.
  Bytes garbage = {0xFF, 0xD8, 0xFF, 0x01, 0x02, 0x03, 0x04};
  Seen broken;
  EXPECT_EQ(read_with_hooks(garbage, 32, &broken), nullptr);
  EXPECT_EQ(broken.failures, 1);
  ASSERT_FALSE(broken.messages.empty());
  EXPECT_FALSE(broken.messages[0].empty());
  // Cut short: libjpeg warns and fills the rest; either way no crash.
  for (size_t cut : {size_t(3), size_t(100), bytes.size() / 2, bytes.size() - 2}) {
    Seen part;
    ImagePtr image = read_with_hooks(Bytes(bytes.begin(), bytes.begin() + long(cut)), 32, &part);
    if (image) {
      EXPECT_EQ(image->width, 16);
      EXPECT_FALSE(part.messages.empty()) << "a warning for the cut at " << cut;
    }
  }
}

TEST(PngReader, TransparencyOf128IsTransparentAtDepth8) {
  // PNG alpha a arrives as transparency 255 - a: alpha 127 is transparency
  // 128, the first that counts as transparent; alpha 128 is still opaque.
  const int alphas[] = {255, 128, 127, 0};
  const bool transparent[] = {false, false, true, true};
  {
    SCOPED_TRACE("grey with alpha: the ramp's transparent entry");
    PngLayout layout;
    layout.colour_type = PNG_COLOR_TYPE_GRAY_ALPHA;
    layout.width = 4;
    ImagePtr image = read_bytes(png_bytes(layout, [&](int x, int) { return std::vector<int>{255, alphas[x]}; }), 8);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->palette_count, 256) << "255 greys and the transparent entry";
    // White is the last of the 255 greys, at index 254, and the transparent entry follows at 255,
    // so the two results are neighbours.
    for (int x = 0; x < 4; x++)
      EXPECT_EQ(image->rows8[0][x], transparent[x] ? 255 : 254) << "alpha " << alphas[x];
  }
  {
    SCOPED_TRACE("RGBA: the cube's transparent entry");
    PngLayout layout;
    layout.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.width = 4;
    ImagePtr image =
        read_bytes(png_bytes(layout, [&](int x, int) { return std::vector<int>{255, 0, 0, alphas[x]}; }), 8);
    ASSERT_NE(image, nullptr);
    for (int x = 0; x < 4; x++)
      EXPECT_EQ(image->rows8[0][x], transparent[x] ? 255 : 180) << "alpha " << alphas[x];
  }
}

TEST(PngReader, ColourCubeSideIsTheLargestThatFits) {
  // The side s is the largest of 6 .. 1 with s^3 <= a - t: a count that is
  // a whole cube takes that cube, with no greys left.
  struct Case {
    // The greys are what is left: a - t - side^3. For 125 colours with one transparent, 124 is
    // short of 5^3 = 125, so the side is 4 and 124 - 64 = 60 greys remain. One colour more makes
    // it a side of 5 with none.
    int a, t, side, greys;
  } cases[] = {
      {28, 1, 3, 0}, {27, 0, 3, 0},  {26, 0, 2, 18}, {126, 1, 5, 0}, {125, 1, 4, 60},
      {9, 1, 2, 0},  {217, 1, 6, 0}, {216, 1, 5, 90}, {2, 1, 1, 0},  {256, 1, 6, 39},
  };
  for (const Case &c : cases) {
    PngRowInfo info = {};
    Palette *cube = palette_colour_cube(c.a, c.t, &info);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->count, c.a) << c.a << " colours, t " << c.t;
    EXPECT_EQ(info.cube_side, c.side) << c.a << " colours, t " << c.t;
    EXPECT_EQ(info.cube_size, c.side * c.side * c.side) << c.a << " colours, t " << c.t;
    EXPECT_EQ(info.grey_count, c.greys) << c.a << " colours, t " << c.t;
    EXPECT_EQ(info.white_index, c.side * c.side * c.side - 1) << c.a << " colours, t " << c.t;
    // A side of 1 has a single cube entry at index 0, and it isn't held to be white.
    if (c.side > 1) {
      EXPECT_EQ(cube->colours[info.white_index], colour_rgb(255, 255, 255)) << c.a << " colours";
    }
    palette_free(cube);
  }
}

// CMYK files are Adobe's: stored inverted, 255 meaning no ink, so a stored
// (c, m, y, k) is the colour (c k, m k, y k) / 255, at both depths. The
// stored values lie on the 8-bit reader's colour cube, so its palette holds
// them exactly.
TEST(JpegReader, CmykIsInvertedInkAtBothDepths) {
  // The last case works out as 170 * 170 / 255 = 113, 255 * 170 / 255 = 170 and 85 * 170 / 255 =
  // 57 to the nearest whole number.
  struct Case {
    int c, m, y, k;
    Colour want;
  } cases[] = {
      {255, 255, 255, 255, colour_rgb(255, 255, 255)},  // no ink at all: white
      {0, 255, 255, 255, colour_rgb(0, 255, 255)},      // full cyan
      {255, 0, 255, 255, colour_rgb(255, 0, 255)},      // full magenta
      {255, 255, 0, 255, colour_rgb(255, 255, 0)},      // full yellow
      {255, 255, 255, 0, colour_rgb(0, 0, 0)},          // full black
      {255, 170, 85, 255, colour_rgb(255, 170, 85)},
      {170, 255, 85, 170, colour_rgb(113, 170, 57)},    // black ink darkens every channel
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << k.c << "," << k.m << "," << k.y << "," << k.k);
    Bytes bytes = jpeg_bytes(16, 16, 4, false, [&](int, int) { return std::vector<int>{k.c, k.m, k.y, k.k}; }, 100);
    ImagePtr i32 = read_bytes(bytes, 32);
    ASSERT_NE(i32, nullptr);
    // The whole picture is one colour, so a single pixel from the middle is enough. The tolerance
    // of 2 leaves room for rounding in the compression and in the conversion.
    Colour got = i32->rows32[8][8];
    EXPECT_NEAR(colour_r(got), colour_r(k.want), 2);
    EXPECT_NEAR(colour_g(got), colour_g(k.want), 2);
    EXPECT_NEAR(colour_b(got), colour_b(k.want), 2);
    ImagePtr i8 = read_bytes(bytes, 8);
    ASSERT_NE(i8, nullptr);
    Colour p = i8->palette[i8->rows8[8][8]];
    EXPECT_NEAR(colour_r(p), colour_r(k.want), 2);
    EXPECT_NEAR(colour_g(p), colour_g(k.want), 2);
    EXPECT_NEAR(colour_b(p), colour_b(k.want), 2);
  }
}

namespace {

// A progressive file whose first scan is repeated until the file holds
// `scans` scans; with width and height given, its frame header claims that
// size (the scans' data then runs out, which libjpeg reads as zeros).
Bytes many_scans(int scans, int width = 0, int height = 0) {
  Bytes bytes = jpeg_bytes(16, 16, 1, true, jpeg_grey);
  // Starts after the 2-byte start marker. `sos` can use 0 for "not found", because no segment
  // begins there.
  size_t at = 2, sos = 0, sos_end = 0;
  while (at + 4 <= bytes.size() && !sos) {
    EXPECT_EQ(bytes[at], 0xFF);
    int marker = bytes[at + 1];
    // The length is stored high byte first and counts its own two bytes but not the marker's, so
    // the next segment is 2 + length further on.
    size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
    // 0xC2 is the progressive frame header. After the marker, the length and one byte of precision
    // come the height at +5 and the width at +7, high byte first: 6500 is stored as 0x19, 0x64.
    if (marker == 0xC2 && width > 0) {
      bytes[at + 5] = uint8_t(height >> 8);
      bytes[at + 6] = uint8_t(height);
      bytes[at + 7] = uint8_t(width >> 8);
      bytes[at + 8] = uint8_t(width);
    }
    if (marker == 0xDA) sos = at;
    // Also runs for the scan header that ends the loop, and so leaves `at` on the first byte of
    // that scan's data, where the search below begins.
    at += 2 + length;
  }
  // The scan's entropy data runs to the next marker that is neither a
  // stuffed byte nor a restart.
  for (sos_end = at; sos_end + 1 < bytes.size(); sos_end++)
    if (bytes[sos_end] == 0xFF && bytes[sos_end + 1] != 0 && (bytes[sos_end + 1] & 0xF8) != 0xD0) break;
  EXPECT_NE(sos, 0u);
  Bytes out(bytes.begin(), bytes.begin() + long(sos));
  // Copies the scan header with its data, so each repetition is a complete scan. The file's other
  // scans are left out.
  for (int i = 0; i < scans; i++) out.insert(out.end(), bytes.begin() + long(sos), bytes.begin() + long(sos_end));
  // The copy stopped before the file's end, so the end-of-image marker is added by hand.
  out.push_back(0xFF);
  out.push_back(0xD9);
  return out;
}

}  // namespace

// A file cut short past the reader's first 64 KiB of input: libjpeg is told
// the data ended, and the rows it never got come out plain grey (no
// coefficients), while the rows before the cut keep their pixels.
TEST(JpegReader, AFileCutShortPastTheFirstBufferEndsInGrey) {
  // Pixels that look random compress badly, which is what makes the file large enough. They depend
  // on x and y alone, so each run gets the same file.
  auto noise = [](int x, int y) {
    uint32_t v = uint32_t(x * 2654435761u) ^ uint32_t(y * 40503u);
    v ^= v >> 13;
    return std::vector<int>{int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255)};
  };
  Bytes whole = jpeg_bytes(300, 400, 3, false, noise, 95);
  ASSERT_GT(whole.size(), 100000u);
  // Beyond 65536, so the reader has to fill its buffer a second time and meets the end of the file
  // in that second part.
  const size_t cut = 70000;
  ASSERT_NE(whole[65536], 0xFF) << "the cut file's last buffer starts on a marker byte";
  Seen seen;
  ImagePtr image = read_with_hooks(Bytes(whole.begin(), whole.begin() + long(cut)), 32, &seen);
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(seen.messages.empty()) << "a warning for the cut";
  ImagePtr full = read_bytes(whole, 32);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(image->rows32[0][7], full->rows32[0][7]) << "the first rows are read as they are";
  // With no coefficients a block decodes to the middle value 128 in every channel; the tolerance
  // of 1 covers rounding in the colour conversion.
  for (int x = 0; x < 300; x++) {
    Colour c = image->rows32[399][x];
    ASSERT_TRUE(std::abs(colour_r(c) - 128) <= 1 && std::abs(colour_g(c) - 128) <= 1 && std::abs(colour_b(c) - 128) <= 1)
        << "last row at " << x << ": " << std::hex << c;
  }
}

// Each scan costs a pass over the picture: a small picture may have up to
// 1000 scans, a picture of more than 42.5 million pixels only 100.
TEST(JpegReader, HostileScanCountsAreRefused) {
  // 1000 and 1001 sit on either side of the limit for a small picture, whose width and height of 0
  // leave the real 16 x 16 alone. The last case claims 6600 * 6500 = 42.9 million pixels, just
  // over the size where the lower limit applies, and has one scan more than that allows.
  struct Case {
    int scans, width, height;
    bool read;
  } cases[] = {
      {1000, 0, 0, true},
      {1001, 0, 0, false},
      {5000, 0, 0, false},
      {101, 6600, 6500, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.scans << " scans" << (k.width ? " of a large picture" : ""));
    Seen seen;
    ImagePtr image = read_with_hooks(many_scans(k.scans, k.width, k.height), 32, &seen);
    EXPECT_EQ(image != nullptr, k.read);
    // A refusal counts as exactly one failure, and a file that is read reports none.
    EXPECT_EQ(seen.failures, k.read ? 0 : 1);
    if (image) {
      EXPECT_EQ(image->width, 16);
    }
  }
}
