/*
 * Exercises the frame a Processor opens around an operation. BeginImageProcessing checks the
 * format and the selection and hands out a working bitmap. EndImageProcessing writes that bitmap
 * back through the selection mask. The autoUndo store and the progress and finish callbacks hook
 * into this path. The tests drive it either through MergeWithOpacity or by editing frame->work
 * directly between the two calls.
 */
#include "engine/processor.h"

#include <gtest/gtest.h>

#include "engine/errors.h"
#include "engine/merge.h"
#include "test_support.h"

namespace mondoray {
namespace {

// Keeps the buffer's size (4 x 4 for a new one) and sets every channel to v.
void FillGray(Bitmap& b, uint8_t v) {
  // A zero width or height means a new buffer, which gets 4 x 4; an existing buffer keeps its
  // size.
  test::MakeRGB(b, b.Width() ? b.Width() : 4, b.Height() ? b.Height() : 4, [&](int, int) { return Rgb{v, v, v}; });
}

TEST(Frame, AutoUndoSavesBeforeTheOperation) {
  Bitmap image, source;
  FillGray(image, 50);
  FillGray(source, 0);
  Processor proc(image);
  UndoStore undo;
  proc.autoUndo = &undo;
  MergeWithOpacity(proc, source, 50);
  ASSERT_EQ(undo.Count(), 1);
  // The snapshot is taken before the merge, so undoing brings back the grey 50 rather than the
  // merged result.
  EXPECT_EQ(undo.Caption(0), "Merge 50");
  undo.Undo(image);
  EXPECT_EQ(image.RGBRow(0)[0].r, 50);
}

TEST(Frame, RefusedFormatMeansNoChangeAndNoEvents) {
  Bitmap image, source;
  // Lab is a format the merge refuses, so the operation stops before any work and neither callback
  // fires.
  ASSERT_TRUE(image.Allocate(4, 4, PixelFormat::Lab));
  FillGray(source, 0);
  Processor proc(image);
  int events = 0;
  proc.onProgress = [&](Processor&, int) { ++events; };
  proc.onFinishWork = [&](Processor&) { ++events; };
  MergeWithOpacity(proc, source, 50);
  EXPECT_EQ(image.Format(), PixelFormat::Lab);
  EXPECT_EQ(events, 0);
}

TEST(Frame, OneBitSelectionLimitsTheOperationToSelectedPixels) {
  BitmapView view;
  test::MakeRGB(view.Picture(), 8, 6, [](int x, int y) { return Rgb{uint8_t(x * 20), uint8_t(y * 30), 77}; });
  Bitmap original, black;
  original.Assign(view.Picture());
  test::MakeRGB(black, 3, 2, [](int, int) { return Rgb{0, 0, 0}; });
  view.SelectRect(2, 1, 4, 2);
  Processor proc(view);
  MergeWithOpacity(proc, black, 0);  // selected pixels become the before-copy: black
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      // Both corners passed to SelectRect are inclusive: x runs 2 .. 4 and y 1 .. 2.
      const bool inside = x >= 2 && x <= 4 && y >= 1 && y <= 2;
      const Rgb expected = inside ? Rgb{0, 0, 0} : original.RGBRow(y)[x];
      EXPECT_EQ(view.Picture().RGBRow(y)[x], expected) << x << "," << y;
    }
}

// A view whose selection is a mask the test fills by hand.
class FakeView : public BitmapView {
 public:
  // Returning the hand-filled mask gives the frame 8-bit weights instead of a 1-bit rectangle.
  SelectionMask* ActiveSelection() override { return &mask; }
  SelectionMask mask;
};

TEST(Frame, EightBitMaskMovesPixelsPartWayTowardTheResult) {
  FakeView view;
  test::MakeGray(view.Picture(), 4, 1, [](int, int) { return uint8_t(100); });
  view.mask.AllocateBits(4, 1, 8);
  view.mask.SetPixel(0, 0, 255);
  view.mask.SetPixel(1, 0, 128);
  view.mask.SetPixel(2, 0, 1);
  view.mask.SetPixel(3, 0, 128);
  Processor proc(view);
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Grey8}), "test");
  ASSERT_TRUE(frame);
  // With a partial mask the frame works on a separate copy, so the write-back can blend it with
  // the untouched picture.
  ASSERT_NE(frame->work, &view.Picture());
  uint8_t* row = frame->work->GetScanLine(0);
  row[0] = row[1] = row[2] = 200;
  row[3] = 0;
  proc.EndImageProcessing(*frame);
  const uint8_t* out = view.Picture().GetScanLine(0);
  // c + floor((w - c) * m / 256)
  EXPECT_EQ(out[0], 199);
  // With c = 100 and w = 200, m 255 adds floor(99.6) = 99, m 128 gives 150 and m 1 adds nothing;
  // with w = 0 and m 128, floor(-50) gives 50.
  EXPECT_EQ(out[1], 150);
  EXPECT_EQ(out[2], 100);
  EXPECT_EQ(out[3], 50);
}

TEST(Frame, AnExceptionLeavesTheImageUntouched) {
  BitmapView view;
  test::MakeGray(view.Picture(), 4, 4, [](int, int) { return uint8_t(9); });
  view.SelectRect(0, 0, 1, 1);
  Processor proc(view);
  try {
    auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Grey8}), "test");
    // The exception unwinds past the frame without EndImageProcessing, so the zeroed work copy
    // never reaches the picture.
    frame->work->Fill(0);
    throw std::runtime_error("failed mid-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(view.Picture().GetScanLine(0)[0], 9);
}

// A view whose selection was made for a picture of another size: the frame refuses it instead of
// reading the mask past its end.
TEST(Frame, ASelectionOfAnotherSizeIsRefused) {
  class StaleView : public BitmapView {
   public:
    SelectionMask* ActiveSelection() override { return &stale; }
    SelectionMask stale;
  } view;
  test::MakeGray(view.Picture(), 8, 8, [](int x, int) { return static_cast<uint8_t>(x); });
  view.stale.AllocateBits(4, 4, 8);
  view.stale.SetPixel(3, 3, 255);
  Processor proc(view);
  // The 4 x 4 mask is smaller than the 8 x 8 picture, so opening a frame throws Error; once the
  // mask is reallocated at the picture's size, the same processor opens one.
  EXPECT_THROW(proc.BeginImageProcessing(FormatSet({PixelFormat::Grey8}), "test"), Error);
  view.stale.AllocateBits(8, 8, 8);
  view.stale.SetPixel(3, 3, 255);
  EXPECT_TRUE(proc.BeginImageProcessing(FormatSet({PixelFormat::Grey8}), "test").has_value());
}

}  // namespace
}  // namespace mondoray
