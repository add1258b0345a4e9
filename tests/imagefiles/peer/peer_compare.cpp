// Pictures made by ImageMagick at test time, decoded by our readers and by
// giflib, libpng, libjpeg and stb_image: the pixels must agree.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#include <stb_image.h>

#include "fixtures.h"
#include "image_read.h"
#include "test_main.h"

namespace {

// Lets unique_ptr release an Image through image_free, so an ASSERT that leaves a test early still
// gives the picture back.
struct ImageDeleter {
  void operator()(Image *image) const { image_free(image); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// A folder of pictures made once for the whole run.
class Pictures : public testing::Environment {
 public:
  // Static, so that make() can build paths without holding the environment object. It is empty
  // until SetUp has run, so pictures can be made only from inside a running test, not during
  // static initialisation.
  static std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/kr-peer-XXXXXX";
    // mkdtemp rewrites the six X characters in place and returns a pointer into the same array, so
    // tmpl has to be writable and the name is copied into dir before this function returns.
    const char *d = mkdtemp(tmpl);
    ASSERT_NE(d, nullptr);
    dir = d;
  }
  // Runs after the last test. A folder that cannot be removed is reported on stderr but does not
  // fail the run.
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir.c_str());
  }
};
std::string Pictures::dir;

// Makes the picture with ImageMagick (format, as "PNG8:", chooses the kind of
// output); the path, or "" when it failed.
std::string make(const std::string &name, const std::string &args, const std::string &format = "") {
  std::string path = Pictures::dir + "/" + name;
  // args goes to the shell unquoted so that it splits into separate arguments, which is why
  // parentheses in a picture's args need a backslash. The format prefix and the path share one
  // pair of quotes, giving for example 'PNG8:/tmp/kr-peer-abc123/palette.png'.
  std::string cmd = std::string(KR_CONVERT) + " " + args + " '" + format + path + "' 2>&1";
  if (std::system(cmd.c_str()) != 0) return "";
  return path;
}

ImagePtr ours(const std::string &path, int depth) { return ImagePtr(image_read_file(path.c_str(), depth)); }

// ---- GIF against giflib ----

struct GiflibPicture {
  int width = 0, height = 0;
  // One byte a pixel, row after row with no padding, so pixel (x, y) is at y * width + x.
  std::vector<uint8_t> indexes;
  std::vector<Colour> colours;  // table in force, transparency marked
};

// Decodes the first image of the file. False means that giflib could not open it, could not read
// it to the end, or found no image in it; out is then left as it was.
bool giflib_decode(const std::string &path, GiflibPicture *out) {
  int err = 0;
  GifFileType *gif = DGifOpenFileName(path.c_str(), &err);
  if (!gif) return false;
  // DGifSlurp reads the whole file and puts interlaced rows back in display order, so the indexes
  // compare directly with our rows.
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  if (ok) {
    SavedImage *image = &gif->SavedImages[0];
    out->width = image->ImageDesc.Width;
    out->height = image->ImageDesc.Height;
    out->indexes.assign(image->RasterBits, image->RasterBits + out->width * out->height);
    // A local colour table takes the place of the global one. With neither, map is null and
    // colours stays empty.
    ColorMapObject *map = image->ImageDesc.ColorMap ? image->ImageDesc.ColorMap : gif->SColorMap;
    for (int i = 0; map && i < map->ColorCount; i++)
      out->colours.push_back(colour_rgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue));
    GraphicsControlBlock gcb;
    // giflib gives -1 when no index is transparent, and a file may name an index beyond its table,
    // so both ends are checked. Setting the low byte makes colour_t read 255 and keeps red, green
    // and blue.
    if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK && gcb.TransparentColor >= 0 &&
        gcb.TransparentColor < int(out->colours.size()))
      out->colours[size_t(gcb.TransparentColor)] |= 0xFF;
  }
  // Closing frees the raster and the colour tables, so everything wanted from them has been copied
  // into out by now.
  DGifCloseFile(gif, &err);
  return ok;
}

// One picture to make: a file name, the ImageMagick arguments as shell text, and an output prefix.
// With an empty prefix the file name's extension chooses the format.
struct Made {
  const char *name;
  const char *args;
  const char *format = "";
};

// The fixed -seed makes the random fractal the same on each run, so a failing pixel can be found
// again.
const Made gif_pictures[] = {
    {"rose.gif", "rose: -colors 64"},
    {"plasma-interlaced.gif", "-seed 3 -size 211x157 plasma:fractal -colors 200 -interlace GIF"},
    {"grey.gif", "-size 120x90 gradient:black-white -colors 16"},
    {"two-colours.gif", "-size 64x48 pattern:checkerboard -monochrome"},
    {"transparent.gif", "logo: -resize 40% -fuzz 10% -transparent white"},
    {"netscape.gif", "netscape: -resize 50%"},
};

TEST(PeerGif, SameIndexesAndColoursAsGiflib) {
  for (const Made &m : gif_pictures) {
    SCOPED_TRACE(m.name);
    std::string path = make(m.name, m.args, m.format);
    ASSERT_FALSE(path.empty()) << "ImageMagick could not make " << m.name;
    GiflibPicture ref;
    ASSERT_TRUE(giflib_decode(path, &ref));
    // Depth 8 must keep the file's own indexes, and depth 32 must give those indexes looked up in
    // the table, so one reference checks both reads.
    ImagePtr i8 = ours(path, 8), i32 = ours(path, 32);
    ASSERT_NE(i8, nullptr);
    ASSERT_NE(i32, nullptr);
    ASSERT_EQ(i8->width, ref.width);
    ASSERT_EQ(i8->height, ref.height);
    // Stops at the shorter of the two palettes: a difference in length alone is not an error here.
    for (size_t i = 0; i < ref.colours.size() && i < size_t(i8->palette_count); i++)
      ASSERT_EQ(i8->palette[i], ref.colours[i]) << "palette " << i;
    int stb_w = 0, stb_h = 0, stb_n = 0;
    // The 4 asks for RGBA whatever the file holds. stb_image is a second opinion for GIF: if it
    // fails or reports another size, its checks are skipped and giflib's still count.
    stbi_uc *stb = stbi_load(path.c_str(), &stb_w, &stb_h, &stb_n, 4);
    for (int y = 0; y < ref.height; y++)
      for (int x = 0; x < ref.width; x++) {
        uint8_t index = ref.indexes[size_t(y * ref.width + x)];
        ASSERT_EQ(i8->rows8[y][x], index) << x << "," << y;
        ASSERT_EQ(i32->rows32[y][x], ref.colours[index]) << x << "," << y;
        // stb_image agrees on the colour of every opaque pixel and on which
        // pixels are transparent.
        if (stb && stb_w == ref.width && stb_h == ref.height) {
          const stbi_uc *s = stb + 4 * (y * stb_w + x);
          Colour c = i32->rows32[y][x];
          // The two scales run opposite ways: a Colour is fully transparent at 255, an stb_image
          // pixel at alpha 0.
          ASSERT_EQ(colour_t(c) == 255, s[3] == 0) << x << "," << y;
          if (s[3]) {
            ASSERT_EQ(c, colour_rgb(s[0], s[1], s[2])) << x << "," << y;
          }
        }
      }
    stbi_image_free(stb);
  }
}

// ---- PNG against libpng and stb_image ----

// A plain libpng read to 8-bit RGBA, no gamma handling.
bool libpng_rgba(const std::string &path, int *w, int *h, std::vector<uint8_t> *rgba) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error in any libpng call below jumps back to here, where the structures are destroyed and
  // the file closed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  // Expanding turns palette entries into RGB, greys of 1, 2 or 4 bits into 8, and a tRNS chunk
  // into alpha.
  png_set_expand(png);
  // Keeps the high byte of each 16-bit channel, which is also what our reader is expected to do.
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Adds an opaque fourth byte where the picture has no alpha; one that has alpha keeps its own.
  // Either way a pixel ends up as four bytes.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Must follow the transformations above and come before the first row is read, since it fixes
  // the row format they lead to.
  png_read_update_info(png, info);
  *w = int(png_get_image_width(png, info));
  *h = int(png_get_image_height(png, info));
  // Sized before the row pointers are taken, because resizing later could move the buffer under
  // them. A picture of 97 by 61 needs 97 * 61 * 4 = 23668 bytes.
  rgba->assign(size_t(*w) * size_t(*h) * 4, 0);
  std::vector<png_bytep> rows;
  for (int y = 0; y < *h; y++) rows.push_back(rgba->data() + size_t(y) * size_t(*w) * 4);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
  return true;
}

// The grey pictures run through the bit depths from 1 to 16. Their width of 97 leaves the last
// byte part used at low depths: at 1 bit a row takes 13 bytes, with 7 bits over.
const Made png_pictures[] = {
    {"palette.png", "rose: -colors 50", "PNG8:"},
    {"grey1.png", "-size 97x61 gradient:black-white -define png:bit-depth=1 -define png:color-type=0"},
    {"grey2.png", "-size 97x61 gradient:black-white -define png:bit-depth=2 -define png:color-type=0"},
    {"grey4.png", "-size 97x61 gradient:black-white -define png:bit-depth=4 -define png:color-type=0"},
    {"grey8.png", "-size 97x61 gradient:black-white -define png:bit-depth=8 -define png:color-type=0"},
    {"grey16.png", "-size 97x61 gradient:black-white -define png:bit-depth=16 -define png:color-type=0"},
    {"rgb.png", "rose:", "PNG24:"},
    {"rgb16.png", "rose:", "PNG48:"},
    {"rgba.png", "logo: -resize 30% -fuzz 10% -transparent white", "PNG32:"},
    {"rgba16.png", "logo: -resize 30% -fuzz 10% -transparent white", "PNG64:"},
    {"interlaced.png", "rose: -interlace PNG", "PNG24:"},
    {"grey-alpha.png",
     "-size 80x60 gradient:black-white \\( -size 80x60 gradient:white-black \\) -alpha off -compose CopyOpacity "
     "-composite -define png:color-type=4"},
};

TEST(PeerPng, SamePixelsAsLibpngAndStb) {
  // The reader corrects for the screen gamma named in this variable, while the references apply
  // none, so a value left in the environment would make the pixels differ.
  unsetenv("SCREEN_GAMMA");
  for (const Made &m : png_pictures) {
    SCOPED_TRACE(m.name);
    std::string path = make(m.name, m.args, m.format);
    ASSERT_FALSE(path.empty()) << "ImageMagick could not make " << m.name;
    int w = 0, h = 0;
    std::vector<uint8_t> ref;
    ASSERT_TRUE(libpng_rgba(path, &w, &h, &ref));
    int sw = 0, sh = 0, sn = 0;
    stbi_uc *stb = stbi_load(path.c_str(), &sw, &sh, &sn, 4);
    ASSERT_NE(stb, nullptr) << stbi_failure_reason();
    ASSERT_EQ(sw, w);
    ASSERT_EQ(sh, h);
    ImagePtr i32 = ours(path, 32);
    ASSERT_NE(i32, nullptr);
    ASSERT_EQ(i32->width, w);
    ASSERT_EQ(i32->height, h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const uint8_t *p = &ref[size_t(4 * (y * w + x))];
        const stbi_uc *s = stb + 4 * (y * w + x);
        // PNG alpha counts opacity and a Colour counts transparency, hence 255 - alpha: alpha 255
        // becomes 0 and alpha 128 becomes 127.
        Colour want = colour_trgb(255 - p[3], p[0], p[1], p[2]);
        ASSERT_EQ(i32->rows32[y][x], want) << x << "," << y;
        ASSERT_EQ(i32->rows32[y][x], colour_trgb(255 - s[3], s[0], s[1], s[2])) << "stb " << x << "," << y;
      }
    stbi_image_free(stb);
    // Depth 8 gives a picture of the same size whose every index has a
    // palette entry.
    ImagePtr i8 = ours(path, 8);
    // Reducing to a palette has no exact reference, so at depth 8 the size and the range of the
    // indexes are what is checked.
    ASSERT_NE(i8, nullptr);
    ASSERT_EQ(i8->width, w);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) ASSERT_LT(i8->rows8[y][x], i8->palette_count);
  }
}

// ---- JPEG against libjpeg and stb_image ----

const Made jpeg_pictures[] = {
    {"baseline.jpg", "rose: -resize 300% -quality 90"},
    {"progressive.jpg", "rose: -resize 300% -quality 85 -interlace JPEG"},
    {"grey.jpg", "rose: -resize 200% -colorspace Gray -quality 90"},
    {"grey-progressive.jpg", "-seed 4 -size 123x77 plasma:fractal -colorspace Gray -interlace JPEG"},
    {"no-subsampling.jpg", "logo: -resize 25% -sampling-factor 1x1 -quality 95"},
    // Of a megabyte and more at depth 32, with widths that end rows off
    // any vector boundary.
    {"large.jpg", "rose: -scale 1000% -quality 85"},
    {"large-odd.jpg", "-seed 5 -size 1023x517 plasma:fractal -quality 90"},
    {"large-grey.jpg", "-size 1031x1029 gradient: -colorspace Gray -quality 90"},
};

// Depth 32 has to match libjpeg's output exactly, while stb_image gives a looser check from a
// decoder that shares no code with it.
TEST(PeerJpeg, SamePixelsAsLibjpegAndCloseToStb) {
  for (const Made &m : jpeg_pictures) {
    SCOPED_TRACE(m.name);
    std::string path = make(m.name, m.args, m.format);
    ASSERT_FALSE(path.empty()) << "ImageMagick could not make " << m.name;
    Bytes bytes = read_file_bytes(path);
    int components = 0;
    std::vector<JSAMPLE> ref = jpeg_reference(bytes, &components);
    ImagePtr i32 = ours(path, 32);
    ASSERT_NE(i32, nullptr);
    int w = i32->width, h = i32->height;
    // Shows that width, height and components agree before the loop uses them to index ref.
    ASSERT_EQ(ref.size(), size_t(w) * size_t(h) * size_t(components));
    int sw = 0, sh = 0, sn = 0;
    // The 3 makes stb_image return RGB for grey files too, so s steps by 3 while p steps by the
    // file's own component count.
    stbi_uc *stb = stbi_load(path.c_str(), &sw, &sh, &sn, 3);
    ASSERT_NE(stb, nullptr) << stbi_failure_reason();
    ASSERT_EQ(sw, w);
    ASSERT_EQ(sh, h);
    double diff = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const JSAMPLE *p = &ref[size_t((y * w + x) * components)];
        Colour want = components == 1 ? colour_rgb(p[0], p[0], p[0]) : colour_rgb(p[0], p[1], p[2]);
        Colour c = i32->rows32[y][x];
        ASSERT_EQ(c, want) << x << "," << y;
        const stbi_uc *s = stb + 3 * (y * w + x);
        // Sums the absolute differences of all three channels. Divided by 3 * w * h this is the
        // mean error a channel, so a 10 by 10 picture may total just under 600.
        diff += std::abs(colour_r(c) - s[0]) + std::abs(colour_g(c) - s[1]) + std::abs(colour_b(c) - s[2]);
      }
    stbi_image_free(stb);
    // stb_image has its own IDCT and upsampling: close, not equal.
    EXPECT_LT(diff / (3.0 * w * h), 2.0);
    ImagePtr i8 = ours(path, 8);
    ASSERT_NE(i8, nullptr);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) ASSERT_LT(i8->rows8[y][x], i8->palette_count);
  }
}

}  // namespace

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  // GoogleTest takes ownership of the environment and deletes it. It has to be registered before
  // the tests run, or dir would be empty when they make their pictures.
  testing::AddGlobalTestEnvironment(new Pictures);
  return kr_run_all_tests();
}
