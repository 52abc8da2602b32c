/*
 * Builds integer Gaussian weights scaled to sum close to 65536 and blurs an 8-bit grey plane with
 * them in two separable passes. The row pass writes into a temporary byte plane; the column pass
 * writes that plane back into the bitmap. Each output is the weighted sum plus 32768, shifted down
 * 16 bits, which rounds it to nearest.
 */
#include "tonal/integer_gaussian.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/errors.h"
#include "engine/numeric.h"

namespace mondoray {

IntegerGaussianKernel MakeIntegerGaussianKernel(double radius) {
  constexpr int n = IntegerGaussianKernel::kMaxReach;
  std::array<long double, 2 * n + 1> g{};
  double sum = 0;
  // Taps are sampled over the full reach of 100 on each side and normalized by their own sum. With
  // a small radius, most far taps then round to a weight of 0.
  for (int k = -n; k <= n; ++k) {
    const double q = static_cast<double>(k / static_cast<long double>(radius));
    g[static_cast<size_t>(k + n)] = std::exp(-(static_cast<long double>(q) * q) / 2);
    sum = static_cast<double>(sum + g[static_cast<size_t>(k + n)]);
  }
  IntegerGaussianKernel kernel;
  for (int k = -n; k <= n; ++k)
    kernel.weight[static_cast<size_t>(k + n)] = static_cast<uint32_t>(Round(g[static_cast<size_t>(k + n)] * 65536 / sum));
  while (kernel.reach > 1 && kernel.At(kernel.reach) == 0 && kernel.At(-kernel.reach) == 0) --kernel.reach;
  return kernel;
}

void IntegerGaussianBlur(Bitmap& plane, double radius) {
  if (plane.Format() != PixelFormat::Grey8) throw Error("the integer Gaussian blurs 8-bit grey planes only");
  const int w = plane.Width(), h = plane.Height();
  if (w == 0 || h == 0) return;
  const IntegerGaussianKernel kernel = MakeIntegerGaussianKernel(radius);
  const int r = kernel.reach;

  // Both passes add one tap to a whole line of sums at a time. Rows first: each is padded with
  // its end samples so that every tap is a plain read.
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h);
  std::vector<uint8_t> padded(static_cast<size_t>(w + 2 * r));
  std::vector<uint32_t> acc(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = plane.GetScanLine(y);
    // Padding with r copies of each end sample keeps padded[r + k + x] in range for every x in
    // 0..w-1 and every k in -r..r.
    std::memset(padded.data(), src[0], static_cast<size_t>(r));
    std::memcpy(padded.data() + r, src, static_cast<size_t>(w));
    std::memset(padded.data() + r + w, src[w - 1], static_cast<size_t>(r));
    std::fill(acc.begin(), acc.end(), 32768u);
    for (int k = -r; k <= r; ++k) {
      const uint32_t weight = kernel.At(k);
      const uint8_t* tap = padded.data() + r + k;
      // A 32-bit sum is enough: the weights total about 65536 and each sample is at most 255, so
      // the sum stays near 2^24.
      for (int x = 0; x < w; ++x) acc[x] += weight * tap[x];
    }
    uint8_t* out = rows.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(acc[x] >> 16);
  }
  // Columns of the row result; rows beyond either end repeat the end row.
  for (int y = 0; y < h; ++y) {
    std::fill(acc.begin(), acc.end(), 32768u);
    for (int k = -r; k <= r; ++k) {
      const uint32_t weight = kernel.At(k);
      const uint8_t* src = rows.data() + static_cast<size_t>(Clamp(y + k, 0, h - 1)) * w;
      for (int x = 0; x < w; ++x) acc[x] += weight * src[x];
    }
    uint8_t* out = plane.GetScanLine(y);
    for (int x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(acc[x] >> 16);
  }
}

}  // namespace mondoray
