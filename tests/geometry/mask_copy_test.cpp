/*
 * Tests SelectionMask::CopyThroughMask. The first argument is the destination and the second the
 * source. The first flag marks a destination the size of the mask's rectangle, the second a source
 * that size, and the third makes the call write destination alpha from the selection. A 1-bit mask
 * copies selected pixels whole, while an 8-bit mask moves each byte toward the source by its
 * value. Copies stay inside buffers smaller than the rectangle, and mismatched formats throw
 * Error.
 */
#include <gtest/gtest.h>

#include "engine/bitmap.h"
#include "engine/errors.h"
#include "engine/selection_mask.h"
#include "geometry/noise_image.h"
#include "test_support.h"

namespace mondoray {
namespace {

using test::MakeNoise;
using test::PixelAt;

// Selected: the rectangle (5, 3)-(12, 6) of a 20 x 10 mask, except (6, 4).
SelectionMask NotchedRectangle() {
  SelectionMask mask;
  mask.AllocateBits(20, 10, 1);
  for (int y = 3; y <= 6; ++y)
    for (int x = 5; x <= 12; ++x) mask.SetPixel(x, y, x == 6 && y == 4 ? 0 : 1);
  return mask;
}

TEST(MaskCopy, OneBitMaskCopiesSelectedPixelsWholeBetweenImageAndRectangle) {
  const SelectionMask mask = NotchedRectangle();
  for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Grey8, PixelFormat::Palette8, PixelFormat::Bilevel, PixelFormat::Grey16, PixelFormat::Float32, PixelFormat::Cmyk, PixelFormat::Rgb48, PixelFormat::Rgb32}) {
    SCOPED_TRACE(PixelFormatName(format));
    Bitmap image, rect, before;
    MakeNoise(image, 20, 10, format, 1);

    // Image-sized source into a rectangle-sized destination.
    MakeNoise(rect, 8, 4, format, 2);
    before.Assign(rect);
    mask.CopyThroughMask(rect, image, true, false, false);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(PixelAt(rect, x, y), x == 1 && y == 1 ? PixelAt(before, x, y) : PixelAt(image, x + 5, y + 3));

    // Rectangle-sized source into an image-sized destination.
    before.Assign(image);
    mask.CopyThroughMask(image, rect, false, true, false);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool selected = mask.GetPixel(x, y) != 0;
        // Coordinates here are image coordinates, so the rectangle-sized source is read at (x - 5,
        // y - 3), and only where the mask is set.
        EXPECT_EQ(PixelAt(image, x, y), selected ? PixelAt(rect, x - 5, y - 3) : PixelAt(before, x, y));
      }
    // Without the alpha flag no alpha channel is created.
    EXPECT_FALSE(image.HasAlphaChannel());
  }
}

TEST(MaskCopy, EightBitMaskMovesEachByteTowardTheSourceRoundingDown) {
  struct Case {
    uint8_t dest, source, mask, expected;
  };
  // Each result is dest + floor((source - dest) * mask / 256). For example, 255 toward 0 with mask
  // 1 gives 255 + floor(-0.996) = 254, while 0 toward 255 with mask 1 stays 0. Even mask 255 stops
  // one short across a distance of 255.
  const Case cases[] = {
      {200, 100, 128, 150}, {100, 200, 128, 150}, {10, 11, 255, 10}, {11, 10, 255, 10},
      {50, 250, 0, 50},     {0, 255, 255, 254},   {255, 0, 1, 254}, {0, 255, 1, 0},
  };
  const int n = static_cast<int>(std::size(cases));
  SelectionMask mask;
  // One 8-bit mask pixel per case, in a single row.
  mask.AllocateBits(n, 1, 8);
  for (int i = 0; i < n; ++i) mask.SetPixel(i, 0, cases[i].mask);
  for (PixelFormat format : {PixelFormat::Grey8, PixelFormat::Rgb24}) {
    SCOPED_TRACE(PixelFormatName(format));
    const int channels = format == PixelFormat::Rgb24 ? 3 : 1;
    Bitmap dest, source;
    dest.Allocate(n, 1, format);
    source.Allocate(n, 1, format);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) {
        dest.GetScanLine(0)[i * channels + c] = cases[i].dest;
        source.GetScanLine(0)[i * channels + c] = cases[i].source;
      }
    // Alpha: the smaller of source alpha and mask value.
    source.AlphaChannel().Fill(100);
    mask.CopyThroughMask(dest, source, false, false, true);
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < channels; ++c) EXPECT_EQ(dest.GetScanLine(0)[i * channels + c], cases[i].expected) << i;
      EXPECT_EQ(dest.AlphaChannel().GetScanLine(0)[i], std::min<int>(100, cases[i].mask)) << i;
    }
    // Partial alpha values mark the destination's alpha as not full.
    EXPECT_FALSE(dest.AlphaChannel().Full());
  }
}

TEST(MaskCopy, AlphaOfTheWalkedRectangleFollowsTheSelection) {
  const SelectionMask mask = NotchedRectangle();
  struct Case {
    bool sourceAlpha, destAlpha, useAlpha;
  };
  // The cases cover alpha only on the source, alpha only on the destination, and alpha on both
  // with the alpha flag off.
  for (Case c : {Case{true, false, true}, Case{false, true, true}, Case{true, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.sourceAlpha << c.destAlpha << c.useAlpha);
    Bitmap source, dest;
    MakeNoise(source, 20, 10, PixelFormat::Rgb24, 1);
    MakeNoise(dest, 20, 10, PixelFormat::Rgb24, 2);
    if (c.sourceAlpha) {
      Bitmap alpha;
      MakeNoise(alpha, 20, 10, PixelFormat::Grey8, 3);
      source.AlphaChannel().Assign(alpha);
    }
    if (c.destAlpha) dest.AlphaChannel().Fill(7);
    mask.CopyThroughMask(dest, source, false, false, c.useAlpha);
    if (!c.useAlpha) {
      EXPECT_EQ(dest.AlphaChannel().GetScanLine(4)[6], 7);  // untouched
      continue;
    }
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool walked = x >= 5 && x <= 12 && y >= 3 && y <= 6;
        // A destination without alpha gets a new channel reading 255 outside the walked rectangle;
        // an existing channel keeps its 7 there.
        const int outside = c.destAlpha ? 7 : 255;
        const int selectedValue = c.sourceAlpha ? source.AlphaChannel().GetScanLine(y)[x] : 255;
        // Inside the rectangle, selected pixels take the source alpha, or 255 when the source has
        // none, and unselected ones such as the notch get 0.
        const int expected = !walked ? outside : (mask.GetPixel(x, y) ? selectedValue : 0);
        EXPECT_EQ(dest.AlphaChannel().GetScanLine(y)[x], expected) << x << "," << y;
      }
  }
}

TEST(MaskCopy, StaysInsideBuffersSmallerThanTheRectangle) {
  const SelectionMask mask = NotchedRectangle();
  Bitmap image, small;
  MakeNoise(image, 20, 10, PixelFormat::Rgb24, 1);
  MakeNoise(small, 3, 2, PixelFormat::Rgb24, 2);
  image.AlphaChannel();
  // small is 3 x 2 against an 8 x 4 rectangle, so only its top-left part is written; (2, 1) maps
  // to image (7, 4).
  mask.CopyThroughMask(small, image, true, false, true);
  EXPECT_EQ(PixelAt(small, 2, 1), PixelAt(image, 7, 4));
  EXPECT_EQ(small.AlphaChannel().GetScanLine(1)[1], 0);  // the notch

  Bitmap cut;  // narrower than the mask's rectangle reaches
  MakeNoise(cut, 9, 10, PixelFormat::Rgb24, 3);
  // cut is 9 columns wide and ends inside the rectangle's columns 5 .. 12, yet (0, 0) still maps
  // to (5, 3).
  mask.CopyThroughMask(small, cut, true, false, false);
  EXPECT_EQ(PixelAt(small, 0, 0), PixelAt(cut, 5, 3));

  Bitmap gray;
  MakeNoise(gray, 20, 10, PixelFormat::Grey8);
  // An Rgb24 destination with a Grey8 source throws Error.
  EXPECT_THROW(mask.CopyThroughMask(image, gray, false, false, false), Error);
}

}  // namespace
}  // namespace mondoray
