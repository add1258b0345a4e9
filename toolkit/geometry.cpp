// Rectangle arithmetic.
#include "geometry.h"

#include <algorithm>

// Tests, intersects, insets and centres rectangles whose right and bottom edges are exclusive.
int rect_contains_point(int32_t px, int32_t py, Rect r) {
  return r.x <= px && px < r.x + r.width && r.y <= py && py < r.y + r.height;
}

// Strict comparisons: rectangles that only touch do not overlap.
Rect rect_intersection(Rect a, Rect b) {
  if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height) {
    int32_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return Rect{x, y, std::min(a.x + a.width, b.x + b.width) - x, std::min(a.y + a.height, b.y + b.height) - y};
  }
  return Rect{0, 0, 0, 0};
}

// Sizes are not clamped: width 3 with n = 2 becomes -1.
Rect rect_inset(Rect r, int32_t n) { return Rect{r.x + n, r.y + n, r.width - 2 * n, r.height - 2 * n}; }

// An odd remainder goes right or below: 31 in 100 starts at 34.
Rect rect_centred(Rect size, Rect outer) {
  return Rect{outer.x + (outer.width - size.width) / 2, outer.y + (outer.height - size.height) / 2, size.width,
              size.height};
}
