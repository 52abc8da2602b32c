#include <gtest/gtest.h>

#include <vector>

#include "engine/processor.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeRGB;

Rgb Grey(int v) { return Rgb{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v)}; }

TEST(AutoEqualize, UniformAndSinglePixelImagesStayUnchanged) {
  struct Case {
    int width, height;
    Rgb colour;
  };
  for (const Case& c : {Case{5, 4, Rgb{200, 140, 30}}, Case{1, 1, Rgb{7, 99, 250}}, Case{1, 6, Grey(0)}}) {
    Bitmap image, before;
    MakeRGB(image, c.width, c.height, [&](int, int) { return c.colour; });
    before.Assign(image);
    Processor proc(image);
    AutoEqualize(proc);
    EXPECT_TRUE(test::SamePixels(image, before)) << c.width << " x " << c.height;
  }
}

// Half the pixels at 50, half at 200: level 50 earns 0..127 and level 200 127..255. Flat areas
// keep their value; the two border columns take their neighbourhood mean, which lies in range.
TEST(AutoEqualize, TwoLevelImageKeepsFlatAreasAndBlendsTheBorder) {
  Bitmap image;
  MakeRGB(image, 32, 16, [](int x, int) { return Grey(x < 16 ? 50 : 200); });
  Processor proc(image);
  AutoEqualize(proc);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const int expected = x == 15 ? 100 : x == 16 ? 150 : (x < 16 ? 50 : 200);
      ASSERT_EQ(image.RGBRow(y)[x], Grey(expected)) << x << "," << y;
    }
}

// Levels 0..100 equally populated in 4-pixel stripes: level 50 earns 126..129, so a flat area of
// 50 (mean below the range) takes the low end, and each channel is looked up by its own value.
TEST(AutoEqualize, FlatAreaBelowItsRangeTakesTheLowEnd) {
  Bitmap image;
  MakeRGB(image, 404, 4, [](int x, int) { return Grey(x / 4); });
  Processor proc(image);
  AutoEqualize(proc);
  EXPECT_EQ(image.RGBRow(1)[201], Grey(126));
  EXPECT_EQ(image.RGBRow(2)[2], Grey(0));      // level 0 earns 0..2, its flat mean 0 is inside
  EXPECT_EQ(image.RGBRow(1)[402], Grey(253));  // level 100: 253..255, its mean 100 lies below
}

TEST(AutoEqualize, ReportsProgressPastHundredOnTheLastRows) {
  Bitmap image;
  MakeRGB(image, 3, 10, [](int x, int y) { return Grey(x * 40 + y * 7); });
  Processor proc(image);
  std::vector<int> reports;
  proc.onProgress = [&](Processor&, int p) { reports.push_back(p); };
  AutoEqualize(proc);
  ASSERT_EQ(reports.size(), 11u);
  EXPECT_EQ(reports[0], 10);
  EXPECT_EQ(reports[9], 105);
  EXPECT_EQ(reports[10], 100);
}

TEST(AutoEqualize, ChangesOnlyTheSelection) {
  BitmapView view;
  MakeRGB(view.Picture(), 20, 10, [](int x, int y) { return Grey((x * 13 + y * 29) % 256); });
  Bitmap before;
  before.Assign(view.Picture());
  view.SelectRect(5, 2, 12, 7);
  Processor proc(view);
  AutoEqualize(proc);
  bool changedInside = false;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x <= 12 && y >= 2 && y <= 7;
      const bool same = view.Picture().RGBRow(y)[x] == before.RGBRow(y)[x];
      if (!inside) {
        ASSERT_TRUE(same) << x << "," << y;
      }
      changedInside |= inside && !same;
    }
  EXPECT_TRUE(changedInside);
}

}  // namespace
}  // namespace mondoray
