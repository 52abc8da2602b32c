#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/byte_tables.h"
#include "engine/numeric.h"
#include "engine/parallel_rows.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

template <typename Channel>
struct Pixel3 {
  Channel channel[3];
};

struct ChannelRange {
  int min = 65535;
  int max = 0;
};

#ifdef __SSE2__
// The runs of 48 bytes on three vector registers each for the minima and the maxima; lo and hi
// receive the 48 lanes. Returns the number of bytes taken.
int MeasureBytes(const uint8_t* v, int n, uint8_t* lo, uint8_t* hi) {
  __m128i low[3], high[3];
  for (int k = 0; k < 3; ++k) {
    low[k] = _mm_set1_epi8(static_cast<char>(0xFF));
    high[k] = _mm_setzero_si128();
  }
  int i = 0;
  for (; i + 48 <= n; i += 48)
    for (int k = 0; k < 3; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i + 16 * k));
      low[k] = _mm_min_epu8(low[k], x);
      high[k] = _mm_max_epu8(high[k], x);
    }
  for (int k = 0; k < 3; ++k) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lo + 16 * k), low[k]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hi + 16 * k), high[k]);
  }
  return i;
}
#endif

// The smallest and largest value of each channel. A row is taken in runs of 48 values (16
// pixels), so that each lane keeps to one channel and the loop runs on vector registers.
template <typename Channel>
void Measure(const Bitmap& work, std::array<ChannelRange, 3>& ranges) {
  constexpr int kLanes = 48;
  const int width = work.Width(), height = work.Height(), n = 3 * width;
  std::vector<std::array<ChannelRange, 3>> rows(static_cast<size_t>(height));
  ParallelRows(
      0, height, width,
      [&](int y) {
        const auto* v = reinterpret_cast<const Channel*>(work.GetScanLine(y));
        Channel lo[kLanes], hi[kLanes];
        for (int j = 0; j < kLanes; ++j) {
          lo[j] = std::numeric_limits<Channel>::max();
          hi[j] = 0;
        }
        int i = 0;
#ifdef __SSE2__
        if constexpr (sizeof(Channel) == 1) i = MeasureBytes(v, n, lo, hi);
#endif
        for (; i + kLanes <= n; i += kLanes)
          for (int j = 0; j < kLanes; ++j) {
            lo[j] = std::min(lo[j], v[i + j]);
            hi[j] = std::max(hi[j], v[i + j]);
          }
        for (int j = 0; i + j < n; ++j) {
          lo[j] = std::min(lo[j], v[i + j]);
          hi[j] = std::max(hi[j], v[i + j]);
        }
        std::array<ChannelRange, 3>& r = rows[static_cast<size_t>(y)];
        for (int j = 0; j < kLanes; ++j) {
          r[j % 3].min = std::min<int>(r[j % 3].min, lo[j]);
          r[j % 3].max = std::max<int>(r[j % 3].max, hi[j]);
        }
      },
      [](int) {});
  for (const auto& r : rows)
    for (int c = 0; c < 3; ++c) {
      ranges[c].min = std::min(ranges[c].min, r[c].min);
      ranges[c].max = std::max(ranges[c].max, r[c].max);
    }
}

template <typename Channel>
void Stretch(Processor& proc, Bitmap& work) {
  using Pixel = Pixel3<Channel>;
  static_assert(sizeof(Pixel) == 3 * sizeof(Channel));
  constexpr int kFull = sizeof(Channel) == 1 ? 255 : 65535;
  std::array<ChannelRange, 3> ranges;
  Measure<Channel>(work, ranges);

  // Every channel value maps through its own table: Trunc((v - min) * gain), the product of the
  // integer difference and the double gain being exact in extended precision. A channel holding a
  // single value has no range to spread and keeps its values.
  std::vector<Channel> tables(3 * size_t{kFull + 1});
  for (int c = 0; c < 3; ++c) {
    Channel* table = tables.data() + c * size_t{kFull + 1};
    const int min = ranges[c].min, range = ranges[c].max - ranges[c].min;
    for (int v = 0; v <= kFull; ++v) table[v] = static_cast<Channel>(v);
    if (range <= 0) continue;
    const double gain = static_cast<double>(static_cast<long double>(kFull) / range);
    for (int v = min; v <= ranges[c].max; ++v)
      table[v] = static_cast<Channel>(Trunc(static_cast<long double>(v - min) * gain));
  }

  const int width = work.Width(), height = work.Height();
  const double step = static_cast<double>(100.0L / height);
  // A picture that already spans the full range in every channel keeps its values.
  bool identity = true;
  for (int c = 0; c < 3; ++c) identity &= ranges[c].max - ranges[c].min == kFull;
  std::array<ByteMap, 3> byteMaps{};
  if constexpr (sizeof(Channel) == 1)
    for (int c = 0; c < 3; ++c) std::copy_n(tables.data() + c * size_t{kFull + 1}, 256, byteMaps[c].begin());
  const Channel* blue = tables.data();
  const Channel* green = blue + (kFull + 1);
  const Channel* red = green + (kFull + 1);
  ParallelRows(
      0, height, width,
      [&](int y) {
        if (identity) return;
        if constexpr (sizeof(Channel) == 1) {
          MapChannels(work.GetScanLine(y), static_cast<size_t>(width), byteMaps[0], byteMaps[1], byteMaps[2]);
          return;
        }
        auto* px = reinterpret_cast<Pixel*>(work.GetScanLine(y));
        for (int x = 0; x < width; ++x) {
          // All three looked up before any is stored: the stores could otherwise alias the tables.
          const Channel b = blue[px[x].channel[0]], g = green[px[x].channel[1]], r = red[px[x].channel[2]];
          px[x].channel[0] = b;
          px[x].channel[1] = g;
          px[x].channel[2] = r;
        }
      },
      [&](int y) {
        if (proc.HasProgressHandler()) proc.Progress(static_cast<int>(Trunc(y * static_cast<long double>(step))));
      });
}

}  // namespace

void GainOffsetStretch(Processor& proc) {
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24, PixelFormat::Rgb48}), "GainOffsetStretch");
  if (!frame) return;
  Bitmap& work = *frame->work;
  if (work.Format() == PixelFormat::Rgb24)
    Stretch<uint8_t>(proc, work);
  else
    Stretch<uint16_t>(proc, work);
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace mondoray
