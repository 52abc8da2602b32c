#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/errors.h"
#include "engine/global_settings.h"
#include "engine/numeric.h"
#include "tonal/plane.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

// The planes carry a wrapped border this wide on every side; the interior (where signs,
// gradients and seeds live) starts two pixels further in.
constexpr int kBorder = 27;
constexpr int kInterior = 25;

template <typename T>
void Clear(Plane<T>& plane) {
  std::fill(plane.Row(0), plane.Row(0) + static_cast<size_t>(plane.Width()) * plane.Height(), T{});
}

// The grey image wrapped around by kBorder pixels on every side, as floats.
FloatPlane ExtendedGrey(const Bitmap& source) {
  const int w = source.Width(), h = source.Height();
  const GlobalSettings& s = Settings();
  std::vector<uint8_t> grey(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const Rgb* row = source.RGBRow(y);
    for (int x = 0; x < w; ++x)
      grey[static_cast<size_t>(y) * w + x] =
          static_cast<uint8_t>((row[x].r * s.greyWeightRed + row[x].g * s.greyWeightGreen + row[x].b * s.greyWeightBlue) / 100);
  }
  // A true modulo: images smaller than the border wrap around more than once.
  auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
  FloatPlane f(w + 2 * kBorder, h + 2 * kBorder);
  std::vector<int> column(static_cast<size_t>(f.Width()));
  for (int c = 0; c < f.Width(); ++c) column[c] = wrap(c - kBorder, w);
  for (int r = 0; r < f.Height(); ++r) {
    const uint8_t* src = grey.data() + static_cast<size_t>(wrap(r - kBorder, h)) * w;
    float* dst = f.Row(r);
    for (int c = 0; c < f.Width(); ++c) dst[c] = src[column[c]];
  }
  return f;
}

// Infinite symmetric exponential filter: causal and anticausal first-order recursions in single
// precision (each step formed in extended), first down the columns, then along the rows.
struct Isef {
  float b, b1, b2;
  explicit Isef(double smooth)
      : b(static_cast<float>(smooth)),
        b1(static_cast<float>((1 - static_cast<long double>(b)) / (1 + static_cast<long double>(b)))),
        b2(static_cast<float>(static_cast<long double>(b) * b1)) {}

  float Causal(float x, float previous) const {
    return static_cast<float>(static_cast<long double>(b1) * x + static_cast<long double>(b) * previous);
  }
  float Anticausal(float x, float next) const {
    return static_cast<float>(static_cast<long double>(b2) * x + static_cast<long double>(b) * next);
  }

  // Columns, walked row by row so that every step runs over a whole row of columns at once.
  FloatPlane Columns(const FloatPlane& x) const {
    const int w = x.Width(), n = x.Height();
    FloatPlane y(w, n);
    for (int c = 0; c < w; ++c) y.Row(0)[c] = static_cast<float>(static_cast<long double>(b1) * x.Row(0)[c]);
    for (int k = 1; k < n; ++k) {
      const float* xr = x.Row(k);
      const float* prev = y.Row(k - 1);
      float* out = y.Row(k);
      for (int c = 0; c < w; ++c) out[c] = Causal(xr[c], prev[c]);
    }
    // y holds the causal run; fold in the anticausal one from the bottom up.
    std::vector<float> next(static_cast<size_t>(w));
    for (int c = 0; c < w; ++c) next[c] = static_cast<float>(static_cast<long double>(b2) * x.Row(n - 1)[c]);
    for (int k = n - 2; k >= 0; --k) {
      const float* xr = x.Row(k);
      float* out = y.Row(k);
      for (int c = 0; c < w; ++c) {
        out[c] = static_cast<float>(static_cast<long double>(out[c]) + next[c]);
        next[c] = Anticausal(xr[c], next[c]);
      }
    }
    return y;
  }

  // Rows, kLinesAtOnce side by side so that their recursions overlap.
  void Rows(FloatPlane& y) const {
    constexpr int kLinesAtOnce = 4;
    const int n = y.Width();
    std::vector<float> causal(static_cast<size_t>(kLinesAtOnce) * n);
    for (int r0 = 0; r0 < y.Height(); r0 += kLinesAtOnce) {
      const int lines = std::min(kLinesAtOnce, y.Height() - r0);
      float* line[kLinesAtOnce];
      float* run[kLinesAtOnce];
      float next[kLinesAtOnce];
      for (int i = 0; i < lines; ++i) {
        line[i] = y.Row(r0 + i);
        run[i] = causal.data() + static_cast<size_t>(i) * n;
        run[i][0] = static_cast<float>(static_cast<long double>(b1) * line[i][0]);
      }
      for (int k = 1; k < n; ++k)
        for (int i = 0; i < lines; ++i) run[i][k] = Causal(line[i][k], run[i][k - 1]);
      for (int i = 0; i < lines; ++i) {
        next[i] = static_cast<float>(static_cast<long double>(b2) * line[i][n - 1]);
        line[i][n - 1] = run[i][n - 1];
      }
      for (int k = n - 2; k >= 0; --k)
        for (int i = 0; i < lines; ++i) {
          const float x = line[i][k];
          line[i][k] = static_cast<float>(static_cast<long double>(run[i][k]) + next[i]);
          next[i] = Anticausal(x, next[i]);
        }
    }
  }
};

// For each candidate (r, columns[k]), m0 - m1 over its window: the mean of the smoothed values on
// the zero side of the sign plane minus the mean on the one side; a mean whose sum is exactly 0
// counts as 0. Each sum is rounded to double after every term, a chain of dependent additions,
// so up to kLanes candidates run side by side to overlap their chains.
constexpr int kLanes = 4;
void AdaptiveGradients(const FloatPlane& s, const BytePlane& bli, int r, const int* columns, int count,
                       int half, FloatPlane& g) {
  double sumOn[kLanes] = {}, sumOff[kLanes] = {};
  int on[kLanes] = {};
  for (int i = -half; i <= half; ++i) {
    const float* sRow = s.Row(r + i);
    const uint8_t* bRow = bli.Row(r + i);
    for (int j = -half; j <= half; ++j)
      for (int k = 0; k < count; ++k) {
        const int c = columns[k] + j;
        // Both sums take a term, one of them 0, which leaves it exactly as it was: no branch
        // to mispredict on the sign pattern.
        const bool isOn = bRow[c] != 0;
        const float v = sRow[c];
        sumOn[k] = static_cast<double>(static_cast<long double>(sumOn[k]) + (isOn ? v : 0.0f));
        sumOff[k] = static_cast<double>(static_cast<long double>(sumOff[k]) + (isOn ? 0.0f : v));
        on[k] += isOn;
      }
  }
  const int window = (2 * half + 1) * (2 * half + 1);
  for (int k = 0; k < count; ++k) {
    const long double m0 = sumOff[k] != 0 ? sumOff[k] / static_cast<long double>(window - on[k]) : 0.0L;
    const long double m1 = sumOn[k] != 0 ? sumOn[k] / static_cast<long double>(on[k]) : 0.0L;
    g.Row(r)[columns[k]] = static_cast<float>(m0 - m1);
  }
}

struct Thresholds {
  double high, low;
};

// high: the bin at which, counting down from the top of the gradient histogram, at least
// ratio of the extended plane's pixels have been collected.
Thresholds EstimateThresholds(const FloatPlane& g, double ratio, bool doHysteresis) {
  const int lastRow = g.Height() - kInterior - 1, lastCol = g.Width() - kInterior - 1;
  long double lo = 0, hi = 0;
  for (int r = kInterior; r <= lastRow; ++r)
    for (int c = kInterior; c <= lastCol; ++c) {
      const float v = g.Row(r)[c];
      if (v > hi) hi = v;
      if (v < lo) lo = v;
    }
  const long double scale = 256 / (hi - lo + 1);
  std::array<int64_t, 256> count{};
  for (int r = kInterior; r <= lastRow; ++r)
    for (int c = kInterior; c <= lastCol; ++c)
      ++count[static_cast<size_t>(std::min<int64_t>(Trunc(scale * (g.Row(r)[c] - lo)), 255))];
  const int64_t target = Trunc(static_cast<long double>(g.Height()) * ratio * g.Width());
  int k = 255;
  int64_t collected = count[255];
  while (collected < target) {
    --k;
    if (k < 0) break;
    collected += count[static_cast<size_t>(k)];
  }
  Thresholds t;
  t.high = static_cast<double>(k / scale + lo);
  t.low = doHysteresis ? static_cast<double>(t.high / 2.0L) : t.high;
  return t;
}

// Follows one chain from every seed above the high threshold: each step moves to the first
// neighbour it can mark, so a walk never branches and runs as a plain loop whatever its length.
// Marks: 1 for a kept pixel, 255 for one passed through (weak, or thinned away).
void HysteresisWalk(const FloatPlane& g, BytePlane& e, const Thresholds& t, int thinFactor) {
  static constexpr std::array<std::array<int, 2>, 8> kNeighbours{
      {{0, 1}, {0, -1}, {1, 1}, {1, 0}, {1, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};
  auto mark = [&](int r, int c) {
    if (r < 0 || r >= g.Height() || c < 0 || c >= g.Width()) return false;
    uint8_t& m = e.Row(r)[c];
    const float v = g.Row(r)[c];
    if (m != 0 || v == 0) return false;
    m = v > t.low ? 1 : 255;
    return true;
  };
  const int lastRow = g.Height() - kInterior - 1, lastCol = g.Width() - kInterior - 1;
  for (int r0 = kInterior; r0 <= lastRow; ++r0)
    for (int c0 = kInterior; c0 <= lastCol; ++c0) {
      if (!(g.Row(r0)[c0] > t.high) || !mark(r0, c0)) continue;
      int r = r0, c = c0;
      for (int64_t depth = 0;; ++depth) {
        bool moved = false;
        for (const auto& [dr, dc] : kNeighbours)
          if (mark(r + dr, c + dc)) {
            // A pixel that was followed by another is thinned unless its depth is a multiple.
            if (thinFactor > 0 && depth > 0 && depth % thinFactor != 0) e.Row(r)[c] = 255;
            r += dr;
            c += dc;
            moved = true;
            break;
          }
        if (!moved) break;
      }
    }
}

}  // namespace

void EdgeMapOf(const Bitmap& source, Bitmap& dest, int windowSize, double ratio, double smooth,
                       int thinFactor, bool doHysteresis, const std::function<void(int)>& progress) {
  if (windowSize < 1 || windowSize > 2 * kInterior + 1)
    throw Error("the edge detector's window size must lie between 1 and 51, not " + std::to_string(windowSize));
  if (source.Format() != PixelFormat::Rgb24) throw Error("the edge detector needs a 24-bit colour image");
  const int w = source.Width(), h = source.Height();
  dest.FreeImage();
  if (w == 0 || h == 0) return;

  FloatPlane f = ExtendedGrey(source);
  const Isef isef(smooth);
  FloatPlane s = isef.Columns(f);
  isef.Rows(s);

  const int lastRow = f.Height() - kInterior - 1, lastCol = f.Width() - kInterior - 1;
  BytePlane bli(f.Width(), f.Height());
  Clear(bli);
  for (int r = kInterior; r <= lastRow; ++r)
    for (int c = kInterior; c <= lastCol; ++c) bli.Row(r)[c] = s.Row(r)[c] - static_cast<long double>(f.Row(r)[c]) > 0;

  // The grey floats are no longer needed: their plane becomes the gradient.
  FloatPlane& g = f;
  Clear(g);
  const int half = windowSize / 2;
  const int interiorRows = lastRow - kInterior + 1;
  std::vector<int> candidates;
  for (int r = kInterior; r <= lastRow; ++r) {
    candidates.clear();
    for (int c = kInterior; c <= lastCol; ++c) {
      if (!bli.Row(r)[c]) continue;
      bool candidate;
      if (!bli.Row(r + 1)[c])
        candidate = s.Row(r + 1)[c] > s.Row(r - 1)[c];
      else if (!bli.Row(r)[c + 1])
        candidate = s.Row(r)[c + 1] > s.Row(r)[c - 1];
      else if (!bli.Row(r - 1)[c])
        candidate = s.Row(r + 1)[c] < s.Row(r - 1)[c];
      else if (!bli.Row(r)[c - 1])
        candidate = s.Row(r)[c + 1] < s.Row(r)[c - 1];
      else
        candidate = false;
      if (candidate) candidates.push_back(c);
    }
    for (size_t k = 0; k < candidates.size(); k += kLanes)
      AdaptiveGradients(s, bli, r, candidates.data() + k, static_cast<int>(std::min<size_t>(kLanes, candidates.size() - k)),
                        half, g);
    if (progress) progress((r - kInterior + 1) * 100 / interiorRows);
  }

  const Thresholds thresholds = EstimateThresholds(g, ratio, doHysteresis);
  // The sign plane is spent: it becomes the edge marks.
  BytePlane& e = bli;
  Clear(e);
  HysteresisWalk(g, e, thresholds, thinFactor);

  // Kept marks (1) are the edges, drawn black; the first column and the last row stay white.
  if (!dest.Allocate(w, h, PixelFormat::Bilevel)) throw std::bad_alloc();
  dest.Fill(1);
  for (int y = 0; y + 1 < h; ++y) {
    uint8_t* row = dest.GetScanLine(y);
    const uint8_t* marks = e.Row(y + kBorder) + kBorder;
    for (int x = 1; x < w; ++x)
      if (marks[x] == 1) SetBit(row, x, false);
  }
}

void EdgeMap(Processor& proc, double ratio, double smooth, int windowSize, int thinFactor,
                           bool doHysteresis) {
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24}), "EdgeMap");
  if (!frame) return;
  Bitmap& work = *frame->work;
  Bitmap map;
  std::function<void(int)> progress;
  if (proc.HasProgressHandler()) progress = [&proc](int percent) { proc.Progress(percent); };
  EdgeMapOf(work, map, windowSize, ratio, smooth, thinFactor, doHysteresis, progress);
  // A selection's box is written back into the colour image, so it carries the map in black and white.
  if (frame->selectionWork) map.SetPixelFormat(PixelFormat::Rgb24);
  work.AssignImage(map);
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace mondoray
