// Regions: sets of pixels kept as rectangles in horizontal bands, used for
// clipping and for the areas to repaint.
#pragma once
#include <cstdint>

#include "geometry.h"

// A region owned by whoever created it. The set operations leave it in
// banded form: rectangles in bands of equal y and height, bands sorted by y
// and not overlapping, rectangles of a band sorted by x and neither
// overlapping nor touching, and no two adjacent bands with equal spans.
struct Region {
  Rect extents;      // bounding box of the rectangles; (0, 0, 0, 0) when none
  int32_t capacity;  // rectangle slots allocated
  int32_t count;     // rectangles in use
  Rect *rects;       // capacity slots, owned
};

// A new empty region with room for one rectangle; none when memory fails.
Region *region_create();
// A new region holding exactly the rectangle (x, y, w, h), even an empty one.
Region *region_create_rect(int32_t x, int32_t y, int32_t w, int32_t h);
// Frees the rectangles and the record; none is ignored.
void region_free(Region *r);
// Makes dst equal to src; 0 when memory fails (dst unchanged).
int region_copy(Region *dst, const Region *src);
// A new region equal to src; none when memory fails.
Region *region_duplicate(const Region *src);
// Moves every rectangle and the extents by (dx, dy).
void region_offset(Region *r, int32_t dx, int32_t dy);

// The set operations: out may be one of the inputs. Each returns 1, or 0
// when memory is refused (out is then left empty).

// out = a | b.
int region_union(const Region *a, const Region *b, Region *out);
// out = r | (x, y, w, h); an empty rectangle leaves out untouched.
int region_union_rect(const Region *r, int32_t x, int32_t y, int32_t w, int32_t h, Region *out);
// out = a & b.
int region_intersect(const Region *a, const Region *b, Region *out);
// out = r & (x, y, w, h); an empty rectangle makes out empty.
int region_intersect_rect(const Region *r, int32_t x, int32_t y, int32_t w, int32_t h, Region *out);
// out = a - b.
int region_subtract(const Region *a, const Region *b, Region *out);
// 1 when (px, py) lies in one of the rectangles of r.
int region_contains_point(int32_t px, int32_t py, const Region *r);
