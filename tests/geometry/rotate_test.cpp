/*
 * Checks rotation through RotateBitmap on plain bitmaps and through Rotate on a Processor. Quarter
 * turns are compared pixel by pixel in six formats, and angles that name the same turn must give
 * identical images. Free angles are checked for canvas size, background fill, alpha coverage and
 * turning direction. Turned rotates a copy with a white background, so its argument is never
 * changed.
 */
#include "geometry/rotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/errors.h"
#include "geometry/noise_image.h"
#include "test_support.h"

namespace mondoray {
namespace {

using test::MakeNoise;
using test::PixelAt;

Bitmap Turned(const Bitmap& source, double angle, RotateAntialias mode = RotateAntialias::Fast) {
  Bitmap b;
  b.Assign(source);
  RotateBitmap(b, angle, mode, kWhiteColour);
  return b;
}

// 130 x 68 crosses the tiles with partial tiles on both axes; 68 three-byte pixels fill a row
// without padding, and the 1-bit rows end mid-byte.
class QuarterTurns : public ::testing::TestWithParam<PixelFormat> {};

TEST_P(QuarterTurns, MovePixelsWholeToTheirPlaces) {
  Bitmap src;
  MakeNoise(src, 130, 68, GetParam());
  const int w = src.Width(), h = src.Height();
  // For quarter turns, Fast and None must place pixels identically.
  for (RotateAntialias mode : {RotateAntialias::Fast, RotateAntialias::None}) {
    Bitmap left = Turned(src, 90, mode), right = Turned(src, -90, mode);
    ASSERT_EQ(left.Width(), h);
    ASSERT_EQ(left.Height(), w);
    ASSERT_EQ(right.Width(), h);
    ASSERT_EQ(right.Height(), w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A +90 turn sends (x, y) to (y, w - 1 - x), and -90 sends it to (h - 1 - y, x). In 130 x
        // 68, the source's top-left pixel lands at (0, 129) and at (67, 0).
        ASSERT_EQ(PixelAt(left, y, w - 1 - x), PixelAt(src, x, y)) << x << "," << y;
        ASSERT_EQ(PixelAt(right, h - 1 - y, x), PixelAt(src, x, y)) << x << "," << y;
      }
  }
}

TEST_P(QuarterTurns, AnglesThatMeanTheSameTurnGiveTheSameImage) {
  Bitmap src;
  MakeNoise(src, 130, 68, GetParam());
  const Bitmap left = Turned(src, 90);
  EXPECT_TRUE(test::SamePixels(Turned(Turned(src, 90), -90), src));
  EXPECT_TRUE(test::SamePixels(Turned(Turned(Turned(Turned(src, 90), 90), 90), 90), src));
  EXPECT_TRUE(test::SamePixels(Turned(Turned(Turned(Turned(src, -90), -90), -90), -90), src));
  EXPECT_TRUE(test::SamePixels(Turned(Turned(src, 90), 90), Turned(Turned(src, -90), -90)));
  EXPECT_TRUE(test::SamePixels(Turned(src, 180), Turned(Turned(src, 90), 90)));
  EXPECT_TRUE(test::SamePixels(Turned(src, -180), Turned(src, 180)));
  EXPECT_TRUE(test::SamePixels(Turned(src, 270), Turned(src, -90)));
  // Angles within a thousandth of a degree of a quarter turn count as that turn: 90.0009 matches
  // 90, and 0.0009 leaves the image as it was.
  for (double same : {450.0, -270.0, 90.0004, 90.0009, 720.0 + 90.0})
    EXPECT_TRUE(test::SamePixels(Turned(src, same), left)) << same;
  for (double none : {360.0, -720.0, 0.0009})
    EXPECT_TRUE(test::SamePixels(Turned(src, none), src)) << none;
}

// The suite's test names are the format names from PixelFormatName.
INSTANTIATE_TEST_SUITE_P(Formats, QuarterTurns, ::testing::Values(PixelFormat::Rgb24, PixelFormat::Grey8, PixelFormat::Bilevel, PixelFormat::Grey16, PixelFormat::Rgb48, PixelFormat::Rgb32),
                         [](const auto& info) { return std::string(PixelFormatName(info.param)); });

TEST(Rotate, OneByNBecomesNByOne) {
  Bitmap src;
  test::MakeRGB(src, 1, 5, [](int, int y) { return Rgb{static_cast<uint8_t>(y), 0, 0}; });
  Bitmap left = Turned(src, 90);
  ASSERT_EQ(left.Width(), 5);
  ASSERT_EQ(left.Height(), 1);
  // The source's top row becomes the left column: column x holds source row x.
  for (int x = 0; x < 5; ++x) EXPECT_EQ(left.RGBRow(0)[x].b, x);
}

TEST(Rotate, AlphaTurnsWithTheColours) {
  for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Grey8, PixelFormat::Bilevel}) {
    Bitmap colours, alpha;
    // Different seeds make the colour and alpha planes differ, so a swapped or misplaced plane
    // shows.
    MakeNoise(colours, 70, 9, format, 1);
    MakeNoise(alpha, 70, 9, PixelFormat::Grey8, 2);
    Bitmap src;
    src.Assign(colours);
    src.AlphaChannel().Assign(alpha);
    src.AlphaChannel().SetFull(false);
    for (double angle : {90.0, -90.0, 180.0}) {
      Bitmap turned = Turned(src, angle);
      ASSERT_TRUE(turned.HasAlphaChannel());
      EXPECT_FALSE(turned.AlphaChannel().Full());
      // Both planes land where each would land alone (the exact places are checked above).
      EXPECT_TRUE(test::SamePixels(turned.AlphaChannel(), Turned(alpha, angle))) << angle;
      // Dropping alpha lets the colour plane be compared with a colour-only turn.
      turned.RemoveAlphaChannel();
      EXPECT_TRUE(test::SamePixels(turned, Turned(colours, angle))) << angle;
    }
  }
}

// A view that counts refreshes.
class CountingView : public BitmapView {
 public:
  void Update() override {
    ++updates;
    // The base Update still runs, so the view refreshes as before.
    BitmapView::Update();
  }
  int updates = 0;
};

TEST(Rotate, RefreshesAndFinishesUnlessTheAngleIsZero) {
  CountingView view;
  test::MakeRGB(view.Picture(), 4, 3, [](int x, int y) { return Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0}; });
  Processor proc(view);
  UndoStore undo;
  proc.autoUndo = &undo;
  std::vector<int> progress;
  int finished = 0;
  proc.onProgress = [&](Processor&, int p) { progress.push_back(p); };
  proc.onFinishWork = [&](Processor&) { ++finished; };

  // A zero angle touches nothing: no refresh, no finish and no undo.
  Rotate(proc, 0, RotateAntialias::Fast);
  EXPECT_EQ(view.updates, 0);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(undo.Count(), 0);
  EXPECT_EQ(view.Picture().Width(), 4);

  Rotate(proc, 90, RotateAntialias::Fast);
  EXPECT_EQ(view.Picture().Width(), 3);
  EXPECT_EQ(view.updates, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(progress, std::vector<int>{100});
  ASSERT_EQ(undo.Count(), 1);
  // The undo caption prints the angle with six decimals.
  EXPECT_EQ(undo.Caption(0), "Rotate 90.000000");

  // A whole turn leaves the picture, but the call still counts as work done.
  Rotate(proc, 360, RotateAntialias::Fast);
  EXPECT_EQ(view.Picture().Width(), 3);
  EXPECT_EQ(finished, 2);

  Bitmap none;
  Processor empty(none);
  empty.onFinishWork = [&](Processor&) { ++finished; };
  // An empty picture gets no finish callback.
  Rotate(empty, 90, RotateAntialias::Fast);
  EXPECT_EQ(finished, 2);
}

TEST(Rotate, NonFiniteAnglesAreRefused) {
  Bitmap image;
  test::MakeGray(image, 2, 2, [](int, int) { return 7; });
  EXPECT_THROW(RotateBitmap(image, std::numeric_limits<double>::infinity(), RotateAntialias::Fast, kBlackColour), Error);
  EXPECT_THROW(RotateBitmap(image, std::nan(""), RotateAntialias::Fast, kBlackColour), Error);
  // The width is still 2 after both refusals.
  EXPECT_EQ(image.Width(), 2);
}

// Free rotation: a uniform image keeps its colour inside and shows the background outside.
TEST(Rotate, FreeAngleWidensTheCanvasAndFillsTheCorners) {
  struct Case {
    PixelFormat format;
    double fill;
    uint64_t inside, outside;  // pixel values; the background is kDefaultBackground (160, 160, 160)
  };
  // Grey16 reads the 8-bit background 160 as 160 * 257. In 1-bit images the fill 0 stays 0, while
  // the background reads as 1.
  for (Case c : {Case{PixelFormat::Rgb24, 0x204080, 0x804020, 0xA0A0A0}, Case{PixelFormat::Grey8, 33, 33, 160}, Case{PixelFormat::Bilevel, 0, 0, 1},
                 Case{PixelFormat::Grey16, 1000, 1000, 160 * 257}}) {
    BitmapView view;
    Bitmap& image = view.Picture();
    image.Allocate(40, 20, c.format);
    image.Fill(c.fill);
    image.AlphaChannel();
    Processor proc(view);
    Rotate(proc, 45, RotateAntialias::Fast, -1);
    // Round(40 cos 45 + 20 sin 45) = Round(42.43)
    ASSERT_EQ(image.Width(), 42) << PixelFormatName(c.format);
    // The canvas is square because 20 cos 45 + 40 sin 45 also rounds to 42.
    ASSERT_EQ(image.Height(), 42);
    ASSERT_TRUE(image.HasAlphaChannel());
    const Bitmap& alpha = image.AlphaChannel();
    EXPECT_FALSE(alpha.Full());
    int covered = 0;
    for (int y = 0; y < 42; ++y)
      for (int x = 0; x < 42; ++x) {
        const uint64_t v = PixelAt(image, x, y);
        const uint8_t a = alpha.GetScanLine(y)[x];
        // Fast mode leaves no mixed edge pixels here: each pixel is either the fill with alpha 255
        // or the background with alpha 0.
        ASSERT_TRUE((v == c.inside && a == 255) || (v == c.outside && a == 0)) << x << "," << y;
        covered += a == 255;
      }
    EXPECT_EQ(PixelAt(image, 21, 21), c.inside);
    EXPECT_EQ(PixelAt(image, 0, 0), c.outside);
    EXPECT_EQ(PixelAt(image, 41, 41), c.outside);
    // The covered count should stay near the 40 x 20 = 800 source pixels.
    EXPECT_NEAR(covered, 800, 40);
  }
}

TEST(Rotate, FreeAngleTurnsCounterClockwise) {
  // A bright right half: after +30 degrees the bright side faces up-right, so the top-centre
  // row is bright right of the middle and the bottom-centre row dark.
  Bitmap image;
  test::MakeGray(image, 60, 60, [](int x, int) { return x < 30 ? 0 : 200; });
  RotateBitmap(image, 30, RotateAntialias::Bilinear, kBlackColour);
  ASSERT_EQ(image.Width(), 82);  // Round(60 cos 30 + 60 sin 30) = Round(81.96)
  // (50, 15) lies above and right of the centre, and (32, 66) lies below it.
  EXPECT_EQ(image.GetScanLine(15)[50], 200);
  EXPECT_EQ(image.GetScanLine(66)[32], 0);
  // Row 41 is the middle of the 82-row canvas; 11 columns left of centre is dark, and 11 right of
  // it is bright.
  EXPECT_EQ(image.GetScanLine(41)[30], 0);
  EXPECT_EQ(image.GetScanLine(41)[52], 200);
}

}  // namespace
}  // namespace mondoray
