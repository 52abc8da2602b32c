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

// Rows of bytes in memory owned elsewhere.
struct BytesIn {
  uint8_t* base;
  int width, height;
  int Width() const { return width; }
  int Height() const { return height; }
  uint8_t* Row(int y) const { return base + static_cast<size_t>(y) * static_cast<size_t>(width); }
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
  // through the level table wherever it is needed. The luma bytes live at the start of the second
  // stage's plane, which nothing writes before the first stage has used them: a fresh
  // image-sized buffer costs a cleared page per page, and the colours make their luma again.
  static const Levels levels;
  const auto level = [&](uint8_t y) { return levels.value[y]; };
  std::optional<FloatPlane> adapted2(std::in_place, pw, ph);
  const BytesIn luma{reinterpret_cast<uint8_t*>(adapted2->Row(0)), pw, ph};
  ParallelRows(
      0, ph, pw,
      [&](int y) {
        uint8_t* l = luma.Row(y);
        std::fill(l, l + kBorder, uint8_t{0});
        if (y >= height) {
          std::fill(l + kBorder, l + pw, uint8_t{0});
          return;
        }
        DepthLumaRow(work.RGBRow(y), l + kBorder, width);
      },
      [&](int y) { progress.Report(y); });
  progress.NextStage();

  // Two stages of local adaptation, at sigma 3 and 1.5, each against its blurred input plus half
  // the input's mean.
  std::optional<FloatPlane> adapted1(std::in_place, pw, ph);
  const auto lumaRows = [&](int first, int count, std::vector<float>& scratch, const float** rows) {
    scratch.resize(static_cast<size_t>(count) * pw);
    for (int r = 0; r < count; ++r) {
      float* row = scratch.data() + static_cast<size_t>(r) * pw;
      const uint8_t* y = luma.Row(first + r);
      for (int x = 0; x < pw; ++x) row[x] = levels.value[y[x]];
      rows[r] = row;
    }
  };
  // Each blurred row part is adapted as it is made: L1 = L * (1 + A) / (L + A).
  Blur(
      ph, lumaRows, *adapted1, 3, [&] { return HalfMean(luma, level); },
      [&](int y, int x1, int x2) { AdaptRow(luma.Row(y) + x1, levels.value, adapted1->Row(y) + x1, x2 - x1); },
      progress);

  const auto same = [](float v) { return v; };
  const auto adapted1Rows = [&](int first, int count, std::vector<float>&, const float** rows) {
    for (int r = 0; r < count; ++r) rows[r] = adapted1->Row(first + r);
  };
  Blur(
      ph, adapted1Rows, *adapted2, 1.5, [&] { return HalfMean(*adapted1, same); },
      [&](int y, int x1, int x2) { AdaptRow(adapted1->Row(y) + x1, adapted2->Row(y) + x1, x2 - x1); }, progress);
  adapted1.reset();

  // Colours rebuilt around the new luma through the gamma 2.2 table and the caller's gamma, and
  // their saturation scaled, in one pass; the saturation stage's reports follow the pass.
  const DepthColours colours(gamma, saturation, levels.value);
  ParallelRows(
      0, ph, pw,
      [&](int y) {
        if (y >= height) return;
        TRGB* px = work.RGBRow(y);
        thread_local std::vector<uint8_t> lumaRow, before;
        lumaRow.resize(static_cast<size_t>(width));
        DepthLumaRow(px, lumaRow.data(), width);
        if (!blendOver) {
          colours.Row(px, lumaRow.data(), adapted2->Row(y) + kBorder, width);
          return;
        }
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(px);
        before.assign(bytes, bytes + 3 * static_cast<size_t>(width));
        colours.Row(px, lumaRow.data(), adapted2->Row(y) + kBorder, width);
        blendOver->Row(reinterpret_cast<uint8_t*>(px), before.data(), 3 * width);
      },
      [&](int y) { progress.Report(y); });
  progress.NextStage();
  adapted2.reset();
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
