#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "engine/errors.h"
#include "engine/merge.h"
#include "engine/numeric.h"
#include "engine/parallel_rows.h"
#include "tonal/depth_adapt.h"
#include "tonal/depth_colours.h"
#include "tonal/depth_luma.h"
#include "tonal/plane_sum.h"
#include "tonal/plane.h"
#include "tonal/recursive_gaussian.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

using LD = long double;

// The image is processed with 8 black columns at its left and 8 black rows below it. They are
// not stored: the planes carry them as zeros and the colour stages skip them.
constexpr int kBorder = 8;

// Progress of the eleven stages: each adds its share of 0.09 (a double, slightly below 0.09,
// so a whole stage adds Trunc(0.09 * 100) = 8 to the base).
class StageProgress {
 public:
  StageProgress(TImageProc& proc, int paddedHeight) : proc_(proc), last_(paddedHeight - 1) {}
  // f = done / (paddedHeight - 1), or done / divisor when given.
  void Report(int done, std::optional<int> divisor = std::nullopt) {
    if (!proc_.HasProgressHandler()) return;
    const LD f = static_cast<LD>(done) / divisor.value_or(last_);
    proc_.Progress(base_ + static_cast<int>(Trunc(f * kShare * 100)));
  }
  void NextStage() { base_ += static_cast<int>(Trunc(static_cast<LD>(kShare) * 100)); }

 private:
  static constexpr double kShare = 0.09;
  TImageProc& proc_;
  int last_;
  int base_ = 0;
};

// The reports of several stages in a row, one per padded row each, handed out in their order as a
// pass that does the work of all of them together advances.
class StageRun {
 public:
  StageRun(StageProgress& progress, int stages, int rows) : progress_(progress), rows_(rows), total_(int64_t{stages} * rows) {}
  void Advance(int64_t done, int64_t of) {
    for (const int64_t upto = total_ * done / of; emitted_ < upto; ++emitted_) {
      const int y = static_cast<int>(emitted_ % rows_);
      if (y == 0 && emitted_ > 0) progress_.NextStage();
      progress_.Report(y);
    }
    if (done == of) progress_.NextStage();
  }

 private:
  StageProgress& progress_;
  int rows_;
  int64_t total_, emitted_ = 0;
};

// The luma bytes of the padded columns x1..x2-1 of padded row y: zero in the border.
void LumaPart(const TIEBitmap& work, int y, int x1, int x2, uint8_t* out) {
  const int height = work.Height();
  if (y >= height) {
    std::fill(out, out + (x2 - x1), uint8_t{0});
    return;
  }
  const int from = std::max(x1, kBorder);
  std::fill(out, out + (from - x1), uint8_t{0});
  if (x2 > from) DepthLumaRow(work.RGBRow(y) + (from - kBorder), out + (from - x1), x2 - from);
}

// The padded luma plane: stored (width bytes a row), or else made row by row from the image as it
// is read.
struct LumaRows {
  const TIEBitmap& work;
  const uint8_t* stored;
  int width, height;
  mutable std::vector<uint8_t> row;
  int Width() const { return width; }
  int Height() const { return height; }
  const uint8_t* Part(int y, int x1, int x2, std::vector<uint8_t>& scratch) const {
    if (stored) return stored + static_cast<size_t>(y) * static_cast<size_t>(width) + x1;
    scratch.resize(static_cast<size_t>(x2 - x1));
    LumaPart(work, y, x1, x2, scratch.data());
    return scratch.data();
  }
  const uint8_t* Row(int y) const { return Part(y, 0, width, row); }
};

// The luma levels L = Y * (1/255) as singles; the luma plane holds Y and is read through these.
struct Levels {
  std::array<float, 256> value;
  Levels() {
    for (int y = 0; y < 256; ++y) value[y] = static_cast<float>(y * (1 / 255.0L));
  }
};

// Half the mean, taken over the padded size less one in each direction.
template <typename PlaneT, typename ValueOf>
double HalfMean(const PlaneT& plane, ValueOf valueOf) {
  const int64_t n = int64_t{plane.Width() - 1} * (plane.Height() - 1);
  return static_cast<double>(0.5L * PlaneSum(plane, valueOf) / n);
}

// Blurs the rows that sourceRows(first, count, scratch) hands out (as singles) into dest at
// sigma: rows, then columns (which add the half mean h to every value). finish(y, x1, x2) takes
// each part of a row as soon as its values are final, then the stage that runs it reports.
// The half mean is a sum in row order, one value after the other; it is formed beside the row
// pass, which shares out its rows as threads come free.
using SourceRows = std::function<void(int first, int count, std::vector<float>& scratch, const float** rows)>;
using FinishRow = std::function<void(int y, int x1, int x2)>;
void Blur(int height, const SourceRows& sourceRows, FloatPlane& dest, double sigma, const std::function<double()>& halfMean,
          const FinishRow& finish, StageProgress& progress) {
  std::future<double> h = std::async(WorkerThreads() > 1 ? std::launch::async : std::launch::deferred, halfMean);
  const TRecursiveGaussian k = RecursiveGaussianCoefficients(sigma);
  const int width = dest.Width();
  constexpr int kRowsTogether = 8;
  ParallelRows(
      0, (height + kRowsTogether - 1) / kRowsTogether, int64_t{width} * kRowsTogether,
      [&](int group) {
        const float* in[kRowsTogether];
        float* out[kRowsTogether];
        std::vector<float> scratch;
        const int first = group * kRowsTogether, rows = std::min(kRowsTogether, height - first);
        sourceRows(first, rows, scratch, in);
        for (int r = 0; r < rows; ++r) out[r] = dest.Row(first + r);
        GaussianRows(k, in, out, rows, width);
      },
      [&](int group) {
        for (int y = group * kRowsTogether; y < std::min(height, (group + 1) * kRowsTogether); ++y) progress.Report(y);
      });
  progress.NextStage();
  const double add = h.get();
  // Steps 0..height-1 are the forward rows top down, then the backward rows bottom up.
  ParallelBands(
      width, 2 * height, width,
      [&](int x1, int x2, const BandStepDone& stepDone) {
        GaussianColumns(k, dest, add, x1, x2, stepDone, [&](int y) { finish(y, x1, x2); });
      },
      [&](int step) {
        progress.Report(step < height ? step : step - height);
        if (step == height - 1) progress.NextStage();
      });
  progress.NextStage();
  for (int y = 0; y < height; ++y) progress.Report(y);
  progress.NextStage();
}

// With blendOver, each pixel's result is blended over its value before the operation as soon as
// it is made.
void Enhance(TImageProc& proc, double gamma, int saturation, const TOpacityBlend* blendOver) {
  if (!(gamma > 0)) throw Error("the depth correction needs a gamma above 0");
  char caption[64];
  std::snprintf(caption, sizeof caption, "AutoImageEnhance3 %.2f, %d", gamma, saturation);
  auto frame = proc.BeginImageProcessing(FormatSet({ie24RGB}), caption);
  if (!frame) return;
  TIEBitmap& work = *frame->work;
  const int width = work.Width(), height = work.Height();
  const int pw = width + kBorder, ph = height + kBorder;
  StageProgress progress(proc, ph);

  // Luma Y = Trunc(0.299 R + 0.587 G + 0.114 B), zero in the border; L = Y / 255 is read from it
  // through the level table. Where more pictures follow, the second stage's plane is taken now and
  // the luma bytes live at its start, which nothing writes before the first stage has used them.
  // Otherwise the luma is made again from the image wherever it is needed: cheaper than fresh
  // image-sized memory, whose pages cost more than the arithmetic.
  static const Levels levels;
  const auto level = [&](uint8_t y) { return levels.value[y]; };
  std::optional<FloatPlane> adapted2;
  if (RepeatedWorkExpected()) adapted2.emplace(pw, ph);
  uint8_t* const stored = adapted2 ? reinterpret_cast<uint8_t*>(adapted2->Row(0)) : nullptr;
  const LumaRows luma{work, stored, pw, ph, {}};
  if (stored) {
    ParallelRows(
        0, ph, pw, [&](int y) { LumaPart(work, y, 0, pw, stored + static_cast<size_t>(y) * pw); },
        [&](int y) { progress.Report(y); });
  } else {
    for (int y = 0; y < ph; ++y) progress.Report(y);
  }
  progress.NextStage();

  // Two stages of local adaptation, at sigma 3 and 1.5, each against its blurred input plus half
  // the input's mean. One plane holds the first stage's blur and then its result A1.
  FloatPlane adapted(pw, ph);
  const auto lumaRows = [&](int first, int count, std::vector<float>& scratch, const float** rows) {
    thread_local std::vector<uint8_t> bytes;
    scratch.resize(static_cast<size_t>(count) * pw);
    for (int r = 0; r < count; ++r) {
      float* row = scratch.data() + static_cast<size_t>(r) * pw;
      const uint8_t* y = luma.Part(first + r, 0, pw, bytes);
      for (int x = 0; x < pw; ++x) row[x] = levels.value[y[x]];
      rows[r] = row;
    }
  };
  // Each blurred row part is adapted as it is made: L1 = L * (1 + A) / (L + A).
  Blur(
      ph, lumaRows, adapted, 3, [&] { return HalfMean(LumaRows{work, stored, pw, ph, {}}, level); },
      [&](int y, int x1, int x2) {
        thread_local std::vector<uint8_t> bytes;
        AdaptRow(luma.Part(y, x1, x2, bytes), levels.value, adapted.Row(y) + x1, x2 - x1);
      },
      progress);

  // Colours rebuilt around the new luma through the gamma 2.2 table and the caller's gamma, and
  // their saturation scaled, in one pass.
  const DepthColours colours(gamma, saturation, levels.value);
  const auto colourRow = [&](int y, const float* a2) {
    TRGB* px = work.RGBRow(y);
    thread_local std::vector<uint8_t> lumaRow, before;
    lumaRow.resize(static_cast<size_t>(width));
    DepthLumaRow(px, lumaRow.data(), width);
    if (!blendOver) {
      colours.Row(px, lumaRow.data(), a2, width);
      return;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(px);
    before.assign(bytes, bytes + 3 * static_cast<size_t>(width));
    colours.Row(px, lumaRow.data(), a2, width);
    blendOver->Row(reinterpret_cast<uint8_t*>(px), before.data(), 3 * width);
  };
  if (adapted2) {
    // More pictures of this kind follow and get the buffers this one frees: a second plane then
    // costs no fresh memory, and it saves making the second blur's rows twice.
    const auto adaptedRows = [&](int first, int count, std::vector<float>&, const float** rows) {
      for (int r = 0; r < count; ++r) rows[r] = adapted.Row(first + r);
    };
    Blur(
        ph, adaptedRows, *adapted2, 1.5, [&] { return HalfMean(adapted, [](float v) { return v; }); },
        [&](int y, int x1, int x2) { AdaptRow(adapted.Row(y) + x1, adapted2->Row(y) + x1, x2 - x1); }, progress);
    ParallelRows(
        0, ph, pw, [&](int y) { if (y < height) colourRow(y, adapted2->Row(y) + kBorder); },
        [&](int y) { progress.Report(y); });
    progress.NextStage();
  } else {
    // The second stage and the colours in blocks of rows, top down and then bottom up, so that its
    // blur needs no plane of its own: the top-down pass keeps only the state of the column runs at
    // each block's start; the bottom-up pass makes each block's rows and forward run again from it,
    // runs the backward run through the block, adapts A2 = A1 * (1 + A) / (A1 + A) and rebuilds the
    // colours of its rows while they are at hand. The blocks stay in the cache.
    const TRecursiveGaussian k2 = RecursiveGaussianCoefficients(1.5);
    // As ParallelRows: a thread for every 2^18 pixels at most, and bands at least 16 columns wide.
    ThreadTeam threads(std::clamp(static_cast<int>(std::min<int64_t>(WorkerThreads(), int64_t{pw} * ph >> 18)), 1,
                                  std::max(1, pw / 16)));
    const int T = threads.Size();
    std::vector<int> edges(static_cast<size_t>(T) + 1);  // the bands of columns, whole multiples of 16
    for (int t = 0; t < T; ++t) edges[static_cast<size_t>(t)] = static_cast<int>(int64_t{pw} * t / T) / 16 * 16;
    edges[static_cast<size_t>(T)] = pw;
    constexpr int kBlock = 64;
    std::vector<int> starts;  // block b holds rows starts[b] .. starts[b + 1] - 1, at least 3
    for (int y = 0; y < ph; y += kBlock) starts.push_back(y);
    if (ph - starts.back() < 3 && starts.size() > 1) starts.pop_back();
    starts.push_back(ph);
    const int blocks = static_cast<int>(starts.size()) - 1;
    const size_t row = static_cast<size_t>(pw);
    std::vector<float> block(row * (kBlock + 2));
    // The forward run's last three rows before each block, the newest first.
    std::vector<float> states(row * 3 * static_cast<size_t>(blocks));
    const auto state = [&](int b, int i) { return states.data() + row * (3 * static_cast<size_t>(b) + i); };
    const auto blockRow = [&](int r) { return block.data() + row * static_cast<size_t>(r); };

    // The rows of block b blurred along the rows into the block buffer.
    const auto rowPass = [&](int b, int t) {
      const int first = starts[b], count = starts[b + 1] - first;
      const int groups = (count + 7) / 8;
      for (int g = groups * t / T; g < groups * (t + 1) / T; ++g) {
        const float* in[8];
        float* out[8];
        const int rows = std::min(8, count - 8 * g);
        for (int r = 0; r < rows; ++r) {
          in[r] = adapted.Row(first + 8 * g + r);
          out[r] = blockRow(8 * g + r);
        }
        GaussianRows(k2, in, out, rows, pw);
      }
    };
    // The forward run through block b in the columns of band t.
    const auto forward = [&](int b, int t) {
      const int x1 = edges[static_cast<size_t>(t)], x2 = edges[static_cast<size_t>(t) + 1];
      const int count = starts[b + 1] - starts[b];
      if (b == 0) GaussianColumnStart(k2, blockRow(0) + x1, state(0, 0) + x1, x2 - x1);
      const float* start = state(0, 0) + x1;
      const float* w1 = b == 0 ? start : state(b, 0) + x1;
      const float* w2 = b == 0 ? start : state(b, 1) + x1;
      const float* w3 = b == 0 ? start : state(b, 2) + x1;
      float* rows[kBlock + 2];
      for (int r = 0; r < count; ++r) rows[r] = blockRow(r) + x1;
      GaussianColumnsForward(k2, rows, count, w1, w2, w3, x2 - x1);
    };

    // Top down: the forward run's state at every block's start. The half mean of A1 is formed beside.
    std::future<double> h2 = std::async(T > 1 ? std::launch::async : std::launch::deferred,
                                        [&] { return HalfMean(adapted, [](float v) { return v; }); });
    StageRun topDown(progress, 2, ph);
    for (int b = 0; b + 1 < blocks; ++b) {
      threads.Run([&](int t) { rowPass(b, t); });
      threads.Run([&](int t) {
        forward(b, t);
        const int x1 = edges[static_cast<size_t>(t)], x2 = edges[static_cast<size_t>(t) + 1];
        const int count = starts[b + 1] - starts[b];
        for (int i = 0; i < 3; ++i) std::copy(blockRow(count - 1 - i) + x1, blockRow(count - 1 - i) + x2, state(b + 1, i) + x1);
      });
      topDown.Advance(starts[b + 1], ph);
    }
    topDown.Advance(ph, ph);

    // Bottom up.
    const double add = h2.get();
    std::vector<float> backward(row * 4);  // the backward run's last three rows, and u
    float* const u = backward.data() + 3 * row;
    std::vector<std::array<float*, 3>> newest(static_cast<size_t>(T));
    for (int t = 0; t < T; ++t)
      for (int i = 0; i < 3; ++i) newest[static_cast<size_t>(t)][static_cast<size_t>(i)] = backward.data() + row * i + edges[static_cast<size_t>(t)];
    StageRun bottomUp(progress, 3, ph);
    for (int b = blocks - 1; b >= 0; --b) {
      const int first = starts[b], count = starts[b + 1] - first;
      threads.Run([&](int t) { rowPass(b, t); });
      threads.Run([&](int t) {
        const int x1 = edges[static_cast<size_t>(t)], x2 = edges[static_cast<size_t>(t) + 1];
        const bool last = b == blocks - 1;
        if (last) GaussianColumnEnd(k2, blockRow(count - 1) + x1, u + x1, x2 - x1);
        forward(b, t);
        float* rows[kBlock + 2];
        for (int r = 0; r < count; ++r) rows[r] = blockRow(r) + x1;
        float** y = newest[static_cast<size_t>(t)].data();
        int backwardRows = count;
        if (last) {
          GaussianColumnsBoundary(k2, u + x1, rows[count - 1], rows[count - 2], rows[count - 3], y, add, x2 - x1);
          --backwardRows;
        }
        GaussianColumnsBackward(k2, rows, backwardRows, y, add, x2 - x1);
        for (int r = count - 1; r >= 0; --r) AdaptRow(adapted.Row(first + r) + x1, rows[r], x2 - x1);
      });
      threads.Run([&](int t) {
        const int n = std::max(0, std::min(starts[b + 1], height) - first);
        for (int y = first + n * t / T; y < first + n * (t + 1) / T; ++y) colourRow(y, blockRow(y - first) + kBorder);
      });
      bottomUp.Advance(ph - first, ph);
    }
  }
  for (int y = 0; y < ph; ++y) progress.Report(y, ph);

  // The result replaces the work buffer whole, so an alpha channel does not survive.
  work.RemoveAlphaChannel();
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace

void AutoImageEnhance3(TImageProc& proc, double gamma, int saturation) { Enhance(proc, gamma, saturation, nullptr); }

void AutoImageEnhance3Blended(TImageProc& proc, double gamma, int saturation, int opacityPercent) {
  const TOpacityBlend blend(opacityPercent);
  Enhance(proc, gamma, saturation, &blend);
  MergeDoneInLastStage(proc, opacityPercent);
}

}  // namespace mondoray
