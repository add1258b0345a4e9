// Fonts: cell height, metrics, extent, and text drawn on colour and one-bit pictures.
#include "portable.h"
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <signal.h>
#ifdef __linux__
#include <sys/wait.h>
#endif
#include <unistd.h>

#include "host_fixture.h"
#include "host_private.h"

namespace {

struct ask {
  const char* face;
  int weight;
  int italic;
};

// Makes current the system's configuration with one rule more: Liberation
// Sans from 30 pixels up becomes DejaVu Serif.
bool use_configuration_with_a_size_rule() {
  const char* rule = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="pattern">
    <test name="family"><string>Liberation Sans</string></test>
    <test name="pixelsize" compare="more_eq"><double>30</double></test>
    <edit name="family" mode="prepend" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
</fontconfig>)";
  FcConfig* sized = FcInitLoadConfigAndFonts();
  bool ok = sized && FcConfigParseAndLoadFromMemory(sized, reinterpret_cast<const FcChar8*>(rule), FcTrue) &&
            FcConfigSetCurrent(sized);
  if (sized) FcConfigDestroy(sized);
  return ok;
}

}  // namespace

TEST(Fonts, TheCellHeightIsTheHeightAskedFor) {
  const ask asks[] = {{"ARIAL", HOST_WEIGHT_BOLD, 0}, {"SERIF", HOST_WEIGHT_BOLD, 0},
                      {"SERIF", HOST_WEIGHT_NORMAL, 1}, {"unifont", HOST_WEIGHT_NORMAL, 0},
                      {"helvetica", HOST_WEIGHT_BOLD, 0}};
  for (const ask& a : asks) {
    for (int h : {8, 11, 16, 24, 37, 72}) {
      host_font f = host_font_create(a.face, h, a.weight, a.italic);
      ASSERT_NE(f, host_font{}) << a.face << " " << h;
      host_font_metrics m{};
      ASSERT_EQ(host_font_get_metrics(f, &m), 1);
      EXPECT_EQ(m.height, h) << a.face;
      EXPECT_EQ(m.ascent + m.descent, h) << a.face;
      EXPECT_GT(m.ascent, m.descent) << a.face << " " << h;
      EXPECT_GT(m.max_char_width, 0);
      EXPECT_GE(m.max_char_width, m.ave_char_width);
      int w = 0, th = 0;
      host_text_extent(f, "Mg", 2, &w, &th);
      EXPECT_EQ(th, h);
      host_font_delete(f);
    }
  }
}

// The widest advance is found without measuring every character; it must
// still be the advance of the widest Latin-1 character as drawn.
TEST(Fonts, TheWidestAdvanceIsTheWidestCharacter) {
  const ask asks[] = {{"ARIAL", HOST_WEIGHT_BOLD, 0}, {"SERIF", HOST_WEIGHT_NORMAL, 1},
                      {"Liberation Mono", HOST_WEIGHT_BOLD, 1}, {"DejaVu Sans", HOST_WEIGHT_NORMAL, 0},
                      {"Liberation Serif", 900, 0}};
  for (const ask& a : asks) {
    for (int h = 5; h <= 80; h += 3) {
      host_font f = host_font_create(a.face, h, a.weight, a.italic);
      ASSERT_NE(f, host_font{}) << a.face << " " << h;
      host_font_metrics m{};
      ASSERT_EQ(host_font_get_metrics(f, &m), 1);
      int widest = 0, x = 0;
      for (int c = 32; c < 256; c++) {
        if (c >= 127 && c < 160) continue;
        char ch = char(c);
        int w = 0;
        ASSERT_EQ(host_text_extent(f, &ch, 1, &w, nullptr), 1);
        widest = std::max(widest, w);
        if (c == 'x') x = w;
      }
      EXPECT_EQ(m.max_char_width, widest) << a.face << " " << h << " weight " << a.weight << " italic " << a.italic;
      EXPECT_EQ(m.ave_char_width, x) << a.face << " " << h;
      host_font_delete(f);
    }
  }
}

TEST(Fonts, TextExtentGrowsWithTheText) {
  host_font f = host_font_create("ARIAL", 20, HOST_WEIGHT_BOLD, 0);
  ASSERT_NE(f, host_font{});
  int prev = 0;
  std::string s;
  for (char c : std::string("Place 5 shots")) {
    s += c;
    int w = 0;
    ASSERT_EQ(host_text_extent(f, s.c_str(), -1, &w, nullptr), 1);
    if (c == ' ')
      EXPECT_GE(w, prev) << s;
    else
      EXPECT_GT(w, prev) << s;
    prev = w;
  }
  int a = 0, b = 0;
  host_text_extent(f, "WWWW", 4, &a, nullptr);
  host_text_extent(f, "iiii", 4, &b, nullptr);
  EXPECT_GT(a, b);  // proportional faces
  int bold = 0, plain = 0;
  host_font p = host_font_create("ARIAL", 20, HOST_WEIGHT_NORMAL, 0);
  host_text_extent(f, "Humania", -1, &bold, nullptr);
  host_text_extent(p, "Humania", -1, &plain, nullptr);
  EXPECT_GT(bold, plain);
  host_font_delete(p);
  host_font_delete(f);
}

TEST(Fonts, BadRequestsAreRefused) {
  EXPECT_EQ(host_font_create(nullptr, 12, 400, 0), host_font{});
  EXPECT_EQ(host_font_create("ARIAL", 0, 400, 0), host_font{});
  EXPECT_EQ(host_font_create("ARIAL", 100000, 400, 0), host_font{});
  EXPECT_EQ(host_text_extent(host_font{}, "x", 1, nullptr, nullptr), 0);
  host_font_metrics m{};
  EXPECT_EQ(host_font_get_metrics(host_font{77}, &m), 0);
  EXPECT_EQ(host_font_delete(host_stock_default_font()), 1);  // stock stays
  EXPECT_NE(host_stock_default_font(), host_font{});
  EXPECT_EQ(host_font_get_metrics(host_stock_default_font(), &m), 1);
}

TEST(Fonts, TextIsInkOnATransparentBackgroundInsideItsCell) {
  canvas c(120, 40);
  c.fill(0x0000FF);
  host_font f = host_font_create("ARIAL", 24, HOST_WEIGHT_BOLD, 0);
  host_select_font(c.dev, f);
  host_set_text_colour(c.dev, 0xFFFF00);
  int w = 0;
  host_text_extent(f, "HIT", 3, &w, nullptr);
  ASSERT_EQ(host_text_out(c.dev, 10, 8, "HIT", 3), 1);
  int ink = 0, blended = 0;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 120; x++) {
      host_colour v = c.at(x, y);
      if (v == 0x0000FF) continue;
      EXPECT_TRUE(x >= 10 && x < 10 + w + 2 && y >= 8 && y < 8 + 24) << x << "," << y;
      if (v == 0xFFFF00)
        ink++;
      else
        blended++;
    }
  EXPECT_GT(ink, 50);      // solid strokes
  EXPECT_GT(blended, 0);   // antialiased edges on colour pictures
  // The H's left stem is solid near the left of the cell, mid-height.
  EXPECT_EQ(c.at(13, 8 + 12), 0xFFFF00u);
  host_select_font(c.dev, host_stock_default_font());
  host_font_delete(f);
}

// Antialiased edges blend each channel of the text colour over the picture
// by the glyph's coverage, rounded to the nearest level, whether the text is
// lighter or darker than what it is drawn on. White on black shows the
// coverage itself; every other pair must follow from it.
TEST(Fonts, AntialiasedEdgesRoundEachChannelToTheNearestLevel) {
  host_font f = host_font_create("ARIAL", 17, HOST_WEIGHT_NORMAL, 0);
  auto draw = [&](host_colour background, host_colour ink) {
    canvas c(90, 24);
    c.fill(background);
    host_select_font(c.dev, f);
    host_set_text_colour(c.dev, ink);
    EXPECT_EQ(host_text_out(c.dev, 3, 2, "Rainy @&", -1), 1);
    std::vector<host_colour> px;
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 90; x++) px.push_back(c.at(x, y));
    host_select_font(c.dev, host_stock_default_font());
    return px;
  };
  const std::vector<host_colour> coverage = draw(0x000000, 0xFFFFFF);
  int partial = 0;
  for (host_colour v : coverage) {
    ASSERT_TRUE((v & 0xFF) == ((v >> 8) & 0xFF) && (v & 0xFF) == (v >> 16)) << std::hex << v;
    partial += (v & 0xFF) > 0 && (v & 0xFF) < 255;
  }
  ASSERT_GT(partial, 40) << "the text has antialiased edges";
  struct Case {
    host_colour background, ink;
  } cases[] = {
      {0x0000FF, 0xFFFF00},  // lighter and darker channels at once
      {0xFFFFFF, 0x600000},  // dark on light
      {0x203040, 0xC0A080},
      {0x808080, 0x7F817E},  // one level apart
      {0x123456, 0x123456},  // ink the colour of the picture
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "ink " << k.ink << " on " << k.background);
    const std::vector<host_colour> got = draw(k.background, k.ink);
    int wrong = 0;
    for (size_t i = 0; i < got.size() && wrong < 5; i++) {
      const int a = int(coverage[i] & 0xFF);
      host_colour want = 0;
      for (int sh = 0; sh <= 16; sh += 8) {
        const int dc = int((k.background >> sh) & 0xFF), cc = int((k.ink >> sh) & 0xFF);
        want |= host_colour(dc + std::lround((cc - dc) * a / 255.0)) << sh;
      }
      if (got[i] != want) {
        wrong++;
        ADD_FAILURE() << "pixel " << i % 90 << "," << i / 90 << " of coverage " << a << " is " << std::hex << got[i]
                      << ", expected " << want;
      }
    }
  }
  host_font_delete(f);
}

// On a one-bit picture a pixel takes the ink exactly where the glyph covers
// at least half of it (128 of 255), as the colour picture's coverage shows.
TEST(Fonts, OneBitInkIsWhereCoverageReachesHalf) {
  int at_half = 0, inked = 0;
  for (int size : {11, 13, 17, 23, 31}) {
    host_font f = host_font_create("ARIAL", size, HOST_WEIGHT_NORMAL, 0);
    const char* text = "Kettlerain @&%$ 0123 wavy";
    canvas colour(260, 40), mono(260, 40, 1);
    colour.fill(0x000000);
    mono.fill(0xFFFFFF);
    for (canvas* c : {&colour, &mono}) {
      host_select_font(c->dev, f);
      host_set_text_colour(c->dev, c == &colour ? 0xFFFFFF : 0x000000);
      host_text_out(c->dev, 2, 2, text, -1);
      host_select_font(c->dev, host_stock_default_font());
    }
    for (int y = 0; y < 40; y++)
      for (int x = 0; x < 260; x++) {
        const int a = int(colour.at(x, y) & 0xFF);
        at_half += a == 128;
        inked += a >= 128;
        ASSERT_EQ(mono.at(x, y), a >= 128 ? 0u : 0xFFFFFFu) << "size " << size << " at " << x << "," << y
                                                            << ", coverage " << a;
      }
    host_font_delete(f);
  }
  EXPECT_GT(inked, 500);
  // These sizes give pixels covered exactly half with Debian's FreeType and
  // Liberation Sans; another rasteriser may give none, which the loop above
  // then simply does not meet.
  if (at_half == 0) std::printf("note: no pixel covered exactly half\n");
}

TEST(Fonts, OneBitPicturesGetThresholdedInk) {
  canvas m(60, 30, 1);
  m.fill(0xFFFFFF);
  host_font f = host_font_create("SERIF", 20, HOST_WEIGHT_BOLD, 0);
  host_select_font(m.dev, f);
  host_text_out(m.dev, 2, 2, "Kettle", -1);
  int black = 0;
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 60; x++) {
      host_colour v = m.at(x, y);
      ASSERT_TRUE(v == 0 || v == 0xFFFFFF);
      black += v == 0;
    }
  EXPECT_GT(black, 40);
  host_select_font(m.dev, host_stock_default_font());
  host_font_delete(f);
}

// Every font the game and its help viewer make, in the order they make
// them, and a few more styles: each is made from the file fontconfig
// matches for it afresh, whatever was matched for the sizes before it.
TEST(Fonts, EachFontIsMadeFromTheFileAFreshMatchFinds) {
  struct made {
    const char* face;
    int weight;
    bool italic;
    std::vector<int> sizes;
  };
  const std::vector<int> game_sizes{72, 48, 32, 28, 24, 22, 20, 18, 16, 14, 12, 8};
  const made fonts[] = {
      {"SERIF", HOST_WEIGHT_BOLD, false, game_sizes},
      {"ARIAL", HOST_WEIGHT_BOLD, false, game_sizes},
      {"unifont", HOST_WEIGHT_NORMAL, false, {16}},
      {"Liberation Sans", HOST_WEIGHT_NORMAL, false, {16}},
      {"ARIAL", HOST_WEIGHT_BOLD, false, {24}},
      {"ARIAL", HOST_WEIGHT_NORMAL, false, {17, 40, 9}},
      {"SERIF", HOST_WEIGHT_NORMAL, true, {11, 30, 72}},
      {"SERIF", HOST_WEIGHT_BOLD, true, {30, 11}},
      {"helvetica", HOST_WEIGHT_BOLD, false, {16, 48}},
      {"no such face at all", HOST_WEIGHT_NORMAL, false, {12, 60}},
  };
  std::vector<host_font> keep;
  for (const made& m : fonts)
    for (int size : m.sizes) {
      host_font f = host_font_create(m.face, size, m.weight, m.italic ? 1 : 0);
      ASSERT_NE(f, host_font{}) << m.face << " " << size;
      std::string file = hostimpl::font_file(f);
      EXPECT_FALSE(file.empty()) << m.face << " " << size;
      EXPECT_EQ(file, hostimpl::font_file_matched(m.face, size, m.weight, m.italic))
          << m.face << " " << size << (m.italic ? " italic" : "") << " weight " << m.weight;
      keep.push_back(f);
    }
  EXPECT_NE(hostimpl::font_file(keep[0]), hostimpl::font_file(keep[12])) << "SERIF and ARIAL share a file";
  for (host_font f : keep) host_font_delete(f);
}

// Rules of the configuration may choose a face by size: each size gets the
// face its own rules choose, not the one chosen for an earlier size.
TEST(Fonts, RulesThatChooseByTheSizeAreFollowedForEverySize) {
#ifdef _WIN32
  // A test program of the Windows tree has no fonts.conf beside it, so a
  // configuration loaded afresh here knows no families to rule on.
  GTEST_SKIP() << "no default font configuration for a fresh load in the Windows tree";
#endif
  host_font before = host_font_create("Liberation Sans", 16, HOST_WEIGHT_NORMAL, 0);  // matched with the old rules
  ASSERT_NE(before, host_font{});
  ASSERT_TRUE(use_configuration_with_a_size_rule());
  for (int size : {16, 40, 20, 60, 30, 29}) {
    host_font f = host_font_create("Liberation Sans", size, HOST_WEIGHT_NORMAL, 0);
    ASSERT_NE(f, host_font{}) << size;
    std::string file = hostimpl::font_file(f);
    EXPECT_EQ(file, hostimpl::font_file_matched("Liberation Sans", size, HOST_WEIGHT_NORMAL, false)) << size;
    EXPECT_NE(file.find(size >= 30 ? "DejaVuSerif" : "LiberationSans"), std::string::npos) << size << ": " << file;
    host_font_delete(f);
  }
  FcConfig* plain = FcInitLoadConfigAndFonts();
  ASSERT_NE(plain, nullptr);
  FcConfigSetCurrent(plain);
  FcConfigDestroy(plain);
  host_font after = host_font_create("Liberation Sans", 40, HOST_WEIGHT_NORMAL, 0);
  EXPECT_NE(hostimpl::font_file(after).find("LiberationSans"), std::string::npos) << hostimpl::font_file(after);
  host_font_delete(after);
  host_font_delete(before);
}

// Fonts asked for before the start are made by the helper while the backend
// starts, and each is the font host_font_create makes afresh: the same
// file, metrics and pixels, whatever the order they are taken in.
TEST(Fonts, FontsAskedForAheadAreTheFontsMadeAfresh) {
  if (hostimpl::fonts_warm_up_started()) GTEST_SKIP() << "needs a process of its own, as ctest runs it";
  struct ask {
    const char* face;
    int height, weight, italic;
  };
  const ask asks[] = {{"SERIF", 72, HOST_WEIGHT_BOLD, 0},         {"SERIF", 8, HOST_WEIGHT_BOLD, 0},
                      {"ARIAL", 24, HOST_WEIGHT_BOLD, 0},         {"SERIF", 30, HOST_WEIGHT_NORMAL, 1},
                      {"Liberation Mono", 13, HOST_WEIGHT_BOLD, 1}, {"no such face at all", 12, HOST_WEIGHT_NORMAL, 0}};
  for (const ask& a : asks) host_font_prepare(a.face, a.height, a.weight, a.italic);
  host_font_prepare("SERIF", 72, HOST_WEIGHT_BOLD, 0);  // asked twice, made once
  host_font_prepare("ARIAL", 0, HOST_WEIGHT_BOLD, 0);   // refused as host_font_create refuses it
  host_font_prepare("Liberation Sans", 40, HOST_WEIGHT_NORMAL, 0);
  ASSERT_EQ(host_start_backend(HOST_BACKEND_HEADLESS), HOST_BACKEND_HEADLESS);
  host_font_prepare("ARIAL", 40, HOST_WEIGHT_BOLD, 0);  // too late: dropped
  // Seven asks and the stock font, unless a test before made the stock font.
  int left = hostimpl::fonts_prepared_left();
  EXPECT_TRUE(left == 8 || left == 7) << left;
  {
    canvas made(400, 90), fresh(400, 90);  // their devices take the stock font
    EXPECT_EQ(hostimpl::fonts_prepared_left(), 7);
    const char text[] = "Kettlerain \xC6gir W@ 1/4";
    for (int i = int(std::size(asks)) - 1; i >= 0; i--) {
      const ask& a = asks[i];
      host_font taken = host_font_create(a.face, a.height, a.weight, a.italic);
      host_font again = host_font_create(a.face, a.height, a.weight, a.italic);
      ASSERT_NE(taken, host_font{}) << a.face;
      ASSERT_NE(again, host_font{}) << a.face;
      EXPECT_EQ(hostimpl::font_file(taken), hostimpl::font_file(again)) << a.face;
      host_font_metrics mt{}, ma{};
      host_font_get_metrics(taken, &mt);
      host_font_get_metrics(again, &ma);
      EXPECT_EQ(std::tie(mt.height, mt.ascent, mt.descent, mt.max_char_width, mt.ave_char_width),
                std::tie(ma.height, ma.ascent, ma.descent, ma.max_char_width, ma.ave_char_width))
          << a.face << " " << a.height;
      made.fill(0xFFFFFF);
      fresh.fill(0xFFFFFF);
      host_select_font(made.dev, taken);
      host_select_font(fresh.dev, again);
      host_text_out(made.dev, 4, 4, text, -1);
      host_text_out(fresh.dev, 4, 4, text, -1);
      int differ = 0, ink = 0;
      for (int y = 0; y < 90; y++)
        for (int x = 0; x < 400; x++) {
          differ += made.at(x, y) != fresh.at(x, y);
          ink += made.at(x, y) != 0xFFFFFF;
        }
      EXPECT_EQ(differ, 0) << a.face << " " << a.height;
      EXPECT_GT(ink, 10) << a.face << " " << a.height;
      host_select_font(made.dev, host_stock_default_font());
      host_select_font(fresh.dev, host_stock_default_font());
      host_font_delete(taken);
      host_font_delete(again);
    }
  }
  EXPECT_EQ(hostimpl::fonts_prepared_left(), 1);  // Liberation Sans 40
  // A font made ahead is not taken once the configuration has changed: a
  // rule of the new one chooses another face for that size.
  ASSERT_TRUE(use_configuration_with_a_size_rule());
  host_font f = host_font_create("Liberation Sans", 40, HOST_WEIGHT_NORMAL, 0);
  EXPECT_NE(hostimpl::font_file(f).find("DejaVuSerif"), std::string::npos) << hostimpl::font_file(f);
  EXPECT_EQ(hostimpl::fonts_prepared_left(), 0);
  host_font_delete(f);
  host_stop();
}

// A fork while the helper makes fonts waits only for the font under way;
// the child, which has no helper, makes its own fonts without waiting for
// one, and does what was left to do once the helper ended.
int ran_after_helper = 0;

TEST(Fonts, AChildForkedWhileTheHelperWorksMakesItsOwnFonts) {
  KR_TEST_LINUX_ONLY("fork");
#ifdef __linux__
  if (hostimpl::fonts_warm_up_started()) GTEST_SKIP() << "needs a process of its own, as ctest runs it";
  for (const char* face : {"SERIF", "ARIAL", "Liberation Mono"})
    for (int size = 8; size <= 72; size += 4) host_font_prepare(face, size, HOST_WEIGHT_BOLD, 0);
  ASSERT_EQ(host_start_backend(HOST_BACKEND_HEADLESS), HOST_BACKEND_HEADLESS);
  hostimpl::after_fonts_warm_up([] { ran_after_helper++; });
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = ran_after_helper == 1;
    for (int size : {12, 40}) {
      host_font f = host_font_create("SERIF", size, HOST_WEIGHT_BOLD, 0);
      host_font_metrics m{};
      ok = ok && host_font_get_metrics(f, &m) == 1 && m.height == size && m.max_char_width > 0;
    }
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 400 && done == 0; i++) {
    done = waitpid(child, &status, WNOHANG);
    if (done == 0) usleep(50000);
  }
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the forked child hangs";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  host_font f = host_font_create("ARIAL", 40, HOST_WEIGHT_BOLD, 0);
  EXPECT_NE(f, host_font{});
  EXPECT_EQ(ran_after_helper, 1);  // once, in this process too
  host_font_delete(f);
  host_stop();
#endif
}

// A program that stops the host ends the font helpers with it, before any
// exit handler runs: a helper still loading the configuration at exit could
// otherwise wait for ever on a lock the exiting runtime holds. The child is
// a fresh process, so its helpers start with the host.
TEST(FontHelpers, EndWhenTheHostStops) {
#if GTEST_HAS_DEATH_TEST
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static bool ended = false;
        host_start_backend(HOST_BACKEND_HEADLESS);
        hostimpl::after_fonts_warm_up([] { ended = true; });
        host_stop();
        std::_Exit(ended ? 0 : 3);  // no exit handler joins them here
      },
      ::testing::ExitedWithCode(0), "");
#else
  GTEST_SKIP() << "no death tests on this target";
#endif
}
