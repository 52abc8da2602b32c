/*
 * Tests CropSel through a Processor on a view. With a selection rectangle, the picture shrinks to
 * that rectangle in every tested format. Unselected mask pixels inside the rectangle take the
 * background colour, or zero alpha. The alpha channel is dropped when the cropped part is fully
 * opaque. Transparency mode keeps the size instead and writes the selection into alpha.
 * onFinishWork is counted to check the work finishes once, even when nothing is cropped.
 */
#include "geometry/crop.h"

#include <gtest/gtest.h>

#include "geometry/noise_image.h"
#include "test_support.h"

namespace mondoray {
namespace {

using test::MakeNoise;
using test::PixelAt;

// The lambda captures this, so a Counted must stay where it was built for the count to land in its
// own field.
struct Counted {
  explicit Counted(ImageViewLink& view) : proc(view) {
    proc.onFinishWork = [this](Processor&) { ++finished; };
  }
  Processor proc;
  int finished = 0;
};

TEST(CropSel, KeepsExactlyTheSelectedRectangle) {
  struct Case {
    int x1, y1, x2, y2;
  };
  for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Grey8, PixelFormat::Palette8, PixelFormat::Bilevel, PixelFormat::Rgb48}) {
    // The second case is a one-pixel rectangle whose corners coincide.
    for (Case r : {Case{10, 20, 109, 69}, Case{7, 3, 7, 3}}) {
      SCOPED_TRACE(testing::Message() << PixelFormatName(format) << " " << r.x1 << "," << r.y1);
      BitmapView view;
      MakeNoise(view.Picture(), 640, 480, format);
      Bitmap original;
      original.Assign(view.Picture());
      view.SelectRect(r.x1, r.y1, r.x2, r.y2);
      Counted c(view);
      CropSel(c.proc, false);
      const Bitmap& out = view.Picture();
      // Corners are inclusive, so 10 .. 109 by 20 .. 69 gives 100 x 50.
      ASSERT_EQ(out.Width(), r.x2 - r.x1 + 1);
      ASSERT_EQ(out.Height(), r.y2 - r.y1 + 1);
      ASSERT_EQ(out.Format(), format);
      for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) ASSERT_EQ(PixelAt(out, x, y), PixelAt(original, x + r.x1, y + r.y1));
      if (format == PixelFormat::Palette8) {
        // Palette8 output must carry the source palette, checked on one entry.
        EXPECT_EQ(out.GetPalette(200), original.GetPalette(200));
      }
      EXPECT_FALSE(out.HasAlphaChannel());
      EXPECT_EQ(c.finished, 1);
    }
  }
}

TEST(CropSel, WithoutARectangleTheImageStaysButTheWorkIsFinished) {
  for (bool selectionMode : {false, true}) {
    BitmapView view;
    MakeNoise(view.Picture(), 30, 20, PixelFormat::Rgb24);
    Bitmap original;
    original.Assign(view.Picture());
    if (selectionMode) view.SelectRect(40, 0, 50, 5);  // wholly outside: mode on, nothing selected
    ASSERT_FALSE(view.HasSelection());
    Counted c(view);
    CropSel(c.proc, false);
    EXPECT_TRUE(test::SamePixels(view.Picture(), original));
    EXPECT_EQ(c.finished, 1);
  }
  Bitmap none;
  Processor empty(none);
  int finished = 0;
  empty.onFinishWork = [&](Processor&) { ++finished; };
  CropSel(empty, false);
  // A processor on a bitmap with no pixels does no work, so onFinishWork is never called.
  EXPECT_EQ(finished, 0);
}

TEST(CropSel, KeepsAlphaInsideAndDropsItWhenFullyOpaque) {
  BitmapView view;
  Bitmap& image = view.Picture();
  MakeNoise(image, 40, 30, PixelFormat::Rgb24);
  Bitmap alpha;
  MakeNoise(alpha, 40, 30, PixelFormat::Grey8, 5);
  for (int x = 0; x < 40; ++x) alpha.GetScanLine(28)[x] = 255;  // an opaque row
  // AlphaChannel() creates the channel on first use, and Assign fills it with noise that includes
  // the opaque row 28.
  image.AlphaChannel().Assign(alpha);

  view.SelectRect(3, 4, 20, 28);
  Processor proc(view);
  CropSel(proc, false);
  ASSERT_TRUE(image.HasAlphaChannel());
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 18; ++x) ASSERT_EQ(image.AlphaChannel().GetScanLine(y)[x], alpha.GetScanLine(y + 4)[x + 3]);

  // The first crop kept rows 4 .. 28, so source row 28 is now row 24; cropping that fully opaque
  // row removes the alpha channel.
  view.SelectRect(0, 24, 17, 24);  // the opaque row
  CropSel(proc, false);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_FALSE(image.HasAlphaChannel());
}

TEST(CropSel, UnselectedCornersTakeTheBackground) {
  for (bool withAlpha : {false, true}) {
    BitmapView view;
    view.SetBackground(0x00FF00);
    MakeNoise(view.Picture(), 20, 10, PixelFormat::Rgb24);
    if (withAlpha) view.Picture().AlphaChannel();
    view.SelectRect(2, 2, 5, 4);
    // Clearing the corner pixel does not shrink the rectangle, so the crop stays 4 wide with that
    // corner unselected.
    view.ActiveSelection()->SetPixel(2, 2, 0);
    Bitmap original;
    original.Assign(view.Picture());
    Processor proc(view);
    CropSel(proc, false);
    const Bitmap& out = view.Picture();
    ASSERT_EQ(out.Width(), 4);
    // The unselected corner takes the background 0x00FF00. With alpha it is also transparent,
    // while the selected pixel beside it is opaque.
    EXPECT_EQ(out.RGBRow(0)[0], (Rgb{0, 0xFF, 0}));
    EXPECT_EQ(out.RGBRow(0)[1], original.RGBRow(2)[3]);
    ASSERT_EQ(out.HasAlphaChannel(), withAlpha);
    if (withAlpha) {
      EXPECT_EQ(out.AlphaChannelIfAny()->GetScanLine(0)[0], 0);
      EXPECT_EQ(out.AlphaChannelIfAny()->GetScanLine(0)[1], 255);
    }
  }
}

TEST(CropSel, TransparencyOnlyTurnsTheSelectionIntoAlpha) {
  BitmapView view;
  MakeNoise(view.Picture(), 20, 10, PixelFormat::Rgb24);
  Bitmap original;
  original.Assign(view.Picture());
  view.SelectRect(2, 3, 5, 4);
  Processor proc(view);
  // Passing true selects transparency mode: size and colours stay, and only alpha changes.
  CropSel(proc, true);
  Bitmap& out = view.Picture();
  ASSERT_TRUE(out.HasAlphaChannel());
  EXPECT_FALSE(out.AlphaChannel().Full());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(out.AlphaChannel().GetScanLine(y)[x], x >= 2 && x <= 5 && y >= 3 && y <= 4 ? 255 : 0);
  out.RemoveAlphaChannel();
  // Once alpha is removed, the colour pixels must match the original.
  EXPECT_TRUE(test::SamePixels(out, original));
}

}  // namespace
}  // namespace mondoray
