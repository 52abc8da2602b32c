/*
 * Tests AutoConvert on a Processor over a plain Bitmap or a view. The result must equal five
 * operations run by hand in the same order. The begin and end hooks must each run once, even when
 * a step throws. Flat or all-black input must convert without an error. The rowDone hook must see
 * each final row exactly once. The hooks come in as a struct built with designated initializers,
 * while the Processor's onFinishWork and onProgress callbacks count the work done along the way.
 */
#include "shell/auto_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "shell/filter_step.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

// A fixed, varied colour pattern. The % binds tighter than +, so every channel stays inside a
// byte: the first runs from 30 to 179, the second from 20 to 219 and the third from 60 to 239.
Rgb Photo(int x, int y) {
  return Rgb{static_cast<uint8_t>(30 + x * y % 150), static_cast<uint8_t>(20 + (x * 7 + y) % 200), static_cast<uint8_t>(60 + (x ^ y) % 180)};
}

TEST(AutoConvertTest, RunsTheFiveStepsInOrderAndGivesAGreyImage) {
  Bitmap converted, stepwise;
  MakeRGB(converted, 60, 40, Photo);
  stepwise.Assign(converted);
  Processor proc(converted);
  std::vector<std::string> calls;
  int finishes = 0;
  proc.onFinishWork = [&](Processor&) { ++finishes; };
  AutoConvert(proc, {.begin = [&] { calls.push_back("begin"); }, .end = [&] { calls.push_back("end"); }});
  EXPECT_EQ(calls, (std::vector<std::string>{"begin", "end"}));
  // The two FilterImage steps at opacity 20 each add a blend to the five operations, which gives
  // seven finishing events.
  EXPECT_EQ(finishes, 7);  // five operations and two blends

  // The by-hand reference: the same order, opacity 20 for both filter steps and 0.37 for contrast.
  // A change of order or argument inside AutoConvert makes SamePixels fail.
  Processor byHand(stepwise);
  GainOffsetStretch(byHand);
  FilterImage(byHand, FilterType::ConversionDepthCorrection, 20);
  FilterImage(byHand, FilterType::ConversionGreyWorld, 20);
  GreyByLuminance(byHand);
  ContrastEqualize(byHand, 0.37);
  EXPECT_TRUE(test::SamePixels(converted, stepwise));
  // After GreyByLuminance and ContrastEqualize, every pixel must have equal channels.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const Rgb p = converted.RGBRow(y)[x];
      ASSERT_TRUE(p.r == p.g && p.g == p.b);
    }
}

TEST(AutoConvertTest, TheEndHookRunsWhenAStepThrows) {
  Bitmap image;
  MakeRGB(image, 20, 10, Photo);
  Processor proc(image);
  int reports = 0;
  // Throwing on the 40th progress report stops the run partway through, so the end hook has to run
  // on the exception path as well.
  proc.onProgress = [&](Processor&, int) {
    if (++reports == 40) throw std::runtime_error("stopped");
  };
  int begins = 0, ends = 0;
  EXPECT_THROW(AutoConvert(proc, {.begin = [&] { ++begins; }, .end = [&] { ++ends; }}), std::runtime_error);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
}

TEST(AutoConvertTest, APictureWithFlatOrEmptyChannelsConverts) {
  // A scan with a flat blue channel and an all-black frame: no division error stops them.
  for (bool black : {false, true}) {
    Bitmap image;
    // The first channel is a constant 128. The other two peak at 15 * 9 = 135 and 11 * 20 = 220,
    // both inside a byte. The black frame makes every channel zero.
    MakeRGB(image, 16, 12, [&](int x, int y) { return black ? Rgb{0, 0, 0} : Rgb{128, static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 20)}; });
    Processor proc(image);
    EXPECT_NO_THROW(AutoConvert(proc));
  }
}

// The rows handed out as the last step finishes them are the picture's final rows, each once.
TEST(AutoConvertTest, HandsOutEveryRowOnceAsTheLastStepFinishesIt) {
  Bitmap image;
  // The mutex guards rows and times because rowDone is called from several threads at once.
  MakeRGB(image, 300, 1200, Photo);  // enough rows for several threads
  Processor proc(image);
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> rows(1200);
  std::vector<int> times(1200);
  AutoConvert(proc, {.rowDone = [&](const Bitmap& picture, int y) {
                       // The hook is given the picture being converted itself, not another bitmap.
                       EXPECT_EQ(&picture, &image);
                       const uint8_t* row = picture.GetScanLine(y);
                       std::lock_guard lock(mutex);
                       rows[y].assign(row, row + 3 * 300);
                       ++times[y];
                     }});
  for (int y = 0; y < 1200; ++y) {
    ASSERT_EQ(times[y], 1) << "row " << y;
    // Each row captured at hand-out time must equal the finished picture's row; a row handed out
    // before its last step had finished would differ here.
    ASSERT_TRUE(std::equal(rows[y].begin(), rows[y].end(), image.GetScanLine(y))) << "row " << y;
  }
}

}  // namespace
}  // namespace mondoray
