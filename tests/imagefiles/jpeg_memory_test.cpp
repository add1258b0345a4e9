// The JPEG reader's memory manager for libjpeg: its limits and its
// whole-image arrays, on a decompressor of the test's own.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>

#include "fixtures.h"
#include "jpeg_memory_private.h"

#include <jerror.h>

namespace {

struct Decoder {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  std::jmp_buf jump;
  int code = 0;
};

void jump_out(j_common_ptr cinfo) {
  auto *d = reinterpret_cast<Decoder *>(cinfo->client_data);
  d->code = cinfo->err->msg_code;
  std::longjmp(d->jump, 1);
}

// Decodes a whole file through the manager with these limits; libjpeg's
// error code, or 0 when it decoded. `rows_zero` tells whether a whole-image
// array asked for zeroed was zero when first read.
int decode(const Bytes &file, size_t max_block, long max_memory, bool *rows_zero = nullptr, bool two_arrays = false) {
  static Decoder d;  // static: nothing of it lives in registers across the jump
  d = Decoder{};
  d.cinfo.err = jpeg_std_error(&d.err);
  d.err.error_exit = jump_out;
  d.cinfo.client_data = &d;
  if (setjmp(d.jump)) {
    jpeg_destroy_decompress(&d.cinfo);
    return d.code;
  }
  jpeg_create_decompress(&d.cinfo);
  jpeg_memory_install(reinterpret_cast<j_common_ptr>(&d.cinfo), max_block, max_memory);
  if (rows_zero) {
    jvirt_sarray_ptr a = d.cinfo.mem->request_virt_sarray(reinterpret_cast<j_common_ptr>(&d.cinfo), JPOOL_IMAGE, TRUE,
                                                          100, 10, 10);
    if (two_arrays)
      d.cinfo.mem->request_virt_sarray(reinterpret_cast<j_common_ptr>(&d.cinfo), JPOOL_IMAGE, FALSE, 100, 10, 10);
    d.cinfo.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&d.cinfo));
    JSAMPARRAY rows = d.cinfo.mem->access_virt_sarray(reinterpret_cast<j_common_ptr>(&d.cinfo), a, 0, 10, TRUE);
    *rows_zero = true;
    for (int r = 0; r < 10; r++)
      for (int i = 0; i < 100; i++) *rows_zero = *rows_zero && rows[r][i] == 0;
    // Past the end of the array is refused.
    d.cinfo.mem->access_virt_sarray(reinterpret_cast<j_common_ptr>(&d.cinfo), a, 5, 6, TRUE);
  }
  jpeg_mem_src(&d.cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d.cinfo, TRUE);
  jpeg_start_decompress(&d.cinfo);
  std::vector<JSAMPLE> row(size_t(d.cinfo.output_width) * size_t(d.cinfo.output_components));
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    JSAMPROW p = row.data();
    jpeg_read_scanlines(&d.cinfo, &p, 1);
  }
  jpeg_finish_decompress(&d.cinfo);
  jpeg_destroy_decompress(&d.cinfo);
  return 0;
}

std::vector<int> sample(int x, int y) { return {(x * 5) & 255, (y * 3) & 255, (x + y) & 255}; }

}  // namespace

TEST(JpegMemory, LimitsOfBlocksAndWholeImageArrays) {
  const Bytes baseline = jpeg_bytes(300, 200, 3, false, sample);
  const Bytes progressive = jpeg_bytes(300, 200, 3, true, sample);
  EXPECT_EQ(decode(baseline, size_t(1) << 30, 1L << 30), 0);
  EXPECT_EQ(decode(progressive, size_t(1) << 30, 1L << 30), 0);
  // No block above the largest: libjpeg's out-of-memory error.
  EXPECT_EQ(decode(baseline, 1000, 1L << 30), JERR_OUT_OF_MEMORY);
  // A progressive file keeps its coefficients for the whole image: past
  // the budget there is no backing store.
  EXPECT_EQ(decode(progressive, size_t(1) << 30, 100000), JERR_NO_BACKING_STORE);
  EXPECT_EQ(decode(baseline, size_t(1) << 30, 100000), 0) << "a baseline file needs no whole-image array";
}

TEST(JpegMemory, WholeImageArraysAskedForZeroedAreZeroAndBounded) {
  bool zero = false;
  EXPECT_EQ(decode(jpeg_bytes(8, 8, 3, false, sample), size_t(1) << 30, 1L << 30, &zero), JERR_BAD_VIRTUAL_ACCESS);
  EXPECT_TRUE(zero);
  // Each of two arrays fits the budget, both together do not.
  EXPECT_EQ(decode(jpeg_bytes(8, 8, 3, false, sample), size_t(1) << 30, 1500, &zero, true), JERR_NO_BACKING_STORE);
}
