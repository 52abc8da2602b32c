// Separable two-pass resampler with integer weights: a horizontal pass from the source into an
// intermediate of target width x source height, then a vertical pass into the target. The
// horizontal pass of 24-bit images is split into bands of rows, one per worker; each worker
// writes only its own rows of the intermediate, so the result does not depend on the split.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/errors.h"
#include "engine/large_buffer.h"
#include "engine/numeric.h"
#include "engine/sample_access.h"
#include "geometry/resample_kernels.h"
#include "geometry/resamplers.h"

namespace mondoray {

namespace {

// How a weighted sum becomes a sample: divided by the weight sum (or by 256 when the 24-bit
// horizontal pass meets a zero sum) and clamped; or, for a zero sum elsewhere, the sum taken as
// unsigned 32-bit and shifted right by 8.
struct Divisor {
  int32_t value = 0;
  double inverse = 0;
  bool shift = false;
};

Divisor MakeDivisor(int32_t weightSum, bool zeroDividesBy256) {
  Divisor d;
  if (weightSum == 0 && !zeroDividesBy256) {
    d.shift = true;
    return d;
  }
  d.value = weightSum == 0 ? 256 : weightSum;
  d.inverse = 1.0 / d.value;
  return d;
}

template <int Max, typename Acc>
int Finish(Acc sum, const Divisor& d) {
  if (d.shift) {
    const uint32_t v = static_cast<uint32_t>(sum) >> 8;
    return v > static_cast<uint32_t>(Max) ? Max : static_cast<int>(v);
  }
  int64_t q;
  if (d.value > 0) {
    // Trunc(sum / d) without a division: for sum >= 0 the double product below stays within
    // 0.5 / d of (sum + 0.5) / d, whose fraction is at least that far from a whole number.
    // Negative sums give a result <= 0 both ways and clamp to 0.
    q = static_cast<int64_t>((static_cast<double>(sum) + 0.5) * d.inverse);
  } else {
    q = static_cast<int64_t>(sum) / d.value;
  }
  return q < 0 ? 0 : (q > Max ? Max : static_cast<int>(q));
}

template <typename Sample, int Channels, typename Acc, int Max>
  requires(Channels == 1 || (Channels == 3 && sizeof(Sample) == 1))
struct KernelPasses {
  const TIEBitmap& source;
  const ContributorTable& columns;
  const std::vector<Divisor>& columnDivisors;
  Sample* intermediate;
  size_t stride;  // samples per intermediate row

  // Rows y0 .. y1 - 1 of the source into the same rows of the intermediate; afterRow(r) follows
  // the band's row r (0-based within the band).
  template <typename AfterRow>
  void Horizontal(int y0, int y1, AfterRow afterRow) const {
    const int tw = static_cast<int>(columns.begin.size()) - 1;
    const int* index = columns.index.data();
    const int32_t* weight = columns.weight.data();
    for (int y = y0; y < y1; ++y) {
      const uint8_t* in = source.GetScanLine(y);
      Sample* out = intermediate + static_cast<size_t>(y) * stride;
      for (int i = 0; i < tw; ++i) {
        const int first = columns.begin[static_cast<size_t>(i)], last = columns.begin[static_cast<size_t>(i) + 1];
        const Divisor& d = columnDivisors[static_cast<size_t>(i)];
        Sample* px = out + static_cast<size_t>(i) * Channels;
        if constexpr (Channels == 3) {
          Acc s0 = 0, s1 = 0, s2 = 0;
          for (int k = first; k < last; ++k) {
            const Sample* p = reinterpret_cast<const Sample*>(in) + static_cast<size_t>(index[k]) * 3;
            const Acc w = weight[k];
            s0 += w * p[0];
            s1 += w * p[1];
            s2 += w * p[2];
          }
          px[0] = static_cast<Sample>(Finish<Max>(s0, d));
          px[1] = static_cast<Sample>(Finish<Max>(s1, d));
          px[2] = static_cast<Sample>(Finish<Max>(s2, d));
        } else {
          Acc s0 = 0;
          for (int k = first; k < last; ++k) s0 += weight[k] * static_cast<Acc>(LoadSample<Sample>(in, static_cast<size_t>(index[k])));
          px[0] = static_cast<Sample>(Finish<Max>(s0, d));
        }
      }
      afterRow(y - y0);
    }
  }
};

// The intermediate's rows into the target; afterRow(i) follows target row i.
template <typename Sample, typename Acc, int Max, typename AfterRow>
void VerticalPass(const Sample* intermediate, size_t stride, TIEBitmap& target, const ContributorTable& rows,
                  AfterRow afterRow) {
  const int th = target.Height();
  std::vector<Acc> sum(stride);
  for (int y = 0; y < th; ++y) {
    std::fill(sum.begin(), sum.end(), Acc{0});
    const int first = rows.begin[static_cast<size_t>(y)], last = rows.begin[static_cast<size_t>(y) + 1];
    for (int k = first; k < last; ++k) {
      const Sample* in = intermediate + static_cast<size_t>(rows.index[static_cast<size_t>(k)]) * stride;
      const Acc w = rows.weight[static_cast<size_t>(k)];
      Acc* s = sum.data();
      for (size_t x = 0; x < stride; ++x) s[x] += w * static_cast<Acc>(in[x]);
    }
    const Divisor d = MakeDivisor(rows.WeightSum(y), false);
    uint8_t* out = target.GetScanLine(y);
    for (size_t x = 0; x < stride; ++x) StoreSample<Sample>(out, x, static_cast<Sample>(Finish<Max>(sum[x], d)));
    afterRow(y);
  }
}

template <typename Sample, int Channels, typename Acc, int Max>
void Run(const TIEBitmap& source, TIEBitmap& target, const ResampleKernel& kernel, bool zeroDividesBy256,
         const ResampleProgress& progress, int workers) {
  const int sw = source.Width(), sh = source.Height();
  const int tw = target.Width(), th = target.Height();
  const size_t stride = static_cast<size_t>(tw) * Channels;
  const LargeBuffer<Sample> intermediate = AllocateLarge<Sample>(stride * static_cast<size_t>(sh));

  int reported = -1;
  auto report = [&](int64_t percent) {
    if (progress && percent != reported) {
      reported = static_cast<int>(percent);
      progress(reported);
    }
  };
  const long double denominator = sh + th + 0.5L;

  {
    const ContributorTable columns = BuildContributors(sw, tw, kernel);
    std::vector<Divisor> divisors(static_cast<size_t>(tw));
    for (int i = 0; i < tw; ++i) divisors[static_cast<size_t>(i)] = MakeDivisor(columns.WeightSum(i), zeroDividesBy256);
    const KernelPasses<Sample, Channels, Acc, Max> passes{source, columns, divisors, intermediate.get(), stride};

    // Worker t takes rows t*m .. t*m + m - 1, the last one the rest. The calling thread is worker
    // 0, so it alone reports progress, estimated from its own rows.
    const int n = std::max(1, workers);
    const int m = sh / n;
    auto bandEnd = [&](int t) { return t == n - 1 ? sh : t * m + m; };
    {
      std::vector<std::jthread> helpers;  // joined before the tables and the intermediate go
      for (int t = 1; t < n; ++t)
        if (bandEnd(t) > t * m)
          helpers.emplace_back([&passes, y0 = t * m, y1 = bandEnd(t)] { passes.Horizontal(y0, y1, [](int) {}); });
      passes.Horizontal(0, bandEnd(0), [&](int r) {
        if (progress) report(Trunc(100.0L * (static_cast<long double>(r) * n + 1) / denominator));
      });
    }
  }

  const ContributorTable rows = BuildContributors(sh, th, kernel);
  VerticalPass<Sample, Acc, Max>(intermediate.get(), stride, target, rows, [&](int i) {
    if (progress) report(Trunc(100.0L * (static_cast<long double>(sh) + i + 1) / denominator));
  });
}

}  // namespace

void KernelResample(const TIEBitmap& source, TIEBitmap& target, TResampleFilter filter,
                    const ResampleProgress& progress, int workers) {
  const ResampleKernel& kernel = *KernelFor(filter);
  switch (source.PixelFormat()) {
    case ie24RGB: Run<uint8_t, 3, int32_t, 255>(source, target, kernel, true, progress, workers); break;
    case ie8g: Run<uint8_t, 1, int32_t, 255>(source, target, kernel, false, {}, 1); break;
    case ie16g: Run<uint16_t, 1, int64_t, 65535>(source, target, kernel, false, {}, 1); break;
    default: throw Error("the kernel resampler cannot work on pixel format " +
                         std::string(PixelFormatName(source.PixelFormat())));
  }
}

}  // namespace mondoray
