// Regions: combinations, banding, bounds and bad handles.
#include <random>
#include <vector>

#include "host_fixture.h"

namespace {

// Builds regions from rectangles, combines, offsets and deletes them, and compares the outcome
// with what plain arithmetic or a pixel grid says it should be. A result is looked at from three
// sides: its list of rectangles, its bounding box with the kind that call returns, and single
// points. The list is fetched in two calls, the first with no buffer to learn the count, the
// second to fill a vector of that size. Regions are handles, so the tests delete what they create.
// The last test leaves regions for scrolling and checks a small canvas pixel by pixel.
std::vector<host_rect> rects_of(host_region r) {
  std::vector<host_rect> out(size_t(host_region_rects(r, nullptr, 0)));
  host_region_rects(r, out.data(), int(out.size()));
  return out;
}

// Adding up the pieces gives the true area only if no two of them overlap. A pixel held twice
// would be counted twice here, while a point query could not show it.
int area(host_region r) {
  int a = 0;
  for (const host_rect& q : rects_of(r)) a += q.w * q.h;
  return a;
}

}  // namespace

TEST(Regions, CombinationsCoverTheRightPixels) {
  host_rect ra{0, 0, 10, 10}, rb{5, 5, 10, 10};
  // A null rectangle makes an empty region. d serves as the destination of each case in turn, so a
  // combine has to replace what d held before, not add to it.
  host_region a = host_region_create(&ra), b = host_region_create(&rb), d = host_region_create(nullptr);
  struct c {
    int op;
    int kind;
    int area;
  };
  // The squares share 5 x 5 = 25 pixels. Hence or is 100 + 100 - 25 = 175, exclusive or is 175 -
  // 25 = 150, and a without b is 100 - 25 = 75. Copy takes the first operand alone, 100, and
  // ignores b.
  const c cases[] = {{HOST_RGN_AND, HOST_REGION_SIMPLE, 25},
                     {HOST_RGN_OR, HOST_REGION_COMPLEX, 175},
                     {HOST_RGN_XOR, HOST_REGION_COMPLEX, 150},
                     {HOST_RGN_DIFF, HOST_REGION_COMPLEX, 75},
                     {HOST_RGN_COPY, HOST_REGION_SIMPLE, 100}};
  for (const c& k : cases) {
    EXPECT_EQ(host_region_combine(d, a, b, k.op), k.kind) << k.op;
    EXPECT_EQ(area(d), k.area) << k.op;
    // The union spans 0 to 14 both ways, so -1 to 15 looks one pixel past every side. That pins
    // down the edges: left and top belong to a rectangle, right and bottom do not.
    for (int y = -1; y < 16; y++)
      for (int x = -1; x < 16; x++) {
        bool ia = x >= 0 && x < 10 && y >= 0 && y < 10, ib = x >= 5 && x < 15 && y >= 5 && y < 15;
        bool want = k.op == HOST_RGN_AND ? ia && ib : k.op == HOST_RGN_OR ? ia || ib
                  : k.op == HOST_RGN_XOR ? ia != ib : k.op == HOST_RGN_DIFF ? ia && !ib : ia;
        ASSERT_EQ(host_region_contains(d, x, y) != 0, want) << k.op << " at " << x << "," << y;
      }
  }
  // Rows top to bottom, each left to right, disjoint.
  host_region_combine(d, a, b, HOST_RGN_OR);
  // Three bands are due: y 0 to 4 with x 0 to 9, y 5 to 9 with x 0 to 14, y 10 to 14 with x 5 to
  // 14. The middle band is one rectangle because the two spans overlap there. The count is
  // asserted first since the lines below index into the list.
  std::vector<host_rect> rs = rects_of(d);
  ASSERT_EQ(rs.size(), 3u);
  EXPECT_EQ(rs[0].y, 0);
  EXPECT_EQ(rs[0].h, 5);
  EXPECT_EQ(rs[1].x, 0);
  EXPECT_EQ(rs[1].y, 5);
  EXPECT_EQ(rs[1].w, 15);
  EXPECT_EQ(rs[2].x, 5);
  EXPECT_EQ(rs[2].y, 10);
  host_rect box{};
  host_region_box(d, &box);
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(box.w, 15);
  EXPECT_EQ(box.h, 15);
  // Union of the pieces equals the whole: neighbouring equal rows merge.
  host_rect top{0, 0, 10, 5}, bottom{0, 5, 10, 5};
  host_region t = host_region_create(&top), u = host_region_create(&bottom);
  // t is the destination and an operand at once, so a combine must not destroy its input while
  // writing the result.
  host_region_combine(t, t, u, HOST_RGN_OR);
  EXPECT_EQ(host_region_rects(t, nullptr, 0), 1);
  EXPECT_EQ(host_region_equal(t, a), 1);
  for (host_region r : {a, b, d, t, u}) host_region_delete(r);
}

TEST(Regions, EmptyHugeAndBadInputs) {
  // The huge rectangle's right edge is INT32_MIN + INT32_MAX = -1, so the sum itself still fits in
  // 32 bits. Zero or negative sizes give a valid handle to an empty region, not an error.
  host_rect empty{3, 3, 0, 9}, negative{0, 0, -5, 5}, huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  host_region e = host_region_create(&empty), n = host_region_create(&negative), h = host_region_create(&huge);
  EXPECT_EQ(host_region_box(e, nullptr), HOST_REGION_EMPTY);
  EXPECT_EQ(host_region_box(n, nullptr), HOST_REGION_EMPTY);
  EXPECT_EQ(host_region_box(h, nullptr), HOST_REGION_SIMPLE);
  EXPECT_EQ(host_region_offset(h, INT32_MAX / 4, INT32_MAX / 4), HOST_REGION_SIMPLE);
  EXPECT_EQ(host_region_combine(e, h, host_region{}, HOST_RGN_AND), HOST_REGION_ERROR);
  EXPECT_EQ(host_region_combine(e, h, n, 99), HOST_REGION_ERROR);
  EXPECT_EQ(host_region_combine(e, host_region{}, h, HOST_RGN_OR), HOST_REGION_ERROR) << "no first operand";
  EXPECT_EQ(host_region_combine(host_region{}, h, h, HOST_RGN_OR), HOST_REGION_ERROR) << "no destination";
  // A handle made from a bare number, not returned by a create call: the query answers with a
  // count of 0.
  EXPECT_EQ(host_region_rects(host_region{4}, nullptr, 0), 0);
  // Offsetting a very wide region keeps both edges in range, so it still
  // combines with small ones.
  host_rect wide{INT32_MIN / 2, 0, INT32_MAX, 10};
  host_region g = host_region_create(&wide);
  host_region_offset(g, (1 << 30) + 100, 0);  // left edge at 100
  host_rect box{};
  host_region_box(g, &box);
  // Added in 64 bits, so that the check cannot overflow by itself.
  EXPECT_LE(int64_t(box.x) + box.w, int64_t(INT32_MAX));
  host_rect small{0, 0, 10, 10};
  host_region sm = host_region_create(&small);
  // x 10 to 99 lies in neither operand, so the shared rows hold two separate rectangles and the
  // result is complex.
  EXPECT_EQ(host_region_combine(sm, sm, g, HOST_RGN_OR), HOST_REGION_COMPLEX);
  EXPECT_EQ(host_region_contains(sm, 5, 5), 1);
  EXPECT_EQ(host_region_contains(sm, 20, 5), 0);
  EXPECT_EQ(host_region_contains(sm, 100, 5), 1);
  // The last column inside: the right edge rests at INT32_MAX / 2 and is exclusive.
  EXPECT_EQ(host_region_contains(sm, INT32_MAX / 2 - 1, 5), 1);
  host_region_delete(g);
  host_region_delete(sm);
  host_region_delete(e);
  // A handle is good for one delete; the second reports 0.
  EXPECT_EQ(host_region_delete(e), 0);
  host_region_delete(n);
  host_region_delete(h);
}

// Rectangles one above the other: equal rows merge only where they touch;
// the rows of a gap between them stay out, whatever the operation.
TEST(Regions, RowsMergeOnlyAcrossNoGap) {
  struct Case {
    const char* what;
    host_rect a, b;
    int op;
    std::vector<host_rect> want;
  } cases[] = {
      {"union with a gap", {0, 0, 10, 5}, {0, 10, 10, 5}, HOST_RGN_OR, {{0, 0, 10, 5}, {0, 10, 10, 5}}},
      {"union with a one-row gap", {0, 0, 10, 5}, {0, 6, 10, 4}, HOST_RGN_OR, {{0, 0, 10, 5}, {0, 6, 10, 4}}},
      {"union, lower one first", {2, 20, 4, 3}, {2, 0, 4, 3}, HOST_RGN_OR, {{2, 0, 4, 3}, {2, 20, 4, 3}}},
      {"exclusive or with a gap", {0, 0, 10, 5}, {0, 7, 10, 5}, HOST_RGN_XOR, {{0, 0, 10, 5}, {0, 7, 10, 5}}},
      {"touching rows merge", {0, 0, 10, 5}, {0, 5, 10, 5}, HOST_RGN_OR, {{0, 0, 10, 10}}},
  };
  for (const Case& c : cases) {
    host_region a = host_region_create(&c.a), b = host_region_create(&c.b), d = host_region_create(nullptr);
    // The expected kind follows from the list: one rectangle is simple, more than one is complex.
    EXPECT_EQ(host_region_combine(d, a, b, c.op), c.want.size() == 1 ? HOST_REGION_SIMPLE : HOST_REGION_COMPLEX)
        << c.what;
    std::vector<host_rect> got = rects_of(d);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); i++) {
      // Both sides become vectors of int, which compare with == and print their values when a
      // check fails.
      EXPECT_EQ((std::vector<int>{got[i].x, got[i].y, got[i].w, got[i].h}),
                (std::vector<int>{c.want[i].x, c.want[i].y, c.want[i].w, c.want[i].h}))
          << c.what << ", rectangle " << i;
    }
    // Column 3 crosses every rectangle of the table, and y runs from above the first to below the
    // last. For the one-row gap, y 5 is in neither operand and so must not be in the result.
    for (int y = -1; y < 25; y++) {
      const bool in_a = host_region_contains(a, 3, y) != 0, in_b = host_region_contains(b, 3, y) != 0;
      EXPECT_EQ(host_region_contains(d, 3, y) != 0, c.op == HOST_RGN_OR ? in_a || in_b : in_a != in_b)
          << c.what << " at y " << y;
    }
    for (host_region r : {a, b, d}) host_region_delete(r);
  }
}

// Random unions of small rectangles on a 24 x 24 grid, combined every way
// and offset: each result holds exactly the pixels of the operation, in the
// one banded form (rows top to bottom of equal height, rectangles left to
// right that do not touch, neighbouring rows that touch differ).
TEST(Regions, RandomCombinationsMatchAPixelModel) {
  constexpr int N = 24;
  using grid = std::vector<bool>;
  // A fixed seed: the same regions come up on each run, so a failing round can be repeated. Adding
  // or reordering calls to rng changes all rounds after it.
  std::mt19937 rng(15);
  auto random_region = [&](grid& g) {
    g.assign(N * N, false);
    host_region r = host_region_create(nullptr);
    // Zero to four rectangles, so empty operands take part too. Braces evaluate their values left
    // to right, which fixes the order of the four draws below.
    for (int k = int(rng() % 5); k > 0; k--) {
      host_rect q{int(rng() % N), int(rng() % N), int(rng() % 9) + 1, int(rng() % 9) + 1};
      // Cut to the grid so that the writes into g stay in range: x 22 with width 9 becomes width
      // 2. As x is at most 23, at least one column is left.
      q.w = std::min(q.w, N - q.x);
      q.h = std::min(q.h, N - q.y);
      host_region p = host_region_create(&q);
      host_region_combine(r, r, p, HOST_RGN_OR);
      host_region_delete(p);
      for (int y = q.y; y < q.y + q.h; y++)
        for (int x = q.x; x < q.x + q.w; x++) g[size_t(y * N + x)] = true;
    }
    return r;
  };
  // Tests the form of the list first, then its pixels moved by dx, dy. A failed ASSERT leaves only
  // this lambda; the rounds go on.
  auto check = [&](host_region r, const grid& want, int dx, int dy, const char* what) {
    std::vector<host_rect> rs = rects_of(r);
    for (size_t i = 0; i < rs.size(); i++) {
      const host_rect& q = rs[i];
      ASSERT_TRUE(q.w > 0 && q.h > 0) << what << ": empty rectangle " << i;
      if (i == 0) continue;
      const host_rect& p = rs[i - 1];
      if (p.y == q.y) {
        ASSERT_EQ(p.h, q.h) << what << ": rectangle " << i << " splits its row";
        // Strictly less: two rectangles of a row that touch should have been one, so at least one
        // free column lies between them.
        ASSERT_LT(p.x + p.w, q.x) << what << ": rectangle " << i << " touches or overlaps its left neighbour";
      } else {
        // Comparing with the last rectangle of the row before is enough, as the other branch holds
        // all heights in a row equal.
        ASSERT_GE(q.y, p.y + p.h) << what << ": rectangle " << i << " is above the end of the row before";
      }
    }
    // Neighbouring rows that touch must differ, else they would be one.
    auto row_end = [&](size_t a) {
      // At the end of the list this returns its argument without reading rs, so an empty list ends
      // the loop below before it starts.
      size_t b = a;
      while (b < rs.size() && rs[b].y == rs[a].y) b++;
      return b;
    };
    for (size_t a = 0, b = row_end(0); b < rs.size(); a = b, b = row_end(b)) {
      size_t c = row_end(b);
      // Here [a, b) is one row and [b, c) the next. Rows with a gap between them, or with
      // different numbers of rectangles, may not merge, so there is nothing to compare.
      if (rs[b].y != rs[a].y + rs[a].h || c - b != b - a) continue;
      bool same = true;
      for (size_t k = 0; k < b - a; k++) same = same && rs[a + k].x == rs[b + k].x && rs[a + k].w == rs[b + k].w;
      ASSERT_FALSE(same) << what << ": rows at y " << rs[a].y << " and " << rs[b].y << " are not merged";
    }
    for (int y = -2; y < N + 2; y++)
      for (int x = -2; x < N + 2; x++) {
        // Goes back from the moved region to the model: with an offset of -3, 2 the point 0, 2 is
        // cell 3, 0. The bounds are tested before the index, since points outside the grid have no
        // cell.
        int mx = x - dx, my = y - dy;
        bool in = mx >= 0 && my >= 0 && mx < N && my < N && want[size_t(my * N + mx)];
        ASSERT_EQ(host_region_contains(r, x, y) != 0, in) << what << " at " << x << "," << y;
      }
  };
  for (int round = 0; round < 300; round++) {
    grid ga, gb;
    host_region a = random_region(ga), b = random_region(gb), d = host_region_create(nullptr);
    const struct {
      int op;
      const char* name;
    } ops[] = {{HOST_RGN_AND, "and"}, {HOST_RGN_OR, "or"}, {HOST_RGN_XOR, "xor"}, {HOST_RGN_DIFF, "diff"}};
    for (const auto& o : ops) {
      grid want(N * N);
      for (size_t i = 0; i < want.size(); i++)
        want[i] = o.op == HOST_RGN_AND ? ga[i] && gb[i] : o.op == HOST_RGN_OR ? ga[i] || gb[i]
                : o.op == HOST_RGN_XOR ? ga[i] != gb[i] : ga[i] && !gb[i];
      host_region_combine(d, a, b, o.op);
      check(d, want, 0, 0, o.name);
      // The offset works on d in place and must keep the banded form, so the same checks run
      // again. The next operation then writes over the moved d, and offsets do not add up.
      host_region_offset(d, -3, 2);
      check(d, want, -3, 2, o.name);
    }
    for (host_region r : {a, b, d}) host_region_delete(r);
  }
}

namespace {

// Offsets near the limits: every edge saturates at a quarter of the int32
// range either side of 0, so what an offset pushes past that line is cut
// off, what stays inside moves by exactly the offset, and a rectangle
// pushed wholly past it leaves the region empty.
TEST(Regions, OffsetsNearTheCoordinateLimits) {
  // hi is 1073741823 and lo is -1073741824. As a right or bottom edge hi is exclusive, so the last
  // usable pixel is hi - 1.
  constexpr int32_t hi = INT32_MAX / 2, lo = INT32_MIN / 2;
  // For example, start hi - 20 with width 10 moved by 15 has edges hi - 5 and hi + 5; the right
  // one stops at hi and leaves width 5. Moved by 20, both edges are at hi and nothing is left.
  struct Case {
    host_rect start;
    int dx, dy;
    int kind;
    host_rect box;
  } cases[] = {
      {{hi - 20, 0, 10, 10}, 5, 0, HOST_REGION_SIMPLE, {hi - 15, 0, 10, 10}},   // still inside
      {{hi - 20, 0, 10, 10}, 15, 0, HOST_REGION_SIMPLE, {hi - 5, 0, 5, 10}},    // cut at the right
      {{hi - 20, 0, 10, 10}, 20, 0, HOST_REGION_EMPTY, {0, 0, 0, 0}},           // right edge on the line
      {{0, hi - 20, 10, 10}, 0, 15, HOST_REGION_SIMPLE, {0, hi - 5, 10, 5}},    // cut at the bottom
      {{0, hi - 20, 10, 10}, 0, INT32_MAX, HOST_REGION_EMPTY, {0, 0, 0, 0}},
      {{lo + 10, 0, 10, 10}, -5, 0, HOST_REGION_SIMPLE, {lo + 5, 0, 10, 10}},
      {{lo + 10, 0, 10, 10}, -15, 0, HOST_REGION_SIMPLE, {lo, 0, 5, 10}},       // cut at the left
      {{0, lo + 10, 10, 10}, 3, -15, HOST_REGION_SIMPLE, {3, lo, 10, 5}},       // cut at the top
      {{0, lo + 10, 10, 10}, 0, INT32_MIN, HOST_REGION_EMPTY, {0, 0, 0, 0}},
      {{5, 6, 7, 8}, INT32_MAX, INT32_MIN, HOST_REGION_EMPTY, {0, 0, 0, 0}},
      {{5, 6, 7, 8}, -3, 4, HOST_REGION_SIMPLE, {2, 10, 7, 8}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.start.x << "," << k.start.y << " " << k.start.w << "x" << k.start.h
                                    << " by " << k.dx << "," << k.dy);
    host_region r = host_region_create(&k.start);
    EXPECT_EQ(host_region_offset(r, k.dx, k.dy), k.kind);
    host_rect box{};
    // The box call must agree with the kind the offset returned, and an empty region's box reads
    // as all zeros.
    EXPECT_EQ(host_region_box(r, &box), k.kind);
    EXPECT_EQ(std::vector<int32_t>({box.x, box.y, box.w, box.h}), std::vector<int32_t>({k.box.x, k.box.y, k.box.w, k.box.h}));
    host_region_delete(r);
  }
  // Made near the limits, a region is cut the same way.
  struct Made {
    // For x INT32_MIN with width INT32_MAX, the left edge is raised to lo and the right edge stays
    // at -1, so the width is -1 - lo.
    host_rect asked;
    int kind;
    host_rect box;
  } made[] = {
      {{INT32_MIN, 0, 10, 10}, HOST_REGION_EMPTY, {0, 0, 0, 0}},
      {{0, INT32_MIN, 10, 10}, HOST_REGION_EMPTY, {0, 0, 0, 0}},
      {{INT32_MIN, 5, INT32_MAX, 10}, HOST_REGION_SIMPLE, {lo, 5, -1 - lo, 10}},
      {{hi - 4, hi - 3, 100, 100}, HOST_REGION_SIMPLE, {hi - 4, hi - 3, 4, 3}},
      {{hi, 0, 100, 100}, HOST_REGION_EMPTY, {0, 0, 0, 0}},
  };
  for (const Made& m : made) {
    SCOPED_TRACE(testing::Message() << "made at " << m.asked.x << "," << m.asked.y);
    host_region r = host_region_create(&m.asked);
    host_rect box{};
    EXPECT_EQ(host_region_box(r, &box), m.kind);
    EXPECT_EQ(std::vector<int32_t>({box.x, box.y, box.w, box.h}), std::vector<int32_t>({m.box.x, m.box.y, m.box.w, m.box.h}));
    host_region_delete(r);
  }
  // Two rows cut to the same span merge into one rectangle again.
  host_rect a{hi - 30, 0, 10, 5}, b{hi - 30, 5, 40, 5};
  host_region r = host_region_create(&a), q = host_region_create(&b);
  host_region_combine(r, r, q, HOST_RGN_OR);
  ASSERT_EQ(host_region_box(r, nullptr), HOST_REGION_COMPLEX);
  EXPECT_EQ(host_region_offset(r, 25, 0), HOST_REGION_SIMPLE);
  std::vector<host_rect> got = rects_of(r);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::vector<int32_t>({got[0].x, got[0].y, got[0].w, got[0].h}), std::vector<int32_t>({hi - 5, 0, 5, 10}));
  host_region_delete(r);
  host_region_delete(q);
}

}  // namespace

namespace {

// Scrolls by offsets past the coordinate limits, in either direction: what
// would land there is gone, nothing lands anywhere else.
TEST(Scrolls, FarPastTheLimitsMoveNothing) {
  // Two cases pair a huge offset with a small one: the small one alone would move pixels, but the
  // huge one takes them all off the canvas.
  struct Case {
    int dx, dy;
  } cases[] = {{INT32_MAX - 5, 0}, {0, INT32_MAX - 5}, {INT32_MIN + 5, 3}, {2, INT32_MIN + 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "by " << k.dx << "," << k.dy);
    canvas c(40, 30);
    // Neighbouring pixels get different colours, so a copy landing one pixel off shows up. The
    // largest value is 39 * 7 + 29 * 13 = 650, well inside the mask.
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 40; x++) c.set(x, y, host_colour((x * 7 + y * 13) & 0xFFFFFF));
    host_rect box{};
    // The call still returns 1 when nothing lands on the canvas. The pixels scrolled away keep
    // their old colours, as the loop below expects the pattern unchanged everywhere.
    ASSERT_EQ(host_scroll_device(c.dev, k.dx, k.dy, nullptr, nullptr, host_region{}, &box), 1);
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 40; x++) ASSERT_EQ(c.at(x, y), host_colour((x * 7 + y * 13) & 0xFFFFFF)) << x << "," << y;
  }
}

}  // namespace
