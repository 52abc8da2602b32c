/*
 * Tests the pixel format conversions of Bitmap, one stored pixel per case, and CheckFormat.
 * CheckFormat accepts a format in the allowed set, or any format when the set is empty. Otherwise
 * it converts along the preference list for the current format, or to the highest allowed format.
 * A pair with no conversion throws UnsupportedConversion and leaves the bitmap as it was.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/bitmap.h"
#include "engine/errors.h"

namespace mondoray {
namespace {

struct ConversionCase {
  PixelFormat from, to;
  std::vector<uint8_t> pixel;     // one source pixel as stored
  std::vector<uint8_t> expected;  // the converted pixel as stored
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, ConvertsOnePixelExactly) {
  const ConversionCase& c = GetParam();
  Bitmap b;
  ASSERT_TRUE(b.Allocate(1, 1, c.from));
  // Palette entry 7 is set so that index 7 converts to a known colour.
  if (c.from == PixelFormat::Palette8) b.SetPalette(7, Rgb{1, 2, 3});
  std::memcpy(b.GetScanLine(0), c.pixel.data(), c.pixel.size());
  b.SetPixelFormat(c.to);
  ASSERT_EQ(b.Format(), c.to);
  std::vector<uint8_t> got(b.GetScanLine(0), b.GetScanLine(0) + c.expected.size());
  // Only the top bit, the single pixel, is compared; the other bits of the byte are ignored.
  if (c.to == PixelFormat::Bilevel) got[0] &= 0x80;
  EXPECT_EQ(got, c.expected);
}

// Rgb24 is stored blue, green, red, so {10, 20, 30} has red 30: (630 + 1420 + 80) / 100 = 21.
// 16-bit samples are stored low byte first, so Grey8 2 times 257 gives bytes 0x02, 0x02. Rgb48
// stores red first.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversion,
    testing::Values(
        ConversionCase{PixelFormat::Rgb24, PixelFormat::Grey8, {10, 20, 30}, {21}},                      // (30*21 + 20*71 + 10*8) div 100
        ConversionCase{PixelFormat::Rgb24, PixelFormat::Grey8, {255, 255, 255}, {255}},
        ConversionCase{PixelFormat::Rgb24, PixelFormat::Grey16, {255, 255, 255}, {0xFF, 0xFF}},
        ConversionCase{PixelFormat::Rgb24, PixelFormat::Grey16, {0, 0, 1}, {54, 0}},                    // 54484 div 1000
        ConversionCase{PixelFormat::Grey8, PixelFormat::Rgb24, {99}, {99, 99, 99}},
        ConversionCase{PixelFormat::Grey8, PixelFormat::Grey16, {2}, {0x02, 0x02}},                        // x 257
        ConversionCase{PixelFormat::Bilevel, PixelFormat::Grey8, {0x80}, {255}},
        ConversionCase{PixelFormat::Bilevel, PixelFormat::Rgb24, {0x00}, {0, 0, 0}},
        ConversionCase{PixelFormat::Grey16, PixelFormat::Grey8, {0xFF, 0x12}, {0x12}},                     // high byte
        ConversionCase{PixelFormat::Grey16, PixelFormat::Rgb24, {0x00, 0xAB}, {0xAB, 0xAB, 0xAB}},
        ConversionCase{PixelFormat::Rgb48, PixelFormat::Rgb24, {0x00, 0x10, 0x00, 0x20, 0x00, 0x30}, {0x30, 0x20, 0x10}},  // r,g,b -> b,g,r
        ConversionCase{PixelFormat::Palette8, PixelFormat::Rgb24, {7}, {1, 2, 3}}));

TEST(CheckFormat, AcceptsAllowedOrEmptySetWithoutChange) {
  Bitmap b;
  ASSERT_TRUE(b.Allocate(2, 2, PixelFormat::Grey8));
  // An empty set accepts any format.
  EXPECT_TRUE(b.CheckFormat(0, true));
  EXPECT_TRUE(b.CheckFormat(FormatSet({PixelFormat::Grey8, PixelFormat::Rgb24}), true));
  EXPECT_EQ(b.Format(), PixelFormat::Grey8);
  // With false as the second argument, a format outside the set answers false and the bitmap stays
  // as it is.
  EXPECT_FALSE(b.CheckFormat(FormatSet({PixelFormat::Rgb24}), false));
  EXPECT_EQ(b.Format(), PixelFormat::Grey8);
}

TEST(CheckFormat, WalksThePreferenceList) {
  Bitmap b;
  ASSERT_TRUE(b.Allocate(9, 1, PixelFormat::Bilevel));
  b.Fill(0);
  // Setting bit 3 makes pixel 3 white and leaves pixel 2 black.
  SetBit(b.GetScanLine(0), 3, true);
  // PixelFormat::Grey8, PixelFormat::Grey16 and PixelFormat::Float32 come first in the 1-bit list but are not allowed.
  EXPECT_TRUE(b.CheckFormat(FormatSet({PixelFormat::Rgb24, PixelFormat::Rgb48}), true));
  ASSERT_EQ(b.Format(), PixelFormat::Rgb24);
  EXPECT_EQ(b.RGBRow(0)[3], (Rgb{255, 255, 255}));
  EXPECT_EQ(b.RGBRow(0)[2], (Rgb{0, 0, 0}));

  // The 24-bit list names PixelFormat::Grey16 before PixelFormat::Grey8.
  EXPECT_TRUE(b.CheckFormat(FormatSet({PixelFormat::Grey8, PixelFormat::Grey16}), true));
  EXPECT_EQ(b.Format(), PixelFormat::Grey16);
}

TEST(CheckFormat, FallsBackToTheHighestAllowedFormatOffTheList) {
  Bitmap b;
  ASSERT_TRUE(b.Allocate(1, 1, PixelFormat::Palette8));
  b.SetPalette(0, Rgb{10, 20, 30});
  b.GetScanLine(0)[0] = 0;
  // The palette colour has red 30, green 20 and blue 10, which greys to 21 as in the table. Grey8
  // is taken over Bilevel as the higher allowed format.
  EXPECT_TRUE(b.CheckFormat(FormatSet({PixelFormat::Grey8, PixelFormat::Bilevel}), true));
  EXPECT_EQ(b.Format(), PixelFormat::Grey8);
  EXPECT_EQ(b.GetScanLine(0)[0], 21);
}

TEST(CheckFormat, AnswersFalseWhenNoAllowedFormatCanBeReached) {
  Bitmap b;
  ASSERT_TRUE(b.Allocate(1, 1, PixelFormat::Lab));
  // Lab has no route to Grey16, so the answer is false and the format is kept.
  EXPECT_FALSE(b.CheckFormat(FormatSet({PixelFormat::Grey16}), true));
  EXPECT_EQ(b.Format(), PixelFormat::Lab);
}

TEST(Conversion, RefusesPairsItDoesNotKnowWithAClearError) {
  Bitmap b;
  ASSERT_TRUE(b.Allocate(1, 1, PixelFormat::Lab));
  try {
    b.SetPixelFormat(PixelFormat::Grey8);
    FAIL() << "expected an error";
  } catch (const UnsupportedConversion& e) {
    // The message names both formats of the refused pair.
    EXPECT_NE(std::string(e.what()).find("from lab to grey8"), std::string::npos);
  }
  // After the throw the bitmap keeps its format and size.
  EXPECT_EQ(b.Format(), PixelFormat::Lab);
  EXPECT_EQ(b.Width(), 1);
}

}  // namespace
}  // namespace mondoray
