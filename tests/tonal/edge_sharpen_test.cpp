#include <gtest/gtest.h>

#include <vector>

#include "engine/processor.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeGray;
using test::MakeRGB;

Rgb Textured(int x, int y) {
  return Rgb{static_cast<uint8_t>((x * 37 + y * 11) % 256), static_cast<uint8_t>((x * 5 + y * 61) % 256),
              static_cast<uint8_t>((x * y * 7 + 3) % 256)};
}

TEST(EdgeSharpen, NothingChangesWhereNoEdgeIsNear) {
  Bitmap image, nearness, output;
  MakeRGB(image, 23, 17, Textured);
  MakeGray(nearness, 23, 17, [](int, int) { return 255; });
  SharpenByEdgeNearness(image, nearness, 68, output);
  EXPECT_TRUE(test::SamePixels(output, image));

  Bitmap flat, before;
  MakeRGB(flat, 30, 20, [](int, int) { return Rgb{40, 150, 220}; });
  before.Assign(flat);
  Processor proc(flat);
  EdgeSharpen(proc, 68, 0.035);
  EXPECT_TRUE(test::SamePixels(flat, before));
}

// The blurred map of one vertical edge line is 230 on it: k = Round(25 / 255 * 68) = 7 and the
// factor is the double nearest 0.7, a hair below it, so a channel 10 above its mean of 16
// neighbours rises by 6 after truncation and one 10 below it falls by 7.
TEST(EdgeSharpen, EdgeLineGetsFactorSevenTenths) {
  Bitmap image, nearness, output;
  MakeRGB(image, 41, 9, [](int x, int) { return x == 20 ? Rgb{90, 100, 110} : Rgb{100, 100, 100}; });
  MakeGray(nearness, 41, 9, [](int x, int) { return x == 20 ? 230 : 255; });
  SharpenByEdgeNearness(image, nearness, 68, output);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 41; ++x) {
      const Rgb expected = x == 20 ? Rgb{83, 100, 116} : Rgb{100, 100, 100};
      ASSERT_EQ(output.RGBRow(y)[x], expected) << x << "," << y;
    }
}

// One pixel wide: no neighbours, so each mean is 0 and a channel becomes Trunc(c * (1 + k / 10)).
TEST(EdgeSharpen, OnePixelWideImageScalesEachChannel) {
  Bitmap image, nearness, output;
  MakeRGB(image, 1, 6, [](int, int) { return Rgb{0, 200, 100}; });
  MakeGray(nearness, 1, 6, [](int, int) { return 236; });  // k = Round(19 / 255 * 68) = 5
  SharpenByEdgeNearness(image, nearness, 68, output);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(output.RGBRow(y)[0], (Rgb{0, 255, 150}));
}

TEST(EdgeSharpen, SharpensAroundADiscOnlyAndReportsRows) {
  Bitmap image, before;
  MakeRGB(image, 40, 20, [](int x, int y) {
    const uint8_t v = (x - 20) * (x - 20) + (y - 10) * (y - 10) < 49 ? 60 : 180;
    return Rgb{v, static_cast<uint8_t>(v + (x + y) % 3), v};
  });
  before.Assign(image);
  Processor proc(image);
  UndoStore undo;
  proc.autoUndo = &undo;
  std::vector<int> reports;
  proc.onProgress = [&](Processor&, int p) { reports.push_back(p); };
  EdgeSharpen(proc, 68, 0.035);

  EXPECT_EQ(undo.Caption(0), "EdgeSharpen 68, 0.04");
  ASSERT_EQ(reports.size(), 21u);
  EXPECT_EQ(reports[0], 0);
  EXPECT_EQ(reports[19], 95);
  EXPECT_EQ(reports[20], 100);
  EXPECT_NE(image.RGBRow(10)[13], before.RGBRow(10)[13]);  // on the disc's rim
  for (int y = 0; y < 20; ++y) EXPECT_EQ(image.RGBRow(y)[0], before.RGBRow(y)[0]);  // far from it
}

}  // namespace
}  // namespace mondoray
