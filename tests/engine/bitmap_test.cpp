#include "engine/bitmap.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace mondoray {
namespace {

TEST(Bitmap, RowsArePaddedToFourBytesAndStoredBottomUp) {
  TIEBitmap b;
  ASSERT_TRUE(b.Allocate(1, 3, ie24RGB));
  EXPECT_EQ(b.RowLen(), 4);
  EXPECT_EQ(b.GetScanLine(0) - b.GetScanLine(2), 2 * b.RowLen());
  ASSERT_TRUE(b.Allocate(9, 2, ie1g));
  EXPECT_EQ(b.RowLen(), 4);
  ASSERT_TRUE(b.Allocate(3, 2, ie48RGB));
  EXPECT_EQ(b.RowLen(), 20);
}

TEST(Bitmap, AllocateKeepsMatchingBufferAndFailsCleanly) {
  TIEBitmap b;
  ASSERT_TRUE(b.Allocate(4, 4, ie8g));
  b.AlphaChannel();
  const uint8_t* before = b.GetScanLine(0);
  ASSERT_TRUE(b.Allocate(4, 4, ie8g));
  EXPECT_EQ(b.GetScanLine(0), before);
  EXPECT_TRUE(b.HasAlphaChannel());
  ASSERT_TRUE(b.Allocate(5, 4, ie8g));
  EXPECT_FALSE(b.HasAlphaChannel());
  EXPECT_FALSE(b.Allocate(2'000'000'000, 2'000'000'000, ie48RGB));
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
}

TEST(Bitmap, AlphaChannelIsCreatedOpaqueOnDemand) {
  TIEBitmap b;
  test::MakeRGB(b, 3, 2, [](int, int) { return TRGB{1, 2, 3}; });
  EXPECT_FALSE(b.HasAlphaChannel());
  TIEBitmap& a = b.AlphaChannel();
  EXPECT_TRUE(b.HasAlphaChannel());
  EXPECT_EQ(a.PixelFormat(), ie8g);
  EXPECT_EQ(a.Width(), 3);
  EXPECT_EQ(a.GetScanLine(1)[2], 255);
  EXPECT_TRUE(a.Full());
}

TEST(Bitmap, AssignCopiesEverythingAndDropsAlphaTheSourceLacks) {
  TIEBitmap src, dst;
  test::MakeRGB(src, 5, 3, [](int x, int y) { return TRGB{uint8_t(x), uint8_t(y), uint8_t(x + y)}; });
  src.AlphaChannel().GetScanLine(1)[1] = 7;
  dst.Assign(src);
  EXPECT_TRUE(test::SamePixels(src, dst));
  src.RemoveAlphaChannel();
  dst.Assign(src);
  EXPECT_FALSE(dst.HasAlphaChannel());
  EXPECT_TRUE(test::SamePixels(src, dst));
}

TEST(Bitmap, RemoveAlphaChannelMergesOntoBackground) {
  TIEBitmap b;
  test::MakeRGB(b, 1, 1, [](int, int) { return TRGB{0, 100, 200}; });
  b.AlphaChannel().GetScanLine(0)[0] = 128;
  b.RemoveAlphaChannel(true, 0x646464);  // grey 100
  // bg + floor((c - bg) * alpha / 256)
  EXPECT_EQ(b.RGBRow(0)[0], (TRGB{50, 100, 150}));
  EXPECT_FALSE(b.HasAlphaChannel());
}

TEST(Bitmap, CopyRectToClipsToBothBuffers) {
  TIEBitmap src, dst;
  test::MakeGray(src, 4, 4, [](int x, int y) { return uint8_t(10 * y + x); });
  test::MakeGray(dst, 3, 3, [](int, int) { return uint8_t(255); });
  src.CopyRectTo(dst, 2, 2, 1, 1, 5, 5);
  EXPECT_EQ(dst.GetScanLine(1)[1], 22);
  EXPECT_EQ(dst.GetScanLine(2)[2], 33);
  EXPECT_EQ(dst.GetScanLine(0)[0], 255);

  TIEBitmap bits, bitsDst;
  ASSERT_TRUE(bits.Allocate(10, 1, ie1g));
  bits.Fill(0);
  SetBit(bits.GetScanLine(0), 9, true);
  ASSERT_TRUE(bitsDst.Allocate(3, 1, ie1g));
  bitsDst.Fill(0);
  bits.CopyRectTo(bitsDst, 8, 0, 0, 0, 2, 1);
  EXPECT_FALSE(GetBit(bitsDst.GetScanLine(0), 0));
  EXPECT_TRUE(GetBit(bitsDst.GetScanLine(0), 1));
}

TEST(Bitmap, FillStoresColoursInEachFormat) {
  TIEBitmap b;
  ASSERT_TRUE(b.Allocate(2, 2, ie24RGB));
  b.Fill(clBtnShadow);
  EXPECT_EQ(b.RGBRow(1)[1], (TRGB{160, 160, 160}));
  b.Fill(0x0000FF);  // red in the class library's 0x00BBGGRR
  EXPECT_EQ(b.RGBRow(0)[0], (TRGB{0, 0, 255}));
  ASSERT_TRUE(b.Allocate(2, 2, ie8g));
  b.Fill(77.9);
  EXPECT_EQ(b.GetScanLine(1)[0], 77);
  ASSERT_TRUE(b.Allocate(2, 2, ie48RGB));
  b.Fill(0x000001);
  EXPECT_EQ(reinterpret_cast<const TRGB48*>(b.GetScanLine(0))->r, 257);
}

}  // namespace
}  // namespace mondoray
