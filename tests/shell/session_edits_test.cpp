// The session's edits without a window: what each does to the picture, the undo store and the
// selection, and that a failing edit leaves the picture as it was.

#include <gtest/gtest.h>

#include <stdexcept>

#include "curves/apply_curves.h"
#include "geometry/rotate.h"
#include "shell/session.h"
#include "test_support.h"

namespace mondoray {
namespace {

// A 60 x 40 colour picture with a selection, and a picture that is no longer the first.
class SessionEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeRGB(session.Image(), 60, 40, [](int x, int y) {
      return Rgb{static_cast<uint8_t>(4 * x), static_cast<uint8_t>(6 * y), static_cast<uint8_t>(x + y)};
    });
    start = test::Copy(session.Image());
  }
  // The next change of the picture the view is told of throws, as a failing step would.
  void FailAtNextChange() {
    session.View().OnChange = [this](ViewChange what) {
      if (what != ViewChange::Picture) return;
      session.View().OnChange = nullptr;
      throw std::runtime_error("failed");
    };
  }
  Bitmap& Image() { return session.Image(); }

  Session session;
  Bitmap start;
};

TEST_F(SessionEditsTest, QuarterTurnsTakeASnapshotAndDropTheSelectionOfAnotherShape) {
  EXPECT_TRUE(session.Loaded());
  session.View().SelectRect(0, 0, 9, 9);
  session.Rotate(1);
  EXPECT_EQ(Image().Width(), 40);
  EXPECT_EQ(Image().Height(), 60);
  EXPECT_EQ(session.View().ActiveSelection(), nullptr);
  // Counter-clockwise: the top-right corner comes to the top left.
  EXPECT_EQ(Image().RGBRow(0)[0], start.RGBRow(0)[59]);
  session.Rotate(-1);
  EXPECT_TRUE(test::SamePixels(Image(), start));
  session.Rotate(2);
  const Bitmap halfTurned = test::Copy(Image());
  session.Rotate(-2);
  EXPECT_TRUE(test::SamePixels(Image(), start));
  session.Undo();  // the last turn only
  EXPECT_TRUE(test::SamePixels(Image(), halfTurned));
}

// One undo takes back exactly the last command, whichever it was.
TEST_F(SessionEditsTest, UndoAfterAFilterAndATurnTakesBackTheTurnOnly) {
  session.ApplyFilter(FilterType::AutoEqualize, 100, 5);
  const Bitmap equalized = test::Copy(Image());
  session.Rotate(1);
  session.Undo();
  EXPECT_TRUE(test::SamePixels(Image(), equalized));

  session.Resize(30, 20, ResampleFilter::Bicubic);
  session.Undo();
  EXPECT_TRUE(test::SamePixels(Image(), equalized));
}

TEST_F(SessionEditsTest, CropTakesASnapshotDropsTheSelectionAndUndoKeepsTheSnapshot) {
  session.View().SelectRect(10, 5, 29, 14);
  session.Crop();
  EXPECT_EQ(Image().Width(), 20);
  EXPECT_EQ(Image().Height(), 10);
  EXPECT_EQ(Image().RGBRow(0)[0], start.RGBRow(5)[10]);
  EXPECT_EQ(session.View().ActiveSelection(), nullptr);
  session.Undo();
  EXPECT_TRUE(test::SamePixels(Image(), start));
  session.Undo();  // the snapshot stays: the same picture again
  EXPECT_TRUE(test::SamePixels(Image(), start));

  // Without a selection the picture stays, but the snapshot is taken.
  session.undo.Clear();
  session.Crop();
  EXPECT_TRUE(test::SamePixels(Image(), start));
  EXPECT_TRUE(session.undo.CanUndo());
}

TEST_F(SessionEditsTest, ResizeTakesASnapshotAndIgnoresASideBelowOne) {
  struct Case {
    int width, height;
    int expectedWidth, expectedHeight;
  };
  for (const Case& c : {Case{30, 20, 30, 20}, Case{0, 50, 30, 20}, Case{45, -1, 30, 20}, Case{45, 45, 45, 45}}) {
    session.Resize(c.width, c.height, ResampleFilter::Lanczos3);
    EXPECT_EQ(Image().Width(), c.expectedWidth) << c.width << " x " << c.height;
    EXPECT_EQ(Image().Height(), c.expectedHeight) << c.width << " x " << c.height;
  }
  const Bitmap before = test::Copy(Image());
  session.Undo();  // to the picture before the last resize, 30 x 20
  EXPECT_EQ(Image().Width(), 30);
  session.Resize(45, 45, ResampleFilter::Lanczos3);
  EXPECT_THROW(session.Resize(100000, 100000, ResampleFilter::Lanczos3), std::exception);  // beyond the pixel limit
  EXPECT_TRUE(test::SamePixels(Image(), before));
  session.Undo();  // the failed resize left the store as it was
  EXPECT_EQ(Image().Width(), 30);
}

// The command line's meanings: any angle, and the resample sizes -1 (proportional) and 0 (the
// picture's own), each with its snapshot; the command line's undo limit 0 keeps none.
TEST_F(SessionEditsTest, FreeAnglesAndTheResampleSizeRuleGoThroughTheSession) {
  struct Case {
    int width, height;
    int expectedWidth, expectedHeight;
  };
  for (const Case& c : {Case{30, -1, 30, 20}, Case{-1, -1, 30, 20}, Case{-1, 10, 15, 10}, Case{0, 5, 15, 5}}) {
    session.Resample(c.width, c.height, ResampleFilter::Triangle);
    EXPECT_EQ(Image().Width(), c.expectedWidth) << c.width << " x " << c.height;
    EXPECT_EQ(Image().Height(), c.expectedHeight) << c.width << " x " << c.height;
  }
  session.Undo();
  EXPECT_EQ(Image().Width(), 15);
  EXPECT_EQ(Image().Height(), 10);

  Bitmap expected = test::Copy(Image());
  RotateBitmap(expected, 30, RotateAntialias::Fast, session.View().Background());
  session.RotateDegrees(30);
  EXPECT_TRUE(test::SamePixels(Image(), expected));
  session.Undo();
  EXPECT_EQ(Image().Width(), 15);

  session.undo.Clear();
  session.undo.SetLimit(0);
  session.RotateDegrees(-90);
  EXPECT_EQ(Image().Width(), 10);
  EXPECT_FALSE(session.undo.CanUndo());
}

TEST_F(SessionEditsTest, TheFilterPreviewIsACopyAndTheFilterIsTheCoreStepWithASnapshot) {
  const Bitmap preview = session.FilterPreview();
  EXPECT_EQ(preview.Width(), 400);
  EXPECT_EQ(preview.Height(), 266);
  EXPECT_TRUE(test::SamePixels(Image(), start));

  session.View().SelectRect(5, 5, 44, 29);
  session.ApplyFilter(FilterType::ContrastEqualize, 70, 8);
  BitmapView expected;
  expected.Picture().Assign(start);
  expected.SelectRect(5, 5, 44, 29);
  Processor proc(expected);
  FilterImage(proc, FilterType::ContrastEqualize, 70, 8);
  EXPECT_TRUE(test::SamePixels(Image(), expected.Picture()));
  EXPECT_FALSE(test::SamePixels(Image(), start));
  session.Undo();
  EXPECT_TRUE(test::SamePixels(Image(), start));
}

TEST_F(SessionEditsTest, TheCurveSnapshotIsThePictureBeforeItAppliedOrNot) {
  ToneCurves brighter;
  brighter.AllPoints().AddPoint({128, 190}, false);
  session.View().SelectRect(10, 10, 29, 19);
  session.ApplyCurve([&] { return &brighter; });
  Bitmap expected = test::Copy(start);
  SelectionMask mask;
  mask.AllocateBits(60, 40, 1);
  for (int y = 10; y <= 19; ++y)
    for (int x = 10; x <= 29; ++x) mask.SetPixel(x, y, 1);
  ApplyCurvestoIEBitmap(brighter, expected, &mask, EditedRect{0, 0, 59, 39}, true);
  EXPECT_TRUE(test::SamePixels(Image(), expected));
  EXPECT_NE(Image().RGBRow(15)[20], start.RGBRow(15)[20]);

  // A crop, then a curve left without one: undo returns to the crop, not before it.
  session.View().SelectRect(0, 0, 29, 19);
  session.Crop();
  const Bitmap cropped = test::Copy(Image());
  session.ApplyCurve([] { return nullptr; });
  EXPECT_TRUE(test::SamePixels(Image(), cropped));
  session.Undo();
  EXPECT_TRUE(test::SamePixels(Image(), cropped));
  EXPECT_EQ(session.undo.Count(), 1);
}

// The edits that take a snapshot return to it when they fail after changing pixels.
TEST_F(SessionEditsTest, AFailingEditLeavesThePictureAsItWas) {
  ToneCurves brighter;
  brighter.AllPoints().AddPoint({128, 190}, false);
  const struct {
    const char* name;
    std::function<void()> edit;
  } cases[] = {
      {"filter", [&] { session.ApplyFilter(FilterType::AutoEqualize, 100, 5); }},
      {"curve", [&] { session.ApplyCurve([&] { return &brighter; }); }},
      {"curve dialog", [&] { session.ApplyCurve([]() -> const ToneCurves* { throw std::runtime_error("failed"); }); }},
      {"crop", [&] {
         session.View().SelectRect(0, 0, 9, 9);
         session.Crop();
       }},
      {"turn", [&] { session.Rotate(1); }},
      {"resize", [&] { session.Resize(90, 50, ResampleFilter::Bicubic); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The store holds the snapshot of a turn taken back by the next one; a failure leaves it.
    session.Rotate(1);
    session.Rotate(-1);
    FailAtNextChange();
    EXPECT_THROW(c.edit(), std::runtime_error);
    session.View().OnChange = nullptr;
    EXPECT_TRUE(test::SamePixels(Image(), start));
    EXPECT_EQ(session.undo.Count(), 1);
    session.Undo();
    EXPECT_EQ(Image().Width(), 40);
    Image().Assign(start);
  }
}

}  // namespace
}  // namespace mondoray
