// Fixed-point resampler: linear interpolation with 17-bit fractions along an enlarged axis, the
// integer mean of a box of pixels along a reduced one. The box of each output runs up to the
// first pixel of the next output's box, so an axis that keeps its size averages each pixel with
// its successor.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/numeric.h"
#include "engine/sample_access.h"
#include "geometry/resamplers.h"

namespace mondoray {

namespace {

constexpr int64_t kOne = 131072;

// p0 + (p1 - p0) * fraction / 131072, the product in 64 bits, the division truncating.
int64_t Interpolate(int64_t p0, int64_t p1, int64_t fraction) { return p0 + (p1 - p0) * fraction / kOne; }

// Runs the horizontal pass into an intermediate of tw x sh samples, then the vertical pass into
// the target. Progress counts over sh + th + 0.5 steps, so the last report stays below 100.
template <typename Sample, int Channels>
void Run(const Bitmap& source, Bitmap& target, const ResampleProgress& progress) {
  const int sw = source.Width(), sh = source.Height();
  const int tw = target.Width(), th = target.Height();
  // A scale above 1 means the axis is enlarged and interpolated; 1 or below, including an
  // unchanged size, means box averaging.
  const long double a = static_cast<long double>(tw) / sw;
  const long double b = static_cast<long double>(th) / sh;
  const long double denominator = sh + th + 0.5L;

  std::vector<int> x0(static_cast<size_t>(tw)), x1(static_cast<size_t>(tw));
  std::vector<int64_t> fx(static_cast<size_t>(tw));
  for (int i = 0; i < tw; ++i) {
    // Output i maps back to source position i / a. For example, with sw = 4 and tw = 10, a = 2.5,
    // so i = 3 gives pos 1.2, x0 = 1 and fx = Trunc(0.2 * 131072) = 26214.
    const long double pos = i / a;
    x0[static_cast<size_t>(i)] = static_cast<int>(std::min<int64_t>(Trunc(pos), sw - 1));
    fx[static_cast<size_t>(i)] = Trunc((pos - x0[static_cast<size_t>(i)]) * kOne);
    // The box ends at the next output's first column, and the tiny addend keeps a quotient that
    // should be whole from truncating one too low. For example, with sw = 10 and tw = 4, a = 0.4,
    // so output 0 averages columns 0..2 and output 1 columns 2..5.
    x1[static_cast<size_t>(i)] = static_cast<int>(std::min<int64_t>(Trunc(std::min(i + 1, tw - 1) / a + 0.0000000001L), sw - 1));
  }

  const size_t stride = static_cast<size_t>(tw) * Channels;
  // Left uninitialised: the loop below writes every sample of every row before the vertical pass
  // reads any.
  auto intermediate = std::make_unique_for_overwrite<Sample[]>(stride * static_cast<size_t>(sh));
  for (int y = 0; y < sh; ++y) {
    const uint8_t* in = source.GetScanLine(y);
    Sample* out = intermediate.get() + static_cast<size_t>(y) * stride;
    for (int i = 0; i < tw; ++i) {
      const size_t xi = static_cast<size_t>(i);
      for (int c = 0; c < Channels; ++c) {
        int64_t v;
        if (a > 1) {
          const int64_t p0 = LoadSample<Sample>(in, static_cast<size_t>(x0[xi]) * Channels + c);
          // The right neighbour clamps to the last column, so there p1 equals p0.
          const int64_t p1 = LoadSample<Sample>(in, static_cast<size_t>(std::min(x0[xi] + 1, sw - 1)) * Channels + c);
          v = Interpolate(p0, p1, fx[xi]);
        } else {
          int64_t sum = 0;
          for (int x = x0[xi]; x <= x1[xi]; ++x) sum += LoadSample<Sample>(in, static_cast<size_t>(x) * Channels + c);
          // The mean truncates: 3, 4, 4 gives 11 / 3 = 3.
          v = sum / (x1[xi] - x0[xi] + 1);
        }
        out[xi * Channels + c] = static_cast<Sample>(v);
      }
    }
    if (progress) progress(static_cast<int>(Trunc(100.0L * y / denominator)));
  }

  // Only the averaging branch needs sums, so an enlarged vertical axis allocates none.
  std::vector<int64_t> sums(b > 1 ? 0 : stride);
  for (int k = 0; k < th; ++k) {
    uint8_t* out = target.GetScanLine(k);
    if (b > 1) {
      const long double pos = k / b;
      const int r = static_cast<int>(std::min<int64_t>(Trunc(pos), sh - 1));
      const int64_t fy = Trunc((pos - r) * kOne);
      const Sample* q0 = intermediate.get() + static_cast<size_t>(r) * stride;
      // The last source row pairs with itself.
      const Sample* q1 = intermediate.get() + static_cast<size_t>(r + 1 < sh ? r + 1 : r) * stride;
      for (size_t x = 0; x < stride; ++x) StoreSample<Sample>(out, x, static_cast<Sample>(Interpolate(q0[x], q1[x], fy)));
    } else {
      const int first = static_cast<int>(std::min<int64_t>(Trunc(k / b), sh - 1));
      const int last = static_cast<int>(std::min<int64_t>(Trunc(std::min(k + 1, th - 1) / b), sh - 1));
      std::fill(sums.begin(), sums.end(), int64_t{0});
      for (int r = first; r <= last; ++r) {
        const Sample* q = intermediate.get() + static_cast<size_t>(r) * stride;
        for (size_t x = 0; x < stride; ++x) sums[x] += q[x];
      }
      for (size_t x = 0; x < stride; ++x) StoreSample<Sample>(out, x, static_cast<Sample>(sums[x] / (last - first + 1)));
    }
    // Continues the count from sh, where the horizontal pass left off.
    if (progress) progress(static_cast<int>(Trunc(100.0L * (static_cast<long double>(sh) + k) / denominator)));
  }
}

}  // namespace

void FastResample(const Bitmap& source, Bitmap& target, const ResampleProgress& progress) {
  switch (source.Format()) {
    case PixelFormat::Rgb24: Run<uint8_t, 3>(source, target, progress); break;
    case PixelFormat::Grey8: Run<uint8_t, 1>(source, target, progress); break;
    case PixelFormat::Grey16: Run<uint16_t, 1>(source, target, progress); break;
    // Formats other than Rgb24, Grey8 and Grey16 throw, naming the format.
    default: throw Error("the fast resampler cannot work on pixel format " +
                         std::string(PixelFormatName(source.Format())));
  }
}

}  // namespace mondoray
