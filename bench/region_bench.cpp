// Union, intersection and subtraction of banded regions of 1 to 10,000
// rectangles, timed against pixman's 32-bit regions on the same inputs in
// the same run, one figure per operation and size.
// Usage: region_bench [seconds per operation and size [only this size]]
// Each result is checked against pixman's (same rectangles, same order)
// before anything is timed. The two sides are timed in alternating rounds
// of a fixed number of operations, the clock read only before and after a
// round, and the best round of each counts, so that load from other
// programs on the machine evens out.
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "mem.h"
#include "region.h"

namespace {

constexpr int kSizes[] = {1, 2, 3, 4, 6, 8, 12, 16, 32, 64, 128, 256, 1000, 3000, 10000};
constexpr int kRounds = 9;
// Rectangles of all operands of one size together, so that small sizes get
// many different pairs.
constexpr long kRectsPerSize = 40000;

struct Pair {
  Region *a, *b;
  pixman_region32_t pa, pb;
};

// A region of exactly n rectangles in banded form, made straight from
// random bands over a plane of about side x side pixels starting at (x0, y0).
Region *banded_region(std::mt19937 &rng, int n, int32_t x0, int32_t y0, int32_t side) {
  int bands = std::max(1, int(std::sqrt(double(n)) + 0.5));
  bands = std::min(bands, n);
  std::vector<int> per_band(size_t(bands), n / bands);
  for (int i = 0; i < n % bands; i++) per_band[size_t(i)]++;
  Region *r = region_create();
  Rect *rects = static_cast<Rect *>(mem_realloc(r->rects, long(sizeof(Rect)) * n));
  r->rects = rects;
  r->capacity = n;
  const int32_t band_step = std::max(2, side / bands);
  int32_t y = y0 + int32_t(rng() % uint32_t(band_step));
  int count = 0;
  for (int b = 0; b < bands; b++) {
    const int k = per_band[size_t(b)];
    const int32_t height = 1 + int32_t(rng() % uint32_t(band_step));
    const int32_t span_step = std::max(3, side / k);
    int32_t x = x0 + int32_t(rng() % uint32_t(span_step));
    const int band_start = count;
    for (int i = 0; i < k; i++) {
      const int32_t width = 1 + int32_t(rng() % uint32_t(span_step - 1));
      rects[count++] = Rect{x, y, width, height};
      x += width + 1 + int32_t(rng() % uint32_t(span_step));
    }
    // A band right below one with the same spans would have been merged:
    // move its first span's left edge by one to keep them apart.
    if (band_start > 0) {
      const Rect &above = rects[band_start - 1];
      if (above.y + above.height == y && band_start - k >= 0 && per_band[size_t(b - 1)] == k) {
        bool same = true;
        for (int i = 0; i < k; i++)
          same = same && rects[band_start - k + i].x == rects[band_start + i].x &&
                 rects[band_start - k + i].width == rects[band_start + i].width;
        if (same) rects[band_start].x--, rects[band_start].width++;
      }
    }
    y += height + int32_t(rng() % uint32_t(band_step / 2 + 1));
  }
  r->count = count;
  int32_t left = rects[0].x, right = rects[0].x + rects[0].width;
  for (int i = 1; i < count; i++) {
    left = std::min(left, rects[i].x);
    right = std::max(right, rects[i].x + rects[i].width);
  }
  r->extents = Rect{left, rects[0].y, right - left, rects[count - 1].y + rects[count - 1].height - rects[0].y};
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

// Seconds taken by reps passes of step over all pairs; the clock is read
// only around the whole round.
template <typename F>
double round_seconds(std::vector<Pair> &pairs, long reps, F step) {
  const double start = cpu_seconds();
  for (long r = 0; r < reps; r++)
    for (Pair &p : pairs) step(p);
  return cpu_seconds() - start;
}

// Pairs of regions of n rectangles each whose planes overlap by a random
// amount, from fully to not at all.
std::vector<Pair> make_pairs(std::mt19937 &rng, int n) {
  const size_t count = size_t(std::clamp(kRectsPerSize / (2L * n), 4L, 1000L));
  std::vector<Pair> pairs(count);
  const int32_t side = 2000;
  for (Pair &p : pairs) {
    p.a = banded_region(rng, n, 0, 0, side);
    const int32_t dx = int32_t(rng() % 1400) - 700, dy = int32_t(rng() % 1400) - 700;
    p.b = banded_region(rng, n, dx, dy, side);
    to_pixman(p.a, &p.pa);
    to_pixman(p.b, &p.pb);
  }
  return pairs;
}

void free_pairs(std::vector<Pair> &pairs) {
  for (Pair &p : pairs) {
    region_free(p.a);
    region_free(p.b);
    pixman_region32_fini(&p.pa);
    pixman_region32_fini(&p.pb);
  }
}

struct Op {
  const char *name;  // as in the figure's name
  int (*ours)(const Region *, const Region *, Region *);
  pixman_bool_t (*theirs)(pixman_region32_t *, const pixman_region32_t *, const pixman_region32_t *);
};

}  // namespace

int main(int argc, char **argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.25;
  const int only_size = argc > 2 ? std::atoi(argv[2]) : 0;
  const Op ops[] = {
      {"union", region_union, pixman_region32_union},
      {"intersect", region_intersect, pixman_region32_intersect},
      {"subtract", region_subtract, pixman_region32_subtract},
  };
  std::mt19937 rng(20261221);
  Region *out = region_create();
  pixman_region32_t pout;
  pixman_region32_init(&pout);
  int status = 0;
  struct Figure {
    const char *op;
    int size;
    double ratio;
  };
  std::vector<Figure> figures;
  std::printf("regions of n rectangles each, best of %d alternating rounds, processor time of this thread\n",
              kRounds);
  std::printf("%-10s %6s %6s %12s %12s %7s\n", "operation", "n", "pairs", "ours ns/op", "pixman ns/op", "ratio");
  for (int n : kSizes) {
    if (only_size > 0 && n != only_size) continue;
    std::vector<Pair> pairs = make_pairs(rng, n);
    for (const Op &op : ops) {
      for (Pair &p : pairs) {
        op.ours(p.a, p.b, out);
        op.theirs(&pout, &p.pa, &p.pb);
        if (!same(out, &pout)) {
          std::printf("%s of %d: results differ from pixman\n", op.name, n);
          status = 1;
          break;
        }
      }
      auto ours_step = [&](Pair &p) { op.ours(p.a, p.b, out); };
      auto theirs_step = [&](Pair &p) { op.theirs(&pout, &p.pa, &p.pb); };
      // Enough passes for one round to last its share of the time.
      long reps = 1;
      for (;;) {
        const double t = round_seconds(pairs, reps, theirs_step);
        if (t >= seconds / (4.0 * kRounds)) {
          reps = std::max(1L, long(double(reps) * seconds / (2.0 * kRounds) / t));
          break;
        }
        reps *= 4;
      }
      double ours = 1e30, theirs = 1e30;
      for (int round = 0; round < kRounds; round++) {
        ours = std::min(ours, round_seconds(pairs, reps, ours_step));
        theirs = std::min(theirs, round_seconds(pairs, reps, theirs_step));
      }
      const double ops_done = double(reps) * double(pairs.size());
      std::printf("%-10s %6d %6zu %12.1f %12.1f %7.2f\n", op.name, n, pairs.size(), ours / ops_done * 1e9,
                  theirs / ops_done * 1e9, theirs / ours);
      figures.push_back({op.name, n, theirs / ours});
    }
    free_pairs(pairs);
  }
  pixman_region32_fini(&pout);
  region_free(out);
  for (const Figure &f : figures) std::printf("RATIO region_%s_%d %.3f\n", f.op, f.size, f.ratio);
  return status;
}
