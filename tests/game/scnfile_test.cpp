/*
 * Exercises the scenario text format in both directions, from single lines and fields up to whole
 * saved games. Most reading tests pass text through the fixture's read(), which writes it to a
 * temporary file and parses it into the shared scenario s; writing tests build a Scenario, save
 * it, and compare the text or read it back. Boards enter through the store and setup calls, which
 * turn cells into map lists and back. Several tests make a save fail on purpose and check that the
 * folder and any earlier saved game are unchanged.
 */
#include "portable.h"
#include "board.h"
#include "game_fixture.h"
#include "log.h"
#include "scnfile.h"
#include "scnscr.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#ifdef __linux__
#include <sys/resource.h>
#endif
#ifdef __linux__
#include <sys/wait.h>
#endif
#include <unistd.h>

namespace {

// Field order is size, intel, rows, col, shots. A file consists of this section, the human map and
// then the computer's map, and the tests join the three constants in that order.
const char *const kParms = "PARMS\n3:m:6:6:-1\nENDPARMS\n";
// Each cell line holds down, over, terrain, known, counted from 0, so 5:5 is the far corner of the
// 6 by 6 board.
const char *const kHuman = "MAP\n0:0:4:1\n5:5:1:0\nENDMAP\n";
const char *const kComp = "MAP\n1:2:1:0\nENDMAP\n";

// The trace is switched off around each test, as many of them provoke errors. One scenario serves
// all reads of a test, so its fields should be looked at after a read that returned 0.
class ScnFileTest : public ::testing::Test {
 protected:
  void SetUp() override { log_set_enabled(0); }
  void TearDown() override { log_set_enabled(1); }
  // Writes text as a file and reads it back as a scenario.
  int read(const std::string &text) {
    write_text(dir.file("in.map"), text);
    return read_scnfile(dir.file("in.map").c_str(), &s);
  }
  TempDir dir;
  Scenario s;
};

// Makes n valid cell lines with both coordinates in 0 to 8. There are 81 different cells, so entry
// 81 is 0:0 again; lists of 100 must contain repeats, and the reader accepts them.
std::string entries(int n) {
  std::string t;
  for (int i = 0; i < n; i++) t += std::to_string(i % 9) + ":" + std::to_string(i / 9 % 9) + ":0:0\n";
  return t;
}

}  // namespace

// The codes follow a pattern. The tens name the section: 1 for PARMS, 2 for the first map, 3 for
// the second. The units name the problem: 2 for bad data, 3 for a missing opening keyword, 4 for a
// file that ends inside the section, 5 for a wrong closing keyword. A first map with a three-field
// line therefore gives -22, while a file that stops before that map gives -23.
TEST_F(ScnFileTest, ReturnCodes) {
  const std::string P = kParms, H = kHuman;
  struct Case {
    const char *what;
    std::string text;
    int code;
  } cases[] = {
      {"good file", P + H + kComp, 0},
      {"empty file", "", -13},
      {"no PARMS keyword", "PARM\n3:m:6:6:-1\nENDPARMS\n", -13},
      {"end after PARMS", "PARMS\n", -14},
      {"four values", "PARMS\n3:m:6:6\nENDPARMS\n", -12},
      {"six values", "PARMS\n3:m:6:6:-1:0\nENDPARMS\n", -12},
      {"end before ENDPARMS", "PARMS\n3:m:6:6:-1\n", -14},
      {"no ENDPARMS", "PARMS\n3:m:6:6:-1\nEND\n", -15},
      {"rows 0", "PARMS\n3:m:0:6:-1\nENDPARMS\n" + H + kComp, -12},
      {"rows 10", "PARMS\n3:m:10:6:-1\nENDPARMS\n" + H + kComp, -12},
      {"col -1", "PARMS\n3:m:6:-1:-1\nENDPARMS\n" + H + kComp, -12},
      {"rows and col 9", "PARMS\n3:m:9:9:-1\nENDPARMS\n" + H + kComp, 0},
      {"no first MAP", P, -23},
      {"first MAP misspelt", P + "MA\n", -23},
      {"three fields", P + "MAP\n1:2:3\nENDMAP\n" + kComp, -22},
      {"blank line in map", P + "MAP\n\nENDMAP\n" + kComp, -22},
      {"end before ENDMAP", P + "MAP\n0:0:4:1\n", -24},
      {"down 9", P + "MAP\n9:0:4:1\nENDMAP\n" + kComp, -22},
      {"over -1", P + "MAP\n0:-1:4:1\nENDMAP\n" + kComp, -22},
      {"100 entries", P + "MAP\n" + entries(100) + "ENDMAP\n" + kComp, 0},
      {"101 entries", P + "MAP\n" + entries(101) + "ENDMAP\n" + kComp, -22},
      {"no second MAP", P + H, -33},
      {"second MAP misspelt", P + H + "PAM\n", -33},
      {"second map three fields", P + H + "MAP\n1:2:3\nENDMAP\n", -32},
      {"second map ends early", P + H + "MAP\n0:0:4:1\n", -34},
      {"second map down 9", P + H + "MAP\n0:9:4:1\nENDMAP\n", -32},
      {"second map 101 entries", P + H + "MAP\n" + entries(101) + "ENDMAP\n", -32},
  };
  // EXPECT rather than ASSERT, so one wrong code does not hide the cases after it.
  for (const Case &k : cases) EXPECT_EQ(read(k.text), k.code) << k.what;
  EXPECT_EQ(read_scnfile(dir.file("missing.map").c_str(), &s), -1);
}

// Only a regular file is read: a FIFO, a device or a folder counts as no
// file at all, at once, and a link to a regular file is followed.
TEST_F(ScnFileTest, WhatIsNotARegularFileCannotBeOpened) {
  KR_TEST_LINUX_ONLY("FIFOs, /dev/null and symbolic links");
#ifdef __linux__
  FifoGuard fifo(dir.file("fifo.sav"), std::chrono::milliseconds(1000));
  ASSERT_TRUE(fifo.made());
  std::filesystem::create_directory(dir.file("folder.sav"));
  for (std::string path : {dir.file("fifo.sav"), dir.file("folder.sav"), std::string("/dev/null")}) {
    auto start = std::chrono::steady_clock::now();
    // An empty regular file gives -13, so -1 for /dev/null shows it was turned away before any
    // parsing.
    EXPECT_EQ(read_scnfile(path.c_str(), &s), -1) << path;
    // Opening the FIFO in the ordinary way would wait for a writer; the limit is half the time
    // given to the guard.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << path;
  }
  write_text(dir.file("real.map"), std::string(kParms) + kHuman + kComp);
  std::filesystem::create_symlink(dir.file("real.map"), dir.file("link.map"));
  EXPECT_EQ(read_scnfile(dir.file("link.map").c_str(), &s), 0);
#endif
}

TEST_F(ScnFileTest, ReadsValuesAndEntries) {
  ASSERT_EQ(read(std::string(kParms) + kHuman + kComp), 0);
  EXPECT_EQ(s.size, 3);
  EXPECT_EQ(s.intel, 'm');
  EXPECT_EQ(s.rows, 6);
  EXPECT_EQ(s.col, 6);
  EXPECT_EQ(s.shots, -1);
  ASSERT_EQ(s.human.count, 2);
  EXPECT_EQ(s.human.entries[0].down, 0);
  EXPECT_EQ(s.human.entries[0].terrain, 4);
  EXPECT_EQ(s.human.entries[0].known, 1);
  EXPECT_EQ(s.human.entries[1].down, 5);
  EXPECT_EQ(s.human.entries[1].over, 5);
  EXPECT_EQ(s.human.entries[1].terrain, 1);
  ASSERT_EQ(s.comp.count, 1);
  EXPECT_EQ(s.comp.entries[0].down, 1);
  EXPECT_EQ(s.comp.entries[0].over, 2);
}

// The numbers accept leading blanks and a plus sign and stop at the first other character, so
// "\t9x" is 9 and "size" is 0. The letter is the field's first character exactly as it stands:
// "hard" gives h, " h " gives a space, and an empty field gives zero.
TEST_F(ScnFileTest, ValuesLineForms) {
  struct Case {
    const char *line;
    int size;
    char intel;
    int rows, col, shots;
  } cases[] = {
      {"3:m:6:6:-1", 3, 'm', 6, 6, -1},
      {"1:hard:5:7:4", 1, 'h', 5, 7, 4},
      {"2::9:9:3", 2, '\0', 9, 9, 3},
      {"  +7: h : 9 :\t9x:  -1junk", 7, ' ', 9, 9, -1},
      {"size:m:1:1:", 0, 'm', 1, 1, 0},
      {"3:m:6:6:-1\r", 3, 'm', 6, 6, -1},
  };
  for (const Case &k : cases) {
    ASSERT_EQ(read("PARMS\n" + std::string(k.line) + "\nENDPARMS\n" + kHuman + kComp), 0) << k.line;
    EXPECT_EQ(s.size, k.size) << k.line;
    EXPECT_EQ(s.intel, k.intel) << k.line;
    EXPECT_EQ(s.rows, k.rows) << k.line;
    EXPECT_EQ(s.col, k.col) << k.line;
    EXPECT_EQ(s.shots, k.shots) << k.line;
  }
}

// Lines starting with # are skipped in every section, so "#0:1:4:1" adds no cell and the human
// count stays 2. Keywords need to match just at the start of a line, and parsing stops at the
// second ENDMAP, which is why the malformed "1:2" at the end does no harm.
TEST_F(ScnFileTest, CommentsStandAnywhereAndKeywordsArePrefixes) {
  const char *text =
      "# a scenario\n#\n"
      "PARMSX\n# values next\n3:h:6:6:-1\n#\nENDPARMSZ\n"
      "# Humania\nMAPS\n# cells\n0:0:4:1\n#0:1:4:1\n5:5:1:0\n# done\nENDMAPS\n"
      "#\nMAP of Computerdom\n1:2:1:0\nENDMAP\n"
      "anything after the last map is not read\n1:2\n";
  ASSERT_EQ(read(text), 0);
  EXPECT_EQ(s.intel, 'h');
  EXPECT_EQ(s.human.count, 2);
  EXPECT_EQ(s.comp.count, 1);
}

// Keywords match as prefixes and numbers stop at the first non-digit, so a trailing carriage
// return changes neither.
TEST_F(ScnFileTest, CarriageReturnsAreHarmless) {
  ASSERT_EQ(read("PARMS\r\n3:m:6:6:-1\r\nENDPARMS\r\nMAP\r\n0:0:4:1\r\nENDMAP\r\nMAP\r\n1:2:1:0\r\nENDMAP\r\n"), 0);
  EXPECT_EQ(s.shots, -1);
  EXPECT_EQ(s.human.entries[0].known, 1);
}

// 260 is 256 + 4 and 257 is 256 + 1, so 4 and 1 remain instead of the line being refused.
TEST_F(ScnFileTest, TerrainAndKnownKeepTheLowEightBits) {
  ASSERT_EQ(read(std::string(kParms) + "MAP\n0:0:260:257\nENDMAP\n" + kComp), 0);
  EXPECT_EQ(s.human.entries[0].terrain, 4);
  EXPECT_EQ(s.human.entries[0].known, 1);
}

TEST_F(ScnFileTest, LongLinesAreReadInPieces) {
  // A comment of 698 characters with its newline is one line; one character
  // more and the rest is a line of its own, here a data line with the wrong
  // field count.
  std::string comment(697, '#');
  EXPECT_EQ(read(std::string(kParms) + "MAP\n" + comment + "\nENDMAP\n" + kComp), 0);
  // The extra x pushes the newline into a second piece; that piece is a blank line, which splits
  // into one field where four are needed.
  EXPECT_EQ(read(std::string(kParms) + "MAP\n" + comment + "x\nENDMAP\n" + kComp), -22);
}

// The return value counts the fields found, which can exceed those stored: fourteen numbers return
// 14, and the first twelve are checked. Empty text still counts as one empty field, and a newline
// ends the line even when separators follow it.
TEST(SplitFields, Counts) {
  struct Case {
    const char *line;
    int count;
    std::vector<std::string> fields;
  } cases[] = {
      {"0:1:4:1\n", 4, {"0", "1", "4", "1"}},
      {"a:b", 2, {"a", "b"}},
      {"", 1, {""}},
      {"\n", 1, {""}},
      {"::", 3, {"", "", ""}},
      {"a\n:b:c", 1, {"a"}},
      {"1:2:3:4:5:6:7:8:9:10:11:12:13:14\n", 14, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
  };
  for (const Case &k : cases) {
    char line[64];
    // The splitter works on a writable line, so the constant text is copied first; 64 bytes must
    // hold the longest case.
    std::strcpy(line, k.line);
    char *fields[SPLIT_FIELDS_MAX] = {};
    EXPECT_EQ(split_fields(line, fields, ':'), k.count) << k.line;
    for (size_t i = 0; i < k.fields.size(); i++) EXPECT_EQ(fields[i], k.fields[i]) << k.line << " field " << i;
  }
}

// Text without a leading number gives 0, including "- 5", where a space follows the sign. Values
// beyond the int range stop at INT_MAX or INT_MIN instead of wrapping.
TEST(ScnNumber, DecimalPrefix) {
  struct Case {
    const char *text;
    int value;
  } cases[] = {{"12", 12},           {"  -7x", -7},          {"+3", 3},
               {"", 0},              {"x1", 0},              {"\t5", 5},
               {"- 5", 0},           {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
               {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}};
  for (const Case &k : cases) EXPECT_EQ(scn_number(k.text), k.value) << '"' << k.text << '"';
}

// Blank lines are returned, unlike comments, and a line keeps its newline. The last line has none
// in the file, so it comes back as plain "B" before the call reports 0.
TEST(NextLine, SkipsCommentsAndEndsAtEndOfFile) {
  TempDir dir;
  write_text(dir.file("f"), "# one\nA\n#two\n\nB");
  FILE *f = std::fopen(dir.file("f").c_str(), "r");
  ASSERT_TRUE(f);
  char buf[SCN_LINE_MAX];
  ASSERT_EQ(next_line(buf, sizeof buf, f), 1);
  EXPECT_STREQ(buf, "A\n");
  ASSERT_EQ(next_line(buf, sizeof buf, f), 1);
  EXPECT_STREQ(buf, "\n");
  ASSERT_EQ(next_line(buf, sizeof buf, f), 1);
  EXPECT_STREQ(buf, "B");
  EXPECT_EQ(next_line(buf, sizeof buf, f), 0);
  std::fclose(f);
}

// --- Writing ---------------------------------------------------------------

namespace {

// Rows and columns differ, and so do the two maps, so swapped dimensions or sides would show in
// the written text.
Scenario small_scenario() {
  Scenario s{};
  s.size = 2;
  s.intel = 'h';
  s.rows = 2;
  s.col = 3;
  s.shots = 4;
  s.human.entries[0] = MapEntry{0, 0, 4, 1};
  s.human.entries[1] = MapEntry{1, 2, 1, 0};
  s.human.count = 2;
  s.comp.entries[0] = MapEntry{0, 1, 2, 1};
  s.comp.count = 1;
  return s;
}

}  // namespace

TEST_F(ScnFileTest, WriterProducesTheFormat) {
  Scenario w = small_scenario();
  ASSERT_EQ(write_scnfile(dir.file("game.sav").c_str(), &w), 0);
  EXPECT_EQ(read_text(dir.file("game.sav")),
            "PARMS\n# size:intel:rows:col:shots\n2:h:2:3:4\nENDPARMS\n"
            "MAP\n# down:over:terrain:known\n0:0:4:1\n1:2:1:0\nENDMAP\n"
            "MAP\n# down:over:terrain:known\n0:1:2:1\nENDMAP\n");
  // Only the saved game is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A zero letter is written as nothing between two colons, and an empty field reads back as zero.
// Writing the zero byte itself would cut the line short for code that treats it as a C string.
TEST_F(ScnFileTest, StrategyLetterZeroSurvivesASave) {
  Scenario w = small_scenario();
  w.intel = '\0';
  ASSERT_EQ(write_scnfile(dir.file("game.sav").c_str(), &w), 0);
  EXPECT_NE(read_text(dir.file("game.sav")).find("\n2::2:3:4\n"), std::string::npos);
  ASSERT_EQ(read_scnfile(dir.file("game.sav").c_str(), &s), 0);
  EXPECT_EQ(s.intel, '\0');
}

// The boards are 6 by 7, so each list holds 42 entries, and using unequal sides would expose a
// mix-up of down and over.
TEST_F(ScnFileTest, BoardsSurviveASave) {
  Board human = board_from({"#.~x..o", "..~~#..", "o#.....", ".......", "~~~~~~~", "#x#x#x#"},
                           {"1010101", "0000000", "1111111", "0000000", "1100110", "0000001"});
  Board comp = board_from({".......", ".#.....", ".......", "~~~....", "....#..", "x.....o"},
                          {"0000000", "0100000", "0000000", "1110000", "0000000", "1000001"});
  Scenario w{};
  w.size = 3;
  w.intel = 'h';
  w.rows = human.dmax;
  w.col = human.omax;
  w.shots = 5;
  scnscr_brd_store(nullptr, &human, &w.human);
  scnscr_brd_store(nullptr, &comp, &w.comp);
  ASSERT_EQ(w.human.count, 42);
  ASSERT_EQ(write_scnfile(dir.file("game.sav").c_str(), &w), 0);
  ASSERT_EQ(read_scnfile(dir.file("game.sav").c_str(), &s), 0);
  EXPECT_EQ(s.size, 3);
  EXPECT_EQ(s.intel, 'h');
  EXPECT_EQ(s.shots, 5);
  Board h{}, c{};
  // A map list does not carry the board's size, so the loaded rows and columns must be set before
  // the cells are filled in.
  h.dmax = c.dmax = s.rows;
  h.omax = c.omax = s.col;
  scnscr_brd_setup(nullptr, &h, &s.human);
  scnscr_brd_setup(nullptr, &c, &s.comp);
  EXPECT_EQ(board_terrain(h), board_terrain(human));
  EXPECT_EQ(board_known(h), board_known(human));
  EXPECT_EQ(board_terrain(c), board_terrain(comp));
  EXPECT_EQ(board_known(c), board_known(comp));
}

TEST_F(ScnFileTest, SaveReplacesTheOldFileWhole) {
  // Had the save been appended to these characters, the first line would not be PARMS and reading
  // would return -13.
  write_text(dir.file("game.sav"), std::string(5000, 'x'));
  Scenario w = small_scenario();
  ASSERT_EQ(write_scnfile(dir.file("game.sav").c_str(), &w), 0);
  ASSERT_EQ(read_scnfile(dir.file("game.sav").c_str(), &s), 0);
  EXPECT_EQ(s.shots, 4);
}

TEST_F(ScnFileTest, SaveThatCannotStartOrFinishKeepsTheOldState) {
  Scenario w = small_scenario();
  EXPECT_EQ(write_scnfile(dir.file("no/such/folder/game.sav").c_str(), &w), -1);
  // A folder in the way of the saved game: the new file cannot replace it.
  std::filesystem::create_directory(dir.file("game.sav"));
  // Here the new text can be written but not put in place, which has its own code, -9. The single
  // folder entry checked below shows that no temporary file stays behind.
  EXPECT_EQ(write_scnfile(dir.file("game.sav").c_str(), &w), -9);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("game.sav")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A save cut off after a number of bytes (the file size limit of a child
// process) fails and leaves the previous saved game exactly as it was.
TEST_F(ScnFileTest, InterruptedSaveLeavesThePreviousSavedGame) {
  KR_TEST_LINUX_ONLY("a file-size limit in a forked child");
#ifdef __linux__
  Scenario old = small_scenario();
  ASSERT_EQ(write_scnfile(dir.file("game.sav").c_str(), &old), 0);
  // Kept as text, so the comparison in the loop catches any changed byte.
  const std::string before = read_text(dir.file("game.sav"));

  Board big = board_from({".........", ".........", ".........", ".........", ".........", ".........",
                          ".........", ".........", "........."});
  Scenario w{};
  w.rows = w.col = 9;
  w.intel = 'm';
  scnscr_brd_store(nullptr, &big, &w.human);
  scnscr_brd_store(nullptr, &big, &w.comp);
  // Each map holds 81 lines of 8 bytes, 648 in all, so the two need 1296 bytes before headers.
  // Even the largest limit, 1200, therefore cuts the save short; 0 stops it at the first byte.
  for (rlim_t limit : {rlim_t{0}, rlim_t{10}, rlim_t{100}, rlim_t{700}, rlim_t{1200}}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Exceeding the size limit raises SIGXFSZ, which would kill the child by default. Ignored,
      // it lets the write fail with an error that the save code has to report.
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl = {limit, limit};
      setrlimit(RLIMIT_FSIZE, &rl);
      // The limit cannot be raised again by an ordinary process, so it is set in the child alone.
      // The result is negated to fit an exit status, turning -9 into 9, and _exit skips the test
      // program's own cleanup, which belongs to the parent.
      _exit(-write_scnfile(dir.file("game.sav").c_str(), &w));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0) << "limit " << limit;
    EXPECT_EQ(read_text(dir.file("game.sav")), before) << "limit " << limit;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "limit " << limit;
  }
  // Without a limit the same save goes through.
  ASSERT_EQ(write_scnfile(dir.file("game.sav").c_str(), &w), 0);
  ASSERT_EQ(read_scnfile(dir.file("game.sav").c_str(), &s), 0);
  EXPECT_EQ(s.human.count, 81);
#endif
}

// A stream on which every write fails (the file is open for reading only),
// unbuffered so that each section writer meets the failure itself.
TEST_F(ScnFileTest, SectionWritersReportAFailingStream) {
  Scenario w = small_scenario();
  // The file must exist, as opening with "rb" does not create one.
  write_text(dir.file("read-only"), "");
  for (int section = 0; section < 2; section++) {
    FILE *f = std::fopen(dir.file("read-only").c_str(), "rb");
    ASSERT_TRUE(f);
    setvbuf(f, nullptr, _IONBF, 0);
    EXPECT_EQ(section == 0 ? write_parms(f, &w) : write_map(f, &w.human), -1) << "section " << section;
    std::fclose(f);
  }
  // The same scenario on a writable stream returns 0, so the failures above come from the stream
  // and not from the data.
  FILE *f = std::fopen(dir.file("writable").c_str(), "wb");
  ASSERT_TRUE(f);
  EXPECT_EQ(write_parms(f, &w), 0);
  EXPECT_EQ(write_map(f, &w.human), 0);
  std::fclose(f);
}

// --- Boards and map lists --------------------------------------------------

TEST(BoardSetup, SetsListedCellsOnlyAndStaysInsideTheBoard) {
  // Starts from an all-grass board so that changes stand out: cell 0,1 becomes water and 2,2 a
  // city. The mark of 5 must survive, since setup touches terrain and known but not mark.
  Board b = board_from({"...", "...", "..."});
  b.cells[2][2].mark = 5;
  MapList m{};
  m.entries[0] = MapEntry{0, 1, 4, 1};
  m.entries[1] = MapEntry{2, 2, 1, 0};
  m.entries[2] = MapEntry{9, 0, 1, 1};   // not a cell of any Board
  m.entries[3] = MapEntry{0, -1, 1, 1};
  m.count = 4;
  scnscr_brd_setup(nullptr, &b, &m);
  EXPECT_EQ(board_terrain(b), ".~.\n...\n..#\n");
  EXPECT_EQ(board_known(b), "010\n000\n000\n");
  EXPECT_EQ(b.cells[2][2].mark, 5);
  // A negative count acts as an empty list and leaves the board as it was.
  m.count = -3;
  scnscr_brd_setup(nullptr, &b, &m);
  EXPECT_EQ(board_terrain(b), ".~.\n...\n..#\n");
}

TEST(BoardStore, ListsEveryCellRowByRow) {
  Board b = board_from({"#.~", "xo."}, {"100", "011"});
  MapList m{};
  scnscr_brd_store(nullptr, &b, &m);
  ASSERT_EQ(m.count, 6);
  // Each row is down, over, terrain, known. With three columns, cell 1,0 lands at index 1 * 3 + 0
  // = 3. The expected values also show the drawing letters: '.' is 0, '#' is 1, 'x' is 2, 'o' is 3
  // and '~' is 4. Unknown cells are listed too.
  const int want[6][4] = {{0, 0, 1, 1}, {0, 1, 0, 0}, {0, 2, 4, 0}, {1, 0, 2, 0}, {1, 1, 3, 1}, {1, 2, 0, 1}};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(m.entries[i].down, want[i][0]) << i;
    EXPECT_EQ(m.entries[i].over, want[i][1]) << i;
    EXPECT_EQ(m.entries[i].terrain, want[i][2]) << i;
    EXPECT_EQ(m.entries[i].known, want[i][3]) << i;
  }
}
