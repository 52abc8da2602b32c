#pragma once
// Grey pictures encoded as baseline JPEG in bands of rows on several threads, into the very bytes
// libjpeg writes for them. A grey picture in colour (every pixel R = G = B) converts to constant
// colour planes, whose blocks all code alike, so only the luma takes transforms; each band codes
// its rows beside the others, and the bands are joined at their bit positions.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/bitmap.h"
#include "engine/byte_buffer.h"

namespace mondoray {

// A Huffman table as a JPEG stream carries it: the count of codes of each length 1..16, and the
// symbols in code order.
struct JpegHuffmanTable {
  std::array<uint8_t, 16> counts{};
  std::vector<uint8_t> symbols;
};

// What the stream's header settled, as libjpeg set it up for the picture.
struct JpegGreyTables {
  int components = 1;  // 1: grey; 3: YCbCr, the luma sampled 2 x 2 against the colour planes
  std::array<uint16_t, 64> lumaQuant{};  // in natural order
  JpegHuffmanTable lumaDc, lumaAc;
  // Three components only: the tables a colour block of zeros codes through.
  JpegHuffmanTable chromaDc, chromaAc;
};

// Whether this processor runs the band encoder (it needs AVX-512 with byte permutes).
bool GreyBandsAvailable();

// Appends the entropy-coded data and the end-of-image marker of image (PixelFormat::Grey8, or PixelFormat::Rgb24) to out,
// which holds the stream's header up to its start-of-scan segment. Returns false, out unchanged,
// when an PixelFormat::Rgb24 pixel has colour. Throws OperationCancelled when cancelled. Only where
// GreyBandsAvailable().
bool AppendGreyJpegScan(const Bitmap& image, const JpegGreyTables& tables, ByteBuffer& out);

}  // namespace mondoray
