// The platform layer's program services as each target has them.
#include "os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// A program that is not there does not start, on any host; on the web no
// program starts at all.
TEST(OsSpawn, AMissingProgramDoesNotStart) {
  EXPECT_FALSE(os_spawn({"kr-no-such-program-anywhere"}));
  EXPECT_FALSE(os_spawn({}));
  EXPECT_FALSE(os_spawn({""}));
#ifdef __EMSCRIPTEN__
  EXPECT_FALSE(os_spawn({"/bin/true"})) << "a web program starts no other";
#endif
}

// The program's own file is named by an absolute path (in toolkit form,
// '/' for the host's separator).
TEST(OsProgramPath, IsAbsolute) {
  std::string self = os_program_path();
  ASSERT_FALSE(self.empty());
  std::replace(self.begin(), self.end(), os_separator(), '/');
  EXPECT_TRUE(os_path_absolute(self.c_str())) << self;
}

#ifdef __linux__
// The temporary folder: TMPDIR when it is absolute, else /tmp; a relative
// TMPDIR would put files inside whatever folder the program started in.
TEST(OsTempDir, AnAbsoluteTmpdirOrElseTmp) {
  const char* saved = std::getenv("TMPDIR");
  std::string keep = saved ? saved : "";
  struct Case {
    const char* tmpdir;  // nullptr: unset
    const char* want;
  } cases[] = {{nullptr, "/tmp"}, {"/var/tmp", "/var/tmp"}, {"relative/tmp", "/tmp"}, {"", "/tmp"}};
  for (const Case& c : cases) {
    if (c.tmpdir)
      setenv("TMPDIR", c.tmpdir, 1);
    else
      unsetenv("TMPDIR");
    EXPECT_EQ(os_temp_dir(), c.want) << (c.tmpdir ? c.tmpdir : "(unset)");
  }
  if (saved)
    setenv("TMPDIR", keep.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// A program started with environment entries sees them in place of its
// own values of the same names, once each (as the environment it was
// given shows, before a shell folds duplicates), and the rest of the
// environment as it is.
TEST(OsSpawn, EnvironmentEntriesReplaceTheProgramsOwn) {
  const std::string out = "os_spawn_env.txt";
  std::remove(out.c_str());
  setenv("KR_TEST_SPAWN", "old", 1);
  setenv("KR_TEST_KEPT", "kept", 1);
  ASSERT_TRUE(os_spawn({"/bin/sh", "-c",
                        "{ tr '\\0' '\\n' < /proc/$$/environ | grep -c '^KR_TEST_SPAWN='; echo \"$KR_TEST_SPAWN $KR_TEST_KEPT $KR_TEST_NEW\"; } > " +
                            out + ".part && mv " + out + ".part " + out},
                       {"KR_TEST_SPAWN=new", "KR_TEST_NEW=added"}));
  unsetenv("KR_TEST_SPAWN");
  unsetenv("KR_TEST_KEPT");
  std::string got;
  for (int i = 0; i < 500 && got.empty(); i++) {
    if (FILE* f = std::fopen(out.c_str(), "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, f)) got += line;
      std::fclose(f);
    }
    if (got.empty()) os_sleep_ms(10);
  }
  EXPECT_EQ(got, "1\nnew kept added\n");
  std::remove(out.c_str());
}
#endif
