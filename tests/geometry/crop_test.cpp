#include "geometry/crop.h"

#include <gtest/gtest.h>

#include "geometry/noise_image.h"
#include "test_support.h"

namespace mondoray {
namespace {

using test::MakeNoise;
using test::PixelAt;

struct Counted {
  explicit Counted(IImageView& view) : proc(view) {
    proc.OnFinishWork = [this](TImageProc&) { ++finished; };
  }
  TImageProc proc;
  int finished = 0;
};

TEST(CropSel, KeepsExactlyTheSelectedRectangle) {
  struct Case {
    int x1, y1, x2, y2;
  };
  for (TIEPixelFormat format : {ie24RGB, ie8g, ie8p, ie1g, ie48RGB}) {
    for (Case r : {Case{10, 20, 109, 69}, Case{7, 3, 7, 3}}) {
      SCOPED_TRACE(testing::Message() << PixelFormatName(format) << " " << r.x1 << "," << r.y1);
      BitmapView view;
      MakeNoise(view.IEBitmap(), 640, 480, format);
      TIEBitmap original;
      original.Assign(view.IEBitmap());
      view.SelectRect(r.x1, r.y1, r.x2, r.y2);
      Counted c(view);
      CropSel(c.proc, false);
      const TIEBitmap& out = view.IEBitmap();
      ASSERT_EQ(out.Width(), r.x2 - r.x1 + 1);
      ASSERT_EQ(out.Height(), r.y2 - r.y1 + 1);
      ASSERT_EQ(out.PixelFormat(), format);
      for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) ASSERT_EQ(PixelAt(out, x, y), PixelAt(original, x + r.x1, y + r.y1));
      if (format == ie8p) {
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
    MakeNoise(view.IEBitmap(), 30, 20, ie24RGB);
    TIEBitmap original;
    original.Assign(view.IEBitmap());
    if (selectionMode) view.SelectRect(40, 0, 50, 5);  // wholly outside: mode on, nothing selected
    ASSERT_FALSE(view.HasSelection());
    Counted c(view);
    CropSel(c.proc, false);
    EXPECT_TRUE(test::SamePixels(view.IEBitmap(), original));
    EXPECT_EQ(c.finished, 1);
  }
  TIEBitmap none;
  TImageProc empty(none);
  int finished = 0;
  empty.OnFinishWork = [&](TImageProc&) { ++finished; };
  CropSel(empty, false);
  EXPECT_EQ(finished, 0);
}

TEST(CropSel, KeepsAlphaInsideAndDropsItWhenFullyOpaque) {
  BitmapView view;
  TIEBitmap& image = view.IEBitmap();
  MakeNoise(image, 40, 30, ie24RGB);
  TIEBitmap alpha;
  MakeNoise(alpha, 40, 30, ie8g, 5);
  for (int x = 0; x < 40; ++x) alpha.GetScanLine(28)[x] = 255;  // an opaque row
  image.AlphaChannel().Assign(alpha);

  view.SelectRect(3, 4, 20, 28);
  TImageProc proc(view);
  CropSel(proc, false);
  ASSERT_TRUE(image.HasAlphaChannel());
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 18; ++x) ASSERT_EQ(image.AlphaChannel().GetScanLine(y)[x], alpha.GetScanLine(y + 4)[x + 3]);

  view.SelectRect(0, 24, 17, 24);  // the opaque row
  CropSel(proc, false);
  EXPECT_EQ(image.Height(), 1);
  EXPECT_FALSE(image.HasAlphaChannel());
}

TEST(CropSel, UnselectedCornersTakeTheBackground) {
  for (bool withAlpha : {false, true}) {
    BitmapView view;
    view.SetBackground(0x00FF00);
    MakeNoise(view.IEBitmap(), 20, 10, ie24RGB);
    if (withAlpha) view.IEBitmap().AlphaChannel();
    view.SelectRect(2, 2, 5, 4);
    view.SelectionMask()->SetPixel(2, 2, 0);
    TIEBitmap original;
    original.Assign(view.IEBitmap());
    TImageProc proc(view);
    CropSel(proc, false);
    const TIEBitmap& out = view.IEBitmap();
    ASSERT_EQ(out.Width(), 4);
    EXPECT_EQ(out.RGBRow(0)[0], (TRGB{0, 0xFF, 0}));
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
  MakeNoise(view.IEBitmap(), 20, 10, ie24RGB);
  TIEBitmap original;
  original.Assign(view.IEBitmap());
  view.SelectRect(2, 3, 5, 4);
  TImageProc proc(view);
  CropSel(proc, true);
  TIEBitmap& out = view.IEBitmap();
  ASSERT_TRUE(out.HasAlphaChannel());
  EXPECT_FALSE(out.AlphaChannel().Full());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(out.AlphaChannel().GetScanLine(y)[x], x >= 2 && x <= 5 && y >= 3 && y <= 4 ? 255 : 0);
  out.RemoveAlphaChannel();
  EXPECT_TRUE(test::SamePixels(out, original));
}

}  // namespace
}  // namespace mondoray
