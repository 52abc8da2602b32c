#include "engine/merge.h"

#include <gtest/gtest.h>

#include "engine/numeric.h"
#include "test_support.h"

namespace mondoray {
namespace {

uint8_t MergeOne(uint8_t filtered, uint8_t before, int pcf) {
  TIEBitmap image, source;
  test::MakeRGB(image, 1, 1, [&](int, int) { return TRGB{filtered, filtered, filtered}; });
  test::MakeRGB(source, 1, 1, [&](int, int) { return TRGB{before, before, before}; });
  TImageProc proc(image);
  MergeIEBitmap(proc, source, pcf);
  return image.RGBRow(0)[0].g;
}

TEST(Merge, BlendsFilteredAndBeforeAtTheOpacity) {
  EXPECT_EQ(MergeOne(100, 200, 10), 190);
  EXPECT_EQ(MergeOne(101, 100, 20), 100);  // Round(100.2)
  EXPECT_EQ(MergeOne(37, 250, 100), 37);
  EXPECT_EQ(MergeOne(1, 0, 50), 0);  // 0.5 ties to even
  EXPECT_EQ(MergeOne(3, 0, 50), 2);  // 1.5 ties to even
}

TEST(Merge, EveryPairOfValuesBlendsAsRoundedExtendedSum) {
  // Rows of 256 pixels (768 bytes) take the wide path and its tail alike.
  for (int pcf : {0, 20, 37, 50, 100}) {
    TIEBitmap image, source;
    test::MakeRGB(image, 256, 256, [](int x, int) { return TRGB{uint8_t(x), uint8_t(x), uint8_t(x)}; });
    test::MakeRGB(source, 256, 256, [](int, int y) { return TRGB{uint8_t(y), uint8_t(y), uint8_t(y)}; });
    TImageProc proc(image);
    MergeIEBitmap(proc, source, pcf);
    const long double e = pcf / 100.0, f = (100 - pcf) / 100.0;
    int wrong = 0;
    for (int s = 0; s < 256; ++s)
      for (int c = 0; c < 256; ++c) {
        wrong += image.RGBRow(s)[c].r != ClampByte(Round(c * e + s * f));
      }
    EXPECT_EQ(wrong, 0) << "opacity " << pcf;
  }
}

TEST(Merge, ScalesASourceOfAnotherSizeByNearestNeighbour) {
  TIEBitmap image, source;
  test::MakeRGB(image, 4, 2, [](int, int) { return TRGB{0, 0, 0}; });
  test::MakeRGB(source, 2, 1, [](int x, int) { return TRGB{uint8_t(x ? 200 : 100), 0, 0}; });
  TImageProc proc(image);
  MergeIEBitmap(proc, source, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(image.RGBRow(y)[x].b, x < 2 ? 100 : 200) << x << "," << y;
}

TEST(Merge, ConvertsTheImageTo24BitAndReportsProgress) {
  TIEBitmap image, source;
  test::MakeGray(image, 3, 4, [](int, int) { return uint8_t(10); });
  test::MakeRGB(source, 3, 4, [](int, int) { return TRGB{30, 30, 30}; });
  TImageProc proc(image);
  std::vector<int> reports;
  int finished = 0;
  proc.OnProgress = [&](TImageProc&, int p) { reports.push_back(p); };
  proc.OnFinishWork = [&](TImageProc&) { ++finished; };
  MergeIEBitmap(proc, source, 50);
  EXPECT_EQ(image.PixelFormat(), ie24RGB);
  EXPECT_EQ(image.RGBRow(3)[2], (TRGB{20, 20, 20}));
  // Trunc((row + 1) * (100 / (3 + 0.5))) per row, then 100 from FinishWork.
  EXPECT_EQ(reports, (std::vector<int>{28, 57, 85, 114, 100}));
  EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace mondoray
