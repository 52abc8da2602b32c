#include "engine/merge.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/nearest_positions.h"
#include "engine/numeric.h"
#include "engine/parallel_rows.h"

namespace mondoray {

namespace {

// Nearest-neighbour copy of source into a width x height PixelFormat::Rgb24 buffer.
void ScaleNearestInto(const Bitmap& source, Bitmap& dest, int width, int height) {
  if (!dest.Allocate(width, height, PixelFormat::Rgb24)) throw std::bad_alloc();
  const std::vector<int> columns = NearestSourcePositions(source.Width(), width);
  const std::vector<int> rows = NearestSourcePositions(source.Height(), height);
  for (int j = 0; j < height; ++j) {
    const Rgb* s = source.RGBRow(rows[static_cast<size_t>(j)]);
    Rgb* d = dest.RGBRow(j);
    for (int i = 0; i < width; ++i) d[i] = s[columns[static_cast<size_t>(i)]];
  }
}

// row = (weightC * row + weightS * before + 50) / 100 for weights adding up to 100. The sum stays
// below 25551, where the quotient by 100 equals (sum * 20972) >> 21.
void BlendWholeNumbers(uint8_t* row, const uint8_t* before, int n, uint16_t weightC, uint16_t weightS) {
  int i = 0;
#ifdef __SSE2__
  const __m128i wc = _mm_set1_epi16(static_cast<short>(weightC)), ws = _mm_set1_epi16(static_cast<short>(weightS));
  const __m128i half = _mm_set1_epi16(50), reciprocal = _mm_set1_epi16(20972), zero = _mm_setzero_si128();
  const auto blend = [&](__m128i c, __m128i s) {
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c, wc), _mm_mullo_epi16(s, ws)), half);
    return _mm_srli_epi16(_mm_mulhi_epu16(sum, reciprocal), 5);
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + i));
    const __m128i low = blend(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(s, zero));
    const __m128i high = blend(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(s, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < n; ++i) row[i] = static_cast<uint8_t>((weightC * row[i] + weightS * before[i] + 50) / 100);
}

}  // namespace

OpacityBlend::OpacityBlend(int opacityPercent)
    : table_(256 * 256), weightC_(static_cast<uint16_t>(opacityPercent)), weightS_(static_cast<uint16_t>(100 - opacityPercent)) {
  // The result depends only on the pair (filtered, before) at this opacity. The weights are
  // doubles and the sum extended: 0.01 and its multiples are not exact in either, and which
  // pairs land just beside a half, and so round the other way, depends on both roundings.
  const double e = opacityPercent / 100.0;
  const double f = (100 - opacityPercent) / 100.0;
  for (int c = 0; c < 256; ++c)
    for (int s = 0; s < 256; ++s)
      table_[c * 256 + s] = ClampByte(Round(static_cast<long double>(c) * e + static_cast<long double>(s) * f));
  // For most opacities no pair lies on a tie: then the result is the whole-number blend rounded.
  wholeNumbers_ = opacityPercent >= 0 && opacityPercent <= 100;
  for (int c = 0; c < 256 && wholeNumbers_; ++c)
    for (int s = 0; s < 256; ++s)
      if (table_[c * 256 + s] != (opacityPercent * c + (100 - opacityPercent) * s + 50) / 100) {
        wholeNumbers_ = false;
        break;
      }
}

void OpacityBlend::Row(uint8_t* row, const uint8_t* before, int n) const {
  if (wholeNumbers_) {
    BlendWholeNumbers(row, before, n, weightC_, weightS_);
  } else {
    for (int i = 0; i < n; ++i) row[i] = table_[row[i] * 256 + before[i]];
  }
}

namespace {

std::string MergeCaption(int opacityPercent) {
  char caption[32];
  std::snprintf(caption, sizeof caption, "Merge %d", opacityPercent);
  return caption;
}

// Trunc((row - y1 + 1) * (100 / ((y2 - 1 - y1) + 0.5))): the factor is formed in extended
// precision and held as a double, and the percentage a row reports at a whole number depends on
// that rounding.
class MergeProgress {
 public:
  MergeProgress(Processor& proc, int y1, int y2)
      : proc_(proc), y1_(y1), factor_(static_cast<double>(100.0L / ((y2 - 1 - y1) + 0.5L))) {}
  void RowDone(int y) const {
    if (proc_.HasProgressHandler())
      proc_.Progress(static_cast<int>(Trunc((y - y1_ + 1) * static_cast<long double>(factor_))));
  }

 private:
  Processor& proc_;
  int y1_;
  double factor_;
};

}  // namespace

void MergeWithOpacity(Processor& proc, const Bitmap& source, int opacityPercent) {
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24}), MergeCaption(opacityPercent));
  if (!frame) return;
  Bitmap& work = *frame->work;
  const int x1 = frame->x1, y1 = frame->y1;
  const int x2 = std::min(frame->x2, work.Width()), y2 = std::min(frame->y2, work.Height());

  // The before-copy is read as 24-bit colour; one in another format is converted on a copy.
  const Bitmap* rgbSource = &source;
  Bitmap converted;
  if (source.Format() != PixelFormat::Rgb24) {
    converted.Assign(source);
    converted.SetPixelFormat(PixelFormat::Rgb24);
    rgbSource = &converted;
  }
  // A source of the region's size is read as it is: sampling it would copy it unchanged.
  Bitmap scaled;
  if (rgbSource->Width() != x2 - x1 || rgbSource->Height() != y2 - y1) {
    ScaleNearestInto(*rgbSource, scaled, x2 - x1, y2 - y1);
    converted.FreeImage();
    rgbSource = &scaled;
  }

  const OpacityBlend blend(opacityPercent);
  const MergeProgress progress(proc, y1, y2);
  ParallelRows(
      y1, y2, int64_t{x2 - x1},
      [&](int y) { blend.Row(work.GetScanLine(y) + 3 * x1, rgbSource->GetScanLine(y - y1), 3 * (x2 - x1)); },
      [&](int y) { progress.RowDone(y); });
  scaled.FreeImage();
  converted.FreeImage();
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

void MergeDoneInLastStage(Processor& proc, int opacityPercent) {
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24}), MergeCaption(opacityPercent));
  if (!frame) return;
  const int y2 = std::min(frame->y2, frame->work->Height());
  const MergeProgress progress(proc, frame->y1, y2);
  for (int y = frame->y1; y < y2; ++y) progress.RowDone(y);
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace mondoray
