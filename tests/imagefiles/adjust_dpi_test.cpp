/*
 * Checks FilteredAdjustDPI. When the two densities differ, the image is resampled with
 * Settings().defaultResampleFilter so the axis of lower density reaches the higher one, and that
 * density is raised to match. Equal densities, or 0 on either axis, leave the size and dpiX as
 * they were.
 */
#include "imagefiles/adjust_dpi.h"

#include <gtest/gtest.h>

#include "geometry/resample.h"
#include "test_support.h"

namespace mondoray {
namespace {

TEST(FilteredAdjustDPI, StretchesTheAxisOfLowerDensity) {
  Bitmap image;
  test::MakeGray(image, 204, 98, [](int x, int y) { return static_cast<uint8_t>(x + y); });
  Bitmap expected;
  // 98 rows at 98 dpi become 98 * 204 / 98 = 204 rows.
  expected.Allocate(204, 204, PixelFormat::Grey8);
  ResampleBitmap(image, expected, Settings().defaultResampleFilter);

  FileInfo params;
  params.dpiX = 204;
  params.dpiY = 98;
  FilteredAdjustDPI(image, params);
  EXPECT_TRUE(test::SamePixels(image, expected));
  EXPECT_EQ(params.dpiX, 204);
  EXPECT_EQ(params.dpiY, 204);
}

TEST(FilteredAdjustDPI, EqualOrUnknownDensitiesChangeNothing) {
  for (auto [x, y] : {std::pair{300, 300}, std::pair{0, 72}, std::pair{72, 0}}) {
    Bitmap image;
    test::MakeGray(image, 5, 4, [](int, int) { return 1; });
    FileInfo params;
    params.dpiX = x;
    params.dpiY = y;
    FilteredAdjustDPI(image, params);
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 4);
    EXPECT_EQ(params.dpiX, x);
  }
}

}  // namespace
}  // namespace mondoray
