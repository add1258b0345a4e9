#include "region.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rects = std::vector<std::vector<int32_t>>;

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
  Owned(const Owned &) = delete;
  Owned &operator=(const Owned &) = delete;
  operator Region *() const { return r; }
  Region *operator->() const { return r; }
};

// Empty when r keeps every invariant of a set operation's result, else the
// first one broken.
std::string invariant_fault(const Region *r) {
  std::ostringstream fault;
  if (r->count < 0 || r->count > r->capacity || r->capacity < 1) fault << "count " << r->count << " capacity " << r->capacity;
  for (int32_t i = 0; i < r->count && fault.str().empty(); i++) {
    const Rect &q = r->rects[i];
    if (q.width <= 0 || q.height <= 0) fault << "empty rectangle at " << i;
    if (i == 0) continue;
    const Rect &p = r->rects[i - 1];
    if (p.y == q.y) {
      if (p.height != q.height) fault << "band of mixed heights at " << i;
      else if (p.x + p.width >= q.x) fault << "spans overlap, touch or are unsorted at " << i;
    } else if (p.y + p.height > q.y) {
      fault << "bands overlap or are unsorted at " << i;
    }
  }
  // Adjacent bands with equal spans should have been merged.
  for (int32_t start = 0, prev = -1; start < r->count && fault.str().empty();) {
    int32_t end = start;
    while (end < r->count && r->rects[end].y == r->rects[start].y) end++;
    if (prev >= 0 && start - prev == end - start && r->rects[prev].y + r->rects[prev].height == r->rects[start].y) {
      bool same = true;
      for (int32_t k = 0; k < end - start; k++)
        same = same && r->rects[prev + k].x == r->rects[start + k].x && r->rects[prev + k].width == r->rects[start + k].width;
      if (same) fault << "bands at " << prev << " and " << start << " not coalesced";
    }
    prev = start;
    start = end;
  }
  if (fault.str().empty()) {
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

struct Pixels {
  std::vector<bool> on = std::vector<bool>(plane_size * plane_size);
  bool at(int32_t x, int32_t y) const { return on[(y - plane_min) * plane_size + (x - plane_min)]; }
  void set(int32_t x, int32_t y, bool v) { on[(y - plane_min) * plane_size + (x - plane_min)] = v; }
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
  std::uniform_int_distribution<int32_t> wd(0, plane_min + plane_size - x), hd(0, plane_min + plane_size - y);
  int32_t w = std::min(wd(rng), int32_t(rng() % 30)), h = std::min(hd(rng), int32_t(rng() % 30));
  return Rect{x, y, w, h};
}

// A random region made by unions and subtractions of random rectangles,
// with every step checked against the brute-force set.
Region *random_region(std::mt19937 &rng, int steps) {
  Region *r = region_create();
  Pixels expected;
  for (int i = 0; i < steps; i++) {
    Rect q = random_rect(rng);
    Owned piece(region_create_rect(q.x, q.y, q.width, q.height));
    Pixels p;
    p.add(q);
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

  Owned flat(region_create_rect(3, 4, 0, 7));
  EXPECT_EQ(flat->count, 1);
  EXPECT_EQ(rects_of(flat), (Rects{{3, 4, 0, 7}}));
  EXPECT_EQ(fields(flat->extents), (std::vector<int32_t>{3, 4, 0, 7}));
  EXPECT_EQ(region_contains_point(3, 4, flat), 0);

  Owned many(region_create_rect(0, 0, 10, 10));
  ASSERT_EQ(region_subtract(many, Owned(region_create_rect(2, 2, 2, 2)), many), 1);
  ASSERT_EQ(region_copy(empty, many), 1);
  EXPECT_GE(empty->capacity, many->count);
  EXPECT_EQ(rects_of(empty), rects_of(many));
  EXPECT_EQ(fields(empty->extents), fields(many->extents));
  EXPECT_EQ(region_copy(many, many), 1);
  EXPECT_EQ(rects_of(many), rects_of(empty));

  Owned dup(region_duplicate(many));
  EXPECT_NE(dup->rects, many->rects);
  EXPECT_EQ(rects_of(dup), rects_of(many));

  region_offset(dup, -5, 3);
  EXPECT_EQ(rects_of(dup), (Rects{{-5, 3, 10, 2}, {-5, 5, 2, 2}, {-1, 5, 6, 2}, {-5, 7, 10, 6}}));
  EXPECT_EQ(fields(dup->extents), (std::vector<int32_t>{-5, 3, 10, 10}));
}

TEST(Region, SetOperationCases) {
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
  ASSERT_EQ(region_subtract(a, b, a), 1);
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(a->capacity, 1);
  EXPECT_EQ(fields(a->extents), (std::vector<int32_t>{0, 0, 0, 0}));
  Owned c(region_create_rect(20, 20, 5, 5));
  ASSERT_EQ(region_intersect(b, c, b), 1);
  EXPECT_EQ(b->count, 0);
  EXPECT_EQ(fields(b->extents), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST(Region, EmptyRectangleOperands) {
  Owned r(region_create_rect(0, 0, 10, 10));
  ASSERT_EQ(region_union_rect(r, 50, 50, 10, 0, r), 1);
  EXPECT_EQ(rects_of(r), (Rects{{0, 0, 10, 10}}));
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

// Every set operation on seeded random regions keeps the invariants and
// matches the brute-force pixel sets, also with the output aliasing an input.
TEST(Region, RandomOperationsMatchPixelSets) {
  struct Op {
    const char *name;
    int (*fn)(const Region *, const Region *, Region *);
    std::function<bool(bool, bool)> pixel;
  } ops[] = {
      {"union", region_union, [](bool a, bool b) { return a || b; }},
      {"intersect", region_intersect, [](bool a, bool b) { return a && b; }},
      {"subtract", region_subtract, [](bool a, bool b) { return a && !b; }},
  };
  for (uint32_t seed = 1; seed <= 150; seed++) {
    std::mt19937 rng(seed);
    Owned a(random_region(rng, 1 + int(seed % 12)));
    Owned b(random_region(rng, 1 + int(seed * 7 % 9)));
    Pixels pa = Pixels::of(a), pb = Pixels::of(b);
    for (const Op &op : ops) {
      Pixels expected = Pixels::combine(pa, pb, op.pixel);
      Owned out(region_create());
      ASSERT_EQ(op.fn(a, b, out), 1);
      EXPECT_EQ(invariant_fault(out), "") << op.name << " seed " << seed;
      EXPECT_EQ(pixel_fault(out, expected), "") << op.name << " seed " << seed;
      Owned into_a(region_duplicate(a)), into_b(region_duplicate(b));
      ASSERT_EQ(op.fn(into_a, b, into_a), 1);
      ASSERT_EQ(op.fn(a, into_b, into_b), 1);
      EXPECT_EQ(rects_of(into_a), rects_of(out)) << op.name << " into a, seed " << seed;
      EXPECT_EQ(rects_of(into_b), rects_of(out)) << op.name << " into b, seed " << seed;
      Owned self(region_create());
      ASSERT_EQ(op.fn(a, a, self), 1);
      EXPECT_EQ(pixel_fault(self, Pixels::combine(pa, pa, op.pixel)), "") << op.name << " with itself, seed " << seed;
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

}  // namespace
