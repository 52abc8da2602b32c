/*
 * Checks that ApplyChanges_Once calls its preview callback exactly once over the whole picture.
 * Without a selection it passes no mask and useMask false; with one it passes the view's selection
 * mask and useMask true. It must add no undo entry and must skip an empty callback.
 */
#include "curves/apply_changes.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace mondoray {
namespace {

// Call holds the arguments of the last callback call and the number of calls so far.
struct Call {
  const TIEBitmap* bitmap = nullptr;
  const TIEMask* mask = nullptr;
  TEditedRect rect;
  bool useMask = false;
  int count = 0;
};

TIEUtils_IEPreviewEvent Recorder(Call& call) {
  // The lambda captures call by reference, so call must outlive the returned callback. The count
  // carries over from one call to the next.
  return [&call](TIEBitmap& bitmap, const TIEMask* mask, const TEditedRect& rect, bool useMask) {
    call = Call{&bitmap, mask, rect, useMask, call.count + 1};
  };
}

TEST(ApplyChangesOnceTest, RunsOnTheWholeImageThroughTheSelectionAndSavesNoUndo) {
  BitmapView view;
  test::MakeGray(view.IEBitmap(), 8, 5, [](int, int) { return 0; });
  TImageProc proc(view);

  Call call;
  ApplyChanges_Once(proc, Recorder(call));
  EXPECT_EQ(call.count, 1);
  EXPECT_EQ(call.bitmap, &view.IEBitmap());
  EXPECT_EQ(call.mask, nullptr);
  EXPECT_FALSE(call.useMask);
  // The inclusive rectangle spans the whole 8 x 5 picture, ending at column 7 and row 4.
  EXPECT_EQ(call.rect.right, 7);
  EXPECT_EQ(call.rect.bottom, 4);

  view.SelectRect(2, 1, 3, 3);
  ApplyChanges_Once(proc, Recorder(call));
  EXPECT_EQ(call.count, 2);
  EXPECT_EQ(call.mask, view.SelectionMask());
  EXPECT_TRUE(call.useMask);
  // Even with a selection the rectangle stays the full picture; only the mask limits the change.
  EXPECT_EQ(call.rect.left, 0);
  EXPECT_EQ(call.rect.right, 7);
  EXPECT_EQ(proc.UndoCount(), 0);

  // A default-constructed callback is empty, and a count still at 2 shows it was not called.
  ApplyChanges_Once(proc, TIEUtils_IEPreviewEvent{});
  EXPECT_EQ(call.count, 2);
}

}  // namespace
}  // namespace mondoray
