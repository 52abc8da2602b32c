#include <gtest/gtest.h>

#include <cstring>

#include "engine/bitmap.h"
#include "engine/errors.h"

namespace mondoray {
namespace {

struct ConversionCase {
  TIEPixelFormat from, to;
  std::vector<uint8_t> pixel;     // one source pixel as stored
  std::vector<uint8_t> expected;  // the converted pixel as stored
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, ConvertsOnePixelExactly) {
  const ConversionCase& c = GetParam();
  TIEBitmap b;
  ASSERT_TRUE(b.Allocate(1, 1, c.from));
  if (c.from == ie8p) b.SetPalette(7, TRGB{1, 2, 3});
  std::memcpy(b.GetScanLine(0), c.pixel.data(), c.pixel.size());
  b.SetPixelFormat(c.to);
  ASSERT_EQ(b.PixelFormat(), c.to);
  std::vector<uint8_t> got(b.GetScanLine(0), b.GetScanLine(0) + c.expected.size());
  if (c.to == ie1g) got[0] &= 0x80;
  EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Conversion,
    testing::Values(
        ConversionCase{ie24RGB, ie8g, {10, 20, 30}, {21}},                      // (30*21 + 20*71 + 10*8) div 100
        ConversionCase{ie24RGB, ie8g, {255, 255, 255}, {255}},
        ConversionCase{ie24RGB, ie16g, {255, 255, 255}, {0xFF, 0xFF}},
        ConversionCase{ie24RGB, ie16g, {0, 0, 1}, {54, 0}},                    // 54484 div 1000
        ConversionCase{ie8g, ie24RGB, {99}, {99, 99, 99}},
        ConversionCase{ie8g, ie16g, {2}, {0x02, 0x02}},                        // x 257
        ConversionCase{ie1g, ie8g, {0x80}, {255}},
        ConversionCase{ie1g, ie24RGB, {0x00}, {0, 0, 0}},
        ConversionCase{ie16g, ie8g, {0xFF, 0x12}, {0x12}},                     // high byte
        ConversionCase{ie16g, ie24RGB, {0x00, 0xAB}, {0xAB, 0xAB, 0xAB}},
        ConversionCase{ie48RGB, ie24RGB, {0x00, 0x10, 0x00, 0x20, 0x00, 0x30}, {0x30, 0x20, 0x10}},  // r,g,b -> b,g,r
        ConversionCase{ie8p, ie24RGB, {7}, {1, 2, 3}}));

TEST(CheckFormat, AcceptsAllowedOrEmptySetWithoutChange) {
  TIEBitmap b;
  ASSERT_TRUE(b.Allocate(2, 2, ie8g));
  EXPECT_TRUE(b.CheckFormat(0, true));
  EXPECT_TRUE(b.CheckFormat(FormatSet({ie8g, ie24RGB}), true));
  EXPECT_EQ(b.PixelFormat(), ie8g);
  EXPECT_FALSE(b.CheckFormat(FormatSet({ie24RGB}), false));
  EXPECT_EQ(b.PixelFormat(), ie8g);
}

TEST(CheckFormat, WalksThePreferenceList) {
  TIEBitmap b;
  ASSERT_TRUE(b.Allocate(9, 1, ie1g));
  b.Fill(0);
  SetBit(b.GetScanLine(0), 3, true);
  // ie8g, ie16g and ie32f come first in the 1-bit list but are not allowed.
  EXPECT_TRUE(b.CheckFormat(FormatSet({ie24RGB, ie48RGB}), true));
  ASSERT_EQ(b.PixelFormat(), ie24RGB);
  EXPECT_EQ(b.RGBRow(0)[3], (TRGB{255, 255, 255}));
  EXPECT_EQ(b.RGBRow(0)[2], (TRGB{0, 0, 0}));

  // The 24-bit list names ie16g before ie8g.
  EXPECT_TRUE(b.CheckFormat(FormatSet({ie8g, ie16g}), true));
  EXPECT_EQ(b.PixelFormat(), ie16g);
}

TEST(CheckFormat, FallsBackToTheHighestAllowedFormatOffTheList) {
  TIEBitmap b;
  ASSERT_TRUE(b.Allocate(1, 1, ie8p));
  b.SetPalette(0, TRGB{10, 20, 30});
  b.GetScanLine(0)[0] = 0;
  EXPECT_TRUE(b.CheckFormat(FormatSet({ie8g, ie1g}), true));
  EXPECT_EQ(b.PixelFormat(), ie8g);
  EXPECT_EQ(b.GetScanLine(0)[0], 21);
}

TEST(CheckFormat, AnswersFalseWhenNoAllowedFormatCanBeReached) {
  TIEBitmap b;
  ASSERT_TRUE(b.Allocate(1, 1, ieCIELab));
  EXPECT_FALSE(b.CheckFormat(FormatSet({ie16g}), true));
  EXPECT_EQ(b.PixelFormat(), ieCIELab);
}

TEST(Conversion, RefusesPairsItDoesNotKnowWithAClearError) {
  TIEBitmap b;
  ASSERT_TRUE(b.Allocate(1, 1, ieCIELab));
  try {
    b.SetPixelFormat(ie8g);
    FAIL() << "expected an error";
  } catch (const UnsupportedConversion& e) {
    EXPECT_NE(std::string(e.what()).find("ieCIELab"), std::string::npos);
  }
  EXPECT_EQ(b.PixelFormat(), ieCIELab);
  EXPECT_EQ(b.Width(), 1);
}

}  // namespace
}  // namespace mondoray
