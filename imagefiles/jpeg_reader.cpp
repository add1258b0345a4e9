// JPEG files into the reader's rows with libjpeg (API 62): errors, messages
// and progress come back through the reader's hooks; libjpeg's own memory
// comes from the toolkit allocator.
//
// libjpeg leaves an error by longjmp back to image_read_jpeg, so nothing
// between the jump target and libjpeg holds an object with a destructor, and
// the state that outlives a jump sits in a heap record whose pointer never
// changes after setjmp.
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

#include "image_read.h"
#include "image_read_private.h"
#include "jpeg_memory_private.h"
#include "mem.h"

namespace {

// Requests beyond this fail inside libjpeg (its out-of-memory error) instead
// of ending the program.
constexpr size_t JPEG_MAX_BLOCK = size_t(1) << 30;
// Whole-image buffers (progressive and multi-scan files) are limited to this;
// a larger need is libjpeg's "backing store" error.
constexpr long JPEG_MAX_MEMORY = 1L << 30;
// Each scan costs a pass over the coefficients, and a tiny hostile file can
// hold thousands: a file of more than JPEG_MAX_SCANS scans, or of more than
// JPEG_FEW_SCANS scans whose passes together exceed JPEG_MAX_SCAN_WORK
// pixels, is refused. Real progressive files have about ten.
constexpr int JPEG_MAX_SCANS = 1000;
constexpr int JPEG_FEW_SCANS = 100;
constexpr double JPEG_MAX_SCAN_WORK = 4294967296.0;

// Bytes read from the stream at a time. libjpeg decodes entropy-coded data
// by its fast path only while a few hundred bytes are buffered, so a larger
// buffer than the stdio source's keeps it there nearly all the time.
constexpr size_t JPEG_INPUT_BUFFER = 65536;

// The stdio source of libjpeg with a larger buffer: the same stream, the
// same messages at its end.
struct JpegSource {
  jpeg_source_mgr pub;
  FILE *stream;
  boolean start_of_file;
  JOCTET buffer[JPEG_INPUT_BUFFER];
};

struct JpegRead {
  jpeg_decompress_struct cinfo;  // first: libjpeg's pointer is the record's
  jpeg_error_mgr err;
  jpeg_progress_mgr progress;
  jmp_buf jump;
  ImageReader *reader;
  JpegSource source;
};

JpegRead *of(j_common_ptr cinfo) { return reinterpret_cast<JpegRead *>(cinfo); }

void source_init(j_decompress_ptr cinfo) { of(reinterpret_cast<j_common_ptr>(cinfo))->source.start_of_file = TRUE; }

boolean source_fill(j_decompress_ptr cinfo) {
  JpegSource *src = &of(reinterpret_cast<j_common_ptr>(cinfo))->source;
  size_t n = fread(src->buffer, 1, JPEG_INPUT_BUFFER, src->stream);
  if (n == 0) {
    if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // An end-of-image marker, so that the decoder finishes what it has.
    src->buffer[0] = JOCTET(0xFF);
    src->buffer[1] = JOCTET(JPEG_EOI);
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->start_of_file = FALSE;
  return TRUE;
}

void source_skip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr *src = cinfo->src;
  while (count > long(src->bytes_in_buffer)) {
    count -= long(src->bytes_in_buffer);
    source_fill(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}

void source_term(j_decompress_ptr) {}

void jpeg_reader_source(JpegRead *j, FILE *stream) {
  JpegSource *src = &j->source;
  src->pub.init_source = source_init;
  src->pub.fill_input_buffer = source_fill;
  src->pub.skip_input_data = source_skip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = source_term;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  src->stream = stream;
  src->start_of_file = TRUE;
  j->cinfo.src = &src->pub;
}

extern "C" void jpeg_reader_output_message(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  ImageReader *reader = of(cinfo)->reader;
  if (reader->on_message) reader->on_message(reader, text);
}

extern "C" void jpeg_reader_error_exit(j_common_ptr cinfo) {
  cinfo->err->output_message(cinfo);
  longjmp(of(cinfo)->jump, 1);
}

extern "C" void jpeg_reader_progress(j_common_ptr cinfo) {
  JpegRead *j = of(cinfo);
  ImageReader *reader = j->reader;
  reader->pass = cinfo->progress->completed_passes + 1;
  reader->passes = cinfo->progress->total_passes;
  int scans = j->cinfo.input_scan_number;
  double work = double(scans) * double(j->cinfo.image_width) * double(j->cinfo.image_height);
  if (scans > JPEG_MAX_SCANS || (scans > JPEG_FEW_SCANS && work > JPEG_MAX_SCAN_WORK)) longjmp(j->jump, 1);
  if (!reader_check(reader, reader->on_progress)) longjmp(j->jump, 1);
}

// A colour map of the palette's first 256 entries in libjpeg's image pool.
void jpeg_colormap_from_palette(JpegRead *j, const Palette *palette) {
  int n = palette->count > 256 ? 256 : palette->count;
  JSAMPARRAY map = j->cinfo.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&j->cinfo), JPOOL_IMAGE, JDIMENSION(n), 3);
  for (int i = 0; i < n; i++) {
    map[0][i] = JSAMPLE(colour_r(palette->colours[i]));
    map[1][i] = JSAMPLE(colour_g(palette->colours[i]));
    map[2][i] = JSAMPLE(colour_b(palette->colours[i]));
  }
  j->cinfo.colormap = map;
  j->cinfo.quantize_colors = TRUE;
  j->cinfo.desired_number_of_colors = n;
  j->cinfo.actual_number_of_colors = n;
}

// Adobe CMYK files are stored inverted: 255 is no ink.
Colour cmyk_colour(int c, int m, int y, int k) { return colour_rgb(c * k / 255, m * k / 255, y * k / 255); }

// The quantizer's colours, then white and black.
Palette *jpeg_palette_from_colormap(const jpeg_decompress_struct *cinfo) {
  int n = cinfo->colormap ? cinfo->actual_number_of_colors : 0;
  Palette *palette = palette_create(n + 2, nullptr);
  JSAMPARRAY map = cinfo->colormap;
  for (int i = 0; i < n; i++) {
    if (cinfo->out_color_components >= 4)
      palette->colours[i] = cmyk_colour(map[0][i], map[1][i], map[2][i], map[3][i]);
    else if (cinfo->out_color_components == 3)
      palette->colours[i] = colour_rgb(map[0][i], map[1][i], map[2][i]);
    else
      palette->colours[i] = colour_rgb(map[0][i], map[0][i], map[0][i]);
  }
  palette->colours[n] = colour_rgb(255, 255, 255);
  palette->colours[n + 1] = colour_rgb(0, 0, 0);
  return palette;
}

void convert_row(const jpeg_decompress_struct *cinfo, const JSAMPLE *in, Colour *out) {
  int w = int(cinfo->output_width);
  switch (cinfo->output_components) {
    case 1:
      for (int x = 0; x < w; x++) out[x] = colour_rgb(in[x], in[x], in[x]);
      break;
    case 3:
      for (int x = 0; x < w; x++, in += 3) out[x] = colour_rgb(in[0], in[1], in[2]);
      break;
    case 4:
      for (int x = 0; x < w; x++, in += 4) out[x] = cmyk_colour(in[0], in[1], in[2], in[3]);
      break;
    default:
      for (int x = 0; x < w; x++, in += cinfo->output_components) out[x] = colour_rgb(in[0], in[0], in[0]);
      break;
  }
}

// Images of at least this many bytes are written past the cache: they do not
// fit in it, and the caller meets their first rows long after the last.
constexpr long JPEG_STREAM_BYTES = 1L << 20;

// Four bytes a pixel from libjpeg (a spare byte, then red, green, blue in
// Colour order) or one grey byte a pixel, into a Colour row: transparency 0.
template <bool Grey>
Colour row_pixel(const JSAMPLE *in, int32_t x) {
  if (Grey) return Colour(in[x]) * 0x01010100u;
  Colour c;
  std::memcpy(&c, in + 4 * x, 4);
  return c & ~Colour(0xFF);
}

template <bool Grey>
void store_row(const JSAMPLE *in, Colour *out, int32_t w, bool stream) {
  int32_t x = 0;
#if defined(__SSE2__)
  if (stream) {
    // To the first 16-byte boundary, then whole vectors stored around the
    // cache, as libjpeg itself does into aligned rows.
    for (; x < w && (reinterpret_cast<uintptr_t>(out + x) & 15) != 0; x++) out[x] = row_pixel<Grey>(in, x);
    const __m128i keep = _mm_set1_epi32(int(~0xFFu));
    for (; x + 4 <= w; x += 4) {
      __m128i v;
      if (Grey) {
        uint32_t g4;
        std::memcpy(&g4, in + x, 4);
        __m128i g = _mm_cvtsi32_si128(int(g4));
        g = _mm_unpacklo_epi8(g, g);
        v = _mm_unpacklo_epi16(g, g);
      } else {
        v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 4 * x));
      }
      _mm_stream_si128(reinterpret_cast<__m128i *>(out + x), _mm_and_si128(v, keep));
    }
  }
#else
  (void)stream;
#endif
  for (; x < w; x++) out[x] = row_pixel<Grey>(in, x);
}

void stream_done() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// Destroys the decompressor and frees the record; -1.
int finish(JpegRead *j, int failed) {
  ImageReader *reader = j->reader;
  jpeg_destroy_decompress(&j->cinfo);
  mem_free(j);
  if (failed && reader->on_failure) reader->on_failure(reader);
  return -1;
}

}  // namespace

int image_read_jpeg(ImageReader *reader) {
  reader->status = 1;
  if (!reader->stream) return -1;
  // Zeroed up to the source's buffer, which is only ever written by reads.
  JpegRead *const j = static_cast<JpegRead *>(mem_alloc(sizeof(JpegRead)));
  std::memset(static_cast<void *>(j), 0, offsetof(JpegRead, source) + offsetof(JpegSource, buffer));
  j->reader = reader;
  j->cinfo.err = jpeg_std_error(&j->err);
  j->err.error_exit = jpeg_reader_error_exit;
  j->err.output_message = jpeg_reader_output_message;
  if (setjmp(j->jump)) return finish(j, 1);

  jpeg_create_decompress(&j->cinfo);
  jpeg_memory_install(reinterpret_cast<j_common_ptr>(&j->cinfo), JPEG_MAX_BLOCK, JPEG_MAX_MEMORY);
  if (j->err.trace_level == 0) {
    j->progress.progress_monitor = jpeg_reader_progress;
    j->cinfo.progress = &j->progress;
  }
  jpeg_reader_source(j, reader->stream);
  jpeg_read_header(&j->cinfo, TRUE);
  j->cinfo.scale_num = 1;
  j->cinfo.scale_denom = 1;
  reader->width = int32_t(j->cinfo.image_width);
  reader->height = int32_t(j->cinfo.image_height);
  reader->passes = 1;
  reader->row = 0;
  reader->rows_done = 0;
  reader->row_span = 1;
  if (!reader_size_ok(reader->width, reader->height)) {
    reader->width = reader->height = 0;
    return finish(j, 1);
  }
  if (reader->depth == 8 && reader->target_palette && reader->target_palette->count > 0) {
    jpeg_colormap_from_palette(j, reader->target_palette);
  } else if (reader->depth == 8) {
    j->cinfo.quantize_colors = TRUE;
    j->cinfo.desired_number_of_colors = reader->wanted_colours > 0 ? reader->wanted_colours : 256;
  }
  // At depth 32 libjpeg writes colour four bytes a pixel in Colour order
  // (the spare byte is the transparency, cleared afterwards) and grey one
  // byte a pixel, which is widened into the Colour rows.
  const bool direct = reader->depth == 32 &&
                      (j->cinfo.out_color_space == JCS_RGB || j->cinfo.out_color_space == JCS_GRAYSCALE);
  const bool grey = direct && j->cinfo.out_color_space == JCS_GRAYSCALE;
  if (direct && !grey) j->cinfo.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_XRGB : JCS_EXT_BGRX;
  if (!reader_check(reader, reader->on_start)) return finish(j, 0);
  reader->status = 2;
  jpeg_start_decompress(&j->cinfo);
  if (j->cinfo.output_width != JDIMENSION(reader->width) || j->cinfo.output_height != JDIMENSION(reader->height))
    return finish(j, 1);
  if (reader->depth == 8) reader->palette = jpeg_palette_from_colormap(&j->cinfo);
  if (!reader_check(reader, reader->on_colours)) return finish(j, 0);

  int64_t line_bytes = int64_t(j->cinfo.output_width) * int64_t(j->cinfo.output_components);
  JSAMPARRAY line = direct ? nullptr
                           : j->cinfo.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&j->cinfo), JPOOL_IMAGE,
                                                        JDIMENSION(line_bytes), 1);
  // As many lines as libjpeg gives at once (its row group), each starting
  // 16 bytes past a 32-byte boundary: libjpeg's vector colour conversion
  // writes 32-byte aligned lines around the cache, and these stay in it
  // until they are read back.
  JSAMPROW lines[4] = {};
  int line_count = 0;
  if (direct) {
    line_count = j->cinfo.max_v_samp_factor < 1 ? 1 : j->cinfo.max_v_samp_factor > 4 ? 4 : j->cinfo.max_v_samp_factor;
    int64_t stride = (line_bytes + 31) / 32 * 32 + 32;
    auto *block = static_cast<JSAMPLE *>(j->cinfo.mem->alloc_large(reinterpret_cast<j_common_ptr>(&j->cinfo),
                                                                   JPOOL_IMAGE, size_t(stride * line_count + 64)));
    JSAMPLE *first = block + ((48 - (reinterpret_cast<uintptr_t>(block) & 31)) & 31);
    for (int k = 0; k < line_count; k++) lines[k] = first + k * stride;
  }
  const bool stream = int64_t(reader->width) * int64_t(reader->height) * int64_t(sizeof(Colour)) >= JPEG_STREAM_BYTES;
  // Every pixel is written before the rows are handed out.
  reader_alloc_rows(reader, line_bytes, 0);
  reader->status = 3;
  // Without a hook watching row by row, libjpeg gets as many rows as it
  // will give at once.
  const bool one_by_one = reader_watches_rows(reader) || !(direct || reader->depth == 8);
  while (j->cinfo.output_scanline < j->cinfo.output_height) {
    int32_t row = int32_t(j->cinfo.output_scanline);
    reader->row = row;
    JDIMENSION left = j->cinfo.output_height - JDIMENSION(row);
    JDIMENSION want = one_by_one ? 1 : direct && left > JDIMENSION(line_count) ? JDIMENSION(line_count) : left;
    // Colour goes straight into a row unless the row lies on a 32-byte
    // boundary (it would be written past the cache and read back from
    // memory); such rows, and grey, go through the lines.
    JSAMPROW via[4];
    for (JDIMENSION k = 0; direct && k < want; k++) {
      Colour *out = reader->rows32[row + int32_t(k)];
      via[k] = !grey && (reinterpret_cast<uintptr_t>(out) & 31) != 0 ? reinterpret_cast<JSAMPROW>(out) : lines[k];
    }
    JSAMPROW *targets = reader->depth == 8 ? reader->rows8 + row : direct ? via : line;
    // A stdio source never suspends; no line would mean no progress.
    JDIMENSION got = jpeg_read_scanlines(&j->cinfo, targets, want);
    if (got < 1) return finish(j, 1);
    for (JDIMENSION k = 0; k < got; k++) {
      reader->row = row + int32_t(k);
      if (grey) {
        store_row<true>(lines[k], reader->rows32[reader->row], reader->width, stream);
      } else if (direct && via[k] == lines[k]) {
        store_row<false>(lines[k], reader->rows32[reader->row], reader->width, stream);
      } else if (direct) {
        Colour *out = reader->rows32[reader->row];
        const int32_t w = reader->width;
        int32_t x = 0;
        // Eight at a time, which the compiler turns into whole vectors.
        for (; x + 8 <= w; x += 8)
          for (int i = 0; i < 8; i++) out[x + i] &= ~Colour(0xFF);
        for (; x < w; x++) out[x] &= ~Colour(0xFF);
      } else if (reader->depth == 32) {
        convert_row(&j->cinfo, line[0], reader->rows32[reader->row]);
      }
      reader->rows_done++;
      if (!reader_row_done(reader)) {
        if (stream) stream_done();
        return finish(j, 0);
      }
    }
  }
  if (stream) stream_done();
  jpeg_finish_decompress(&j->cinfo);
  jpeg_destroy_decompress(&j->cinfo);
  mem_free(j);
  if (!reader_check(reader, reader->on_finish)) return -1;
  reader->status = 0;
  return 0;
}
