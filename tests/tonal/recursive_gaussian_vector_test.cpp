#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "tonal/recursive_gaussian_kernels.h"

namespace mondoray {
namespace {

using gaussian::ExactColumns;
using gaussian::ExactRows;
using gaussian::VectorColumns;
using gaussian::VectorRows;

bool SameBits(const FloatPlane& a, const FloatPlane& b) {
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), sizeof(float) * static_cast<size_t>(a.Width())) != 0) return false;
  return true;
}

// Luma-like content: smooth ramps, noise, hard edges, black and white runs, and values far from
// the 0..1 of the luma planes.
FloatPlane Content(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0, 1);
  FloatPlane p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float v = 0.5f + 0.4f * std::sin(0.05f * x + 0.11f * y) + 0.1f * unit(random);
      if ((x / 37 + y / 23) % 5 == 0) v = 0;
      if ((x / 53 + y / 41) % 7 == 0) v = 1;
      if (x % 97 == 3) v = 40 * unit(random) - 20;
      p.Row(y)[x] = v;
    }
  return p;
}

// Both sigmas of the depth correction, each with the widest vectors and with four lanes.
class VectorKernelsTest : public ::testing::TestWithParam<std::tuple<double, gaussian::Width>> {
 protected:
  void SetUp() override {
    if (!gaussian::HaveVectorKernels()) GTEST_SKIP() << "this processor has no vector kernels";
  }
  const RecursiveGaussian k = RecursiveGaussianCoefficients(std::get<0>(GetParam()));
  const gaussian::Width lanes = std::get<1>(GetParam());
};

TEST_P(VectorKernelsTest, RowsMatchTheExactKernel) {
  // Heights that leave groups of 8, 4 and single rows; widths down to the minimum of 3.
  for (const auto& [width, height] : {std::pair{517, 15}, std::pair{3, 9}, std::pair{64, 4}, std::pair{10, 3}}) {
    const FloatPlane in = Content(width, height, 7);
    FloatPlane exact(width, height), vector(width, height);
    std::vector<const float*> x;
    std::vector<float*> e, v;
    for (int y = 0; y < height; ++y) {
      x.push_back(in.Row(y));
      e.push_back(exact.Row(y));
      v.push_back(vector.Row(y));
    }
    ExactRows(k, x.data(), e.data(), height, width);
    VectorRows(k, x.data(), v.data(), height, width, lanes);
    EXPECT_TRUE(SameBits(exact, vector)) << width << " x " << height;
  }
}

TEST_P(VectorKernelsTest, RowsThatDecayTowardsUnderflowAreRedoneExactly) {
  // A bright start and then thousands of zeros: the run's doubles sink below the normal range,
  // where only the exact kernel can tell the last bits.
  const int width = 4000, height = 8;
  FloatPlane in(width, height), exact(width, height), vector(width, height);
  std::vector<const float*> x;
  std::vector<float*> e, v;
  for (int y = 0; y < height; ++y) {
    for (int i = 0; i < width; ++i) in.Row(y)[i] = i < 20 + y ? 1.0f : 0.0f;
    in.Row(y)[width - 1] = y % 2 ? 0.75f : 0.0f;
    x.push_back(in.Row(y));
    e.push_back(exact.Row(y));
    v.push_back(vector.Row(y));
  }
  ExactRows(k, x.data(), e.data(), height, width);
  EXPECT_EQ(VectorRows(k, x.data(), v.data(), height, width, lanes), height);
  EXPECT_TRUE(SameBits(exact, vector));
}

TEST_P(VectorKernelsTest, ColumnsMatchTheExactKernelInBands) {
  const FloatPlane in = Content(203, 41, 11);
  FloatPlane exact = Content(203, 41, 11), vector = Content(203, 41, 11);
  int exactRows = 0, vectorRows = 0;
  ExactColumns(k, exact, 0.3125, 0, 203, [&] { ++exactRows; });
  VectorColumns(k, vector, 0.3125, 0, 101, [&] { ++vectorRows; }, {}, lanes);
  VectorColumns(k, vector, 0.3125, 101, 203, [] {}, {}, lanes);
  EXPECT_EQ(vectorRows, exactRows);
  EXPECT_TRUE(SameBits(exact, vector));
}

TEST_P(VectorKernelsTest, ColumnValuesInDoubtAreRedoneExactly) {
  // Zeros stay zero, and adding a half mean halfway between two singles leaves every value in doubt.
  FloatPlane exact(9, 5), vector(9, 5);
  for (FloatPlane* p : {&exact, &vector})
    for (int y = 0; y < 5; ++y) std::fill(p->Row(y), p->Row(y) + 9, 0.0f);
  const double halfway = 1 + 0x1p-24;
  ExactColumns(k, exact, halfway, 0, 9, [] {});
  EXPECT_EQ(VectorColumns(k, vector, halfway, 0, 9, [] {}, {}, lanes), 8 * 4);  // vector lanes, all rows but the last
  EXPECT_TRUE(SameBits(exact, vector));
  EXPECT_EQ(vector.Row(2)[4], 1.0f);

  // A second row that all but cancels the first one's steady forward value: the sum is tiny
  // beside its terms, so its bound covers several singles.
  const int columns = 64;
  FloatPlane cancelExact(columns, 3), cancelVector(columns, 3);
  for (FloatPlane* p : {&cancelExact, &cancelVector})
    for (int x = 0; x < columns; ++x) {
      float cancel = static_cast<float>(-(1 - k.B) * 1000 / k.B);
      for (int nudge = 0; nudge < x; ++nudge) cancel = std::nextafter(cancel, 0.0f);
      p->Row(0)[x] = 1000;
      p->Row(1)[x] = cancel;
      p->Row(2)[x] = 0.5f;
    }
  ExactColumns(k, cancelExact, 0, 0, columns, [] {});
  EXPECT_GT(VectorColumns(k, cancelVector, 0, 0, columns, [] {}, {}, lanes), 0);
  EXPECT_TRUE(SameBits(cancelExact, cancelVector));
}

INSTANTIATE_TEST_SUITE_P(Sigmas, VectorKernelsTest,
                         ::testing::Combine(::testing::Values(3.0, 1.5),
                                            ::testing::Values(gaussian::Width::Widest, gaussian::Width::FourLanes)));

}  // namespace
}  // namespace mondoray
