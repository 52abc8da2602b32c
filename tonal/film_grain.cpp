#include "tonal/film_grain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/byte_tables.h"
#include "engine/cpu_features.h"
#include "engine/numeric.h"
#include "engine/parallel_rows.h"
#include "engine/sha256.h"
#include "engine/vector_intrinsics.h"
#include "tonal/grey_by_luminance.h"

namespace mondoray {

namespace {

using Extended = long double;

constexpr int kOctaves = 3;
// Each octave's lattice is this much coarser than the one before, at this share of its amplitude:
// the finer one sets the grain, the coarser ones clump it. Not 2, so that the octaves' lattice
// lines do not meet.
constexpr double kLacunarity = 1.9;
constexpr double kPersistence = 0.5;
// Besides its gradient, each lattice point has a random value of up to this size: gradient noise
// alone is 0 at every lattice point, a grid the eye finds in an even tone.
constexpr double kValueShare = 0.5;
// Scales the sum of the octaves to a standard deviation of about 1: unscaled it is 0.358, measured
// over large areas at every size.
constexpr double kNoiseScale = 1 / 0.358;
// Rows handled together: they share the lattice rows they lie between.
constexpr int kBandRows = 32;
// Columns handled together: their weights stay in the nearest cache over a band's rows.
constexpr int kTileColumns = 512;

// SplitMix64's finaliser: every bit of the input reaches every bit of the output.
constexpr uint64_t Mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr uint64_t RotateLeft(uint64_t x, int n) { return (x << n) | (x >> (64 - n)); }

// Sixteen unit gradients, at 11.25 degrees and every 22.5 after it, written out from the two pairs
// of values they take, so that no library function decides a bit.
constexpr double kCos11 = 0.98078528040323043, kSin11 = 0.19509032201612825;  // of 11.25 degrees
constexpr double kCos33 = 0.83146961230254524, kSin33 = 0.55557023301960218;  // of 33.75 degrees
constexpr std::array<std::array<double, 2>, 16> kGradients = {{{kCos11, kSin11},
                                                               {kCos33, kSin33},
                                                               {kSin33, kCos33},
                                                               {kSin11, kCos11},
                                                               {-kSin11, kCos11},
                                                               {-kSin33, kCos33},
                                                               {-kCos33, kSin33},
                                                               {-kCos11, kSin11},
                                                               {-kCos11, -kSin11},
                                                               {-kCos33, -kSin33},
                                                               {-kSin33, -kCos33},
                                                               {-kSin11, -kCos11},
                                                               {kSin11, -kCos11},
                                                               {kSin33, -kCos33},
                                                               {kCos33, -kSin33},
                                                               {kCos11, -kSin11}}};

// 6t^5 - 15t^4 + 10t^3: the blend between lattice points, smooth to the second derivative.
inline double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// A 64-bit hash of a row's bytes: four lanes of multiply and rotate, mixed at the end.
uint64_t RowHash(const uint8_t* bytes, size_t count) {
  constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull, kPrime2 = 0xC2B2AE3D27D4EB4Full;
  uint64_t lanes[4] = {kPrime1, kPrime2, ~kPrime1, ~kPrime2};
  auto take = [&](uint64_t& lane, uint64_t word) { lane = RotateLeft(lane + word * kPrime2, 31) * kPrime1; };
  size_t i = 0;
  for (; i + 32 <= count; i += 32)
    for (size_t k = 0; k < 4; ++k) {
      uint64_t word;
      std::memcpy(&word, bytes + i + 8 * k, 8);
      take(lanes[k], word);
    }
  for (size_t k = 0; i < count; i += 8, ++k) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, std::min<size_t>(8, count - i));
    take(lanes[k], word);
  }
  uint64_t hash = Mix64(count);
  for (uint64_t lane : lanes) hash = Mix64(hash ^ lane);
  return hash;
}

void AddLittleEndian(Sha256& sha, uint64_t value, int bytes) {
  char text[8];
  for (int i = 0; i < bytes; ++i) text[i] = static_cast<char>(value >> (8 * i));
  sha.Add(std::string_view(text, static_cast<size_t>(bytes)));
}

// An octave is summed over each row in whole numbers: its weights in units of 2^-14, the lattice's
// values in units of 2^-12, their products and sums exactly, in 32 bits (they stay below 2^30), so
// that no vector width or order of additions changes a bit.
constexpr int kWeightBits = 14;
constexpr int kLatticeBits = 12;
constexpr double kNoiseUnit = 0x1p-26;  // of a product

// x rounded half up to a whole number, for |x| below 2^15.
inline int32_t RoundedSmall(double x) { return static_cast<int32_t>(x + (32768 + 0.5)) - 32768; }

// One octave's values over a row of pixels, cell by cell: the pixels from column start[c] to
// start[c + 1] lie in lattice column c, between the values A, B of column c and A', B' of c + 1
// (lattice[c - first] and the next, each A then B), and get w0 A + w1 B + w2 A' + w3 B' with their
// column's weights w (four a column), added to the octaves before (sum, where given). Columns
// [x1, x2) go to out[0, x2 - x1).
struct OctaveRun {
  const int16_t* lattice;
  int32_t first, last;    // the lattice columns of x1 and x2 - 1
  const int32_t* start;   // by lattice column, from first
  const int16_t* weights; // by picture column
  const int32_t* sum;     // by pixel from x1, or null
};

void OctaveValues(const OctaveRun& run, int x1, int x2, int32_t* out) {
  for (int32_t c = run.first; c <= run.last; ++c) {
    const int16_t* v = run.lattice + 2 * (c - run.first);
    const int xs = std::max(x1, run.start[c - run.first]), xe = std::min(x2, run.start[c - run.first + 1]);
    for (int x = xs; x < xe; ++x) {
      const int16_t* w = run.weights + 4 * static_cast<ptrdiff_t>(x);
      const int32_t value = w[0] * v[0] + w[1] * v[1] + w[2] * v[2] + w[3] * v[3];
      out[x - x1] = run.sum ? run.sum[x - x1] + value : value;
    }
  }
}

// The same, eight pixels at a time. A cell's last step may reach into the next cell's pixels, which
// that cell writes again after it, or up to 7 values beyond x2 (out, sum and the weights have room
// for them); so out must not be sum.
MONDORAY_AVX2 void OctaveValuesWide(const OctaveRun& run, int x1, int x2, int32_t* out) {
  const int16_t* weights = run.weights;
  const int32_t* sum = run.sum;
  for (int32_t c = run.first; c <= run.last; ++c) {
    int64_t values;  // A, B, A', B'
    std::memcpy(&values, run.lattice + 2 * (c - run.first), 8);
    const __m256i v = _mm256_set1_epi64x(values);
    const int xs = std::max(x1, run.start[c - run.first]), xe = std::min(x2, run.start[c - run.first + 1]);
    for (int x = xs; x < xe; x += 8) {
      const auto* w = reinterpret_cast<const __m256i*>(weights + 4 * static_cast<ptrdiff_t>(x));
      // w0 A + w1 B and w2 A' + w3 B' of pixels 0..3, then of 4..7; summed in pairs, they come as
      // pixels 0, 1, 4, 5, 2, 3, 6, 7.
      const __m256i low = _mm256_madd_epi16(_mm256_loadu_si256(w), v);
      const __m256i high = _mm256_madd_epi16(_mm256_loadu_si256(w + 1), v);
      __m256i value = _mm256_permute4x64_epi64(_mm256_hadd_epi32(low, high), 0xD8);
      if (sum) value = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sum + (x - x1))), value);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (x - x1)), value);
    }
  }
}

// How much grain each grey level gets: the strength's levels, less towards black and white by the bias.
struct GrainScale {
  double levels;  // at the middle grey
  double bias;    // 0..1
};

// The grain in levels at a pixel of grey level g and noise n, rounded half up: the conversion
// truncates, so a bias is added and taken away again as a whole number (the grain's values lie
// far within it, a few dozen levels at most).
constexpr int kRoundingBias = 512;
inline int Delta(const GrainScale& scale, int g, double n) {
  const double fromMiddle = g * (2 / 255.0) - 1;
  const double levels = scale.levels * (1 - scale.bias * (fromMiddle * fromMiddle));
  return static_cast<int>(levels * n + (kRoundingBias + 0.5)) - kRoundingBias;
}

// out[x] = grey[x] with the grain of noise[x] added, for x in [0, count); into Rgb24 pixels (three
// equal channels) where rgb is set, else one byte each.
void GrainGreys(const uint8_t* grey, const double* noise, const GrainScale& scale, int count, uint8_t* out, bool rgb) {
  for (int x = 0; x < count; ++x) {
    const uint8_t g = ClampByte(grey[x] + Delta(scale, grey[x], noise[x]));
    if (rgb)
      out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = g;
    else
      out[x] = g;
  }
}

// The same, 16 pixels at a time, to the bit; returns the pixels done.
MONDORAY_AVX2 int GrainGreysWide(const uint8_t* grey, const double* noise, const GrainScale& scale, int count,
                                 uint8_t* out, bool rgb) {
  const __m256d toMiddle = _mm256_set1_pd(2 / 255.0), one = _mm256_set1_pd(1);
  const __m256d levels = _mm256_set1_pd(scale.levels), bias = _mm256_set1_pd(scale.bias);
  const __m256d rounding = _mm256_set1_pd(kRoundingBias + 0.5);
  const __m128i unbias = _mm_set1_epi32(kRoundingBias);
  // Each grey three times, for blue, green and red.
  const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i spread2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x));
    const __m128i greys[4] = {_mm_cvtepu8_epi32(bytes), _mm_cvtepu8_epi32(_mm_srli_si128(bytes, 4)),
                              _mm_cvtepu8_epi32(_mm_srli_si128(bytes, 8)), _mm_cvtepu8_epi32(_mm_srli_si128(bytes, 12))};
    __m128i sums[4];
    for (int k = 0; k < 4; ++k) {
      const __m256d fromMiddle = _mm256_sub_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(greys[k]), toMiddle), one);
      const __m256d scaled =
          _mm256_mul_pd(levels, _mm256_sub_pd(one, _mm256_mul_pd(bias, _mm256_mul_pd(fromMiddle, fromMiddle))));
      const __m128i delta = _mm_sub_epi32(
          _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(scaled, _mm256_loadu_pd(noise + x + 4 * k)), rounding)), unbias);
      sums[k] = _mm_add_epi32(greys[k], delta);
    }
    // Limited to 0..255 by the saturating packs.
    const __m128i result = _mm_packus_epi16(_mm_packus_epi32(sums[0], sums[1]), _mm_packus_epi32(sums[2], sums[3]));
    if (rgb) {
      __m128i* to = reinterpret_cast<__m128i*>(out + 3 * x);
      _mm_storeu_si128(to, _mm_shuffle_epi8(result, spread0));
      _mm_storeu_si128(to + 1, _mm_shuffle_epi8(result, spread1));
      _mm_storeu_si128(to + 2, _mm_shuffle_epi8(result, spread2));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), result);
    }
  }
  return x;
}

}  // namespace

// One octave's lattice and, for every column of the picture, its lattice column and the weights
// of the four values around it.
struct GrainRenderer::Octave {
  double cellsPerPixel = 0;
  double offsetX = 0, offsetY = 0;
  double amplitude = 0;
  uint64_t key = 0;
  std::vector<int32_t> cell;   // by picture column
  std::vector<int32_t> start;  // by lattice column from cell[0]: its first picture column, and one more
  std::vector<int16_t> weights;  // w0 .. w3 by picture column, and 8 columns more to read whole vectors

  // The lattice row just above picture row y.
  int32_t RowOf(int y) const { return static_cast<int32_t>((y + 0.5) * cellsPerPixel + offsetY); }
  // Gradient and value of lattice point (i, j).
  void Point(int32_t i, int32_t j, double& gx, double& gy, double& value) const {
    const uint64_t h = Mix64(key ^ (uint64_t{static_cast<uint32_t>(j)} << 32 | static_cast<uint32_t>(i)));
    const auto& g = kGradients[h >> 60];
    gx = g[0], gy = g[1];
    value = kValueShare * (static_cast<double>((h >> 8) & 0xFFFFFF) * 0x1p-23 - 1);
  }
};

// The noise of a band of rows: the lattice rows the band lies between, made once, and each row's
// values over a span of columns.
class GrainRenderer::BandNoise {
 public:
  explicit BandNoise(const GrainRenderer& renderer) : renderer_(renderer), octaves_(renderer.octaves_.size()) {}

  // For rows [y1, y2) and columns [x1, x2) of the picture.
  void Prepare(int y1, int y2, int x1, int x2) {
    for (size_t k = 0; k < octaves_.size(); ++k) {
      const Octave& octave = renderer_.octaves_[k];
      Lattice& lattice = octaves_[k];
      lattice.first = octave.cell[static_cast<size_t>(x1)];
      lattice.j = octave.RowOf(y1);
      const size_t columns = static_cast<size_t>(octave.cell[static_cast<size_t>(x2 - 1)] + 2 - lattice.first);
      const size_t rows = static_cast<size_t>(octave.RowOf(y2 - 1) + 2 - lattice.j);
      for (auto* values : {&lattice.gx, &lattice.gy, &lattice.value}) values->resize(rows * columns);
      lattice.columns = columns;
      for (size_t r = 0; r < rows; ++r)
        for (size_t i = 0; i < columns; ++i)
          octave.Point(lattice.first + static_cast<int32_t>(i), lattice.j + static_cast<int32_t>(r),
                       lattice.gx[r * columns + i], lattice.gy[r * columns + i], lattice.value[r * columns + i]);
    }
  }

  // The noise at pixels [x1, x2) of picture row y (within those prepared), to noise[0, x2 - x1).
  void Row(int y, int x1, int x2, double* noise) {
    const size_t count = static_cast<size_t>(x2 - x1);
    sums_[0].resize(count + 8), sums_[1].resize(count + 8);
    for (size_t k = 0; k < octaves_.size(); ++k) {
      const Octave& octave = renderer_.octaves_[k];
      const Lattice& lattice = octaves_[k];
      const int32_t first = octave.cell[static_cast<size_t>(x1)], last = octave.cell[static_cast<size_t>(x2 - 1)] + 1;
      const double ly = (y + 0.5) * octave.cellsPerPixel + octave.offsetY;
      const int32_t j = octave.RowOf(y);
      const double fy = ly - j, v = Fade(fy), fy1 = fy - 1;
      // Per lattice column, its points above and below blended for this row: A, the slope along
      // x, and B, the value where x meets the column.
      const size_t above = static_cast<size_t>(j - lattice.j) * lattice.columns + static_cast<size_t>(first - lattice.first);
      const size_t below = above + lattice.columns;
      const double *gxa = &lattice.gx[above], *gya = &lattice.gy[above], *va = &lattice.value[above];
      const double *gxb = &lattice.gx[below], *gyb = &lattice.gy[below], *vb = &lattice.value[below];
      const size_t columns = static_cast<size_t>(last - first + 1);
      values_.resize(2 * columns);
      const double scale = octave.amplitude * (1 << kLatticeBits);
      for (size_t i = 0; i < columns; ++i) {
        values_[2 * i] = static_cast<int16_t>(RoundedSmall(((1 - v) * gxa[i] + v * gxb[i]) * scale));
        values_[2 * i + 1] =
            static_cast<int16_t>(RoundedSmall(((1 - v) * (gya[i] * fy + va[i]) + v * (gyb[i] * fy1 + vb[i])) * scale));
      }
      // The octaves are summed in turns between the two rows of sums, the first one last.
      int32_t* out = sums_[(octaves_.size() - 1 - k) % 2].data();
      const OctaveRun run{values_.data(), first, last - 1, octave.start.data() + (first - octave.cell[0]),
                          octave.weights.data(), k == 0 ? nullptr : sums_[(octaves_.size() - k) % 2].data()};
      if (HaveAvx2())
        OctaveValuesWide(run, x1, x2, out);
      else
        OctaveValues(run, x1, x2, out);
    }
    for (size_t x = 0; x < count; ++x) noise[x] = sums_[0][x] * kNoiseUnit;
  }

 private:
  // Gradients and values of lattice rows j, j + 1, ... over lattice columns first, first + 1, ...
  struct Lattice {
    int32_t first = 0, j = 0;
    size_t columns = 0;
    std::vector<double> gx, gy, value;
  };

  const GrainRenderer& renderer_;
  std::vector<Lattice> octaves_;
  std::vector<int16_t> values_;
  std::array<std::vector<int32_t>, 2> sums_;
};

uint64_t PictureFingerprint(const Bitmap& picture) {
  const int height = picture.Height();
  const size_t rowBytes = (static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.BitCount()) + 7) / 8;
  std::vector<uint64_t> rows(static_cast<size_t>(height));
  ParallelRows(
      0, height, static_cast<int64_t>(rowBytes),
      [&](int y) { rows[static_cast<size_t>(y)] = RowHash(picture.GetScanLine(y), rowBytes); }, [](int) {});
  Sha256 sha;
  AddLittleEndian(sha, static_cast<uint64_t>(picture.Width()), 4);
  AddLittleEndian(sha, static_cast<uint64_t>(height), 4);
  AddLittleEndian(sha, static_cast<uint64_t>(picture.Format()), 1);
  for (uint64_t row : rows) AddLittleEndian(sha, row, 8);
  const std::array<uint8_t, 32> digest = sha.Finish();
  uint64_t fingerprint = 0;
  for (int i = 0; i < 8; ++i) fingerprint = fingerprint << 8 | digest[static_cast<size_t>(i)];
  return fingerprint;
}

GrainRenderer::GrainRenderer(const FilmGrainSettings& grain, int width, int height, uint64_t fingerprint) {
  const uint64_t seed = Mix64(fingerprint ^ Mix64(grain.seed + 0x9E3779B97F4A7C15ull));
  const double shortSide = std::max(1, std::min(width, height));
  // Grains finer than a pixel cannot be shown: the finest lattice lies a pixel apart at least.
  double spacing = std::max(grain.size / 1000 * shortSide, 1.0), amplitude = kNoiseScale;
  const size_t columns = static_cast<size_t>(std::max(width, 0));
  octaves_.resize(kOctaves);
  for (int k = 0; k < kOctaves; ++k) {
    Octave& octave = octaves_[static_cast<size_t>(k)];
    octave.key = Mix64(seed + static_cast<uint64_t>(k + 1) * 0xD1B54A32D192ED03ull);
    octave.cellsPerPixel = 1 / spacing;
    octave.amplitude = amplitude;
    // Where the lattice lies under the pixels, a fraction of a cell chosen by the seed.
    octave.offsetX = static_cast<double>(Mix64(octave.key ^ 1) >> 11) * 0x1p-53;
    octave.offsetY = static_cast<double>(Mix64(octave.key ^ 2) >> 11) * 0x1p-53;
    octave.cell.resize(columns);
    octave.weights.assign(4 * (columns + 8), 0);
    for (size_t x = 0; x < columns; ++x) {
      const double lx = (static_cast<double>(x) + 0.5) * octave.cellsPerPixel + octave.offsetX;
      const int32_t i = static_cast<int32_t>(lx);
      const double f = lx - i, u = Fade(f);
      octave.cell[x] = i;
      // The pixel's value: (1 - u) (A_i f + B_i) + u (A_i+1 (f - 1) + B_i+1).
      const double w[4] = {(1 - u) * f, 1 - u, u * (f - 1), u};
      for (size_t k = 0; k < 4; ++k) octave.weights[4 * x + k] = static_cast<int16_t>(RoundedSmall(w[k] * (1 << kWeightBits)));
    }
    if (columns > 0) {
      octave.start.assign(static_cast<size_t>(octave.cell.back() - octave.cell.front()) + 2, static_cast<int32_t>(columns));
      for (size_t x = columns; x-- > 0;)
        octave.start[static_cast<size_t>(octave.cell[x] - octave.cell.front())] = static_cast<int32_t>(x);
      // A lattice column no pixel lies in starts where the next one does.
      for (size_t c = octave.start.size() - 1; c-- > 0;) octave.start[c] = std::min(octave.start[c], octave.start[c + 1]);
    }
    spacing *= kLacunarity;
    amplitude *= kPersistence;
  }
  levels_ = grain.strength / 100.0 * kFullGrainLevels;
  bias_ = grain.bias / 100.0;
}

GrainRenderer::~GrainRenderer() = default;

void GrainRenderer::Render(const Bitmap& source, Bitmap& dest, int x1, int y1, int x2, int y2, int left, int top,
                           const std::function<void(int y)>& rowsDone) const {
  const int width = x2 - x1;
  if (width <= 0 || y2 <= y1) return;
  const bool grey8 = source.Format() == PixelFormat::Grey8;
  const bool wide = HaveAvx2();
  const GrainScale scale{levels_, bias_};
  const int bands = (y2 - y1 + kBandRows - 1) / kBandRows;
  ParallelRows(
      0, bands, int64_t{width} * kBandRows,
      [&](int band) {
        const int first = y1 + band * kBandRows, last = std::min(y2, first + kBandRows);
        BandNoise bandNoise(*this);
        bandNoise.Prepare(first + top, last + top, x1 + left, x2 + left);
        std::vector<double> noise(kTileColumns);
        std::vector<uint8_t> levels(kTileColumns);
        // Tile by tile, so that the columns' weights stay in the nearest cache for the band's rows.
        for (int tx1 = x1; tx1 < x2; tx1 += kTileColumns) {
          const int tx2 = std::min(x2, tx1 + kTileColumns), count = tx2 - tx1;
          for (int y = first; y < last; ++y) {
            bandNoise.Row(y + top, tx1 + left, tx2 + left, noise.data());
            const uint8_t* in = source.GetScanLine(y) + (grey8 ? 1 : 3) * tx1;
            uint8_t* out = dest.GetScanLine(y) + (grey8 ? 1 : 3) * tx1;
            if (!grey8 && !GreyChannel(in, static_cast<size_t>(count), levels.data())) {
              // In colour: each pixel gets the grain of its grey by luminance in every channel.
              for (int x = 0; x < count; ++x) {
                const Rgb c = reinterpret_cast<const Rgb*>(in)[x];
                const int delta = Delta(scale, c.r == c.g && c.g == c.b ? c.g : LuminanceGrey(c), noise[static_cast<size_t>(x)]);
                reinterpret_cast<Rgb*>(out)[x] = {ClampByte(c.b + delta), ClampByte(c.g + delta), ClampByte(c.r + delta)};
              }
              continue;
            }
            const uint8_t* grey = grey8 ? in : levels.data();
            const int done = wide ? GrainGreysWide(grey, noise.data(), scale, count, out, !grey8) : 0;
            GrainGreys(grey + done, noise.data() + done, scale, count - done, out + (grey8 ? 1 : 3) * done, !grey8);
          }
        }
      },
      [&](int band) {
        if (rowsDone) rowsDone(std::min(y2, y1 + (band + 1) * kBandRows) - 1);
      });
}

void FilmGrain(Processor& proc, const FilmGrainSettings& grain) {
  if (grain.strength == 0) return;
  auto frame = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24, PixelFormat::Grey8}), "FilmGrain");
  if (!frame) return;
  const Bitmap& picture = proc.Picture();
  const GrainRenderer renderer(grain, picture.Width(), picture.Height(), PictureFingerprint(picture));
  Bitmap& work = *frame->work;
  const int x1 = frame->x1, y1 = frame->y1;
  const int x2 = std::min(frame->x2, work.Width()), y2 = std::min(frame->y2, work.Height());
  const int left = frame->selectionWork ? frame->mask->x1 : 0, top = frame->selectionWork ? frame->mask->y1 : 0;
  const double step = static_cast<double>(100 / ((static_cast<Extended>(y2 - 1) - y1) + 0.5L));
  renderer.Render(work, work, x1, y1, x2, y2, left, top, [&](int y) {
    if (proc.HasProgressHandler()) proc.Progress(static_cast<int>(Trunc((y - y1 + 1) * static_cast<Extended>(step))));
  });
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

}  // namespace mondoray
