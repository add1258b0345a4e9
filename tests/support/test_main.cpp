// The main of every test program that has none of its own.
#include "test_main.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  return kr_run_all_tests();
}
