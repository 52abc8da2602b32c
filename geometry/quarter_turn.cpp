#include "geometry/quarter_turn.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace mondoray {

namespace {

// A tile of 64 x 64 pixels keeps the source lines it reads and the result lines it writes in
// the first-level cache, so the column-wise reads cost no more than the row-wise writes.
constexpr int kTile = 64;

struct TurnGeometry {
  std::vector<const uint8_t*> sourceRows;
  std::vector<uint8_t*> destRows;
  bool clockwise;
  int sourceWidth;
  int sourceHeight;
  // Result row r holds one source column; result column c one source row.
  int SourceColumn(int r) const { return clockwise ? r : sourceWidth - 1 - r; }
  int SourceRow(int c) const { return clockwise ? sourceHeight - 1 - c : c; }
};

template <size_t N>
void TurnWholeBytes(const TurnGeometry& g) {
  const int destHeight = g.sourceWidth;
  const int destWidth = g.sourceHeight;
  for (int r0 = 0; r0 < destHeight; r0 += kTile) {
    const int r1 = std::min(r0 + kTile, destHeight);
    for (int c0 = 0; c0 < destWidth; c0 += kTile) {
      const int c1 = std::min(c0 + kTile, destWidth);
      for (int r = r0; r < r1; ++r) {
        const size_t sourceOffset = static_cast<size_t>(g.SourceColumn(r)) * N;
        uint8_t* out = g.destRows[static_cast<size_t>(r)] + static_cast<size_t>(c0) * N;
        for (int c = c0; c < c1; ++c, out += N)
          std::memcpy(out, g.sourceRows[static_cast<size_t>(g.SourceRow(c))] + sourceOffset, N);
      }
    }
  }
}

void TurnBits(const TurnGeometry& g, size_t rowLen) {
  const int destHeight = g.sourceWidth;
  const int destWidth = g.sourceHeight;
  for (int r = 0; r < destHeight; ++r) {
    uint8_t* out = g.destRows[static_cast<size_t>(r)];
    std::memset(out, 0, rowLen);
    const int x = g.SourceColumn(r);
    for (int c = 0; c < destWidth; ++c)
      if (GetBit(g.sourceRows[static_cast<size_t>(g.SourceRow(c))], x)) SetBit(out, c, true);
  }
}

}  // namespace

void QuarterTurn(const TIEBitmap& source, TIEBitmap& dest, TurnDirection direction) {
  const int w = source.Width(), h = source.Height();
  const TIEPixelFormat format = source.PixelFormat();
  dest.RemoveAlphaChannel();
  if (source.IsEmpty()) {
    dest.FreeImage();
    return;
  }
  if (!dest.Allocate(h, w, format)) throw std::bad_alloc();
  source.CopyPaletteTo(dest);

  TurnGeometry g{{}, {}, direction == TurnDirection::Clockwise, w, h};
  g.sourceRows.resize(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) g.sourceRows[static_cast<size_t>(y)] = source.GetScanLine(y);
  g.destRows.resize(static_cast<size_t>(w));
  for (int y = 0; y < w; ++y) g.destRows[static_cast<size_t>(y)] = dest.GetScanLine(y);

  switch (source.BitCount()) {
    case 1: TurnBits(g, static_cast<size_t>(dest.RowLen())); break;
    case 8: TurnWholeBytes<1>(g); break;
    case 16: TurnWholeBytes<2>(g); break;
    case 24: TurnWholeBytes<3>(g); break;
    case 32: TurnWholeBytes<4>(g); break;
    case 48: TurnWholeBytes<6>(g); break;
    default: throw std::logic_error("QuarterTurn: unexpected pixel size");
  }
}

}  // namespace mondoray
