// Regions: banded sets of disjoint rectangles, and their handles. pixman
// does the set operations.
#include "host_private.h"

#include <algorithm>
#include <climits>

#include <pixman.h>

namespace hostimpl {

namespace {

// Built on the first call, so code that runs during static initialisation can use it too.
table<region, K_REGION>& regions() {
  static table<region, K_REGION> t;
  return t;
}

// Callers test the result for null before they use it.
region* rgn(host_region h) { return regions().get(raw(h)); }

// A region as pixman holds it, for the length of one operation.
class pixman_region {
 public:
  pixman_region() { pixman_region32_init(&r_); }
  // Turns position and size into pixman's two corners: {10, 20, 30, 40} becomes the box 10, 20,
  // 40, 60. The sums are plain int, so they rely on region_of and region_offset having kept the
  // edges within half the int32_t range. With no boxes, or when pixman fails, the result is an
  // empty region, so the destructor still has something valid to release.
  explicit pixman_region(const region& from) {
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(from.rects.size());
    for (const host_rect& q : from.rects) boxes.push_back({q.x, q.y, q.x + q.w, q.y + q.h});
    // Bands and merges rectangles in any order (region_offset relies on it).
    if (boxes.empty() || !pixman_region32_init_rects(&r_, boxes.data(), int(boxes.size())))
      pixman_region32_init(&r_);
  }
  // A copy would share r_'s storage, and both destructors would release it.
  pixman_region(const pixman_region&) = delete;
  pixman_region& operator=(const pixman_region&) = delete;
  ~pixman_region() { pixman_region32_fini(&r_); }
  pixman_region32_t* get() { return &r_; }
  // The boxes belong to pixman and go with r_, so they are copied out, with corners turned back
  // into sizes.
  region rects() const {
    int n = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(&r_, &n);
    region out;
    out.rects.reserve(size_t(n));
    for (int i = 0; i < n; i++) out.rects.push_back({b[i].x1, b[i].y1, b[i].x2 - b[i].x1, b[i].y2 - b[i].y1});
    return out;
  }

 private:
  pixman_region32_t r_;
};

}  // namespace

bool rect_empty(const host_rect& r) { return r.w <= 0 || r.h <= 0; }

// The sums are 64-bit because a.x + a.w may exceed int32_t. {0, 0, 10, 10} and {5, 5, 10, 10} give
// {5, 5, 5, 5}; rectangles that merely touch give the zero rectangle.
host_rect rect_intersect(const host_rect& a, const host_rect& b) {
  int64_t x0 = std::max<int64_t>(a.x, b.x), y0 = std::max<int64_t>(a.y, b.y);
  int64_t x1 = std::min<int64_t>(int64_t(a.x) + a.w, int64_t(b.x) + b.w);
  int64_t y1 = std::min<int64_t>(int64_t(a.y) + a.h, int64_t(b.y) + b.h);
  if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
  return {int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

region region_of(const host_rect& r) {
  region out;
  if (rect_empty(r)) return out;
  // Keep both edges representable so that later sums never overflow.
  int64_t x1 = std::min<int64_t>(int64_t(r.x) + r.w, INT32_MAX / 2);
  int64_t y1 = std::min<int64_t>(int64_t(r.y) + r.h, INT32_MAX / 2);
  int64_t x0 = std::max<int64_t>(r.x, INT32_MIN / 2), y0 = std::max<int64_t>(r.y, INT32_MIN / 2);
  // The widest rectangle that can come out is 1073741823 + 1073741824 = 2147483647, which still
  // fits int32_t. One wholly beyond the limits leaves the region empty.
  if (x1 > x0 && y1 > y0)
    out.rects.push_back({int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)});
  return out;
}

// The result is built apart from both inputs, so a caller may assign it back over either of them,
// as the update region code does.
region region_combine(const region& a, const region& b, int op) {
  if (op == HOST_RGN_COPY) return a;
  pixman_region pa(a), pb(b), out;
  switch (op) {
    case HOST_RGN_AND: pixman_region32_intersect(out.get(), pa.get(), pb.get()); break;
    case HOST_RGN_OR: pixman_region32_union(out.get(), pa.get(), pb.get()); break;
    case HOST_RGN_DIFF: pixman_region32_subtract(out.get(), pa.get(), pb.get()); break;
    // Built as (a - b) joined with (b - a), hence the second temporary.
    case HOST_RGN_XOR: {
      pixman_region b_only;
      pixman_region32_subtract(out.get(), pa.get(), pb.get());
      pixman_region32_subtract(b_only.get(), pb.get(), pa.get());
      pixman_region32_union(out.get(), out.get(), b_only.get());
      break;
    }
    // An unknown operation leaves a as it is.
    default: return a;
  }
  return out.rects();
}

void region_offset(region& r, int dx, int dy) {
  // Both edges saturate, as in region_of, so that no later edge sum can
  // overflow; what is pushed past the limit is cut off.
  auto edge = [](int64_t v) { return std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2); };
  region moved;
  for (const host_rect& q : r.rects) {
    // The edges are clamped one by one, so a rectangle shrinks at the limit instead of stopping
    // there. With x 1073741813, width 10 and dx 5, the left edge becomes 1073741818, the right
    // stops at 1073741823, and the width is 5.
    int64_t x0 = edge(int64_t(q.x) + dx), x1 = edge(int64_t(q.x) + q.w + dx);
    int64_t y0 = edge(int64_t(q.y) + dy), y1 = edge(int64_t(q.y) + q.h + dy);
    if (x1 > x0 && y1 > y0)
      moved.rects.push_back({int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)});
  }
  // Cutting may leave equal neighbouring rows: band the result again.
  r = pixman_region(moved).rects();
}

// The extremes start inside out so that the first rectangle replaces them; an empty region must
// therefore return before the loop.
host_rect region_bounds(const region& r) {
  if (r.rects.empty()) return {0, 0, 0, 0};
  int64_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const host_rect& q : r.rects) {
    x0 = std::min<int64_t>(x0, q.x);
    y0 = std::min<int64_t>(y0, q.y);
    x1 = std::max<int64_t>(x1, int64_t(q.x) + q.w);
    y1 = std::max<int64_t>(y1, int64_t(q.y) + q.h);
  }
  return {int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)};
}

// Counting works because pixman merges what it can: one rectangle kept as two rows would be
// reported as complex.
int region_kind(const region& r) {
  if (r.rects.empty()) return HOST_REGION_EMPTY;
  return r.rects.size() == 1 ? HOST_REGION_SIMPLE : HOST_REGION_COMPLEX;
}

region* region_lookup(host_region h) { return rgn(h); }

}  // namespace hostimpl

using namespace hostimpl;

host_region host_region_create(const host_rect* r) {
  auto obj = std::make_unique<region>();
  if (r) *obj = region_of(*r);
  return host_region{regions().add(std::move(obj))};
}

int host_region_delete(host_region h) { return regions().remove(raw(h)) ? 1 : 0; }

// A null rectangle empties the region, and the handle stays valid.
int host_region_set_rect(host_region h, const host_rect* r) {
  region* p = rgn(h);
  if (!p) return 0;
  *p = r ? region_of(*r) : region{};
  return 1;
}

// dst must already exist, and it may also be a or b, since the result is complete before it is
// assigned. b is ignored for a copy.
int host_region_combine(host_region dst, host_region a, host_region b, int op) {
  region* d = rgn(dst);
  region* pa = rgn(a);
  if (!d || !pa || op < HOST_RGN_AND || op > HOST_RGN_COPY) return HOST_REGION_ERROR;
  region* pb = rgn(b);
  if (op != HOST_RGN_COPY && !pb) return HOST_REGION_ERROR;
  region result = op == HOST_RGN_COPY ? *pa : region_combine(*pa, *pb, op);
  *d = std::move(result);
  return region_kind(*d);
}

int host_region_offset(host_region h, int dx, int dy) {
  region* p = rgn(h);
  if (!p) return HOST_REGION_ERROR;
  region_offset(*p, dx, dy);
  return region_kind(*p);
}

// out may be null when just the kind is wanted; for a bad handle it is zeroed.
int host_region_box(host_region h, host_rect* out) {
  region* p = rgn(h);
  if (!p) {
    if (out) *out = {0, 0, 0, 0};
    return HOST_REGION_ERROR;
  }
  if (out) *out = region_bounds(*p);
  return region_kind(*p);
}

// Returns the full count even when max is smaller, so a call with a null out gives the size of the
// buffer needed.
int host_region_rects(host_region h, host_rect* out, int max) {
  region* p = rgn(h);
  if (!p) return 0;
  int n = int(p->rects.size());
  for (int i = 0; out && i < n && i < max; i++) out[i] = p->rects[size_t(i)];
  return n;
}

// Right and bottom edges lie outside: {0, 0, 10, 10} contains 9, 9 but not 10, 10.
int host_region_contains(host_region h, int x, int y) {
  region* p = rgn(h);
  if (!p) return 0;
  for (const host_rect& q : p->rects)
    if (x >= q.x && y >= q.y && int64_t(x) < int64_t(q.x) + q.w && int64_t(y) < int64_t(q.y) + q.h)
      return 1;
  return 0;
}

// Compares the areas covered: they are equal when nothing lies in just one of them. An invalid
// handle equals nothing, not even itself.
int host_region_equal(host_region a, host_region b) {
  region* pa = rgn(a);
  region* pb = rgn(b);
  if (!pa || !pb) return 0;
  return region_kind(region_combine(*pa, *pb, HOST_RGN_XOR)) == HOST_REGION_EMPTY ? 1 : 0;
}
