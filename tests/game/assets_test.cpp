// The game's assets as the build makes them: the twelve pictures, the four
// sounds and the help file with its reader.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "helpdoc.h"
#include "image.h"
#include "image_read.h"

namespace {

// Reads the finished pictures, sounds and help text back and measures them, since a test cannot
// look or listen: shares of colours, loudness, pitch and parsed text stand in for that. Pictures
// come from KR_PICTURE_DIR and sounds from KR_RUN_DIR, while the help file is found from this
// source's own path, three levels up and then in data. The readers return an empty result or null
// on failure, which the tests check or let fail a limit.
std::string source_data(const std::string &name) {
  std::filesystem::path here(__FILE__);
  return (here.parent_path().parent_path().parent_path() / "data" / name).string();
}

// ---------------------------------------------------------------------------
// Pictures

struct PictureCase {
  const char *name;
  int width, height;
  bool opaque;  // no transparent pixel at all
};

const PictureCase kPictures[] = {
    {"mush.gif", 50, 50, false},   {"mush2.gif", 50, 50, false},  {"city.gif", 50, 50, false},
    {"dcity.gif", 50, 50, false},  {"grass.gif", 50, 50, true},   {"ques.gif", 50, 50, true},
    {"cross1.gif", 50, 50, false}, {"crater.gif", 50, 50, false}, {"blast.gif", 50, 50, false},
    {"smoke1.gif", 50, 50, false}, {"smoke2.gif", 50, 50, false}, {"fire.gif", 176, 56, true},
};

// The caller owns the image and frees it with image_free; null means that it could not be read.
Image *read_picture(const char *name) {
  return image_read_file((std::string(KR_PICTURE_DIR) + "/" + name).c_str(), 8);
}

// Transparency below 128 counts as opaque, the same limit that the colour test uses.
int opaque_pixels(const Image *im) {
  int n = 0;
  for (int y = 0; y < im->height; y++)
    for (int x = 0; x < im->width; x++) n += colour_t(image_pixel(im, x, y)) < 128;
  return n;
}

TEST(Pictures, ReadBackWithTheirSizesAndTransparency) {
  std::vector<Image *> read;
  for (const PictureCase &c : kPictures) {
    Image *im = read_picture(c.name);
    ASSERT_NE(im, nullptr) << c.name;
    EXPECT_EQ(im->depth, 8) << c.name;
    EXPECT_EQ(im->width, c.width) << c.name;
    EXPECT_EQ(im->height, c.height) << c.name;
    int opaque = opaque_pixels(im), all = im->width * im->height;
    if (c.opaque) {
      // ques.gif must hide whether water lies under it: not one hole.
      EXPECT_EQ(opaque, all) << c.name;
    } else {
      // A sprite: holes for the cell's fill, and a real picture in them.
      EXPECT_LT(opaque, all) << c.name;
      // For a 50 by 50 sprite this asks for more than 500 of the 2500 pixels, so a nearly empty
      // picture fails.
      EXPECT_GT(opaque, all / 5) << c.name << ": only " << opaque << " opaque pixels";
    }
    // A failed read has already ended the test, so places in this list match those in kPictures,
    // which the messages below rely on.
    read.push_back(im);
  }
  // No two pictures are the same drawing.
  for (size_t i = 0; i < read.size(); i++)
    for (size_t j = i + 1; j < read.size(); j++) {
      // Comparing pixel by pixel needs equal sizes. In this table equal widths also mean equal
      // heights, so only fire.gif is left out.
      if (read[i]->width != read[j]->width) continue;
      int differ = 0;
      for (int y = 0; y < read[i]->height; y++)
        for (int x = 0; x < read[i]->width; x++) differ += image_pixel(read[i], x, y) != image_pixel(read[j], x, y);
      EXPECT_GT(differ, 200) << kPictures[i].name << " and " << kPictures[j].name;
    }
  for (Image *im : read) image_free(im);
}

// The colours that make a picture read as what it is.
TEST(Pictures, Colours) {
  // The share of a picture's opaque pixels that the given test accepts, from 0 to 1.
  auto share = [](const char *name, auto wanted) {
    Image *im = read_picture(name);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
    // double. The check is needed besides the 0.0 below, which would satisfy the "less than" test
    // on ques.gif.
    EXPECT_NE(im, nullptr) << name;
    if (!im) return 0.0;
    int hit = 0, opaque = 0;
    for (int y = 0; y < im->height; y++)
      for (int x = 0; x < im->width; x++) {
        Colour p = image_pixel(im, x, y);
        // Holes have a stored colour too, but it is never seen, so they count neither as hits nor
        // in the total.
        if (colour_t(p) >= 128) continue;
        opaque++;
        hit += wanted(colour_r(p), colour_g(p), colour_b(p));
      }
    image_free(im);
    return opaque ? double(hit) / opaque : 0.0;
  };
  // Green must lead both others by more than 40: (60, 120, 50) passes, while a pale (100, 120, 90)
  // does not.
  auto green = [](int r, int g, int b) { return g > r + 40 && g > b + 40; };
  auto red = [](int r, int g, int b) { return r > 110 && g < 60 && b < 60; };
  // Green is left open so that reds, oranges and yellows all pass; the limit on blue keeps white
  // out.
  auto hot = [](int r, int, int b) { return r >= 200 && b < 190; };
  auto yellow = [](int r, int g, int b) { return r > 200 && g > 180 && b < 120; };
  auto grey = [](int r, int g, int b) { return std::abs(r - g) < 16 && std::abs(g - b) < 16; };
  EXPECT_GT(share("grass.gif", green), 0.9);
  EXPECT_GT(share("cross1.gif", red), 0.4);
  EXPECT_GT(share("blast.gif", hot), 0.8);
  EXPECT_GT(share("smoke2.gif", grey), 0.8);
  EXPECT_GT(share("fire.gif", red), 0.4);
  EXPECT_GT(share("fire.gif", yellow), 0.08);  // the word FIRE
  EXPECT_LT(share("ques.gif", green), 0.01);
}

// ---------------------------------------------------------------------------
// Sounds

struct Wav {
  // All zeros until a format block is read, so an unreadable file shows up as a wrong format, rate
  // and length.
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<double> samples;  // -1 .. 1
  double seconds() const { return rate ? double(samples.size()) / rate : 0; }
};

// Puts together n bytes with the lowest first, starting from the highest: 0x22, 0x56 gives 0x5622,
// which is 22050.
uint32_t le(const std::vector<uint8_t> &b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; i--) v = (v << 8) | b[at + size_t(i)];
  return v;
}

Wav read_wav(const std::string &name) {
  std::ifstream in(std::string(KR_RUN_DIR) + "/" + name, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Wav w;
  // A missing file gives no bytes at all and so ends here too.
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return w;
  // Blocks start after the 12 bytes of file header. Each has a four-letter name and a four-byte
  // size, and then its content at + 8.
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = le(b, at + 4, 4);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      w.format = int(le(b, at + 8, 2));
      w.channels = int(le(b, at + 10, 2));
      w.rate = int(le(b, at + 12, 4));
      // The sample size lies 14 bytes into the content, hence 8 + 14 = 22.
      w.bits = int(le(b, at + 22, 2));
    } else if (std::memcmp(b.data() + at, "data", 4) == 0 && w.bits == 16) {
      // Samples are taken only once a format block has said 16 bits, so that block must come
      // first. The second limit stops at the end of the file when the size claims more than is
      // there.
      for (size_t i = at + 8; i + 1 < at + 8 + size && i + 1 < b.size(); i += 2)
        w.samples.push_back(int16_t(le(b, i, 2)) / 32768.0);
    }
    // Blocks are padded to an even length, and the size leaves the padding out: a size of 5 moves
    // on by 8 + 5 + 1 = 14. Without it every later name would be read one byte off.
    at += 8 + size + (size & 1);
  }
  return w;
}

// A plain sum over from up to but not including to, so it grows with length: compare equal
// stretches or divide by the count.
double energy(const Wav &w, size_t from, size_t to) {
  double e = 0;
  for (size_t i = from; i < to && i < w.samples.size(); i++) e += w.samples[i] * w.samples[i];
  return e;
}

// Zero crossings per second: a rough measure of how high a sound is.
double crossings(const Wav &w) {
  int n = 0;
  // Zero counts as positive, so silence adds nothing. A pure tone crosses twice per cycle, so 440
  // Hz gives about 880 a second.
  for (size_t i = 1; i < w.samples.size(); i++) n += (w.samples[i - 1] < 0) != (w.samples[i] < 0);
  return n / w.seconds();
}

// The power of one frequency over the whole sound (Goertzel).
double power_at(const Wav &w, double freq) {
  // Runs a resonator tuned to freq over the samples, with its last two outputs in s1 and s2.
  double k = 2 * std::cos(2 * M_PI * freq / w.rate), s1 = 0, s2 = 0;
  for (double x : w.samples) {
    double s = x + k * s1 - s2;
    // The order matters: s2 must take the old s1 before s1 is overwritten.
    s2 = s1, s1 = s;
  }
  // The squared strength without the phase, so it does not matter where in its cycle a note
  // begins. It grows with length and loudness, so compare frequencies within one sound only.
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

TEST(Sounds, PcmFilesOfFittingLengthAndLoudness) {
  struct Case {
    const char *name;
    double min_s, max_s;
  } cases[] = {{"crunch.wav", 1.5, 3.0}, {"cheer.wav", 2.0, 5.0}, {"boo.wav", 2.0, 5.0}, {"taps.wav", 12.0, 30.0}};
  for (const Case &c : cases) {
    Wav w = read_wav(c.name);
    EXPECT_EQ(w.format, 1) << c.name << ": PCM";
    EXPECT_EQ(w.channels, 1) << c.name;
    EXPECT_EQ(w.bits, 16) << c.name;
    EXPECT_EQ(w.rate, 22050) << c.name;
    EXPECT_GE(w.seconds(), c.min_s) << c.name;
    EXPECT_LE(w.seconds(), c.max_s) << c.name;
    double peak = 0;
    for (double s : w.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.6) << c.name;
    EXPECT_LT(peak, 0.95) << c.name << ": room below clipping";
    // The root of the mean square; the lower limit of 1 avoids dividing by zero when there are no
    // samples.
    double rms = std::sqrt(energy(w, 0, w.samples.size()) / std::max<size_t>(1, w.samples.size()));
    EXPECT_GT(rms, 0.05) << c.name << ": audible, not a click";
    // Faded at both ends, so no click on starting or stopping.
    EXPECT_LT(std::fabs(w.samples.front()), 0.01) << c.name;
    EXPECT_LT(std::fabs(w.samples.back()), 0.01) << c.name;
  }
}

TEST(Sounds, CharacterOfEachSound) {
  Wav crunch = read_wav("crunch.wav"), cheer = read_wav("cheer.wav"), boo = read_wav("boo.wav"), taps = read_wav("taps.wav");
  ASSERT_FALSE(crunch.samples.empty());
  ASSERT_FALSE(taps.samples.empty());
  // The blast comes at once and dies away.
  size_t half = crunch.samples.size() / 2;
  // The halves are equally long, give or take a sample, so their sums can be compared directly.
  EXPECT_GT(energy(crunch, 0, half), 4 * energy(crunch, half, crunch.samples.size()));
  // A booing crowd is lower than a cheering one.
  EXPECT_LT(crossings(boo), 0.8 * crossings(cheer));
  // The call is played on the bugle's notes: far more power at them than
  // between them.
  const double notes[] = {349.23, 466.16, 587.33, 698.46};
  // Each lies in a gap between two of the notes, such as 523.25 between 466.16 and 587.33, so
  // broad noise would score about alike on both lists.
  const double between[] = {392.0, 523.25, 622.25, 659.26};
  double on = 0, off = 0;
  for (double f : notes) on += power_at(taps, f);
  for (double f : between) off += power_at(taps, f);
  // Compares the two totals, so one weak note does not fail the test.
  EXPECT_GT(on, 50 * off);
}

// ---------------------------------------------------------------------------
// Help file

TEST(HelpDoc, TopicsParagraphsAndLists) {
  const char text[] =
      "; a comment\r\n"
      "before any topic is ignored\n"
      "#first First Topic\n"
      "One line\n"
      "  continues here.\n"
      "\n"
      "Second paragraph:\n"
      "- item one\n"
      "- item two\n"
      "After.\n"
      "Nights fall to\n"
      "-5 degrees;\n"
      "-\n"
      "-- is a dash.\n"
      "\n\n"
      "# no keyword: plain text\n"
      "#Second\n"
      "Body.\n";
  // The size of the array includes the closing zero byte, which is not part of the text.
  HelpDoc *doc = helpdoc_parse(text, long(sizeof text - 1));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->count, 2);
  EXPECT_STREQ(doc->topics[0].keyword, "first");
  EXPECT_STREQ(doc->topics[0].title, "First Topic");
  // Lines of a paragraph join with one space and lose their indent, and a run of blank lines makes
  // one break. An item needs a dash, a space and some text, so "-5 degrees;", "-" and "-- is a
  // dash." stay plain text. A plain line after the items starts a line of its own, and "# " with a
  // space opens no topic.
  EXPECT_STREQ(doc->topics[0].text,
               "One line continues here.\n\nSecond paragraph:\n\u2022 item one\n\u2022 item two\n"
               "After. Nights fall to -5 degrees; - -- is a dash.\n\n"
               "# no keyword: plain text");
  EXPECT_STREQ(doc->topics[1].title, "Second") << "a topic without a title is titled by its keyword";
  EXPECT_STREQ(doc->topics[1].text, "Body.");
  // The search ignores case and gives the topic's place, or -1 when there is none.
  EXPECT_EQ(helpdoc_find(doc, "SECOND"), 1);
  EXPECT_EQ(helpdoc_find(doc, "third"), -1);
  EXPECT_EQ(helpdoc_find(doc, nullptr), -1);
  helpdoc_free(doc);
}

TEST(HelpDoc, RefusesWhatHoldsNoHelp) {
  EXPECT_EQ(helpdoc_parse("just text\n", 10), nullptr);
  EXPECT_EQ(helpdoc_parse(nullptr, 5), nullptr);
  EXPECT_EQ(helpdoc_read("/no/such/help.hlp"), nullptr);
  TempDir dir;
  {
    std::ofstream big(dir.file("big.hlp"));
    // The topic line itself is valid, so size alone must cause the refusal. The stream closes at
    // the end of this block, which writes everything out before the file is read.
    big << "#a A\n" << std::string(size_t(HELPDOC_MAX_BYTES), 'x') << "\n";
  }
  EXPECT_EQ(helpdoc_read(dir.file("big.hlp").c_str()), nullptr);
  // Long keywords and titles are cut, not overrun; topics beyond the limit are dropped.
  std::string many;
  // Each keyword is 41 characters and each title 100. The keywords are all alike, so this also
  // shows that repeats are kept as separate topics.
  for (int i = 0; i < HELPDOC_MAX_TOPICS + 5; i++) many += "#k" + std::string(40, 'a') + " " + std::string(100, 't') + "\nx\n";
  HelpDoc *doc = helpdoc_parse(many.c_str(), long(many.size()));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->count, HELPDOC_MAX_TOPICS);
  // Exactly the limit, so the constant counts characters without the closing zero.
  EXPECT_EQ(std::strlen(doc->topics[0].keyword), size_t(HELPDOC_KEYWORD_MAX));
  EXPECT_EQ(std::strlen(doc->topics[0].title), size_t(HELPDOC_TITLE_MAX));
  helpdoc_free(doc);
}

TEST(HelpDoc, TheGamesHelpFileOpensAtTheIntroduction) {
  HelpDoc *doc = helpdoc_read(source_data("help.hlp").c_str());
  ASSERT_NE(doc, nullptr);
  // Place 0, so the introduction has to stay the first topic in help.hlp.
  EXPECT_EQ(helpdoc_find(doc, "introduction"), 0);
  for (int i = 0; i < doc->count; i++) EXPECT_GT(std::strlen(doc->topics[i].text), 80u) << doc->topics[i].keyword;
  helpdoc_free(doc);
}

}  // namespace
