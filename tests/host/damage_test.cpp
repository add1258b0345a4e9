// What drawing on a window records as changed: every pixel any drawing
// operation writes lies in the window's damage, and the damage stays close
// to what was drawn, so that a present sends little.
#include <functional>
#include <string>
#include <vector>

#include "host_fixture.h"
#include "host_private.h"

namespace {

// Draws on a window through many operations and compares its pixels before and after with the
// rectangles it recorded as changed. Two limits are checked together: a changed pixel must lie in
// the damage, and no damage rectangle may reach beyond the area its case allows. The fixture
// paints a known picture and presents it, which empties the damage; each case then draws, is
// checked and is presented again. A second test follows a paint cycle and a resize, after which
// the whole window counts as changed.
intptr_t plain_proc(host_window w, uint32_t type, uintptr_t wp, intptr_t lp) {
  return host_default_proc(w, type, wp, lp);
}

// Edges may coincide, so a rectangle lies inside itself and a case can give its exact bounds.
bool inside(const host_rect& a, const host_rect& b) {
  return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

// Rectangles are half open: {10, 10, 20, 15} covers x 10 to 29 and y 10 to 24. With damage_all set
// the answer is true whatever the list holds, so a test of the list must first rule that flag out.
bool covered(const hostimpl::window_obj& w, int x, int y) {
  if (w.damage_all) return true;
  for (const host_rect& r : w.damage)
    if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) return true;
  return false;
}

std::string describe(const std::vector<host_rect>& rects) {
  std::string s;
  for (const host_rect& r : rects)
    s += " (" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
         std::to_string(r.h) + ")";
  return s.empty() ? " none" : s;
}

class Damage : public Headless {
 protected:
  host_window w{};
  hostimpl::window_obj* wo = nullptr;
  void SetUp() override {
    Headless::SetUp();
    ASSERT_EQ(host_register_class("Damage Window", plain_proc, 0xFFFFFF), 1);
    w = host_window_create("Damage Window", "damage", 0, {0, 0, 122, 92});
    ASSERT_NE(w, host_window{});
    wo = hostimpl::win(w);
    ASSERT_NE(wo, nullptr);
    // The 122 wide frame leaves 120 pixels to draw on; the bounds of the cases that get cut at the
    // edge rest on this.
    ASSERT_EQ(wo->fb.w, 120);
    // A grey field with a dark band, so that every code changes something.
    host_device d = host_window_device(w);
    host_rect all{0, 0, 120, 90}, band{0, 30, 120, 20};
    host_brush grey = host_brush_create(0x808080), dark = host_brush_create(0x203040);
    host_fill_rect(d, &all, grey);
    host_fill_rect(d, &band, dark);
    host_brush_delete(grey);
    host_brush_delete(dark);
    host_release_device(w, d);
    // Presenting empties the damage left by the fills above, so a test sees only its own drawing.
    hostimpl::present_window(*wo);
  }
};

struct damage_case {
  const char* name;
  std::function<void(host_device)> draw;
  host_rect within;  // the whole damage must lie inside this
};

TEST_F(Damage, EveryPixelDrawingChangesIsRecordedAndLittleElse) {
  canvas src(40, 40);
  src.fill(0x00C000);
  src.set(3, 3, 0xFF00FF);
  canvas mask(40, 40, 1);
  mask.fill(0xFFFFFF);
  {
    with_brush b(mask.dev, 0x000000);
    // The hole is black in a white mask. A stamp ANDs with the mask, then ORs the picture: grey
    // 0x808080 becomes 0x00C000 in the hole and 0x80C080 around it, so both parts change.
    host_rect hole{10, 10, 20, 20};
    host_fill_rect(mask.dev, &hole, b.brush);
  }
  host_font font = host_font_create("ARIAL", 20, HOST_WEIGHT_NORMAL, 0);
  ASSERT_NE(font, host_font{});
  const std::vector<damage_case> cases = {
      {"fill", [](host_device d) {
         with_brush b(d, 0xFF0000);
         host_rect r{10, 10, 20, 15};
         host_fill_rect(d, &r, b.brush);
       }, {10, 10, 20, 15}},
      {"fill partly outside", [](host_device d) {
         with_brush b(d, 0xFF0000);
         // Cut at 120 x 90, this leaves 120 - 100 = 20 columns and 90 - 70 = 20 rows.
         host_rect r{100, 70, 50, 50};
         host_fill_rect(d, &r, b.brush);
       }, {100, 70, 20, 20}},
      {"pattern invert", [](host_device d) {
         with_brush b(d, 0x0F0F0F);
         host_pat_blt(d, 5, 25, 30, 30, HOST_ROP_PATINVERT);
       }, {5, 25, 30, 30}},
      {"copy from a picture", [&](host_device d) { host_bit_blt(d, 60, 5, 40, 40, src.dev, 0, 0, HOST_ROP_SRCCOPY); },
       {60, 5, 40, 40}},
      {"copy from a one-bit picture", [&](host_device d) {
         host_bit_blt(d, 60, 40, 40, 40, mask.dev, 0, 0, HOST_ROP_SRCCOPY);
       }, {60, 40, 40, 40}},
      {"copy within the window", [](host_device d) { host_bit_blt(d, 70, 45, 30, 30, d, 0, 25, HOST_ROP_SRCCOPY); },
       {70, 45, 30, 30}},
      {"stamp", [&](host_device d) { host_stamp_blt(d, 20, 40, 40, 40, src.dev, mask.dev, 0, 0); }, {20, 40, 40, 40}},
      {"text", [&](host_device d) {
         host_font old = host_select_font(d, font);
         host_set_text_colour(d, 0xFFFF00);
         host_text_out(d, 8, 28, "Hg Wq", -1);
         host_select_font(d, old);
       }, {0, 28, 80, 20}},
      {"line", [](host_device d) {
         // The points span x 2 to 119 and y 31 to 88, which gives the 118 x 58 bounds.
         host_point p[] = {{2, 88}, {60, 31}, {119, 60}};
         host_polyline(d, p, 3);
       }, {2, 31, 118, 58}},
      {"line from outside", [](host_device d) {
         host_point p[] = {{-50, -50}, {20, 20}};
         host_polyline(d, p, 2);
       }, {0, 0, 21, 21}},
      {"pixel", [](host_device d) { host_set_pixel(d, 7, 44, 0x00FFFF); }, {7, 44, 1, 1}},
      {"rows", [](host_device d) {
         // Three pixels of three bytes take 9 bytes, padded to 12 a row.
         const uint8_t rows[2][12] = {{255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}};
         host_dib info{3, 2, 24};
         host_set_dib(d, 50, 35, &info, rows, sizeof rows);
       }, {50, 35, 3, 2}},
      {"scroll", [](host_device d) {
         host_rect s{0, 20, 60, 40};
         host_scroll_device(d, 0, 12, &s, nullptr, host_region{}, nullptr);
       }, {0, 32, 60, 40}},
      {"two corners through a clip", [](host_device d) {
         host_rect a{0, 0, 6, 6}, b{110, 80, 6, 6};
         host_region ra = host_region_create(&a), rb = host_region_create(&b), both = host_region_create(&a);
         host_region_combine(both, ra, rb, HOST_RGN_OR);
         host_select_clip(d, both);
         with_brush br(d, 0x0000FF);
         // The fill asks for everything, so only the clip keeps the damage small. The bounds are
         // the box around both corners, 110 + 6 by 80 + 6; the check after the loop is stricter.
         host_rect all{0, 0, 120, 90};
         host_fill_rect(d, &all, br.brush);
         host_select_clip(d, host_region{});
         host_region_delete(ra);
         host_region_delete(rb);
         host_region_delete(both);
       }, {0, 0, 116, 86}},
      {"many scattered fills", [](host_device d) {
         with_brush b(d, 0xFFFFFF);
         for (int i = 0; i < 30; i++) {
           // The remainders keep each square whole inside the window: x ends at most at 114 + 3 =
           // 117, y at 84 + 3 = 87.
           host_rect r{(i * 37) % 115, (i * 23) % 85, 3, 3};
           host_fill_rect(d, &r, b.brush);
         }
       }, {0, 0, 120, 90}},
  };
  // The picture is not reset between cases, so each draws over what earlier ones left, and
  // reordering them changes what a case finds.
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> before(wo->fb.mem.begin(), wo->fb.mem.end());
    host_device d = host_window_device(w);
    c.draw(d);
    EXPECT_TRUE(wo->dirty);
    // Were this flag set, covered() would accept every pixel and the loop below would prove
    // nothing.
    EXPECT_FALSE(wo->damage_all);
    int changed = 0;
    for (int y = 0; y < wo->fb.h; y++)
      for (int x = 0; x < wo->fb.w; x++) {
        size_t i = size_t(y) * size_t(wo->fb.w) + size_t(x);
        if (wo->fb.mem[i] == before[i]) continue;
        changed++;
        if (!covered(*wo, x, y)) {
          ADD_FAILURE() << "pixel " << x << "," << y << " changed outside the damage:" << describe(wo->damage);
          // Ends the outer loop too, so a case reports one stray pixel instead of thousands.
          y = wo->fb.h;
          break;
        }
      }
    EXPECT_GT(changed, 0) << "the case draws nothing";
    for (const host_rect& r : wo->damage)
      EXPECT_TRUE(inside(r, c.within)) << "damage" << describe({r}) << " reaches beyond" << describe({c.within});
    host_release_device(w, d);
    hostimpl::present_window(*wo);
    EXPECT_FALSE(wo->dirty);
    EXPECT_TRUE(wo->damage.empty());
  }
  // Two far corners stay two rectangles: what lies between is not sent.
  host_device d = host_window_device(w);
  with_brush b(d, 0x123456);
  host_rect a{0, 0, 6, 6}, z{110, 80, 6, 6};
  host_fill_rect(d, &a, b.brush);
  host_fill_rect(d, &z, b.brush);
  EXPECT_EQ(wo->damage.size(), 2u) << describe(wo->damage);
  // This point lies in the box around both corners but in neither, so merging them into one
  // rectangle would fail here.
  EXPECT_FALSE(covered(*wo, 60, 45));
  host_release_device(w, d);
  host_font_delete(font);
}

TEST_F(Damage, PaintingRecordsTheErasedUpdateAreaAndResizingEverything) {
  host_rect r{30, 20, 25, 10};
  host_invalidate(w, &r, 1);
  host_paint ps{};
  host_device d = host_begin_paint(w, &ps);
  ASSERT_NE(d, host_device{});
  ASSERT_EQ(wo->damage.size(), 1u) << describe(wo->damage);
  EXPECT_TRUE(inside(wo->damage[0], r)) << describe(wo->damage);
  // The first and last pixels of r: 30 + 25 - 1 = 54 and 20 + 10 - 1 = 29. With a single rectangle
  // inside r, covering both means it equals r.
  EXPECT_TRUE(covered(*wo, 30, 20) && covered(*wo, 54, 29)) << describe(wo->damage);
  host_end_paint(w, &ps);
  // Clears the paint's damage, so the flags checked below come from the resize alone.
  hostimpl::present_window(*wo);

  host_window_set_frame(w, {0, 0, 150, 100}, HOST_FRAME_SIZE);
  EXPECT_TRUE(wo->dirty);
  EXPECT_TRUE(wo->damage_all);
}

}  // namespace
