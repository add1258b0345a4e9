/*
 * Tests the checked allocator, which puts a size word, guards and fill bytes around a block and
 * aborts with a log entry when it finds them damaged. The fixture switches it on and notes the
 * running call counters, so that tests can compare differences. Calls that must abort run in a
 * child process; the parent's blocks stay undamaged, and where the log matters the parent reads it
 * afterwards. The last test uses the same counters to follow how an image allocates and frees its
 * rows.
 */
#include "portable.h"
#include "mem.h"
#include "mem_private.h"
#include "image.h"
#include "run_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#ifdef __linux__
#include <sys/resource.h>
#endif

namespace {

// Puts the word together byte by byte, lowest byte first, so p needs no alignment. The order
// matters below: the byte just before a block is the top byte of its start guard.
uint32_t word_at(const unsigned char *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_word(unsigned char *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

unsigned char *bytes(void *p) { return static_cast<unsigned char *>(p); }

// Installs the checked allocator for one test and the plain one afterwards;
// every test releases what it took, so no block crosses allocators.
class CheckedTest : public RunFolderTest {
 protected:
  // The snapshot comes last, so that calls made during the set-up do not count towards the test.
  void SetUp() override {
    RunFolderTest::SetUp();
    mem_use_checked(1);
    start_ = mem_state;
  }
  void TearDown() override {
    mem_use_checked(0);
    RunFolderTest::TearDown();
  }
  // The counters run on from test to test in one process, so only the difference from the snapshot
  // is meaningful.
  long allocs() const { return mem_state.alloc_calls - start_.alloc_calls; }
  long reallocs() const { return mem_state.realloc_calls - start_.realloc_calls; }
  long frees() const { return mem_state.free_calls - start_.free_calls; }
  MemState start_;
};

}  // namespace

// In memory order: size word at p - 8, start guard at p - 4, the n bytes asked for, fill bytes of
// 0x55, end guard. The fill is 4 - n % 4 bytes: 3 for n = 1, 1 for n = 7 and a full 4 for n = 8,
// so a size that is already a multiple of 4 still has fill behind it to show an overrun by one
// byte.
TEST_F(CheckedTest, BlockLayout) {
  struct Case {
    long n;
    int fill;
  } cases[] = {{1, 3}, {4, 4}, {7, 1}, {8, 4}};
  for (const Case &c : cases) {
    unsigned char *p = bytes(mem_alloc(c.n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << "aligned for any object, n=" << c.n;
    EXPECT_EQ(word_at(p - 8), static_cast<uint32_t>(c.n)) << "size word, n=" << c.n;
    EXPECT_EQ(word_at(p - 4), 0x5AFEC0DEu) << "start guard, n=" << c.n;
    for (int i = 0; i < c.fill; i++) EXPECT_EQ(p[c.n + i], 0x55) << "fill byte " << i << ", n=" << c.n;
    EXPECT_EQ(word_at(p + c.n + c.fill), 0xC0CAC01Au) << "end guard, n=" << c.n;
    EXPECT_EQ(app_mem_length(p), c.n);
    // Only the bytes asked for are counted, not the guards or the fill.
    EXPECT_EQ(mem_bytes_in_use(), c.n);
    mem_free(p);
    // The released block is held back, so its freed guards can be read.
    EXPECT_EQ(word_at(p - 4), 0xDEADD0D0u) << "n=" << c.n;
    EXPECT_EQ(word_at(p + c.n + c.fill), 0xBADD15C0u) << "n=" << c.n;
    // A release also overwrites the contents with the fill byte.
    EXPECT_EQ(p[0], 0x55);
    EXPECT_EQ(mem_bytes_in_use(), 0);
  }
  EXPECT_EQ(app_mem_length(nullptr), 0);
}

TEST_F(CheckedTest, CountersAndRealloc) {
  // A resize of a null block counts twice, as a resize and as an allocation.
  unsigned char *p = bytes(mem_realloc(nullptr, 10));
  EXPECT_EQ(allocs(), 1);
  EXPECT_EQ(reallocs(), 1);
  std::memcpy(p, "0123456789", 10);
  p = bytes(mem_realloc(p, 3000));
  EXPECT_EQ(std::memcmp(p, "0123456789", 10), 0);
  EXPECT_EQ(app_mem_length(p), 3000);
  EXPECT_EQ(p[3000], 0x55);
  // 3000 is a multiple of 4, so four fill bytes put the end guard at 3004.
  EXPECT_EQ(word_at(p + 3004), 0xC0CAC01Au);
  unsigned char *q = bytes(mem_alloc_zero(5));
  EXPECT_EQ(mem_bytes_in_use(), 3005);
  p = bytes(mem_realloc(p, 2));
  EXPECT_EQ(std::memcmp(p, "01", 2), 0);
  EXPECT_EQ(mem_bytes_in_use(), 7);
  // A resize to 0 counts as a resize and as a release.
  EXPECT_EQ(mem_realloc(p, 0), nullptr);
  EXPECT_EQ(frees(), 1);
  mem_free(q);
  EXPECT_EQ(mem_bytes_in_use(), 0);
  // The two allocations are the resize from null and the zeroed block. The resizes to 3000 and to
  // 2 raised neither this counter nor that of releases, though the block may have moved.
  EXPECT_EQ(allocs(), 2);
  EXPECT_EQ(reallocs(), 4);
  EXPECT_EQ(frees(), 2);
  EXPECT_EQ(mem_alloc(0), nullptr);
  // Many releases in a row: the held-back blocks go to the host in turn.
  for (int i = 0; i < 1000; i++) mem_free(mem_alloc(1 + i % 300));
  EXPECT_EQ(mem_bytes_in_use(), 0);
}

TEST_F(CheckedTest, LargestRequestIsAccepted) {
  // 134217728 is 2^27, the largest size accepted; the cases below show one byte more being
  // refused.
  void *p = mem_alloc(134217728);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mem_bytes_in_use(), 134217728);
  mem_free(p);
}

// Each case damages or misuses blocks, then the allocator must log exactly
// these lines after the header and abort.
TEST_F(CheckedTest, DamageIsLoggedAndAborts) {
  struct Case {
    const char *what;
    std::function<void()> act;
    // Calls the child makes up to the abort, the failing one included: a refused request still
    // counts, and a resize of a new block counts one allocation and one resize.
    long allocs, reallocs, frees;
    std::vector<std::string> lines;
  } cases[] = {
      {"one byte past the last block, found at the next call",
       [] {
         // Ten bytes are followed by fill at offsets 10 and 11. No call is given p again: the next
         // allocation finds the damage because it checks the newest block first.
         unsigned char *p = bytes(mem_alloc(10));
         p[10] = 0;
         mem_alloc(5);
       },
       2, 0, 0,
       {"  app_alloc: error when checking last allocated pointer", "  app_mem_check: end buffer corrupted at offset 10.",
        "   Block length is 10.", "   Start buffer is 0x5AFEC0DE.", "   End buffer is 0xC0CAC01A."}},
      {"only the last fill byte damaged, three fill bytes",
       [] {
         // Fill lies at offsets 5 to 7, so this hits the last byte before the end guard, which
         // itself stays whole in the report.
         unsigned char *p = bytes(mem_alloc(5));
         p[7] = 0;
         mem_alloc(1);
       },
       2, 0, 0,
       {"  app_alloc: error when checking last allocated pointer", "  app_mem_check: end buffer corrupted at offset 7.",
        "   Block length is 5.", "   Start buffer is 0x5AFEC0DE.", "   End buffer is 0xC0CAC01A."}},
      {"only the last fill byte damaged, four fill bytes, found by a length query",
       [] {
         unsigned char *p = bytes(mem_alloc(8));
         // Makes another block the newest, so that the damage is found through the pointer passed
         // in and the log says so.
         mem_alloc(1);
         // The fill byte 0x55 is 'U'; a value just one higher must be noticed too.
         p[11] = 'U' + 1;
         app_mem_length(p);
       },
       2, 0, 0,
       {"  app_mem_length: error with the pointer passed in", "  app_mem_check: end buffer corrupted at offset 11.",
        "   Block length is 8.", "   Start buffer is 0x5AFEC0DE.", "   End buffer is 0xC0CAC01A."}},
      {"overrun found by a release of another block",
       [] {
         void *a = mem_alloc(3);
         unsigned char *p = bytes(mem_alloc(4));
         // Here p is the newest block, so releasing the undamaged a still reports p.
         p[5] = 'x';
         mem_free(a);
       },
       2, 0, 1,
       {"  app_free: error when checking last allocated pointer", "  app_mem_check: end buffer corrupted at offset 5.",
        "   Block length is 4.", "   Start buffer is 0x5AFEC0DE.", "   End buffer is 0xC0CAC01A."}},
      {"double release",
       [] {
         void *p = mem_alloc(10);
         mem_free(p);
         // The log blames the pointer passed in, not the last allocated block: after its release p
         // is no longer checked as the newest one. The start guard for freed blocks gives the
         // second release away.
         mem_free(p);
       },
       1, 0, 2,
       {"  app_free: error with pointer passed in", "  app_mem_check: block has already been freed.",
        "   Start buffer is 0xDEADD0D0"}},
      {"start guard damaged",
       [] {
         unsigned char *p = bytes(mem_alloc(8));
         mem_alloc(8);
         // Clears the top byte of the start guard, turning 0x5AFEC0DE into 0x00FEC0DE. The report
         // stops there and gives no length.
         p[-1] = 0;
         mem_free(p);
       },
       2, 0, 1,
       {"  app_free: error with pointer passed in", "  app_mem_check: block start buffer is wrong.",
        "   Start buffer is 0x00FEC0DE"}},
      {"negative size word",
       [] {
         unsigned char *p = bytes(mem_alloc(8));
         // Read as a signed number this size is -1. As p is both the newest block and the one
         // passed in, the log shows that the newest block is checked first.
         put_word(p - 8, 0xFFFFFFFF);
         mem_realloc(p, 16);
       },
       1, 1, 0,
       {"  app_realloc: error when checking last allocated pointer",
        "  app_mem_check: block size is negative (size is corrupt?).", "   Block length is -1.",
        "   Start buffer is 0x5AFEC0DE"}},
      {"size word too big",
       [] {
         unsigned char *p = bytes(mem_alloc(8));
         mem_alloc(1);
         // 2147483647 is above the limit of 134217728. The size is judged before it is used to
         // find the end guard, so the report has no end guard line.
         put_word(p - 8, 0x7FFFFFFF);
         app_mem_length(p);
       },
       2, 0, 0,
       {"  app_mem_length: error with the pointer passed in", "  app_mem_check: block is too big (size is corrupt?).",
        "   Block length is 2147483647.", "   Start buffer is 0x5AFEC0DE"}},
      {"end guard of a freed block",
       [] {
         unsigned char *p = bytes(mem_alloc(8));
         // The end guard is at 8 + 4 = 12. Each guard is a valid value, but one marks a live block
         // and the other a freed one.
         put_word(p + 12, 0xBADD15C0);
         mem_free(p);
       },
       1, 0, 1,
       {"  app_free: error when checking last allocated pointer", "  app_mem_check: block buffers disagree.",
        "   Block length is 8.", "   Start buffer is 0x5AFEC0DE.", "   End buffer is 0xBADD15C0."}},
      {"end guard overwritten",
       [] {
         unsigned char *p = bytes(mem_alloc(8));
         mem_alloc(2);
         // Clears the lowest byte of the end guard, 0xC0CAC01A becoming 0xC0CAC000, with all four
         // fill bytes intact.
         p[12] = 0;
         mem_realloc(p, 20);
       },
       2, 1, 0,
       {"  app_realloc: error with pointer passed in", "  app_mem_check: end of block was overwritten.",
        "   Block length is 8.", "   Start buffer is 0x5AFEC0DE.", "   End buffer is 0xC0CAC000."}},
      {"request over the limit", [] { mem_alloc(134217729); }, 1, 0, 0,
       {"  app_alloc: requested size is too big (134217729)"}},
      {"negative request", [] { mem_alloc(-3); }, 1, 0, 0, {"  app_alloc: requested size is negative (-3)"}},
      // Sizes wider than 32 bits stay whole: 2^32 + 16 is no request for 16 bytes.
      {"request past 32 bits", [] { mem_alloc((1LL << 32) + 16); }, 1, 0, 0,
       {"  app_alloc: requested size is too big (4294967312)"}},
      {"resize past 32 bits", [] { mem_realloc(mem_alloc(4), (1LL << 32) + 4); }, 1, 1, 0,
       {"  app_realloc: requested size is too big (4294967300)"}},
      {"resize over the limit", [] { mem_realloc(mem_alloc(4), 134217729); }, 1, 1, 0,
       {"  app_realloc: requested size is too big (134217729)"}},
      {"negative resize", [] { mem_realloc(mem_alloc(4), -1); }, 1, 1, 0,
       {"  app_realloc: requested size is negative (-1)"}},
  };
  for (const Case &c : cases) {
    // The line count below allows for one header, so a log left by the previous case would break
    // it.
    std::remove("apperror.txt");
    KR_EXPECT_EXIT(
        {
          c.act();
          std::exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "")
        << c.what;
    // The counters of this process carry on in the child that logs them.
    std::vector<std::string> expected = log_header_tail(mem_state.alloc_calls + c.allocs, mem_state.realloc_calls + c.reallocs,
                                                   mem_state.free_calls + c.frees);
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(log_tail(expected.size()), expected) << c.what;
    // The two extra lines are the empty one and the date, which come before the part
    // log_header_tail gives.
    EXPECT_EQ(log_lines().size(), expected.size() + 2) << c.what << ": one header, then the lines";
  }
}

// A request wider than 32 bits is refused whole on every target: kept in
// 32 bits, 2^32 + 16 would be a request for 16 bytes that succeeds. (Where
// death tests fork, the case above also reads the log.)
TEST_F(CheckedTest, RequestsPast32BitsAreTooBig) {
#if GTEST_HAS_DEATH_TEST
  // In this style the child starts the test program anew and runs this test up to the death
  // statement, so it has made its own p by the second check. A request that succeeded would reach
  // exit(0), which does not count as a death.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        mem_alloc((1LL << 32) + 16);
        std::exit(0);
      },
      "");
  void *p = mem_alloc(4);
  EXPECT_DEATH(
      {
        mem_realloc(p, (1LL << 32) + 4);
        std::exit(0);
      },
      "");
  // The resize failed in the child only; the parent's block is still live and must go before the
  // plain allocator returns.
  mem_free(p);
#else
  GTEST_SKIP() << "no death tests on this target";
#endif
}

TEST_F(CheckedTest, OutOfMemoryAborts) {
  if (KR_TEST_ASAN) GTEST_SKIP() << "AddressSanitizer reserves address space an address limit would break";
  // The limit is set in the child, so the parent keeps its address space. It allows 32 MiB beyond
  // what is already mapped, too little for 128 MiB, although the size itself is within the
  // allocator's limit. Exit status 3 means the limit could not be set up, which fails the test
  // instead of passing for an abort.
  KR_EXPECT_EXIT(
      {
        // Leave the process too little address space for the largest block.
        struct rlimit lim;
        long pages = 0;
        if (FILE *f = std::fopen("/proc/self/statm", "r")) {
          // The first number in statm is the total program size in pages; 0 stands for a failed
          // read.
          if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
          std::fclose(f);
        }
        lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + (32L << 20));
        if (pages == 0 || setrlimit(RLIMIT_AS, &lim) != 0) std::exit(3);
        mem_alloc(134217728);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGABRT), "");
  // The allocation that fails is counted before the header is logged, hence the 1.
  std::vector<std::string> expected = log_header_tail(mem_state.alloc_calls + 1, mem_state.realloc_calls, mem_state.free_calls);
  expected.push_back("  app_alloc: ran out of memory.");
  EXPECT_EQ(log_tail(expected.size()), expected);
}

// An image's rows lie in one block: three allocations (record, row array,
// block) for any height. A row a caller puts in of its own is freed with
// the image, and so is every row of an image built around the caller's own
// rows, which has no block.
TEST_F(CheckedTest, ImageRowsInOneBlockAndRowsOfTheCallersOwn) {
  Image *image = image_create(100, 50, 32);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(allocs(), 3);
  // The difference is in pixels, not bytes: at least 100 means that rows lie in ascending order
  // and do not overlap.
  for (int32_t y = 1; y < 50; y++) ASSERT_GE(image->rows32[y] - image->rows32[y - 1], 100) << "row " << y;
  // The pointer replaced here lies inside the shared block, so nothing is lost by overwriting it.
  // When freeing, the image has to tell this row from those in the block.
  image->rows32[7] = static_cast<Colour *>(mem_alloc(100 * sizeof(Colour)));  // the caller's own row
  for (int32_t y = 0; y < 50; y++)
    for (int32_t x = 0; x < 100; x++) image->rows32[y][x] = Colour(x + y);
  image_free(image);
  EXPECT_EQ(mem_bytes_in_use(), 0);

  // Zeroed memory leaves the fields not set below at zero or null, so the image names no shared
  // block and each row is freed by itself.
  auto *own = static_cast<Image *>(mem_alloc_zero(sizeof(Image)));
  own->depth = 8;
  own->width = 10;
  own->height = 3;
  own->rows8 = static_cast<uint8_t **>(mem_alloc(3 * long(sizeof(uint8_t *))));
  for (int y = 0; y < 3; y++) own->rows8[y] = static_cast<uint8_t *>(mem_alloc_zero(10));
  image_free(own);
  EXPECT_EQ(mem_bytes_in_use(), 0);
}
