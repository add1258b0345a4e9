// A test that runs in a fresh temporary folder as its current folder, where
// the error log "apperror.txt" lands; the folder goes away afterwards.
#pragma once
#include "portable.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class RunFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code failed;
    before_ = std::filesystem::current_path(failed);
    ASSERT_FALSE(failed) << failed.message();
    folder_ = test_make_temp_dir("kr_run_");
    ASSERT_NE(folder_, "");
    std::filesystem::current_path(folder_, failed);
    ASSERT_FALSE(failed) << failed.message();
  }
  void TearDown() override {
    std::error_code failed;
    std::filesystem::current_path(before_, failed);
    EXPECT_FALSE(failed) << failed.message();
    std::filesystem::remove_all(folder_, failed);
    EXPECT_FALSE(failed) << failed.message();
  }
  // The lines of the error log, without their newlines.
  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    std::ifstream in(folder_ + "/apperror.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The last n lines of the error log (fewer when it is shorter).
  std::vector<std::string> log_tail(size_t n) const {
    std::vector<std::string> lines = log_lines();
    if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<long>(n));
    return lines;
  }
  std::string folder_;

 private:
  std::filesystem::path before_;
};

// The header the error log writes first in a run, for the three counters.
inline std::vector<std::string> log_header_tail(long allocs, long reallocs, long frees) {
  return {"",
          "  app_alloc has been called:   " + std::to_string(allocs) + " times",
          "  app_realloc has been called: " + std::to_string(reallocs) + " times",
          "  app_free has been called:    " + std::to_string(frees) + " times"};
}

// 1 under AddressSanitizer, which stops a program on an impossible request
// before the allocator sees it fail.
#if defined(__SANITIZE_ADDRESS__)
#define KR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KR_TEST_ASAN 1
#endif
#endif
#ifndef KR_TEST_ASAN
#define KR_TEST_ASAN 0
#endif
