// Separable two-pass resampler with integer weights: a horizontal pass from the source into an
// intermediate of target width x source height, then a vertical pass into the target. The
// horizontal pass of 24-bit images is split into bands of rows, one per worker; each worker
// writes only its own rows of the intermediate, so the result does not depend on the split.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/byte_tables.h"
#include "engine/cpu_features.h"
#include "engine/errors.h"
#include "engine/large_buffer.h"
#include "engine/numeric.h"
#include "engine/sample_access.h"
#include "engine/vector_intrinsics.h"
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

// The 24-bit horizontal pass in vectors: a target pixel whose source pixels are consecutive and end
// at least 24 bytes before the row does takes them 8 bytes at a time, each byte times its pixel's
// weight. The integer sums are those of the plain loop.
struct WideColumns {
  std::vector<int> offset;       // the first source byte of each target pixel, or -1 for the plain loop
  std::vector<int> blocks;       // its 24-byte blocks
  std::vector<size_t> at;        // where its weights start
  std::vector<int32_t> weights;  // each pixel's weight once per byte, 0 past its last pixel
};

WideColumns MakeWideColumns(const ContributorTable& columns, int sourceWidth) {
  WideColumns wide;
  const int tw = static_cast<int>(columns.begin.size()) - 1;
  for (int i = 0; i < tw; ++i) {
    const int first = columns.begin[static_cast<size_t>(i)], last = columns.begin[static_cast<size_t>(i) + 1];
    const int count = last - first, blocks = (3 * count + 23) / 24;
    bool consecutive = count > 0;
    for (int k = first; k < last && consecutive; ++k)
      consecutive = columns.index[static_cast<size_t>(k)] == columns.index[static_cast<size_t>(first)] + (k - first);
    const int offset = count > 0 ? 3 * columns.index[static_cast<size_t>(first)] : 0;
    const bool fits = int64_t{offset} + 24 * int64_t{blocks} <= 3 * int64_t{sourceWidth};
    wide.offset.push_back(consecutive && fits ? offset : -1);
    wide.blocks.push_back(blocks);
    wide.at.push_back(wide.weights.size());
    if (!consecutive || !fits) continue;
    for (int e = 0; e < 24 * blocks; ++e)
      wide.weights.push_back(e < 3 * count ? columns.weight[static_cast<size_t>(first + e / 3)] : 0);
  }
  return wide;
}

// The three channel sums of target pixel i of a row.
MONDORAY_AVX2 void WideSums(const uint8_t* row, const WideColumns& wide, int i, int32_t* sums) {
  const uint8_t* p = row + wide.offset[static_cast<size_t>(i)];
  const int32_t* w = wide.weights.data() + wide.at[static_cast<size_t>(i)];
  __m256i acc[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
  for (int b = wide.blocks[static_cast<size_t>(i)]; b > 0; --b, p += 24, w += 24)
    for (int a = 0; a < 3; ++a) {
      const __m256i bytes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8 * a)));
      const __m256i weights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 8 * a));
      acc[a] = _mm256_add_epi32(acc[a], _mm256_mullo_epi32(bytes, weights));
    }
  alignas(32) int32_t lanes[24];
  for (int a = 0; a < 3; ++a) _mm256_store_si256(reinterpret_cast<__m256i*>(lanes + 8 * a), acc[a]);
  // Byte e of a block belongs to channel e % 3; the sums wrap as the plain loop's would.
  uint32_t total[3] = {};
  for (int e = 0; e < 24; ++e) total[e % 3] += static_cast<uint32_t>(lanes[e]);
  for (int c = 0; c < 3; ++c) sums[c] = static_cast<int32_t>(total[c]);
}

// The sum of one target pixel of a grey row, from its n consecutive source values: each channel's
// sum of a colour row would be the same, wrapping alike.
MONDORAY_AVX2 int32_t GreySum(const uint8_t* values, const int32_t* weights, int n) {
  __m256i acc = _mm256_setzero_si256();
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256i bytes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + k)));
    acc = _mm256_add_epi32(acc, _mm256_mullo_epi32(bytes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + k))));
  }
  alignas(32) uint32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc);
  uint32_t total = 0;
  for (const uint32_t lane : lanes) total += lane;
  for (; k < n; ++k) total += static_cast<uint32_t>(weights[k]) * values[k];
  return static_cast<int32_t>(total);
}

template <typename Sample, int Channels, typename Acc, int Max>
  requires(Channels == 1 || (Channels == 3 && sizeof(Sample) == 1))
struct KernelPasses {
  const Bitmap& source;
  const ContributorTable& columns;
  const std::vector<Divisor>& columnDivisors;
  Sample* intermediate;
  size_t stride;            // samples per intermediate row
  const WideColumns* wide;  // for 24-bit rows where the processor has the vectors

  // Rows y0 .. y1 - 1 of the source into the same rows of the intermediate; afterRow(r) follows
  // the band's row r (0-based within the band).
  template <typename AfterRow>
  void Horizontal(int y0, int y1, AfterRow afterRow) const {
    const int tw = static_cast<int>(columns.begin.size()) - 1;
    const int* index = columns.index.data();
    const int32_t* weight = columns.weight.data();
    // A grey row (as converted pictures have throughout) is summed in one channel.
    std::vector<uint8_t> grey(Channels == 3 && wide ? static_cast<size_t>(source.Width()) : 0);
    for (int y = y0; y < y1; ++y) {
      const uint8_t* in = source.GetScanLine(y);
      Sample* out = intermediate + static_cast<size_t>(y) * stride;
      const bool greyRow = !grey.empty() && GreyChannel(in, grey.size(), grey.data());
      for (int i = 0; i < tw; ++i) {
        const int first = columns.begin[static_cast<size_t>(i)], last = columns.begin[static_cast<size_t>(i) + 1];
        const Divisor& d = columnDivisors[static_cast<size_t>(i)];
        Sample* px = out + static_cast<size_t>(i) * Channels;
        if constexpr (Channels == 3) {
          if (greyRow && wide->offset[static_cast<size_t>(i)] >= 0) {
            const int value = Finish<Max>(GreySum(grey.data() + index[first], weight + first, last - first), d);
            px[0] = px[1] = px[2] = static_cast<Sample>(value);
            continue;
          }
          if (wide && wide->offset[static_cast<size_t>(i)] >= 0) {
            int32_t sums[3];
            WideSums(in, *wide, i, sums);
            for (int c = 0; c < 3; ++c) px[c] = static_cast<Sample>(Finish<Max>(sums[c], d));
            continue;
          }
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
void VerticalPass(const Sample* intermediate, size_t stride, Bitmap& target, const ContributorTable& rows,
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
void Run(const Bitmap& source, Bitmap& target, const ResampleKernel& kernel, bool zeroDividesBy256,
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
    std::optional<WideColumns> wide;
    if (Channels == 3 && HaveAvx2()) wide = MakeWideColumns(columns, sw);
    const KernelPasses<Sample, Channels, Acc, Max> passes{source, columns, divisors, intermediate.get(), stride,
                                                          wide ? &*wide : nullptr};

    // Worker t takes rows t*m .. t*m + m - 1, the last one the rest. The calling thread is worker
    // 0, so it alone reports progress, estimated from its own rows.
    const int n = std::max(1, workers);
    const int m = sh / n;
    auto bandEnd = [&](int t) { return t == n - 1 ? sh : t * m + m; };
    {
      // When the calling thread's band throws (a cancel in its progress), the helpers stop at
      // their next row instead of finishing bands whose result is thrown away.
      struct Stopped {};
      std::atomic<bool> stop{false};
      std::vector<std::jthread> helpers;  // joined before the tables and the intermediate go
      for (int t = 1; t < n; ++t)
        if (bandEnd(t) > t * m)
          helpers.emplace_back([&passes, &stop, y0 = t * m, y1 = bandEnd(t)] {
            try {
              passes.Horizontal(y0, y1, [&stop](int) {
                if (stop.load(std::memory_order_relaxed)) throw Stopped{};
              });
            } catch (const Stopped&) {
            }
          });
      try {
        passes.Horizontal(0, bandEnd(0), [&](int r) {
          if (progress) report(Trunc(100.0L * (static_cast<long double>(r) * n + 1) / denominator));
        });
      } catch (...) {
        stop = true;
        throw;
      }
    }
  }

  const ContributorTable rows = BuildContributors(sh, th, kernel);
  VerticalPass<Sample, Acc, Max>(intermediate.get(), stride, target, rows, [&](int i) {
    if (progress) report(Trunc(100.0L * (static_cast<long double>(sh) + i + 1) / denominator));
  });
}

}  // namespace

void KernelResample(const Bitmap& source, Bitmap& target, ResampleFilter filter,
                    const ResampleProgress& progress, int workers) {
  const ResampleKernel& kernel = *KernelFor(filter);
  switch (source.Format()) {
    case PixelFormat::Rgb24: Run<uint8_t, 3, int32_t, 255>(source, target, kernel, true, progress, workers); break;
    case PixelFormat::Grey8: Run<uint8_t, 1, int32_t, 255>(source, target, kernel, false, {}, 1); break;
    case PixelFormat::Grey16: Run<uint16_t, 1, int64_t, 65535>(source, target, kernel, false, {}, 1); break;
    default: throw Error("the kernel resampler cannot work on pixel format " +
                         std::string(PixelFormatName(source.Format())));
  }
}

}  // namespace mondoray
