/*
 * Applies a Wallis local-contrast filter: each pixel's HSL lightness is rescaled toward a target
 * mean and deviation using the mean and deviation of lightness in a window around it, keeping hue
 * and saturation, or thresholding to black and white. The image is read through a grid padded with
 * repeated edge pixels. Per-column sums of L and L² over the window's rows slide down one grid row
 * at a time, and a running sum across those columns slides along each row, so window statistics
 * are updated rather than recomputed.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/numeric.h"
#include "tonal/hsl.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

// The image is read through a grid extended by this many repeated edge pixels on every side.
constexpr int kMargin = 15;

constexpr Rgb kWhite{255, 255, 255};

struct WallisParams {
  double md, sd, a, b, lim;  // target mean, target deviation, gain, target-mean weight, deviation cap
  double aSd, bMd, oneMinusB;
};

// Converts the integer settings into filter units; stDev is scaled by 3 and limit by 6, so stDev
// 50 gives sd 1.5, limit 50 gives lim 3.0, mean 50 gives md 0.5, and inGain passes through
// unchanged.
WallisParams MakeParams(int mean, int stDev, int inGain, int edge, int limit) {
  WallisParams p{};
  p.md = static_cast<double>(mean / 100.0L);
  p.sd = static_cast<double>(stDev * 3 / 100.0L);
  p.a = static_cast<double>(inGain * 100 / 100.0L);
  p.b = static_cast<double>(edge / 100.0L);
  p.lim = static_cast<double>(limit * 6 / 100.0L);
  p.aSd = static_cast<double>(static_cast<long double>(p.a) * p.sd);
  p.bMd = static_cast<double>(static_cast<long double>(p.b) * p.md);
  p.oneMinusB = static_cast<double>(1 - static_cast<long double>(p.b));
  return p;
}

}  // namespace

// Takes a percentage of the smaller side plus the margins, never below 21: for a 200×300 image m
// is 229, so 10% gives 22 and 5% (11.45) gives 21.
int WallisWindowSide(int percent, int width, int height) {
  const int m = std::min(width, height) + 2 * kMargin - 1;
  return std::max(21, static_cast<int>(Trunc(percent / 100.0L * m)));
}

void WallisFilter(Processor& proc, int winWidth, int winHeight, int mean, int stDev, int inGain, int edge, int limit,
                  bool thresholding) {
  // Only the upper bound is checked; WallisWindowSide's floor of 21 covers small or zero
  // percentages.
  if (winWidth > 100 || winHeight > 100)
    throw Error("the Wallis window is a percentage of the smaller image side, at most 100, not " +
                std::to_string(std::max(winWidth, winHeight)));
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24}), "WallisFilter");
  if (!frame) return;
  Bitmap& work = *frame->work;
  const int w = work.Width(), h = work.Height();
  const WallisParams p = MakeParams(mean, stDev, inGain, edge, limit);

  const int ww = WallisWindowSide(winWidth, w, h), wh = WallisWindowSide(winHeight, w, h);
  // Half sides rounded up, e.g. ww 21 gives hw 11.
  const int hw = (ww + 1) / 2, hh = (wh + 1) / 2;
  const double invN = static_cast<double>(1.0L / (static_cast<long double>(ww) * wh));

  // Extended grid: columns 0..gridW - 1, rows 0..gridH - 1; (xe, ye) reads pixel (xe - 15, ye - 15)
  // limited to the image.
  const int gridW = w + 2 * kMargin, gridH = h + 2 * kMargin;
  std::vector<int> column(static_cast<size_t>(gridW));
  for (int xe = 0; xe < gridW; ++xe) column[xe] = Clamp(xe - kMargin, 0, w - 1);
  auto sourceRow = [&](int ye) { return work.RGBRow(Clamp(ye - kMargin, 0, h - 1)); };
  std::vector<double> lightness(static_cast<size_t>(gridW));
  auto lightnessRow = [&](int ye) {
    const Rgb* row = sourceRow(ye);
    for (int xe = 0; xe < gridW; ++xe) lightness[xe] = HSLLightness(row[column[xe]]);
  };

  // Per grid column, the sums of L and L * L over the rows of the current window. No window
  // reaches the last grid column, so its sums stay 0.
  const int sumColumns = gridW - 1;
  std::vector<long double> s1(static_cast<size_t>(gridW), 0.0L), s2(static_cast<size_t>(gridW), 0.0L);
  // Seeds the column sums with grid rows 0..wh − 1, the window of the first row that gets filtered
  // (ye = hh).
  for (int ye = 0; ye < wh; ++ye) {
    lightnessRow(ye);
    for (int xe = 0; xe < sumColumns; ++xe) {
      const long double l = lightness[xe];
      s1[xe] += l;
      s2[xe] += l * l;
    }
  }

  Bitmap output;
  if (!output.Allocate(w, h, PixelFormat::Rgb24)) throw std::bad_alloc();
  // Pixels the window cannot reach are copies of the source, or white when thresholding.
  auto copyOrWhite = [&](const Rgb& source) { return thresholding ? kWhite : source; };
  for (int ye = 0; ye < gridH; ++ye) {
    if (proc.HasProgressHandler())
      proc.Progress(static_cast<int>(Trunc(static_cast<long double>(ye) / gridH * 100)) + 1);
    const int y = ye - kMargin;
    const bool storeRow = y >= 0 && y < h;
    const Rgb* src = sourceRow(ye);
    // Rows whose window would run past the top or bottom of the grid are not filtered.
    if (ye - hh < 0 || ye + hh > gridH - 1) {
      if (storeRow) {
        Rgb* out = output.RGBRow(y);
        for (int x = 0; x < w; ++x) out[x] = copyOrWhite(src[x]);
      }
      continue;
    }
    // Starts with the window over columns 0..ww − 1, the one used for the first filtered column xe
    // = hw.
    double sum1 = 0, sum2 = 0;
    for (int i = 0; i < ww; ++i) {
      sum1 = static_cast<double>(sum1 + s1[i]);
      sum2 = static_cast<double>(sum2 + s2[i]);
    }
    Rgb* out = storeRow ? output.RGBRow(y) : nullptr;
    if (out) {
      // Columns before grid column hw and after gridW − 1 − hw are outside the filter loop's
      // reach, so they are copied here.
      for (int x = 0; x < std::min(w, hw - kMargin); ++x) out[x] = copyOrWhite(src[x]);
      for (int x = std::max(0, w + kMargin - hw); x < w; ++x) out[x] = copyOrWhite(src[x]);
    }
    for (int xe = hw; xe <= gridW - 1 - hw; ++xe) {
      const int x = xe - kMargin;
      if (out && x >= 0 && x < w) {
        const Hsl hsl = RGBToHSL(src[x]);
        const long double localMean = static_cast<long double>(sum1) * invN;
        const long double variance = static_cast<long double>(sum2) * invN - localMean * localMean;
        // Adding 1 keeps the root's argument positive even where rounding makes the variance
        // slightly negative; the result is then capped at lim.
        long double dev = std::sqrt(variance + 1);
        if (dev > p.lim) dev = p.lim;
        // The tiny term keeps the divisor nonzero when a·dev and sd are both 0.
        const long double gain = p.aSd / (p.a * dev + p.sd + 0.00001L);
        // New L = (L − local mean)·gain + (1 − b)·local mean + b·md, so b blends the local mean
        // toward the target mean.
        const long double l =
            Clamp((hsl.l - localMean) * gain + (p.oneMinusB * localMean + p.bMd), 0.0L, 1.0L);
        if (thresholding)
          out[x] = l > 0.5L ? kWhite : Rgb{0, 0, 0};
        else
          out[x] = HSLToRGB(hsl.h, hsl.s, static_cast<double>(l));
      }
      // Slides the window one column right: adds column xe − hw + ww and drops column xe − hw.
      sum1 = static_cast<double>(sum1 + s1[xe - hw + ww] - s1[xe - hw]);
      sum2 = static_cast<double>(sum2 + s2[xe - hw + ww] - s2[xe - hw]);
    }
    // The window moves down one row.
    lightnessRow(ye - hh);
    for (int xe = 0; xe < sumColumns; ++xe) {
      const long double l = lightness[xe];
      s1[xe] -= l;
      s2[xe] -= l * l;
    }
    lightnessRow(ye - hh + wh);
    for (int xe = 0; xe < sumColumns; ++xe) {
      const long double l = lightness[xe];
      s1[xe] += l;
      s2[xe] += l * l;
    }
  }
  // The filtered bitmap replaces the working image before the frame is closed.
  work.AssignImage(output);
  output.FreeImage();
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace mondoray
