/*
 * Tests UndoStore: how many snapshots it keeps for a given limit, that Undo restores the newest
 * snapshot without removing it, and that SaveKeeping, Take and Restore let a command hold the
 * store's earlier contents and put them back.
 */
#include "engine/undo_store.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "test_support.h"

namespace mondoray {
namespace {

// Keeps the buffer's size (4 x 4 for a new one) and sets every channel to v.
void FillGray(Bitmap& b, uint8_t v) {
  test::MakeRGB(b, b.Width() ? b.Width() : 4, b.Height() ? b.Height() : 4, [&](int, int) { return Rgb{v, v, v}; });
}

TEST(UndoStore, LimitOneKeepsOnlyTheNewestSnapshotWhichSurvivesUndo) {
  Bitmap image;
  FillGray(image, 1);
  UndoStore undo;
  undo.Save(image);  // A
  FillGray(image, 2);
  undo.Save(image);  // B replaces A
  FillGray(image, 3);
  EXPECT_EQ(undo.Count(), 1);
  undo.Undo(image);
  EXPECT_EQ(image.RGBRow(0)[0].r, 2);
  FillGray(image, 4);
  // With limit 1 the snapshot is still there after the first Undo, so a second Undo again restores
  // value 2.
  undo.Undo(image);
  EXPECT_EQ(image.RGBRow(0)[0].r, 2);
  EXPECT_TRUE(undo.CanUndo());
}

TEST(UndoStore, LimitZeroAndTinyImagesSaveNothing) {
  Bitmap image;
  FillGray(image, 1);
  UndoStore undo;
  undo.SetLimit(0);
  undo.Save(image);
  EXPECT_FALSE(undo.CanUndo());

  Bitmap thin;
  // Neither save call stores this one-pixel-wide image, so Count stays 0.
  test::MakeRGB(thin, 1, 500, [](int, int) { return Rgb{}; });
  UndoStore thinUndo;
  thinUndo.Save(thin);
  thinUndo.SaveCaptioned(thin, "x");
  EXPECT_EQ(thinUndo.Count(), 0);
  thinUndo.Undo(thin);  // empty store: nothing happens
  EXPECT_EQ(thin.Height(), 500);
}

TEST(UndoStore, LargerLimitsKeepOrderAndCaptionsAndUndoTheNewest) {
  Bitmap image;
  FillGray(image, 1);
  UndoStore undo;
  undo.SetLimit(3);
  for (uint8_t v = 1; v <= 4; ++v) {
    FillGray(image, v);
    undo.SaveCaptioned(image, "step " + std::to_string(v));
  }
  // Four saves with limit 3 drop "step 1". Index 0 is the oldest snapshot kept, and Undo restores
  // the newest one, value 4.
  ASSERT_EQ(undo.Count(), 3);
  EXPECT_EQ(undo.Caption(0), "step 2");
  EXPECT_EQ(undo.Caption(2), "step 4");
  FillGray(image, 9);
  undo.Undo(image);
  EXPECT_EQ(image.RGBRow(0)[0].r, 4);
  undo.Clear();
  EXPECT_FALSE(undo.CanUndo());
}

TEST(UndoStore, RestoresSizeFormatAndAlpha) {
  Bitmap image;
  FillGray(image, 9);
  image.AlphaChannel().GetScanLine(0)[0] = 3;
  UndoStore undo;
  undo.Save(image);
  // Reallocating as 2 x 2 Grey8 changes the size, the format and the alpha; Undo must bring back
  // all three.
  image.Allocate(2, 2, PixelFormat::Grey8);
  undo.Undo(image);
  EXPECT_EQ(image.Format(), PixelFormat::Rgb24);
  EXPECT_EQ(image.Width(), 4);
  ASSERT_TRUE(image.HasAlphaChannel());
  EXPECT_EQ(image.AlphaChannel().GetScanLine(0)[0], 3);
}

// A command keeps the store it found; a failed one puts it back, snapshot and all.
TEST(UndoStore, KeepingRestoringAndTakingTheStore) {
  Bitmap image;
  FillGray(image, 1);
  UndoStore undo;
  undo.SaveCaptioned(image, "first");
  FillGray(image, 2);
  // SaveKeeping puts a new uncaptioned snapshot in the store and returns what was there before.
  // Restoring that state brings back "first" in place of the new snapshot.
  UndoStore::State before = undo.SaveKeeping(image);
  EXPECT_TRUE(before.Saved());
  EXPECT_EQ(undo.Caption(0), "");
  undo.Restore(std::move(before));
  ASSERT_EQ(undo.Count(), 1);
  EXPECT_EQ(undo.Caption(0), "first");
  undo.Undo(image);
  EXPECT_EQ(image.RGBRow(0)[0].r, 1);

  UndoStore::State taken = undo.Take();
  EXPECT_FALSE(undo.CanUndo());
  undo.Restore(std::move(taken));
  EXPECT_EQ(undo.Caption(0), "first");

  undo.SetLimit(0);
  // With limit 0 no snapshot is taken, and the returned state reports Saved() as false.
  EXPECT_FALSE(undo.SaveKeeping(image).Saved());
}

}  // namespace
}  // namespace mondoray
