/*
 * Checks the allocator in its plain form and the error log it shares: what sizes of zero or less
 * return, that a resize keeps the old bytes, and what is logged when memory runs out. Calls that
 * log or fail run in a child process with an expected exit status, and the parent then reads the
 * file the child left.
 */
#include "portable.h"
#include "mem.h"
#include "mem_private.h"
#include "run_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

TEST(MemTest, NonPositiveSizesGiveNone) {
  EXPECT_EQ(mem_alloc(0), nullptr);
  EXPECT_EQ(mem_alloc(-5), nullptr);
  EXPECT_EQ(mem_alloc_zero(0), nullptr);
  EXPECT_EQ(mem_realloc(nullptr, 0), nullptr);
  mem_free(nullptr);
  EXPECT_EQ(mem_bytes_in_use(), 0);
}

TEST(MemTest, ZeroAndRealloc) {
  auto *p = static_cast<unsigned char *>(mem_alloc_zero(100));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; i++) ASSERT_EQ(p[i], 0) << "byte " << i;
  std::memset(p, 7, 100);
  p = static_cast<unsigned char *>(mem_realloc(p, 100000));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; i++) ASSERT_EQ(p[i], 7) << "kept byte " << i;
  EXPECT_EQ(mem_realloc(p, 0), nullptr);  // released

  // Resizing a null block acts as a fresh allocation.
  auto *q = static_cast<char *>(mem_realloc(nullptr, 10));
  ASSERT_NE(q, nullptr);
  std::memset(q, 1, 10);
  mem_free(q);
}

using MemLogTest = RunFolderTest;

TEST_F(MemLogTest, HeaderOncePerRun) {
  for (int run = 0; run < 2; run++) {
    KR_EXPECT_EXIT(
        {
          mem_error_log("first %d\n", 1);
          mem_error_log("second %s\n", "x");
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
  // Each run adds eight lines: an empty one, the date, four more of header and two messages. A
  // total of 2 x 8 = 16 shows both that the second message brings no header of its own and that a
  // later run appends to the log.
  std::vector<std::string> lines = log_lines();
  ASSERT_EQ(lines.size(), 16u);
  const std::regex when("App memory error happened at [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
  for (int run = 0; run < 2; run++) {
    const std::string *r = &lines[8 * run];
    EXPECT_EQ(r[0], "");
    EXPECT_TRUE(std::regex_match(r[1], when)) << "got: " << r[1];
    EXPECT_EQ(std::vector<std::string>(r + 2, r + 6), log_header_tail(0, 0, 0));
    EXPECT_EQ(r[6], "  first 1");
    EXPECT_EQ(r[7], "  second x");
  }
}

TEST_F(MemLogTest, OutOfMemoryExitsWithStatusOne) {
  if (KR_TEST_ASAN) GTEST_SKIP() << "AddressSanitizer rejects the impossible request itself";
  [[maybe_unused]] const long long huge = 1LL << 62;
  struct Case {
    bool realloc;
    const char *line;
  } cases[] = {{false, "  app_alloc: ran out of memory."}, {true, "  app_realloc: ran out of memory."}};
  for (const Case &c : cases) {
    // Without the previous case's log the count below is exact: 2 + 4 header lines and 1 message
    // make 7.
    std::remove("apperror.txt");
    KR_EXPECT_EXIT(
        {
          if (c.realloc)
            mem_realloc(mem_alloc(16), huge);
          else
            mem_alloc(huge);
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    std::vector<std::string> expected = log_header_tail(0, 0, 0);
    expected.push_back(c.line);
    EXPECT_EQ(log_tail(5), expected);
    EXPECT_EQ(log_lines().size(), 7u);
  }
}
