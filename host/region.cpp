// Regions: banded sets of disjoint rectangles, and their handles.
#include "host_private.h"

#include <algorithm>
#include <climits>

namespace hostimpl {

namespace {

table<region, K_REGION>& regions() {
  static table<region, K_REGION> t;
  return t;
}

region* rgn(host_region h) { return regions().get(raw(h)); }

struct span {
  int32_t x0, x1;
};

// The x spans of the region that cover the band [y0, y1); the band never
// crosses a rectangle edge, so a rectangle covers it wholly or not at all.
void spans_in_band(const region& r, int32_t y0, int32_t y1, std::vector<span>& out) {
  out.clear();
  for (const host_rect& q : r.rects)
    if (q.y <= y0 && q.y + q.h >= y1) out.push_back({q.x, q.x + q.w});
  std::sort(out.begin(), out.end(), [](span a, span b) { return a.x0 < b.x0; });
  size_t n = 0;
  for (size_t i = 0; i < out.size(); i++) {
    if (n > 0 && out[i].x0 <= out[n - 1].x1)
      out[n - 1].x1 = std::max(out[n - 1].x1, out[i].x1);
    else
      out[n++] = out[i];
  }
  out.resize(n);
}

bool op_in(int op, bool a, bool b) {
  switch (op) {
    case HOST_RGN_AND: return a && b;
    case HOST_RGN_OR: return a || b;
    case HOST_RGN_XOR: return a != b;
    case HOST_RGN_DIFF: return a && !b;
    default: return a;
  }
}

// Combines two sorted, disjoint span lists.
void combine_spans(const std::vector<span>& a, const std::vector<span>& b, int op,
                   std::vector<span>& out) {
  std::vector<int32_t> xs;
  for (span s : a) { xs.push_back(s.x0); xs.push_back(s.x1); }
  for (span s : b) { xs.push_back(s.x0); xs.push_back(s.x1); }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  out.clear();
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); i++) {
    int32_t x = xs[i];
    while (ia < a.size() && a[ia].x1 <= x) ia++;
    while (ib < b.size() && b[ib].x1 <= x) ib++;
    bool ina = ia < a.size() && a[ia].x0 <= x;
    bool inb = ib < b.size() && b[ib].x0 <= x;
    if (!op_in(op, ina, inb)) continue;
    if (!out.empty() && out.back().x1 == x)
      out.back().x1 = xs[i + 1];
    else
      out.push_back({x, xs[i + 1]});
  }
}

}  // namespace

bool rect_empty(const host_rect& r) { return r.w <= 0 || r.h <= 0; }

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
  if (x1 > x0 && y1 > y0)
    out.rects.push_back({int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)});
  return out;
}

region region_combine(const region& a, const region& b, int op) {
  if (op == HOST_RGN_COPY) return a;
  std::vector<int32_t> ys;
  for (const host_rect& q : a.rects) { ys.push_back(q.y); ys.push_back(q.y + q.h); }
  for (const host_rect& q : b.rects) { ys.push_back(q.y); ys.push_back(q.y + q.h); }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  region out;
  std::vector<span> sa, sb, sc, prev;
  size_t prev_start = 0;  // first rectangle of the previous band in out
  int32_t prev_y1 = INT32_MIN;
  for (size_t i = 0; i + 1 < ys.size(); i++) {
    int32_t y0 = ys[i], y1 = ys[i + 1];
    spans_in_band(a, y0, y1, sa);
    spans_in_band(b, y0, y1, sb);
    combine_spans(sa, sb, op, sc);
    if (sc.empty()) continue;
    bool same = prev_y1 == y0 && sc.size() == prev.size() &&
                std::equal(sc.begin(), sc.end(), prev.begin(),
                           [](span p, span q) { return p.x0 == q.x0 && p.x1 == q.x1; });
    if (same) {
      for (size_t k = prev_start; k < out.rects.size(); k++) out.rects[k].h += y1 - y0;
    } else {
      prev_start = out.rects.size();
      for (span s : sc) out.rects.push_back({s.x0, y0, s.x1 - s.x0, y1 - y0});
      prev = sc;
    }
    prev_y1 = y1;
  }
  return out;
}

void region_offset(region& r, int dx, int dy) {
  // Both edges saturate, as in region_of, so that no later edge sum can
  // overflow; what is pushed past the limit is cut off.
  auto edge = [](int64_t v) { return std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2); };
  region moved;
  for (const host_rect& q : r.rects) {
    int64_t x0 = edge(int64_t(q.x) + dx), x1 = edge(int64_t(q.x) + q.w + dx);
    int64_t y0 = edge(int64_t(q.y) + dy), y1 = edge(int64_t(q.y) + q.h + dy);
    if (x1 > x0 && y1 > y0)
      moved.rects.push_back({int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)});
  }
  // Cutting may leave equal neighbouring rows: band the result again.
  r = region_combine(moved, region{}, HOST_RGN_OR);
}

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

int host_region_set_rect(host_region h, const host_rect* r) {
  region* p = rgn(h);
  if (!p) return 0;
  *p = r ? region_of(*r) : region{};
  return 1;
}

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

int host_region_box(host_region h, host_rect* out) {
  region* p = rgn(h);
  if (!p) {
    if (out) *out = {0, 0, 0, 0};
    return HOST_REGION_ERROR;
  }
  if (out) *out = region_bounds(*p);
  return region_kind(*p);
}

int host_region_rects(host_region h, host_rect* out, int max) {
  region* p = rgn(h);
  if (!p) return 0;
  int n = int(p->rects.size());
  for (int i = 0; out && i < n && i < max; i++) out[i] = p->rects[size_t(i)];
  return n;
}

int host_region_contains(host_region h, int x, int y) {
  region* p = rgn(h);
  if (!p) return 0;
  for (const host_rect& q : p->rects)
    if (x >= q.x && y >= q.y && int64_t(x) < int64_t(q.x) + q.w && int64_t(y) < int64_t(q.y) + q.h)
      return 1;
  return 0;
}

int host_region_equal(host_region a, host_region b) {
  region* pa = rgn(a);
  region* pb = rgn(b);
  if (!pa || !pb) return 0;
  return region_kind(region_combine(*pa, *pb, HOST_RGN_XOR)) == HOST_REGION_EMPTY ? 1 : 0;
}
