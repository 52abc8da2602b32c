/*
 * Tests that BitmapView reports through OnChange. A Processor working on the view reports picture
 * changes, selecting and deselecting report selection changes, and a change of picture size drops
 * the selection before the listener is told.
 */
#include "engine/image_view.h"

#include <gtest/gtest.h>

#include "engine/processor.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {

// A window showing the picture learns of every change through OnChange alone.
TEST(BitmapView, TellsItsListenerOfEveryChange) {
  BitmapView view;
  int changes = 0, selections = 0;
  // Picture changes and every other kind are counted apart.
  view.OnChange = [&](ViewChange what) { ++(what == ViewChange::Picture ? changes : selections); };
  test::MakeRGB(view.Picture(), 8, 6, [](int x, int y) { return Rgb{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 40), 9}; });
  Processor proc(view);

  GreyByLuminance(proc);
  EXPECT_GE(changes, 1);
  EXPECT_EQ(selections, 0);
  changes = 0;
  view.SelectRect(1, 1, 3, 3);
  view.Deselect();
  // Each selection call notifies once, and neither counts as a picture change.
  EXPECT_EQ(selections, 2);
  EXPECT_EQ(changes, 0);
}

TEST(BitmapView, AChangeOfSizeDropsTheSelectionBeforeTheListenerHears) {
  BitmapView view;
  test::MakeGray(view.Picture(), 8, 6, [](int x, int) { return static_cast<uint8_t>(x); });
  view.SelectRect(0, 0, 7, 5);
  bool selectingWhenTold = true;
  view.OnChange = [&](ViewChange what) {
    if (what == ViewChange::Picture) selectingWhenTold = view.Selecting();
  };
  // Swapping to 6 x 8 leaves the 8 x 6 selection out of bounds. Update then announces the new
  // picture.
  test::MakeGray(view.Picture(), 6, 8, [](int x, int) { return static_cast<uint8_t>(x); });
  view.Update();
  EXPECT_FALSE(selectingWhenTold);
  EXPECT_EQ(view.ActiveSelection(), nullptr);
}

}  // namespace
}  // namespace mondoray
