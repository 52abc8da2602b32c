/*
 * Tests ContrastEqualize, which rewrites an RGB bitmap in place through a Processor. Each test
 * builds a picture with MakeRGB, runs the filter at some amount and reads pixels back with RGBRow.
 * The tests cover amount 0 leaving V alone, amount 1 mapping V through its cumulative share,
 * uniform pictures landing at 254 or 255, and a progress report before each row and once at the
 * end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/processor.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

// Sets all three channels to v, so V equals v.
Rgb Grey(int v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)}; }

TEST(ContrastEqualizeTest, AmountZeroKeepsEveryValue) {
  Bitmap image, before;
  // The first 16 rows hold each grey 0..255 once (x * 16 + y, so x = 15, y = 15 gives 255), and
  // the last row holds one colour.
  MakeRGB(image, 16, 17, [](int x, int y) { return y < 16 ? Grey(x * 16 + y) : Rgb{50, 100, 200}; });
  before.Assign(image);
  Processor proc(image);
  ContrastEqualize(proc, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(image.RGBRow(y)[x], before.RGBRow(y)[x]);
  // V stays, but the integer HSV round trip moves the smaller channels of a colour.
  EXPECT_EQ(image.RGBRow(16)[0], (Rgb{51, 101, 200}));
}

TEST(ContrastEqualizeTest, AmountOneEqualisesV) {
  // V 0 once, 100 once, 200 twice: cumulative 1, 2, 4 of 4.
  Bitmap image;
  MakeRGB(image, 4, 1, [](int x, int) { return x == 0 ? Grey(0) : x == 1 ? Grey(100) : Grey(200); });
  Processor proc(image);
  ContrastEqualize(proc, 1);
  // Each expected value is 255 times the cumulative share, with the fraction dropped: 1/4 gives
  // 63.75, which becomes 63, and 2/4 gives 127.5, which becomes 127.
  EXPECT_EQ(image.RGBRow(0)[0], Grey(63));
  EXPECT_EQ(image.RGBRow(0)[1], Grey(127));
  EXPECT_EQ(image.RGBRow(0)[3], Grey(255));
}

TEST(ContrastEqualizeTest, AUniformImageBecomes255Or254) {
  // (255 / total) * total falls just below 255 in extended precision for some pixel counts.
  for (auto [pixels, expected] : {std::pair{23, 254}, std::pair{37, 254}, std::pair{1, 255}, std::pair{24, 255}}) {
    // A one-row picture, so the width is also the total pixel count used by the division.
    Bitmap image;
    MakeRGB(image, pixels, 1, [](int, int) { return Grey(90); });
    Processor proc(image);
    ContrastEqualize(proc, 0.37);
    EXPECT_EQ(image.RGBRow(0)[0], Grey(expected)) << pixels;
  }
}

TEST(ContrastEqualizeTest, ProgressIsTheShareOfRowsBefore) {
  Bitmap image;
  // Three rows give reports of 0, 100/3 and 200/3 truncated to 33 and 66 before the rows, and then
  // 100 at the end.
  MakeRGB(image, 2, 3, [](int x, int) { return Grey(x); });
  Processor proc(image);
  std::vector<int> reports;
  proc.onProgress = [&](Processor&, int p) { reports.push_back(p); };
  ContrastEqualize(proc, 0.5);
  EXPECT_EQ(reports, (std::vector<int>{0, 33, 66, 100}));
}

}  // namespace
}  // namespace mondoray
