/*
 * Tests ApplyCurvestoIEBitmap and the two paths built on it. Identity curves leave images alone.
 * Depending on the curve space, the master curve acts per channel, through luminance, or through a
 * mix of both. Channel curves run before the master. Grey16, Rgb32, Rgb48 and Palette8 images are
 * left unchanged. The rectangle is clamped to the image, bit masks select and byte masks blend.
 * The Processor path and the on-screen preview path both follow the selection. Most cases use a
 * master that doubles each value, so changed and unchanged pixels are easy to tell apart.
 */
#include "curves/apply_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "test_support.h"

namespace mondoray {
namespace {

using test::MakeGray;
using test::MakeRGB;
using test::SamePixels;

void DefineMaster(ToneCurves& curves, const std::vector<CurvePoint>& points) {
  // AllPoints is the list these tests use as the master curve.
  curves.AllPoints().Define(points, false);
}

// With the full straight-line share two points give master[v] = 2v up to 255, exactly.
void DoublingMaster(ToneCurves& curves) {
  curves.SetInterpLinear_Max(100);
  curves.SetInterpLinear_Min(100);
  // The slope from (0, 0) to (127.5, 255) is 2, so 10 -> 20, 30 -> 60 and 100 -> 200, while inputs
  // from 128 up clip at 255.
  DefineMaster(curves, {{0, 0}, {127.5, 255}});
}

// Rgb stores blue first, so Pixel takes red, green, blue and lays them out in memory order.
Rgb Pixel(uint8_t r, uint8_t g, uint8_t b) { return Rgb{b, g, r}; }

Rgb ApplyToPixel(const ToneCurves& curves, Rgb pixel) {
  Bitmap image;
  MakeRGB(image, 1, 1, [&](int, int) { return pixel; });
  // Runs the curves on a one-pixel RGB image and returns that pixel, so expected colours can be
  // written directly.
  ApplyCurvestoIEBitmap(curves, image);
  return image.RGBRow(0)[0];
}

TEST(ApplyCurvesTest, IdentityCurvesChangeNothingInAnySpace) {
  Bitmap colour, grey;
  MakeRGB(colour, 37, 11, [](int x, int y) {
    return Rgb{static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(x * y * 3), static_cast<uint8_t>(255 - x * 5)};
  });
  MakeGray(grey, 37, 11, [](int x, int y) { return static_cast<uint8_t>(x * 7 + y * 3); });
  ToneCurves curves;
  // The same curves object is reused, and only the space changes between rounds.
  for (CurveSpace space : {CurveSpace::Rgb, CurveSpace::Luminance, CurveSpace::Mixed}) {
    curves.SetRGBSpace(space);
    Bitmap c, g;
    c.Assign(colour);
    g.Assign(grey);
    ApplyCurvestoIEBitmap(curves, c);
    ApplyCurvestoIEBitmap(curves, g);
    EXPECT_TRUE(SamePixels(c, colour)) << "space " << int(space);
    EXPECT_TRUE(SamePixels(g, grey)) << "space " << int(space);
  }
}

// Master through (0, 0), (100, 200), (255, 255) as straight lines: 50 -> 100, 100 -> 200,
// 150 -> 217.74 -> 218. Pixel (50, 100, 150) has luminance 90 -> 180, factor 2, so the
// luminance-preserving colour is (100, 200, 255); CurveSpace::Mixed weighs it by
// round(90 * 165 / 255) = 58 plus the mix amount.
TEST(ApplyCurvesTest, TheMasterCurveActsOnColourAsTheSpaceSays) {
  struct Case {
    CurveSpace space;
    int mix;
    Rgb expected;
  };
  // The expected values fit 58 plus the mix amount being taken as a percentage of the luminance
  // result. With mix 0 that gives 218 + (255 - 218) * 58 / 100 = 239.46 -> 239. With mix 50, 108
  // gives the full 255, and with mix -58, 0 gives the RGB-space 218.
  for (const Case& c : {Case{CurveSpace::Rgb, 50, Pixel(100, 200, 218)}, Case{CurveSpace::Luminance, 50, Pixel(100, 200, 255)},
                        Case{CurveSpace::Mixed, 0, Pixel(100, 200, 239)}, Case{CurveSpace::Mixed, 50, Pixel(100, 200, 255)},
                        Case{CurveSpace::Mixed, -58, Pixel(100, 200, 218)}}) {
    ToneCurves curves;
    curves.SetInterpLinear_Min(100);
    DefineMaster(curves, {{0, 0}, {100, 200}, {255, 255}});
    curves.SetRGBSpace(c.space);
    curves.SetColorSpaceMixAmount(c.mix);
    EXPECT_EQ(ApplyToPixel(curves, Pixel(50, 100, 150)), c.expected) << "space " << int(c.space) << " mix " << c.mix;
  }
}

TEST(ApplyCurvesTest, ChannelCurvesComeBeforeTheMaster) {
  ToneCurves curves;
  curves.SetRGBSpace(CurveSpace::Rgb);
  curves.SetInterpLinear_Min(100);
  // The red curve halves its input, 100 -> 50; green and blue have no points of their own and stay
  // at 100.
  curves.RedPoints().Define(std::vector<CurvePoint>{{0, 0}, {255, 127.5}}, false);
  EXPECT_EQ(ApplyToPixel(curves, Pixel(100, 100, 100)), Pixel(50, 100, 100));
  DefineMaster(curves, {{0, 0}, {127.5, 255}});
  // The master doubles after the red curve: red 50 -> 100, green and blue 100 -> 200.
  EXPECT_EQ(ApplyToPixel(curves, Pixel(100, 100, 100)), Pixel(100, 200, 200));
}

TEST(ApplyCurvesTest, BlackStaysBlackInLuminanceSpace) {
  ToneCurves curves;
  curves.SetInterpLinear_Min(100);
  // This master lifts black to 50 and runs straight up to 255.
  DefineMaster(curves, {{0, 50}, {255, 255}});
  curves.SetRGBSpace(CurveSpace::Luminance);
  // In luminance space a black pixel stays black, since there is no colour to scale.
  EXPECT_EQ(ApplyToPixel(curves, Pixel(0, 0, 0)), Pixel(0, 0, 0));
  // Luminance 0 by both rules: the factor is master[0] itself.
  EXPECT_EQ(ApplyToPixel(curves, Pixel(1, 0, 0)), Pixel(50, 0, 0));
  curves.SetRGBSpace(CurveSpace::Rgb);
  // In RGB space each channel goes through the master on its own, so 0 -> 50 everywhere.
  EXPECT_EQ(ApplyToPixel(curves, Pixel(0, 0, 0)), Pixel(50, 50, 50));
}

TEST(ApplyCurvesTest, OtherPixelFormatsStayUnchanged) {
  ToneCurves curves;
  DoublingMaster(curves);
  for (PixelFormat format : {PixelFormat::Grey16, PixelFormat::Rgb32, PixelFormat::Rgb48, PixelFormat::Palette8}) {
    Bitmap image, before;
    ASSERT_TRUE(image.Allocate(9, 4, format));
    // Each row's bytes are filled with 40 + y, so the comparison works byte for byte whatever the
    // layout of the format.
    for (int y = 0; y < 4; ++y) std::memset(image.GetScanLine(y), 40 + y, static_cast<size_t>(image.RowLen()));
    before.Assign(image);
    ApplyCurvestoIEBitmap(curves, image);
    EXPECT_TRUE(SamePixels(image, before)) << PixelFormatName(format);
  }
}

TEST(ApplyCurvesTest, TheRectangleIsClampedToTheImage) {
  ToneCurves curves;
  DoublingMaster(curves);
  struct Case {
    EditedRect rect;
    int x1, y1, x2, y2;  // expected changed area, inclusive; x1 > x2 for none
  };
  // The cases are: a rectangle larger than the 6 x 4 image, which clamps to all of it; one fully
  // inside; one straddling the top and right edges; one starting past the right edge; and one
  // entirely to the left. The last two change nothing, shown as x1 = 1 > x2 = 0.
  for (const Case& c : {Case{{-5, -5, 50, 50}, 0, 0, 5, 3}, Case{{2, 1, 3, 2}, 2, 1, 3, 2},
                        Case{{4, -9, 99, 0}, 4, 0, 5, 0}, Case{{6, 0, 20, 3}, 1, 0, 0, 0},
                        Case{{-9, -9, -1, 99}, 1, 0, 0, 0}}) {
    Bitmap image;
    // Grey 10 doubles to 20 inside the clamped area and stays 10 elsewhere.
    MakeGray(image, 6, 4, [](int, int) { return 10; });
    ApplyCurvestoIEBitmap(curves, image, nullptr, c.rect, false);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        EXPECT_EQ(image.GetScanLine(y)[x], inside ? 20 : 10)
            << "(" << x << ", " << y << ") rect " << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
            << c.rect.bottom;
      }
  }
}

TEST(ApplyCurvesTest, ABitMaskSelectsWithoutBlending) {
  ToneCurves curves;
  DoublingMaster(curves);
  SelectionMask mask;
  // A 1-bit mask over the whole 5 x 3 image has two selected pixels.
  mask.AllocateBits(5, 3, 1);
  mask.SetPixel(1, 1, 1);
  mask.SetPixel(3, 2, 1);
  Bitmap image;
  MakeRGB(image, 5, 3, [](int, int) { return Pixel(10, 20, 30); });
  // With a bit mask a selected pixel gets the full curve, (10, 20, 30) -> (20, 40, 60), and an
  // unselected one none of it.
  ApplyCurvestoIEBitmap(curves, image, &mask, EditedRect{0, 0, 4, 2}, true);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool selected = (x == 1 && y == 1) || (x == 3 && y == 2);
      EXPECT_EQ(image.RGBRow(y)[x], selected ? Pixel(20, 40, 60) : Pixel(10, 20, 30)) << x << "," << y;
    }

  // useMask off, or an empty mask, changes everything.
  Bitmap all;
  MakeRGB(all, 5, 3, [](int, int) { return Pixel(10, 20, 30); });
  ApplyCurvestoIEBitmap(curves, all, &mask, EditedRect{0, 0, 4, 2}, false);
  mask.Empty();
  ApplyCurvestoIEBitmap(curves, all, &mask, EditedRect{0, 0, 4, 2}, true);
  // The pixel at (4, 2) is unselected, yet it was doubled twice, (10, 20, 30) -> (20, 40, 60) ->
  // (40, 80, 120). So both the unmasked run and the empty-mask run changed it.
  EXPECT_EQ(all.RGBRow(2)[4], Pixel(40, 80, 120));
}

TEST(ApplyCurvesTest, AByteMaskBlendsByItsValue) {
  ToneCurves curves;
  DoublingMaster(curves);
  SelectionMask mask;
  // An 8-bit mask: 128 is about half, 255 is full, and the third pixel stays 0.
  mask.AllocateBits(3, 1, 8);
  mask.SetPixel(0, 0, 128);
  mask.SetPixel(1, 0, 255);

  Bitmap grey, colour;
  MakeGray(grey, 3, 1, [](int, int) { return 100; });
  MakeRGB(colour, 3, 1, [](int, int) { return Pixel(100, 40, 0); });
  ApplyCurvestoIEBitmap(curves, grey, &mask, EditedRect{0, 0, 2, 0}, true);
  ApplyCurvestoIEBitmap(curves, colour, &mask, EditedRect{0, 0, 2, 0}, true);
  // 128 of 255 between 100 and 200: (200 * 128 + 127 * 100) div 255 = 150.
  EXPECT_EQ(grey.GetScanLine(0)[0], 150);
  EXPECT_EQ(grey.GetScanLine(0)[1], 200);
  EXPECT_EQ(grey.GetScanLine(0)[2], 100);
  // Each channel blends the same way: red 100 -> 200 at 128 gives 150, green 40 -> 80 gives (80 *
  // 128 + 127 * 40) div 255 = 60, and blue 0 stays 0.
  EXPECT_EQ(colour.RGBRow(0)[0], Pixel(150, 60, 0));
  EXPECT_EQ(colour.RGBRow(0)[1], Pixel(200, 80, 0));
  EXPECT_EQ(colour.RGBRow(0)[2], Pixel(100, 40, 0));
}

TEST(ApplyCurvesTest, PixelsBeyondASmallerMaskAreNotSelected) {
  ToneCurves curves;
  DoublingMaster(curves);
  SelectionMask mask;
  // The 2 x 2 mask is fully set, but the picture is 40 x 3. Pixels past the mask's own size count
  // as unselected, not as out-of-bounds reads.
  mask.AllocateBits(2, 2, 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) mask.SetPixel(x, y, 1);
  Bitmap image;
  MakeGray(image, 40, 3, [](int, int) { return 10; });
  ApplyCurvestoIEBitmap(curves, image, &mask, EditedRect{0, 0, 39, 2}, true);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_EQ(image.GetScanLine(y)[x], x < 2 && y < 2 ? 20 : 10) << x << "," << y;
}

// On a processor: the whole picture through its selection, no snapshot, and the view is told.
TEST(ApplyCurvesTest, OnAProcessorThroughTheSelection) {
  ToneCurves curves;
  DoublingMaster(curves);
  BitmapView view;
  MakeGray(view.Picture(), 8, 5, [](int, int) { return 10; });
  Processor proc(view);
  UndoStore undo;
  // With an undo store attached, a snapshot would show up in undo.Count(), which must stay 0.
  proc.autoUndo = &undo;
  int told = 0;
  // told counts picture-change notices, and one is expected per ApplyCurves call.
  view.OnChange = [&](ViewChange what) { told += what == ViewChange::Picture; };
  ApplyCurves(proc, curves);
  EXPECT_EQ(view.Picture().GetScanLine(4)[7], 20);
  view.SelectRect(2, 1, 3, 3);
  ApplyCurves(proc, curves);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(view.Picture().GetScanLine(y)[x], x >= 2 && x <= 3 && y >= 1 && y <= 3 ? 40 : 20) << x << "," << y;
  EXPECT_EQ(told, 2);
  EXPECT_EQ(undo.Count(), 0);
}

// The preview maps each screen pixel to the picture pixel it shows and follows the selection
// there; picture 4 x 3 shown at 2 view units a pixel from (1, 1), a frame over all of it and
// one view unit beyond its top-left corner.
TEST(ApplyCurvesTest, ThePreviewOnShownPixelsFollowsTheSelectionOfThePicturePixelShown) {
  ToneCurves doubling;
  DoublingMaster(doubling);
  SelectionMask selection;
  selection.AllocateBits(4, 3, 1);
  selection.SetPixel(1, 1, 1);
  selection.SetPixel(3, 2, 1);
  for (const double ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    // The frame is 9 x 7 view units, so at ratio 2 it has 18 x 14 screen pixels.
    const int width = static_cast<int>(9 * ratio), height = static_cast<int>(7 * ratio);
    const ShownArea area{.left = 0, .top = 0, .originX = 1, .originY = 1, .scale = 2, .ratio = ratio,
                          .pictureWidth = 4, .pictureHeight = 3};
    for (const SelectionMask* mask : std::initializer_list<const SelectionMask*>{nullptr, &selection}) {
      // Every byte starts at 60, and the first byte of each pixel is checked, which must be 120 if
      // that pixel was doubled.
      std::vector<uint8_t> frame(static_cast<size_t>(width * height * 3), 60);
      ApplyCurvesToShown(doubling, frame.data(), width * 3, width, height, area, mask);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          // Clamped like the view: the unit before the picture shows its first pixel.
          const int px = std::clamp(static_cast<int>(std::floor((x / ratio - 1) / 2)), 0, 3);
          const int py = std::clamp(static_cast<int>(std::floor((y / ratio - 1) / 2)), 0, 2);
          // Without a mask every shown pixel is changed.
          const bool selected = !mask || mask->GetPixel(px, py) > 0;
          EXPECT_EQ(frame[static_cast<size_t>((y * width + x) * 3)], selected ? 120 : 60) << x << "," << y;
        }
    }
  }
}

}  // namespace
}  // namespace mondoray
