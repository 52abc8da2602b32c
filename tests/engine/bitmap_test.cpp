/*
 * Tests Bitmap: row padding and bottom-up storage, buffer reuse on reallocation, the alpha channel
 * made on demand, copying with Assign, flattening alpha onto a background, clipped rectangle
 * copies, and Fill in several pixel formats.
 */
#include "engine/bitmap.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace mondoray {
namespace {

TEST(Bitmap, RowsArePaddedToFourBytesAndStoredBottomUp) {
  Bitmap b;
  ASSERT_TRUE(b.Allocate(1, 3, PixelFormat::Rgb24));
  EXPECT_EQ(b.RowLen(), 4);
  EXPECT_EQ(b.GetScanLine(0) - b.GetScanLine(2), 2 * b.RowLen());
  ASSERT_TRUE(b.Allocate(9, 2, PixelFormat::Bilevel));
  // 9 one-bit pixels need 2 bytes, padded to 4.
  EXPECT_EQ(b.RowLen(), 4);
  ASSERT_TRUE(b.Allocate(3, 2, PixelFormat::Rgb48));
  // 3 Rgb48 pixels of 6 bytes each make 18, padded to 20.
  EXPECT_EQ(b.RowLen(), 20);
}

TEST(Bitmap, AllocateKeepsMatchingBufferAndFailsCleanly) {
  Bitmap b;
  ASSERT_TRUE(b.Allocate(4, 4, PixelFormat::Grey8));
  b.AlphaChannel();
  const uint8_t* before = b.GetScanLine(0);
  // The same size and format keep both the buffer and the alpha channel. A new width drops the
  // alpha.
  ASSERT_TRUE(b.Allocate(4, 4, PixelFormat::Grey8));
  EXPECT_EQ(b.GetScanLine(0), before);
  EXPECT_TRUE(b.HasAlphaChannel());
  ASSERT_TRUE(b.Allocate(5, 4, PixelFormat::Grey8));
  EXPECT_FALSE(b.HasAlphaChannel());
  // 2e9 by 2e9 pixels of 6 bytes each cannot be allocated. The failure leaves the bitmap empty,
  // not half-resized.
  EXPECT_FALSE(b.Allocate(2'000'000'000, 2'000'000'000, PixelFormat::Rgb48));
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
}

TEST(Bitmap, AlphaChannelIsCreatedOpaqueOnDemand) {
  Bitmap b;
  test::MakeRGB(b, 3, 2, [](int, int) { return Rgb{1, 2, 3}; });
  EXPECT_FALSE(b.HasAlphaChannel());
  Bitmap& a = b.AlphaChannel();
  EXPECT_TRUE(b.HasAlphaChannel());
  EXPECT_EQ(a.Format(), PixelFormat::Grey8);
  EXPECT_EQ(a.Width(), 3);
  // A freshly made alpha channel is Grey8 of the image's size, filled with 255, which is opaque.
  EXPECT_EQ(a.GetScanLine(1)[2], 255);
  EXPECT_TRUE(a.Full());
}

TEST(Bitmap, AssignCopiesEverythingAndDropsAlphaTheSourceLacks) {
  Bitmap src, dst;
  test::MakeRGB(src, 5, 3, [](int x, int y) { return Rgb{uint8_t(x), uint8_t(y), uint8_t(x + y)}; });
  // One alpha value is marked so that the first Assign has a non-uniform alpha channel to carry
  // over.
  src.AlphaChannel().GetScanLine(1)[1] = 7;
  dst.Assign(src);
  EXPECT_TRUE(test::SamePixels(src, dst));
  src.RemoveAlphaChannel();
  dst.Assign(src);
  EXPECT_FALSE(dst.HasAlphaChannel());
  EXPECT_TRUE(test::SamePixels(src, dst));
}

TEST(Bitmap, RemoveAlphaChannelMergesOntoBackground) {
  Bitmap b;
  test::MakeRGB(b, 1, 1, [](int, int) { return Rgb{0, 100, 200}; });
  b.AlphaChannel().GetScanLine(0)[0] = 128;
  // Traced per channel as 100 + floor((c - 100) * 128 / 256): 0 gives 50, 100 stays 100, and 200
  // gives 150.
  b.RemoveAlphaChannel(true, 0x646464);  // grey 100
  // bg + floor((c - bg) * alpha / 256)
  EXPECT_EQ(b.RGBRow(0)[0], (Rgb{50, 100, 150}));
  EXPECT_FALSE(b.HasAlphaChannel());
}

TEST(Bitmap, CopyRectToClipsToBothBuffers) {
  Bitmap src, dst;
  test::MakeGray(src, 4, 4, [](int x, int y) { return uint8_t(10 * y + x); });
  test::MakeGray(dst, 3, 3, [](int, int) { return uint8_t(255); });
  // The 5 x 5 request is clipped to 2 x 2 by the source edge (4 - 2) and the destination edge (3 -
  // 1). Source (2,2) = 22 lands at (1,1), and (3,3) = 33 lands at (2,2).
  src.CopyRectTo(dst, 2, 2, 1, 1, 5, 5);
  EXPECT_EQ(dst.GetScanLine(1)[1], 22);
  EXPECT_EQ(dst.GetScanLine(2)[2], 33);
  EXPECT_EQ(dst.GetScanLine(0)[0], 255);

  Bitmap bits, bitsDst;
  ASSERT_TRUE(bits.Allocate(10, 1, PixelFormat::Bilevel));
  bits.Fill(0);
  SetBit(bits.GetScanLine(0), 9, true);
  ASSERT_TRUE(bitsDst.Allocate(3, 1, PixelFormat::Bilevel));
  bitsDst.Fill(0);
  // The copy starts at bit 8, inside the second byte, so set bit 9 must land at destination bit 1.
  bits.CopyRectTo(bitsDst, 8, 0, 0, 0, 2, 1);
  EXPECT_FALSE(GetBit(bitsDst.GetScanLine(0), 0));
  EXPECT_TRUE(GetBit(bitsDst.GetScanLine(0), 1));
}

TEST(Bitmap, FillStoresColoursInEachFormat) {
  Bitmap b;
  ASSERT_TRUE(b.Allocate(2, 2, PixelFormat::Rgb24));
  b.Fill(kDefaultBackground);
  EXPECT_EQ(b.RGBRow(1)[1], (Rgb{160, 160, 160}));
  b.Fill(0x0000FF);  // red in the class library's 0x00BBGGRR
  EXPECT_EQ(b.RGBRow(0)[0], (Rgb{0, 0, 255}));
  ASSERT_TRUE(b.Allocate(2, 2, PixelFormat::Grey8));
  // The fractional value 77.9 stores as 77.
  b.Fill(77.9);
  EXPECT_EQ(b.GetScanLine(1)[0], 77);
  ASSERT_TRUE(b.Allocate(2, 2, PixelFormat::Rgb48));
  // One unit of 8-bit red becomes 257 in 16 bits, which is 1 times 257.
  b.Fill(0x000001);
  EXPECT_EQ(reinterpret_cast<const Rgb48*>(b.GetScanLine(0))->r, 257);
}

}  // namespace
}  // namespace mondoray
