// Nearest-neighbour copy: target pixel (i, j) is the source pixel at the nearest-neighbour
// positions of column i and row j (NearestSourcePositions).

#include <cstring>
#include <vector>

#include "engine/nearest_positions.h"
#include "engine/numeric.h"
#include "geometry/resamplers.h"

namespace mondoray {

void NearestCopy(const Bitmap& source, Bitmap& target, const ResampleProgress& progress) {
  const int tw = target.Width(), th = target.Height();
  // Each target column and each target row maps to one fixed source index, found once here and
  // reused for every pixel.
  const std::vector<int> columns = NearestSourcePositions(source.Width(), tw);
  const std::vector<int> rows = NearestSourcePositions(source.Height(), th);
  source.CopyPaletteTo(target);
  // Bilevel pixels are single bits, so they are copied with GetBit and SetBit; every other format
  // copies BitCount()/8 whole bytes.
  const bool bits = source.Format() == PixelFormat::Bilevel;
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
      // The divisor is th + 0.5, so the percentage never reaches 100; with th = 4 the reports are
      // 0, 22, 44 and 66. A value is passed on only when it changes.
      const auto percent = static_cast<int>(Trunc(100.0L * j / (th + 0.5L)));
      if (percent != reported) progress(reported = percent);
    }
  }
}

}  // namespace mondoray
