// The game's icon: the same pixels at every size it is drawn at, edges
// smoothed, the corners outside the rounded square clear.
#include <gtest/gtest.h>

#include "icon.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

uint64_t fnv1a(const std::vector<uint32_t> &pixels) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t p : pixels)
    for (int i = 0; i < 4; i++) {
      h ^= (p >> (8 * i)) & 255;
      h *= 1099511628211ull;
    }
  return h;
}

// Fingerprints of the icon as drawn by the reference drawing (every sample
// tested against the rounded square, every pixel averaged on its own).
TEST(Icon, EverySizeKeepsItsPixels) {
  struct Case { int size; uint64_t hash; } cases[] = {
      {16, 0x13afc8b746ed7847ull},  {17, 0xe355e6089b80b7b6ull},  {48, 0xc7a9a3d52fd3f450ull},
      {64, 0x1573d282a9ab4f99ull},  {100, 0x7edc91f6786407c1ull}, {256, 0xac545d0183927167ull},
      {512, 0x7a5568cda9c1445bull},
  };
  for (const Case &c : cases) {
    std::vector<uint32_t> argb(size_t(c.size) * size_t(c.size), 0x12345678u);
    ASSERT_EQ(icon_draw(c.size, argb.data()), 1) << "size " << c.size;
    char got[32];
    std::snprintf(got, sizeof got, "0x%016llxull", static_cast<unsigned long long>(fnv1a(argb)));
    char want[32];
    std::snprintf(want, sizeof want, "0x%016llxull", static_cast<unsigned long long>(c.hash));
    EXPECT_STREQ(got, want) << "size " << c.size;
  }
}

TEST(Icon, CornersAreClearAndTheMiddleOpaque) {
  for (int size : {16, 64, 512}) {
    std::vector<uint32_t> argb(size_t(size) * size_t(size));
    ASSERT_EQ(icon_draw(size, argb.data()), 1);
    auto at = [&](int x, int y) { return argb[size_t(y) * size_t(size) + size_t(x)]; };
    for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
      EXPECT_EQ(at(x, y), 0u) << "size " << size << " corner " << x << "," << y;
    EXPECT_EQ(at(size / 2, size / 2) >> 24, 255u) << "size " << size;
  }
}

TEST(Icon, SizesOutOfRangeLeaveThePixelsAlone) {
  uint32_t argb[4] = {1, 2, 3, 4};
  for (int size : {ICON_MIN_SIZE - 1, ICON_MAX_SIZE + 1, 0, -3}) {
    EXPECT_EQ(icon_draw(size, argb), 0) << "size " << size;
    EXPECT_EQ(argb[0], 1u);
    EXPECT_EQ(argb[3], 4u);
  }
  EXPECT_EQ(icon_draw(64, nullptr), 0);
}

}  // namespace
