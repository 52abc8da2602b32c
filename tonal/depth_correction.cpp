#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include "engine/available_memory.h"
#include "engine/errors.h"
#include "engine/large_buffer.h"
#include "engine/merge.h"
#include "engine/numeric.h"
#include "engine/parallel_rows.h"
#include "tonal/depth_correction_adapt.h"
#include "tonal/depth_correction_colours.h"
#include "tonal/depth_correction_luma.h"
#include "tonal/depth_correction_route.h"
#include "tonal/gaussian_blocks.h"
#include "tonal/plane_sum.h"
#include "tonal/plane.h"
#include "tonal/recursive_gaussian.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

using Extended = long double;

// The black columns at the image's left and rows below it are not stored: the planes carry them as
// zeros and the colour stages skip them.
constexpr int kBorder = kDepthBorder;

// Progress of the eleven stages: each adds its share of 0.09 (a double, slightly below 0.09,
// so a whole stage adds Trunc(0.09 * 100) = 8 to the base).
class StageProgress {
 public:
  StageProgress(Processor& proc, int paddedHeight) : proc_(proc), last_(paddedHeight - 1) {}
  // f = done / (paddedHeight - 1), or done / divisor when given.
  void Report(int done, std::optional<int> divisor = std::nullopt) {
    if (!proc_.HasProgressHandler()) return;
    const Extended f = static_cast<Extended>(done) / divisor.value_or(last_);
    proc_.Progress(base_ + static_cast<int>(Trunc(f * kShare * 100)));
  }
  void NextStage() { base_ += static_cast<int>(Trunc(static_cast<Extended>(kShare) * 100)); }

 private:
  static constexpr double kShare = 0.09;
  Processor& proc_;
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
void LumaPart(const Bitmap& work, int y, int x1, int x2, uint8_t* out) {
  const int height = work.Height();
  if (y >= height) {
    std::fill(out, out + (x2 - x1), uint8_t{0});
    return;
  }
  const int from = std::max(x1, kBorder);
  std::fill(out, out + (from - x1), uint8_t{0});
  if (x2 > from) DepthLumaRow(work.RGBRow(y) + (from - kBorder), out + (from - x1), x2 - from);
}

// The padded luma plane, stored width bytes a row.
struct LumaPlane {
  const uint8_t* bytes;
  int width, height;
  int Width() const { return width; }
  int Height() const { return height; }
  const uint8_t* Row(int y) const { return bytes + static_cast<size_t>(y) * static_cast<size_t>(width); }
};

// The luma levels L = Y * (1/255) as singles; the luma bytes hold Y and are read through these.
struct Levels {
  std::array<float, 256> value;
  Levels() {
    for (int y = 0; y < 256; ++y) value[y] = static_cast<float>(y * (1 / 255.0L));
  }
  float operator()(uint8_t y) const { return value[y]; }
};

// Half the mean, taken over the padded size less one in each direction.
double HalfMeanOf(double sum, int width, int height) {
  return static_cast<double>(0.5L * sum / (int64_t{width - 1} * (height - 1)));
}
template <typename PlaneT, typename ValueOf>
double HalfMean(const PlaneT& plane, ValueOf valueOf) {
  return HalfMeanOf(PlaneSum(plane, valueOf), plane.Width(), plane.Height());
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
  const RecursiveGaussian k = RecursiveGaussianCoefficients(sigma);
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

// Colours rebuilt around the new luma A2 (row y's values from a2, the image's columns only)
// through the gamma 2.2 table and the caller's gamma, and their saturation scaled, in one pass.
// The row's luma bytes are made unless the caller has them.
using ColourRow = std::function<void(int y, const float* a2, const uint8_t* luma)>;

// Two stages of local adaptation, at sigma 3 and 1.5, each against its blurred input plus half the
// input's mean: A1 = L * (1 + B1) / (L + B1) from the luma levels L, A2 from A1 alike.

// Where more pictures follow and get the buffers this one frees, two planes cost no fresh memory:
// one holds the first blur and then A1, the other the luma bytes at its start (which nothing writes
// before the first stage has used them) and then the second blur and A2.
void EnhanceOverPlanes(Bitmap& work, const Levels& levels, const ColourRow& colourRow, StageProgress& progress) {
  const int height = work.Height(), pw = work.Width() + kBorder, ph = height + kBorder;
  FloatPlane adapted2(pw, ph);
  uint8_t* const stored = reinterpret_cast<uint8_t*>(adapted2.Row(0));
  const LumaPlane luma{stored, pw, ph};
  ParallelRows(
      0, ph, pw, [&](int y) { LumaPart(work, y, 0, pw, stored + static_cast<size_t>(y) * pw); },
      [&](int y) { progress.Report(y); });
  progress.NextStage();

  FloatPlane adapted(pw, ph);
  const auto lumaRows = [&](int first, int count, std::vector<float>& scratch, const float** rows) {
    scratch.resize(static_cast<size_t>(count) * pw);
    for (int r = 0; r < count; ++r) {
      float* row = scratch.data() + static_cast<size_t>(r) * pw;
      const uint8_t* y = luma.Row(first + r);
      for (int x = 0; x < pw; ++x) row[x] = levels.value[y[x]];
      rows[r] = row;
    }
  };
  // Each blurred row part is adapted as it is made.
  Blur(
      ph, lumaRows, adapted, 3, [&] { return HalfMean(luma, levels); },
      [&](int y, int x1, int x2) { AdaptRow(luma.Row(y) + x1, levels.value, adapted.Row(y) + x1, x2 - x1); }, progress);
  const auto adaptedRows = [&](int first, int count, std::vector<float>&, const float** rows) {
    for (int r = 0; r < count; ++r) rows[r] = adapted.Row(first + r);
  };
  Blur(
      ph, adaptedRows, adapted2, 1.5, [&] { return HalfMean(adapted, [](float v) { return v; }); },
      [&](int y, int x1, int x2) { AdaptRow(adapted.Row(y) + x1, adapted2.Row(y) + x1, x2 - x1); }, progress);
  ParallelRows(
      0, ph, pw, [&](int y) { if (y < height) colourRow(y, adapted2.Row(y) + kBorder, nullptr); },
      [&](int y) { progress.Report(y); });
  progress.NextStage();
}

// Otherwise the stages run in blocks of rows that stay in the cache, and A1 (4 bytes a pixel beside
// the picture's 3) is kept whole, or where memory is short for the top 7/16 of the blocks only: the
// blocks below are then made again from the image whenever they are needed, from the states of the
// column runs kept at their edges. That costs some arithmetic, and the conversion then needs less
// than twice the picture's own size. The luma is made from the image wherever it is needed.
// Four passes:
//  1. top down: the first blur's row filter and forward run;
//  2. bottom up: its backward run, and A1 where it is kept;
//  3. top down: A1, its sum for the half mean, the second blur's row filter and forward run;
//  4. bottom up: A1, the second blur made again from its forward states and run backward, A2, and
//     the colours of the block's rows.
// The colours change the image bottom up; a block is made again from its own rows only, which
// are then still untouched.
void EnhanceInBlocks(Bitmap& work, const Levels& levels, const ColourRow& colourRow, StageProgress& progress,
                     bool keepWhole) {
  const int height = work.Height(), pw = work.Width() + kBorder, ph = height + kBorder;
  for (int y = 0; y < ph; ++y) progress.Report(y);
  progress.NextStage();

  // As ParallelRows: a thread for every 2^18 pixels at most; a band of columns for each.
  const RowBlocks blocks(pw, ph, 64, static_cast<int>(std::min<int64_t>(WorkerThreads(), int64_t{pw} * ph >> 18)));
  ThreadTeam threads(blocks.Bands());
  const int T = threads.Size();
  // The last block is never kept: pass 2 starts with it and keeps it in the block buffer.
  const int n = blocks.Count(), keptBlocks = keepWhole ? n - 1 : n * 7 / 16;
  std::optional<FloatPlane> kept;
  if (keptBlocks > 0) kept.emplace(pw, blocks.First(keptBlocks));
  const RecursiveGaussian k1 = RecursiveGaussianCoefficients(3), k2 = RecursiveGaussianCoefficients(1.5);
  GaussianColumnBlocks first(k1, blocks, keptBlocks, keptBlocks), second(k2, blocks, 0, n);
  const size_t row = static_cast<size_t>(pw);
  // A block's A1 where it is made again, its second blur, and the luma of the block at hand and of
  // the one before it: one buffer on large pages, each part written before it is read.
  const size_t blockValues = row * static_cast<size_t>(blocks.MaxRows());
  const size_t bufferValues = 2 * blockValues + (blockValues + 1) / 2;
  const LargeBuffer<float> blockBuffers = AllocateLarge<float>(bufferValues);
  float* const made = blockBuffers.get();
  float* const blurred = made + blockValues;
  uint8_t* const lumaBlocks = reinterpret_cast<uint8_t*>(blurred + blockValues);
  std::vector<float*> a1(static_cast<size_t>(blocks.MaxRows())), b2(a1.size());
  const auto lumaRow = [&](int b, int r) {
    return lumaBlocks + row * static_cast<size_t>((b & 1) * blocks.MaxRows() + r);
  };
  for (size_t r = 0; r < b2.size(); ++r) b2[r] = blurred + row * r;
  // Every thread faults its share of the fresh buffers in at once, where their first writes would
  // fault them in a page at a time, the other threads waiting.
  {
    const size_t keptBytes = kept ? sizeof(float) * row * static_cast<size_t>(kept->Height()) : 0;
    const WritableRange fresh[] = {{kept ? kept->Row(0) : nullptr, keptBytes},
                                   first.Storage(),
                                   second.Storage(),
                                   {blockBuffers.get(), sizeof(float) * bufferValues}};
    threads.Run([&](int t) { PopulateShareForWriting(fresh, t, T); });
  }
  // Where block b's first-stage rows live: the kept plane, or the buffer they are made in.
  const auto placeA1 = [&](int b) {
    for (int r = 0; r < blocks.Rows(b); ++r)
      a1[static_cast<size_t>(r)] = b < keptBlocks ? kept->Row(blocks.First(b) + r) : made + row * static_cast<size_t>(r);
  };

  // Block b's rows filtered along the rows into out, from in or else from the luma levels (the luma
  // then made into lumaRow(b, ...)). Thread t takes its share of the groups of eight rows, the top
  // share first (the rows it then finds in its cache), or with next, groups as it comes free.
  const auto filterRows = [&](const RecursiveGaussian& k, int b, int t, std::atomic<int>* next, float* const* in,
                              float* const* out) {
    thread_local std::vector<float> levelRows;
    const int groups = (blocks.Rows(b) + 7) / 8;
    int g = next ? next->fetch_add(1) : groups * t / T;
    const int end = next ? groups : groups * (t + 1) / T;
    for (; g < end; g = next ? next->fetch_add(1) : g + 1) {
      const float* rows[8];
      const int count = std::min(8, blocks.Rows(b) - 8 * g);
      levelRows.resize(8 * row);
      for (int r = 0; r < count; ++r) {
        if (in) {
          rows[r] = in[8 * g + r];
          continue;
        }
        float* levelRow = levelRows.data() + row * static_cast<size_t>(r);
        uint8_t* y = lumaRow(b, 8 * g + r);
        LumaPart(work, blocks.First(b) + 8 * g + r, 0, pw, y);
        for (int x = 0; x < pw; ++x) levelRow[x] = levels.value[y[x]];
        rows[r] = levelRow;
      }
      GaussianRows(k, rows, out + 8 * g, count, pw);
    }
  };
  // A1 := the first stage of the blurred rows in band t, from lumaRow(b, ...) or else from the image.
  const auto adaptBand = [&](int b, int t, float* const* rows, bool haveLuma) {
    thread_local std::vector<uint8_t> bytes;
    const int x1 = blocks.BandStart(t), x2 = blocks.BandEnd(t);
    bytes.resize(static_cast<size_t>(x2 - x1));
    for (int r = 0; r < blocks.Rows(b); ++r) {
      const uint8_t* y = lumaRow(b, r) + x1;
      if (!haveLuma) {
        LumaPart(work, blocks.First(b) + r, x1, x2, bytes.data());
        y = bytes.data();
      }
      AdaptRow(y, levels.value, rows[r] + x1, x2 - x1);
    }
  };
  // The luma levels, in row order for their half mean.
  RunningPlaneSum lumaSum(pw);
  const auto sumLuma = [&](int b) {
    for (int r = 0; r < blocks.Rows(b); ++r) lumaSum.AddRow(lumaRow(b, r), levels);
  };

  // Pass 1. The first thread sums the luma of the block before, then joins the row filter.
  StageRun pass1(progress, 2, ph);
  for (int b = 0; b + 1 < n; ++b) {  // pass 2 starts with the last block
    placeA1(b);
    const float* above[3];
    const bool haveAbove = b > 0 && b <= keptBlocks;
    for (int i = 0; i < 3 && haveAbove; ++i) above[i] = kept->Row(blocks.First(b) - 1 - i);
    std::atomic<int> next = 0;
    threads.Run([&](int t) {
      if (t == 0 && b > 0) sumLuma(b - 1);
      filterRows(k1, b, t, &next, nullptr, a1.data());
    });
    threads.Run([&](int t) { first.Forward(b, t, a1.data(), haveAbove ? above : nullptr, true); });
    pass1.Advance(blocks.First(b + 1), ph);
  }
  if (n > 1) sumLuma(n - 2);
  pass1.Advance(ph, ph);

  // Pass 2. The last block it makes in the block buffer is the first one pass 3 or 4 needs there:
  // it is adapted at once and left in place.
  double add1 = 0;
  int madeHolds = -1;  // the block whose A1 the block buffer holds
  StageRun pass2(progress, 2, ph);
  for (int b = n - 1; b >= 0; --b) {
    placeA1(b);
    if (b >= keptBlocks) {
      threads.Run([&](int t) { filterRows(k1, b, t, nullptr, nullptr, a1.data()); });
      if (b == n - 1) {
        sumLuma(b);
        add1 = HalfMeanOf(lumaSum.Sum(), pw, ph);
      }
      threads.Run([&](int t) {
        first.Forward(b, t, a1.data(), nullptr, false);
        first.Backward(b, t, a1.data(), add1, false, true);
        if (b == keptBlocks) adaptBand(b, t, a1.data(), true);
      });
      if (b == keptBlocks) madeHolds = b;
    } else {
      threads.Run([&](int t) {
        first.Backward(b, t, a1.data(), add1, false, false);
        adaptBand(b, t, a1.data(), false);
      });
    }
    pass2.Advance(ph - blocks.First(b), ph);
  }

  // A1 of a block below the kept ones, made again unless the block buffer still holds it (with its
  // luma in lumaRow).
  const auto makeA1 = [&](int b) {
    if (madeHolds == b) return;
    madeHolds = b;
    threads.Run([&](int t) { filterRows(k1, b, t, nullptr, nullptr, a1.data()); });
    threads.Run([&](int t) {
      first.Forward(b, t, a1.data(), nullptr, false);
      first.Backward(b, t, a1.data(), add1, true, false);
      adaptBand(b, t, a1.data(), true);
    });
  };

  // Pass 3. The first thread sums A1, in row order, then joins the row filter.
  RunningPlaneSum a1Sum(pw);
  const auto sumA1 = [&](int b) {
    for (int r = 0; r < blocks.Rows(b); ++r) a1Sum.AddRow(a1[static_cast<size_t>(r)], [](float v) { return v; });
  };
  StageRun pass3(progress, 2, ph);
  for (int b = 0; b + 1 < n; ++b) {  // pass 4 starts with the last block
    placeA1(b);
    if (b >= keptBlocks) makeA1(b);
    std::atomic<int> next = 0;
    threads.Run([&](int t) {
      if (t == 0) sumA1(b);
      filterRows(k2, b, t, &next, a1.data(), b2.data());
    });
    threads.Run([&](int t) { second.Forward(b, t, b2.data(), nullptr, true); });
    pass3.Advance(blocks.First(b + 1), ph);
  }
  pass3.Advance(ph, ph);

  // Pass 4.
  double add2 = 0;
  StageRun pass4(progress, 3, ph);
  for (int b = n - 1; b >= 0; --b) {
    placeA1(b);
    if (b >= keptBlocks) makeA1(b);
    if (b == n - 1) {
      sumA1(b);
      add2 = HalfMeanOf(a1Sum.Sum(), pw, ph);
    }
    threads.Run([&](int t) { filterRows(k2, b, t, nullptr, a1.data(), b2.data()); });
    threads.Run([&](int t) {
      const int x1 = blocks.BandStart(t), x2 = blocks.BandEnd(t);
      second.Forward(b, t, b2.data(), nullptr, false);
      second.Backward(b, t, b2.data(), add2, false, false);
      for (int r = 0; r < blocks.Rows(b); ++r) AdaptRow(a1[static_cast<size_t>(r)] + x1, b2[static_cast<size_t>(r)] + x1, x2 - x1);
    });
    threads.Run([&](int t) {
      const int from = blocks.First(b), rows = std::max(0, std::min(from + blocks.Rows(b), height) - from);
      for (int y = from + rows * t / T; y < from + rows * (t + 1) / T; ++y)
        colourRow(y, b2[static_cast<size_t>(y - from)] + kBorder, b >= keptBlocks ? lumaRow(b, y - from) + kBorder : nullptr);
    });
    pass4.Advance(ph - blocks.First(b), ph);
  }
}

// With blendOver, each pixel's result is blended over its value before the operation as soon as
// it is made.
void Enhance(Processor& proc, double gamma, int saturation, const OpacityBlend* blendOver) {
  if (!(gamma > 0)) throw Error("the depth correction needs a gamma above 0");
  char caption[64];
  std::snprintf(caption, sizeof caption, "DepthCorrection %.2f, %d", gamma, saturation);
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24}), caption);
  if (!frame) return;
  Bitmap& work = *frame->work;
  const int width = work.Width(), height = work.Height();
  const int ph = height + kBorder;
  StageProgress progress(proc, ph);

  // Luma Y = Trunc(0.299 R + 0.587 G + 0.114 B), zero in the border; L = Y / 255 is read from it
  // through the level table.
  static const Levels levels;
  const DepthColours colours(gamma, saturation, levels.value);
  const auto colourRow = [&](int y, const float* a2, const uint8_t* luma) {
    Rgb* px = work.RGBRow(y);
    thread_local std::vector<uint8_t> lumaRow, before;
    if (!luma) {
      lumaRow.resize(static_cast<size_t>(width));
      DepthLumaRow(px, lumaRow.data(), width);
      luma = lumaRow.data();
    }
    if (!blendOver) {
      colours.Row(px, luma, a2, width);
      return;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(px);
    before.assign(bytes, bytes + 3 * static_cast<size_t>(width));
    colours.Row(px, luma, a2, width);
    blendOver->Row(reinterpret_cast<uint8_t*>(px), before.data(), 3 * width);
  };
  switch (ChooseDepthRoute(width, height, RepeatedWorkExpected(), AvailableMemory())) {
    case DepthRoute::TwoPlanes: EnhanceOverPlanes(work, levels, colourRow, progress); break;
    case DepthRoute::WholeFirstStage: EnhanceInBlocks(work, levels, colourRow, progress, true); break;
    case DepthRoute::Blocks: EnhanceInBlocks(work, levels, colourRow, progress, false); break;
  }
  for (int y = 0; y < ph; ++y) progress.Report(y, ph);

  // The result replaces the work buffer whole, so an alpha channel does not survive.
  work.RemoveAlphaChannel();
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace

void DepthCorrection(Processor& proc, double gamma, int saturation) { Enhance(proc, gamma, saturation, nullptr); }

void DepthCorrectionBlended(Processor& proc, double gamma, int saturation, int opacityPercent) {
  const OpacityBlend blend(opacityPercent);
  Enhance(proc, gamma, saturation, &blend);
  MergeDoneInLastStage(proc, opacityPercent);
}

}  // namespace mondoray
