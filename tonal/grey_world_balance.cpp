#include <array>
#include <cstdint>
#include <vector>

#include "engine/byte_tables.h"
#include "engine/merge.h"
#include "engine/numeric.h"
#include "engine/parallel_rows.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

// With blendOver, each table entry is blended over the value it replaces, so one pass gives the
// balanced image merged over the image as it was.
void GrayWorld(Processor& proc, const OpacityBlend* blendOver) {
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24}), "GreyWorldBalance");
  if (!frame) return;
  Bitmap& work = *frame->work;
  const int width = work.Width(), height = work.Height();

  // Means over the values above 0, channels in storage order (blue, green, red). Whole-number
  // sums stay exact in a double far beyond any image size, so per-row partial sums add up to
  // the same value in any order.
  struct Sums {
    std::array<int64_t, 3> sum{};
    std::array<int64_t, 3> count{};
  };
  std::vector<Sums> rows(static_cast<size_t>(height));
  ParallelRows(
      0, height, width,
      [&](int y) {
        // In runs of 48 values (16 pixels), so that each lane keeps to one channel and the loop
        // runs on vector registers; a lane's row total stays far below 2^32.
        constexpr int kLanes = 48;
        const uint8_t* v = work.GetScanLine(y);
        const int n = 3 * width;
        uint32_t sum[kLanes] = {}, count[kLanes] = {};
        int i = 0;
        for (; i + kLanes <= n; i += kLanes)
          for (int j = 0; j < kLanes; ++j) {
            sum[j] += v[i + j];
            count[j] += v[i + j] != 0;
          }
        for (int j = 0; i + j < n; ++j) {
          sum[j] += v[i + j];
          count[j] += v[i + j] != 0;
        }
        Sums& s = rows[static_cast<size_t>(y)];
        for (int j = 0; j < kLanes; ++j) {
          s.sum[j % 3] += sum[j];
          s.count[j % 3] += count[j];
        }
      },
      [](int) {});
  Sums total;
  for (const Sums& s : rows)
    for (int c = 0; c < 3; ++c) {
      total.sum[c] += s.sum[c];
      total.count[c] += s.count[c];
    }
  rows = {};

  // A channel without any value above 0 has no mean; it is all black and keeps coefficient 1.
  std::array<double, 3> mean{};
  double ref = 0;
  for (int c = 0; c < 3; ++c) {
    if (total.count[c] == 0) continue;
    mean[c] = static_cast<double>(static_cast<long double>(static_cast<double>(total.sum[c])) / total.count[c]);
    if (ref < mean[c]) ref = mean[c];
  }
  std::array<std::array<uint8_t, 256>, 3> table;
  for (int c = 0; c < 3; ++c) {
    const double coef = total.count[c] == 0 ? 1.0 : static_cast<double>(static_cast<long double>(ref) / mean[c]);
    for (int i = 0; i < 256; ++i) table[c][i] = ClampByte(Trunc(i * static_cast<long double>(coef)));
    if (blendOver)
      for (int i = 0; i < 256; ++i) table[c][i] = (*blendOver)(table[c][i], static_cast<uint8_t>(i));
  }

  const double step = static_cast<double>(100.0L / height);
  ParallelRows(
      0, height, width,
      [&](int y) {
        MapChannels(work.GetScanLine(y), static_cast<size_t>(width), table[0], table[1], table[2]);
      },
      [&](int y) {
        if (proc.HasProgressHandler()) proc.Progress(static_cast<int>(Trunc(y * static_cast<long double>(step))));
      });
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace

void GreyWorldBalance(Processor& proc) { GrayWorld(proc, nullptr); }

void GreyWorldBalanceBlended(Processor& proc, int opacityPercent) {
  const OpacityBlend blend(opacityPercent);
  GrayWorld(proc, &blend);
  MergeDoneInLastStage(proc, opacityPercent);
}

}  // namespace mondoray
