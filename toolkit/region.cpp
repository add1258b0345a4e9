// Regions in banded form and the band sweep behind every set operation.
#include "region.h"

#include <algorithm>
#include <cstring>

#include "mem.h"

namespace {

// Results of operands up to a quarter of this many rectangles are built on
// the stack and copied into the output's own array at the end: the small
// regions a toolkit mostly meets then cost no allocation at all once their
// output has room.
constexpr int32_t kInlineRects = 128;

// The output of a sweep: a rectangle array, on the stack until it outgrows
// it. The sweep keeps its write position in a local pointer and makes room
// once per band, so storing a rectangle is a plain store.
struct Output {
  Rect *rects;
  Rect *last_slot;  // rects + capacity - 1
  bool on_heap;
  Rect inline_rects[kInlineRects];
  int32_t capacity() const { return int32_t(last_slot - rects) + 1; }
  void start_inline() {
    rects = inline_rects;
    last_slot = inline_rects + kInlineRects - 1;
    on_heap = false;
  }
  void start_heap(Rect *array, int32_t slots) {
    rects = array;
    last_slot = array + slots - 1;
    on_heap = true;
  }
  Output() = default;
  Output(const Output &) = delete;
  Output &operator=(const Output &) = delete;
};

// Doubles the array until n more rectangles fit after the count in use;
// false when memory is refused (the array stays).
[[gnu::noinline]] bool grow(Output &o, int32_t count, int64_t n) {
  int64_t capacity = o.capacity();
  while (capacity - count < n) capacity = std::max<int64_t>(2 * capacity, 2);
  if (capacity > INT32_MAX / int64_t(sizeof(Rect))) return false;
  const int64_t bytes = int64_t(capacity) * int64_t(sizeof(Rect));
  Rect *grown;
  if (o.on_heap) {
    grown = static_cast<Rect *>(mem_realloc(o.rects, bytes));
  } else {
    grown = static_cast<Rect *>(mem_alloc(bytes));
    if (grown) std::memcpy(grown, o.rects, size_t(count) * sizeof(Rect));
  }
  if (!grown) return false;
  o.on_heap = true;
  o.rects = grown;
  o.last_slot = grown + capacity - 1;
  return true;
}

inline int32_t right_of(const Rect &r) { return r.x + r.width; }
inline int32_t bottom_of(const Rect &r) { return r.y + r.height; }

// The end of the band starting at r: the first rectangle with another y.
inline const Rect *band_end(const Rect *r, const Rect *end) {
  int32_t y = r->y;
  const Rect *e = r + 1;
  while (e != end && e->y == y) e++;
  return e;
}

// Merges the band that starts at index band and ends at w into the band
// before it, starting at index prev, when the two touch vertically and have
// the same spans. Returns the new end of the output; prev becomes the start
// of its last band.
inline Rect *coalesce(Rect *rects, int32_t &prev, int32_t band, Rect *w) {
  const int32_t n = int32_t(w - rects) - band;
  if (n == 0) return w;
  if (prev >= 0 && band - prev == n) {
    Rect *p = rects + prev, *q = rects + band;
    if (bottom_of(*p) == q->y) {
      int32_t i = 0;
      while (i < n && p[i].x == q[i].x && p[i].width == q[i].width) i++;
      if (i == n) {
        const int32_t height = p->height + q->height;
        for (i = 0; i < n; i++) p[i].height = height;
        return q;
      }
    }
  }
  prev = band;
  return w;
}

// Copies the spans of one band with the given top and height.
inline Rect *copy_band(Rect *w, const Rect *r, const Rect *end, int32_t top, int32_t height) {
  for (; r != end; r++) *w++ = Rect{r->x, top, r->width, height};
  return w;
}

// The handlers of the stretch where both operands have a band. Each adds at
// most as many rectangles as the two bands hold together.

struct UnionOp {
  static constexpr bool keep_a_alone = true;
  static constexpr bool keep_b_alone = true;
  static Rect *overlap(Rect *w, const Rect *a, const Rect *a_end, const Rect *b, const Rect *b_end, int32_t top,
                       int32_t height) {
    // The span being built; it is added once a span starts beyond it.
    const Rect *first = a->x < b->x ? a++ : b++;
    int32_t left = first->x, right = right_of(*first);
    auto merge = [&](const Rect *r) {
      const int32_t r_right = right_of(*r);
      if (r->x <= right) {
        if (r_right > right) right = r_right;
      } else {
        *w++ = Rect{left, top, right - left, height};
        left = r->x;
        right = r_right;
      }
    };
    while (a != a_end && b != b_end) merge(a->x < b->x ? a++ : b++);
    while (a != a_end) merge(a++);
    while (b != b_end) merge(b++);
    *w++ = Rect{left, top, right - left, height};
    return w;
  }
};

struct IntersectOp {
  static constexpr bool keep_a_alone = false;
  static constexpr bool keep_b_alone = false;
  static Rect *overlap(Rect *w, const Rect *a, const Rect *a_end, const Rect *b, const Rect *b_end, int32_t top,
                       int32_t height) {
    // Without branches on the spans' positions, which follow no pattern a
    // processor could predict: each step stores a rectangle and keeps it
    // only when it is not empty (the slot is within the room the sweep made
    // for the band), and moves on from whichever span ends first.
    while (a != a_end && b != b_end) {
      const int32_t ar = right_of(*a), br = right_of(*b);
      const int32_t left = std::max(a->x, b->x), right = std::min(ar, br);
      *w = Rect{left, top, right - left, height};
      w += left < right;
      a += ar <= br;
      b += br <= ar;
    }
    return w;
  }
};

struct SubtractOp {
  static constexpr bool keep_a_alone = true;
  static constexpr bool keep_b_alone = false;
  static Rect *overlap(Rect *w, const Rect *a, const Rect *a_end, const Rect *b, const Rect *b_end, int32_t top,
                       int32_t height) {
    int32_t left = a->x;
    int32_t right = right_of(*a);
    // left..right is what remains of the current span of a.
    while (a != a_end) {
      while (b != b_end && right_of(*b) <= left) b++;
      if (b == b_end || b->x >= right) {
        *w++ = Rect{left, top, right - left, height};
      } else {
        if (b->x > left) *w++ = Rect{left, top, b->x - left, height};
        const int32_t cut = right_of(*b);
        if (cut < right) {
          left = cut;
          b++;
          continue;
        }
      }
      if (++a != a_end) {
        left = a->x;
        right = right_of(*a);
      }
    }
    return w;
  }
};

// Shrinks the array of r to max(count, 1) slots; if that fails the larger
// array stays.
void shrink(Region *r, int32_t count) {
  const int32_t slots = std::max(count, 1);
  Rect *shrunk = static_cast<Rect *>(mem_realloc(r->rects, int64_t(slots) * int64_t(sizeof(Rect))));
  if (shrunk) {
    r->rects = shrunk;
    r->capacity = slots;
  }
}

// Frees the array of r after a refused allocation: r is left empty with
// no slots.
void drop_array(Region *r) {
  mem_free(r->rects);
  *r = Region{{0, 0, 0, 0}, 0, 0, nullptr};
}

// Puts count rectangles into out's own array when they fit, else into a
// fresh array of exactly count slots (extents left to the caller); a large
// array left mostly unused is shrunk to what is in use.
int store(Region *out, const Rect *rects, int32_t count) {
  if (out->capacity < count || !out->rects) {
    const int32_t slots = std::max(count, 1);
    Rect *fresh = static_cast<Rect *>(mem_alloc(int64_t(slots) * int64_t(sizeof(Rect))));
    if (!fresh) {
      drop_array(out);
      return 0;
    }
    mem_free(out->rects);
    out->rects = fresh;
    out->capacity = slots;
  } else if (out->capacity > kInlineRects && 2 * count < out->capacity) {
    shrink(out, count);
  }
  if (count > 0) std::memcpy(out->rects, rects, size_t(count) * sizeof(Rect));
  out->count = count;
  return 1;
}

// store_one when out's array has no slot or is large: out of line, so that
// the common case keeps no rectangle of its own in memory.
[[gnu::noinline]] int store_one_in_fresh_array(Region *out, Rect r) {
  if (!store(out, &r, 1)) return 0;
  out->extents = r;
  return 1;
}

// Puts the one rectangle r into out as its whole contents.
inline int store_one(Region *out, const Rect &r) {
  if (out->capacity < 1 || out->capacity > kInlineRects) [[unlikely]]
    return store_one_in_fresh_array(out, r);
  out->rects[0] = r;
  out->count = 1;
  out->extents = r;
  return 1;
}

// Hands the finished sweep's rectangles to out (extents left to the
// caller). Only a large array left mostly unused is shrunk: small ones stay
// as they are, so that a region that keeps changing is not reallocated each
// time.
int take_result(Output &o, int32_t count, Region *out) {
  if (!o.on_heap) return store(out, o.rects, count);
  mem_free(out->rects);
  out->rects = o.rects;
  out->capacity = o.capacity();
  out->count = count;
  if (out->capacity > kInlineRects && 2 * int64_t(count) < out->capacity) shrink(out, count);
  return 1;
}

// The band sweep over a and b, both non-empty and in banded form, into out.
template <typename Op>
[[gnu::aligned(64)]] int sweep(const Region *a, const Region *b, Region *out) {
  const Rect *a_rect = a->rects, *a_end = a->rects + a->count;
  const Rect *b_rect = b->rects, *b_end = b->rects + b->count;
  Output o;
  const int32_t capacity = 2 * std::max(a->count, b->count);
  if (capacity <= kInlineRects / 2) {
    o.start_inline();
  } else if (out != a && out != b && out->capacity >= capacity) {
    // Its old contents are not needed: the sweep writes straight into it.
    o.start_heap(out->rects, out->capacity);
    out->rects = nullptr;
    out->capacity = 0;
  } else if (out != a && out != b) {
    // Resized rather than replaced: the allocator can then keep the same
    // memory, already mapped and cached.
    Rect *grown = static_cast<Rect *>(mem_realloc(out->rects, int64_t(capacity) * int64_t(sizeof(Rect))));
    if (!grown) {
      drop_array(out);
      return 0;
    }
    out->rects = nullptr;
    out->capacity = 0;
    o.start_heap(grown, capacity);
  } else {
    // The inputs share out's array, so it stays until the end.
    Rect *fresh = static_cast<Rect *>(mem_alloc(int64_t(capacity) * int64_t(sizeof(Rect))));
    if (!fresh) {
      drop_array(out);
      return 0;
    }
    o.start_heap(fresh, capacity);
  }
  Rect *w = o.rects;  // the next free slot
  bool failed = false;
  // Room for n more rectangles; growing moves the array.
  auto room = [&](int64_t n) __attribute__((always_inline)) {
    if (o.last_slot - w >= n - 1) [[likely]]
      return true;
    const int32_t count = int32_t(w - o.rects);
    if (!grow(o, count, n)) return false;
    w = o.rects + count;
    return true;
  };
  int32_t prev = -1;
  int32_t ybot = std::min(a->extents.y, b->extents.y);
  // A band that reaches below the other operand's band stays current for
  // the next step, so its end is found only once.
  const Rect *a_band = band_end(a_rect, a_end);
  const Rect *b_band = band_end(b_rect, b_end);
  // The stretch of one band above the other operand's band.
  auto alone = [&](const Rect *r, const Rect *r_band, int32_t other_top) __attribute__((always_inline)) {
    const int32_t top = std::max(r->y, ybot), bot = std::min(bottom_of(*r), other_top);
    if (top >= bot) return true;
    if (!room(r_band - r)) return false;
    const int32_t band = int32_t(w - o.rects);
    w = copy_band(w, r, r_band, top, bot - top);
    w = coalesce(o.rects, prev, band, w);
    return true;
  };
  while (a_rect != a_end && b_rect != b_end) {
    int32_t ytop;
    if (a_rect->y < b_rect->y) {
      if (Op::keep_a_alone && !alone(a_rect, a_band, b_rect->y)) {
        failed = true;
        break;
      }
      ytop = b_rect->y;
    } else if (b_rect->y < a_rect->y) {
      if (Op::keep_b_alone && !alone(b_rect, b_band, a_rect->y)) {
        failed = true;
        break;
      }
      ytop = a_rect->y;
    } else {
      ytop = a_rect->y;
    }
    const int32_t a_bottom = bottom_of(*a_rect), b_bottom = bottom_of(*b_rect);
    ybot = std::min(a_bottom, b_bottom);
    if (ybot > ytop) {
      if (!room((a_band - a_rect) + (b_band - b_rect))) {
        failed = true;
        break;
      }
      const int32_t band = int32_t(w - o.rects);
      w = Op::overlap(w, a_rect, a_band, b_rect, b_band, ytop, ybot - ytop);
      w = coalesce(o.rects, prev, band, w);
    }
    if (a_bottom == ybot) {
      a_rect = a_band;
      if (a_rect != a_end) a_band = band_end(a_rect, a_end);
    }
    if (b_bottom == ybot) {
      b_rect = b_band;
      if (b_rect != b_end) b_band = band_end(b_rect, b_end);
    }
  }
  // What is left of one operand: its first band cut at the scan line, then
  // the other bands unchanged. They keep the banded form among themselves,
  // so they go over in one copy.
  auto rest = [&](const Rect *r, const Rect *end) __attribute__((always_inline)) {
    if (r == end) return true;
    if (!room(end - r)) return false;
    const Rect *band_stop = band_end(r, end);
    const int32_t top = std::max(r->y, ybot);
    const int32_t band = int32_t(w - o.rects);
    w = copy_band(w, r, band_stop, top, bottom_of(*r) - top);
    w = coalesce(o.rects, prev, band, w);
    const size_t left = size_t(end - band_stop);
    if (left > 0) std::memcpy(w, band_stop, left * sizeof(Rect));
    w += left;
    return true;
  };
  if (!failed && Op::keep_a_alone) failed = !rest(a_rect, a_end);
  if (!failed && Op::keep_b_alone) failed = !rest(b_rect, b_end);
  if (failed) {
    if (o.on_heap) mem_free(o.rects);
    drop_array(out);
    return 0;
  }
  return take_result(o, int32_t(w - o.rects), out);
}

// Sets the extents of r from its rectangles.
void recompute_extents(Region *r) {
  if (r->count == 0) {
    r->extents = Rect{0, 0, 0, 0};
    return;
  }
  int32_t left = r->rects[0].x, right = right_of(r->rects[0]);
  for (int32_t i = 1; i < r->count; i++) {
    left = std::min(left, r->rects[i].x);
    right = std::max(right, right_of(r->rects[i]));
  }
  int32_t top = r->rects[0].y;
  r->extents = Rect{left, top, right - left, bottom_of(r->rects[r->count - 1]) - top};
}

bool is_empty(const Region *r) { return r->count == 0 || r->extents.width <= 0 || r->extents.height <= 0; }

bool extents_overlap(const Region *a, const Region *b) {
  const Rect &p = a->extents, &q = b->extents;
  return p.x < right_of(q) && q.x < right_of(p) && p.y < bottom_of(q) && q.y < bottom_of(p);
}

// 1 when r is one rectangle containing the rectangle c.
bool single_contains(const Region *r, const Rect &c) {
  if (r->count != 1) return false;
  const Rect &e = r->extents;
  return e.x <= c.x && e.y <= c.y && right_of(c) <= right_of(e) && bottom_of(c) <= bottom_of(e);
}

void make_empty(Region *r) {
  r->count = 0;
  r->extents = Rect{0, 0, 0, 0};
}

// The union of two non-empty rectangles in banded form, into r: at most
// four rectangles, in at most three bands. Returns the count.
int32_t union_of_two(Rect u, Rect l, Rect *r) {
  if (l.y < u.y) std::swap(u, l);
  const int32_t ub = bottom_of(u), lb = bottom_of(l);
  if (ub <= l.y) {
    r[0] = u;
    if (ub == l.y && u.x == l.x && u.width == l.width) {
      r[0].height += l.height;
      return 1;
    }
    r[1] = l;
    return 2;
  }
  int32_t n = 0;
  if (u.y < l.y) r[n++] = Rect{u.x, u.y, u.width, l.y - u.y};
  // The band where both lie: one span when they overlap or touch.
  const int32_t mid_bottom = std::min(ub, lb), height = mid_bottom - l.y;
  const Rect &left = u.x <= l.x ? u : l, &right = u.x <= l.x ? l : u;
  int32_t last_single = -1;  // the last band's rectangle when it has one span
  if (right.x <= right_of(left)) {
    const int32_t x = left.x, width = std::max(right_of(left), right_of(right)) - x;
    if (n == 1 && r[0].x == x && r[0].width == width) {
      r[0].height += height;
    } else {
      r[n++] = Rect{x, l.y, width, height};
    }
    last_single = n - 1;
  } else {
    r[n++] = Rect{left.x, l.y, left.width, height};
    r[n++] = Rect{right.x, l.y, right.width, height};
  }
  if (ub != lb) {
    const Rect &longer = ub > lb ? u : l;
    const int32_t rest = std::max(ub, lb) - mid_bottom;
    if (last_single >= 0 && r[last_single].x == longer.x && r[last_single].width == longer.width)
      r[last_single].height += rest;
    else
      r[n++] = Rect{longer.x, mid_bottom, longer.width, rest};
  }
  return n;
}

// region_intersect of operands not both of one rectangle.
[[gnu::noinline]] int intersect_sweep(const Region *a, const Region *b, Region *out) {
  if (is_empty(a) || is_empty(b) || !extents_overlap(a, b)) {
    make_empty(out);
    return 1;
  }
  if (!sweep<IntersectOp>(a, b, out)) return 0;
  recompute_extents(out);
  return 1;
}

}  // namespace

Region *region_create() {
  Region *r = static_cast<Region *>(mem_alloc_zero(sizeof(Region)));
  if (!r) return nullptr;
  r->rects = static_cast<Rect *>(mem_alloc(sizeof(Rect)));
  if (!r->rects) {
    mem_free(r);
    return nullptr;
  }
  r->capacity = 1;
  return r;
}

Region *region_create_rect(int32_t x, int32_t y, int32_t w, int32_t h) {
  Region *r = region_create();
  if (!r) return nullptr;
  r->rects[0] = Rect{x, y, w, h};
  r->count = 1;
  r->extents = r->rects[0];
  return r;
}

void region_free(Region *r) {
  if (!r) return;
  mem_free(r->rects);
  mem_free(r);
}

int region_copy(Region *dst, const Region *src) {
  if (dst == src) return 1;
  if (dst->capacity < src->count) {
    Rect *grown = static_cast<Rect *>(mem_realloc(dst->rects, int64_t(src->count) * int64_t(sizeof(Rect))));
    if (!grown) return 0;
    dst->rects = grown;
    dst->capacity = src->count;
  }
  if (src->count > 0) std::memcpy(dst->rects, src->rects, size_t(src->count) * sizeof(Rect));
  dst->count = src->count;
  dst->extents = src->extents;
  return 1;
}

Region *region_duplicate(const Region *src) {
  Region *r = region_create();
  if (!r) return nullptr;
  if (!region_copy(r, src)) {
    region_free(r);
    return nullptr;
  }
  return r;
}

void region_offset(Region *r, int32_t dx, int32_t dy) {
  for (int32_t i = 0; i < r->count; i++) {
    r->rects[i].x += dx;
    r->rects[i].y += dy;
  }
  r->extents.x += dx;
  r->extents.y += dy;
}

int region_union(const Region *a, const Region *b, Region *out) {
  // A region of one empty rectangle holds no pixels; copying it would leave
  // an empty rectangle in a result.
  if (is_empty(a) && is_empty(b)) {
    make_empty(out);
    return 1;
  }
  if (a == b || is_empty(a)) return region_copy(out, b);
  if (is_empty(b) || single_contains(a, b->extents)) return region_copy(out, a);
  if (single_contains(b, a->extents)) return region_copy(out, b);
  Rect ea = a->extents, eb = b->extents;
  if (a->count == 1 && b->count == 1) {
    Rect r[4];
    if (!store(out, r, union_of_two(a->rects[0], b->rects[0], r))) return 0;
  } else if (!sweep<UnionOp>(a, b, out)) {
    return 0;
  }
  int32_t left = std::min(ea.x, eb.x), top = std::min(ea.y, eb.y);
  int32_t right = std::max(right_of(ea), right_of(eb)), bottom = std::max(bottom_of(ea), bottom_of(eb));
  out->extents = Rect{left, top, right - left, bottom - top};
  return 1;
}

int region_union_rect(const Region *r, int32_t x, int32_t y, int32_t w, int32_t h, Region *out) {
  if (w <= 0 || h <= 0) return region_copy(out, r);
  Rect rect{x, y, w, h};
  Region single{rect, 1, 1, &rect};
  return region_union(r, &single, out);
}

int region_intersect(const Region *a, const Region *b, Region *out) {
  if (a->count == 1 && b->count == 1) {
    // The extents of a region of one rectangle are that rectangle.
    const Rect &p = a->extents, &q = b->extents;
    const int32_t left = std::max(p.x, q.x), top = std::max(p.y, q.y);
    const int32_t right = std::min(right_of(p), right_of(q)), bottom = std::min(bottom_of(p), bottom_of(q));
    if (left < right && top < bottom) return store_one(out, Rect{left, top, right - left, bottom - top});
    make_empty(out);
    return 1;
  }
  return intersect_sweep(a, b, out);
}

int region_intersect_rect(const Region *r, int32_t x, int32_t y, int32_t w, int32_t h, Region *out) {
  if (w <= 0 || h <= 0) {
    make_empty(out);
    return 1;
  }
  Rect rect{x, y, w, h};
  Region single{rect, 1, 1, &rect};
  return region_intersect(r, &single, out);
}

int region_subtract(const Region *a, const Region *b, Region *out) {
  if (is_empty(a)) {
    make_empty(out);
    return 1;
  }
  if (is_empty(b) || !extents_overlap(a, b)) return region_copy(out, a);
  if (!sweep<SubtractOp>(a, b, out)) return 0;
  recompute_extents(out);
  return 1;
}

int region_contains_point(int32_t px, int32_t py, const Region *r) {
  if (r->count == 0 || !rect_contains_point(px, py, r->extents)) return 0;
  // Rectangle bottoms never decrease along a banded list, so the band that
  // may hold py starts at the first rectangle ending below it.
  const Rect *end = r->rects + r->count;
  const Rect *band = std::partition_point(static_cast<const Rect *>(r->rects), end, [&](const Rect &q) { return bottom_of(q) <= py; });
  for (const Rect *q = band; q != end && q->y <= py && q->y == band->y; q++) {
    if (q->x > px) break;
    if (px < right_of(*q)) return 1;
  }
  return 0;
}
