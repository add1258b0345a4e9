// Under the checked allocator: libjpeg's and libpng's memory goes through
// the toolkit allocator, and every read, good or broken, gives it all back.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "gif.h"
#include "image_read.h"
#include "mem.h"
#include "test_main.h"

namespace {

long seen_in_use;

Image *read_with_start_hook(const Bytes &bytes, int depth) {
  FILE *f = stream_of(bytes);
  ImageReader reader = {};
  reader.stream = f;
  reader.depth = depth;
  reader.on_start = [](ImageReader *) {
    seen_in_use = mem_bytes_in_use();
    return 1;
  };
  Image *image = image_reader_read(&reader);
  fclose(f);
  return image;
}

std::vector<int> sample(int x, int y) { return {(x * 13) & 255, (y * 7) & 255, (x ^ y) & 255, 200}; }

}  // namespace

TEST(CheckedMemory, LibraryMemoryIsTheToolkitsAndAllOfItComesBack) {
  ASSERT_EQ(mem_bytes_in_use(), 0);
  Bytes jpeg = jpeg_bytes(64, 48, 3, true, sample);
  PngLayout layout;
  layout.width = 64;
  layout.height = 48;
  layout.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  layout.interlace = true;
  Bytes png = png_bytes(layout, sample);
  for (int depth : {8, 32}) {
    SCOPED_TRACE(depth);
    // libjpeg has made its decompressor's pools by the time the header is read.
    Image *image = read_with_start_hook(jpeg, depth);
    ASSERT_NE(image, nullptr);
    EXPECT_GT(seen_in_use, 16000);
    image_free(image);
    EXPECT_EQ(mem_bytes_in_use(), 0);
    image = read_with_start_hook(png, depth);
    ASSERT_NE(image, nullptr);
    image_free(image);
    EXPECT_EQ(mem_bytes_in_use(), 0);
    // Broken and cut files end through libjpeg's and libpng's jumps.
    for (const Bytes *file : {&jpeg, &png}) {
      for (size_t cut : {size_t(30), file->size() / 3, file->size() - 5}) {
        Bytes part(file->begin(), file->begin() + long(cut));
        image_free(read_with_start_hook(part, depth));
        EXPECT_EQ(mem_bytes_in_use(), 0) << "cut at " << cut;
        Bytes flipped = *file;
        flipped[cut] ^= 0xA5;
        image_free(read_with_start_hook(flipped, depth));
        EXPECT_EQ(mem_bytes_in_use(), 0) << "flipped at " << cut;
      }
    }
  }
}

int main(int argc, char **argv) {
  mem_use_checked(1);
  testing::InitGoogleTest(&argc, argv);
  return kr_run_all_tests();
}
