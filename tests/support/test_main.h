// The exit status of a GoogleTest run as CTest reads it: 0 when every test
// that ran passed, 77 when the tests that ran all skipped themselves (each
// CTest test runs one test, so a skip is reported as "Skipped"), and the
// failure status otherwise. Nothing a test prints changes the verdict.
#pragma once
#include <gtest/gtest.h>

inline constexpr int kr_test_skipped_status = 77;

inline int kr_run_all_tests() {
  int status = RUN_ALL_TESTS();
  const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
  if (status == 0 && unit.skipped_test_count() > 0 && unit.successful_test_count() == 0)
    return kr_test_skipped_status;
  return status;
}
