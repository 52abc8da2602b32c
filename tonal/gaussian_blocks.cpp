/*
 * Runs the column passes of a recursive Gaussian a block of rows and a band of columns at a time,
 * keeping every edge state in one large buffer. RowBlocks fixes the blocks and bands. For each
 * block and band, Forward runs first, top down; Backward follows, bottom up, and continues from
 * the state the block below left in its band's running rows.
 */
#include "tonal/gaussian_blocks.h"

#include <algorithm>

namespace mondoray {

RowBlocks::RowBlocks(int width, int height, int blockRows, int bands) : width_(width) {
  for (int y = 0; y < height; y += blockRows) starts_.push_back(y);
  // A remainder under 3 rows joins the block before it. For example, height 10 with blockRows 4
  // gives starts 0, 4, 8, 10; 8 is dropped, leaving blocks 0..3 and 4..9.
  if (height - starts_.back() < 3 && starts_.size() > 1) starts_.pop_back();
  starts_.push_back(height);
  for (int b = 0; b < Count(); ++b) maxRows_ = std::max(maxRows_, Rows(b));
  bands = std::clamp(bands, 1, std::max(1, width / 16));  // at least 16 columns each
  // Edges are rounded down to multiples of 16. For example, width 100 allows at most 6 bands, with
  // edges 0, 16, 32, 48, 64, 80, 100.
  for (int t = 0; t < bands; ++t) edges_.push_back(static_cast<int>(int64_t{width} * t / bands) / 16 * 16);
  edges_.push_back(width);
}

GaussianColumnBlocks::GaussianColumnBlocks(const RecursiveGaussian& k, const RowBlocks& blocks, int forwardFrom,
                                           int backwardFrom)
    : k_(k), blocks_(blocks), forwardFrom_(forwardFrom), backwardFrom_(backwardFrom), newest_(static_cast<size_t>(blocks.Bands())) {
  const size_t forwardRows = 3 * static_cast<size_t>(std::max(0, blocks.Count() - forwardFrom));
  const size_t backwardRows = 3 * static_cast<size_t>(std::max(0, blocks.Count() - 1 - backwardFrom));
  // Row layout: start_ is row 0, u_ is row 1, and running_ is rows 2..4. After these come three
  // forward rows per block from forwardFrom on, then three backward rows per block from
  // backwardFrom up to the second-to-last block.
  storedValues_ = static_cast<size_t>(blocks.Width()) * (5 + forwardRows + backwardRows);
  rows_ = AllocateLarge<float>(storedValues_);
  start_ = Row(0);
  u_ = Row(1);
  running_ = Row(2);
  forwardStates_ = Row(5);
  backwardStates_ = Row(5 + forwardRows);
}

void GaussianColumnBlocks::Forward(int b, int t, float* const* rows, const float* const* before, bool keep) {
  const int x1 = blocks_.BandStart(t), width = blocks_.BandEnd(t) - x1, count = blocks_.Rows(b);
  std::vector<float*> band(static_cast<size_t>(count));
  for (int r = 0; r < count; ++r) band[static_cast<size_t>(r)] = rows[r] + x1;
  const float* w[3];
  if (b == 0) {
    GaussianColumnStart(k_, band[0], start_ + x1, width);
    // The top block starts from the edge, with all three earlier rows equal to start_.
    w[0] = w[1] = w[2] = start_ + x1;
  } else {
    for (int i = 0; i < 3; ++i) w[i] = (before ? before[i] : Kept(forwardStates_, forwardFrom_, b, i)) + x1;
  }
  // u_ is taken from the last row before the in-place forward run rewrites it.
  if (b == blocks_.Count() - 1) GaussianColumnEnd(k_, band[static_cast<size_t>(count) - 1], u_ + x1, width);
  GaussianColumnsForward(k_, band.data(), count, w[0], w[1], w[2], width);
  if (keep && b + 1 < blocks_.Count() && b + 1 >= forwardFrom_)
    for (int i = 0; i < 3; ++i) std::copy_n(band[static_cast<size_t>(count - 1 - i)], width, Kept(forwardStates_, forwardFrom_, b + 1, i) + x1);
}

void GaussianColumnBlocks::Backward(int b, int t, float* const* rows, double add, bool restart, bool keep) {
  const int x1 = blocks_.BandStart(t), width = blocks_.BandEnd(t) - x1, count = blocks_.Rows(b);
  std::vector<float*> band(static_cast<size_t>(count));
  for (int r = 0; r < count; ++r) band[static_cast<size_t>(r)] = rows[r] + x1;
  float** y = newest_[static_cast<size_t>(t)].data();
  const bool last = b == blocks_.Count() - 1;
  if (last || restart)
    for (int i = 0; i < 3; ++i) y[i] = running_ + static_cast<size_t>(blocks_.Width()) * static_cast<size_t>(i) + x1;
  int backwardRows = count;
  if (last) {
    GaussianColumnsBoundary(k_, u_ + x1, band[static_cast<size_t>(count) - 1], band[static_cast<size_t>(count) - 2],
                            band[static_cast<size_t>(count) - 3], y, add, width);
    // The boundary step takes the bottom row, so the backward run covers the rows above it.
    --backwardRows;
  } else if (restart) {
    for (int i = 0; i < 3; ++i) std::copy_n(Kept(backwardStates_, backwardFrom_, b, i) + x1, width, y[i]);
  }
  GaussianColumnsBackward(k_, band.data(), backwardRows, y, add, width);
  if (keep && b - 1 >= backwardFrom_)
    for (int i = 0; i < 3; ++i) std::copy_n(y[i], width, Kept(backwardStates_, backwardFrom_, b - 1, i) + x1);
}

}  // namespace mondoray
