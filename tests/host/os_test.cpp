// The platform layer's program services as each target has them.
#include "os.h"

#include <gtest/gtest.h>

#include <algorithm>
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
