#pragma once
// The column runs of a recursive Gaussian over a plane that is never held whole: its rows come a
// block at a time, top down for the forward run and bottom up for the backward run, in bands of
// columns side by side. The states kept at the blocks' edges let a block be run again later, alone,
// to the same values.

#include <array>
#include <memory>
#include <vector>

#include "engine/large_buffer.h"
#include "tonal/recursive_gaussian.h"

namespace mondoray {

// Blocks of rows: block b holds rows First(b) .. First(b) + Rows(b) - 1, at least 3 each (a short
// remainder joins the block before it), and as many bands of columns as asked for, at least one
// and each at least 16 columns wide, the edges whole multiples of 16.
class RowBlocks {
 public:
  RowBlocks(int width, int height, int blockRows, int bands);
  int Count() const { return static_cast<int>(starts_.size()) - 1; }
  int First(int b) const { return starts_[static_cast<size_t>(b)]; }
  int Rows(int b) const { return starts_[static_cast<size_t>(b) + 1] - starts_[static_cast<size_t>(b)]; }
  int MaxRows() const { return maxRows_; }
  int Width() const { return width_; }
  int Bands() const { return static_cast<int>(edges_.size()) - 1; }
  int BandStart(int t) const { return edges_[static_cast<size_t>(t)]; }
  int BandEnd(int t) const { return edges_[static_cast<size_t>(t) + 1]; }

 private:
  int width_;
  int maxRows_ = 0;
  std::vector<int> starts_;
  std::vector<int> edges_;
};

class GaussianColumnBlocks {
 public:
  // The forward state is kept at the start of blocks forwardFrom.. and the backward state at the
  // end of blocks backwardFrom.. (below the last block there is none to keep).
  GaussianColumnBlocks(const RecursiveGaussian& k, const RowBlocks& blocks, int forwardFrom, int backwardFrom);

  // The forward run through block b in band t, in place: rows[r] is the row-filtered row
  // First(b) + r. before holds the three forward rows above the block, newest first, where the
  // caller still has them; else the run starts from the kept state (or the image's edge). With keep,
  // the state at the next block's start is kept.
  void Forward(int b, int t, float* const* rows, const float* const* before, bool keep);

  // The backward run through block b in band t, in place, after Forward on the block; every value
  // written is y + add. It continues from the block below (the last block starts from the edge),
  // or with restart from the kept state. With keep, the state for the block above is kept.
  void Backward(int b, int t, float* const* rows, double add, bool restart, bool keep);

  // Where the states are kept, for faulting it in ahead.
  WritableRange Storage() const { return {rows_.get(), sizeof(float) * storedValues_}; }

 private:
  float* Row(size_t r) const { return rows_.get() + static_cast<size_t>(blocks_.Width()) * r; }
  float* Kept(float* states, int from, int b, int i) const {
    return states + static_cast<size_t>(blocks_.Width()) * (3 * static_cast<size_t>(b - from) + static_cast<size_t>(i));
  }

  RecursiveGaussian k_;
  const RowBlocks& blocks_;
  int forwardFrom_, backwardFrom_;
  // The rows of the states: the image's first and last row (start_, u_), the backward run's last
  // three rows (running_), and three rows for each block whose states are kept, the newest first.
  // Not cleared, since each row is written before it is read: clearing would touch every page at
  // once, on the caller's thread. On large pages: megabytes of small pages cost a fault each.
  size_t storedValues_;
  LargeBuffer<float> rows_;
  float *start_, *u_, *running_, *forwardStates_, *backwardStates_;
  std::vector<std::array<float*, 3>> newest_;  // each band's view of the running rows
};

}  // namespace mondoray
