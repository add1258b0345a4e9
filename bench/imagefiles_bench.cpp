// Decoding speed of our picture readers against their peers on the same
// files held in memory: GIF against giflib's DGifSlurp, PNG against a plain
// libpng read asked for the same output pixels, JPEG against a plain libjpeg
// read. Every pixel of every file is checked against the peer's before it is
// timed. The files are made by ImageMagick at run time, by hand (streams
// full of clear codes, a header without data) and by the build (the game's
// twelve pictures); the real JPEG files are the pictures Debian's
// mate-backgrounds installs. The allocator is the default one, untuned, as
// a program meets it. Against libjpeg, the real files' figures take the
// faster of its two ways (the pixels ours gives, or its own default output:
// RGB, or grey for a grey file).
// Usage: imagefiles_bench [seconds per case [text in the names of the cases
// to run]]; ends with one line
// "RATIO name value" per figure (peer time / our time; above 1 = faster).
#include <gif_lib.h>
#include <png.h>
#include <glob.h>
#include <unistd.h>

#include <algorithm>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <initializer_list>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "gif.h"
#include "image_read.h"
#include "streams.h"

#ifndef KR_PICTURE_DIR
#define KR_PICTURE_DIR "../pictures"
#endif

namespace {

// Thread CPU time: a machine busy with other work disturbs it less than
// the wall clock.
double now() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double seconds_per_case = 0.4;
const char *only = nullptr;

bool wanted(const std::string &name) { return !only || name.find(only) != std::string::npos; }

struct Ratio {
  std::string name;
  double value;
};
std::vector<Ratio> ratios;
int mismatched_files = 0;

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

// A figure name from a case name: lower case letters, digits and '_'.
std::string slug(const std::string &prefix, const std::string &name) {
  std::string out = prefix;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (keep)
      out += c;
    else if (!out.empty() && out.back() != '_')
      out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

// Runs of a and b take turns until the time per case is used; the best
// run's seconds per call of each. A run repeats its call often enough to
// last about a millisecond, so small files are timed above the clock's cost.
template <typename A, typename B>
void best_times(A a, B b, double *best_a, double *best_b) {
  int reps = 1;
  for (;;) {
    double t0 = now();
    for (int k = 0; k < reps; k++) a();
    if (now() - t0 > 1e-3 || reps >= 1 << 20) break;
    reps *= 4;
  }
  *best_a = *best_b = 1e30;
  double total = 0;
  for (int runs = 0; total < seconds_per_case || runs < 5; runs++) {
    double t0 = now();
    for (int k = 0; k < reps; k++) a();
    double t1 = now();
    for (int k = 0; k < reps; k++) b();
    double t2 = now();
    double sa = (t1 - t0) / reps, sb = (t2 - t1) / reps;
    *best_a = sa < *best_a ? sa : *best_a;
    *best_b = sb < *best_b ? sb : *best_b;
    total += t2 - t0;
  }
}

FILE *memory_stream(const Bytes &bytes) {
  return fmemopen(const_cast<unsigned char *>(bytes.data()), bytes.size(), "rb");
}

// Pixels as rows of bytes, the form every check compares.
struct Pixels {
  int width = 0, height = 0, channels = 0;
  std::vector<unsigned char> data;
  bool ok() const { return width > 0 && height > 0; }
};

// ---- GIF ----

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

// giflib's whole-file read; the first image's pixels when out is given.
long giflib_decode(const Bytes &bytes, Pixels *out = nullptr) {
  MemReader r = {&bytes, 0};
  int err = 0;
  GifFileType *gif = DGifOpen(&r, giflib_input, &err);
  if (!gif) return -1;
  long sum = 0;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage &im = gif->SavedImages[0];
    sum = im.RasterBits[0];
    if (out) {
      out->width = im.ImageDesc.Width;
      out->height = im.ImageDesc.Height;
      out->channels = 1;
      out->data.assign(im.RasterBits, im.RasterBits + long(out->width) * out->height);
    }
  }
  DGifCloseFile(gif, &err);
  return sum;
}

int giflib_file_input(GifFileType *gif, GifByteType *buf, int n) {
  return int(fread(buf, 1, size_t(n), static_cast<FILE *>(gif->UserData)));
}

// giflib's whole-file read through a FILE* on the bytes, as gif_read reads.
long giflib_decode_stream(const Bytes &bytes) {
  FILE *f = memory_stream(bytes);
  int err = 0;
  GifFileType *gif = DGifOpen(f, giflib_file_input, &err);
  long sum = -1;
  if (gif) {
    sum = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 ? gif->SavedImages[0].RasterBits[0] : 0;
    DGifCloseFile(gif, &err);
  }
  fclose(f);
  return sum;
}

// Our GIF library's whole-file read (gif_read).
long our_tree(const Bytes &bytes, Pixels *out = nullptr) {
  FILE *f = memory_stream(bytes);
  GifFile *gif = gif_new();
  gif_read(f, gif);
  long sum = 0;
  for (int b = 0; b < gif->block_count; b++) {
    const GifImage *im = gif->blocks[b]->image;
    if (!im || !im->rows) continue;
    sum = im->rows[0][0];
    if (out) {
      out->width = im->width;
      out->height = im->height;
      out->channels = 1;
      for (int y = 0; y < im->height; y++) out->data.insert(out->data.end(), im->rows[y], im->rows[y] + im->width);
    }
    break;
  }
  gif_free(gif);
  fclose(f);
  return sum;
}

// Our picture reader (image_read_stream), the way the game loads pictures.
// At depth 8 the pixels are the file's indices, at depth 32 the bytes of
// each Colour.
long our_image(const Bytes &bytes, int depth, Pixels *out = nullptr) {
  FILE *f = memory_stream(bytes);
  Image *image = image_read_stream(f, depth);
  long sum = image ? long(depth == 8 ? image->rows8[0][0] : image->rows32[0][0]) : -1;
  if (image && out) {
    out->width = image->width;
    out->height = image->height;
    out->channels = depth == 8 ? 1 : 4;
    for (int y = 0; y < image->height; y++) {
      const unsigned char *row = depth == 8 ? image->rows8[y] : reinterpret_cast<unsigned char *>(image->rows32[y]);
      out->data.insert(out->data.end(), row, row + long(image->width) * out->channels);
    }
  }
  image_free(image);
  fclose(f);
  return sum;
}

// Pixels that differ between ours and the peer's; -1 when the sizes differ.
long differences(const Pixels &ours, const Pixels &peer) {
  if (ours.width != peer.width || ours.height != peer.height || ours.data.size() != peer.data.size()) return -1;
  long n = 0;
  for (size_t i = 0; i < ours.data.size(); i++) n += ours.data[i] != peer.data[i];
  return n;
}

bool report_check(const char *what, long diff) {
  if (diff == 0) return true;
  mismatched_files++;
  if (diff < 0)
    printf("  MISMATCH (%s): size differs from the peer's\n", what);
  else
    printf("  MISMATCH (%s): %ld bytes differ from the peer's\n", what, diff);
  return false;
}

void gif_case(const std::string &name, const Bytes &bytes) {
  if (!wanted(name)) return;
  Pixels peer, tree, reader;
  giflib_decode(bytes, &peer);
  our_tree(bytes, &tree);
  our_image(bytes, 8, &reader);
  if (!peer.ok()) {
    printf("%-40s giflib could not read it\n", name.c_str());
    return;
  }
  report_check("gif_read", differences(tree, peer));
  report_check("reader", differences(reader, peer));
  double t_tree, t_peer, t_reader, t_peer2;
  best_times([&] { our_tree(bytes); }, [&] { giflib_decode(bytes); }, &t_tree, &t_peer);
  best_times([&] { our_image(bytes, 8); }, [&] { giflib_decode(bytes); }, &t_reader, &t_peer2);
  t_peer = t_peer < t_peer2 ? t_peer : t_peer2;
  printf("%-40s %6zu %5dx%-5d %9.1f %9.1f %9.1f %6.2f %6.2f\n", name.c_str(), bytes.size() / 1024, peer.width,
         peer.height, t_tree * 1e6, t_reader * 1e6, t_peer * 1e6, t_peer / t_tree, t_peer / t_reader);
  ratios.push_back({slug("gif_", name), t_peer / t_reader});
  ratios.push_back({slug("gif_tree_", name), t_peer / t_tree});
}

// A GIF89a file of one w x h image with a 256-entry grey table; raster is the
// minimum code size byte and the sub-blocks (or nothing at all).
Bytes gif_file(int w, int h, const Bytes &raster) {
  Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
  auto word = [&](int v) {
    f.push_back(uint8_t(v));
    f.push_back(uint8_t(v >> 8));
  };
  word(w);
  word(h);
  f.push_back(0xF7);  // global table of 256
  f.push_back(0);
  f.push_back(0);
  for (int i = 0; i < 256; i++) f.insert(f.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  f.push_back(',');
  word(0);
  word(0);
  word(w);
  word(h);
  f.push_back(0);
  f.insert(f.end(), raster.begin(), raster.end());
  if (!raster.empty()) f.push_back(';');
  return f;
}

// clears clear codes, then a w x h picture written as one code per pixel,
// a clear code before every 200 pixels so that codes stay 9 bits wide.
Bytes clear_code_gif(int clears, int w, int h) {
  CodeWriter c;
  for (int k = 0; k < clears; k++) c.put(256, 9);
  for (int p = 0; p < w * h; p++) {
    if (p % 200 == 0) c.put(256, 9);
    c.put((p * 7 + p / w * 13) & 255, 9);
  }
  c.put(257, 9);
  return gif_file(w, h, c.raster(8));
}

// A 38-byte file whose header claims 16384 x 16384 pixels and that ends
// right after the minimum code size: every pixel reads as 0. Timed once
// against a limit of one second.
void truncated_case() {
  if (!wanted("truncated")) return;
  Bytes f = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x40, 0x00, 0x40, 0x80, 0, 0,  // screen, table of 2
             0, 0, 0, 255, 255, 255,                                            // the table
             0x21, 0xF9, 4, 0, 0, 0, 0, 0,                                      // graphic control
             ',', 0, 0, 0, 0, 0x00, 0x40, 0x00, 0x40, 0,                        // 16384 x 16384
             2};                                                                // minimum code size
  FILE *s = memory_stream(f);
  double t0 = now();
  Image *image = image_read_stream(s, 8);
  double t = now() - t0;
  fclose(s);
  long nonzero = -1;
  if (image) {
    nonzero = 0;
    for (int y = 0; y < image->height; y++)
      for (int x = 0; x < image->width; x++) nonzero += image->rows8[y][x] != 0;
  }
  printf("%zu-byte GIF claiming 16384 x 16384, no data: %.3f s (%s)\n", f.size(), t,
         !image ? "NOT READ" : nonzero ? "MISMATCH: pixels not 0" : "every pixel 0");
  if (!image || nonzero) mismatched_files++;
  image_free(image);
  ratios.push_back({"gif_truncated_16384_vs_1s", 1.0 / t});
}

// ---- PNG ----

double screen_gamma() {
  const char *text = getenv("SCREEN_GAMMA");
  return text && *text ? atof(text) : 2.2;
}

// A plain libpng read into 32-bit rows, asked for the pixels our reader
// gives at depth 32: transparency, red, green, blue, 8 bits each, with the
// same gamma handling.
long libpng_decode(const Bytes &bytes, Pixels *out = nullptr) {
  FILE *f = memory_stream(bytes);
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
  png_set_invert_alpha(png);
  png_set_packing(png);
  png_set_expand_gray_1_2_4_to_8(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  png_set_filler(png, 0, PNG_FILLER_BEFORE);
  png_set_swap_alpha(png);
  int intent = 0;
  if (png_get_sRGB(png, info, &intent)) {
    png_set_sRGB(png, info, intent);
  } else {
    double file_gamma = 0;
    if (!png_get_gAMA(png, info, &file_gamma)) file_gamma = 0.45455;
    png_set_gamma(png, screen_gamma(), file_gamma);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  size_t row_bytes = png_get_rowbytes(png, info);
  for (png_uint_32 y = 0; y < h; y++) rows.push_back(static_cast<png_bytep>(malloc(row_bytes)));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  long sum = rows[0][1];
  if (out) {
    out->width = int(w);
    out->height = int(h);
    out->channels = 4;
    for (png_bytep r : rows) out->data.insert(out->data.end(), r, r + row_bytes);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  for (png_bytep r : rows) free(r);
  fclose(f);
  return sum;
}

void png_case(const std::string &name, const Bytes &bytes) {
  if (!wanted(name)) return;
  Pixels peer, ours;
  libpng_decode(bytes, &peer);
  our_image(bytes, 32, &ours);
  if (!peer.ok()) {
    printf("%-40s libpng could not read it\n", name.c_str());
    return;
  }
  report_check("reader", differences(ours, peer));
  double t_ours, t_peer;
  best_times([&] { our_image(bytes, 32); }, [&] { libpng_decode(bytes); }, &t_ours, &t_peer);
  printf("%-40s %6zu %5dx%-5d %9.1f %9.1f %6.2f\n", name.c_str(), bytes.size() / 1024, peer.width, peer.height,
         t_ours * 1e6, t_peer * 1e6, t_peer / t_ours);
  ratios.push_back({slug("png_", name), t_peer / t_ours});
}

// ---- JPEG ----

struct JpegFail {
  jpeg_error_mgr err;
  jmp_buf jump;
};

void jpeg_fail(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegFail *>(cinfo->err)->jump, 1); }

// A plain libjpeg read into rows of its own, asked for the pixels our
// reader gives at depth 32 (four bytes: a spare byte, then red, green,
// blue), or with its default output (RGB or grey) when same_pixels is
// false; as Colour bytes (transparency 0, red, green, blue) when out is
// given.
long libjpeg_decode(const Bytes &bytes, Pixels *out = nullptr, bool same_pixels = true) {
  jpeg_decompress_struct cinfo;
  JpegFail fail;
  cinfo.err = jpeg_std_error(&fail.err);
  fail.err.error_exit = jpeg_fail;
  std::vector<JSAMPROW> rows;
  if (setjmp(fail.jump)) {
    jpeg_destroy_decompress(&cinfo);
    for (JSAMPROW r : rows) free(r);
    return -1;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (same_pixels && (cinfo.out_color_space == JCS_RGB || cinfo.out_color_space == JCS_GRAYSCALE))
    cinfo.out_color_space = JCS_EXT_XRGB;
  jpeg_start_decompress(&cinfo);
  size_t row_bytes = size_t(cinfo.output_width) * size_t(cinfo.output_components);
  for (JDIMENSION y = 0; y < cinfo.output_height; y++) rows.push_back(static_cast<JSAMPROW>(malloc(row_bytes)));
  while (cinfo.output_scanline < cinfo.output_height)
    jpeg_read_scanlines(&cinfo, &rows[cinfo.output_scanline], cinfo.output_height - cinfo.output_scanline);
  jpeg_finish_decompress(&cinfo);
  long sum = rows[0][0];
  if (out) {
    out->width = int(cinfo.output_width);
    out->height = int(cinfo.output_height);
    out->channels = 4;
    int c = cinfo.output_components;
    for (JSAMPROW r : rows)
      for (JDIMENSION x = 0; x < cinfo.output_width; x++) {
        const JSAMPLE *p = r + x * c + (c == 4 ? 1 : 0);
        out->data.insert(out->data.end(), {0, p[0], p[c == 1 ? 0 : 1], p[c == 1 ? 0 : 2]});
      }
  }
  jpeg_destroy_decompress(&cinfo);
  for (JSAMPROW r : rows) free(r);
  return sum;
}

// Returns the faster libjpeg time of the two ways and ours.
std::pair<double, double> jpeg_case(const std::string &name, const Bytes &bytes) {
  if (!wanted(name)) return {0, 0};
  Pixels peer, ours;
  libjpeg_decode(bytes, &peer);
  our_image(bytes, 32, &ours);
  if (!peer.ok()) {
    printf("%-40s libjpeg could not read it\n", name.c_str());
    return {0, 0};
  }
  report_check("reader", differences(ours, peer));
  Pixels plain;
  libjpeg_decode(bytes, &plain, false);
  report_check("libjpeg's default output", differences(plain, peer));
  double t_ours, t_peer, t_ours2, t_plain;
  best_times([&] { our_image(bytes, 32); }, [&] { libjpeg_decode(bytes); }, &t_ours, &t_peer);
  best_times([&] { our_image(bytes, 32); }, [&] { libjpeg_decode(bytes, nullptr, false); }, &t_ours2, &t_plain);
  t_ours = t_ours < t_ours2 ? t_ours : t_ours2;
  printf("%-40s %6zu %5dx%-5d %9.1f %9.1f %6.2f %10.1f %6.2f\n", name.c_str(), bytes.size() / 1024, peer.width,
         peer.height, t_ours * 1e6, t_peer * 1e6, t_peer / t_ours, t_plain * 1e6, t_plain / t_ours);
  ratios.push_back({slug("jpeg_", name), t_peer / t_ours});
  return {std::min(t_peer, t_plain), t_ours};
}

// One file decoded again and again, `times` in a row on each side, in
// turns: what a program that opens picture after picture meets, page faults
// of memory the allocator gave back included. Seconds for the rows of each.
std::pair<double, double> jpeg_repeated(const Bytes &bytes, int times) {
  double ours = 1e30, peer = 1e30;
  for (int round = 0; round < 5; round++) {
    double t0 = now();
    for (int k = 0; k < times; k++) our_image(bytes, 32);
    double t1 = now();
    for (int k = 0; k < times; k++) libjpeg_decode(bytes, nullptr, false);
    double t2 = now();
    ours = std::min(ours, t1 - t0);
    peer = std::min(peer, t2 - t1);
  }
  return {peer, ours};
}

// The JPEG pictures under folder, in name order.
std::vector<std::string> real_jpegs(const char *folder) {
  std::vector<std::string> out;
  for (const char *pattern : {"/*.jpg", "/*/*.jpg"}) {
    glob_t g{};
    if (glob((std::string(folder) + pattern).c_str(), 0, nullptr, &g) == 0)
      for (size_t i = 0; i < g.gl_pathc; i++) out.push_back(g.gl_pathv[i]);
    globfree(&g);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The files matching the patterns, in name order.
std::vector<std::string> files_matching(std::initializer_list<const char *> patterns) {
  std::vector<std::string> out;
  for (const char *pattern : patterns) {
    glob_t g{};
    if (glob(pattern, 0, nullptr, &g) == 0)
      for (size_t i = 0; i < g.gl_pathc; i++) out.push_back(g.gl_pathv[i]);
    globfree(&g);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The smallest and the median of ratios (not empty).
std::pair<double, double> min_median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

// Small real icons, as Debian installs them, read whole by each side
// through a FILE* on the file's bytes: gif_read against giflib's DGifSlurp,
// and our PNG reader against the plain libpng read. Icons take microseconds,
// so each file gets a short share of time of its own.
void icon_cases() {
  const double saved = seconds_per_case;
  // The whole set at 20 ms a file; a few files asked for by name get the
  // full time per case.
  if (!only || strcmp(only, "icon") == 0) seconds_per_case = std::min(seconds_per_case, 0.02);
  std::vector<double> gif;
  printf("\nGIF icons: gif_read against giflib DGifSlurp, both through a FILE*\n");
  for (const std::string &path : files_matching({"/usr/lib/python3*/idlelib/Icons/*.gif"})) {
    std::string base = path.substr(path.rfind('/') + 1);
    base = base.substr(0, base.rfind('.'));
    if (!wanted("icon gif " + base)) continue;
    const Bytes bytes = load(path);
    Pixels peer, tree;
    giflib_decode(bytes, &peer);
    our_tree(bytes, &tree);
    if (!peer.ok()) continue;
    if (!report_check("gif_read", differences(tree, peer))) continue;
    double t_ours, t_peer;
    best_times([&] { our_tree(bytes); }, [&] { giflib_decode_stream(bytes); }, &t_ours, &t_peer);
    printf("%-40s %5dx%-5d ours %7.2f us, giflib %7.2f us, ratio %.2f\n", path.c_str(), peer.width, peer.height,
           t_ours * 1e6, t_peer * 1e6, t_peer / t_ours);
    ratios.push_back({slug("gif_read_icon_", base), t_peer / t_ours});
    gif.push_back(t_peer / t_ours);
  }
  if (gif.empty()) {
    printf("(no GIF icons under /usr/lib/python3*/idlelib/Icons: scripts/setup developer installs idle-python3.11)\n");
  } else {
    auto [lo, mid] = min_median(gif);
    printf("%zu GIF icons: ratio min %.3f, median %.3f\n", gif.size(), lo, mid);
    ratios.push_back({"gif_read_icon_min", lo});
    ratios.push_back({"gif_read_icon_median", mid});
  }
  std::vector<double> png;
  int below = 0;
  std::string worst;
  for (const std::string &path : files_matching({"/usr/share/icons/*/16x16/*/*.png", "/usr/share/icons/*/32x32/*/*.png"})) {
    if (!wanted("icon png " + path)) continue;
    const Bytes bytes = load(path);
    Pixels peer, ours;
    libpng_decode(bytes, &peer);
    if (!peer.ok()) continue;
    our_image(bytes, 32, &ours);
    if (!report_check("reader", differences(ours, peer))) {
      printf("  (%s)\n", path.c_str());
      continue;
    }
    double t_ours, t_peer;
    best_times([&] { our_image(bytes, 32); }, [&] { libpng_decode(bytes); }, &t_ours, &t_peer);
    // 20 ms is short on a busy machine: a file that looks slower than the
    // peer is timed again, both sides, for ten times as long.
    if (t_peer < t_ours) {
      const double short_time = seconds_per_case;
      seconds_per_case = 10 * short_time;
      best_times([&] { our_image(bytes, 32); }, [&] { libpng_decode(bytes); }, &t_ours, &t_peer);
      seconds_per_case = short_time;
    }
    const double r = t_peer / t_ours;
    if (png.empty() || r < *std::min_element(png.begin(), png.end())) worst = path;
    png.push_back(r);
    below += r < 0.95;
  }
  printf("\nPNG icons (16x16 and 32x32 under /usr/share/icons): our reader against libpng, both through a FILE*\n");
  if (png.empty()) {
    printf("(no PNG icons under /usr/share/icons)\n");
  } else {
    auto [lo, mid] = min_median(png);
    printf("%zu PNG icons: ratio min %.3f (%s), median %.3f, %d below 0.95\n", png.size(), lo, worst.c_str(), mid,
           below);
    ratios.push_back({"png_icon_min", lo});
    ratios.push_back({"png_icon_median", mid});
  }
  seconds_per_case = saved;
}

// ---- inputs ----

struct Case {
  const char *name;
  const char *args;  // ImageMagick arguments before the output name
};

const Case gif_cases[] = {
    {"plasma 1600x1200, 256 colours", "-seed 7 -size 1600x1200 plasma:fractal -colors 256"},
    {"rose x10, 256 colours", "rose: -scale 1000% -colors 256"},
    {"gradient 2048x1536 dithered, 64 colours", "-size 2048x1536 gradient:red-blue -colors 64"},
    {"plasma 1600x1200 interlaced", "-seed 8 -size 1600x1200 plasma:fractal -colors 256 -interlace GIF"},
    {"noise 1024x1024, 256 colours", "-seed 9 -size 1024x1024 xc: +noise Random -colors 256"},
    {"checkerboard 2000x2000", "-size 2000x2000 pattern:checkerboard"},
    {"noise 50x50, 256 colours", "-seed 10 -size 50x50 xc: +noise Random -colors 256"},
    {"plasma 50x50, 64 colours", "-seed 11 -size 50x50 plasma:fractal -colors 64"},
};

const Case png_cases[] = {
    {"plasma 1600x1200 RGB", "-seed 7 -size 1600x1200 plasma:fractal PNG24:"},
    {"rose x10 RGB", "rose: -scale 1000% PNG24:"},
    {"logo RGBA", "logo: -fuzz 10% -transparent white PNG32:"},
    {"plasma 1600x1200 RGBA", "-seed 12 -size 1600x1200 plasma:fractal -alpha set -channel A -evaluate set 60% PNG32:"},
    {"plasma 1600x1200 RGB interlaced", "-seed 8 -size 1600x1200 plasma:fractal -interlace PNG PNG24:"},
    {"gradient 2048x1536 grey 16-bit", "-size 2048x1536 gradient: -define png:bit-depth=16 -define png:color-type=0"},
    {"plasma 1600x1200 palette", "-seed 9 -size 1600x1200 plasma:fractal -colors 200 PNG8:"},
    {"plasma 50x50 RGBA", "-seed 13 -size 50x50 plasma:fractal -alpha set -channel A -evaluate set 50% PNG32:"},
    {"logo 32x32 palette", "logo: -resize 32x32! -colors 16 PNG8:"},
    {"rose 70x46 RGB", "rose: PNG24:"},
};

const Case jpeg_cases[] = {
    {"plasma 1600x1200", "-seed 7 -size 1600x1200 plasma:fractal -quality 90 JPEG:"},
    {"rose x10", "rose: -scale 1000% -quality 85 JPEG:"},
    {"plasma 1600x1200 progressive", "-seed 8 -size 1600x1200 plasma:fractal -interlace JPEG -quality 90 JPEG:"},
    {"gradient 2048x1536 grey", "-size 2048x1536 gradient: -colorspace Gray -quality 90 JPEG:"},
    {"plasma 50x50", "-seed 11 -size 50x50 plasma:fractal -quality 90 JPEG:"},
};

std::string make_dir() {
  char tmpl[] = "/tmp/kr-imagebench-XXXXXX";
  const char *d = mkdtemp(tmpl);
  return d ? d : "/tmp";
}

// The arguments may end in an output format prefix such as "PNG24:".
Bytes convert(const std::string &dir, const std::string &args, const char *extension) {
  std::string a = args, format;
  size_t cut = a.rfind(' ');
  if (!a.empty() && a.back() == ':' && cut != std::string::npos) {
    format = a.substr(cut + 1);
    a = a.substr(0, cut);
  }
  std::string out = dir + "/bench." + extension;
  std::string cmd = "convert " + a + " '" + format + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  Bytes bytes = load(out);
  unlink(out.c_str());
  return bytes;
}

const char *const game_pictures[] = {"mush", "mush2", "city", "dcity", "grass", "ques",
                                     "cross1", "crater", "blast", "smoke1", "smoke2", "fire"};

}  // namespace

int main(int argc, char **argv) {
  if (argc > 1) seconds_per_case = atof(argv[1]);
  if (argc > 2) only = argv[2];
  std::string dir = make_dir();

  printf("GIF: our gif_read (tree) and our reader (image_read_stream, depth 8) against giflib DGifSlurp\n");
  printf("(all from memory, best of turns, CPU time per file; ratio = giflib time / our time)\n");
  printf("%-40s %6s %11s %9s %9s %9s %6s %6s\n", "file", "KiB", "size", "tree us", "reader us", "giflib us", "tree",
         "reader");
  for (const Case &c : gif_cases) {
    if (!wanted(c.name)) continue;
    Bytes bytes = convert(dir, c.args, "gif");
    if (bytes.empty())
      printf("%-40s (ImageMagick failed)\n", c.name);
    else
      gif_case(c.name, bytes);
  }
  int pictures = 0;
  for (const char *p : game_pictures) {
    Bytes bytes = load(std::string(KR_PICTURE_DIR) + "/" + p + ".gif");
    if (bytes.empty()) continue;
    gif_case(std::string("game ") + p, bytes);
    pictures++;
  }
  if (pictures == 0) printf("(the game's pictures are not in %s: build the kr_pictures target)\n", KR_PICTURE_DIR);
  gif_case("clear codes 20000, then 256x256", clear_code_gif(20000, 256, 256));
  truncated_case();

  printf("\nPNG: our reader (image_read_stream, depth 32) against libpng asked for the same pixels\n");
  printf("%-40s %6s %11s %9s %9s %6s\n", "file", "KiB", "size", "ours us", "libpng us", "ratio");
  for (const Case &c : png_cases) {
    if (!wanted(c.name)) continue;
    Bytes bytes = convert(dir, c.args, "png");
    if (bytes.empty())
      printf("%-40s (ImageMagick failed)\n", c.name);
    else
      png_case(c.name, bytes);
  }

  printf("\nJPEG: our reader (image_read_stream, depth 32) against a plain libjpeg read asked for the same\n");
  printf("4-byte pixels (the ratio figure), and against its default 3- or 1-byte output (for information)\n");
  printf("%-40s %6s %11s %9s %9s %6s %10s %6s\n", "file", "KiB", "size", "ours us", "libjpeg us", "ratio",
         "default us", "ratio");
  for (const Case &c : jpeg_cases) {
    if (!wanted(c.name)) continue;
    Bytes bytes = convert(dir, c.args, "jpg");
    if (bytes.empty())
      printf("%-40s (ImageMagick failed)\n", c.name);
    else
      jpeg_case(c.name, bytes);
  }
  rmdir(dir.c_str());

  if (!only || strstr(only, "icon")) icon_cases();

  // Real pictures, as Debian installs them; the figure is the faster of
  // libjpeg's two ways against ours.
  const char *folder = "/usr/share/backgrounds/mate";
  std::vector<std::string> files = real_jpegs(folder);
  std::vector<double> real;
  std::string largest;
  size_t largest_size = 0;
  for (const std::string &path : files) {
    Bytes bytes = load(path);
    std::string base = path.substr(path.rfind('/') + 1);
    base = base.substr(0, base.rfind('.'));
    auto [peer, ours] = jpeg_case("real " + base, bytes);
    if (ours <= 0) continue;
    real.push_back(peer / ours);
    ratios.back().value = peer / ours;  // jpeg_real_<name>: against libjpeg's faster way
    if (bytes.size() > largest_size && base.find("5640") == std::string::npos) {
      largest_size = bytes.size();
      largest = path;
    }
  }
  if (real.empty()) {
    printf("(no JPEG pictures in %s: scripts/setup developer installs mate-backgrounds)\n", folder);
  } else {
    std::sort(real.begin(), real.end());
    printf("%zu real files: ratio %.3f to %.3f, median %.3f\n", real.size(), real.front(), real.back(),
           real[real.size() / 2]);
    ratios.push_back({"jpeg_real_min", real.front()});
    ratios.push_back({"jpeg_real_median", real[real.size() / 2]});
    auto [peer, ours] = jpeg_repeated(load(largest), 10);
    printf("%s decoded 10 times in a row: ours %.1f ms, libjpeg %.1f ms, ratio %.3f\n", largest.c_str(), ours * 1e3,
           peer * 1e3, peer / ours);
    ratios.push_back({"jpeg_real_repeated", peer / ours});
  }

  printf("\n%d file(s) whose pixels differ from the peer's\n", mismatched_files);
  for (const Ratio &r : ratios) printf("RATIO %s %.3f\n", r.name.c_str(), r.value);
  return mismatched_files ? 1 : 0;
}
