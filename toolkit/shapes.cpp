// Shapes decomposed into rectangle fills: outlines, bevels, midpoint
// ellipses and polygons (edge lists for monotone ones, an even-odd active
// edge table for the rest).
#include "shapes.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics.h"

namespace {

int fill(Graphics *g, Rect r) { return g->fill_rect(g, r.x, r.y, r.width, r.height); }

// The spans of the midpoint ellipse inscribed in (x, y, w, h), handed to
// emit as rectangles: mirrored top and bottom spans, then the middle block.
// No pixel is in two of them.
template <typename Emit>
int ellipse_spans(int32_t x, int32_t y, int32_t w, int32_t h, Emit emit) {
  if (w <= 2 || h <= 2) return emit(rect_set(x, y, w, h));
  const int64_t a = w / 2, b = h / 2;
  const int64_t A = a * a, B = b * b;
  const int64_t threshold_x = 3 * A / 4 + 1, threshold_y = 3 * B / 4 + 1;
  int64_t err = A + B - 2 * A * b;
  int64_t inc_x = 3 * B, inc_y = (3 - 2 * b) * A;
  int64_t px = 0, py = b;
  Rect t = rect_set(x + int32_t(a), y, w % 2, 1);
  Rect s = rect_set(x + int32_t(a), y + h - 1, w % 2, 1);
  auto widen = [&] {
    t.x--, t.width += 2;
    s.x--, s.width += 2;
  };
  auto taller = [&] {
    t.height++;
    s.y--, s.height++;
  };
  int ok = 1;
  while (py > 0) {
    if (A * py + err < threshold_x) {
      px++;
      err += inc_x;
      inc_x += 2 * B;
      widen();
    } else if (err - B * px >= threshold_y) {
      py--;
      err += inc_y;
      inc_y += 2 * A;
      taller();
    } else {
      px++;
      py--;
      err += inc_x + inc_y;
      inc_x += 2 * B;
      inc_y += 2 * A;
      if (t.width > 0 && t.height > 0) {
        // Blocks that have met are drawn by the middle block at the end.
        if (t.y + t.height < s.y) ok &= emit(t) & emit(s);
        t.y += t.height;
        s.y--;
        t.height = s.height = 1;
      } else {
        taller();
      }
      widen();
    }
  }
  if (t.y < s.y)
    ok &= emit(rect_set(x, t.y, w, s.y + s.height - t.y));
  else if (px <= a)
    ok &= emit(rect_set(x, s.y, w, t.y + t.height - s.y));
  return ok;
}

// For each row of the ellipse inscribed in a w x h box, the offset of its
// span's left end from the box's left edge (the span is mirrored, so it ends
// at w - offset); w when the row is empty.
std::vector<int32_t> ellipse_rows(int32_t w, int32_t h) {
  std::vector<int32_t> left(size_t(std::max(h, 0)), w);
  ellipse_spans(0, 0, w, h, [&](Rect r) {
    for (int32_t row = std::max(r.y, 0); row < std::min(r.y + r.height, h); row++)
      left[size_t(row)] = std::min(left[size_t(row)], std::max(r.x, 0));
    return 1;
  });
  return left;
}

// One edge stepped a row at a time from its top end: x on every row from
// y_top to y_bottom - 1, with the integer error terms of the edge list.
struct EdgeStep {
  int32_t x, step, whole, rem, height, err;
  int32_t y_top, y_bottom;
};

EdgeStep edge_start(Point top, Point bottom) {
  EdgeStep e{};
  e.x = top.x;
  e.y_top = top.y;
  e.y_bottom = bottom.y;
  e.height = bottom.y - top.y;
  e.step = bottom.x < top.x ? -1 : 1;
  const int32_t width = std::abs(bottom.x - top.x);
  if (e.height > 0) {
    e.whole = width / e.height;
    e.rem = width % e.height;
  }
  e.err = e.step < 0 ? 1 - e.height : 0;
  return e;
}

void edge_advance(EdgeStep &e) {
  e.x += e.whole * e.step;
  e.err += e.rem;
  if (e.err > 0) {
    e.x += e.step;
    e.err -= e.height;
  }
}

// Writes the edge's x into xs for each of its rows (xs[0] is row y0).
void edge_write(Point from, Point to, int32_t y0, std::vector<int32_t> &xs) {
  if (to.y <= from.y) return;
  EdgeStep e = edge_start(from, to);
  for (int32_t row = from.y; row < to.y; row++) {
    xs[size_t(row - y0)] = e.x;
    edge_advance(e);
  }
}

// At most two reversals of the vertical direction around the closed outline.
bool polygon_monotone(const Point *p, int32_t n) {
  if (n <= 3) return true;
  int first = 0, last = 0, reversals = 0;
  for (int32_t i = 0; i < n; i++) {
    const int32_t dy = p[(i + 1) % n].y - p[i].y;
    if (dy == 0) continue;
    const int dir = dy > 0 ? 1 : -1;
    if (!first)
      first = dir;
    else if (dir != last)
      reversals++;
    last = dir;
  }
  if (first && last != first) reversals++;
  return reversals <= 2;
}

int fill_monotone(Graphics *g, const Point *p, int32_t n) {
  int32_t top = 0, bottom = 0;
  for (int32_t i = 1; i < n; i++) {
    if (p[i].y < p[top].y) top = i;
    if (p[i].y > p[bottom].y) bottom = i;
  }
  const int32_t y0 = p[top].y, rows = p[bottom].y - y0;
  if (rows <= 0) return 1;
  std::vector<int32_t> start(size_t(rows), 0), end(size_t(rows), 0);
  for (int32_t i = top; i != bottom;) {
    const int32_t prev = (i + n - 1) % n;
    edge_write(p[i], p[prev], y0, start);
    i = prev;
  }
  for (int32_t i = top; i != bottom;) {
    const int32_t next = (i + 1) % n;
    edge_write(p[i], p[next], y0, end);
    i = next;
  }
  int ok = 1;
  for (int32_t r = 0; r < rows; r++)
    if (end[size_t(r)] != start[size_t(r)])
      ok &= g->fill_rect(g, start[size_t(r)], y0 + r, end[size_t(r)] - start[size_t(r)], 1);
  return ok;
}

int fill_even_odd(Graphics *g, const Point *p, int32_t n) {
  std::vector<EdgeStep> pending;
  pending.reserve(size_t(n));
  for (int32_t i = 0; i < n; i++) {
    Point a = p[i], b = p[(i + 1) % n];
    if (a.y == b.y) continue;
    if (b.y < a.y) std::swap(a, b);
    pending.push_back(edge_start(a, b));
  }
  if (pending.empty()) return 1;
  std::sort(pending.begin(), pending.end(), [](const EdgeStep &l, const EdgeStep &r) {
    return l.y_top != r.y_top ? l.y_top < r.y_top : l.x < r.x;
  });
  int32_t y_end = pending[0].y_bottom;
  for (const EdgeStep &e : pending) y_end = std::max(y_end, e.y_bottom);
  std::vector<EdgeStep> active;
  active.reserve(pending.size());
  size_t next = 0;
  int ok = 1;
  for (int32_t row = pending[0].y_top; row < y_end; row++) {
    while (next < pending.size() && pending[next].y_top == row) active.push_back(pending[next++]);
    // Edges move little from row to row: an insertion sort keeps the table
    // in order in about one pass.
    for (size_t i = 1; i < active.size(); i++)
      for (size_t j = i; j > 0 && active[j].x < active[j - 1].x; j--) std::swap(active[j], active[j - 1]);
    for (size_t i = 0; i + 1 < active.size(); i += 2)
      if (active[i + 1].x != active[i].x)
        ok &= g->fill_rect(g, active[i].x, row, active[i + 1].x - active[i].x, 1);
    size_t kept = 0;
    for (EdgeStep &e : active) {
      if (e.y_bottom == row + 1) continue;
      edge_advance(e);
      active[kept++] = e;
    }
    active.resize(kept);
  }
  return ok;
}

// Fills runs of equal spans on consecutive rows as one rectangle per span;
// rows come downwards (dir 1) or upwards (dir -1).
struct RowMerger {
  Graphics *g;
  int32_t x0;
  int dir;
  Rect pending[2]{};
  int count = 0;
  int ok = 1;

  void flush() {
    for (int i = 0; i < count; i++) ok &= fill(g, pending[i]);
    count = 0;
  }
  // The row's spans as [l, r) pairs relative to x0; n of them (1 or 2).
  void row(int32_t y, const int32_t *l, const int32_t *r, int n) {
    bool same = n == count;
    for (int i = 0; same && i < n; i++)
      same = pending[i].x == x0 + l[i] && pending[i].width == r[i] - l[i] &&
             (dir > 0 ? pending[i].y + pending[i].height == y : pending[i].y - 1 == y);
    if (same) {
      for (int i = 0; i < n; i++) {
        if (dir < 0) pending[i].y--;
        pending[i].height++;
      }
      return;
    }
    flush();
    for (int i = 0; i < n; i++) pending[i] = rect_set(x0 + l[i], y, r[i] - l[i], 1);
    count = n;
  }
};

}  // namespace

int gr_frame_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  const int32_t t = g->line_width;
  if (2 * t >= w || 2 * t >= h) return g->fill_rect(g, x, y, w, h);
  return g->fill_rect(g, x, y, w - t, t) & g->fill_rect(g, x, y + t, t, h - t) &
         g->fill_rect(g, x + w - t, y, t, h - t) & g->fill_rect(g, x + t, y + h - t, w - t, t);
}

int gr_bevel(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h, Colour light, Colour dark) {
  if (w == 0 || h == 0) return 1;
  const int32_t t = g->line_width;
  const Colour saved = g->colour;
  int ok = 1;
  gr_set_colour(g, light);
  for (int32_t i = 0; i < t; i++)
    ok &= g->fill_rect(g, x + i, y + i, w - 2 * i - 1, 1) &
          g->fill_rect(g, x + i, y + i + 1, 1, h - 2 * i - 2);
  gr_set_colour(g, dark);
  for (int32_t j = 0; j < t; j++)
    ok &= g->fill_rect(g, x + w - j - 1, y + j, 1, h - 2 * j) &
          g->fill_rect(g, x + j, y + h - j - 1, w - 2 * j - 1, 1);
  gr_set_colour(g, saved);
  return ok;
}

int gr_fill_ellipse(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h) {
  return ellipse_spans(x, y, w, h, [g](Rect r) { return fill(g, r); });
}

// The ring between the outer ellipse and the one inset by line_width, row by
// row: on each row of the top half the left and right segments reach from
// the outer span to the inner one, at least line_width wide and always down
// to the row above's outer end so that steep parts stay joined; rows without
// an inner span, and rows whose segments would meet, are one whole span.
// The bottom half mirrors the top, and runs of equal rows become one fill.
int gr_frame_ellipse(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w < 3 || h <= 2) return g->fill_rect(g, x, y, w, h);
  const int32_t t = std::max(g->line_width, 1);
  const std::vector<int32_t> outer = ellipse_rows(w, h);
  std::vector<int32_t> inner(size_t(h), w);
  const int32_t iw = w - 2 * t, ih = h - 2 * t;
  if (iw > 0 && ih > 0) {
    const std::vector<int32_t> in = ellipse_rows(iw, ih);
    for (int32_t r = 0; r < ih; r++)
      if (in[size_t(r)] < iw) inner[size_t(r + t)] = t + in[size_t(r)];
  }
  // The spans of each row of the top half.
  struct RowSpans {
    int n;
    int32_t l[2], r[2];
  };
  const int32_t half = (h + 1) / 2;
  std::vector<RowSpans> rows(static_cast<size_t>(half));
  int32_t prev = w / 2;
  for (int32_t r = 0; r < half; r++) {
    RowSpans &row = rows[size_t(r)];
    const int32_t lo = outer[size_t(r)];
    if (lo >= w) {
      row.n = 0;
      continue;
    }
    const int32_t in = inner[size_t(r)];
    const int32_t thick = std::max({in - lo, t, prev - lo + 1});
    if (in >= w || r < t || lo + thick >= w - lo - thick) {
      row = RowSpans{1, {lo, 0}, {w - lo, 0}};
    } else {
      row = RowSpans{2, {lo, w - lo - thick}, {lo + thick, w - lo}};
    }
    prev = lo;
  }
  RowMerger top{g, x, 1};
  RowMerger bottom{g, x, -1};
  for (int32_t r = 0; r < half; r++) top.row(y + r, rows[size_t(r)].l, rows[size_t(r)].r, rows[size_t(r)].n);
  // The bottom half mirrors the top, walking upwards from the last row.
  for (int32_t r = 0; r < h - half; r++)
    bottom.row(y + h - 1 - r, rows[size_t(r)].l, rows[size_t(r)].r, rows[size_t(r)].n);
  top.flush();
  bottom.flush();
  return top.ok & bottom.ok;
}

int gr_fill_polygon(Graphics *g, const Point *points, int32_t count) {
  if (count <= 0 || !points) return 1;
  if (polygon_monotone(points, count)) return fill_monotone(g, points, count);
  return fill_even_odd(g, points, count);
}
