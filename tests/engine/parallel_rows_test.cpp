/*
 * Tests ParallelRows and ParallelBands under ScopedWorkerThreads. Each row or column must be
 * handled exactly once, and progress must come in order on the calling thread only after its work
 * is done. An exception from a worker or from the progress callback must reach the caller.
 */
#include "engine/parallel_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace mondoray {
namespace {

constexpr int64_t kBig = int64_t{1} << 24;  // enough pixels per row to use every thread

TEST(ParallelRowsTest, EveryRowOnceAndProgressInOrderOnTheCallingThread) {
  for (int threads : {1, 4}) {
    // One thread covers the serial path and four the parallel one.
    ScopedWorkerThreads limit(threads);
    // The counters are atomic because rows may run on several threads at once.
    std::vector<std::atomic<int>> runs(1000);
    std::vector<int> reported;
    const auto caller = std::this_thread::get_id();
    bool elsewhere = false;
    // Rows 5 to 999 are processed, and the rows below the start are left untouched.
    ParallelRows(
        5, 1000, kBig, [&](int y) { ++runs[static_cast<size_t>(y)]; },
        [&](int y) {
          elsewhere |= std::this_thread::get_id() != caller;
          // a row is reported only once it is done
          EXPECT_EQ(runs[static_cast<size_t>(y)].load(), 1);
          reported.push_back(y);
        });
    for (int y = 0; y < 1000; ++y) EXPECT_EQ(runs[static_cast<size_t>(y)].load(), y >= 5 ? 1 : 0) << y;
    ASSERT_EQ(reported.size(), 995u);
    for (size_t i = 0; i < reported.size(); ++i) EXPECT_EQ(reported[i], static_cast<int>(i) + 5);
    EXPECT_FALSE(elsewhere);
  }
}

TEST(ParallelRowsTest, AnExceptionOfAnyThreadReachesTheCaller) {
  ScopedWorkerThreads limit(4);
  // Row 377 throws on whichever thread runs it, and the same exception type must surface in the
  // caller.
  EXPECT_THROW(ParallelRows(0, 500, kBig, [](int y) { if (y == 377) throw std::runtime_error("row"); }, [](int) {}),
               std::runtime_error);
  // Here the progress callback throws, on the calling thread.
  EXPECT_THROW(ParallelRows(0, 500, kBig, [](int) {}, [](int y) { if (y == 3) throw std::logic_error("progress"); }),
               std::logic_error);
}

TEST(ParallelBandsTest, BandsCoverTheColumnsAndStepsAreReportedWhenAllBandsPassedThem) {
  for (int threads : {1, 3}) {
    ScopedWorkerThreads limit(threads);
    const int width = 1000, steps = 50;
    std::vector<std::atomic<int>> covered(width);
    std::vector<std::atomic<int>> stepsPassed(steps);
    std::atomic<int> bands{0};
    std::vector<int> reported;
    ParallelBands(
        width, steps, kBig,
        [&](int x1, int x2, const BandStepDone& stepDone) {
          ++bands;
          for (int x = x1; x < x2; ++x) ++covered[static_cast<size_t>(x)];
          for (int s = 0; s < steps; ++s) {
            ++stepsPassed[static_cast<size_t>(s)];
            stepDone();
          }
        },
        [&](int step) {
          // A step is reported only once every band that has started has passed it.
          EXPECT_EQ(stepsPassed[static_cast<size_t>(step)].load(), bands.load());
          reported.push_back(step);
        });
    // With kBig pixels, each thread gets one band.
    EXPECT_EQ(bands.load(), threads);
    for (int x = 0; x < width; ++x) EXPECT_EQ(covered[static_cast<size_t>(x)].load(), 1) << x;
    ASSERT_EQ(reported.size(), static_cast<size_t>(steps));
    for (int s = 0; s < steps; ++s) EXPECT_EQ(reported[static_cast<size_t>(s)], s);
  }
}

TEST(ParallelBandsTest, AnExceptionInAWorkerBandReachesTheCaller) {
  ScopedWorkerThreads limit(3);
  EXPECT_THROW(ParallelBands(
                   999, 100, kBig,
                   [](int x1, int, const BandStepDone& stepDone) {
                     for (int s = 0; s < 100; ++s) {
                       // Every band but the first throws at step 40, while the first band keeps
                       // passing steps.
                       if (x1 > 0 && s == 40) throw std::runtime_error("band");
                       stepDone();
                     }
                   },
                   [](int) {}),
               std::runtime_error);
}

}  // namespace
}  // namespace mondoray
