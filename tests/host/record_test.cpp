// Recording a session's input as a script and playing it back; what a
// recording from someone else may and may not hold; the scale a display gets.
#include "host_fixture.h"
#include "host_private.h"

#include "portable.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace {

// The input messages a window gets, as text: type, wparam, position, keys.
std::vector<std::string> *seen;
// Characters the window got, when counting them instead.
std::string *chars;

intptr_t proc(host_window w, uint32_t type, uintptr_t wparam, intptr_t lparam) {
  if (type >= HOST_MSG_KEYDOWN && type <= HOST_MSG_MBUTTONUP && seen) {
    char line[96];
    bool mouse = type >= HOST_MSG_MOUSEMOVE;
    std::snprintf(line, sizeof line, "%u %lu %ld", type, static_cast<unsigned long>(wparam),
                  mouse ? static_cast<long>(lparam) : 0L);
    seen->push_back(line);
  }
  if (type == HOST_MSG_CHAR && chars) *chars += char(wparam);
  return host_default_proc(w, type, wparam, lparam);
}

class Recording : public Headless {
 protected:
  std::vector<std::string> got;
  host_window w{}, note{};
  void SetUp() override {
    Headless::SetUp();
    seen = &got;
    ASSERT_EQ(host_register_class("Recorded", proc, 0xFFFFFF), 1);
    w = host_window_create("Recorded", "main", HOST_STYLE_CAPTION, {0, 0, 300, 200});
    note = host_window_create("Recorded", "a note", HOST_STYLE_CAPTION, {50, 50, 200, 100});
    host_window_show(w, HOST_SHOW_NORMAL);
    host_window_show(note, HOST_SHOW_NORMAL);
  }
  void TearDown() override {
    seen = nullptr;
    chars = nullptr;
    host_record_stop();
    Headless::TearDown();
  }
  void drain() {
    host_msg m{};
    while (host_peek_message(&m, 1)) {
      host_translate(&m);
      host_dispatch(&m);
    }
  }
  void play() {
    host_msg m{};
    while (host_get_message(&m)) {
      host_translate(&m);
      host_dispatch(&m);
    }
  }
  static std::string read(const char *path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(Recording, ARecordingPlaysTheSameInputAgain) {
  const char *path = "host_record_test.txt";
  ASSERT_EQ(host_record_input(path, 18446744073709551615ull), 1);
  host_inject_mouse_move(w, 10, 10);
  host_inject_mouse_move(w, 12, 11);  // moves in a row: the last counts
  host_inject_click(w, HOST_BUTTON_LEFT, 20, 30, HOST_MK_SHIFT);
  host_inject_mouse_button(w, HOST_BUTTON_RIGHT, 1, -5, 40);
  host_sleep(250);
  host_inject_mouse_button(w, HOST_BUTTON_RIGHT, 0, 7, 41);
  host_inject_key(w, HOST_KEY_CONTROL, 1);
  host_inject_key(w, 'S', 1);
  host_inject_key(w, 'S', 0);
  host_inject_key(w, HOST_KEY_CONTROL, 0);
  host_inject_text(w, "Hi!");
  host_inject_key(w, HOST_KEY_F1 + 10, 1);
  host_inject_key(w, HOST_KEY_F1 + 10, 0);
  host_inject_key(note, HOST_KEY_ENTER, 1);
  host_inject_key(note, HOST_KEY_ENTER, 0);
  drain();
  host_record_stop();
  std::vector<std::string> first = got;
  const std::string text = read(path);
  // The headless clock runs with real time too, so a slow run may add a
  // wait of a millisecond or two anywhere: the steps are checked without
  // the waits, and the waits before the right button's release add up to
  // the 250 ms slept and a little more at most.
  std::string steps;
  int32_t waited = -1, total = 0;
  {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("wait ", 0) == 0) {
        total += std::stoi(line.substr(5));
        continue;
      }
      if (line == "up 7 41 right") waited = total;
      steps += line + "\n";
    }
  }
  EXPECT_EQ(steps.find("# "), 0u);
  EXPECT_NE(steps.find("\nseed 18446744073709551615\nwindow main\n"), std::string::npos) << text;
  EXPECT_NE(steps.find("\ndown -5 40 right\nup 7 41 right\n"), std::string::npos) << text;
  EXPECT_GE(waited, 250) << text;
  EXPECT_LT(waited, 1000) << text;
  EXPECT_NE(steps.find("\nkey s control\n"), std::string::npos) << text;
  EXPECT_NE(steps.find("\nkey f11\nwindow a note\nkey enter\n"), std::string::npos) << text;
  EXPECT_EQ(steps.find("move 10 10"), std::string::npos) << text;

  got.clear();
  ASSERT_EQ(host_replay_recording(path), 1);
  uint64_t seed = 0;
  ASSERT_EQ(host_script_seed(&seed), 1);
  EXPECT_EQ(seed, 18446744073709551615ull);
  uint32_t start = host_tick();
  play();
  EXPECT_GE(host_tick() - start, 250u);
  // The same messages reach the same windows, but for the first move of a
  // run of moves.
  first.erase(first.begin());
  EXPECT_EQ(got, first);
  // The same recording with CR LF line ends, as an editor on another system
  // may save it, plays the same.
  {
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ofstream(path, std::ios::binary) << crlf;
  }
  got.clear();
  ASSERT_EQ(host_replay_recording(path), 1);
  play();
  EXPECT_EQ(got, first);
  std::remove(path);
}

// Letters, digits and function keys up to F12 are recorded by name; a key
// past them, which a recording cannot name, is left out, so the recording
// still reads back.
TEST_F(Recording, KeysARecordingCannotNameAreLeftOut) {
  const char *path = "host_record_keys.txt";
  ASSERT_EQ(host_record_input(path, 1), 1);
  for (int key : {int(HOST_KEY_F1), HOST_KEY_F1 + 11, HOST_KEY_F1 + 12, int('A'), int('Z'), int('0'), int('9')}) {
    host_inject_key(w, key, 1);
    host_inject_key(w, key, 0);
  }
  drain();
  host_record_stop();
  const std::string text = read(path);
  EXPECT_NE(text.find("\nkey f1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nkey f12\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("f13"), std::string::npos) << text;
  EXPECT_NE(text.find("\nkey a\nkey z\nkey 0\nkey 9\n"), std::string::npos) << "letters and digits by name: " << text;
  EXPECT_EQ(host_replay_recording(path), 1);
  std::remove(path);
}

TEST_F(Recording, OutsideRecordingsAreReadWithCare) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    int trusted, recording;  // loaded as a trusted script, as a recording
  } cases[] = {
      {"seed 5\nclick 1 2\n", 1, 1},
      {"shot x.png\n", 1, 0},            // a recording may not write files
      {"  \tshot x.png\n", 1, 0},
      {"seed -1\n", 0, 0},
      {"seed 18446744073709551616\n", 0, 0},
      {"seed 1 2\n", 0, 0},
      {"click 1 2\0shot x.png\n"s, 0, 0},  // a NUL byte inside a line
      {"move 32768 0\n", 0, 0},
      {"down 1 2 shift control\nup 1 2 middle\n", 1, 1},
      {"# only a comment", 1, 1},
      // Key names as the recorder writes them, and nothing else: function
      // keys f1 to f12 without leading zeros, single letters and digits.
      {"key f1\nkey f12\nkey a\nkey Z\nkey 0\nkey 9\nkey pagedown shift\n", 1, 1},
      {"key f01\n", 0, 0},
      {"key f0\n", 0, 0},
      {"key f13\n", 0, 0},
      {"key f+1\n", 0, 0},
      {"key f\n", 1, 1},  // the letter F
      {"key ab\n", 0, 0},
      {"key !\n", 0, 0},
      {"key enter right\n", 0, 0},  // a key takes no button
      {"click 1 2 sideways\n", 0, 0},
      {"wait 3600000\n", 1, 1},
      {"wait 3600001\n", 0, 0},
      {"wait -1\n", 0, 0},
      {"move -32767 32767\n", 1, 1},
      {"close\nquit\n", 1, 1},
      {"close now\n", 0, 0},
      {"shot\n", 0, 0},
      {"click 1 2\r\nkey enter\r\n", 1, 1},  // CR LF line ends
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(host_replay_script_data(k.text.data(), k.text.size(), 1), k.trusted);
    EXPECT_EQ(host_replay_script_data(k.text.data(), k.text.size(), 0), k.recording);
  }
  EXPECT_EQ(host_replay_script_data("seed 9\n", 7, 0), 1);
  uint64_t seed = 0;
  EXPECT_EQ(host_script_seed(&seed), 1);
  EXPECT_EQ(seed, 9u);
  EXPECT_EQ(host_replay_script_data("click 1 1\n", 10, 0), 1);
  EXPECT_EQ(host_script_seed(nullptr), 0) << "a script without a seed line has none";
  // More than 16 MiB is refused before it is read line by line.
  std::string big(size_t(16) << 20, '#');
  big += "\n";
  EXPECT_EQ(host_replay_script_data(big.data(), big.size(), 1), 0);
  EXPECT_EQ(host_script_pending(), 1) << "a refused script leaves the one loaded before";
  // At most a million steps; seed lines, comments and blank lines are none.
  std::string steps = "seed 1\n# steps\n\n";
  for (int i = 0; i < 1000000; i++) steps += "key a\n";
  EXPECT_EQ(host_replay_script_data(steps.data(), steps.size(), 0), 1);
  steps += "\n# more\n";
  EXPECT_EQ(host_replay_script_data(steps.data(), steps.size(), 0), 1);
  steps += "key b\n";
  EXPECT_EQ(host_replay_script_data(steps.data(), steps.size(), 0), 0);
}

TEST_F(Recording, CrLfLinesReadLikeLfLines) {
  const std::string lf = "seed 7\nwindow main\nclick 1 2\nkey a shift\ntype Hi there\nwait 5\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_EQ(host_replay_script_data(lf.data(), lf.size(), 0), 1);
  play();
  std::vector<std::string> from_lf = got;
  got.clear();
  ASSERT_EQ(host_replay_script_data(crlf.data(), crlf.size(), 0), 1);
  uint64_t seed = 0;
  EXPECT_EQ(host_script_seed(&seed), 1);
  EXPECT_EQ(seed, 7u);
  play();
  EXPECT_EQ(got, from_lf);
  EXPECT_GT(from_lf.size(), 10u);
}

// Caps Lock and other layouts type characters the US key table does not
// give for the key: the recording holds the characters, and they come back.
TEST_F(Recording, CapsLockAndOtherLayoutsReplayTheSameCharacters) {
  const char *path = "host_record_caps.txt";
  std::string typed;
  chars = &typed;
  ASSERT_EQ(host_record_input(path, 1), 1);
  struct Press {
    int key;
    uint32_t keys, ch;
  } presses[] = {
      {'A', 0, 'A'},                  // Caps Lock: A without Shift
      {'B', HOST_MK_SHIFT, 'b'},      // Caps Lock and Shift
      {'7', HOST_MK_SHIFT, '/'},      // a layout with '/' on Shift+7
      {0xBA, 0, 0xFC},                // a layout with u-umlaut where ';' is
      {0xE5, 0, 0xDF},                // a key of its own: sharp s
      {'Z', 0, 'y'},                  // y and z swapped
  };
  std::string want;
  for (const Press &p : presses) {
    hostimpl::set_input_keys(p.keys);
    hostimpl::queue_input(w, HOST_MSG_KEYDOWN, uintptr_t(p.key), 1, p.ch);
    hostimpl::queue_input(w, HOST_MSG_KEYUP, uintptr_t(p.key), 0, 0);
    want += char(p.ch);
  }
  hostimpl::set_input_keys(0);
  drain();
  host_record_stop();
  ASSERT_EQ(typed, want) << "typed while recording";
  typed.clear();
  ASSERT_EQ(host_replay_recording(path), 1) << read(path);
  play();
  EXPECT_EQ(typed, want) << read(path);
  std::remove(path);
}

// A recording's length in bytes and steps is bounded, and so is the memory
// it takes: a long type line is typed a part at a time.
TEST_F(Recording, ALongTypeLineIsTypedAPartAtATime) {
  std::string text;
  for (int i = 0; i < 1000000; i++) text += char('a' + i % 26);
  std::string script = "window main\ntype " + text + "\n";
  drain();  // so that the first peek below takes a script step
  seen = nullptr;
  std::string typed;
  chars = &typed;
  ASSERT_EQ(host_replay_script_data(script.data(), script.size(), 0), 1);
  host_msg m{};
  ASSERT_EQ(host_peek_message(&m, 1), 1);
  EXPECT_EQ(host_script_pending(), 1) << "the whole line was queued at once";
  host_translate(&m);
  host_dispatch(&m);
  play();
  EXPECT_EQ(typed.size(), text.size());
  EXPECT_TRUE(typed == text);
  // Words are counted only on short lines: a long line of another step is
  // refused before it is split, a long text is not split at all.
  std::string words = "move 1 2";
  while (words.size() < 300) words += " shift";
  EXPECT_EQ(host_replay_script_data(words.data(), words.size(), 0), 0);
  std::string spaced = "type";
  for (int i = 0; i < 2000000; i++) spaced += " a";
  EXPECT_EQ(host_replay_script_data(spaced.data(), spaced.size(), 0), 1);
}

TEST_F(Recording, AFolderOrAStepWithoutWindowFailsTheReplay) {
  EXPECT_EQ(host_replay_recording("."), 0);
  const std::string lost = "window no such window\nclick 1 1\n";
  ASSERT_EQ(host_replay_script_data(lost.data(), lost.size(), 0), 1);
  EXPECT_EQ(host_script_failed(), 0);
  play();
  EXPECT_EQ(host_script_failed(), 1);
  const std::string fine = "click 1 1\n";
  ASSERT_EQ(host_replay_script_data(fine.data(), fine.size(), 0), 1);
  EXPECT_EQ(host_script_failed(), 0) << "a new script starts afresh";
}

// A disk that fills up while recording: said once, and the recording stops.
TEST_F(Recording, ADiskThatFillsUpStopsTheRecordingWithAMessage) {
#ifdef __linux__
  const char *path = "host_record_full.txt";
  auto record_on_a_small_disk = [&]() {
    rlimit small{};
    small.rlim_cur = small.rlim_max = 200;
    setrlimit(RLIMIT_FSIZE, &small);
    std::signal(SIGXFSZ, SIG_IGN);
    if (!host_record_input(path, 1)) std::exit(3);
    for (int i = 0; i < 50; i++) host_inject_click(w, HOST_BUTTON_LEFT, i, i, 0);
    drain();
    std::exit(0);
  };
  EXPECT_EXIT(record_on_a_small_disk(), testing::ExitedWithCode(0),
              "host: cannot write the recording host_record_full.txt: File too large; recording stopped");
  std::remove(path);
#else
  KR_TEST_LINUX_ONLY("file size limits (setrlimit) and death tests");
#endif
}

TEST_F(Recording, AFullDiskIsReported) {
  if (FILE *full = std::fopen("/dev/full", "w")) std::fclose(full);
  else GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(host_record_input("/dev/full", 1), 0);
}

TEST(DisplayScale, TheLargestWholeScaleTheDisplayTakes) {
  struct Case { int w, h; float dpi; int scale; } cases[] = {
      {1024, 768, 96, 1},   {1920, 1080, 96, 1},  {1920, 1080, 190, 1},  // 191 dpi: still 1
      {3840, 2160, 192, 2}, {3840, 2160, 300, 3}, {2560, 1600, 227, 2},
      {1600, 1200, 500, 2}, // the screen limits it: 1600 / 3 < 800
      {1599, 1200, 200, 1}, {100000, 100000, 5000, HOST_SCALE_MAX},
      {3840, 2160, 0, 1},   {3840, 2160, -5, 1},  {0, 0, 192, 1},
  };
  for (const Case &k : cases)
    EXPECT_EQ(host_display_scale(k.w, k.h, k.dpi), k.scale) << k.w << " x " << k.h << " at " << k.dpi << " dpi";
}

}  // namespace
