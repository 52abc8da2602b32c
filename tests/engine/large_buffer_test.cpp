#include "engine/large_buffer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace mondoray {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

TEST(LargeBuffer, FreedBlockServesTheNextRequestOfAboutItsSize) {
  // Sizes no other buffer of the test program comes near; they are never touched.
  void* first = AllocateLarge<uint8_t>(300 * kMiB).get();
  LargeBuffer<uint8_t> again = AllocateLarge<uint8_t>(260 * kMiB);
  EXPECT_EQ(again.get(), first);
  LargeBuffer<uint8_t> other = AllocateLarge<uint8_t>(260 * kMiB);  // the kept block is in use
  EXPECT_NE(other.get(), first);
}

// A batch: each file takes an image and two planes, then a grey image and a small buffer beside
// it. From the second file on, every image-sized buffer is a kept block, still marked by the file
// before (fresh memory comes cleared): the small one does not push out a block the next file needs.
TEST(LargeBuffer, ASmallBufferBesideDoesNotPushOutABlockTheNextFileNeeds) {
  ReleaseKeptLargeBuffers();
  for (int file = 0; file < 3; ++file) {
    const auto take = [&](size_t mib) {
      LargeBuffer<uint8_t> buffer = AllocateLarge<uint8_t>(mib * kMiB);
      if (file > 0) {
        EXPECT_EQ(buffer[0], 0xA5) << mib << " MiB, file " << file;
      }
      buffer[0] = 0xA5;
      return buffer;
    };
    LargeBuffer<uint8_t> image = take(70);
    {
      LargeBuffer<uint8_t> plane1 = take(92), plane2 = take(92);
    }
    LargeBuffer<uint8_t> grey = take(70);
    LargeBuffer<uint8_t> thumbnail = AllocateLarge<uint8_t>(2 * kMiB);
  }
}

TEST(LargeBuffer, ParallelUsersNeverShareABlock) {
  const auto worker = [](uint8_t mark, bool& clean) {
    for (int round = 0; round < 20; ++round) {
      const size_t bytes = (4 + round % 3 * 2) * kMiB;
      LargeBuffer<uint8_t> buffer = AllocateLarge<uint8_t>(bytes);
      std::memset(buffer.get(), mark, bytes);
      std::this_thread::yield();
      for (size_t i = 0; i < bytes; i += 4096) clean &= buffer[i] == mark;
    }
  };
  bool clean1 = true, clean2 = true;
  {
    std::jthread t1(worker, uint8_t{1}, std::ref(clean1));
    std::jthread t2(worker, uint8_t{2}, std::ref(clean2));
  }
  EXPECT_TRUE(clean1);
  EXPECT_TRUE(clean2);
}

TEST(LargeBufferTest, PrefaultingBesideTheWriterLeavesItsBytesAlone) {
  // The writer fills the buffer from the end, as a decoder fills a bottom-up image, while the pages
  // are faulted in beside it; nothing it wrote may change, whoever reaches a page first.
  const size_t bytes = 40 * kMiB;
  LargeBuffer<uint8_t> buffer = AllocateLarge<uint8_t>(bytes);
  {
    PrefaultInBackground prefault(buffer.get(), bytes);
    for (size_t i = bytes; i > 0; i -= 4096) buffer[i - 1] = static_cast<uint8_t>(i / 4096);
  }
  bool intact = true;
  for (size_t i = bytes; i > 0; i -= 4096) intact &= buffer[i - 1] == static_cast<uint8_t>(i / 4096);
  EXPECT_TRUE(intact);
}

// Two ranges that start and end inside large pages, on small pages so that residency shows each
// page faulted in. The first range's pages are 0 .. 2, the second's 3 .. 5; the first share of two
// takes the even ones, and the content stays as it was.
TEST(LargeBufferTest, SharesOfPopulatingTakeEveryOtherLargePageOfAllRanges) {
  constexpr size_t kLarge = 2 * kMiB, kSmall = 4096;
  const size_t bytes = 8 * kLarge;
  void* mapped = mmap(nullptr, bytes + kLarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  uint8_t* const base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mapped) + kLarge - 1) & ~(kLarge - 1));
  ASSERT_EQ(madvise(base, bytes, MADV_NOHUGEPAGE), 0);
  base[kLarge + kSmall] = 7;  // a byte written before, in the first range's first page
  const WritableRange ranges[] = {{base + kLarge + kSmall, 2 * kLarge},
                                  {base + 4 * kLarge + 3 * kSmall, 3 * kLarge - 5 * kSmall}};
  PopulateShareForWriting(ranges, 0, 2);

  std::vector<unsigned char> resident(bytes / kSmall);
  ASSERT_EQ(mincore(base, bytes, resident.data()), 0);
  const struct {
    size_t offset;
    bool populated;
  } cases[] = {
      {kLarge, false},                            // before the first range
      {kLarge + kSmall, true},                    // page 0
      {kLarge + 2 * kSmall, true},                // page 0, further on
      {2 * kLarge + kSmall, false},               // page 1
      {3 * kLarge, true},                         // page 2, where the first range ends
      {3 * kLarge + kSmall, false},               // after it
      {4 * kLarge + 2 * kSmall, false},           // before the second range
      {4 * kLarge + 3 * kSmall, false},           // page 3
      {5 * kLarge, true},                         // page 4
      {6 * kLarge + kLarge - 3 * kSmall, false},  // page 5
      {7 * kLarge, false},                        // after both
  };
  for (const auto& c : cases) {
    EXPECT_EQ((resident[c.offset / kSmall] & 1) != 0, c.populated) << "at small page " << c.offset / kSmall;
  }
  EXPECT_EQ(base[kLarge + kSmall], 7);
  munmap(mapped, bytes + kLarge);
}

}  // namespace
}  // namespace mondoray
