#include "geometry/quarter_turn.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace mondoray {

namespace {

// A tile of 64 result rows by 32 result columns keeps the source lines it reads and the result
// lines it writes in the first-level cache, so the column-wise reads cost little more than the
// row-wise writes.
constexpr int kTileRows = 64;
constexpr int kTileColumns = 32;

struct TurnGeometry {
  std::vector<const uint8_t*> sourceRows;
  std::vector<uint8_t*> destRows;
  bool clockwise;
  int sourceWidth;
  int sourceHeight;
  // Result row r holds one source column; result column c one source row.
  int SourceColumn(int r) const { return clockwise ? r : sourceWidth - 1 - r; }
  int SourceRow(int c) const { return clockwise ? sourceHeight - 1 - c : c; }
  const uint8_t* Source(int c) const { return sourceRows[static_cast<size_t>(SourceRow(c))]; }
};

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Result rows r..r+3, columns c0..c1-1: four neighbouring source columns, read together from
// each source row.
template <size_t N>
void TurnFourRows(const TurnGeometry& g, int r, int c0, int c1) {
  const int first = g.clockwise ? r : g.sourceWidth - 4 - r;  // leftmost of the four columns
  const size_t offset = static_cast<size_t>(first) * N;
  uint8_t* out[4];  // out[j] receives source column first + j
  for (int j = 0; j < 4; ++j)
    out[j] = g.destRows[static_cast<size_t>(g.clockwise ? r + j : r + 3 - j)] + static_cast<size_t>(c0) * N;
  int c = c0;
  if constexpr (N == 3) {
    // Four-byte stores: the spare byte lands on the next pixel of the row, which is written
    // after it; only the row's last pixel needs the exact three bytes.
    const int wideEnd = std::min(c1, g.sourceHeight - 1);
    for (; c < wideEnd; ++c) {
      const uint8_t* s = g.Source(c) + offset;
      const uint64_t lo = Load64(s);
      const uint32_t hi = Load32(s + 8);
      Store32(out[0], static_cast<uint32_t>(lo));
      Store32(out[1], static_cast<uint32_t>(lo >> 24));
      Store32(out[2], static_cast<uint32_t>(lo >> 48) | (hi << 16));
      Store32(out[3], hi >> 8);
      for (uint8_t*& o : out) o += 3;
    }
  }
  for (; c < c1; ++c) {
    const uint8_t* s = g.Source(c) + offset;
    for (int j = 0; j < 4; ++j) {
      std::memcpy(out[j], s + j * N, N);
      out[j] += N;
    }
  }
}

template <size_t N>
void TurnOneRow(const TurnGeometry& g, int r, int c0, int c1) {
  const size_t offset = static_cast<size_t>(g.SourceColumn(r)) * N;
  uint8_t* out = g.destRows[static_cast<size_t>(r)] + static_cast<size_t>(c0) * N;
  for (int c = c0; c < c1; ++c, out += N) std::memcpy(out, g.Source(c) + offset, N);
}

template <size_t N>
void TurnWholeBytes(const TurnGeometry& g) {
  const int destHeight = g.sourceWidth;
  const int destWidth = g.sourceHeight;
  for (int r0 = 0; r0 < destHeight; r0 += kTileRows) {
    const int r1 = std::min(r0 + kTileRows, destHeight);
    for (int c0 = 0; c0 < destWidth; c0 += kTileColumns) {
      const int c1 = std::min(c0 + kTileColumns, destWidth);
      int r = r0;
      for (; r + 4 <= r1; r += 4) TurnFourRows<N>(g, r, c0, c1);
      for (; r < r1; ++r) TurnOneRow<N>(g, r, c0, c1);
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
      if (GetBit(g.Source(c), x)) SetBit(out, c, true);
  }
}

}  // namespace

void QuarterTurn(const Bitmap& source, Bitmap& dest, TurnDirection direction) {
  const int w = source.Width(), h = source.Height();
  const PixelFormat format = source.Format();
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
