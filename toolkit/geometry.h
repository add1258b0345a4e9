// Rectangles and points: small value types passed by value.
#pragma once
#include <cstdint>

// Covers columns x .. x + width - 1 and rows y .. y + height - 1.
struct Rect {
  int32_t x, y, width, height;
};

struct Point {
  int32_t x, y;
};

// The rectangle (x, y, w, h).
inline Rect rect_set(int32_t x, int32_t y, int32_t w, int32_t h) { return Rect{x, y, w, h}; }
// The point (x, y).
inline Point point_set(int32_t x, int32_t y) { return Point{x, y}; }
// 1 when (px, py) lies inside r.
int rect_contains_point(int32_t px, int32_t py, Rect r);
// The common part of a and b, or (0, 0, 0, 0) when they do not overlap.
Rect rect_intersection(Rect a, Rect b);
// r shrunk by n on every side (grown for negative n).
Rect rect_inset(Rect r, int32_t n);
// A rectangle of size's width and height centred in outer.
Rect rect_centred(Rect size, Rect outer);
