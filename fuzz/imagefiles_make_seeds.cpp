// Writes the seed pictures of the picture reader fuzz targets into a folder:
// GIFs with our writer, PNGs with libpng, JPEGs with libjpeg.
#include <cstdio>
#include <cstring>
#include <string>

#include "fixtures.h"
#include "gif.h"
#include "mem.h"

namespace {

// Set once by main before the first save, which joins it to the file name with a slash.
std::string dir;

// The folder must already exist, since fopen does not create it. A picture whose file cannot be
// opened is left out and the others are still written.
void save(const char *name, const Bytes &bytes) {
  std::string path = dir + "/" + name;
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Builds the GIF block by block in memory, writes it out and returns the bytes. A negative
// transparent leaves out the graphic control extension; otherwise one precedes each image, because
// in a GIF it applies to the image that follows.
Bytes gif_seed(int width, int height, int depth, bool interlace, int transparent, int images) {
  GifFile *gif = gif_new();
  // Seven bytes take the terminating zero along with the six characters.
  memcpy(gif->signature, "GIF89a", 7);
  GifScreen *s = gif->screen;
  s->width = width;
  s->height = height;
  s->has_cmap = 1;
  s->color_res = 8;
  s->cmap_depth = depth;
  // The table size follows from the depth: depth 4 gives 16 colours, depth 1 gives 2.
  s->cmap->length = 1 << depth;
  s->cmap->colours = static_cast<Colour *>(mem_alloc_zero(long(s->cmap->length) * 4));
  for (int i = 0; i < s->cmap->length; i++) s->cmap->colours[i] = colour_rgb(i * 3, 255 - i, i * 7);
  for (int k = 0; k < images; k++) {
    if (transparent >= 0) {
      GifBlock *b = gif_block_new();
      b->intro = '!';
      b->extension = gif_extension_new();
      b->extension->label = 0xF9;
      // Flag byte with only the transparency bit set, a delay of 5 hundredths of a second with its
      // low byte first, then the transparent index.
      const uint8_t gce[4] = {1, 5, 0, uint8_t(transparent)};
      gif_extension_add(b->extension, gce, 4);
      gif_add_block(gif, b);
    }
    GifBlock *b = gif_block_new();
    b->intro = ',';
    b->image = gif_image_new();
    GifImage *image = b->image;
    image->width = width;
    image->height = height;
    image->interlace = interlace;
    // The second image gets its own map of four zeroed colours, so a file with several images
    // mixes local and global maps.
    if (k == 1) {
      image->has_cmap = 1;
      image->cmap_depth = 2;
      image->cmap->length = 4;
      image->cmap->colours = static_cast<Colour *>(mem_alloc_zero(16));
    }
    // Masks pixel values to the map in force. At depth 8 the limit is 255, but 3 for the second
    // image, whose local map has four entries.
    int top = (1 << (k == 1 ? 2 : depth)) - 1;
    image->rows = static_cast<uint8_t **>(mem_alloc_zero(long(height) * 8));
    for (int y = 0; y < height; y++) {
      image->rows[y] = static_cast<uint8_t *>(mem_alloc_zero(width));
      // Bands three pixels wide and two high: x = 7, y = 2 gives 2 ^ 1 = 3, which a mask of 1
      // reduces to 1.
      for (int x = 0; x < width; x++) image->rows[y][x] = uint8_t(((x / 3) ^ (y / 2)) & top);
    }
    gif_add_block(gif, b);
  }
  FILE *f = tmpfile();
  gif_write(f, gif);
  gif_free(gif);
  // The bytes must be read before fclose, which deletes a tmpfile.
  Bytes out = bytes_of(f);
  fclose(f);
  return out;
}

// Four channel values, each wrapped to 0..255: x = 10, y = 8 gives 114, 184, 80 and 18.
std::vector<int> seed_sample(int x, int y) { return {(x * 37) & 255, (y * 23) & 255, (x * y) & 255, (x + y) & 255}; }

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  dir = argv[1];
  save("plain.gif", gif_seed(16, 12, 4, false, -1, 1));
  save("interlaced.gif", gif_seed(9, 17, 3, true, -1, 1));
  save("transparent.gif", gif_seed(8, 8, 1, false, 1, 1));
  save("three-images.gif", gif_seed(6, 5, 8, false, 3, 3));
  struct PngSeed {
    const char *name;
    int colour_type, bit_depth;
    bool interlace;
  } pngs[] = {
      {"grey1.png", PNG_COLOR_TYPE_GRAY, 1, false},   {"grey4-interlaced.png", PNG_COLOR_TYPE_GRAY, 4, true},
      {"grey16.png", PNG_COLOR_TYPE_GRAY, 16, false}, {"grey-alpha.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
      {"rgb.png", PNG_COLOR_TYPE_RGB, 8, false},      {"rgb16-interlaced.png", PNG_COLOR_TYPE_RGB, 16, true},
      {"rgba.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, true}, {"palette.png", PNG_COLOR_TYPE_PALETTE, 2, false},
  };
  for (const PngSeed &p : pngs) {
    PngLayout layout;
    layout.width = 11;
    layout.height = 9;
    layout.colour_type = p.colour_type;
    layout.bit_depth = p.bit_depth;
    layout.interlace = p.interlace;
    if (p.colour_type == PNG_COLOR_TYPE_PALETTE) {
      layout.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
      // Two alpha values for four colours: the first is fully transparent, the second half
      // transparent, and PNG treats the rest as opaque.
      layout.trns = {0, 128};
    }
    // Scales 0..255 samples to the bit depth. A sample of 114 becomes palette index 114 * 3 / 255
    // = 1 at 2 bits and 29298 at 16 bits; at 1 bit only 255 yields 1.
    int top = (1 << p.bit_depth) - 1;
    save(p.name, png_bytes(layout, [&](int x, int y) {
           std::vector<int> s = seed_sample(x, y);
           for (int &v : s) v = v * top / 255;
           return s;
         }));
  }
  save("baseline.jpg", jpeg_bytes(24, 16, 3, false, seed_sample, 80));
  save("progressive.jpg", jpeg_bytes(17, 19, 3, true, seed_sample, 70));
  save("grey.jpg", jpeg_bytes(16, 8, 1, false, seed_sample, 90));
  return 0;
}
