// Regions in banded form and the band sweep behind every set operation.
#include "region.h"

#include <algorithm>
#include <cstring>

#include "mem.h"

namespace {

// The output of a sweep: a growing rectangle array. It is kept as pointers
// rather than counts so that the compiler need not reload them after every
// rectangle stored.
struct Output {
  Rect *rects;
  Rect *next;       // the first free slot
  Rect *last_slot;  // rects + capacity - 1
  bool failed;
  int32_t count() const { return int32_t(next - rects); }
  int32_t capacity() const { return int32_t(last_slot - rects) + 1; }
};

// Makes room for one more rectangle: the array is doubled once it is full up
// to its last slot.
inline bool reserve(Output &o) {
  if (o.next < o.last_slot) [[likely]]
    return true;
  int32_t count = o.count(), capacity = std::max(2 * o.capacity(), 2);
  Rect *grown = static_cast<Rect *>(mem_realloc(o.rects, long(capacity) * long(sizeof(Rect))));
  if (!grown) {
    o.failed = true;
    return false;
  }
  o.rects = grown;
  o.next = grown + count;
  o.last_slot = grown + capacity - 1;
  return true;
}

inline void add(Output &o, int32_t left, int32_t right, int32_t top, int32_t height) {
  if (!reserve(o)) return;
  *o.next++ = Rect{left, top, right - left, height};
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

// Merges the band starting at band into the band before it, starting at
// prev, when the two touch vertically and have the same spans. Returns the
// start of the last band of the output.
inline int32_t coalesce(Output &o, int32_t prev, int32_t band) {
  int32_t n = o.count() - band;
  if (prev < 0 || band - prev != n || n == 0) return band;
  Rect *p = o.rects + prev, *q = o.rects + band;
  if (bottom_of(*p) != q->y) return band;
  for (int32_t i = 0; i < n; i++)
    if (p[i].x != q[i].x || p[i].width != q[i].width) return band;
  int32_t height = p->height + q->height;
  for (int32_t i = 0; i < n; i++) p[i].height = height;
  o.next = o.rects + band;
  return prev;
}

// Copies the spans of one band with the given top and height.
inline void copy_band(Output &o, const Rect *r, const Rect *end, int32_t top, int32_t height) {
  for (; r != end; r++) add(o, r->x, right_of(*r), top, height);
}

struct UnionOp {
  static constexpr bool keep_a_alone = true;
  static constexpr bool keep_b_alone = true;
  static void overlap(Output &o, const Rect *a, const Rect *a_end, const Rect *b, const Rect *b_end, int32_t top,
                      int32_t height) {
    // The span being built; it is added once a span starts beyond it.
    const Rect *first = a->x < b->x ? a++ : b++;
    int32_t left = first->x, right = right_of(*first);
    auto merge = [&](const Rect *r) {
      int32_t r_right = right_of(*r);
      if (r->x <= right) {
        if (r_right > right) right = r_right;
      } else {
        add(o, left, right, top, height);
        left = r->x;
        right = r_right;
      }
    };
    while (a != a_end && b != b_end) merge(a->x < b->x ? a++ : b++);
    while (a != a_end) merge(a++);
    while (b != b_end) merge(b++);
    add(o, left, right, top, height);
  }
};

struct IntersectOp {
  static constexpr bool keep_a_alone = false;
  static constexpr bool keep_b_alone = false;
  static void overlap(Output &o, const Rect *a, const Rect *a_end, const Rect *b, const Rect *b_end, int32_t top,
                      int32_t height) {
    while (a != a_end && b != b_end) {
      int32_t ar = right_of(*a), br = right_of(*b);
      int32_t left = std::max(a->x, b->x), right = std::min(ar, br);
      if (left < right) add(o, left, right, top, height);
      if (ar <= br) a++;
      if (br <= ar) b++;
    }
  }
};

struct SubtractOp {
  static constexpr bool keep_a_alone = true;
  static constexpr bool keep_b_alone = false;
  static void overlap(Output &o, const Rect *a, const Rect *a_end, const Rect *b, const Rect *b_end, int32_t top,
                      int32_t height) {
    int32_t left = a->x;
    int32_t right = right_of(*a);
    // left..right is what remains of the current span of a.
    while (a != a_end) {
      while (b != b_end && right_of(*b) <= left) b++;
      if (b == b_end || b->x >= right) {
        add(o, left, right, top, height);
      } else {
        if (b->x > left) add(o, left, b->x, top, height);
        int32_t cut = right_of(*b);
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
  }
};

// The band sweep over a and b, both non-empty and in banded form, into out.
template <typename Op>
int sweep(const Region *a, const Region *b, Region *out) {
  // The inputs may share out's array, so it is set aside until the end.
  const Rect *a_rect = a->rects, *a_end = a->rects + a->count;
  const Rect *b_rect = b->rects, *b_end = b->rects + b->count;
  Rect *old = out->rects;
  int32_t capacity = 2 * std::max(a->count, b->count);
  Rect *fresh;
  if (out != a && out != b) {
    // The old contents are not needed, so the array is resized rather than
    // replaced: the allocator can then keep the same, still cached, memory.
    fresh = static_cast<Rect *>(mem_realloc(old, long(capacity) * long(sizeof(Rect))));
    if (!fresh) mem_free(old);
    old = nullptr;
  } else {
    fresh = static_cast<Rect *>(mem_alloc(long(capacity) * long(sizeof(Rect))));
  }
  Output o{fresh, nullptr, nullptr, false};
  o.next = o.rects;
  o.last_slot = o.rects + capacity - 1;
  if (!o.rects) {
    mem_free(old);
    *out = Region{{0, 0, 0, 0}, 0, 0, nullptr};
    return 0;
  }
  int32_t prev = -1;
  auto finish_band = [&](int32_t band) {
    if (o.count() > band) prev = coalesce(o, prev, band);
  };
  int32_t ybot = std::min(a->extents.y, b->extents.y);
  // A band that reaches below the other operand's band stays current for
  // the next step, so its end is found only once.
  const Rect *a_band = a_rect != a_end ? band_end(a_rect, a_end) : a_end;
  const Rect *b_band = b_rect != b_end ? band_end(b_rect, b_end) : b_end;
  while (a_rect != a_end && b_rect != b_end && !o.failed) {
    // The stretch of one band above the other operand's band.
    auto alone = [&](bool keep, const Rect *r, const Rect *r_band, int32_t other_top) {
      if (!keep) return;
      int32_t top = std::max(r->y, ybot), bot = std::min(bottom_of(*r), other_top);
      if (top < bot) {
        int32_t band = o.count();
        copy_band(o, r, r_band, top, bot - top);
        finish_band(band);
      }
    };
    int32_t ytop;
    if (a_rect->y < b_rect->y) {
      alone(Op::keep_a_alone, a_rect, a_band, b_rect->y);
      ytop = b_rect->y;
    } else if (b_rect->y < a_rect->y) {
      alone(Op::keep_b_alone, b_rect, b_band, a_rect->y);
      ytop = a_rect->y;
    } else {
      ytop = a_rect->y;
    }
    ybot = std::min(bottom_of(*a_rect), bottom_of(*b_rect));
    if (ybot > ytop) {
      int32_t band = o.count();
      Op::overlap(o, a_rect, a_band, b_rect, b_band, ytop, ybot - ytop);
      finish_band(band);
    }
    if (bottom_of(*a_rect) == ybot) {
      a_rect = a_band;
      if (a_rect != a_end) a_band = band_end(a_rect, a_end);
    }
    if (bottom_of(*b_rect) == ybot) {
      b_rect = b_band;
      if (b_rect != b_end) b_band = band_end(b_rect, b_end);
    }
  }
  auto rest = [&](const Rect *r, const Rect *end) {
    while (r != end && !o.failed) {
      const Rect *band_stop = band_end(r, end);
      int32_t top = std::max(r->y, ybot);
      int32_t band = o.count();
      copy_band(o, r, band_stop, top, bottom_of(*r) - top);
      finish_band(band);
      r = band_stop;
    }
  };
  if (Op::keep_a_alone) rest(a_rect, a_end);
  if (Op::keep_b_alone) rest(b_rect, b_end);
  if (o.failed) {
    mem_free(o.rects);
    mem_free(old);
    *out = Region{{0, 0, 0, 0}, 0, 0, nullptr};
    return 0;
  }
  int32_t count = o.count();
  capacity = o.capacity();
  if (2 * int64_t(count) < capacity) {
    Rect *shrunk = static_cast<Rect *>(mem_realloc(o.rects, long(std::max(count, 1)) * long(sizeof(Rect))));
    if (shrunk) {
      o.rects = shrunk;
      capacity = std::max(count, 1);
    }
  }
  mem_free(old);
  out->rects = o.rects;
  out->count = count;
  out->capacity = capacity;
  return 1;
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
    Rect *grown = static_cast<Rect *>(mem_realloc(dst->rects, long(src->count) * long(sizeof(Rect))));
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
  if (!sweep<UnionOp>(a, b, out)) return 0;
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
  if (is_empty(a) || is_empty(b) || !extents_overlap(a, b)) {
    make_empty(out);
    return 1;
  }
  if (!sweep<IntersectOp>(a, b, out)) return 0;
  recompute_extents(out);
  return 1;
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
