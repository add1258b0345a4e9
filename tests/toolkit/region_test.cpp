/*
 * Checks the region operations by doing the same set arithmetic on a small bitmap and comparing
 * the two pixel by pixel. The random builder applies unions and subtractions to a region and a
 * bitmap side by side, and the tests then feed such regions, hand-picked rectangles or dense grids
 * to union, intersect and subtract. Results pass through two checkers, one for the banded layout
 * of the rectangle list and one for the pixels covered; both return an empty string on success, so
 * a failed comparison prints the reason. The last tests swap the global allocator for one that
 * refuses memory, to see which calls allocate and what a failure leaves behind.
 */
#include "region.h"

#include "mem_private.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rects = std::vector<std::vector<int32_t>>;

// Plain vectors of x, y, width and height, which gtest can both compare and print. Only the first
// count entries are read, so spare capacity plays no part in a comparison.
Rects rects_of(const Region *r) {
  Rects out;
  for (int32_t i = 0; i < r->count; i++) out.push_back({r->rects[i].x, r->rects[i].y, r->rects[i].width, r->rects[i].height});
  return out;
}

std::vector<int32_t> fields(Rect r) { return {r.x, r.y, r.width, r.height}; }

// Owns a region for the length of a test.
struct Owned {
  Region *r;
  explicit Owned(Region *region) : r(region) {}
  ~Owned() { region_free(r); }
  // A copy would free the same region twice. Tests that need a second region duplicate it and wrap
  // the duplicate.
  Owned(const Owned &) = delete;
  Owned &operator=(const Owned &) = delete;
  // Lets an Owned be passed straight to the region functions, as input or as output, while
  // ownership stays here.
  operator Region *() const { return r; }
  Region *operator->() const { return r; }
};

// Empty when r keeps every invariant of a set operation's result, else the
// first one broken.
std::string invariant_fault(const Region *r) {
  // The stages run from the cheapest to the most derived, and each is skipped once a fault is
  // written. The later ones rely on the earlier: grouping by y makes sense only when the bands are
  // known to be sorted and of even height.
  std::ostringstream fault;
  if (r->count < 0 || r->count > r->capacity || r->capacity < 1) fault << "count " << r->count << " capacity " << r->capacity;
  for (int32_t i = 0; i < r->count && fault.str().empty(); i++) {
    const Rect &q = r->rects[i];
    if (q.width <= 0 || q.height <= 0) fault << "empty rectangle at " << i;
    if (i == 0) continue;
    const Rect &p = r->rects[i - 1];
    if (p.y == q.y) {
      // Spans of one band need a gap between them. With x 0 width 10, a next span at x 10 fails
      // because 0 + 10 >= 10: the two should have been one span of width 20.
      if (p.height != q.height) fault << "band of mixed heights at " << i;
      else if (p.x + p.width >= q.x) fault << "spans overlap, touch or are unsorted at " << i;
    } else if (p.y + p.height > q.y) {
      // Comparing with the previous rectangle alone is enough, as its whole band was already found
      // to have one height. Bands that just touch pass here; whether they should have been merged
      // is decided by the loop below.
      fault << "bands overlap or are unsorted at " << i;
    }
  }
  // Adjacent bands with equal spans should have been merged.
  for (int32_t start = 0, prev = -1; start < r->count && fault.str().empty();) {
    int32_t end = start;
    while (end < r->count && r->rects[end].y == r->rects[start].y) end++;
    // Only bands with no gap between them and the same number of spans can be merged. Rectangles
    // {0,0,10,2} and {0,2,10,3} meet at y 2 with equal spans, so they are reported: the merged
    // form is {0,0,10,5}.
    if (prev >= 0 && start - prev == end - start && r->rects[prev].y + r->rects[prev].height == r->rects[start].y) {
      bool same = true;
      for (int32_t k = 0; k < end - start; k++)
        same = same && r->rects[prev + k].x == r->rects[start + k].x && r->rects[prev + k].width == r->rects[start + k].width;
      if (same) fault << "bands at " << prev << " and " << start << " not coalesced";
    }
    // start becomes the next band's first index and prev this one's, so start - prev is the number
    // of spans in the earlier band.
    prev = start;
    start = end;
  }
  if (fault.str().empty()) {
    // A region without rectangles must have all-zero extents, not those left from its earlier
    // content.
    Rect e{0, 0, 0, 0};
    if (r->count > 0) {
      int32_t l = INT32_MAX, t = INT32_MAX, rt = INT32_MIN, b = INT32_MIN;
      for (int32_t i = 0; i < r->count; i++) {
        const Rect &q = r->rects[i];
        l = std::min(l, q.x), t = std::min(t, q.y), rt = std::max(rt, q.x + q.width), b = std::max(b, q.y + q.height);
      }
      e = Rect{l, t, rt - l, b - t};
    }
    if (fields(e) != fields(r->extents)) fault << "extents are not the bounding box";
  }
  return fault.str();
}

// A brute-force set of the pixels of a small plane.
constexpr int32_t plane_min = -8, plane_size = 80;

// One flag per pixel, row by row, for coordinates -8 to 71 on both axes: (-8,-8) is index 0 and
// (71,71) is 79 * 80 + 79 = 6399. The index is not range-checked, so anything drawn here or looked
// up must lie inside the plane.
struct Pixels {
  std::vector<bool> on = std::vector<bool>(plane_size * plane_size);
  bool at(int32_t x, int32_t y) const { return on[(y - plane_min) * plane_size + (x - plane_min)]; }
  void set(int32_t x, int32_t y, bool v) { on[(y - plane_min) * plane_size + (x - plane_min)] = v; }
  // Right and bottom edges are exclusive, and a rectangle of zero width or height sets no pixel.
  // This is the meaning the region operations are held to.
  void add(Rect r) {
    for (int32_t y = r.y; y < r.y + r.height; y++)
      for (int32_t x = r.x; x < r.x + r.width; x++) set(x, y, true);
  }
  static Pixels of(const Region *r) {
    Pixels p;
    for (int32_t i = 0; i < r->count; i++) p.add(r->rects[i]);
    return p;
  }
  static Pixels combine(const Pixels &a, const Pixels &b, const std::function<bool(bool, bool)> &f) {
    Pixels p;
    for (size_t i = 0; i < p.on.size(); i++) p.on[i] = f(a.on[i], b.on[i]);
    return p;
  }
};

// The first pixel where region r differs from the expected set, or empty.
std::string pixel_fault(const Region *r, const Pixels &expected) {
  // Two readings of the region are compared with the expected set: the pixels its rectangles
  // cover, and the answer of region_contains_point. A point lookup that disagrees with a correct
  // rectangle list is thus caught too.
  Pixels got = Pixels::of(r);
  for (int32_t y = plane_min; y < plane_min + plane_size; y++)
    for (int32_t x = plane_min; x < plane_min + plane_size; x++) {
      if (got.at(x, y) != expected.at(x, y) || region_contains_point(x, y, r) != expected.at(x, y)) {
        std::ostringstream s;
        s << "pixel " << x << "," << y << " got " << got.at(x, y) << " (contains " << region_contains_point(x, y, r)
          << ") expected " << expected.at(x, y);
        return s.str();
      }
    }
  return "";
}

// A random rectangle inside the plane, at times empty.
Rect random_rect(std::mt19937 &rng) {
  std::uniform_int_distribution<int32_t> pos(plane_min, plane_min + plane_size - 1);
  int32_t x = pos(rng), y = pos(rng);
  // The upper bounds keep x + w and y + h at 72 or less, inside the plane. At x 70 the width is at
  // most 2; elsewhere the second limit caps it at 29. Zero is allowed on purpose of the empty
  // case.
  std::uniform_int_distribution<int32_t> wd(0, plane_min + plane_size - x), hd(0, plane_min + plane_size - y);
  int32_t w = std::min(wd(rng), int32_t(rng() % 30)), h = std::min(hd(rng), int32_t(rng() % 30));
  return Rect{x, y, w, h};
}

// A random region made by unions and subtractions of random rectangles,
// with every step checked against the brute-force set.
Region *random_region(std::mt19937 &rng, int steps) {
  // The caller owns the returned region. The checks here are EXPECT and not ASSERT because gtest's
  // ASSERT macros return without a value and so do not compile in a function that returns one.
  Region *r = region_create();
  Pixels expected;
  for (int i = 0; i < steps; i++) {
    Rect q = random_rect(rng);
    Owned piece(region_create_rect(q.x, q.y, q.width, q.height));
    Pixels p;
    p.add(q);
    // About one step in four subtracts. Both branches pass r as input and output, so building the
    // operands already exercises in-place operation.
    if (rng() % 4 == 0) {
      EXPECT_EQ(region_subtract(r, piece, r), 1);
      expected = Pixels::combine(expected, p, [](bool a, bool b) { return a && !b; });
    } else {
      EXPECT_EQ(region_union(r, piece, r), 1);
      expected = Pixels::combine(expected, p, [](bool a, bool b) { return a || b; });
    }
    EXPECT_EQ(invariant_fault(r), "") << "step " << i;
    EXPECT_EQ(pixel_fault(r, expected), "") << "step " << i;
  }
  return r;
}

TEST(Region, CreateAndCopy) {
  Owned empty(region_create());
  EXPECT_EQ(empty->capacity, 1);
  EXPECT_EQ(empty->count, 0);
  EXPECT_EQ(fields(empty->extents), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(region_contains_point(0, 0, empty), 0);

  // Creating a region from an empty rectangle keeps that rectangle: count is 1 and the extents
  // have width 0. This is unlike a set operation's result, and invariant_fault would report it.
  Owned flat(region_create_rect(3, 4, 0, 7));
  EXPECT_EQ(flat->count, 1);
  EXPECT_EQ(rects_of(flat), (Rects{{3, 4, 0, 7}}));
  EXPECT_EQ(fields(flat->extents), (std::vector<int32_t>{3, 4, 0, 7}));
  EXPECT_EQ(region_contains_point(3, 4, flat), 0);

  Owned many(region_create_rect(0, 0, 10, 10));
  // The temporary Owned lives until the end of the full expression, so the piece is freed after
  // the call has used it. The hole leaves four rectangles, and copying them into the one-slot
  // region below forces its array to grow.
  ASSERT_EQ(region_subtract(many, Owned(region_create_rect(2, 2, 2, 2)), many), 1);
  ASSERT_EQ(region_copy(empty, many), 1);
  EXPECT_GE(empty->capacity, many->count);
  EXPECT_EQ(rects_of(empty), rects_of(many));
  EXPECT_EQ(fields(empty->extents), fields(many->extents));
  EXPECT_EQ(region_copy(many, many), 1);
  EXPECT_EQ(rects_of(many), rects_of(empty));

  Owned dup(region_duplicate(many));
  // The duplicate needs an array of its own; otherwise the offset below would move many as well.
  EXPECT_NE(dup->rects, many->rects);
  EXPECT_EQ(rects_of(dup), rects_of(many));

  region_offset(dup, -5, 3);
  EXPECT_EQ(rects_of(dup), (Rects{{-5, 3, 10, 2}, {-5, 5, 2, 2}, {-1, 5, 6, 2}, {-5, 7, 10, 6}}));
  EXPECT_EQ(fields(dup->extents), (std::vector<int32_t>{-5, 3, 10, 10}));
}

TEST(Region, SetOperationCases) {
  // The expected lists are in band order, top to bottom and then left to right. In the crosswise
  // union, the rows split at y 0, 5, 10 and 20: only b covers 0 to 5 and 10 to 20, giving x 5 to
  // 10, while rows 5 to 10 take the full span 0 to 20.
  struct Case {
    const char *name;
    int (*op)(const Region *, const Region *, Region *);
    Rect a, b;
    Rects expected;
  } cases[] = {
      {"side by side", region_union, {0, 0, 10, 10}, {10, 0, 10, 10}, {{0, 0, 20, 10}}},
      {"one above the other", region_union, {0, 0, 10, 10}, {0, 10, 10, 10}, {{0, 0, 10, 20}}},
      {"overlapping crosswise", region_union, {0, 5, 20, 5}, {5, 0, 5, 20}, {{5, 0, 5, 5}, {0, 5, 20, 5}, {5, 10, 5, 10}}},
      {"apart", region_union, {0, 0, 2, 2}, {5, 5, 2, 2}, {{0, 0, 2, 2}, {5, 5, 2, 2}}},
      {"a hole", region_subtract, {0, 0, 20, 20}, {5, 5, 10, 10},
       {{0, 0, 20, 5}, {0, 5, 5, 10}, {15, 5, 5, 10}, {0, 15, 20, 5}}},
      {"everything", region_subtract, {0, 0, 10, 10}, {-1, -1, 12, 12}, {}},
      {"disjoint subtrahend", region_subtract, {0, 0, 10, 10}, {10, 0, 5, 5}, {{0, 0, 10, 10}}},
      {"cut at the right", region_subtract, {0, 0, 10, 10}, {5, -5, 10, 10}, {{0, 0, 5, 5}, {0, 5, 10, 5}}},
      {"common part", region_intersect, {0, 0, 10, 10}, {5, 5, 10, 10}, {{5, 5, 5, 5}}},
      {"touching only", region_intersect, {0, 0, 10, 10}, {10, 0, 10, 10}, {}},
  };
  for (const Case &c : cases) {
    Owned a(region_create_rect(c.a.x, c.a.y, c.a.width, c.a.height));
    Owned b(region_create_rect(c.b.x, c.b.y, c.b.width, c.b.height));
    Owned out(region_create());
    ASSERT_EQ(c.op(a, b, out), 1) << c.name;
    EXPECT_EQ(rects_of(out), c.expected) << c.name;
    EXPECT_EQ(invariant_fault(out), "") << c.name;
  }
}

TEST(Region, EmptyResultsShrinkToOneSlot) {
  Owned a(region_create_rect(0, 0, 10, 10));
  Owned b(region_create_rect(0, 0, 10, 10));
  // The output is also the first input, and the whole content goes away. Capacity has to return to
  // 1, the same state as a newly created region.
  ASSERT_EQ(region_subtract(a, b, a), 1);
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(a->capacity, 1);
  EXPECT_EQ(fields(a->extents), (std::vector<int32_t>{0, 0, 0, 0}));
  Owned c(region_create_rect(20, 20, 5, 5));
  ASSERT_EQ(region_intersect(b, c, b), 1);
  EXPECT_EQ(b->count, 0);
  EXPECT_EQ(fields(b->extents), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST(Region, OneRectangleIntersectionIntoALargeArray) {
  // out first holds 300 rectangles, so its array is large; the intersection
  // of two single rectangles then replaces it by one of its own size.
  Owned out(region_create());
  // Squares of width 1 placed 3 apart leave gaps of 2, so none merge and the region is a single
  // band of 300 spans. They reach x 897, far outside the pixel plane, hence the checks on
  // rectangles only.
  for (int32_t i = 0; i < 300; i++) ASSERT_EQ(region_union_rect(out, 3 * i, 0, 1, 1, out), 1);
  ASSERT_EQ(out->count, 300);
  Owned a(region_create_rect(0, 0, 10, 10));
  Owned b(region_create_rect(4, 6, 10, 10));
  ASSERT_EQ(region_intersect(a, b, out), 1);
  EXPECT_EQ(rects_of(out), (Rects{{4, 6, 6, 4}}));
  EXPECT_EQ(fields(out->extents), (std::vector<int32_t>{4, 6, 6, 4}));
  EXPECT_EQ(out->capacity, 1);
}

TEST(Region, EmptyRectangleOperands) {
  Owned r(region_create_rect(0, 0, 10, 10));
  ASSERT_EQ(region_union_rect(r, 50, 50, 10, 0, r), 1);
  EXPECT_EQ(rects_of(r), (Rects{{0, 0, 10, 10}}));
  // Starts with unrelated content, so the checks below also show that an operation replaces its
  // output and does not add to it.
  Owned out(region_create_rect(1, 1, 1, 1));
  ASSERT_EQ(region_union_rect(r, 50, 50, 0, 10, out), 1);
  EXPECT_EQ(rects_of(out), (Rects{{0, 0, 10, 10}}));
  ASSERT_EQ(region_intersect_rect(r, 0, 0, 10, 0, out), 1);
  EXPECT_EQ(out->count, 0);
  EXPECT_EQ(fields(out->extents), (std::vector<int32_t>{0, 0, 0, 0}));
  // A region of one empty rectangle counts as empty in the set operations.
  Owned flat(region_create_rect(2, 2, 0, 5));
  ASSERT_EQ(region_union(flat, r, out), 1);
  EXPECT_EQ(rects_of(out), (Rects{{0, 0, 10, 10}}));
  ASSERT_EQ(region_subtract(r, flat, out), 1);
  EXPECT_EQ(rects_of(out), (Rects{{0, 0, 10, 10}}));
  ASSERT_EQ(region_intersect(r, flat, out), 1);
  EXPECT_EQ(out->count, 0);
}

// The three set operations with what each makes of a pixel.
struct Op {
  const char *name;
  int (*fn)(const Region *, const Region *, Region *);
  std::function<bool(bool, bool)> pixel;
};
// The order matters: the random test picks the pixel rule for region_union_rect as ops[0] and for
// region_intersect_rect as ops[1].
const Op ops[] = {
    {"union", region_union, [](bool a, bool b) { return a || b; }},
    {"intersect", region_intersect, [](bool a, bool b) { return a && b; }},
    {"subtract", region_subtract, [](bool a, bool b) { return a && !b; }},
};

// Every set operation on seeded random regions keeps the invariants and
// matches the brute-force pixel sets, also with the output aliasing an input.
TEST(Region, RandomOperationsMatchPixelSets) {
  for (uint32_t seed = 1; seed <= 150; seed++) {
    std::mt19937 rng(seed);
    // The step counts vary with the seed, 1 to 12 for a and 1 to 9 for b, so that both nearly bare
    // and fragmented operands occur.
    Owned a(random_region(rng, 1 + int(seed % 12)));
    Owned b(random_region(rng, 1 + int(seed * 7 % 9)));
    Pixels pa = Pixels::of(a), pb = Pixels::of(b);
    for (const Op &op : ops) {
      Pixels expected = Pixels::combine(pa, pb, op.pixel);
      Owned out(region_create());
      ASSERT_EQ(op.fn(a, b, out), 1);
      EXPECT_EQ(invariant_fault(out), "") << op.name << " seed " << seed;
      EXPECT_EQ(pixel_fault(out, expected), "") << op.name << " seed " << seed;
      // The aliased calls overwrite an operand, so they work on duplicates; a and b must stay as
      // they are for the next operation.
      Owned into_a(region_duplicate(a)), into_b(region_duplicate(b));
      ASSERT_EQ(op.fn(into_a, b, into_a), 1);
      ASSERT_EQ(op.fn(a, into_b, into_b), 1);
      // Exact rectangles can be compared, not just pixels, because the invariants leave one
      // possible list for a given set of pixels.
      EXPECT_EQ(rects_of(into_a), rects_of(out)) << op.name << " into a, seed " << seed;
      EXPECT_EQ(rects_of(into_b), rects_of(out)) << op.name << " into b, seed " << seed;
      Owned self(region_create());
      // The same region as both operands: union and intersect should give a back, and subtract
      // should give nothing.
      ASSERT_EQ(op.fn(a, a, self), 1);
      EXPECT_EQ(pixel_fault(self, Pixels::combine(pa, pa, op.pixel)), "") << op.name << " with itself, seed " << seed;
      Owned itself(region_duplicate(a));
      // The hardest aliasing: both inputs and the output are one region, so writing early would
      // destroy what is still to be read.
      ASSERT_EQ(op.fn(itself, itself, itself), 1);
      EXPECT_EQ(rects_of(itself), rects_of(self)) << op.name << " with itself into itself, seed " << seed;
    }
    Rect q = random_rect(rng);
    Pixels pq;
    pq.add(q);
    Owned out(region_create());
    ASSERT_EQ(region_intersect_rect(a, q.x, q.y, q.width, q.height, out), 1);
    EXPECT_EQ(invariant_fault(out), "") << "intersect_rect seed " << seed;
    EXPECT_EQ(pixel_fault(out, Pixels::combine(pa, pq, ops[1].pixel)), "") << "intersect_rect seed " << seed;
    ASSERT_EQ(region_union_rect(a, q.x, q.y, q.width, q.height, out), 1);
    EXPECT_EQ(invariant_fault(out), "") << "union_rect seed " << seed;
    EXPECT_EQ(pixel_fault(out, Pixels::combine(pa, pq, ops[0].pixel)), "") << "union_rect seed " << seed;
  }
}

// Every arrangement of two rectangles on a small grid: the operations on
// regions of one rectangle take their own short way, which must give the
// same banded form as the sweep.
TEST(Region, TwoRectanglesInEveryArrangement) {
  std::vector<Rect> rects;
  // Four edges give 6 intervals per axis, 36 rectangles and 1296 ordered pairs. The intervals
  // include touching (0-3, 3-5), overlapping (0-5, 3-9), nested (0-9, 3-5), equal and separate
  // (0-3, 5-9) ones.
  const int32_t edges[] = {0, 3, 5, 9};
  for (int x0 = 0; x0 < 4; x0++)
    for (int x1 = x0 + 1; x1 < 4; x1++)
      for (int y0 = 0; y0 < 4; y0++)
        for (int y1 = y0 + 1; y1 < 4; y1++)
          rects.push_back(Rect{edges[x0], edges[y0], edges[x1] - edges[x0], edges[y1] - edges[y0]});
  // Shared by all pairs, so each result has to replace the one before it, whatever its size.
  Owned out(region_create());
  for (const Rect &p : rects)
    for (const Rect &q : rects) {
      Owned a(region_create_rect(p.x, p.y, p.width, p.height)), b(region_create_rect(q.x, q.y, q.width, q.height));
      Pixels pa, pb;
      pa.add(p);
      pb.add(q);
      for (const Op &op : ops) {
        ASSERT_EQ(op.fn(a, b, out), 1);
        std::ostringstream where;
        where << op.name << " of " << p.x << "," << p.y << "," << p.width << "," << p.height << " and " << q.x << ","
              << q.y << "," << q.width << "," << q.height;
        ASSERT_EQ(invariant_fault(out), "") << where.str();
        ASSERT_EQ(pixel_fault(out, Pixels::combine(pa, pb, op.pixel)), "") << where.str();
      }
    }
}

// Regions of hundreds of rectangles, and small ones whose results are
// large: results too large for the sweep's own room, outputs whose arrays
// must grow, and outputs that are inputs.
TEST(Region, LargeResultsMatchPixelSets) {
  // Scatters 2 by 2 squares that never touch, as step is at least 3. The start of a row shifts by
  // the parity of y; adding 2 before the second modulo keeps that parity at 0 or 1 for negative y,
  // where -7 % 2 is -1. The loops stop below 70 so that a square ends by 72, the edge of the
  // plane.
  auto grid = [](int32_t offset, int32_t step) {
    Region *r = region_create();
    for (int32_t y = plane_min + offset; y < plane_min + plane_size - 2; y += step)
      for (int32_t x = plane_min + (y % 2 + 2) % 2 + offset; x < plane_min + plane_size - 2; x += step)
        EXPECT_EQ(region_union_rect(r, x, y, 2, 2, r), 1);
    return r;
  };
  // 32 upright bars, and 32 bars across them.
  auto bars = [](bool across) {
    // Each set has only 32 rectangles, but crossing them multiplies the count: the intersection is
    // 32 * 32 = 1024 single pixels, and the union has 32 full rows plus 32 rows of 32 spans, 1056
    // in all.
    Region *r = region_create();
    for (int32_t i = 0; i < 32; i++) {
      if (across)
        EXPECT_EQ(region_union_rect(r, 0, 2 * i, 64, 1, r), 1);
      else
        EXPECT_EQ(region_union_rect(r, 2 * i, 0, 1, 64, r), 1);
    }
    return r;
  };
  struct Operands {
    Region *a, *b;
  } operands[] = {{grid(0, 3), grid(1, 4)}, {bars(false), bars(true)}};
  for (const Operands &in : operands) {
    Owned a(in.a), b(in.b);
    EXPECT_EQ(invariant_fault(a), "");
    EXPECT_EQ(invariant_fault(b), "");
    Pixels pa = Pixels::of(a), pb = Pixels::of(b);
    for (const Op &op : ops) {
      Pixels expected = Pixels::combine(pa, pb, op.pixel);
      // Three kinds of output for the same operation: a one-slot array that must grow, an array
      // already holding as many rectangles as a, and an output that is itself the first input.
      Owned small(region_create()), large(region_duplicate(a)), into_a(region_duplicate(a));
      ASSERT_EQ(op.fn(a, b, small), 1);
      ASSERT_EQ(op.fn(a, b, large), 1);
      ASSERT_EQ(op.fn(into_a, b, into_a), 1);
      // Makes sure the operands still produce results large enough for this test to mean
      // something.
      ASSERT_GT(small->count, 200);
      for (const Region *r : {small.r, large.r, into_a.r}) {
        EXPECT_EQ(invariant_fault(r), "");
        EXPECT_EQ(pixel_fault(r, expected), "");
      }
      // A large array left mostly unused is given back.
      ASSERT_GT(large->capacity, 128);
      ASSERT_EQ(region_intersect_rect(large, 0, 0, 3, 3, large), 1);
      EXPECT_LE(large->capacity, 128);
    }
  }
}

// An allocator that counts and refuses once a given number of calls have
// succeeded, standing in for the plain one during a test.
struct RefusingAllocator {
  // Static because the hooks are plain function pointers, which only lambdas without captures
  // convert to. The constructor resets left and calls but not live, which a test that reads it
  // must set to zero itself.
  static inline long left = 0, calls = 0, live = 0;
  // Taken before the constructor body replaces the hooks. The destructor puts back the whole
  // struct, so tests keep the object in an inner scope to get the normal allocator back for what
  // follows.
  MemState saved = mem_state;
  explicit RefusingAllocator(long allowed) {
    left = allowed;
    calls = 0;
    mem_state.alloc_fn = [](long long n) -> void * {
      calls++;
      // With 2 allowed, left goes 2, 1, 0: two requests succeed and the third, like those after
      // it, is refused. Refused requests still count in calls, while frees do not.
      if (left-- <= 0) return nullptr;
      live++;
      return std::malloc(size_t(n));
    };
    mem_state.realloc_fn = [](void *p, long long n) -> void * {
      calls++;
      if (left-- <= 0) return nullptr;
      // Growing an existing block leaves the number of live blocks alone; only a null pointer
      // makes this a new one. A refused request returns before touching the old block, which stays
      // valid as with the standard realloc.
      if (!p) live++;
      return std::realloc(p, size_t(n));
    };
    mem_state.free_fn = [](void *p) {
      if (p) live--;
      std::free(p);
    };
  }
  ~RefusingAllocator() { mem_state = saved; }
};

TEST(Region, RegionsOfOneRectangleNeedNoAllocation) {
  Owned a(region_create_rect(0, 0, 10, 10)), b(region_create_rect(5, 5, 10, 10));
  Owned out(region_create());
  // Done before the allocator is swapped: the union has three rectangles, so out already has room
  // for the largest result below.
  ASSERT_EQ(region_union(a, b, out), 1);
  {
    // Any request would both fail and be counted, so the operations must work entirely with the
    // arrays they are given.
    RefusingAllocator none(0);
    EXPECT_EQ(region_intersect(a, b, out), 1);
    EXPECT_EQ(rects_of(out), (Rects{{5, 5, 5, 5}}));
    EXPECT_EQ(region_subtract(a, b, out), 1);
    EXPECT_EQ(rects_of(out), (Rects{{0, 0, 10, 5}, {0, 5, 5, 5}}));
    EXPECT_EQ(region_union(a, b, out), 1);
    EXPECT_EQ(rects_of(out), (Rects{{0, 0, 10, 5}, {0, 5, 15, 5}, {5, 10, 10, 5}}));
    EXPECT_EQ(region_subtract(out, a, out), 1);
    EXPECT_EQ(rects_of(out), (Rects{{10, 5, 5, 5}, {5, 10, 10, 5}}));
    EXPECT_EQ(region_intersect_rect(a, 2, 2, 3, 3, a), 1);
    EXPECT_EQ(rects_of(a), (Rects{{2, 2, 3, 3}}));
    EXPECT_EQ(RefusingAllocator::calls, 0);
  }
}

// Refused memory at any point of an operation: the result is 0, the output
// is left empty and usable, and nothing leaks.
TEST(Region, RefusedMemoryLeavesTheOutputEmptyAndUsable) {
  std::mt19937 rng(5);
  Owned a(random_region(rng, 12)), b(random_region(rng, 12));
  Owned big_a(region_create()), big_b(region_create());
  // Small operands whose union is large: the result outgrows the sweep's
  // own room and then its array more than once.
  for (int32_t i = 0; i < 24; i++) {
    // 24 upright bars and 24 bars across. Their union has 24 full rows, 24 rows of 24 bars between
    // them and a last band of 24 bars below, 624 rectangles from 48.
    region_union_rect(big_a, 2 * i, 0, 1, 60, big_a);
    region_union_rect(big_b, 0, 2 * i + 1, 60, 1, big_b);
  }
  Pixels pa = Pixels::of(big_a), pb = Pixels::of(big_b);
  Pixels expected = Pixels::combine(pa, pb, [](bool p, bool q) { return p || q; });
  int refused = 0;
  // Each round lets one more request through, which moves the failure to a later point of the
  // operation until the union may succeed.
  for (long allowed = 0; allowed < 8; allowed++) {
    for (bool into_input : {false, true}) {
      Owned out(region_duplicate(into_input ? big_a.r : a.r));
      // Reset after out is built, so its existing blocks are not counted. Freeing one of them
      // during the union takes live below zero, which is why the check below is an upper bound.
      RefusingAllocator::live = 0;
      int result;
      {
        RefusingAllocator refusing(allowed);
        result = region_union(into_input ? out.r : big_a.r, big_b, out);
        if (result == 0) {
          EXPECT_EQ(out->count, 0) << allowed;
          EXPECT_EQ(region_contains_point(0, 0, out), 0);
        }
        // What the operation took is in out (at most its one array).
        EXPECT_LE(RefusingAllocator::live, 1) << allowed;
      }
      refused += result == 0;
      // Runs with the normal allocator again and on the same out, to show that a failed operation
      // leaves it fit for use. The operand is big_a and not out, whose content the union above has
      // replaced or emptied.
      ASSERT_EQ(region_union(big_a, big_b, out), 1);
      EXPECT_EQ(pixel_fault(out, expected), "") << allowed;
    }
  }
  // Guards the loop itself: at least 3 of the 16 runs must have been refused memory, or the
  // failure path was barely tested.
  EXPECT_GT(refused, 2);
}

}  // namespace
