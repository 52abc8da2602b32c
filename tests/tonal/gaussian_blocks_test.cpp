#include "tonal/gaussian_blocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace mondoray {
namespace {

// Blocks run top down and then bottom up give the values of one pass over the whole plane, and so
// does any block run again alone, in any order, from the states kept at its edges.
TEST(GaussianColumnBlocksTest, BlocksRunAgainAloneGiveTheValuesOfOnePass) {
  const RecursiveGaussian k = RecursiveGaussianCoefficients(1.5);
  constexpr int kWidth = 37, kHeight = 146;  // 16-row blocks, the last of 16 + 2 rows; two bands
  FloatPlane input(kWidth, kHeight), whole(kWidth, kHeight), blocked(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      input.Row(y)[x] = whole.Row(y)[x] = blocked.Row(y)[x] =
          static_cast<float>((x * 7 + y * 3) % 23) / 22 + (x == 5 && y == 70 ? 2 : 0);
  GaussianColumns(k, whole, 0.125, 0, kWidth, [] {});

  const RowBlocks blocks(kWidth, kHeight, 16, 2);
  ASSERT_EQ(blocks.Bands(), 2);
  ASSERT_EQ(blocks.Rows(blocks.Count() - 1), 18);
  GaussianColumnBlocks runs(k, blocks, 0, 0);
  const auto rowsOf = [&](FloatPlane& plane, int b) {
    std::vector<float*> rows;
    for (int r = 0; r < blocks.Rows(b); ++r) rows.push_back(plane.Row(blocks.First(b) + r));
    return rows;
  };
  for (int b = 0; b < blocks.Count(); ++b)
    for (int t = 0; t < 2; ++t) runs.Forward(b, t, rowsOf(blocked, b).data(), nullptr, true);
  for (int b = blocks.Count() - 1; b >= 0; --b)
    for (int t = 0; t < 2; ++t) runs.Backward(b, t, rowsOf(blocked, b).data(), 0.125, false, true);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(blocked.Row(y)[x], whole.Row(y)[x]) << x << "," << y;

  for (const int b : {3, 0, blocks.Count() - 1, 5}) {
    FloatPlane again(kWidth, kHeight);
    for (int r = 0; r < blocks.Rows(b); ++r)
      std::copy_n(input.Row(blocks.First(b) + r), kWidth, again.Row(blocks.First(b) + r));
    for (int t = 0; t < 2; ++t) {
      runs.Forward(b, t, rowsOf(again, b).data(), nullptr, false);
      runs.Backward(b, t, rowsOf(again, b).data(), 0.125, true, false);
    }
    for (int y = blocks.First(b); y < blocks.First(b) + blocks.Rows(b); ++y)
      for (int x = 0; x < kWidth; ++x) ASSERT_EQ(again.Row(y)[x], whole.Row(y)[x]) << "block " << b << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace mondoray
