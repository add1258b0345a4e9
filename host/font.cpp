// Fonts: matched by fontconfig, drawn by FreeType, one cached glyph per
// Latin-1 code.
#include "host_private.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <pthread.h>
#include <thread>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_ADVANCES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace hostimpl {

namespace {

constexpr int kMaxHeight = 1000;
// Hinting and emboldening shift the scaled advances of a face's codes alike,
// to within one pixel (every face of a Debian system, 1 to 120 pixels), so
// the widest code as drawn is among those whose scaled advance lies within
// this many pixels of the widest.
constexpr int kHintSlack = 2;

struct glyph {
  bool measured = false;  // advance known
  bool loaded = false;    // rendered
  int advance = 0;
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<uint8_t> coverage;  // w * h, 0..255
};

// One open face per font file, whatever the sizes made of it: opening
// reads and checks the file's tables each time.
struct shared_face {
  FT_Face face = nullptr;
  std::string file;
  ~shared_face() {
    if (face) FT_Done_Face(face);
  }
};

// A font: its own size of a shared face, made active before each use.
struct font_obj {
  std::shared_ptr<shared_face> shared;
  FT_Face face = nullptr;
  FT_Size size = nullptr;
  int height = 0, ascent = 0, descent = 0, max_w = 0, ave_w = 0;
  bool embolden = false;
  bool sheared = false;  // italic asked for, upright face
  glyph glyphs[256];
  ~font_obj() {
    if (size) FT_Done_Size(size);
  }
};

// Makes the font's size and slant the face's current ones.
void activate(font_obj& f) {
  FT_Activate_Size(f.size);
  // No italic face: slant the upright one.
  FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};
  FT_Set_Transform(f.face, f.sheared ? &shear : nullptr, nullptr);
}

// FreeType's library of the thread's font maker (below); null when it
// cannot start.
FT_Library library();

table<font_obj, K_FONT>& fonts() {
  static table<font_obj, K_FONT> t;
  return t;
}

// Loads the glyph's outline (hinted, emboldened when the face needs it) into
// the face's slot and records its advance; false when it has none.
bool load_outline(font_obj& f, glyph& g, unsigned code) {
  g.measured = true;
  activate(f);
  FT_UInt index = FT_Get_Char_Index(f.face, code & 0xFF);
  if (FT_Load_Glyph(f.face, index, FT_LOAD_DEFAULT) != 0) return false;
  FT_GlyphSlot slot = f.face->glyph;
  if (f.embolden) FT_GlyphSlot_Embolden(slot);
  g.advance = int((slot->advance.x + 32) >> 6);
  return true;
}

// The advance of a code, without rendering its glyph.
int advance_of(font_obj& f, unsigned code) {
  glyph& g = f.glyphs[code & 0xFF];
  if (!g.measured) load_outline(f, g, code);
  return g.advance;
}

// The glyph of a code, rendered on first use.
const glyph& glyph_of(font_obj& f, unsigned code) {
  glyph& g = f.glyphs[code & 0xFF];
  if (g.loaded) return g;
  g.loaded = true;
  if (!load_outline(f, g, code)) return g;
  FT_GlyphSlot slot = f.face->glyph;
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return g;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.w = int(bm.width);
  g.h = int(bm.rows);
  g.coverage.assign(size_t(g.w) * size_t(g.h), 0);
  for (int y = 0; y < g.h; y++) {
    const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
    for (int x = 0; x < g.w; x++) {
      uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_GRAY ? src[x] : ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
      g.coverage[size_t(y) * size_t(g.w) + size_t(x)] = v;
    }
  }
  return g;
}

// A font as host_font_create is asked for it.
struct font_request {
  std::string face;
  int height = 0, weight = 0;
  bool italic = false;
  bool operator==(const font_request&) const = default;
};

// A font the helper made ahead, with the configuration it was matched in.
struct prepared_font {
  font_request asked;
  FcConfig* config = nullptr;
  std::unique_ptr<font_obj> font;  // null when it could not be made
};

// One helper thread: it makes its share of the fonts asked for ahead in
// steps (the configuration, then each font), each holding `step`.
struct helper {
  std::thread thread;
  std::mutex step;
  std::vector<prepared_font> made;  // its own until it is joined
};

// The helpers that load fontconfig's configuration while the backend
// starts, then make the fonts asked for ahead, two faces at a time. Only
// they use fontconfig and FreeType while they run: they are joined before
// those are next used here, before a program is started, and at exit. A
// fork waits for the steps under way, so that the child finds both
// libraries between two calls, and the child, which has no helpers, makes
// what is left itself.
struct warm_up {
  static constexpr int kHelpers = 2;
  bool started = false;
  helper helpers[kHelpers];
  std::vector<font_request> asked;  // until the helpers start
  std::vector<void (*)()> after;    // to run once they have ended
  bool running() const {
    for (const helper& h : helpers)
      if (h.thread.joinable()) return true;
    return false;
  }
  void run_after() {
    std::vector<void (*)()> run;
    run.swap(after);
    for (void (*fn)() : run) fn();
  }
  void join() {
    for (helper& h : helpers)
      if (h.thread.joinable()) h.thread.join();
    run_after();
  }
  // In a child made by fork: the helpers are not there.
  void forget() {
    for (helper& h : helpers)
      if (h.thread.joinable()) new (&h.thread) std::thread();  // no thread to join or detach
    run_after();
  }
  ~warm_up() { join(); }
};

warm_up& warming() {
  static warm_up w;
  return w;
}

bool fontconfig_loaded = false;
bool fonts_exit_set = false;  // fonts_at_exit gives fontconfig back
bool fontconfig_shared = false;  // another library uses it too: kept at exit

void fontconfig_fini() {
  if (!fontconfig_shared) FcFini();
}

// Finds the face with fontconfig and opens it with FreeType.
bool fontconfig_ready() {
  static bool ready = [] {
    if (!FcInit()) return false;
    fontconfig_loaded = true;
    // Gives fontconfig's caches back at exit, so leak checkers see only ours.
    if (!fonts_exit_set) std::atexit(fontconfig_fini);
    return true;
  }();
  return ready;
}

// The open face of a file, opened when no font uses it yet; null when
// FreeType cannot open it.
using open_faces = std::map<std::pair<std::string, int>, std::weak_ptr<shared_face>>;
open_faces& faces_open();

std::shared_ptr<shared_face> face_of(const char* file, int index) {
  std::weak_ptr<shared_face>& slot = faces_open()[{file, index}];
  if (std::shared_ptr<shared_face> s = slot.lock()) return s;
  auto s = std::make_shared<shared_face>();
  if (FT_New_Face(library(), file, index, &s->face) != 0) {
    s->face = nullptr;
    return nullptr;
  }
  s->file = file;
  slot = s;
  return s;
}

// The pattern fontconfig matches for a font: what was asked, with the
// configuration's rules and the defaults applied; null when out of memory.
FcPattern* pattern_for(const char* face, int height, int weight, bool italic) {
  FcPattern* pat = FcPatternCreate();
  if (!pat) return nullptr;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
  FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddDouble(pat, FC_PIXEL_SIZE, double(height));
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  return pat;
}

// A pattern made by pattern_for without its size; null when out of memory.
FcPattern* without_size(FcPattern* pat) {
  FcPattern* p = FcPatternDuplicate(pat);
  if (!p) return nullptr;
  FcPatternDel(p, FC_PIXEL_SIZE);
  FcPatternDel(p, FC_SIZE);
  return p;
}

// Whether no font of the configuration has a size of its own (a bitmap
// strike, or the design size of an optical-size face) and all of them are
// scalable: then the size in a pattern ranks no font above another.
bool fonts_without_sizes() {
  FcPattern* all = FcPatternCreate();
  FcObjectSet* what = FcObjectSetBuild(FC_SIZE, FC_PIXEL_SIZE, FC_SCALABLE, static_cast<char*>(nullptr));
  FcFontSet* found = all && what ? FcFontList(nullptr, all, what) : nullptr;
  bool none = found != nullptr;
  for (int i = 0; found && i < found->nfont && none; i++) {
    FcValue v;
    FcBool scalable = FcFalse;
    if (FcPatternGet(found->fonts[i], FC_SIZE, 0, &v) == FcResultMatch ||
        FcPatternGet(found->fonts[i], FC_PIXEL_SIZE, 0, &v) == FcResultMatch ||
        FcPatternGetBool(found->fonts[i], FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
      none = false;
  }
  if (found) FcFontSetDestroy(found);
  if (what) FcObjectSetDestroy(what);
  if (all) FcPatternDestroy(all);
  return none;
}

// What fontconfig chose for a font: a face of a file, and how to draw it.
struct face_choice {
  std::string file;
  int index = 0;
  int slant = FC_SLANT_ROMAN;
  bool embolden = false;
};

// The face fontconfig matches for a pattern made by pattern_for.
bool match_face(FcPattern* pat, face_choice& out, bool* scalable) {
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcBool embolden = FcFalse, outline = FcFalse;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (ok) out.file = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
  FcPatternGetInteger(match, FC_SLANT, 0, &out.slant);
  FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
  out.embolden = embolden;
  *scalable = FcPatternGetBool(match, FC_SCALABLE, 0, &outline) == FcResultMatch && outline;
  FcPatternDestroy(match);
  return ok;
}

// Faces matched so far, each with its pattern less the size. Matching ranks
// every font of the configuration, and the game makes a dozen sizes of each
// face: when no font has a size of its own, the size ranks no font above
// another, so a pattern that differs from an earlier one in its size alone
// finds the same scalable face. The configuration's rules may still choose
// by size (bold serif from 24 points, say): they have made the pattern.
// At most this many are kept: a program of many faces and styles compares
// each new font with every one kept.
constexpr size_t kKeptChoices = 32;

struct choices {
  FcConfig* config = nullptr;  // the configuration they were made with
  bool sizes_checked = false, sizes_matter = true;
  std::vector<std::pair<FcPattern*, face_choice>> found;
  void clear() {
    for (auto& [pat, choice] : found) FcPatternDestroy(pat);
    found.clear();
    sizes_checked = false;
    sizes_matter = true;
  }
  ~choices() { clear(); }
};

// What makes fonts on one thread: FreeType's library, the faces open in
// it, and the faces fontconfig chose. A FreeType library and its objects
// are used by one thread at a time, so each helper makes its fonts with a
// maker of its own and the program's thread with the first one; once the
// helpers have ended, their fonts are used here like any other.
struct font_maker {
  bool tried = false;
  FT_Library lib = nullptr;  // never given back: the faces of its fonts live on
  open_faces faces;
  choices chosen;
};

font_maker& program_maker() {
  static font_maker m;
  return m;
}

font_maker& helper_maker(int i) {
  static font_maker m[warm_up::kHelpers];
  return m[i];
}

thread_local font_maker* threads_maker = nullptr;

font_maker& maker() { return threads_maker ? *threads_maker : program_maker(); }

FT_Library library() {
  font_maker& m = maker();
  if (!m.tried) {
    m.tried = true;
    if (FT_Init_FreeType(&m.lib) != 0) m.lib = nullptr;
  }
  return m.lib;
}

open_faces& faces_open() { return maker().faces; }
choices& chosen() { return maker().chosen; }

// The face for a font: the one an earlier font found with the same pattern
// but for its size, else a match of its own.
bool choose_face(const char* face, int height, int weight, bool italic, face_choice& out) {
  choices& c = chosen();
  if (FcConfig* now = FcConfigGetCurrent(); now != c.config) {
    c.clear();
    c.config = now;
  }
  FcPattern* pat = pattern_for(face, height, weight, italic);
  FcPattern* key = pat ? without_size(pat) : nullptr;
  bool ok = false;
  if (key) {
    for (const auto& [seen, choice] : c.found)
      if (FcPatternEqual(seen, key)) {
        out = choice;
        ok = true;
        break;
      }
  }
  if (!ok && pat) {
    bool scalable = false;
    ok = match_face(pat, out, &scalable);
    if (ok && scalable && key && !c.sizes_checked) {
      c.sizes_checked = true;
      c.sizes_matter = !fonts_without_sizes();
    }
    if (ok && scalable && key && !c.sizes_matter && c.found.size() < kKeptChoices) {
      c.found.emplace_back(key, out);
      key = nullptr;
    }
  }
  if (key) FcPatternDestroy(key);
  if (pat) FcPatternDestroy(pat);
  return ok;
}

bool open_face(font_obj& f, const char* face, int height, int weight, bool italic) {
  if (!fontconfig_ready() || !library()) return false;
  face_choice choice;
  if (!choose_face(face, height, weight, italic, choice)) return false;
  f.shared = face_of(choice.file.c_str(), choice.index);
  if (!f.shared) return false;
  f.face = f.shared->face;
  if (FT_New_Size(f.face, &f.size) != 0) {
    f.size = nullptr;
    return false;
  }
  f.embolden = choice.embolden;
  f.sheared = italic && choice.slant == FC_SLANT_ROMAN;
  activate(f);
  return true;
}

// Sizes the face so that ascent + descent is exactly `height` pixels.
bool size_face(font_obj& f, int height) {
  FT_Face face = f.face;
  f.height = height;
  if (!FT_IS_SCALABLE(face)) {
    if (face->num_fixed_sizes < 1) return false;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; i++)
      if (std::abs(face->available_sizes[i].height - height) < std::abs(face->available_sizes[best].height - height))
        best = i;
    if (FT_Select_Size(face, best) != 0) return false;
    f.ascent = std::clamp(int(face->size->metrics.ascender >> 6), 0, height);
    f.descent = height - f.ascent;
    return true;
  }
  long asc = face->ascender, desc = -face->descender;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    asc = os2->usWinAscent;
    desc = os2->usWinDescent;
  }
  if (asc + desc <= 0) {
    asc = face->units_per_EM;
    desc = 0;
  }
  double ppem = double(height) * face->units_per_EM / double(asc + desc);
  if (FT_Set_Char_Size(face, 0, FT_F26Dot6(ppem * 64 + 0.5), 72, 72) != 0) return false;
  f.ascent = int((asc * height * 2 + (asc + desc)) / (2 * (asc + desc)));
  f.descent = height - f.ascent;
  return true;
}

bool is_latin1_char(unsigned c) { return c >= 32 && c < 256 && (c < 127 || c >= 160); }

// The widest advance among the Latin-1 characters, as drawn. The face's
// advance table, scaled, ranks the codes without loading any outline; only
// the few near the top are loaded and hinted for the exact figure.
int widest_advance(font_obj& f) {
  activate(f);
  FT_Face face = f.face;
  int scaled[256] = {};
  int top = INT_MIN;
  bool ranked = FT_IS_SCALABLE(face);
  for (unsigned c = 32; ranked && c < 256; c++) {
    if (!is_latin1_char(c)) continue;
    FT_Fixed units = 0;
    if (FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &units) != 0) ranked = false;
    scaled[c] = int((FT_MulFix(units, face->size->metrics.x_scale) + 32) >> 6);
    top = std::max(top, scaled[c]);
  }
  int widest = 0;
  for (unsigned c = 32; c < 256; c++) {
    if (!is_latin1_char(c) || (ranked && scaled[c] < top - kHintSlack)) continue;
    glyph& g = f.glyphs[c];
    if (!g.measured && !load_outline(f, g, c) && ranked) {
      // A code that ranks near the top but does not load: measure them all.
      ranked = false;
      c = 31;
      widest = 0;
      continue;
    }
    widest = std::max(widest, g.advance);
  }
  return widest;
}

font_obj* font_of(host_font h) { return fonts().get(raw(h)); }

// A font made and measured; null when nothing can be loaded for it.
std::unique_ptr<font_obj> make_font(const font_request& r) {
  auto f = std::make_unique<font_obj>();
  if (!open_face(*f, r.face.c_str(), r.height, r.weight, r.italic) || !size_face(*f, r.height)) return nullptr;
  f->max_w = widest_advance(*f);
  f->ave_w = advance_of(*f, 'x');
  return f;
}

// The font the helper made for the request, if it made one and the
// configuration it was matched in is still the current one.
std::unique_ptr<font_obj> take_prepared(const font_request& r) {
  for (helper& h : warming().helpers) {
    auto it = std::find_if(h.made.begin(), h.made.end(), [&](const prepared_font& p) { return p.asked == r; });
    if (it == h.made.end()) continue;
    std::unique_ptr<font_obj> f;
    if (it->config == FcConfigGetCurrent()) f = std::move(it->font);
    h.made.erase(it);
    return f;
  }
  return nullptr;
}

// At exit the helpers end before anything they use is taken down; then
// fontconfig gives its caches back.
void fonts_at_exit() {
  warming().join();
  program_maker().chosen.clear();
  for (int i = 0; i < warm_up::kHelpers; i++) helper_maker(i).chosen.clear();
  if (fontconfig_loaded) fontconfig_fini();
}

// A helper's work: the configuration (which only the first loads; the
// other waits for it), then its fonts.
void make_ahead(helper& h, font_maker& m, std::vector<font_request> asked) {
  threads_maker = &m;
  {
    std::lock_guard<std::mutex> one(h.step);
    if (!fontconfig_ready() || !library()) return;
  }
  if (&m == &helper_maker(0)) time_note("phase fonts-configured");
  for (const font_request& r : asked) {
    std::lock_guard<std::mutex> one(h.step);
    h.made.push_back({r, FcConfigGetCurrent(), make_font(r)});
  }
  if (!asked.empty()) time_note("phase fonts-made");
}

constexpr const char* kStockFace = "Liberation Sans";
constexpr int kStockHeight = 16;
bool stock_font_made = false;

}  // namespace

void fonts_warm_up() {
  warm_up& w = warming();
  if (w.started) return;
  // Every device starts with the stock font.
  if (!stock_font_made) host_font_prepare(kStockFace, kStockHeight, HOST_WEIGHT_NORMAL, 0);
  w.started = true;
  // Each face's sizes go to one helper, which opens the face once; the
  // faces go to the helpers in turn.
  std::vector<font_request> share[warm_up::kHelpers];
  std::vector<std::string> faces;
  for (font_request& r : w.asked) {
    auto seen = std::find(faces.begin(), faces.end(), r.face);
    size_t n = size_t(seen - faces.begin());
    if (seen == faces.end()) faces.push_back(r.face);
    share[n % warm_up::kHelpers].push_back(std::move(r));
  }
  w.asked.clear();
  // What the helpers keep in static storage is made here, before the exit
  // handler, so that at exit the handler runs first.
  program_maker();
  helper_maker(0);
  time_probe_on();  // reads the environment here, not on a helper
  std::atexit(fonts_at_exit);
  fonts_exit_set = true;
  for (int i = 0; i < warm_up::kHelpers; i++) {
    // The first one starts even with no font to make: fontconfig loads
    // ahead all the same, and is given back at exit.
    if (i > 0 && share[i].empty()) continue;
    try {
      w.helpers[i].thread = std::thread(make_ahead, std::ref(w.helpers[i]), std::ref(helper_maker(i)), std::move(share[i]));
    } catch (const std::system_error&) {
      // No thread: those fonts are made when they are first asked for.
      break;
    }
  }
  if (!w.running()) return;
  // A child made by fork has no helper threads, only the locks they held:
  // the fork waits for the steps under way. The address sanitizer's
  // allocator is not safe to fork while another thread allocates: there it
  // waits for the helpers to end.
  pthread_atfork(
      [] {
#ifdef __SANITIZE_ADDRESS__
        warming().join();
#endif
        for (helper& h : warming().helpers) h.step.lock();
      },
      [] {
        for (helper& h : warming().helpers) h.step.unlock();
      },
      [] {
        for (helper& h : warming().helpers) h.step.unlock();
        warming().forget();
      });
}

void fonts_warm_up_done() { warming().join(); }

void after_fonts_warm_up(void (*fn)()) {
  warm_up& w = warming();
  if (w.running())
    w.after.push_back(fn);
  else
    fn();
}

bool fonts_warm_up_started() { return warming().started; }

void fonts_share_fontconfig() { fontconfig_shared = true; }

int fonts_prepared_left() {
  warm_up& w = warming();
  w.join();
  int left = 0;
  for (const helper& h : w.helpers)
    left += int(std::count_if(h.made.begin(), h.made.end(), [](const prepared_font& p) { return p.font != nullptr; }));
  return left;
}

std::string font_file(host_font h) {
  font_obj* f = font_of(h);
  return f && f->shared ? f->shared->file : std::string();
}

std::string font_file_matched(const char* face, int height, int weight, bool italic) {
  warming().join();
  if (!face || !fontconfig_ready()) return {};
  FcPattern* pat = pattern_for(face, height, weight, italic);
  if (!pat) return {};
  face_choice choice;
  bool scalable = false;
  bool ok = match_face(pat, choice, &scalable);
  FcPatternDestroy(pat);
  return ok ? choice.file : std::string();
}

}  // namespace hostimpl

using namespace hostimpl;

host_font host_font_create(const char* face, int height, int weight, int italic) {
  if (!face || height < 1 || height > kMaxHeight) return host_font{};
  if (warming().running()) {
    warming().join();
    time_note("phase fonts-joined");
  }
  font_request r{face, height, weight, italic != 0};
  std::unique_ptr<font_obj> f = take_prepared(r);
  if (!f) f = make_font(r);
  if (!f) return host_font{};
  return host_font{fonts().add(std::move(f))};
}

void host_font_prepare(const char* face, int height, int weight, int italic) {
  warm_up& w = warming();
  if (w.started || !face || height < 1 || height > kMaxHeight) return;
  font_request r{face, height, weight, italic != 0};
  if (std::find(w.asked.begin(), w.asked.end(), r) == w.asked.end()) w.asked.push_back(std::move(r));
}

host_font host_stock_default_font() {
  static host_font stock = [] {
    stock_font_made = true;
    return host_font_create(kStockFace, kStockHeight, HOST_WEIGHT_NORMAL, 0);
  }();
  return stock;
}

int host_font_delete(host_font f) {
  if (f == host_stock_default_font()) return 1;
  return fonts().remove(raw(f)) ? 1 : 0;
}

host_font host_select_font(host_device dh, host_font f) {
  device* d = dev(dh);
  if (!d || !font_of(f)) return host_font{};
  host_font old = d->font;
  d->font = f;
  return font_of(old) ? old : host_font{};
}

int host_font_get_metrics(host_font h, host_font_metrics* out) {
  font_obj* f = font_of(h);
  if (!f || !out) return 0;
  out->height = f->height;
  out->ascent = f->ascent;
  out->descent = f->descent;
  out->max_char_width = f->max_w;
  out->ave_char_width = f->ave_w;
  return 1;
}

int host_text_extent(host_font h, const char* text, int length, int* width, int* height) {
  font_obj* f = font_of(h);
  if (!f || !text) return 0;
  size_t n = length < 0 ? std::strlen(text) : size_t(length);
  int64_t w = 0;
  for (size_t i = 0; i < n; i++) w += advance_of(*f, uint8_t(text[i]));
  if (width) *width = int(std::min<int64_t>(w, INT32_MAX));
  if (height) *height = f->height;
  return 1;
}

int host_text_out(host_device dh, int x, int y, const char* text, int length) {
  device* d = dev(dh);
  if (!d || !text) return 0;
  font_obj* f = font_of(d->font);
  if (!f) f = font_of(host_stock_default_font());
  picture* p = target(*d);
  if (!f || !p) return f ? 1 : 0;
  size_t n = length < 0 ? std::strlen(text) : size_t(length);
  host_colour c = resolve(*d, d->text);
  int mono = mono_of(c);
  const std::vector<host_rect> clips = clip_rects(*d);
  int64_t pen = x;
  int64_t baseline = int64_t(y) + f->ascent;
  for (size_t i = 0; i < n; i++) {
    const glyph& g = glyph_of(*f, uint8_t(text[i]));
    int64_t gx = pen + g.left, gy = baseline - g.top;
    pen += g.advance;
    if (g.w == 0 || gx < INT32_MIN / 2 || gx > INT32_MAX / 2 || gy < INT32_MIN / 2 || gy > INT32_MAX / 2)
      continue;
    host_rect box{int32_t(gx), int32_t(gy), g.w, g.h};
    for (const host_rect& cr : clips) {
      host_rect q = rect_intersect(box, cr);
      touch(*d, q);
      for (int yy = q.y; yy < q.y + q.h; yy++) {
        const uint8_t* cov = g.coverage.data() + size_t(yy - box.y) * size_t(g.w) + size_t(q.x - box.x);
        if (p->bits == 32) {
          uint32_t* dst = p->row32(yy) + q.x;
          for (int i2 = 0; i2 < q.w; i2++) {
            unsigned a = cov[i2];
            if (a == 0) continue;
            if (a == 255) {
              dst[i2] = c;
              continue;
            }
            uint32_t dv = dst[i2];
            uint32_t out = 0;
            for (int sh = 0; sh <= 16; sh += 8) {
              int dc = int((dv >> sh) & 0xFF), cc = int((c >> sh) & 0xFF);
              int delta = (cc - dc) * int(a);
              out |= uint32_t(dc + (delta + (delta >= 0 ? 127 : -127)) / 255) << sh;
            }
            dst[i2] = out;
          }
        } else {
          uint8_t* row = p->row(yy);
          for (int i2 = 0; i2 < q.w; i2++)
            if (cov[i2] >= 128) put_bit(row, q.x + i2, mono);
        }
      }
    }
  }
  return 1;
}
