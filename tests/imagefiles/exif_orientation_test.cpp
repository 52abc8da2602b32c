/*
 * Checks that ApplyExifOrientation turns a stored 3 x 2 picture into its upright layout for each
 * EXIF orientation from 1 to 8, and that it leaves an out-of-range value alone. A second test
 * checks that colour pixels and the alpha channel move together. A helper flattens a bitmap's rows
 * into nested int vectors, so a whole layout is compared in one assertion.
 */
#include "imagefiles/exif_orientation.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace mondoray {
namespace {

// Reads Width() bytes of each row, one per pixel, which matches the 8-bit grey and alpha bitmaps
// it is given here.
std::vector<std::vector<int>> Rows(const Bitmap& bitmap) {
  std::vector<std::vector<int>> rows;
  for (int y = 0; y < bitmap.Height(); ++y)
    rows.emplace_back(bitmap.GetScanLine(y), bitmap.GetScanLine(y) + bitmap.Width());
  return rows;
}

TEST(ExifOrientationTest, TurnsEachOrientationUpright) {
  // Stored:  1  2  3
  //         11 12 13
  struct Case {
    int orientation;
    std::vector<std::vector<int>> upright;
  } cases[] = {
      {1, {{1, 2, 3}, {11, 12, 13}}},
      {2, {{3, 2, 1}, {13, 12, 11}}},
      {3, {{13, 12, 11}, {3, 2, 1}}},
      {4, {{11, 12, 13}, {1, 2, 3}}},
      {5, {{1, 11}, {2, 12}, {3, 13}}},
      {6, {{11, 1}, {12, 2}, {13, 3}}},
      {7, {{13, 3}, {12, 2}, {11, 1}}},
      {8, {{3, 13}, {2, 12}, {1, 11}}},
      {9, {{1, 2, 3}, {11, 12, 13}}},  // not a valid value: left alone
  };
  for (const Case& c : cases) {
    Bitmap bitmap;
    // Each pixel holds 10 * y + x + 1, so stored (x 2, y 1) is 13. Orientations 5 to 8 swap the
    // sides, giving 2 x 3.
    test::MakeGray(bitmap, 3, 2, [](int x, int y) { return static_cast<uint8_t>(10 * y + x + 1); });
    ApplyExifOrientation(bitmap, c.orientation);
    EXPECT_EQ(Rows(bitmap), c.upright) << "orientation " << c.orientation;
  }
}

TEST(ExifOrientationTest, MovesWholeColourPixelsAndTheAlphaChannel) {
  Bitmap bitmap;
  test::MakeRGB(bitmap, 3, 2, [](int x, int y) {
    return Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(100 + 10 * y + x)};
  });
  Bitmap& alpha = bitmap.AlphaChannel();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) alpha.GetScanLine(y)[x] = static_cast<uint8_t>(10 * y + x + 1);
  ApplyExifOrientation(bitmap, 6);
  ASSERT_EQ(bitmap.Width(), 2);
  ASSERT_EQ(bitmap.Height(), 3);
  EXPECT_EQ(bitmap.RGBRow(0)[0], (Rgb{0, 1, 110}));  // stored bottom-left
  EXPECT_EQ(bitmap.RGBRow(2)[1], (Rgb{2, 0, 102}));  // stored top-right
  ASSERT_NE(bitmap.AlphaChannelIfAny(), nullptr);
  EXPECT_EQ(Rows(*bitmap.AlphaChannelIfAny()), (std::vector<std::vector<int>>{{11, 1}, {12, 2}, {13, 3}}));
}

}  // namespace
}  // namespace mondoray
