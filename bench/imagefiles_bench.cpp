// Decoding speed of our GIF library against giflib's DGifSlurp on the same
// files held in memory, and of our PNG reader against a plain libpng read.
// Usage: imagefiles_bench [seconds per case]
#include <gif_lib.h>
#include <png.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gif.h"
#include "image_read.h"

namespace {

using Bytes = std::vector<unsigned char>;
// Thread CPU time: a machine busy with other work disturbs it less than
// the wall clock.
double now() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double seconds_per_case = 0.5;

Bytes load(const std::string &path) {
  Bytes out;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return out;
  unsigned char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  fclose(f);
  return out;
}

// Runs a and b in turn until the time per case is used; the best run's
// seconds of each. Taking turns keeps a busy machine from favouring either.
template <typename A, typename B>
void best_times(A a, B b, double *best_a, double *best_b) {
  *best_a = *best_b = 1e30;
  double total = 0;
  for (int runs = 0; total < seconds_per_case || runs < 5; runs++) {
    double t0 = now();
    a();
    double t1 = now();
    b();
    double t2 = now();
    double sa = t1 - t0, sb = t2 - t1;
    *best_a = sa < *best_a ? sa : *best_a;
    *best_b = sb < *best_b ? sb : *best_b;
    total += sa + sb;
  }
}

struct MemReader {
  const Bytes *bytes;
  size_t pos;
};

int giflib_input(GifFileType *gif, GifByteType *buf, int n) {
  auto *r = static_cast<MemReader *>(gif->UserData);
  size_t left = r->bytes->size() - r->pos;
  size_t k = size_t(n) < left ? size_t(n) : left;
  memcpy(buf, r->bytes->data() + r->pos, k);
  r->pos += k;
  return int(k);
}

long giflib_decode(const Bytes &bytes) {
  MemReader r = {&bytes, 0};
  int err = 0;
  GifFileType *gif = DGifOpen(&r, giflib_input, &err);
  if (!gif) return -1;
  long sum = 0;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) sum = gif->SavedImages[0].RasterBits[0];
  DGifCloseFile(gif, &err);
  return sum;
}

long our_decode(const Bytes &bytes) {
  FILE *f = fmemopen(const_cast<unsigned char *>(bytes.data()), bytes.size(), "rb");
  GifFile *gif = gif_new();
  gif_read(f, gif);
  long sum = 0;
  if (gif->block_count > 0 && gif->blocks[gif->block_count - 1]->image &&
      gif->blocks[gif->block_count - 1]->image->rows)
    sum = gif->blocks[gif->block_count - 1]->image->rows[0][0];
  gif_free(gif);
  fclose(f);
  return sum;
}

// Our GIF reader into an 8-bit Image (the way the game loads pictures).
long our_image(const Bytes &bytes, int depth) {
  FILE *f = fmemopen(const_cast<unsigned char *>(bytes.data()), bytes.size(), "rb");
  Image *image = image_read_stream(f, depth);
  long sum = image ? long(depth == 8 ? image->rows8[0][0] : image->rows32[0][0]) : -1;
  image_free(image);
  fclose(f);
  return sum;
}

// A plain libpng read of the whole picture into 32-bit rows with the same
// transformations our reader asks for at depth 32.
long libpng_decode(const Bytes &bytes) {
  FILE *f = fmemopen(const_cast<unsigned char *>(bytes.data()), bytes.size(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    for (png_bytep r : rows) free(r);
    fclose(f);
    return -1;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  int type = png_get_color_type(png, info);
  png_set_strip_16(png);
  png_set_packing(png);
  png_set_expand(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0, PNG_FILLER_BEFORE);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  size_t row_bytes = png_get_rowbytes(png, info);
  for (png_uint_32 y = 0; y < h; y++) rows.push_back(static_cast<png_bytep>(malloc(row_bytes)));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  long sum = rows[0][1];
  png_destroy_read_struct(&png, &info, nullptr);
  for (png_bytep r : rows) free(r);
  fclose(f);
  return sum;
}

struct Case {
  const char *name;
  const char *args;  // ImageMagick arguments before the output name
};

const Case png_cases[] = {
    {"plasma 1600x1200 RGB", "-seed 7 -size 1600x1200 plasma:fractal PNG24:"},
    {"rose x10 RGB", "rose: -scale 1000% PNG24:"},
    {"logo RGBA", "logo: -fuzz 10% -transparent white PNG32:"},
    {"plasma 1600x1200 RGB interlaced", "-seed 8 -size 1600x1200 plasma:fractal -interlace PNG PNG24:"},
    {"gradient 2048x1536 grey 16-bit", "-size 2048x1536 gradient: -define png:bit-depth=16 -define png:color-type=0"},
    {"plasma 1600x1200 palette", "-seed 9 -size 1600x1200 plasma:fractal -colors 200 PNG8:"},
};

const Case gif_cases[] = {
    {"plasma 1600x1200, 256 colours", "-seed 7 -size 1600x1200 plasma:fractal -colors 256"},
    {"rose x10, 256 colours", "rose: -scale 1000% -colors 256"},
    {"gradient 2048x1536 dithered, 64 colours", "-size 2048x1536 gradient:red-blue -colors 64"},
    {"plasma 1600x1200 interlaced", "-seed 8 -size 1600x1200 plasma:fractal -colors 256 -interlace GIF"},
    {"noise 1024x1024, 256 colours", "-seed 9 -size 1024x1024 xc: +noise Random -colors 256"},
    {"checkerboard 2000x2000", "-size 2000x2000 pattern:checkerboard"},
};

std::string make_dir() {
  char tmpl[] = "/tmp/kr-imagebench-XXXXXX";
  const char *d = mkdtemp(tmpl);
  return d ? d : "/tmp";
}

// The arguments may end in an output format prefix such as "PNG24:".
bool convert(const std::string &args, const std::string &out) {
  std::string a = args, format;
  size_t cut = a.rfind(' ');
  if (!a.empty() && a.back() == ':' && cut != std::string::npos) {
    format = a.substr(cut + 1);
    a = a.substr(0, cut);
  }
  std::string cmd = "convert " + a + " '" + format + out + "' 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1) seconds_per_case = atof(argv[1]);
  std::string dir = make_dir();
  printf("GIF: our gif_read and our reader (image_read_stream, depth 8) against giflib DGifSlurp\n");
  printf("(all from memory, best of turns, CPU time; ratio = giflib time / our time)\n");
  printf("%-44s %7s %10s %10s %11s %7s %7s\n", "file", "KiB", "gif_read", "reader", "giflib", "ratio", "reader");
  printf("%-44s %7s %10s %10s %11s %7s %7s\n", "", "", "MB/s", "MB/s", "MB/s", "", "ratio");
  double sum_ratio = 0, sum_reader = 0;
  int count = 0;
  for (const Case &c : gif_cases) {
    std::string path = dir + "/bench.gif";
    if (!convert(c.args, path)) {
      printf("%-44s (ImageMagick failed)\n", c.name);
      continue;
    }
    Bytes bytes = load(path);
    unlink(path.c_str());
    if (our_decode(bytes) != giflib_decode(bytes)) printf("  warning: first pixels differ\n");
    double ours, theirs, reader, theirs2;
    best_times([&] { our_decode(bytes); }, [&] { giflib_decode(bytes); }, &ours, &theirs);
    best_times([&] { our_image(bytes, 8); }, [&] { giflib_decode(bytes); }, &reader, &theirs2);
    theirs = theirs < theirs2 ? theirs : theirs2;
    double mb = double(bytes.size()) / 1e6;
    printf("%-44s %7zu %10.1f %10.1f %11.1f %7.2f %7.2f\n", c.name, bytes.size() / 1024, mb / ours, mb / reader,
           mb / theirs, theirs / ours, theirs / reader);
    sum_ratio += theirs / ours;
    sum_reader += theirs / reader;
    count++;
  }
  if (count) printf("mean ratio: gif_read %.2f, reader %.2f\n\n", sum_ratio / count, sum_reader / count);

  printf("PNG: our reader (image_read_stream, depth 32) against a plain libpng read to 32-bit rows\n");
  printf("(ratio = libpng time / our time; the goal is 0.90 or more)\n");
  printf("%-44s %7s %10s %11s %7s\n", "file", "KiB", "ours MB/s", "libpng MB/s", "ratio");
  double png_sum = 0;
  int png_count = 0;
  for (const Case &c : png_cases) {
    std::string path = dir + "/bench.png";
    if (!convert(c.args, path)) {
      printf("%-44s (ImageMagick failed)\n", c.name);
      continue;
    }
    Bytes bytes = load(path);
    unlink(path.c_str());
    double ours, theirs;
    best_times([&] { our_image(bytes, 32); }, [&] { libpng_decode(bytes); }, &ours, &theirs);
    double mb = double(bytes.size()) / 1e6;
    printf("%-44s %7zu %10.1f %11.1f %7.2f\n", c.name, bytes.size() / 1024, mb / ours, mb / theirs, theirs / ours);
    png_sum += theirs / ours;
    png_count++;
  }
  if (png_count) printf("mean ratio: %.2f\n", png_sum / png_count);
  rmdir(dir.c_str());
  return 0;
}
