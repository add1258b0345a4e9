#include "archive.h"
#include "file.h"
#include "mem.h"
#include "os.h"
#include "run_folder.h"
#include "same_bytes.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that can't be opened gives an empty string, the same as an empty file, so callers notice
// a missing one only through the comparison that follows.
std::string file_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Rewrites an existing file in place rather than replacing it. The stream's destructor flushes and
// closes, so the bytes can be read by the time this returns.
void put_file(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Reads the member a stream is positioned at: where it starts and its bytes.
struct Found {
  bool ok;
  long offset;
  std::string bytes;
};

Found open_member(const char *path, const char *pattern) {
  // Starts at a value no lookup should leave behind: a failed one has to set it to 0, which is
  // checked below.
  int length = -1;
  FILE *f = archive_open(path, pattern, &length);
  if (!f) {
    EXPECT_EQ(length, 0) << pattern;
    return {false, 0, ""};
  }
  // The offset is taken before anything is read, since ftell gives the position in the whole
  // archive file and reading would move it.
  Found r{true, std::ftell(f), std::string(static_cast<size_t>(length), '\0')};
  EXPECT_EQ(std::fread(r.bytes.data(), 1, r.bytes.size(), f), r.bytes.size()) << pattern;
  std::fclose(f);
  return r;
}

struct Stored {
  std::string name, file;
};

// The members the build packed into this test program, in order (see
// extra.cmake); the first is the program itself.
const std::vector<Stored> &packed() {
  // The program's own entry, main.exe, is not in this list; the tests deal with it separately. The
  // order matters, because offsets are added up along it and the first match is expected to win.
  static const std::vector<Stored> members = {
      {"blast.gif", "blast.gif"},
      {"city.gif", "city.gif"},
      {"fonts/unifont16.txt", "unifont16.txt"},
      {"x/y/fonts/unifont16.txt", "unifont16_deep.txt"},
      {"\xC3\xA9.gif", "e_acute.gif"},
      {"ab.gif", "ab.gif"},
      {"empty.bin", "empty.bin"},
      {"sub/city.gif", "city2.gif"},
  };
  return members;
}

// This test program's own file, in toolkit form.
std::string self_path() {
  char *p = path_from_host(os_program_path().c_str());
  std::string s = p;
  mem_free(p);
  return s;
}
const std::string self_file = self_path();
const char *self = self_file.c_str();

// The archive format written out directly: members, directory, length, trailer.
std::string make_archive(const std::vector<std::pair<std::string, std::string>> &members) {
  // Data and directory grow side by side. The member "one" holding "first" adds "first" and a 0 to
  // the data, and "one", 0, "5", 0 to the directory. The size leaves out the separating 0, so a
  // reader adds 1 to get from one member's end to the next one's start.
  std::string data, dir;
  for (const auto &[name, bytes] : members) {
    data += bytes;
    data.push_back('\0');
    dir += name;
    dir.push_back('\0');
    dir += std::to_string(bytes.size());
    dir.push_back('\0');
  }
  // The zeros are built as one-character strings because appending the literal "\0" would add
  // nothing: it ends at its first 0. The directory length counts neither the 0 in front of it nor
  // the one behind.
  return data + dir + std::string(1, '\0') + std::to_string(dir.size()) + std::string(1, '\0') + ARCHIVE_TRAILER;
}

// The match as the format defines it, tried the slow way.
bool reference_match(const char *p, const char *s) {
  // A used-up pattern matches only a used-up name, so the match covers the whole name and not just
  // a prefix of it.
  if (*p == 0) return *s == 0;
  // Tries the rest of the pattern at each byte of the name, the terminator included, so a star can
  // stand for nothing: "a*" matches "a". This has to come before the test for an ended name, or
  // "**" would fail on the empty one.
  if (*p == '*') {
    for (const char *t = s;; t++) {
      if (reference_match(p + 1, t)) return true;
      if (*t == 0) return false;
    }
  }
  if (*s == 0) return false;
  if (*p == '?') {
    const char *t = s + 1;
    if (static_cast<unsigned char>(*s) >= 0xC0)
      while ((static_cast<unsigned char>(*t) & 0xC0) == 0x80) t++;
    return reference_match(p + 1, t);
  }
  return *p == *s && reference_match(p + 1, s + 1);
}

}  // namespace

TEST(ArchiveTest, PackedProgramFindsItsMembers) {
  ASSERT_EQ(archive_present(self), 1);
  Found program = open_member(self, "main.exe");
  ASSERT_TRUE(program.ok);
  EXPECT_EQ(program.offset, 0);
  // The program's own bytes come first: an ELF or a PE file; on the web the
  // archive has a file of its own and no program in it.
#if defined(_WIN32)
  EXPECT_TRUE(same_bytes(program.bytes.substr(0, 2), "MZ"));
#elif defined(__EMSCRIPTEN__)
  EXPECT_EQ(program.bytes.size(), 0u);
#else
  EXPECT_TRUE(same_bytes(program.bytes.substr(0, 4), "\x7f" "ELF"));
#endif

  long at = static_cast<long>(program.bytes.size()) + 1;
  std::string dir = "main.exe" + std::string(1, '\0') + std::to_string(program.bytes.size()) + std::string(1, '\0');
  for (const Stored &m : packed()) {
    std::string expected = file_bytes(std::string(KR_ARCHIVE_MEMBERS) + "/" + m.file);
    Found got = open_member(self, m.name.c_str());
    ASSERT_TRUE(got.ok) << m.name;
    EXPECT_EQ(got.offset, at) << m.name;
    EXPECT_TRUE(same_bytes(got.bytes, expected)) << m.name;
    at += static_cast<long>(expected.size()) + 1;
    dir += m.name + std::string(1, '\0') + std::to_string(expected.size()) + std::string(1, '\0');
  }
  // After the members: the directory, a 0, its length, a 0 and the trailer.
  std::string whole = file_bytes(self);
  std::string tail = dir + std::string(1, '\0') + std::to_string(dir.size()) + std::string(1, '\0') + ARCHIVE_TRAILER;
  ASSERT_EQ(whole.size(), at + tail.size());
  EXPECT_TRUE(same_bytes(whole.substr(static_cast<size_t>(at)), tail));
  // The program before packing is followed by its separator and the first member.
  EXPECT_TRUE(same_bytes(whole.substr(0, program.bytes.size()), program.bytes));
  EXPECT_EQ(whole[program.bytes.size()], '\0');
}

TEST(ArchiveTest, PatternsPickTheFirstMatch) {
  struct Case {
    const char *pattern;
    const char *member;  // none: nothing matches
  } cases[] = {
      {"CITY.GIF", nullptr},
      {"city.gif", "city.gif"},
      {"*city.gif", "city.gif"},
      {"sub/*", "sub/city.gif"},
      {"*fonts/unifont16.txt", "fonts/unifont16.txt"},
      {"x/*/fonts/unifont16.txt", "x/y/fonts/unifont16.txt"},
      {"?.gif", "\xC3\xA9.gif"},
      {"??.gif", "ab.gif"},
      {"*.gif", "blast.gif"},
      {"*", "main.exe"},
      {"empty.bin", "empty.bin"},
      {"missing", nullptr},
      {"", nullptr},
  };
  for (const Case &c : cases) {
    Found got = open_member(self, c.pattern);
    EXPECT_EQ(got.ok, c.member != nullptr) << c.pattern;
    // A mismatch was reported just above; there is nothing to compare unless a member was both
    // found and expected.
    if (!got.ok || !c.member) continue;
    // Opening the expected member by its full name gives the offset to compare with. Equal bytes
    // alone would not show which of two like members was picked.
    Found direct = open_member(self, c.member);
    EXPECT_EQ(got.offset, direct.offset) << c.pattern;
    EXPECT_TRUE(same_bytes(got.bytes, direct.bytes)) << c.pattern;
  }
  // A null pattern finds nothing, and the null length beside it must not be written to.
  EXPECT_EQ(archive_open(self, nullptr, nullptr), nullptr);
  FILE *f = archive_open(self, "city.gif", nullptr);  // the length is optional
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}

TEST(ArchiveTest, MatchCases) {
  struct Case {
    const char *pattern, *name;
    int match;
  } cases[] = {
      {"*fonts/unifont16.txt", "fonts/unifont16.txt", 1},
      {"*fonts/unifont16.txt", "x/y/fonts/unifont16.txt", 1},
      {"?.gif", "\xC3\xA9.gif", 1},
      {"?.gif", "\xE2\x82\xAC.gif", 1},
      {"?.gif", "ab.gif", 0},
      {"?.gif", ".gif", 0},
      // Stray continuation bytes are one character each.
      {"?", "\xA9\xA9", 0},
      {"??", "\xA9\xA9", 1},
      {"?", "\xC3\xA9\xA9", 1},
      {"a*", "a", 1},
      {"*a", "bba", 1},
      {"*a", "bab", 0},
      {"*a", "ab", 0},
      {"a*b*c", "aXbYbZc", 1},
      {"a*b*c", "aXbYbZ", 0},
      {"**", "", 1},
      {"", "", 1},
      {"", "x", 0},
      {"x", "", 0},
      {"A", "a", 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(archive_match(c.pattern, c.name), c.match) << "\"" << c.pattern << "\" on \"" << c.name << "\"";
}

TEST(ArchiveTest, MatchAgreesWithTheDefinition) {
  // Short random patterns and names over a few bytes, a two-byte and a
  // three-byte UTF-8 character and a stray continuation byte.
  const std::vector<std::string> name_pieces = {"a", "b", "/", "\xC3\xA9", "\xE2\x82\xAC", "\xA9"};
  // The lone C3 and A9 let a pattern match one half of a two-byte character as a literal, so that
  // a following "?" begins in the middle of it.
  const std::vector<std::string> pattern_pieces = {"a", "b", "/", "*", "?", "\xC3\xA9", "\xC3", "\xA9"};
  // The fixed seed gives the same 20000 pairs on each run, so a failure can be repeated.
  std::mt19937 rng(1234);
  for (int i = 0; i < 20000; i++) {
    std::string p, s;
    // Up to 6 pieces for a pattern and up to 7 for a name, the empty string included. Short
    // strings also keep the backtracking of reference_match cheap.
    for (int k = rng() % 7; k > 0; k--) p += pattern_pieces[rng() % pattern_pieces.size()];
    for (int k = rng() % 8; k > 0; k--) s += name_pieces[rng() % name_pieces.size()];
    ASSERT_EQ(archive_match(p.c_str(), s.c_str()) != 0, reference_match(p.c_str(), s.c_str()))
        << "pattern \"" << p << "\" on \"" << s << "\"";
  }
}

using ArchiveFileTest = RunFolderTest;

TEST_F(ArchiveFileTest, DamagedArchivesGiveNone) {
  const std::string good = make_archive({{"main.exe", "PROGRAM"}, {"one", "first"}, {"two", "second!"}});
  put_file("good", good);
  Found two = open_member("good", "two");
  ASSERT_TRUE(two.ok);
  // "PROGRAM" and its 0 fill 0 to 7, "first" and its 0 fill 8 to 13, so "second!" starts at 14.
  EXPECT_EQ(two.offset, 14);
  EXPECT_TRUE(same_bytes(two.bytes, "second!"));

  // Member data, then a directory given as it stands.
  auto with_dir = [](const std::string &data, const std::string &dir) {
    return data + dir + std::string(1, '\0') + std::to_string(dir.size()) + std::string(1, '\0') + ARCHIVE_TRAILER;
  };
  const std::string z(1, '\0');
  const std::string program = "PROGRAM" + z;
  // Counted from the end: 26 bytes of trailer, then the 0 and the two digits before it. The
  // directory is 11 bytes for main.exe and 6 each for the other two, 23 in all. The next line
  // stops the test if the trailer or the members change without this sum.
  const size_t digits = good.size() - 26 - 3;  // the directory length "23"
  ASSERT_EQ(good.substr(digits, 2), "23");
  const std::string tail = z + ARCHIVE_TRAILER;
  struct Case {
    const char *what;
    std::function<std::string()> make;
  } cases[] = {
      {"no trailer", [&] { return good.substr(0, good.size() - 1); }},
      {"trailer alone", [&] { return z + z + ARCHIVE_TRAILER; }},
      {"shorter than a trailer", [&] { return std::string(ARCHIVE_TRAILER).substr(1); }},
      {"length with a letter", [&] { std::string s = good; s[digits] = 'x'; return s; }},
      {"length reaching before the file", [&] { return good.substr(0, digits) + "9999" + tail; }},
      {"length longer than any file", [&] { return good.substr(0, digits) + std::string(40, '9') + tail; }},
      {"no 0 in front of the length", [&] { return std::string(30, '1') + tail; }},
      {"empty directory", [&] { return "x" + z + tail; }},
      {"size with a letter", [&] { return with_dir(program, "main.exe" + z + "7x" + z); }},
      {"negative size", [&] { return with_dir(program, "main.exe" + z + "-7" + z); }},
      {"empty size", [&] { return with_dir(program, "main.exe" + z + z); }},
      {"member reaching into the directory", [&] { return with_dir(program, "main.exe" + z + "9" + z); }},
      {"member reaching outside the file", [&] { return with_dir(program, "main.exe" + z + "1000" + z); }},
      {"later member reaching outside the file",
       [&] { return with_dir(program + "first" + z, "main.exe" + z + "7" + z + "two" + z + "900" + z); }},
      {"size without its 0", [&] { return with_dir(program, "main.exe" + z + "7"); }},
      {"name without its 0", [&] { return with_dir(program, "main.exe"); }},
  };
  // The same data with a sound entry has to open; otherwise the damaged directories below could be
  // refused for some unrelated reason.
  put_file("control", with_dir(program, "main.exe" + z + "7" + z));
  EXPECT_TRUE(same_bytes(open_member("control", "main.exe").bytes, "PROGRAM")) << "the undamaged form of the cases below";
  for (const Case &c : cases) {
    std::string bytes = c.make();
    put_file("damaged", bytes);
    // Both lookups must fail, even where the first entry is sound and "*" would match it: one bad
    // entry anywhere makes the whole archive give no members.
    EXPECT_EQ(open_member("damaged", "*").ok, false) << c.what;
    EXPECT_EQ(open_member("damaged", "two").ok, false) << c.what;
  }
  // Presence is judged more loosely than opening: this file counts as an archive although none of
  // its members can be opened.
  EXPECT_EQ(archive_present("damaged"), 1) << "the last case still ends with the trailer";
  put_file("plain", "just a program, no archive at all");
  EXPECT_EQ(archive_present("plain"), 0);
  EXPECT_FALSE(open_member("plain", "*").ok);
  EXPECT_EQ(archive_present("missing"), 0);
  EXPECT_FALSE(open_member("missing", "*").ok);
}

TEST_F(ArchiveFileTest, AMemberStreamEndsWithItsMember) {
  put_file("prog", make_archive({{"main.exe", "PROGRAM"}, {"one", "first"}, {"none", ""}, {"two", "second!"}}));
  // "one" at 8..12, "none" at 14 with no bytes, "two" at 15..21.
  int length = -1;
  FILE *f = archive_open("prog", "one", &length);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(std::ftell(f), 8);
  char buf[64];
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 5u);
  EXPECT_EQ(std::string(buf, 5), "first");
  EXPECT_NE(std::feof(f), 0);
  EXPECT_EQ(std::fgetc(f), EOF) << "no separator, no next member";
  // The end is the member's; positions are the file's.
  EXPECT_EQ(std::fseek(f, 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(f), 13);
  // Past the member there is nothing, not the archive's next bytes.
  ASSERT_EQ(std::fseek(f, 14, SEEK_SET), 0);
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 0u) << "the member after it";
  ASSERT_EQ(std::fseek(f, 13, SEEK_SET), 0);
  EXPECT_EQ(std::fseek(f, -2, SEEK_CUR), 0);
  EXPECT_EQ(std::fgetc(f), 's');
  EXPECT_EQ(std::fseek(f, 8, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(f), 'f');
  EXPECT_EQ(std::fseek(f, 12, SEEK_SET), 0);
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 1u);
  std::fclose(f);

  f = archive_open("prog", "none", &length);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(std::fgetc(f), EOF);
  std::fclose(f);

  f = archive_open("prog", "two", &length);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 7u) << "the directory after it is not read";
  std::fclose(f);
}

TEST_F(ArchiveFileTest, TheFirstOfSeveralMatchingMembersWins) {
  // The members start at 0, 8, 16, 23 and 32. The second a.gif at 23 is in none of the expected
  // results, since the one at 8 comes before it for any pattern that fits both.
  put_file("several", make_archive({{"main.exe", "PROGRAM"},
                                    {"a.gif", "first a"},
                                    {"b.gif", "then b"},
                                    {"a.gif", "second a"},
                                    {"sub/a.gif", "deep a"}}));
  struct Case {
    const char *pattern, *bytes;
    long offset;
  } cases[] = {
      {"a.gif", "first a", 8},      // the same name twice
      {"*.gif", "first a", 8},      // every picture matches
      {"?.gif", "first a", 8},
      {"*a.gif", "first a", 8},     // a.gif twice and sub/a.gif
      {"*/a.gif", "deep a", 32},
      {"b*", "then b", 16},
      {"*", "PROGRAM", 0},
  };
  for (const Case &c : cases) {
    Found got = open_member("several", c.pattern);
    ASSERT_TRUE(got.ok) << c.pattern;
    EXPECT_EQ(got.offset, c.offset) << c.pattern;
    EXPECT_TRUE(same_bytes(got.bytes, c.bytes)) << c.pattern;
  }
}

// Waits until every file named has not changed for more than two seconds:
// the members of a file whose last change is that old are kept for later
// lookups.
static void wait_until_settled(const std::vector<std::string> &paths) {
  for (int tries = 0; tries < 60; tries++) {
    bool settled = true;
    for (const std::string &p : paths) {
      os_file_info st;
      ASSERT_TRUE(os_stat(p.c_str(), &st)) << p;
      settled = settled && st.ctime_ns / 1000000000 + 2 < std::time(nullptr);
    }
    if (settled) return;
    usleep(100000);
  }
  FAIL() << "the files' change times stayed recent";
}

TEST_F(ArchiveFileTest, AChangedFileIsReadAgain) {
  const std::string before = make_archive({{"main.exe", "PROGRAM"}, {"a.gif", "old a"}, {"b.gif", "old b"}});
  std::vector<std::string> names = {"prog", "moved"};
  for (int i = 0; i < 6; i++) names.push_back("other" + std::to_string(i));
  for (const std::string &n : names) put_file(n, before);
  wait_until_settled(names);
  ASSERT_TRUE(same_bytes(open_member("prog", "a.gif").bytes, "old a"));
  ASSERT_FALSE(open_member("prog", "c.gif").ok);

  struct Case {
    const char *what;
    std::string bytes;
    const char *a, *b, *c;  // what each member holds now; none: gone
  } cases[] = {
      // The same length: only the file's times tell the change.
      {"same length, members renamed", make_archive({{"main.exe", "PROGRAM"}, {"c.gif", "old a"}, {"b.gif", "old b"}}),
       nullptr, "old b", "old a"},
      {"same length, bytes changed", make_archive({{"main.exe", "PROGRAM"}, {"a.gif", "new a"}, {"b.gif", "new b"}}),
       "new a", "new b", nullptr},
      {"longer", make_archive({{"main.exe", "PROGRAM"}, {"b.gif", "longer b"}, {"a.gif", "a"}}), "a", "longer b",
       nullptr},
      {"no archive any more", "PROGRAM", nullptr, nullptr, nullptr},
      {"back as it was", before, "old a", "old b", nullptr},
  };
  auto expect_members = [](const char *path, const Case &c) {
    for (auto [pattern, want] : {std::pair{"a.gif", c.a}, {"b.gif", c.b}, {"c.gif", c.c}}) {
      Found got = open_member(path, pattern);
      EXPECT_EQ(got.ok, want != nullptr) << c.what << ": " << pattern;
      if (got.ok && want) {
        EXPECT_TRUE(same_bytes(got.bytes, want)) << c.what << ": " << pattern;
      }
    }
  };
  for (const Case &c : cases) {
    put_file("prog", c.bytes);
    expect_members("prog", c);
    expect_members("prog", c);  // asked again, from what was kept
  }
  // Replaced by another file under the same name.
  put_file("moved", cases[0].bytes);
  ASSERT_EQ(file_replace("moved", "prog"), 1);
  expect_members("prog", cases[0]);
  // Many archives asked about in turn: each still gives its own members,
  // the ones asked about long ago too.
  for (int i = 0; i < 6; i++) ASSERT_TRUE(open_member(("other" + std::to_string(i)).c_str(), "b.gif").ok);
  put_file("other0", cases[1].bytes);
  expect_members("other0", cases[1]);
  expect_members("other5", Case{"untouched", "", "old a", "old b", nullptr});
}

// A file rewritten in place right after a lookup, with the same length, may
// keep the same times on a file system whose clock ticks coarsely: members
// of a file changed so recently are never kept, so each lookup reads the
// file as it is now.
TEST_F(ArchiveFileTest, AnArchiveRewrittenRightAfterALookupIsReadAgain) {
  for (int i = 0; i < 200; i++) {
    char bytes[8];
    std::snprintf(bytes, sizeof bytes, "gen%03d", i);
    put_file("fresh", make_archive({{"main.exe", "PROGRAM"}, {"a.gif", bytes}}));
    Found got = open_member("fresh", "a.gif");
    ASSERT_TRUE(got.ok) << i;
    ASSERT_TRUE(same_bytes(got.bytes, bytes)) << "rewrite " << i << " read as " << got.bytes;
  }
}
