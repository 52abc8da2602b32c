/*
 * Checks SelectionMask storage and its bounding rectangle: 1- and 8-bit pixels, bottom-up rows
 * packed most significant bit first, a rectangle that SetPixel only grows and SyncRect recomputes,
 * and Empty.
 */
#include "engine/selection_mask.h"

#include <gtest/gtest.h>

namespace mondoray {
namespace {

TEST(Mask, StartsEmptyAndGrowsItsRectangleWithSetPixels) {
  SelectionMask m;
  m.AllocateBits(20, 10, 1);
  EXPECT_TRUE(m.IsEmpty());
  // 20 one-bit pixels fill 3 bytes; a row length of 4 shows that rows are padded to four bytes.
  EXPECT_EQ(m.rowLen, 4);
  m.SetPixel(5, 3, 1);
  m.SetPixel(2, 7, 255);
  m.SetPixel(30, 3, 1);  // outside: ignored
  EXPECT_FALSE(m.IsEmpty());
  EXPECT_EQ((std::array{m.x1, m.y1, m.x2, m.y2}), (std::array{2, 3, 5, 7}));
  EXPECT_EQ(m.GetPixel(5, 3), 1);
  EXPECT_EQ(m.GetPixel(4, 3), 0);
  EXPECT_EQ(m.GetPixel(-1, 0), 0);

  m.SetPixel(2, 7, 0);  // clearing never shrinks the rectangle
  EXPECT_EQ(m.GetPixel(2, 7), 0);
  EXPECT_EQ(m.x1, 2);
  m.SyncRect();
  EXPECT_EQ((std::array{m.x1, m.y1, m.x2, m.y2}), (std::array{5, 3, 5, 3}));
}

TEST(Mask, RowsAreBottomUpMostSignificantBitFirst) {
  SelectionMask m;
  m.AllocateBits(9, 3, 1);
  m.SetPixel(1, 0, 1);
  // Pixel 1 of row 0 is the second-highest bit, 0x40. Row 0 sits two row lengths past row 2 in
  // memory, so rows are stored bottom-up.
  EXPECT_EQ(m.Row(0)[0], 0x40);
  EXPECT_EQ(m.Row(0) - m.Row(2), 2 * m.rowLen);
}

TEST(Mask, EightBitMasksKeepTheValue) {
  SelectionMask m;
  m.AllocateBits(3, 3, 8);
  m.SetPixel(1, 1, 128);
  EXPECT_EQ(m.GetPixel(1, 1), 128);
  m.Empty();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.GetPixel(1, 1), 0);
  m.SyncRect();
  EXPECT_TRUE(m.IsEmpty());
  // After SyncRect, an empty mask has x1 at kEmpty and x2 at 0.
  EXPECT_EQ(m.x1, SelectionMask::kEmpty);
  EXPECT_EQ(m.x2, 0);
}

}  // namespace
}  // namespace mondoray
