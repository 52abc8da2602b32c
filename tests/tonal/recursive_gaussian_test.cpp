#include "tonal/recursive_gaussian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace mondoray {
namespace {

TEST(RecursiveGaussianTest, Coefficients) {
  struct Case {
    double sigma, q, a1, a2, a3, B;
  } cases[] = {
      {3, 1.983300, 1.692882, -1.010548, 0.214760, 0.102906},
      {1.5, 0.737025, 0.892601, -0.296652, 0.039088, 0.364963},
  };
  for (const Case& c : cases) {
    const RecursiveGaussian k = RecursiveGaussianCoefficients(c.sigma);
    EXPECT_NEAR(k.q, c.q, 5e-7);
    EXPECT_NEAR(k.a1, c.a1, 5e-7);
    EXPECT_NEAR(k.a2, c.a2, 5e-7);
    EXPECT_NEAR(k.a3, c.a3, 5e-7);
    EXPECT_NEAR(k.B, c.B, 5e-7);
    EXPECT_NEAR(k.B, 1 - k.a1 - k.a2 - k.a3, 1e-12);  // unit gain
    EXPECT_EQ(k.M[2][2], k.M[0][2]);
  }
}

// A plane of rows x cols with an impulse and a ramp, so that edges and interior both matter.
FloatPlane TestPlane(int rows, int cols) {
  FloatPlane p(cols, rows);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) p.Row(y)[x] = static_cast<float>((x + 2 * y) % 17) / 16 + (x == 7 && y == 9 ? 3 : 0);
  return p;
}

TEST(RecursiveGaussianTest, RowAndColumnPassesBlurAlikeAndKeepAConstant) {
  const RecursiveGaussian k = RecursiveGaussianCoefficients(3);
  // A constant stays constant, edges included (the boundary conditions).
  std::vector<float> flat(40, 0.625f), out(40);
  const float* flatRow = flat.data();
  float* outRow = out.data();
  GaussianRows(k, &flatRow, &outRow, 1, 40);
  for (float v : out) EXPECT_NEAR(v, 0.625f, 1e-6);
  FloatPlane column(1, 40);
  for (int y = 0; y < 40; ++y) column.Row(y)[0] = 0.625f;
  int rows = 0;
  GaussianColumns(k, column, 0.25, 0, 1, [&] { ++rows; });
  EXPECT_EQ(rows, 80);  // forward and backward
  for (int y = 0; y < 40; ++y) EXPECT_NEAR(column.Row(y)[0], 0.875f, 1e-6);

  // The column pass over a transposed plane matches the row pass up to the precision held.
  const FloatPlane source = TestPlane(30, 25);
  FloatPlane byRows(25, 30), transposed(30, 25);
  for (int y = 0; y < 30; ++y) {
    const float* in = source.Row(y);
    float* out = byRows.Row(y);
    GaussianRows(k, &in, &out, 1, 25);
  }
  // Rows filtered side by side come out as they do one at a time.
  const float* in[7];
  float* together[7];
  FloatPlane sideBySide(25, 7);
  for (int r = 0; r < 7; ++r) {
    in[r] = source.Row(r);
    together[r] = sideBySide.Row(r);
  }
  GaussianRows(k, in, together, 7, 25);
  for (int r = 0; r < 7; ++r)
    for (int x = 0; x < 25; ++x) ASSERT_EQ(sideBySide.Row(r)[x], byRows.Row(r)[x]) << x << "," << r;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 25; ++x) transposed.Row(x)[y] = source.Row(y)[x];
  GaussianColumns(k, transposed, 0, 0, 30, [] {});
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 25; ++x) EXPECT_NEAR(transposed.Row(x)[y], byRows.Row(y)[x], 2e-6) << x << "," << y;
}

TEST(RecursiveGaussianTest, ColumnBandsGiveTheSameValuesAsOnePass) {
  const RecursiveGaussian k = RecursiveGaussianCoefficients(1.5);
  FloatPlane whole = TestPlane(20, 50), banded = TestPlane(20, 50);
  GaussianColumns(k, whole, 0.125, 0, 50, [] {});
  GaussianColumns(k, banded, 0.125, 0, 16, [] {});
  GaussianColumns(k, banded, 0.125, 16, 37, [] {});
  GaussianColumns(k, banded, 0.125, 37, 50, [] {});
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(whole.Row(y)[x], banded.Row(y)[x]) << x << "," << y;
}

}  // namespace
}  // namespace mondoray
