#include "imagefiles/jpeg_grey_bands.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

#include "engine/byte_tables.h"
#include "engine/cancel.h"
#include "engine/cpu_features.h"
#include "engine/parallel_rows.h"
#include "engine/vector_intrinsics.h"
#include "imagefiles/jpeg_zigzag.h"

namespace mondoray {

namespace {

// Blocks transformed together, one in each lane of a vector of sixteen.
constexpr int kBatch = 16;
constexpr int kBatchPixels = 8 * kBatch;

struct Code {
  uint32_t bits = 0;
  int length = 0;
};

// The canonical codes of a table, by symbol; length 0 for a symbol the table lacks.
std::array<Code, 256> Codes(const JpegHuffmanTable& table) {
  std::array<Code, 256> codes{};
  uint32_t code = 0;
  size_t k = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int i = 0; i < table.counts[static_cast<size_t>(length - 1)]; ++i, ++k) {
      if (k >= table.symbols.size()) return {};
      codes[table.symbols[k]] = {code++, length};
    }
    code <<= 1;
  }
  return codes;
}

struct Coding {
  std::array<Code, 256> dc, ac;
  Code chromaBlock;  // a colour block of zeros: DC difference 0, end of block
  std::array<int32_t, 64> half;  // rounding terms of the quantisation, natural order
  std::array<float, 64> reciprocal;
};

// Whether every symbol an 8-bit picture can need has a code.
bool Complete(const Coding& c, int components) {
  for (int n = 0; n <= 11; ++n)
    if (c.dc[static_cast<size_t>(n)].length == 0) return false;
  for (int run = 0; run < 16; ++run)
    for (int n = 1; n <= 10; ++n)
      if (c.ac[static_cast<size_t>(run << 4 | n)].length == 0) return false;
  return c.ac[0x00].length > 0 && c.ac[0xF0].length > 0 && (components == 1 || c.chromaBlock.length > 0);
}

inline void StoreBigEndian(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

inline uint64_t LoadBigEndian(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// Bits in order, gathered in a word and written eight bytes at a time. The word's low 64 - free
// bits are pending; a word written out leaves the bits that did not fit in it, above which the
// written ones linger until shifted out.
template <class Output>
struct Bits {
  uint8_t* at = nullptr;
  uint64_t acc = 0;
  int free = 64;
  // n <= 32 bits, value < 2^n.
  void Put(uint64_t value, int n) {
    free -= n;
    if (free >= 0) {
      acc = acc << n | value;
      return;
    }
    acc = acc << (n + free) | value >> -free;
    at = Output::Write(at, acc);
    free += 64;
    acc = value;
  }
  int Pending() const { return 64 - free; }
};

// Without the stream's zero bytes after 0xFF: the bits of a band whose bit position in the stream
// is not known yet.
struct Raw {
  static uint8_t* Write(uint8_t* at, uint64_t word) {
    StoreBigEndian(at, word);
    return at + 8;
  }
};

// As the stream carries them: a zero byte follows every 0xFF.
struct Stuffed {
  static uint8_t* Write(uint8_t* at, uint64_t word) {
    if ((((~word) - 0x0101010101010101u) & word & 0x8080808080808080u) == 0) {  // no byte is 0xFF
      StoreBigEndian(at, word);
      return at + 8;
    }
    for (int shift = 56; shift >= 0; shift -= 8) at = Byte(at, static_cast<uint8_t>(word >> shift));
    return at;
  }
  static uint8_t* Byte(uint8_t* at, uint8_t b) {
    *at++ = b;
    if (b == 0xFF) *at++ = 0;
    return at;
  }
};

using RawBits = Bits<Raw>;
using StuffedBits = Bits<Stuffed>;

// The pending bits of a stream, the last byte filled up with ones.
void Finish(StuffedBits& bits) {
  int pending = bits.Pending();
  for (; pending >= 8; pending -= 8) bits.at = Stuffed::Byte(bits.at, static_cast<uint8_t>(bits.acc >> (pending - 8)));
  if (pending > 0) bits.at = Stuffed::Byte(bits.at, static_cast<uint8_t>(bits.acc << (8 - pending) | 0xFFu >> pending));
  bits.free = 64;
}

struct Geometry {
  int width, height, components;
  int blocksWide, blocksHigh;  // luma blocks
  int mcuRows, mcusWide;
  int batches;      // of kBatch blocks across a row of blocks
  int paddedWidth;  // luma bytes kept of a row: the batches' width
};

Geometry GeometryOf(const Bitmap& image, int components) {
  Geometry g{};
  g.width = image.Width();
  g.height = image.Height();
  g.components = components;
  g.blocksWide = (g.width + 7) / 8;
  g.blocksHigh = (g.height + 7) / 8;
  const int mcu = components == 3 ? 16 : 8;
  g.mcusWide = (g.width + mcu - 1) / mcu;
  g.mcuRows = (g.height + mcu - 1) / mcu;
  g.batches = (g.blocksWide + kBatch - 1) / kBatch;
  g.paddedWidth = g.batches * kBatchPixels;
  return g;
}

// Byte permutes for a batch of blocks: byte 8b + c of two vectors into lane 16c + b (column c of
// block b); and the zigzag order.
struct Permutes {
  alignas(64) uint8_t columns[2][64];
  uint8_t zigzagOf[64];  // the zigzag position of each natural index
  Permutes() {
    for (int i = 0; i < 64; ++i) zigzagOf[kZigzagToNatural[i]] = static_cast<uint8_t>(i);
    for (int half = 0; half < 2; ++half)
      for (int j = 0; j < 64; ++j) columns[half][j] = static_cast<uint8_t>((j % 16) * 8 + 4 * half + j / 16);
  }
};

const Permutes& PermuteTables() {
  static const Permutes permutes;
  return permutes;
}

// Luma row y (the last row stands in below the picture), repeated right of the picture to the
// padded width as the encoder's edge blocks have it.
bool LumaRow(const Bitmap& image, const Geometry& g, int y, uint8_t* out) {
  const uint8_t* row = image.GetScanLine(std::min(y, g.height - 1));
  if (g.components == 1 && image.Format() == PixelFormat::Grey8) {
    std::memcpy(out, row, static_cast<size_t>(g.width));
  } else if (!GreyChannel(row, static_cast<size_t>(g.width), out)) {
    return false;
  }
  std::memset(out + g.width, out[g.width - 1], static_cast<size_t>(g.paddedWidth - g.width));
  return true;
}

typedef int32_t I32 __attribute__((vector_size(64)));

template <int kShift>
MONDORAY_AVX512_BYTES inline I32 Descale(I32 x) {
  return (x + (1 << (kShift - 1))) >> kShift;
}

// The integer forward transform along one dimension of eight values (every lane a block): rows
// first, scaled up by 4, then columns, which take that scale out again and leave an overall 8.
template <bool kRows>
MONDORAY_AVX512_BYTES inline void Transform8(const I32* d, I32* out, int stride) {
  constexpr int kOdd = kRows ? 11 : 15;
  const I32 tmp0 = d[0] + d[7], tmp7 = d[0] - d[7], tmp1 = d[1] + d[6], tmp6 = d[1] - d[6];
  const I32 tmp2 = d[2] + d[5], tmp5 = d[2] - d[5], tmp3 = d[3] + d[4], tmp4 = d[3] - d[4];
  const I32 tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
  if constexpr (kRows) {
    out[0] = (tmp10 + tmp11) << 2;
    out[4 * stride] = (tmp10 - tmp11) << 2;
  } else {
    out[0] = Descale<2>(tmp10 + tmp11);
    out[4 * stride] = Descale<2>(tmp10 - tmp11);
  }
  const I32 z1 = (tmp12 + tmp13) * 4433;
  out[2 * stride] = Descale<kOdd>(z1 + tmp13 * 6270);
  out[6 * stride] = Descale<kOdd>(z1 + tmp12 * -15137);
  const I32 o1 = tmp4 + tmp7, o2 = tmp5 + tmp6, o3 = tmp4 + tmp6, o4 = tmp5 + tmp7;
  const I32 z5 = (o3 + o4) * 9633;
  const I32 p1 = o1 * -7373, p2 = o2 * -20995, p3 = o3 * -16069 + z5, p4 = o4 * -3196 + z5;
  out[7 * stride] = Descale<kOdd>(tmp4 * 2446 + p1 + p3);
  out[5 * stride] = Descale<kOdd>(tmp5 * 16819 + p2 + p4);
  out[3 * stride] = Descale<kOdd>(tmp6 * 25172 + p2 + p3);
  out[1 * stride] = Descale<kOdd>(tmp7 * 12299 + p1 + p4);
}

// The coefficients of one row of blocks: per batch of kBatch blocks, each zigzag position's
// values (a lane per block; AC values as they are coded) and the mask of the blocks where it is
// not zero.
struct BlockRow {
  std::vector<int16_t> values;     // batches x 64 x kBatch
  std::vector<uint16_t> nonzero;   // batches x 64
  explicit BlockRow(const Geometry& g)
      : values(static_cast<size_t>(g.batches) * 64 * kBatch), nonzero(static_cast<size_t>(g.batches) * 64) {}
  const int16_t* Values(int block) const {
    return values.data() + static_cast<size_t>(block / kBatch) * 64 * kBatch + block % kBatch;
  }
  const uint16_t* Nonzero(int block) const { return nonzero.data() + static_cast<size_t>(block / kBatch) * 64; }
};

// Transforms and quantises the batches of a row of blocks from its eight luma rows.
MONDORAY_AVX512_BYTES void TransformRow(const uint8_t* const* rows, const Geometry& g, const Coding& coding, BlockRow& out) {
  const Permutes& p = PermuteTables();
  const __m512i firstHalf = _mm512_load_si512(p.columns[0]), secondHalf = _mm512_load_si512(p.columns[1]);
  for (int batch = 0; batch < g.batches; ++batch) {
    I32 pass1[64];  // row r, coefficient k at 8r + k
    for (int r = 0; r < 8; ++r) {
      const uint8_t* at = rows[r] + static_cast<size_t>(batch) * kBatchPixels;
      const __m512i lo = _mm512_loadu_si512(at), hi = _mm512_loadu_si512(at + 64);
      const __m512i c03 = _mm512_permutex2var_epi8(lo, firstHalf, hi), c47 = _mm512_permutex2var_epi8(lo, secondHalf, hi);
      I32 d[8];
      d[0] = reinterpret_cast<I32>(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(c03, 0))) - 128;
      d[1] = reinterpret_cast<I32>(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(c03, 1))) - 128;
      d[2] = reinterpret_cast<I32>(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(c03, 2))) - 128;
      d[3] = reinterpret_cast<I32>(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(c03, 3))) - 128;
      d[4] = reinterpret_cast<I32>(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(c47, 0))) - 128;
      d[5] = reinterpret_cast<I32>(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(c47, 1))) - 128;
      d[6] = reinterpret_cast<I32>(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(c47, 2))) - 128;
      d[7] = reinterpret_cast<I32>(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(c47, 3))) - 128;
      Transform8<true>(d, pass1 + 8 * r, 1);
    }
    int16_t* values = out.values.data() + static_cast<size_t>(batch) * 64 * kBatch;
    uint16_t* nonzero = out.nonzero.data() + static_cast<size_t>(batch) * 64;
    for (int k = 0; k < 8; ++k) {
      I32 column[8], coefficient[8];
      for (int r = 0; r < 8; ++r) column[r] = pass1[8 * r + k];
      Transform8<false>(column, coefficient, 1);
      for (int u = 0; u < 8; ++u) {
        // |x| rounded to the nearest multiple of its divisor 8q, halves away from zero: (|x| + 4q) >> 3
        // divided by q, whose quotient the single reciprocal gives exactly from the value plus a half.
        const int natural = 8 * u + k;
        const __m512i x = reinterpret_cast<__m512i>(coefficient[u]);
        const __m512i n = _mm512_srli_epi32(_mm512_add_epi32(_mm512_abs_epi32(x), _mm512_set1_epi32(coding.half[static_cast<size_t>(natural)])), 3);
        const __m512 q = _mm512_mul_ps(_mm512_add_ps(_mm512_cvtepi32_ps(n), _mm512_set1_ps(0.5f)),
                                       _mm512_set1_ps(coding.reciprocal[static_cast<size_t>(natural)]));
        __m512i v = _mm512_cvttps_epi32(q);
        v = _mm512_mask_sub_epi32(v, _mm512_cmplt_epi32_mask(x, _mm512_setzero_si512()), _mm512_setzero_si512(), v);
        const int zigzag = p.zigzagOf[natural];
        nonzero[zigzag] = _mm512_test_epi32_mask(v, v);
        if (natural > 0) {
          // An AC value is kept as its category (bits of its magnitude; from the exponent of the
          // magnitude as a single) below the bits it is coded with.
          const __m512i magnitude = _mm512_abs_epi32(v);
          const __m512i exponent = _mm512_srli_epi32(_mm512_castps_si512(_mm512_cvtepi32_ps(magnitude)), 23);
          const __m512i category = _mm512_maskz_sub_epi32(_mm512_test_epi32_mask(v, v), exponent, _mm512_set1_epi32(126));
          const __m512i below = _mm512_sub_epi32(_mm512_sllv_epi32(_mm512_set1_epi32(1), category), _mm512_set1_epi32(1));
          const __m512i coded = _mm512_and_si512(_mm512_add_epi32(v, _mm512_srai_epi32(v, 31)), below);
          v = _mm512_or_si512(_mm512_slli_epi32(coded, 4), category);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + zigzag * kBatch), _mm512_cvtepi32_epi16(v));
      }
    }
  }
}

// The zigzag positions of block `lane` of a batch that are not zero, one bit each.
MONDORAY_AVX512_BYTES inline uint64_t NonzeroMask(const uint16_t* nonzero, int lane) {
  const __m512i bit = _mm512_set1_epi16(static_cast<short>(1 << lane));
  const uint64_t low = _mm512_test_epi16_mask(_mm512_loadu_si512(nonzero), bit);
  const uint64_t high = _mm512_test_epi16_mask(_mm512_loadu_si512(nonzero + 32), bit);
  return low | high << 32;
}

// A value's magnitude category and its bits as the stream has them (one less when negative).
inline void PutCoded(auto& bits, const Code& code, int category, int value) {
  const uint32_t extra = static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << category) - 1);
  bits.Put(code.bits << category | extra, code.length + category);
}

inline int Category(int value) {
  const unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
  return magnitude ? 32 - __builtin_clz(magnitude) : 0;
}

// One luma block: its DC as a difference to the block before, its AC as runs of zeros.
MONDORAY_AVX512_BYTES inline void CodeBlock(auto& bits, const Coding& c, const BlockRow& row, int block, int& lastDc) {
  const int16_t* values = row.Values(block);
  const int dc = values[0];
  const int diff = dc - lastDc;
  lastDc = dc;
  const int dcCategory = Category(diff);
  PutCoded(bits, c.dc[static_cast<size_t>(dcCategory)], dcCategory, diff);
  uint64_t mask = NonzeroMask(row.Nonzero(block), block % kBatch) & ~uint64_t{1};
  int last = 0;
  while (mask) {
    const int i = __builtin_ctzll(mask);
    mask &= mask - 1;
    int run = i - last - 1;
    for (; run > 15; run -= 16) bits.Put(c.ac[0xF0].bits, c.ac[0xF0].length);
    const unsigned coded = static_cast<uint16_t>(values[i * kBatch]);
    const unsigned category = coded & 15;
    const Code& code = c.ac[static_cast<size_t>(run << 4) | category];
    bits.Put(uint64_t{code.bits} << category | coded >> 4, code.length + static_cast<int>(category));
    last = i;
  }
  if (last != 63) bits.Put(c.ac[0x00].bits, c.ac[0x00].length);
}

// A block the encoder adds to fill a unit at the picture's right or bottom edge: it repeats the
// DC of the block coded before it, so its difference is 0, and has no AC.
inline void CodeFillBlock(auto& bits, const Coding& c) {
  bits.Put(c.dc[0].bits, c.dc[0].length);
  bits.Put(c.ac[0x00].bits, c.ac[0x00].length);
}

// The rows of blocks of one unit row (two for colour), transformed as each band needs them.
class Band {
 public:
  Band(const Bitmap& image, const Geometry& g, const Coding& coding)
      : image_(image), g_(g), coding_(coding), luma_(static_cast<size_t>(8) * g.paddedWidth), rows_{BlockRow(g), BlockRow(g)} {}

  // Transforms block row r into slot `slot`; false where the picture has colour.
  bool Transform(int r, int slot) {
    const uint8_t* rows[8];
    for (int i = 0; i < 8; ++i) {
      uint8_t* row = luma_.data() + static_cast<size_t>(i) * g_.paddedWidth;
      if (!LumaRow(image_, g_, 8 * r + i, row)) return false;
      rows[i] = row;
    }
    TransformRow(rows, g_, coding_, rows_[static_cast<size_t>(slot)]);
    return true;
  }

  // Codes unit row m (its block rows transformed); lastDc carries the luma DC prediction.
  MONDORAY_AVX512_BYTES void Code(auto& bits, int m, int& lastDc) const {
    const BlockRow& top = rows_[0];
    if (g_.components == 1) {
      for (int b = 0; b < g_.blocksWide; ++b) CodeBlock(bits, coding_, top, b, lastDc);
      return;
    }
    const BlockRow& bottom = rows_[1];
    const bool haveBottom = 2 * m + 1 < g_.blocksHigh;
    for (int j = 0; j < g_.mcusWide; ++j) {
      const int left = 2 * j;
      const bool haveRight = left + 1 < g_.blocksWide;
      CodeBlock(bits, coding_, top, left, lastDc);
      if (haveRight) CodeBlock(bits, coding_, top, left + 1, lastDc); else CodeFillBlock(bits, coding_);
      if (haveBottom) {
        CodeBlock(bits, coding_, bottom, left, lastDc);
        if (haveRight) CodeBlock(bits, coding_, bottom, left + 1, lastDc); else CodeFillBlock(bits, coding_);
      } else {
        CodeFillBlock(bits, coding_);
        CodeFillBlock(bits, coding_);
      }
      bits.Put(coding_.chromaBlock.bits, coding_.chromaBlock.length);
      bits.Put(coding_.chromaBlock.bits, coding_.chromaBlock.length);
    }
  }

  // The quantised DC of the last luma block coded in unit row m: the prediction the next row
  // starts from.
  int LastDc(int m) {
    const int r = g_.components == 3 ? 2 * m + 1 : m;
    int64_t sum = 0;
    for (int i = 0; i < 8; ++i) {
      uint8_t* row = luma_.data();
      if (!LumaRow(image_, g_, 8 * r + i, row)) return 0;  // the band above finds the colour
      for (int x = 8 * (g_.blocksWide - 1); x < 8 * g_.blocksWide; ++x) sum += row[x] - 128;
    }
    // The transform's DC is the sum of the level-shifted values, quantised as every coefficient.
    const int q = coding_.half[0] / 4;
    const int n = static_cast<int>(((sum < 0 ? -sum : sum) + 4 * q) >> 3) / q;
    return sum < 0 ? -n : n;
  }

 private:
  const Bitmap& image_;
  const Geometry& g_;
  const Coding& coding_;
  std::vector<uint8_t> luma_;  // eight rows of the padded width
  BlockRow rows_[2];
};

enum class Outcome { Done, Colour, NoRoom };

// Codes the unit rows in `threads` bands at once, each in its own part of out's room after the
// header: band 0 as the stream's bytes, the others' bits unstuffed until their place in the
// stream is known, then joined behind band 0 in order. NoRoom where several bands do not fit
// their parts (one band grows out as it needs).
Outcome CodeInBands(const Bitmap& image, const Geometry& g, const Coding& coding, int threads, ByteBuffer& out) {
  const size_t header = out.Size();
  const size_t most = [&] {
    const size_t blocks = g.components == 3 ? 6 * static_cast<size_t>(g.mcusWide) : static_cast<size_t>(g.blocksWide);
    return 2 * (blocks * 216 + 64);  // every coefficient coded at its longest, every byte stuffed
  }();
  out.Reserve(most);
  const auto partStart = [&](int t) { return header + (out.Capacity() - header) * static_cast<size_t>(t) / static_cast<size_t>(threads); };
  std::vector<size_t> written(static_cast<size_t>(threads));  // each part's bytes
  std::vector<RawBits> ends(static_cast<size_t>(threads));     // and the bits after them
  StuffedBits stream;
  std::atomic<bool> colour = false, noRoom = false, stop = false;
  const CancelFlag* cancel = CurrentCancelFlag();
  ThreadTeam team(threads);
  team.Run([&](int t) {
    const CancelScope scope(cancel);
    const int first = static_cast<int>(int64_t{g.mcuRows} * t / threads), end = static_cast<int>(int64_t{g.mcuRows} * (t + 1) / threads);
    Band band(image, g, coding);
    int lastDc = first > 0 ? band.LastDc(first - 1) : 0;
    const size_t start = partStart(t), limit = partStart(t + 1);
    auto run = [&](auto& bits) {
      bits.at = out.Data() + start;
      for (int m = first; m < end; ++m) {
        if (stop.load(std::memory_order_relaxed)) return;
        if ((m - first) % 4 == 0) {
          try {
            ThrowIfCancelled();
          } catch (...) {
            stop = true;
            throw;
          }
        }
        const int rowsOfBlocks = g.components == 3 ? 2 : 1;
        for (int r = 0; r < rowsOfBlocks && rowsOfBlocks * m + r < g.blocksHigh; ++r)
          if (!band.Transform(rowsOfBlocks * m + r, r)) {
            colour = stop = true;
            return;
          }
        const size_t at = static_cast<size_t>(bits.at - out.Data());
        if (threads == 1) {
          out.SetSize(at);
          out.Reserve(most);
          bits.at = out.Data() + at;
        } else if (at + most > limit) {
          noRoom = stop = true;
          return;
        }
        band.Code(bits, m, lastDc);
      }
      written[static_cast<size_t>(t)] = static_cast<size_t>(bits.at - out.Data()) - start;
    };
    if (t == 0)
      run(stream);
    else
      run(ends[static_cast<size_t>(t)]);
  });
  if (colour) return Outcome::Colour;
  if (noRoom) return Outcome::NoRoom;

  // Each band behind the one before, continuing the stream's bits. The stream's end stays ahead
  // of the bands still to come unless a band stuffs more than the gap; those bands move aside.
  size_t at = header + written[0];
  size_t worst = at + 16;
  for (int t = 1; t < threads; ++t) worst += 2 * written[static_cast<size_t>(t)] + 8;
  std::vector<std::vector<uint8_t>> moved(static_cast<size_t>(threads));
  for (size_t t = 1, end = at; t < static_cast<size_t>(threads); ++t) {
    const size_t start = partStart(static_cast<int>(t)), n = written[t];
    end += 2 * n + 8;  // the stream's end at most once band t is in
    if (worst > out.Capacity() || end > start) moved[t].assign(out.Data() + start, out.Data() + start + n);
  }
  out.SetSize(at);
  out.Reserve(worst - at);
  stream.at = out.Data() + at;
  for (int t = 1; t < threads; ++t) {
    const size_t n = written[static_cast<size_t>(t)];
    const std::vector<uint8_t>& aside = moved[static_cast<size_t>(t)];
    const uint8_t* bytes = aside.empty() ? out.Data() + partStart(t) : aside.data();
    for (size_t i = 0; i < n; i += 8) {
      const uint64_t word = LoadBigEndian(bytes + i);
      stream.Put(word >> 32, 32);
      stream.Put(word & 0xFFFFFFFFu, 32);
    }
    const RawBits& end = ends[static_cast<size_t>(t)];
    const int pending = end.Pending();
    const uint64_t bits = pending == 0 ? 0 : end.acc & (~uint64_t{0} >> (64 - pending));
    if (pending > 32) stream.Put(bits >> 32, pending - 32);
    stream.Put(bits & 0xFFFFFFFFu, std::min(pending, 32));
  }
  Finish(stream);
  *stream.at++ = 0xFF;
  *stream.at++ = 0xD9;
  out.SetSize(static_cast<size_t>(stream.at - out.Data()));
  return Outcome::Done;
}

}  // namespace

bool GreyBandsAvailable() { return HaveAvx512Bytes(); }

bool AppendGreyJpegScan(const Bitmap& image, const JpegGreyTables& tables, ByteBuffer& out) {
  const int components = tables.components;
  if ((components != 1 && components != 3) || image.IsEmpty()) return false;
  if (image.Format() != PixelFormat::Rgb24 && !(image.Format() == PixelFormat::Grey8 && components == 1)) return false;
  Coding coding;
  coding.dc = Codes(tables.lumaDc);
  coding.ac = Codes(tables.lumaAc);
  if (components == 3) {
    const Code dc = Codes(tables.chromaDc)[0], eob = Codes(tables.chromaAc)[0];
    if (dc.length > 0 && eob.length > 0) coding.chromaBlock = {dc.bits << eob.length | eob.bits, dc.length + eob.length};
  }
  for (size_t i = 0; i < 64; ++i) {
    const int q = tables.lumaQuant[i];
    if (q < 1 || q > 255) return false;
    coding.half[i] = 4 * q;
    coding.reciprocal[i] = 1.0f / static_cast<float>(q);
  }
  if (!Complete(coding, components)) return false;
  const Geometry g = GeometryOf(image, components);

  const int threads = std::clamp(WorkerThreads(), 1, std::min(8, std::max(1, g.mcuRows / 4)));
  const size_t headerSize = out.Size();
  Outcome outcome = threads > 1 ? CodeInBands(image, g, coding, threads, out) : Outcome::NoRoom;
  if (outcome == Outcome::NoRoom) outcome = CodeInBands(image, g, coding, 1, out);
  if (outcome == Outcome::Colour) {
    out.SetSize(headerSize);
    return false;
  }
  return true;
}

}  // namespace mondoray
