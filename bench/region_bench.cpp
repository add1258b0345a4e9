// Union, intersection and subtraction of random banded regions, timed
// against pixman's 32-bit regions on the same inputs in the same run.
// Usage: region_bench [rectangles per input] [pairs] [seconds per operation] [only this operation]
// The two sides are timed in alternating rounds and the best round of each
// counts, so that load from other programs on the machine evens out.
#include <pixman.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "region.h"

namespace {

struct Pair {
  Region *a, *b;
  pixman_region32_t pa, pb;
};

// A region built from n random rectangles in a 2000 x 2000 plane, a quarter
// of them cut out again, so that it has many bands of several spans.
Region *random_region(std::mt19937 &rng, int n) {
  Region *r = region_create();
  std::uniform_int_distribution<int32_t> pos(0, 1999), size(4, 160);
  for (int i = 0; i < n; i++) {
    int32_t x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
    Rect rect{x, y, w, h};
    Region piece{rect, 1, 1, &rect};
    if (i % 4 == 3)
      region_subtract(r, &piece, r);
    else
      region_union(r, &piece, r);
  }
  return r;
}

void to_pixman(const Region *r, pixman_region32_t *p) {
  std::vector<pixman_box32_t> boxes(size_t(r->count));
  for (int32_t i = 0; i < r->count; i++) {
    const Rect &q = r->rects[i];
    boxes[size_t(i)] = pixman_box32_t{q.x, q.y, q.x + q.width, q.y + q.height};
  }
  if (!pixman_region32_init_rects(p, boxes.data(), r->count)) {
    std::fprintf(stderr, "region_bench: pixman refused a region\n");
    std::exit(1);
  }
}

// 1 when the two results hold the same rectangles in the same order.
bool same(const Region *r, const pixman_region32_t *p) {
  int n = 0;
  const pixman_box32_t *boxes = pixman_region32_rectangles(p, &n);
  if (n != r->count) return false;
  for (int i = 0; i < n; i++) {
    const Rect &q = r->rects[i];
    if (boxes[i].x1 != q.x || boxes[i].y1 != q.y || boxes[i].x2 != q.x + q.width || boxes[i].y2 != q.y + q.height)
      return false;
  }
  return true;
}

// The processor time of this thread: time spent waiting for the processor
// while other programs run is not counted.
double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs step over all pairs until seconds of processor time have passed; returns operations per second.
template <typename F>
double ops_per_second(std::vector<Pair> &pairs, double seconds, F step) {
  double start = cpu_seconds();
  long ops = 0;
  double elapsed = 0;
  do {
    for (Pair &p : pairs) step(p);
    ops += long(pairs.size());
    elapsed = cpu_seconds() - start;
  } while (elapsed < seconds);
  return double(ops) / elapsed;
}

}  // namespace

int main(int argc, char **argv) {
  int rects = argc > 1 ? std::atoi(argv[1]) : 200;
  int pair_count = argc > 2 ? std::atoi(argv[2]) : 64;
  double seconds = argc > 3 ? std::atof(argv[3]) : 4.0;
  const int rounds = 10;
  std::mt19937 rng(20261221);
  std::vector<Pair> pairs(static_cast<size_t>(pair_count));
  long total = 0;
  for (Pair &p : pairs) {
    p.a = random_region(rng, rects);
    p.b = random_region(rng, rects);
    to_pixman(p.a, &p.pa);
    to_pixman(p.b, &p.pb);
    total += p.a->count + p.b->count;
  }
  std::printf("%d pairs of regions from %d random rectangles each, %.1f rectangles per region on average\n",
              pair_count, rects, double(total) / (2.0 * pair_count));

  struct Op {
    const char *name;
    int (*ours)(const Region *, const Region *, Region *);
    pixman_bool_t (*theirs)(pixman_region32_t *, const pixman_region32_t *, const pixman_region32_t *);
  } ops[] = {
      {"union", region_union, pixman_region32_union},
      {"intersection", region_intersect, pixman_region32_intersect},
      {"subtraction", region_subtract, pixman_region32_subtract},
  };
  Region *out = region_create();
  pixman_region32_t pout;
  pixman_region32_init(&pout);
  int status = 0;
  std::printf("%-13s %14s %14s %8s\n", "operation", "ours ops/s", "pixman ops/s", "ratio");
  for (const Op &op : ops) {
    if (argc > 4 && std::strcmp(argv[4], op.name) != 0) continue;
    for (Pair &p : pairs) {
      op.ours(p.a, p.b, out);
      op.theirs(&pout, &p.pa, &p.pb);
      if (!same(out, &pout)) {
        std::printf("%s: results differ from pixman\n", op.name);
        status = 1;
      }
    }
    double ours = 0, theirs = 0;
    for (int round = 0; round < rounds; round++) {
      ours = std::max(ours, ops_per_second(pairs, seconds / (2 * rounds), [&](Pair &p) { op.ours(p.a, p.b, out); }));
      theirs = std::max(theirs, ops_per_second(pairs, seconds / (2 * rounds),
                                               [&](Pair &p) { op.theirs(&pout, &p.pa, &p.pb); }));
    }
    std::printf("%-13s %14.0f %14.0f %8.2f\n", op.name, ours, theirs, ours / theirs);
  }
  pixman_region32_fini(&pout);
  region_free(out);
  for (Pair &p : pairs) {
    region_free(p.a);
    region_free(p.b);
    pixman_region32_fini(&p.pa);
    pixman_region32_fini(&p.pb);
  }
  return status;
}
