#include <gtest/gtest.h>

#include <vector>

#include "engine/image_proc.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

using test::MakeGray;
using test::MakeRGB;

TRGB Textured(int x, int y) {
  return TRGB{static_cast<uint8_t>((x * 37 + y * 11) % 256), static_cast<uint8_t>((x * 5 + y * 61) % 256),
              static_cast<uint8_t>((x * y * 7 + 3) % 256)};
}

TEST(AutoSharp, NothingChangesWhereNoEdgeIsNear) {
  TIEBitmap image, nearness, output;
  MakeRGB(image, 23, 17, Textured);
  MakeGray(nearness, 23, 17, [](int, int) { return 255; });
  SharpenByEdgeNearness(image, nearness, 68, output);
  EXPECT_TRUE(test::SamePixels(output, image));

  TIEBitmap flat, before;
  MakeRGB(flat, 30, 20, [](int, int) { return TRGB{40, 150, 220}; });
  before.Assign(flat);
  TImageProc proc(flat);
  AutoSharp(proc, 68, 0.035);
  EXPECT_TRUE(test::SamePixels(flat, before));
}

// The blurred map of one vertical edge line is 230 on it: k = Round(25 / 255 * 68) = 7 and the
// factor is the double nearest 0.7, a hair below it, so a channel 10 above its mean of 16
// neighbours rises by 6 after truncation and one 10 below it falls by 7.
TEST(AutoSharp, EdgeLineGetsFactorSevenTenths) {
  TIEBitmap image, nearness, output;
  MakeRGB(image, 41, 9, [](int x, int) { return x == 20 ? TRGB{90, 100, 110} : TRGB{100, 100, 100}; });
  MakeGray(nearness, 41, 9, [](int x, int) { return x == 20 ? 230 : 255; });
  SharpenByEdgeNearness(image, nearness, 68, output);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 41; ++x) {
      const TRGB expected = x == 20 ? TRGB{83, 100, 116} : TRGB{100, 100, 100};
      ASSERT_EQ(output.RGBRow(y)[x], expected) << x << "," << y;
    }
}

// One pixel wide: no neighbours, so each mean is 0 and a channel becomes Trunc(c * (1 + k / 10)).
TEST(AutoSharp, OnePixelWideImageScalesEachChannel) {
  TIEBitmap image, nearness, output;
  MakeRGB(image, 1, 6, [](int, int) { return TRGB{0, 200, 100}; });
  MakeGray(nearness, 1, 6, [](int, int) { return 236; });  // k = Round(19 / 255 * 68) = 5
  SharpenByEdgeNearness(image, nearness, 68, output);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(output.RGBRow(y)[0], (TRGB{0, 255, 150}));
}

TEST(AutoSharp, SharpensAroundADiscOnlyAndReportsRows) {
  TIEBitmap image, before;
  MakeRGB(image, 40, 20, [](int x, int y) {
    const uint8_t v = (x - 20) * (x - 20) + (y - 10) * (y - 10) < 49 ? 60 : 180;
    return TRGB{v, static_cast<uint8_t>(v + (x + y) % 3), v};
  });
  before.Assign(image);
  TImageProc proc(image);
  proc.AutoUndo = true;
  std::vector<int> reports;
  proc.OnProgress = [&](TImageProc&, int p) { reports.push_back(p); };
  AutoSharp(proc, 68, 0.035);

  EXPECT_EQ(proc.UndoCaption(0), "AutoSharp 68, 0.04");
  ASSERT_EQ(reports.size(), 21u);
  EXPECT_EQ(reports[0], 0);
  EXPECT_EQ(reports[19], 95);
  EXPECT_EQ(reports[20], 100);
  EXPECT_NE(image.RGBRow(10)[13], before.RGBRow(10)[13]);  // on the disc's rim
  for (int y = 0; y < 20; ++y) EXPECT_EQ(image.RGBRow(y)[0], before.RGBRow(y)[0]);  // far from it
}

}  // namespace
}  // namespace mondoray
