/*
 * Tests turning one bitmap row into three display bytes per pixel for every format that can be
 * loaded. It also checks that rows are addressed top-down, and that ShrinkForDisplay averages each
 * target pixel's source area with rounding, one channel at a time.
 */
#include "engine/display_rows.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/sample_access.h"
#include "test_support.h"

namespace mondoray {
namespace {

// One row of two pixels in each format a reader or an operation leaves behind, and what the
// screen must show of it (R, G, B).
TEST(DisplayRows, EveryLoadableFormatShowsAsBlueGreenRed) {
  struct Case {
    PixelFormat format;
    std::function<void(Bitmap&)> fill;
    std::vector<uint8_t> expected;
  };
  const std::vector<Case> cases = {
      {PixelFormat::Rgb24, [](Bitmap& b) { b.RGBRow(0)[0] = {1, 2, 3}; b.RGBRow(0)[1] = {250, 128, 0}; },
       {1, 2, 3, 250, 128, 0}},
      {PixelFormat::Grey8, [](Bitmap& b) { b.GetScanLine(0)[0] = 7; b.GetScanLine(0)[1] = 255; }, {7, 7, 7, 255, 255, 255}},
      {PixelFormat::Bilevel, [](Bitmap& b) { b.GetScanLine(0)[0] = 0x40; }, {0, 0, 0, 255, 255, 255}},
      {PixelFormat::Palette8,
       [](Bitmap& b) {
         b.SetPalette(4, {10, 20, 30});
         b.GetScanLine(0)[0] = 4;
         b.GetScanLine(0)[1] = 0;
       },
       {10, 20, 30, 0, 0, 0}},
      {PixelFormat::Grey16, [](Bitmap& b) { StoreSample<uint16_t>(b.GetScanLine(0), 0, 0x12FF); StoreSample<uint16_t>(b.GetScanLine(0), 1, 0xFFFF); },
       {0x12, 0x12, 0x12, 255, 255, 255}},
      {PixelFormat::Rgb48,
       [](Bitmap& b) {
         const uint16_t v[6] = {0x0100, 0x0200, 0x0300, 0xFF00, 0x8000, 0x0000};
         for (int i = 0; i < 6; ++i) StoreSample<uint16_t>(b.GetScanLine(0), static_cast<size_t>(i), v[i]);
       },
       {3, 2, 1, 0, 128, 255}},
      {PixelFormat::Float32, [](Bitmap& b) { StoreSample<float>(b.GetScanLine(0), 0, 0.5f); StoreSample<float>(b.GetScanLine(0), 1, 2.0f); },
       {128, 128, 128, 255, 255, 255}},
      {PixelFormat::Cmyk,
       [](Bitmap& b) {
         const uint8_t v[8] = {0, 255, 255, 0, 0, 0, 0, 255};
         for (int i = 0; i < 8; ++i) b.GetScanLine(0)[i] = v[i];
       },
       {0, 0, 255, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PixelFormatName(c.format));
    Bitmap image;
    ASSERT_TRUE(image.Allocate(2, 1, c.format));
    // The whole row, padding included, starts at zero, so each fill sets only the bytes it names.
    std::fill_n(image.GetScanLine(0), image.RowLen(), 0);
    c.fill(image);
    EXPECT_TRUE(CanDisplay(c.format));
    // 99 marks any output byte the conversion left unwritten.
    std::vector<uint8_t> rgb(6, 99);
    DisplayRowBGR(image, 0, rgb.data());
    EXPECT_EQ(rgb, c.expected);
  }
  EXPECT_FALSE(CanDisplay(PixelFormat::None));
}

TEST(DisplayRows, RowsAreAddressedTopDown) {
  Bitmap image;
  test::MakeGray(image, 3, 2, [](int x, int y) { return static_cast<uint8_t>(10 * y + x); });
  std::vector<uint8_t> rgb(9);
  // Row 1 is y = 1 in MakeGray's top-down coordinates (values 10 to 12), although the storage is
  // bottom-up.
  DisplayRowBGR(image, 1, rgb.data());
  EXPECT_EQ(rgb, (std::vector<uint8_t>{10, 10, 10, 11, 11, 11, 12, 12, 12}));
}

}  // namespace
}  // namespace mondoray

namespace mondoray {
namespace {

TEST(ShrinkForDisplay, EachTargetPixelIsTheRoundedMeanOfItsArea) {
  // 5 x 3 grey to 2 x 1: columns 0-1 and 2-4, all three rows.
  std::vector<uint8_t> source = {0, 10, 20, 30, 40,  //
                                 1, 11, 21, 31, 41,  //
                                 2, 12, 22, 32, 42};
  std::vector<uint8_t> target(2, 0);
  // The figures give each buffer's row length in bytes, its width and its height, then the channel
  // count.
  ShrinkForDisplay({source.data(), 5, 5, 3}, {target.data(), 2, 2, 1}, 1);
  EXPECT_EQ(target[0], 6);   // (0+10+1+11+2+12)/6 = 6
  EXPECT_EQ(target[1], 31);  // (20+30+40+21+31+41+22+32+42)/9 = 31
}

TEST(ShrinkForDisplay, ChannelsStayApartAndTheSameSizeCopies) {
  std::vector<uint8_t> source(3 * 4 * 2);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> same(source.size());
  // Equal sizes must copy the bytes unchanged.
  ShrinkForDisplay({source.data(), 12, 4, 2}, {same.data(), 12, 4, 2}, 3);
  EXPECT_EQ(same, source);
  std::vector<uint8_t> one(3);
  ShrinkForDisplay({source.data(), 12, 4, 2}, {one.data(), 3, 1, 1}, 3);
  for (int c = 0; c < 3; ++c) {
    unsigned sum = 0;
    for (int p = 0; p < 8; ++p) sum += source[static_cast<size_t>(3 * p + c)];
    // The single target pixel covers all 8 source pixels, and adding 4 before dividing by 8 rounds
    // halves up.
    EXPECT_EQ(one[static_cast<size_t>(c)], (sum + 4) / 8) << c;
  }
}

}  // namespace
}  // namespace mondoray
