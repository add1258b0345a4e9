// krmkpictures: draws the game's twelve pictures with the toolkit's software
// renderer and writes them as GIF files with the toolkit's GIF library.
//
//   krmkpictures OUTDIR     writes OUTDIR/mush.gif ... OUTDIR/fire.gif
//
// Map pictures are 50 x 50 cells. grass and ques are opaque (ques must hide
// whether water lies under it); the others keep transparent pixels so the
// cell's fill colour (green or blue) shows around them. fire.gif is the face
// of the FIRE button, sized to sit inside the button's frame and bevel.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "colour.h"
#include "font.h"
#include "gif.h"
#include "graphics.h"
#include "host.h"
#include "image.h"
#include "mem.h"
#include "shapes.h"
#include "text.h"

namespace {

constexpr int kCell = 50;
constexpr int kFireWidth = 176;  // FIRE button 180 x 60 less frame and bevel
constexpr int kFireHeight = 56;
constexpr Colour kClear = COLOUR_MISSING;  // transparent white

// A small fixed generator so every build draws the same textures.
struct Dice {
  uint32_t state;
  int next(int n) {
    state = state * 1103515245u + 12345u;
    return int((state >> 16) % uint32_t(n));
  }
};

struct Canvas {
  Image *image = nullptr;
  Graphics *g = nullptr;
  Canvas(int w, int h) {
    image = image_create(w, h, 32);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) image->rows32[y][x] = kClear;
    g = gr_new_image(image);
  }
  ~Canvas() {
    gr_del(g);
    image_free(image);
  }
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;

  void colour(int r, int gr, int b) { gr_set_colour(g, colour_rgb(r, gr, b)); }
  void rect(int x, int y, int w, int h) { g->fill_rect(g, x, y, w, h); }
  void dot(int x, int y) { g->fill_rect(g, x, y, 1, 1); }
  void ellipse(int x, int y, int w, int h) { gr_fill_ellipse(g, x, y, w, h); }
  // An ellipse given by its centre and radii.
  void blob(int cx, int cy, int rx, int ry) { gr_fill_ellipse(g, cx - rx, cy - ry, 2 * rx + 1, 2 * ry + 1); }
  void ring(int x, int y, int w, int h, int width) {
    gr_set_line_width(g, width);
    gr_frame_ellipse(g, x, y, w, h);
    gr_set_line_width(g, 1);
  }
  void line(int x1, int y1, int x2, int y2, int width = 1) {
    gr_set_line_width(g, width);
    g->draw_line(g, x1, y1, x2, y2);
    gr_set_line_width(g, 1);
  }
  void poly(std::initializer_list<Point> points) {
    std::vector<Point> p(points);
    gr_fill_polygon(g, p.data(), int32_t(p.size()));
  }
  void poly(const std::vector<Point> &p) { gr_fill_polygon(g, p.data(), int32_t(p.size())); }
};

// A star of n points around (cx, cy) alternating between radii outer and inner.
std::vector<Point> star(int cx, int cy, int n, double outer, double inner, double turn, Dice *jitter) {
  std::vector<Point> p;
  for (int i = 0; i < 2 * n; i++) {
    double r = (i % 2 == 0) ? outer : inner;
    if (jitter) r *= 0.8 + 0.05 * jitter->next(8);
    double a = turn + M_PI * i / n;
    p.push_back(point_set(cx + int(std::lround(r * std::cos(a))), cy + int(std::lround(r * std::sin(a)))));
  }
  return p;
}

// ---------------------------------------------------------------------------
// The pictures

// Meadow on the map's green: darker tufts, lighter blades, a few flowers.
void draw_grass(Canvas &c) {
  c.colour(0, 128, 0);
  c.rect(0, 0, kCell, kCell);
  Dice d{7};
  for (int i = 0; i < 170; i++) {
    int x = d.next(kCell), y = d.next(kCell);
    if (d.next(2)) c.colour(0, 112, 0); else c.colour(16, 144, 16);
    c.dot(x, y);
  }
  for (int i = 0; i < 26; i++) {
    int x = 2 + d.next(kCell - 4), y = 4 + d.next(kCell - 6);
    c.colour(0, 96, 0);
    c.line(x, y, x - 1, y - 3);
    c.colour(40, 170, 40);
    c.line(x + 1, y, x + 2, y - 3);
  }
  const int flowers[][2] = {{9, 12}, {37, 8}, {24, 31}, {43, 40}, {6, 42}};
  for (auto &f : flowers) {
    c.colour(240, 220, 40);
    c.rect(f[0], f[1], 2, 2);
    c.colour(255, 255, 255);
    c.dot(f[0] - 1, f[1]);
    c.dot(f[0] + 2, f[1] + 1);
  }
}

// One building: walls, darker side, roof edge and lit windows.
void building(Canvas &c, int x, int top, int w, int base, int wall, int lit_every) {
  c.colour(wall, wall, wall + 20);
  c.rect(x, top, w, base - top);
  c.colour(wall - 50, wall - 50, wall - 30);
  c.rect(x + w - 2, top, 2, base - top);
  c.colour(40, 40, 50);
  c.rect(x, top, w, 1);
  int n = 0;
  for (int y = top + 3; y + 3 <= base - 2; y += 5)
    for (int wx = x + 2; wx + 2 <= x + w - 3; wx += 4) {
      if (++n % lit_every == 0) c.colour(60, 60, 90); else c.colour(255, 230, 90);
      c.rect(wx, y, 2, 3);
    }
}

// A skyline of towers on a paved strip, transparent around it.
void draw_city(Canvas &c) {
  c.colour(90, 90, 90);
  c.rect(1, 44, 48, 4);
  building(c, 3, 22, 10, 45, 170, 3);
  building(c, 14, 8, 11, 45, 200, 4);
  c.colour(60, 60, 70);  // aerial
  c.rect(19, 2, 1, 6);
  c.colour(255, 40, 40);
  c.dot(19, 2);
  building(c, 26, 16, 9, 45, 150, 5);
  building(c, 36, 26, 11, 45, 185, 3);
  c.colour(150, 60, 40);  // a red roof on the low house
  c.poly({{35, 26}, {41, 20}, {48, 26}});
}

// The same skyline broken, charred and burning.
void draw_dcity(Canvas &c) {
  c.colour(70, 60, 50);
  c.rect(1, 44, 48, 4);
  c.colour(60, 55, 50);
  c.poly({{3, 45}, {3, 30}, {6, 27}, {8, 32}, {13, 28}, {13, 45}});
  c.colour(45, 40, 38);
  c.poly({{14, 45}, {14, 20}, {17, 16}, {19, 22}, {22, 18}, {25, 24}, {25, 45}});
  c.colour(75, 68, 60);
  c.poly({{26, 45}, {26, 30}, {30, 26}, {33, 33}, {35, 31}, {35, 45}});
  c.colour(55, 50, 45);
  c.poly({{36, 45}, {36, 34}, {40, 37}, {44, 32}, {47, 36}, {47, 45}});
  // Empty window holes and cracks.
  c.colour(20, 18, 16);
  for (int y = 31; y < 43; y += 5) {
    c.rect(16, y, 2, 3);
    c.rect(21, y, 2, 3);
  }
  c.rect(5, 36, 2, 3);
  c.rect(29, 36, 2, 3);
  c.line(19, 24, 17, 34);
  // Rubble.
  Dice d{11};
  for (int i = 0; i < 40; i++) {
    int v = 70 + d.next(60);
    c.colour(v, v - 10, v - 20);
    c.rect(d.next(48), 40 + d.next(8), 2, 1 + d.next(2));
  }
  // Fires in the ruins, with smoke above them.
  c.colour(90, 90, 90);
  c.blob(10, 12, 6, 5);
  c.blob(30, 10, 7, 6);
  c.colour(120, 120, 120);
  c.blob(13, 9, 4, 3);
  c.blob(34, 7, 4, 3);
  const int fires[][2] = {{9, 29}, {30, 27}, {42, 33}};
  for (auto &f : fires) {
    c.colour(230, 60, 0);
    c.poly({{f[0] - 4, f[1] + 4}, {f[0] - 2, f[1] - 3}, {f[0], f[1] + 1}, {f[0] + 1, f[1] - 6}, {f[0] + 4, f[1] + 4}});
    c.colour(255, 200, 0);
    c.poly({{f[0] - 2, f[1] + 4}, {f[0], f[1] - 1}, {f[0] + 2, f[1] + 4}});
  }
}

// A cell of fog with a question mark: nothing of the terrain shows.
void draw_ques(Canvas &c, Font *font) {
  c.colour(150, 150, 165);
  c.rect(0, 0, kCell, kCell);
  Dice d{5};
  for (int i = 0; i < 120; i++) {
    if (d.next(2)) c.colour(140, 140, 155); else c.colour(162, 162, 176);
    c.rect(d.next(kCell), d.next(kCell), 2, 1);
  }
  gr_set_line_width(c.g, 2);
  gr_bevel(c.g, 0, 0, kCell, kCell, colour_rgb(200, 200, 212), colour_rgb(100, 100, 115));
  gr_set_line_width(c.g, 1);
  gr_set_font(c.g, font);
  c.colour(60, 60, 80);
  gr_text_in_rect(c.g, 2, 3, kCell, kCell, TEXT_CENTRE | TEXT_MIDDLE, "?", 1);
  c.colour(255, 255, 255);
  gr_text_in_rect(c.g, 0, 1, kCell, kCell, TEXT_CENTRE | TEXT_MIDDLE, "?", 1);
  c.colour(30, 30, 110);
  gr_text_in_rect(c.g, 1, 2, kCell, kCell, TEXT_CENTRE | TEXT_MIDDLE, "?", 1);
}

// A gun sight: red ring and cross hairs, drawn first grown by one pixel in
// black as their outline.
void draw_cross1(Canvas &c) {
  for (int grow = 1; grow >= 0; grow--) {
    if (grow) c.colour(0, 0, 0); else c.colour(255, 0, 0);
    int thick = 2 + 2 * grow, len = 14 + 2 * grow;
    c.ring(8 - grow, 8 - grow, 34 + 2 * grow, 34 + 2 * grow, thick);
    c.rect(24 - grow, 2 - grow, thick, len);
    c.rect(24 - grow, 34 - grow, thick, len);
    c.rect(2 - grow, 24 - grow, len, thick);
    c.rect(34 - grow, 24 - grow, len, thick);
    c.rect(23 - grow, 23 - grow, 4 + 2 * grow, 4 + 2 * grow);
  }
}

// The scorched pit a missile leaves in the ground.
void draw_crater(Canvas &c) {
  c.colour(70, 50, 20);  // scorched earth
  c.blob(25, 26, 23, 20);
  Dice d{3};
  for (int i = 0; i < 60; i++) {
    double a = d.next(360) * M_PI / 180, r = 16 + d.next(8);
    c.colour(50, 35, 15);
    c.dot(25 + int(r * std::cos(a)), 26 + int(r * 0.85 * std::sin(a)));
  }
  c.colour(140, 100, 50);  // thrown-up rim
  c.blob(25, 25, 17, 14);
  c.colour(105, 75, 35);
  c.blob(25, 27, 15, 12);
  c.colour(45, 30, 15);  // the pit
  c.blob(25, 27, 12, 9);
  c.colour(25, 16, 8);
  c.blob(26, 29, 8, 5);
  c.colour(175, 135, 80);  // sunlit inner slope
  c.rect(15, 19, 6, 1);
  c.rect(13, 21, 3, 1);
  for (int i = 0; i < 14; i++) {  // clods around it
    double a = d.next(360) * M_PI / 180, r = 19 + d.next(5);
    c.colour(90, 65, 30);
    c.rect(25 + int(r * std::cos(a)), 26 + int(r * 0.85 * std::sin(a)), 2, 2);
  }
}

// The flash of the impact: a white core in a yellow and orange burst.
void draw_blast(Canvas &c) {
  Dice d{13};
  c.colour(200, 30, 0);
  c.poly(star(25, 25, 12, 24, 13, 0.1, &d));
  c.colour(255, 128, 0);
  c.poly(star(25, 25, 10, 19, 10, 0.4, &d));
  c.colour(255, 220, 0);
  c.poly(star(25, 25, 8, 13, 7, 0.0, &d));
  c.colour(255, 255, 180);
  c.blob(25, 25, 6, 6);
  c.colour(255, 255, 255);
  c.blob(25, 25, 3, 3);
}

// A puff of smoke built from overlapping balls, with lighter tops.
struct Puff {
  int x, y, r;
};
void smoke(Canvas &c, const std::vector<Puff> &puffs, int dark, int light) {
  int mid = (dark + light) / 2;
  c.colour(dark - 30, dark - 30, dark - 25);
  for (const Puff &p : puffs) c.blob(p.x, p.y + 1, p.r, p.r);
  c.colour(light, light, light + 5);
  for (const Puff &p : puffs) c.blob(p.x, p.y, p.r - 1, p.r - 1);
  c.colour(mid, mid, mid + 5);
  for (const Puff &p : puffs) c.blob(p.x + 1, p.y + 2, p.r - 2, p.r - 2);
  c.colour(dark, dark, dark + 5);
  for (const Puff &p : puffs) c.blob(p.x + 2, p.y + 3, p.r - 4, p.r - 4);
}

// Flames on the ground and black smoke rolling up.
void draw_smoke1(Canvas &c) {
  smoke(c, {{18, 16, 8}, {30, 12, 9}, {24, 24, 9}, {35, 23, 7}, {14, 27, 6}}, 70, 110);
  c.colour(220, 40, 0);
  c.poly({{8, 47}, {12, 32}, {17, 39}, {22, 26}, {27, 37}, {32, 28}, {37, 38}, {42, 33}, {44, 47}});
  c.colour(255, 140, 0);
  c.poly({{13, 47}, {17, 38}, {21, 42}, {25, 33}, {29, 42}, {34, 36}, {39, 47}});
  c.colour(255, 230, 60);
  c.poly({{19, 47}, {22, 41}, {25, 44}, {28, 39}, {32, 47}});
}

// The smoke spreading out and thinning, embers under it.
void draw_smoke2(Canvas &c) {
  smoke(c, {{12, 18, 9}, {25, 12, 11}, {38, 17, 9}, {18, 30, 10}, {33, 30, 10}, {25, 38, 9}, {8, 34, 6}, {43, 33, 6}},
        115, 165);
  Dice d{17};
  for (int i = 0; i < 12; i++) {
    c.colour(255, 100 + d.next(120), 0);
    c.rect(10 + d.next(30), 42 + d.next(6), 2, 1);
  }
}

// The mushroom cloud: cap, stem, skirt at the foot. grown gives the taller,
// wider cloud of the second picture.
void draw_mushroom(Canvas &c, bool grown) {
  int cap_y = grown ? 13 : 16, cap_rx = grown ? 22 : 18, cap_ry = grown ? 11 : 10;
  int stem_w = grown ? 10 : 8;
  // Dust skirt at the foot.
  c.colour(120, 90, 60);
  c.blob(25, 45, grown ? 22 : 17, 4);
  c.colour(160, 120, 80);
  c.blob(25, 44, grown ? 16 : 12, 3);
  // Stem, glowing inside.
  c.colour(130, 100, 80);
  c.poly({{25 - stem_w / 2 - 3, 46}, {25 - stem_w / 2, cap_y + 4}, {25 + stem_w / 2, cap_y + 4},
          {25 + stem_w / 2 + 3, 46}});
  c.colour(230, 120, 30);
  c.rect(25 - stem_w / 4, cap_y + 6, stem_w / 2, 46 - cap_y - 8);
  c.colour(255, 200, 80);
  c.rect(25 - 1, cap_y + 8, 2, 46 - cap_y - 14);
  // Condensation ring round the stem of the grown cloud.
  if (grown) {
    c.colour(225, 225, 230);
    c.blob(25, 31, 12, 3);
    c.colour(130, 100, 80);
    c.blob(25, 31, 6, 1);
  }
  // Cap: dark rim, fiery underside, billowing top.
  c.colour(110, 70, 50);
  c.blob(25, cap_y + 2, cap_rx, cap_ry);
  c.colour(210, 90, 20);
  c.blob(25, cap_y + 4, cap_rx - 4, cap_ry - 4);
  c.colour(160, 110, 80);
  for (int i = -2; i <= 2; i++) c.blob(25 + i * cap_rx / 3, cap_y - 2 - (2 - std::abs(i)) * 2, cap_rx / 3 + 1, cap_ry / 2 + 1);
  c.colour(200, 160, 120);
  for (int i = -1; i <= 1; i++) c.blob(25 + i * cap_rx / 3 - 1, cap_y - 5 - (1 - std::abs(i)) * 2, cap_rx / 5, cap_ry / 3);
  c.colour(255, 220, 120);
  c.blob(25, cap_y + 4, cap_rx / 3, 2);
}

// The FIRE button face: red plate, a missile in flight, the word FIRE.
void draw_fire(Canvas &c, Font *font) {
  for (int y = 0; y < kFireHeight; y++) {
    int shade = 225 - (y * 110) / kFireHeight;
    c.colour(shade, shade / 8, 0);
    c.rect(0, y, kFireWidth, 1);
  }
  c.colour(255, 140, 120);
  c.rect(2, 2, kFireWidth - 4, 1);
  gr_set_line_width(c.g, 2);
  gr_bevel(c.g, 0, 0, kFireWidth, kFireHeight, colour_rgb(255, 110, 90), colour_rgb(90, 0, 0));
  gr_set_line_width(c.g, 1);
  // Missile flying up and right, fins at its tail, flame behind it.
  c.colour(255, 150, 0);
  c.poly({{15, 35}, {23, 43}, {6, 52}});
  c.colour(255, 240, 120);
  c.poly({{16, 39}, {19, 42}, {10, 48}});
  c.colour(70, 70, 85);
  c.poly({{16, 36}, {9, 33}, {23, 29}});
  c.poly({{22, 42}, {25, 49}, {29, 35}});
  c.colour(50, 50, 60);
  c.poly({{15, 36}, {40, 11}, {47, 18}, {22, 43}});
  c.colour(235, 235, 240);
  c.poly({{16, 36}, {40, 12}, {46, 18}, {22, 42}});
  c.colour(180, 180, 190);
  c.poly({{19, 39}, {43, 15}, {46, 18}, {22, 42}});
  c.colour(210, 0, 0);
  c.poly({{39, 11}, {51, 6}, {47, 19}});
  // The word, with a dark shadow and a light edge.
  gr_set_font(c.g, font);
  const int tx = 56, tw = kFireWidth - tx - 6;
  c.colour(60, 0, 0);
  gr_text_in_rect(c.g, tx + 3, 3, tw, kFireHeight, TEXT_CENTRE | TEXT_MIDDLE, "FIRE", 4);
  c.colour(255, 255, 200);
  gr_text_in_rect(c.g, tx - 1, -1, tw, kFireHeight, TEXT_CENTRE | TEXT_MIDDLE, "FIRE", 4);
  c.colour(255, 210, 0);
  gr_text_in_rect(c.g, tx, 0, tw, kFireHeight, TEXT_CENTRE | TEXT_MIDDLE, "FIRE", 4);
}

// ---------------------------------------------------------------------------
// GIF output

// Number of distinct colours of a 32-bit image (transparent pixels count once).
int distinct_colours(const Image *image) {
  std::vector<Colour> seen;
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++) {
      Colour p = image->rows32[y][x];
      if (colour_t(p) >= 128) p = kClear;
      bool found = false;
      for (Colour s : seen)
        if (s == p) {
          found = true;
          break;
        }
      if (!found) seen.push_back(p);
      if (seen.size() > 256) return int(seen.size());
    }
  return int(seen.size());
}

// Writes the picture as a GIF89a with a global table and, when it has
// transparent pixels, a graphic control extension naming their index.
bool write_picture(const std::string &path, const Image *picture) {
  if (distinct_colours(picture) > 256) {
    std::fprintf(stderr, "krmkpictures: %s has more than 256 colours\n", path.c_str());
    return false;
  }
  Image *indexed = image_to_8bit(picture);
  if (!indexed) return false;
  int depth = 2;
  while ((1 << depth) < indexed->palette_count) depth++;
  int transparent = -1;
  for (int i = 0; i < indexed->palette_count; i++)
    if (colour_t(indexed->palette[i]) >= 128) transparent = i;

  GifFile *gif = gif_new();
  std::memcpy(gif->signature, "GIF89a", 7);
  GifScreen *s = gif->screen;
  s->width = indexed->width;
  s->height = indexed->height;
  s->has_cmap = 1;
  s->color_res = 8;
  s->cmap_depth = depth;
  s->bgcolour = transparent >= 0 ? transparent : 0;
  s->cmap->length = indexed->palette_count;
  s->cmap->colours = static_cast<Colour *>(mem_alloc_zero(int64_t(indexed->palette_count) * int64_t(sizeof(Colour))));
  for (int i = 0; i < indexed->palette_count; i++) s->cmap->colours[i] = indexed->palette[i] & ~Colour(0xFF);
  if (transparent >= 0) {
    GifBlock *b = gif_block_new();
    b->intro = '!';
    b->extension = gif_extension_new();
    b->extension->label = 0xF9;
    const uint8_t gce[4] = {1, 0, 0, uint8_t(transparent)};
    gif_extension_add(b->extension, gce, 4);
    gif_add_block(gif, b);
  }
  GifBlock *b = gif_block_new();
  b->intro = ',';
  GifImage *gi = gif_image_new();
  gi->width = indexed->width;
  gi->height = indexed->height;
  gi->rows = static_cast<uint8_t **>(mem_alloc_zero(int64_t(gi->height) * int64_t(sizeof(uint8_t *))));
  for (int y = 0; y < gi->height; y++) {
    gi->rows[y] = static_cast<uint8_t *>(mem_alloc(gi->width));
    std::memcpy(gi->rows[y], indexed->rows8[y], size_t(gi->width));
  }
  b->image = gi;
  gif_add_block(gif, b);
  int ok = gif_write_file(path.c_str(), gif);
  gif_free(gif);
  image_free(indexed);
  if (!ok) std::fprintf(stderr, "krmkpictures: cannot write %s\n", path.c_str());
  return ok != 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: krmkpictures OUTDIR\n");
    return 2;
  }
  std::string dir = argv[1];
  // Host fonts need no display; the headless host keeps the build off the screen.
  host_start_backend(HOST_BACKEND_HEADLESS);
  App *app = app_new(1, argv);
  Font *big = app ? font_new(app, "ARIAL", FONT_BOLD, 44) : nullptr;
  Font *label = app ? font_new(app, "ARIAL", FONT_BOLD, 40) : nullptr;
  if (!big || !label) {
    std::fprintf(stderr, "krmkpictures: no ARIAL font\n");
    return 1;
  }

  struct Job {
    const char *name;
    int w, h;
    void (*draw)(Canvas &, Font *);
  };
  const Job jobs[] = {
      {"mush.gif", kCell, kCell, [](Canvas &c, Font *) { draw_mushroom(c, false); }},
      {"mush2.gif", kCell, kCell, [](Canvas &c, Font *) { draw_mushroom(c, true); }},
      {"city.gif", kCell, kCell, [](Canvas &c, Font *) { draw_city(c); }},
      {"dcity.gif", kCell, kCell, [](Canvas &c, Font *) { draw_dcity(c); }},
      {"grass.gif", kCell, kCell, [](Canvas &c, Font *) { draw_grass(c); }},
      {"ques.gif", kCell, kCell, draw_ques},
      {"cross1.gif", kCell, kCell, [](Canvas &c, Font *) { draw_cross1(c); }},
      {"crater.gif", kCell, kCell, [](Canvas &c, Font *) { draw_crater(c); }},
      {"blast.gif", kCell, kCell, [](Canvas &c, Font *) { draw_blast(c); }},
      {"smoke1.gif", kCell, kCell, [](Canvas &c, Font *) { draw_smoke1(c); }},
      {"smoke2.gif", kCell, kCell, [](Canvas &c, Font *) { draw_smoke2(c); }},
      {"fire.gif", kFireWidth, kFireHeight, nullptr},
  };
  int failures = 0;
  for (const Job &job : jobs) {
    Canvas c(job.w, job.h);
    if (job.draw)
      job.draw(c, big);
    else
      draw_fire(c, label);
    if (!write_picture(dir + "/" + job.name, c.image)) failures++;
  }
  font_release(big);
  font_release(label);
  app_del(app);
  return failures ? 1 : 0;
}
