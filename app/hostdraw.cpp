// The four drawing slots on host targets: windows and controls (through the
// window's device) and bitmaps (through a memory device, keeping the
// bitmap's transparency mask up to date).
#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "bitmap.h"
#include "font.h"
#include "hostdraw_private.h"
#include "image.h"
#include "region.h"
#include "utf8.h"
#include "window.h"


namespace {

// A memory device holding a picture for the length of one call.
class PictureDevice {
 public:
  explicit PictureDevice(host_picture pic) {
    if (pic == host_picture{}) return;
    dev_ = host_memory_device(host_device{});
    if (dev_ != host_device{}) host_select_picture(dev_, pic);
  }
  ~PictureDevice() { release(); }
  // Lets the picture go now (so that it may be deleted).
  void release() {
    if (dev_ == host_device{}) return;
    host_select_picture(dev_, host_picture{});
    host_delete_device(dev_);
    dev_ = host_device{};
  }
  PictureDevice(const PictureDevice &) = delete;
  PictureDevice &operator=(const PictureDevice &) = delete;
  host_device get() const { return dev_; }
  bool ok() const { return dev_ != host_device{}; }

 private:
  host_device dev_{};
};

// A brush of the exclusive-or base selected into a device for one call.
class BaseBrush {
 public:
  BaseBrush(host_device dev, Colour base) : dev_(dev) {
    brush_ = host_brush_create(host_colour_of(base));
    old_ = host_select_brush(dev_, brush_);
  }
  ~BaseBrush() {
    host_select_brush(dev_, old_);
    host_brush_delete(brush_);
  }
  BaseBrush(const BaseBrush &) = delete;
  BaseBrush &operator=(const BaseBrush &) = delete;

 private:
  host_device dev_;
  host_brush brush_{}, old_{};
};

// Text colour black and background white on a colour device, so that a
// one-bit source reads as all zeros where its bit is 0 and all ones where
// it is 1; the old colours come back at the end.
class MaskColours {
 public:
  explicit MaskColours(host_device dev) : dev_(dev) {
    text_ = host_set_text_colour(dev, host_rgb(0, 0, 0));
    back_ = host_set_background_colour(dev, host_rgb(255, 255, 255));
  }
  ~MaskColours() {
    host_set_text_colour(dev_, text_);
    host_set_background_colour(dev_, back_);
  }
  MaskColours(const MaskColours &) = delete;
  MaskColours &operator=(const MaskColours &) = delete;

 private:
  host_device dev_;
  host_colour text_{}, back_{};
};

}  // namespace

static std::span<const Rect> clip_rects(const Graphics *g) {
  const Rect *rects = nullptr;
  int32_t n = gr_clip_rects(g, &rects);
  return {rects, size_t(n)};
}

// The clip rectangles of a copy that moves pixels by (mx, my); within one
// device they go against the move, so that no part reads what an earlier
// part has already written.
static std::vector<Rect> copy_rects(const Graphics *g, bool same_device, int32_t mx, int32_t my) {
  std::span<const Rect> rects = clip_rects(g);
  std::vector<Rect> out(rects.begin(), rects.end());
  if (same_device) gr_order_for_move(out.data(), int32_t(out.size()), mx, my);
  return out;
}

static bool has_area(Rect r) { return r.width > 0 && r.height > 0; }

static void normalise(int32_t *x, int32_t *w) {
  if (*w < 0) {
    *x += *w;
    *w = -*w;
  }
}

static host_device device_of(const Graphics *g) { return g->host->device; }

static Bitmap *target_bitmap_with_mask(const Graphics *g) {
  return g->bitmap && g->bitmap->host_part.mask != host_picture{} ? g->bitmap : nullptr;
}

static void drop_mask(Bitmap *b) {
  host_picture_delete(b->host_part.mask);
  b->host_part.mask = host_picture{};
}

static bool covers_bounds(const Graphics *g, Rect r) {
  return !g->clip && r.x == 0 && r.y == 0 && r.width == g->bounds.width && r.height == g->bounds.height;
}

// ---------------------------------------------------------------------------
// Fills

// The fill shared by windows and bitmaps; mask_dev, when given, gets the
// filled parts made opaque.
static int fill(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h, host_device mask_dev) {
  normalise(&x, &w);
  normalise(&y, &h);
  x += g->origin_x;
  y += g->origin_y;
  const uint32_t rop = g->xor_mode ? HOST_ROP_PATINVERT : HOST_ROP_PATCOPY;
  const Rect target = rect_set(x, y, w, h);
  for (const Rect &c : clip_rects(g)) {
    Rect p = rect_intersection(target, c);
    if (!has_area(p)) continue;
    host_pat_blt(device_of(g), p.x, p.y, p.width, p.height, rop);
    if (mask_dev != host_device{}) host_pat_blt(mask_dev, p.x, p.y, p.width, p.height, HOST_ROP_BLACKNESS);
  }
  return 1;
}

int hostdraw_window_fill_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (colour_is_transparent(g->colour)) return 1;
  return fill(g, x, y, w, h, host_device{});
}

int hostdraw_bitmap_fill_rect(Graphics *g, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (colour_is_transparent(g->colour)) return 1;
  Bitmap *b = target_bitmap_with_mask(g);
  if (!b) return fill(g, x, y, w, h, host_device{});
  Rect whole = rect_set(w < 0 ? x + w : x, h < 0 ? y + h : y, std::abs(w), std::abs(h));
  if (covers_bounds(g, whole)) {
    fill(g, x, y, w, h, host_device{});
    drop_mask(b);
    return 1;
  }
  PictureDevice mask(b->host_part.mask);
  if (!mask.ok()) return 0;
  return fill(g, x, y, w, h, mask.get());
}

// ---------------------------------------------------------------------------
// Copies

namespace {

// Where a copy reads from: a device, its mask and its area, with the
// temporary Bitmap made for an Image source.
struct Source {
  host_device dev{};
  host_picture mask{};
  Rect area{};
  Bitmap *temp_bitmap = nullptr;
  Graphics *temp_graphics = nullptr;

  Source(Graphics *dst, Graphics *src) {
    if (src->window) {
      dev = device_of(src);
      area = win_area(src->window);
    } else if (src->bitmap) {
      dev = device_of(src);
      mask = src->bitmap->host_part.mask;
      area = bitmap_area(src->bitmap);
    } else if (src->image) {
      Window *w = dst->window ? dst->window : dst->bitmap ? dst->bitmap->window : nullptr;
      temp_bitmap = bitmap_from_image(w, src->image);
      if (!temp_bitmap) return;
      temp_graphics = gr_new_bitmap(temp_bitmap);
      dev = device_of(temp_graphics);
      mask = temp_bitmap->host_part.mask;
      area = image_rect(src->image);
    }
  }
  ~Source() {
    gr_del(temp_graphics);
    bitmap_del(temp_bitmap);
  }
  Source(const Source &) = delete;
  Source &operator=(const Source &) = delete;
};

// A copy cut to its source: the source corner (sx, sy), the destination
// rectangle, in device coordinates.
struct CopyPlan {
  int32_t sx, sy;
  Rect dest;
};

}  // namespace

static bool plan_copy(Graphics *dst, int32_t dx, int32_t dy, Graphics *src, int32_t sx, int32_t sy,
                      int32_t w, int32_t h, Rect area, CopyPlan *out) {
  normalise(&sx, &w);
  normalise(&sy, &h);
  sx += src->origin_x;
  sy += src->origin_y;
  Rect cut = rect_intersection(rect_set(sx, sy, w, h), area);
  if (!has_area(cut)) return false;
  dx += dst->origin_x + (cut.x - sx);
  dy += dst->origin_y + (cut.y - sy);
  *out = {cut.x, cut.y, rect_set(dx, dy, cut.width, cut.height)};
  return true;
}

// The opaque pixels of the source over D in exclusive-or mode: through a
// scratch picture T, T = D; T ^= S ^ P; T &= ~mask; D &= mask; D |= T.
static int xor_masked(host_device d, Rect p, host_device s, host_device m, int32_t spx, int32_t spy,
                      Colour base) {
  host_picture t = host_picture_create(p.width, p.height, 32);
  if (t == host_picture{}) return 0;
  int ok = 0;
  {
    PictureDevice td(t);
    if (td.ok()) {
      BaseBrush brush(td.get(), base);
      MaskColours tcolours(td.get());
      MaskColours dcolours(d);
      host_bit_blt(td.get(), 0, 0, p.width, p.height, d, p.x, p.y, HOST_ROP_SRCCOPY);
      host_bit_blt(td.get(), 0, 0, p.width, p.height, s, spx, spy, HOST_ROP_DSPXX);
      host_bit_blt(td.get(), 0, 0, p.width, p.height, m, spx, spy, HOST_ROP_DSTAND_NOTSRC);
      host_bit_blt(d, p.x, p.y, p.width, p.height, m, spx, spy, HOST_ROP_SRCAND);
      host_bit_blt(d, p.x, p.y, p.width, p.height, td.get(), 0, 0, HOST_ROP_SRCPAINT);
      ok = 1;
    }
  }
  host_picture_delete(t);
  return ok;
}

// The sprite stamp: D &= mask, then D |= S, in one pass of the host.
static void stamp(host_device d, Rect p, host_device s, host_device m, int32_t spx, int32_t spy) {
  MaskColours colours(d);
  host_stamp_blt(d, p.x, p.y, p.width, p.height, s, m, spx, spy);
}

// One part of a copy that is not the scroll case. mask_dev is the source's
// mask (or none), target_mask the destination bitmap's own mask (or none).
static int copy_part(Graphics *dst, Rect p, host_device s, host_device mask_dev, int32_t spx, int32_t spy,
                     host_device target_mask) {
  host_device d = device_of(dst);
  int ok = 1;
  if (dst->xor_mode && mask_dev == host_device{}) {
    BaseBrush brush(d, dst->host->xor_colour);
    host_bit_blt(d, p.x, p.y, p.width, p.height, s, spx, spy, HOST_ROP_DSPXX);
  } else if (dst->xor_mode) {
    ok = xor_masked(d, p, s, mask_dev, spx, spy, dst->host->xor_colour);
  } else if (mask_dev == host_device{}) {
    host_bit_blt(d, p.x, p.y, p.width, p.height, s, spx, spy, HOST_ROP_SRCCOPY);
  } else {
    stamp(d, p, s, mask_dev, spx, spy);
  }
  if (target_mask == host_device{}) return ok;
  if (mask_dev == host_device{})
    host_pat_blt(target_mask, p.x, p.y, p.width, p.height, HOST_ROP_BLACKNESS);
  else
    host_bit_blt(target_mask, p.x, p.y, p.width, p.height, mask_dev, spx, spy, HOST_ROP_SRCAND);
  return ok;
}

// A copy inside one window device: the pixels move, and what the move
// uncovers is repainted by the window's paint handling before returning.
static int scroll_copy(Graphics *dst, const CopyPlan &plan) {
  host_device d = device_of(dst);
  host_region uncovered = host_region_create(nullptr);
  host_region part = host_region_create(nullptr);
  for (const Rect &c : copy_rects(dst, true, plan.dest.x - plan.sx, plan.dest.y - plan.sy)) {
    Rect p = rect_intersection(plan.dest, c);
    if (!has_area(p)) continue;
    const host_rect from{plan.sx + p.x - plan.dest.x, plan.sy + p.y - plan.dest.y, p.width, p.height};
    const host_rect clip{c.x, c.y, c.width, c.height};
    host_scroll_device(d, plan.dest.x - plan.sx, plan.dest.y - plan.sy, &from, &clip, part, nullptr);
    host_region_combine(uncovered, uncovered, part, HOST_RGN_OR);
  }
  host_window hw = dst->window->host_part.window;
  host_invalidate_region(hw, uncovered, 0);
  host_region_delete(part);
  host_region_delete(uncovered);
  host_update_window(hw);
  return 1;
}

int hostdraw_copy_area(Graphics *dst, int32_t dx, int32_t dy, Graphics *src, int32_t sx, int32_t sy, int32_t w,
                     int32_t h) {
  if (!src) return 0;
  Source source(dst, src);
  if (source.dev == host_device{}) return source.temp_bitmap || src->image ? 0 : 1;
  CopyPlan plan;
  if (!plan_copy(dst, dx, dy, src, sx, sy, w, h, source.area, &plan)) return 1;
  const bool masked = source.mask != host_picture{};
  if (dst->window && !masked && !dst->xor_mode && source.dev == device_of(dst)) return scroll_copy(dst, plan);

  Bitmap *target = target_bitmap_with_mask(dst);
  const bool same_mask = target && masked && target->host_part.mask == source.mask;
  PictureDevice mask(masked ? source.mask : host_picture{});
  PictureDevice target_mask(target && !same_mask ? target->host_part.mask : host_picture{});
  if ((masked && !mask.ok()) || (target && !same_mask && !target_mask.ok())) return 0;
  const host_device tm = same_mask ? mask.get() : target_mask.get();
  int ok = 1;
  const bool same_device = source.dev == device_of(dst);
  for (const Rect &c : copy_rects(dst, same_device, plan.dest.x - plan.sx, plan.dest.y - plan.sy)) {
    Rect p = rect_intersection(plan.dest, c);
    if (!has_area(p)) continue;
    ok &= copy_part(dst, p, source.dev, mask.get(), plan.sx + p.x - plan.dest.x, plan.sy + p.y - plan.dest.y,
                    tm);
  }
  if (target && !masked && covers_bounds(dst, plan.dest)) {
    // The target picture must not be selected anywhere when it goes.
    target_mask.release();
    drop_mask(target);
  }
  return ok;
}


// ---------------------------------------------------------------------------
// Text

// Quick rejection of a text line against the clip's extents (or bounds).
static bool text_line_outside(const Graphics *g, int32_t x, int32_t y, int32_t height, bool rtl) {
  Rect e = g->clip ? g->clip->extents : g->bounds;
  if (y + height <= e.y || y >= e.y + e.height) return true;
  return rtl ? x <= e.x : x >= e.x + e.width;
}

// The parts of the text's box inside the clip rectangles, as a host region.
static host_region text_clip(const Graphics *g, Rect box) {
  host_region rgn = host_region_create(nullptr);
  host_region part = host_region_create(nullptr);
  for (const Rect &c : clip_rects(g)) {
    Rect p = rect_intersection(box, c);
    if (!has_area(p)) continue;
    const host_rect r{p.x, p.y, p.width, p.height};
    host_region_set_rect(part, &r);
    host_region_combine(rgn, rgn, part, HOST_RGN_OR);
  }
  host_region_delete(part);
  return rgn;
}

// Text in exclusive-or mode: the glyphs drawn black on white into a one-bit
// scratch picture, then D ^= P wherever a glyph is.
static int xor_text(host_device d, host_font font, int32_t x, int32_t y, int32_t tw, int32_t th,
                    const char *text, int32_t n) {
  host_picture t = host_picture_create(tw, th, 1);
  if (t == host_picture{}) return 0;
  int ok = 0;
  {
    PictureDevice td(t);
    if (td.ok()) {
      host_pat_blt(td.get(), 0, 0, tw, th, HOST_ROP_WHITENESS);
      host_select_font(td.get(), font);
      host_set_text_colour(td.get(), host_rgb(0, 0, 0));
      host_text_out(td.get(), 0, 0, text, n);
      MaskColours colours(d);
      host_bit_blt(d, x, y, tw, th, td.get(), 0, 0, HOST_ROP_INK_XOR);
      ok = 1;
    }
  }
  host_picture_delete(t);
  return ok;
}

int hostdraw_draw_text(Graphics *g, int32_t x, int32_t y, const char *text, int32_t length) {
  if (colour_is_transparent(g->colour)) return 1;
  // A Graphics without an App (a Bitmap made without a Window) borrows the
  // default font for this call only: nobody would own it afterwards.
  Font *temporary = nullptr;
  if (!g->font && g->app) gr_set_font(g, font_default(g->app));
  if (!g->font) temporary = font_default(nullptr);
  Font *font = g->font ? g->font : temporary;
  if (!font) return 0;
  struct Release {
    Font *font;
    ~Release() { font_release(font); }
  } release{temporary};
  if (!text || length <= 0) return 1;
  x += g->origin_x;
  y += g->origin_y;
  const bool rtl = (g->text_flags & GR_TEXT_RTL) != 0;
  const int32_t size = font_size(font);
  if (text_line_outside(g, x, y, size, rtl)) return 1;
  if (!(font->style & FONT_HOST)) return font_draw_bitmap_text(g, font, x, y, text, length);

  char *bytes = nullptr;
  long n = length;
  if (!utf8_is_ascii(text, length)) {
    bytes = utf8_to_bytes(text, &n);
    text = bytes;
  }
  host_device d = device_of(g);
  host_font old_font = host_select_font(d, font->host_part);
  int32_t tw = 0, th = 0;
  host_text_extent(font->host_part, text, int(n), &tw, &th);
  if (rtl) x -= tw;
  int ok = 1;
  if (tw > 0) {
    host_region rgn = text_clip(g, rect_set(x, y, tw, size));
    host_select_clip(d, rgn);
    if (g->xor_mode) {
      ok = xor_text(d, font->host_part, x, y, tw, size, text, int32_t(n));
    } else {
      host_colour old = host_set_text_colour(d, host_colour(g->pixel));
      host_text_out(d, x, y, text, int(n));
      host_set_text_colour(d, old);
    }
    if (Bitmap *b = target_bitmap_with_mask(g)) {
      PictureDevice mask(b->host_part.mask);
      if (mask.ok()) {
        host_select_font(mask.get(), font->host_part);
        host_set_text_colour(mask.get(), host_rgb(0, 0, 0));
        host_select_clip(mask.get(), rgn);
        host_text_out(mask.get(), x, y, text, int(n));
      } else {
        ok = 0;
      }
    }
    host_select_clip(d, host_region{});
    host_region_delete(rgn);
  }
  host_select_font(d, old_font);
  string_free(bytes);
  return ok;
}

// ---------------------------------------------------------------------------
// Lines

namespace {

// Line arithmetic in a frame where x is the long axis (the line's extent
// along it is `along`, across it `across`), x grows from the first end and
// so does y (mirrored when it does not).
struct LineFrame {
  int64_t x0, y0, along, across;
  // The y of the line's pixel at x = t.
  int64_t minor_at(int64_t t) const {
    if (along == 0) return y0;
    return y0 + floor_div(2 * (t - x0) * across + along, 2 * along);
  }
  // The smallest x whose pixel has y = v.
  int64_t first_major_at(int64_t v) const {
    if (across == 0) return x0;
    return x0 + ceil_div(2 * along * (v - y0) - along, 2 * across);
  }
  // The largest one.
  int64_t last_major_at(int64_t v) const { return first_major_at(v + 1) - 1; }
  static int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
  static int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }
};

enum : int { OUT_LEFT = 1, OUT_RIGHT = 2, OUT_ABOVE = 4, OUT_BELOW = 8 };

int outcode(int64_t x, int64_t y, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  int code = 0;
  if (x < left) code |= OUT_LEFT;
  if (x >= right) code |= OUT_RIGHT;
  if (y < top) code |= OUT_ABOVE;
  if (y >= bottom) code |= OUT_BELOW;
  return code;
}

}  // namespace

constexpr int CLIP_ROUNDS = 10;

int hostdraw_clip_line(Rect r, int32_t *x1, int32_t *y1, int32_t *x2, int32_t *y2) {
  if (*x1 == *x2 && *y1 == *y2) return rect_contains_point(*x1, *y1, r);
  int64_t ax = *x1, ay = *y1, bx = *x2, by = *y2;
  int64_t left = r.x, top = r.y, right = int64_t(r.x) + r.width, bottom = int64_t(r.y) + r.height;
  const bool steep = std::llabs(bx - ax) < std::llabs(by - ay);
  if (steep) {
    std::swap(ax, ay);
    std::swap(bx, by);
    std::swap(left, top);
    std::swap(right, bottom);
  }
  const bool reversed = bx < ax;
  if (reversed) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const bool mirrored = by < ay;
  if (mirrored) {
    ay = -ay;
    by = -by;
    const int64_t t = top;
    top = -(bottom - 1);
    bottom = -t + 1;
  }
  const LineFrame f{ax, ay, bx - ax, by - ay};
  by = f.minor_at(bx);

  int64_t p[2][2] = {{ax, ay}, {bx, by}};
  int codes[2] = {outcode(ax, ay, left, top, right, bottom), outcode(bx, by, left, top, right, bottom)};
  int rounds = 0;
  while (codes[0] | codes[1]) {
    if ((codes[0] & codes[1]) || ++rounds > CLIP_ROUNDS) return 0;
    const int i = codes[0] ? 0 : 1;
    int64_t &x = p[i][0], &y = p[i][1];
    if (codes[i] & OUT_LEFT) {
      x = left;
      y = f.minor_at(x);
    } else if (codes[i] & OUT_RIGHT) {
      x = right - 1;
      y = f.minor_at(x);
    } else if (codes[i] & OUT_ABOVE) {
      y = top;
      x = f.first_major_at(y);
    } else {
      // The far end keeps every pixel of the last visible row.
      y = bottom - 1;
      x = f.last_major_at(y);
    }
    codes[i] = outcode(x, y, left, top, right, bottom);
  }
  for (auto &pt : p) {
    if (mirrored) pt[1] = -pt[1];
    if (steep) std::swap(pt[0], pt[1]);
  }
  const int first = reversed ? 1 : 0;
  *x1 = int32_t(p[first][0]);
  *y1 = int32_t(p[first][1]);
  *x2 = int32_t(p[1 - first][0]);
  *y2 = int32_t(p[1 - first][1]);
  return 1;
}

// Whether every clip rectangle holds the n rows (or columns) from a and from b.
static bool clip_holds_thickness(const Graphics *g, bool shallow, int32_t a, int32_t b, int32_t n) {
  for (const Rect &c : clip_rects(g)) {
    const int32_t lo = shallow ? c.y : c.x, hi = lo + (shallow ? c.height : c.width);
    if (a < lo || a + n > hi || b < lo || b + n > hi) return false;
  }
  return true;
}

// The segment drawn with its end pixel: the host leaves out the last point
// of a polyline segment, so a one-pixel step to the right is added.
static void polyline_with_end(host_device d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const host_point pts[3] = {{x1, y1}, {x2, y2}, {x2 + 1, y2}};
  host_polyline(d, pts, 3);
}

int hostdraw_window_draw_line(Graphics *g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (colour_is_transparent(g->colour)) return 1;
  const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1), n = g->line_width;
  if (dx < n || dy < n) return gr_line_runs(g, x1, y1, x2, y2);
  const bool shallow = dy < dx;
  if (n > 1) {
    const bool holds = shallow ? clip_holds_thickness(g, true, y1 + g->origin_y, y2 + g->origin_y, n)
                               : clip_holds_thickness(g, false, x1 + g->origin_x, x2 + g->origin_x, n);
    if (!holds) return gr_line_runs(g, x1, y1, x2, y2);
  }
  host_device d = device_of(g);
  if (g->xor_mode) host_set_mix(d, HOST_MIX_XOR);
  x1 += g->origin_x;
  y1 += g->origin_y;
  x2 += g->origin_x;
  y2 += g->origin_y;
  bool done = false;
  if (n == 1)
    for (const Rect &c : clip_rects(g))
      if (rect_contains_point(x1, y1, c) && rect_contains_point(x2, y2, c)) {
        polyline_with_end(d, x1, y1, x2, y2);
        done = true;
        break;
      }
  // The clipper finds the rectangles a segment shows in; the whole segment
  // is then drawn with the device clipped to each, so that every clipped
  // piece has exactly the pixels of the unclipped line (a piece drawn
  // between its own clipped ends would step differently).
  host_region rect_rgn = done ? host_region{} : host_region_create(nullptr);
  for (int32_t i = 0; !done && i < n; i++) {
    const int32_t ax = shallow ? x1 : x1 + i, ay = shallow ? y1 + i : y1;
    const int32_t bx = shallow ? x2 : x2 + i, by = shallow ? y2 + i : y2;
    for (const Rect &c : clip_rects(g)) {
      int32_t cx1 = ax, cy1 = ay, cx2 = bx, cy2 = by;
      if (!hostdraw_clip_line(c, &cx1, &cy1, &cx2, &cy2)) continue;
      const host_rect r{c.x, c.y, c.width, c.height};
      host_region_set_rect(rect_rgn, &r);
      host_select_clip(d, rect_rgn);
      polyline_with_end(d, ax, ay, bx, by);
    }
  }
  if (!done) {
    host_select_clip(d, host_region{});
    host_region_delete(rect_rgn);
  }
  if (g->xor_mode) host_set_mix(d, HOST_MIX_COPY);
  return 1;
}
