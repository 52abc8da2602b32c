// The photo as opened, kept beside the converted picture and turned, cropped and resized with
// it, so that the window can show the colour original lined up with the picture.

#include <gtest/gtest.h>

#include "engine/cancel.h"
#include "geometry/crop.h"
#include "geometry/resample.h"
#include "geometry/rotate.h"
#include "shell/auto_convert.h"
#include "shell/session.h"
#include "test_support.h"

namespace mondoray {
namespace {

class SessionOriginalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.keepOriginal = true;
    session.afterLoad = [this](Processor& proc) {
      opened = test::Copy(proc.Picture());
      AutoConvert(proc);
    };
    session.Open(test::SamplePath("canon_s40_480x360.jpg"));
  }

  Session session;
  Bitmap opened;  // the picture as loaded, before the conversion
};

TEST_F(SessionOriginalTest, TheOriginalFollowsTurnsCropsAndResizesAndTheirUndo) {
  EXPECT_TRUE(test::SamePixels(session.OriginalAsEdited(), opened));

  // The same core operations on the original, as the expectation.
  BitmapView expected;
  expected.Picture() = test::Copy(opened);
  Processor proc(expected);
  Rotate(proc, 90.0, RotateAntialias::Fast, -1);
  session.Rotate(1);
  EXPECT_TRUE(test::SamePixels(session.OriginalAsEdited(), expected.Picture()));

  session.ApplyFilter(FilterType::AutoEqualize, 100, 5);  // no change of geometry
  expected.SelectRect(30, 40, 229, 319);
  session.View().SelectRect(30, 40, 229, 319);
  CropSel(proc, false);
  expected.Deselect();
  session.Crop();
  EXPECT_TRUE(test::SamePixels(session.OriginalAsEdited(), expected.Picture()));
  EXPECT_EQ(session.OriginalAsEdited().Width(), session.Image().Width());

  Resample(proc, 300, 450, ResampleFilter::Bicubic, false);
  session.Resize(300, 450, ResampleFilter::Bicubic);
  EXPECT_TRUE(test::SamePixels(session.OriginalAsEdited(), expected.Picture()));

  session.Undo();  // the resize
  session.Undo();  // the same snapshot again: still before the resize only
  EXPECT_EQ(session.OriginalAsEdited().Width(), 200);
  session.Crop();  // without a selection: the picture and the geometry stay
  EXPECT_EQ(session.OriginalAsEdited().Width(), 200);
  EXPECT_EQ(session.Image().Width(), 200);

  // A cancelled open keeps it all; another photo replaces it.
  CancelFlag cancel;
  const CancelScope scope(&cancel);
  session.processor.onProgress = [&](Processor&, int) { cancel.Request(); };
  EXPECT_THROW(session.Open(test::SamplePath("coffee_600x400.png")), OperationCancelled);
  session.processor.onProgress = nullptr;
  cancel.Clear();
  EXPECT_EQ(session.OriginalAsEdited().Width(), 200);
  session.Open(test::SamplePath("coffee_600x400.png"));
  EXPECT_TRUE(test::SamePixels(session.OriginalAsEdited(), opened));
  EXPECT_EQ(opened.Width(), 600);
}

TEST(SessionOriginal, NotKeptUnlessAsked) {
  Session session;
  session.Open(test::SamplePath("canon_s40_480x360.jpg"));
  session.Rotate(1);
  EXPECT_TRUE(session.OriginalAsEdited().IsEmpty());
}

}  // namespace
}  // namespace mondoray
