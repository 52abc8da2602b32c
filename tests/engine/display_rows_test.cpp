#include "engine/display_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/sample_access.h"
#include "test_support.h"

namespace mondoray {
namespace {

// One row of two pixels in each format a reader or an operation leaves behind, and what the
// screen must show of it (R, G, B).
TEST(DisplayRows, EveryLoadableFormatShowsAsRedGreenBlue) {
  struct Case {
    TIEPixelFormat format;
    std::function<void(TIEBitmap&)> fill;
    std::vector<uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {ie24RGB, [](TIEBitmap& b) { b.RGBRow(0)[0] = {1, 2, 3}; b.RGBRow(0)[1] = {250, 128, 0}; },
       {3, 2, 1, 0, 128, 250}},
      {ie8g, [](TIEBitmap& b) { b.GetScanLine(0)[0] = 7; b.GetScanLine(0)[1] = 255; }, {7, 7, 7, 255, 255, 255}},
      {ie1g, [](TIEBitmap& b) { b.GetScanLine(0)[0] = 0x40; }, {0, 0, 0, 255, 255, 255}},
      {ie8p,
       [](TIEBitmap& b) {
         b.SetPalette(4, {10, 20, 30});
         b.GetScanLine(0)[0] = 4;
         b.GetScanLine(0)[1] = 0;
       },
       {30, 20, 10, 0, 0, 0}},
      {ie16g, [](TIEBitmap& b) { StoreSample<uint16_t>(b.GetScanLine(0), 0, 0x12FF); StoreSample<uint16_t>(b.GetScanLine(0), 1, 0xFFFF); },
       {0x12, 0x12, 0x12, 255, 255, 255}},
      {ie48RGB,
       [](TIEBitmap& b) {
         const uint16_t v[6] = {0x0100, 0x0200, 0x0300, 0xFF00, 0x8000, 0x0000};
         for (int i = 0; i < 6; ++i) StoreSample<uint16_t>(b.GetScanLine(0), static_cast<size_t>(i), v[i]);
       },
       {1, 2, 3, 255, 128, 0}},
      {ie32f, [](TIEBitmap& b) { StoreSample<float>(b.GetScanLine(0), 0, 0.5f); StoreSample<float>(b.GetScanLine(0), 1, 2.0f); },
       {128, 128, 128, 255, 255, 255}},
      {ieCMYK,
       [](TIEBitmap& b) {
         const uint8_t v[8] = {0, 255, 255, 0, 0, 0, 0, 255};
         for (int i = 0; i < 8; ++i) b.GetScanLine(0)[i] = v[i];
       },
       {255, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PixelFormatName(c.format));
    TIEBitmap image;
    ASSERT_TRUE(image.Allocate(2, 1, c.format));
    std::fill_n(image.GetScanLine(0), image.RowLen(), 0);
    c.fill(image);
    EXPECT_TRUE(CanDisplay(c.format));
    std::vector<uint8_t> rgb(6, 99);
    DisplayRowRGB(image, 0, rgb.data());
    EXPECT_EQ(rgb, c.expected);
  }
  EXPECT_FALSE(CanDisplay(ienull));
}

TEST(DisplayRows, RowsAreAddressedTopDown) {
  TIEBitmap image;
  test::MakeGray(image, 3, 2, [](int x, int y) { return static_cast<uint8_t>(10 * y + x); });
  std::vector<uint8_t> rgb(9);
  DisplayRowRGB(image, 1, rgb.data());
  EXPECT_EQ(rgb, (std::vector<uint8_t>{10, 10, 10, 11, 11, 11, 12, 12, 12}));
}

}  // namespace
}  // namespace mondoray
