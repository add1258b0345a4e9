#include "game_fixture.h"
#include "log.h"

#include <gtest/gtest.h>

#include <filesystem>

// Each test starts with the trace closed so that its first message opens
// "log" in the test's own folder.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { log_close(); }
  void TearDown() override { log_close(); }
  TempDir dir;
};

TEST_F(LogTest, FirstMessageTruncatesAndEveryLineIsFlushed) {
  InDir here(dir.path());
  write_text("log", "old contents of an earlier run\n");
  log_message("end_hndlr:1: st= %d, flg= %d\n", 3, 1);
  // Readable at once: the line is flushed without closing the file.
  EXPECT_EQ(read_text("log"), "end_hndlr:1: st= 3, flg= 1\n");
  log_message("%s:%c:%x\n", "crslt_tgt", 'h', 0xbeefu);
  EXPECT_EQ(read_text("log"), "end_hndlr:1: st= 3, flg= 1\ncrslt_tgt:h:beef\n");
}

TEST_F(LogTest, MessageIsDroppedWhenLogCannotBeOpenedAndNextOneRetries) {
  InDir here(dir.path());
  std::filesystem::create_directory("log");  // "log" cannot be opened as a file
  log_message("lost:1:\n");
  std::filesystem::remove("log");
  log_message("kept:2:\n");
  EXPECT_EQ(read_text("log"), "kept:2:\n");
}

TEST_F(LogTest, SilencedTraceWritesNothing) {
  InDir here(dir.path());
  log_set_enabled(0);
  log_message("silent:1:\n");
  log_set_enabled(1);
  EXPECT_FALSE(std::filesystem::exists("log"));
  log_message("loud:1:\n");
  EXPECT_EQ(read_text("log"), "loud:1:\n");
}
