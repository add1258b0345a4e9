#include "portable.h"
#include "file.h"
#include "mem.h"
#include "os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// A fresh folder under /tmp, removed with everything in it afterwards.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test_make_temp_dir("kr_file_");
    ASSERT_NE(dir, "");
    chmod(dir.c_str(), 0755);
  }
  void TearDown() override {
    std::error_code ec;
    // Windows removes no read-only file: give them all write permission back.
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir, ec);
    EXPECT_FALSE(ec) << ec.message();
  }
  std::string at(const char *name) const { return dir + "/" + name; }
  void write(const char *name, const char *text) const {
    FILE *f = file_open(at(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    ASSERT_EQ(file_close(f), 1);
  }
  std::string dir;
};

// Whether the host writes its paths with drive letters and backslashes.
const bool kDrives = os_separator() == '\\';

std::string take(char *s) {
  std::string r = s ? s : "(none)";
  mem_free(s);
  return r;
}

// As the unprivileged user, so that permission bits count even when the
// tests run as root.
#ifdef __linux__
void drop_privileges() {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(200);
}
#endif

}  // namespace

// path_normalise works in place. A ".." folds away the folder before it, but the pass does not go
// back for another: "a/b/../../c" loses b and one "..", leaving "a/../c". A final ".." without a
// slash stays.
TEST(PathTest, NormaliseCases) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"a/./b//c/../d", "a/b/d"},
      {"../../x/y/../z", "../../x/z"},
      {"a/b/../../c", "a/../c"},
      {"a/b/..", "a/b/.."},
      {"./././a", "a"},
      {"/../../a", "/a"},
      {"/a/../b", "/b"},
      {"a////b", "a/b"},
      {"a/././b", "a/b"},
      {"", ""},
      {"x/../", ""},
      // A ".." left at a working start is no folder name to fold away.
      {"a/../../../b", "../../b"},
      {"x/a/../../../b", "x/../../b"},
      {"/x/a/../../../b", "/x/../../b"},
  };
  for (const Case &c : cases) {
    char buf[64];
    std::strcpy(buf, c.in);
    path_normalise(buf);
    EXPECT_STREQ(buf, c.out) << "normalising \"" << c.in << "\"";
  }
}

// The result is normalised too, so the ".." removes games from "C:/games". An empty folder adds no
// slash, or "x" would become "/x".
TEST(PathTest, JoinCases) {
  struct Case {
    const char *folder, *name, *out;
  } cases[] = {
      {"C:/games", "../data/./x.gif", "C:/data/x.gif"},
      {"", "x", "x"},
      {"a/", "b", "a/b"},
      {"a", "b", "a/b"},
      {"/", "etc", "/etc"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(take(path_join(c.folder, c.name)), c.out) << "joining \"" << c.folder << "\" and \"" << c.name << "\"";
}

TEST(PathTest, LastAndHostForm) {
  char p[] = "a/b/c.gif";
  EXPECT_EQ(path_last(p), p + 4);
  const char *q = "plain.gif";
  EXPECT_EQ(path_last(q), q);
  EXPECT_STREQ(path_last("a/"), "");
  EXPECT_EQ(path_last(static_cast<const char *>(nullptr)), nullptr);
  char *h = path_to_host(p);
  EXPECT_NE(h, p);
  EXPECT_EQ(take(h), kDrives ? "a\\b\\c.gif" : "a/b/c.gif");
  EXPECT_EQ(take(path_from_host("/x/y")), "/x/y") << "a host that writes '\\' takes '/' too";
}

// Host paths of a system with drive letters and backslashes, both ways;
// on one without, the toolkit form is the host form.
TEST(PathTest, HostFormBothWaysAndAbsolutePaths) {
  const struct {
    const char *host, *toolkit;
    int absolute;
  } cases[] = {
      {"Z:\\games\\kettlerain.exe", "Z:/games/kettlerain.exe", 1},
      {"c:\\x", "c:/x", 1},
      {"games\\kettlerain.exe", "games/kettlerain.exe", 0},
      {"\\games\\x", "/games/x", 1},
      {"C:x", "C:x", 0},
  };
  for (const auto &c : cases) {
    if (kDrives) {
      EXPECT_EQ(take(path_from_host(c.host)), c.toolkit) << c.host;
      EXPECT_EQ(take(path_to_host(c.toolkit)), c.host) << c.toolkit;
      EXPECT_EQ(path_absolute(c.toolkit), c.absolute) << c.toolkit;
    } else {
      EXPECT_EQ(take(path_from_host(c.host)), c.host) << c.host;
      EXPECT_EQ(path_absolute(c.toolkit), c.toolkit[0] == '/') << c.toolkit;
    }
  }
}


TEST_F(FileTest, OpenWriteSizeRenameDelete) {
  write("one.txt", "hello");
  EXPECT_EQ(file_size(at("one.txt").c_str()), 5);
  EXPECT_EQ(file_rename(at("one.txt").c_str(), at("two.txt").c_str()), 1);
  EXPECT_EQ(file_size(at("one.txt").c_str()), -1);
  EXPECT_EQ(file_size(at("two.txt").c_str()), 5);
  EXPECT_EQ(file_open(at("one.txt").c_str(), "rb"), nullptr);
  EXPECT_EQ(file_delete(at("two.txt").c_str()), 1);
  EXPECT_EQ(file_delete(at("two.txt").c_str()), 0);
  EXPECT_EQ(file_type(at("two.txt").c_str()), 0);
  EXPECT_EQ(file_size(dir.c_str()), -1) << "a folder has no byte size";
  EXPECT_EQ(file_close(nullptr), 0);
}

TEST_F(FileTest, TimeIsSecondsSince1970) {
  write("t", "x");
  ASSERT_TRUE(test_set_mtime(at("t"), 1014940800, 999000));
  EXPECT_EQ(file_time(at("t").c_str()), 1014940800);  // 2002-03-01 00:00:00 UTC
  EXPECT_EQ(file_time(at("missing").c_str()), -1);
}

TEST_F(FileTest, TypeBits) {
  // Runnable: by its mode bits, or on a host with drives by its name.
  const char *prog = kDrives ? "PROG.Exe" : "prog";
  write(prog, "#!/bin/sh\n");
  write("data.txt", "x");
  chmod(at(prog).c_str(), 0755);
  chmod(at("data.txt").c_str(), 0644);
  EXPECT_EQ(file_type(at(prog).c_str()), FILE_RUNNABLE | FILE_WRITABLE | FILE_EXISTS | FILE_PLAIN);
  EXPECT_EQ(file_type(at("data.txt").c_str()), FILE_WRITABLE | FILE_EXISTS | FILE_PLAIN);
  EXPECT_EQ(file_type(dir.c_str()), 2 + 4 + 8);
  EXPECT_EQ(file_type(at("missing").c_str()), 0);
  EXPECT_EQ(file_type(nullptr), 0);
}

TEST_F(FileTest, ReadOnlyBitsForAnotherUser) {
  write("GAME.EXE", "x");
  chmod(at("GAME.EXE").c_str(), 0555);
  std::string p = at("GAME.EXE");
  KR_EXPECT_EXIT(
      {
        drop_privileges();
        std::_Exit(file_type(p.c_str()));
      },
      ::testing::ExitedWithCode(1 + 4 + 16), "");
  // A folder the user may not write.
  ASSERT_EQ(dir_make(at("ro").c_str()), 1);
  chmod(at("ro").c_str(), 0555);
  std::string ro = at("ro");
  KR_EXPECT_EXIT(
      {
        drop_privileges();
        std::_Exit(file_type(ro.c_str()));
      },
      ::testing::ExitedWithCode(4 + 8), "");
}

TEST_F(FileTest, FoldersAndListing) {
  ASSERT_EQ(dir_make(at("sub").c_str()), 1);
  EXPECT_EQ(dir_make(at("sub").c_str()), 0);
  write("sub/a", "1");
  write("sub/b", "2");
  DirList *list = dir_open(at("sub").c_str());
  ASSERT_NE(list, nullptr);
  std::set<std::string> names;
  // The listing has no fixed order, so the names are gathered in a set before comparing.
  for (const char *n; (n = dir_next(list));) names.insert(n);
  EXPECT_EQ(dir_next(list), nullptr);
  EXPECT_EQ(dir_close(list), 1);
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "a", "b"}));
  EXPECT_EQ(dir_open(at("missing").c_str()), nullptr);

  EXPECT_EQ(dir_remove(at("sub").c_str()), 0) << "not empty";
  EXPECT_EQ(file_delete(at("sub/a").c_str()), 1);
  EXPECT_EQ(file_delete(at("sub/b").c_str()), 1);
  EXPECT_EQ(dir_rename(at("sub").c_str(), at("moved").c_str()), 1);
  EXPECT_EQ(dir_remove(at("moved").c_str()), 1);
  EXPECT_EQ(file_type(at("moved").c_str()), 0);
}

TEST_F(FileTest, CurrentFolder) {
  std::string before = take(dir_current());
  ASSERT_EQ(before.back(), '/');
  ASSERT_EQ(dir_change(dir.c_str()), 1);
  const std::string real = test_real_path(dir);
  ASSERT_NE(real, "");
  EXPECT_EQ(take(dir_current()), std::string(real) + "/");
  // The root: of the drive on a host with drives, with one '/'.
  ASSERT_EQ(dir_change("/"), 1);
  EXPECT_EQ(take(dir_current()), kDrives ? real.substr(0, 2) + "/" : "/");
  EXPECT_EQ(dir_change(at("missing").c_str()), 0);
  ASSERT_EQ(dir_change(before.c_str()), 1);
}

TEST_F(FileTest, CurrentFolderLongerThanFirstBuffer) {
  // Windows keeps its current folder within the classic path limit (and
  // Wine's own handling of a deeper one overflows its stack at exit).
  if (kDrives) GTEST_SKIP() << "the current folder of Windows is shorter than the first buffer";
  std::string deep = dir;
  std::string piece(100, 'd');
  for (int i = 0; i < 8; ++i) {
    deep += "/" + piece;
    ASSERT_EQ(dir_make(deep.c_str()), 1);
  }
  std::string before = take(dir_current());
  ASSERT_EQ(dir_change(deep.c_str()), 1);
  const std::string real = test_real_path(deep);
  ASSERT_NE(real, "");
  EXPECT_EQ(take(dir_current()), std::string(real) + "/");
  ASSERT_EQ(dir_change(before.c_str()), 1);
  // Folders this deep are removed one by one: a host's longest path may
  // not reach them otherwise.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(dir_remove(deep.c_str()), 1) << deep.size() << " characters";
    deep.erase(deep.rfind('/'));
  }
}
