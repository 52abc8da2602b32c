// Nearest-neighbour copy: target pixel (i, j) is source pixel (Trunc(ratio_x * i), Trunc(ratio_y * j))
// with each ratio held as a double and the product taken in extended precision, so an exact
// multiple can fall just below its whole number (3 -> 9 columns maps 0,0,0,0,1,1,1,2,2).

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/numeric.h"
#include "geometry/resamplers.h"

namespace mondoray {

namespace {

std::vector<int> SourcePositions(int sourceSize, int targetSize) {
  const double ratio = static_cast<double>(sourceSize) / targetSize;
  std::vector<int> map(static_cast<size_t>(targetSize));
  for (int i = 0; i < targetSize; ++i)
    map[static_cast<size_t>(i)] =
        static_cast<int>(std::min<int64_t>(Trunc(static_cast<long double>(ratio) * i), sourceSize - 1));
  return map;
}

}  // namespace

void NearestCopy(const TIEBitmap& source, TIEBitmap& target, const ResampleProgress& progress) {
  const int tw = target.Width(), th = target.Height();
  const std::vector<int> columns = SourcePositions(source.Width(), tw);
  const std::vector<int> rows = SourcePositions(source.Height(), th);
  source.CopyPaletteTo(target);
  const bool bits = source.PixelFormat() == ie1g;
  const size_t bytes = static_cast<size_t>(source.BitCount() / 8);
  int reported = -1;
  for (int j = 0; j < th; ++j) {
    const uint8_t* in = source.GetScanLine(rows[static_cast<size_t>(j)]);
    uint8_t* out = target.GetScanLine(j);
    if (bits) {
      for (int i = 0; i < tw; ++i) SetBit(out, i, GetBit(in, columns[static_cast<size_t>(i)]));
    } else {
      for (int i = 0; i < tw; ++i)
        std::memcpy(out + static_cast<size_t>(i) * bytes, in + static_cast<size_t>(columns[static_cast<size_t>(i)]) * bytes,
                    bytes);
    }
    if (progress) {
      const auto percent = static_cast<int>(Trunc(100.0L * j / (th + 0.5L)));
      if (percent != reported) progress(reported = percent);
    }
  }
}

}  // namespace mondoray
