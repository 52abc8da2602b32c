#include "tonal/grey_mix.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/cpu_features.h"
#include "engine/errors.h"
#include "engine/large_buffer.h"
#include "engine/numeric.h"
#include "engine/parallel_rows.h"
#include "tonal/grey_by_luminance.h"
#include "tonal/grey_mix_kernel.h"
#include "tonal/srgb_light.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

using Extended = long double;

// A slider's gain is quantised to 1/4096 stop (0.02 % of brightness), looked up, not computed.
constexpr int kStopSteps = 4096;  // the kernel splits a gain at 2^12
constexpr int kMaxStopStep = static_cast<int>(kMixColourStops * kStopSteps);
static_assert(kMaxStopStep == kMixMaxStopStep);

// How much of a slider's effect a colour gets by its saturation S = C / M (HSV): 0 for a neutral
// pixel, rising smoothly to 1 at S = 1/2 and beyond. Indexed by C * 256 + M.
const std::vector<float>& SaturationWeights() {
  static const auto table = [] {
    std::vector<float> t(256 * 256, 0.0f);
    for (int m = 1; m < 256; ++m)
      for (int c = 0; c <= m; ++c) {
        const double s = std::min(2.0 * c / m, 1.0);
        t[static_cast<size_t>(c * 256 + m)] = static_cast<float>(s * s * (3 - 2 * s));
      }
    return t;
  }();
  return table;
}

// The band of the hue circle a hue code lies in: the slider at its start and the smooth share
// s of the next one (0 at the start's centre, 1 at the next's).
struct Band {
  int first, next;
  double share;
};

Band BandAt(uint16_t code) {
  const auto& colours = MixColours();
  const double h = static_cast<double>(code) / 128;
  int k = kMixColourCount - 1;
  while (k > 0 && colours[static_cast<size_t>(k)].hue > h) --k;
  const double start = colours[static_cast<size_t>(k)].hue;
  const double end = k + 1 < kMixColourCount ? colours[static_cast<size_t>(k) + 1].hue : 360.0;
  const double t = (h - start) / (end - start);
  // Smoothstep: the gain and its slope run on without a break at each centre and stay between
  // the two sliders.
  return {k, (k + 1) % kMixColourCount, t * t * (3 - 2 * t)};
}

const MixBase* FindBase(std::string_view name) {
  for (const MixBase& base : MixBases())
    if (base.name == name) return &base;
  return nullptr;
}

const ColourFilter* FindFilter(std::string_view name) {
  for (const ColourFilter& filter : ColourFilters())
    if (filter.name == name) return &filter;
  return nullptr;
}

}  // namespace

const std::vector<MixBase>& MixBases() {
  // The films' weights are the channel weights published for them, not measured spectral curves.
  static const std::vector<MixBase> bases = {
      {"luminance", "", 21.26, 71.52, 7.22},
      {"panchromatic", "", 100.0 / 3, 100.0 / 3, 100.0 / 3},
      {"tri-x-400", "Kodak Tri-X 400", 25, 35, 40},
      {"t-max-100", "Kodak T-Max 100", 24, 37, 39},
      {"t-max-400", "Kodak T-Max 400", 27, 36, 37},
      {"hp5", "Ilford HP5", 23, 37, 40},
      {"fp4", "Ilford FP4", 28, 41, 31},
      {"delta-100", "Ilford Delta 100", 21, 42, 37},
      {"delta-400", "Ilford Delta 400", 22, 42, 36},
      {"delta-3200", "Ilford Delta 3200", 31, 36, 33},
      {"pan-f", "Ilford Pan F", 33, 36, 31},
      {"sfx", "Ilford SFX", 36, 31, 33},
      {"xp2-super", "Ilford XP2 Super", 21, 42, 37},
      {"agfapan-25", "Agfapan 25", 25, 39, 36},
      {"agfapan-100", "Agfapan 100", 21, 40, 39},
      {"agfapan-400", "Agfapan 400", 20, 41, 39},
      {"agfa-200x", "AGFA 200X", 18, 41, 41},
  };
  return bases;
}

bool IsFilmBase(std::string_view name) {
  const MixBase* base = FindBase(name);
  return base && !base->caption.empty();
}

const std::vector<ColourFilter>& ColourFilters() {
  static const std::vector<ColourFilter> filters = {
      {"none", 1, 1, 1},          {"red", 1, 0.05, 0},   {"orange", 1, 0.6, 0},
      {"yellow", 1, 1, 0.05},     {"yellow-green", 0.6, 1, 0.3}, {"green", 0.2, 1, 0.3},
      {"cyan", 0.05, 1, 1},       {"blue", 0, 0.05, 1},  {"purple", 1, 0.05, 1},
  };
  return filters;
}

const std::array<MixColour, kMixColourCount>& MixColours() {
  static constexpr std::array<MixColour, kMixColourCount> colours = {{{"red", 0},
                                                                       {"orange", 30},
                                                                       {"yellow", 60},
                                                                       {"green", 120},
                                                                       {"aqua", 180},
                                                                       {"blue", 240},
                                                                       {"purple", 270},
                                                                       {"magenta", 300}}};
  return colours;
}

MixWeights WeightsOf(const GreyMixSettings& mix) {
  double red, green, blue;
  if (mix.base == "custom") {
    red = mix.customWeights[0], green = mix.customWeights[1], blue = mix.customWeights[2];
    if (std::abs(red + green + blue) < kCustomWeightMinSum)
      throw Error("the mix's weights add up to (nearly) 0, so they cannot be scaled to keep greys");
  } else if (const MixBase* base = FindBase(mix.base)) {
    red = base->red, green = base->green, blue = base->blue;
  } else {
    throw Error("unknown mix base \"" + mix.base + "\"");
  }
  const ColourFilter* filter = FindFilter(mix.filter);
  if (!filter) throw Error("unknown colour filter \"" + mix.filter + "\"");
  red *= filter->red, green *= filter->green, blue *= filter->blue;
  const double sum = red + green + blue;
  if (std::abs(sum) < 1e-9) throw Error("the filter leaves no light of the mix's weights");
  return {red / sum, green / sum, blue / sum};
}

namespace {

// The HSV hue code of the colour (R - G, 0, B - G), which has the hue of (R, G, B): the hue depends
// on the differences only. In singles and without a branch, so that the compiler runs it over
// many pixels at once; the same code everywhere.
inline uint16_t HueCodeOfDifferences(int a, int b) {
  const int max = std::max(std::max(a, 0), b), min = std::min(std::min(a, 0), b);
  const int chroma = max - min;
  // hue = 60 * numerator / chroma + offset; the offset in codes, one turn ahead. Ties go to red,
  // then green, as HSV takes them.
  // Masks from sign bits (the values are small): a >= 0 and a >= b; 0 >= a and 0 >= b.
  const int redMax = (~a & (b - a - 1)) >> 31;
  const int greenMax = ~redMax & (((a - 1) & (b - 1)) >> 31);
  const int blueMax = ~redMax & ~greenMax;
  const int numerator = (redMax & -b) | (greenMax & (b - a)) | (blueMax & a);
  const int offset = ((greenMax & (120 * 128)) | (blueMax & (240 * 128))) + kHueCodes;
  const float t = static_cast<float>(numerator) * (60.0f * 128.0f) / static_cast<float>(std::max(chroma, 1)) +
                  static_cast<float>(offset);
  int code = static_cast<int>(t + 0.5f);
  code -= kHueCodes & ~((code - kHueCodes) >> 31);
  code -= kHueCodes & ~((code - kHueCodes) >> 31);
  code ^= (code ^ kNoHue) & ((chroma - 1) >> 31);
  return static_cast<uint16_t>(code);
}

// The hue codes of the block rows [first, last) of a MixHuePlane: each block's sums of R - G and
// B - G over its pixels, then running column sums of those over the block rows, kept in a ring
// and moved down one block row at a time, and the three-block sums along each row. Sums of 36
// differences fit 16 bits. The columns carry a zero on either side, so that a window cut by the
// rectangle's side sums the pixels inside it. Written once, compiled for plain x86-64 and for
// AVX2, with the same results: only whole numbers and single division, addition and conversion,
// exact in either.
struct HueBlocks {
  const Bitmap& colour;
  int x1, y1, x2, y2;
  int blocksWide, blocksHigh;
  uint16_t* codes;
};

// The sums of R - G (a) and B - G (b) over each block of block row by of the rectangle from
// (x1, y1), width x height; rowA and rowB: room for a pixel row, its length even.
inline __attribute__((always_inline)) void BlockRowSums(const Bitmap& colour, int x1, int y1, int width, int height, int by,
                                                        int16_t* rowA, int16_t* rowB, int16_t* a, int16_t* b, size_t blocks) {
  const size_t w = static_cast<size_t>(width);
  for (size_t k = 0; k < blocks; ++k) a[k] = 0, b[k] = 0;
  for (int y = y1 + 2 * by; y < y1 + std::min(height, 2 * by + 2); ++y) {
    const uint8_t* px = reinterpret_cast<const uint8_t*>(colour.RGBRow(y) + x1);  // blue, green, red
    for (size_t x = 0; x < w; ++x) {
      rowA[x] = static_cast<int16_t>(px[3 * x + 2] - px[3 * x + 1]);
      rowB[x] = static_cast<int16_t>(px[3 * x] - px[3 * x + 1]);
    }
    for (size_t k = 0; k < blocks; ++k) {
      a[k] = static_cast<int16_t>(a[k] + rowA[2 * k] + rowA[2 * k + 1]);
      b[k] = static_cast<int16_t>(b[k] + rowB[2 * k] + rowB[2 * k + 1]);
    }
  }
}

inline __attribute__((always_inline)) void HueBlocksBody(const HueBlocks& r, int first, int last) {
  constexpr int kRing = 4;  // the window's three block rows and the one leaving it
  const size_t blocks = static_cast<size_t>(r.blocksWide);
  std::vector<int16_t> rowA(2 * blocks, 0), rowB(2 * blocks, 0);  // one pixel row, its length even
  std::vector<int16_t> ringA(blocks * kRing), ringB(blocks * kRing);
  std::vector<int16_t> columnA(blocks + 2, 0), columnB(blocks + 2, 0);
  int16_t* const colA = columnA.data() + 1;
  int16_t* const colB = columnB.data() + 1;
  auto enter = [&](int by) {
    int16_t* a = ringA.data() + static_cast<size_t>(by % kRing) * blocks;
    int16_t* b = ringB.data() + static_cast<size_t>(by % kRing) * blocks;
    BlockRowSums(r.colour, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, by, rowA.data(), rowB.data(), a, b, blocks);
    for (size_t k = 0; k < blocks; ++k) colA[k] = static_cast<int16_t>(colA[k] + a[k]), colB[k] = static_cast<int16_t>(colB[k] + b[k]);
  };
  auto leave = [&](int by) {
    const int16_t* a = ringA.data() + static_cast<size_t>(by % kRing) * blocks;
    const int16_t* b = ringB.data() + static_cast<size_t>(by % kRing) * blocks;
    for (size_t k = 0; k < blocks; ++k) colA[k] = static_cast<int16_t>(colA[k] - a[k]), colB[k] = static_cast<int16_t>(colB[k] - b[k]);
  };
  auto emit = [&](int by) {
    uint16_t* out = r.codes + static_cast<size_t>(by) * blocks;
    for (size_t k = 0; k < blocks; ++k)
      out[k] = HueCodeOfDifferences(colA[k - 1] + colA[k] + colA[k + 1], colB[k - 1] + colB[k] + colB[k + 1]);
  };
  // The block rows above the first one's window too, as the first step takes the topmost away.
  for (int by = std::max(0, first - 2); by < std::min(r.blocksHigh, last + 1); ++by) {
    enter(by);
    const int centre = by - 1;
    if (centre < first) continue;
    if (centre - 2 >= 0) leave(centre - 2);
    emit(centre);
  }
  // The last block row's window, cut at the bottom.
  for (int centre = std::max(first, r.blocksHigh - 1); centre < last; ++centre) {
    if (centre - 2 >= 0) leave(centre - 2);
    emit(centre);
  }
}

// The conversion's mix with the hues found on the way, one group of block rows at a time: each
// block row's sums are taken from its pixels just before they are mixed (and their greys written
// over them), so the picture is read once and no hue plane is made. The block rows just outside a
// group, which another thread may have mixed already, come from sums taken before (edges). The
// hue codes are those of MixHuePlane to the bit: the same whole-number sums and HueCodeOfDifferences.
struct FusedMix {
  Bitmap& work;
  int width, height, blocksWide, blocksHigh;
  const GreyMixer& mixer;
  const std::vector<int16_t>& edges;  // per group: the sums of the block row above it and of its first
};

inline __attribute__((always_inline)) int64_t FusedMixBody(const FusedMix& f, int group, int first, int last,
                                                           std::array<uint64_t, 256>& hist) {
  const size_t blocks = static_cast<size_t>(f.blocksWide), w = static_cast<size_t>(f.width);
  std::vector<int16_t> rowA(2 * blocks, 0), rowB(2 * blocks, 0);  // a pixel row, its length even
  // Three block rows' sums (the one above, the centre, the one below), kept in turn.
  std::vector<int16_t> sums(6 * blocks, 0);
  int16_t* aboveA = sums.data();
  int16_t* aboveB = aboveA + blocks;
  int16_t* centreA = aboveB + blocks;
  int16_t* centreB = centreA + blocks;
  int16_t* belowA = centreB + blocks;
  int16_t* belowB = belowA + blocks;
  std::vector<int16_t> columnA(blocks + 2, 0), columnB(blocks + 2, 0);
  int16_t* const colA = columnA.data() + 1;
  int16_t* const colB = columnB.data() + 1;
  std::vector<uint16_t> codes(blocks);
  std::vector<uint8_t> grey(w);
  const int16_t* edge = f.edges.data() + static_cast<size_t>(group) * 4 * blocks;
  if (first > 0) {
    std::copy_n(edge, blocks, aboveA);
    std::copy_n(edge + blocks, blocks, aboveB);
  }
  BlockRowSums(f.work, 0, 0, f.width, f.height, first, rowA.data(), rowB.data(), centreA, centreB, blocks);
  int64_t clipped = 0;
  for (int k = first; k < last; ++k) {
    if (k + 1 >= f.blocksHigh) {
      std::fill_n(belowA, blocks, 0), std::fill_n(belowB, blocks, 0);
    } else if (k + 1 < last) {
      BlockRowSums(f.work, 0, 0, f.width, f.height, k + 1, rowA.data(), rowB.data(), belowA, belowB, blocks);
    } else {  // the next group's first block row, taken before any was mixed
      const int16_t* next = f.edges.data() + static_cast<size_t>(group + 1) * 4 * blocks + 2 * blocks;
      std::copy_n(next, blocks, belowA);
      std::copy_n(next + blocks, blocks, belowB);
    }
    for (size_t j = 0; j < blocks; ++j) {
      colA[j] = static_cast<int16_t>(aboveA[j] + centreA[j] + belowA[j]);
      colB[j] = static_cast<int16_t>(aboveB[j] + centreB[j] + belowB[j]);
    }
    for (size_t j = 0; j < blocks; ++j)
      codes[j] = HueCodeOfDifferences(colA[j - 1] + colA[j] + colA[j + 1], colB[j - 1] + colB[j] + colB[j + 1]);
    for (int y = 2 * k; y < std::min(f.height, 2 * k + 2); ++y) {
      clipped += f.mixer.MixRowByBlocks(f.work.RGBRow(y), codes.data(), f.width, grey.data());
      for (size_t x = 0; x < w; ++x) ++hist[grey[x]];
      std::memcpy(f.work.RGBRow(y), grey.data(), w);  // the row's colours are needed no more
    }
    std::swap(aboveA, centreA), std::swap(aboveB, centreB);
    std::swap(centreA, belowA), std::swap(centreB, belowB);
  }
  return clipped;
}

__attribute__((flatten)) int64_t FusedMixPlain(const FusedMix& f, int group, int first, int last,
                                               std::array<uint64_t, 256>& hist) {
  return FusedMixBody(f, group, first, last, hist);
}
MONDORAY_AVX2 __attribute__((flatten)) int64_t FusedMixAvx2(const FusedMix& f, int group, int first, int last,
                                                            std::array<uint64_t, 256>& hist) {
  return FusedMixBody(f, group, first, last, hist);
}

__attribute__((flatten)) void HueBlocksPlain(const HueBlocks& r, int first, int last) { HueBlocksBody(r, first, last); }
MONDORAY_AVX2 __attribute__((flatten)) void HueBlocksAvx2(const HueBlocks& r, int first, int last) {
  HueBlocksBody(r, first, last);
}

}  // namespace

MixHuePlane::MixHuePlane(const Bitmap& colour, int x1, int y1, int x2, int y2)
    : width_(std::max(x2 - x1, 0)), height_(std::max(y2 - y1, 0)), blocksWide_((width_ + 1) / 2), blocksHigh_((height_ + 1) / 2) {
  if (width_ == 0 || height_ == 0) return;
  codes_ = AllocateLarge<uint16_t>(static_cast<size_t>(blocksWide_) * static_cast<size_t>(blocksHigh_));
  const HueBlocks blocks{colour, x1, y1, x2, y2, blocksWide_, blocksHigh_, codes_.get()};
  const bool avx2 = HaveAvx2();
  const int groups = std::min(blocksHigh_, 4 * std::max(1, WorkerThreads()));
  ParallelRows(
      0, groups, int64_t{width_} * (height_ / groups),
      [&](int g) {
        const int first = static_cast<int>(int64_t{blocksHigh_} * g / groups);
        const int last = static_cast<int>(int64_t{blocksHigh_} * (g + 1) / groups);
        (avx2 ? HueBlocksAvx2 : HueBlocksPlain)(blocks, first, last);
      },
      [](int) {});
}

uint16_t MixHuePlane::At(int x, int y) const {
  if (!codes_) return kNoHue;
  x = std::clamp(x, 0, width_ - 1), y = std::clamp(y, 0, height_ - 1);
  return codes_[static_cast<size_t>(y / 2) * static_cast<size_t>(blocksWide_) + static_cast<size_t>(x / 2)];
}


double SaturationWeightOf(Rgb colour) {
  const int max = std::max({colour.r, colour.g, colour.b}), min = std::min({colour.r, colour.g, colour.b});
  return SaturationWeights()[static_cast<size_t>((max - min) * 256 + max)];
}

std::array<double, kMixColourCount> SliderShares(uint16_t hueCode) {
  std::array<double, kMixColourCount> shares{};
  if (hueCode >= kNoHue) return shares;
  const Band band = BandAt(hueCode);
  shares[static_cast<size_t>(band.first)] += 1 - band.share;
  shares[static_cast<size_t>(band.next)] += band.share;
  return shares;
}

GreyMixer::GreyMixer(const GreyMixSettings& mix) {
  const MixWeights weights = WeightsOf(mix);
  light_.resize(3 * 256);
  for (size_t v = 0; v < 256; ++v) {
    const double lin = LinearLight()[v];
    light_[v] = static_cast<float>(weights.red * lin);
    light_[256 + v] = static_cast<float>(weights.green * lin);
    light_[512 + v] = static_cast<float>(weights.blue * lin);
  }
  usesHues_ = std::any_of(mix.colours.begin(), mix.colours.end(), [](int v) { return v != 0; });
  byLuminance_ = mix.IsDefault();
  if (!usesHues_) return;
  stops_.assign(kHueCodes + 1, 0.0f);
  for (int code = 0; code < kHueCodes; ++code) {
    const Band band = BandAt(static_cast<uint16_t>(code));
    const double slider = mix.colours[static_cast<size_t>(band.first)] * (1 - band.share) +
                          mix.colours[static_cast<size_t>(band.next)] * band.share;
    stops_[static_cast<size_t>(code)] = static_cast<float>(kMixColourStops * slider / kMixColourLimit * kStopSteps);
  }
}

double GreyMixer::StopsAt(uint16_t hueCode) const {
  return usesHues_ && hueCode <= kNoHue ? stops_[hueCode] / static_cast<double>(kStopSteps) : 0.0;
}

namespace {

// The light encoder's steps as singles: for a single y, y >= steps[g] (a double) exactly when
// y >= the smallest single not below it.
struct SingleSteps {
  std::array<float, 257> steps;
  std::array<int32_t, 4096> below;
  SingleSteps() {
    const LightEncoder& encode = SharedLightEncoder();
    for (size_t g = 0; g < 257; ++g) {
      const double step = encode.Steps()[g];
      float single = static_cast<float>(step);
      if (static_cast<double>(single) < step) single = std::nextafter(single, std::numeric_limits<float>::infinity());
      steps[g] = single;
    }
    for (int k = 0; k < 4096; ++k) below[static_cast<size_t>(k)] = encode(static_cast<double>(k) / 4096);
  }
};

const SingleSteps& SharedSingleSteps() {
  static const SingleSteps steps;
  return steps;
}

// 2^(f / kStopSteps) for f in [0, kStopSteps): the fraction of a gain of whole and partial stops.
const std::vector<float>& SinglePowersOfTwo() {
  static const std::vector<float> table = [] {
    std::vector<float> t;
    for (int f = 0; f < kStopSteps; ++f) t.push_back(static_cast<float>(std::exp2(static_cast<double>(f) / kStopSteps)));
    return t;
  }();
  return table;
}

}  // namespace

int64_t GreyMixer::MixRow(const Rgb* colour, const MixHuePlane& hues, int y, int count, uint8_t* grey) const {
  static const bool avx2 = HaveAvx2();
  return Mix(avx2, colour, usesHues_ ? hues.BlockRow(y) : nullptr, count, grey);
}

int64_t GreyMixer::MixRowPlain(const Rgb* colour, const MixHuePlane& hues, int y, int count, uint8_t* grey) const {
  return Mix(false, colour, usesHues_ ? hues.BlockRow(y) : nullptr, count, grey);
}

int64_t GreyMixer::MixRowByBlocks(const Rgb* colour, const uint16_t* blockCodes, int count, uint8_t* grey) const {
  static const bool avx2 = HaveAvx2();
  return Mix(avx2, colour, blockCodes, count, grey);
}

int64_t GreyMixer::Mix(bool avx2, const Rgb* colour, const uint16_t* blockCodes, int count, uint8_t* grey) const {
  if (byLuminance_) {
    for (int i = 0; i < count; ++i) grey[i] = LuminanceGrey(colour[i]);
    return 0;
  }
  const SingleSteps& steps = SharedSingleSteps();
  const MixKernelTables tables{light_.data(), light_.data() + 256, light_.data() + 512, SinglePowersOfTwo().data(),
                                steps.below.data(), steps.steps.data()};
  const auto* bgr = reinterpret_cast<const uint8_t*>(colour);
  if (!usesHues_) return MixSingles(avx2, tables, bgr, nullptr, count, grey);
  // The sliders' gain of each pixel's hue, looked up once a block of the hue plane.
  thread_local std::vector<float> rowStops, half;
  rowStops.resize(static_cast<size_t>(count));
  half.resize(static_cast<size_t>(count + 1) / 2);
  SpreadBlockValues(avx2, blockCodes, stops_.data(), count, half.data(), rowStops.data());
  return MixSingles(avx2, tables, bgr, rowStops.data(), count, grey);
}

void GreyMix(Processor& proc, const GreyMixSettings& mix, MixCounts* counts) {
  const GreyMixer mixer(mix);
  if (counts) *counts = {};
  if (mix.IsDefault()) {
    // The very same operation, caption and all, so that the default changes nothing anywhere.
    GreyByLuminance(proc);
    if (counts) counts->pixels = int64_t{proc.Picture().Width()} * proc.Picture().Height();
    return;
  }
  auto frame = proc.BeginImageProcessing(0, "GreyMix");
  if (!frame) return;
  Bitmap& work = *frame->work;
  if (work.Format() == PixelFormat::Rgb24) {
    const int x1 = frame->x1, y1 = frame->y1;
    const int x2 = std::min(frame->x2, work.Width()), y2 = std::min(frame->y2, work.Height());
    const int width = std::max(x2 - x1, 0);
    MixHuePlane hues;
    if (mixer.UsesHues()) hues = MixHuePlane(work, x1, y1, x2, y2);
    std::atomic<int64_t> clipped = 0;
    const double step = static_cast<double>(100 / ((static_cast<Extended>(y2 - 1) - y1) + 0.5L));
    ParallelRows(
        y1, y2, width,
        [&](int y) {
          thread_local std::vector<uint8_t> grey;
          grey.resize(static_cast<size_t>(width));
          Rgb* px = work.RGBRow(y) + x1;
          clipped += mixer.MixRow(px, hues, y - y1, width, grey.data());
          for (int x = 0; x < width; ++x) px[x] = {grey[static_cast<size_t>(x)], grey[static_cast<size_t>(x)], grey[static_cast<size_t>(x)]};
        },
        [&](int y) {
          if (proc.HasProgressHandler()) proc.Progress(static_cast<int>(Trunc((y - y1 + 1) * static_cast<Extended>(step))));
        });
    if (counts) *counts = {int64_t{width} * std::max(y2 - y1, 0), clipped.load()};
  }
  proc.EndImageProcessing(*frame);
  proc.FinishWork();
}

void GreyMixEqualized(Processor& proc, const GreyMixSettings& mix, double amount, MixCounts* counts,
                      const std::function<void(int y)>& rowDone) {
  const Bitmap& picture = proc.Picture();
  if (mix.IsDefault() || picture.Format() != PixelFormat::Rgb24 || picture.Width() == 0 || picture.Height() == 0 ||
      proc.Selection() || proc.autoUndo) {
    GreyMix(proc, mix, counts);
    ContrastEqualize(proc, amount, rowDone);
    return;
  }
  const GreyMixer mixer(mix);
  if (counts) *counts = {};
  auto frame = proc.BeginImageProcessing(0, "GreyMix");
  if (!frame) return;
  Bitmap& work = *frame->work;
  const int width = work.Width(), height = work.Height();
  const size_t w = static_cast<size_t>(width);
  // The greys and their histogram in groups of rows; the contrast's levels follow from it. The
  // progress is told row by row as GreyMix tells it. Each row's greys wait in the first third of
  // the row itself, whose colours are no longer needed: no picture-sized buffer to take and fault
  // in. With colour sliders the groups are of whole blocks of the hues.
  const int blocksHigh = (height + 1) / 2;
  const int groups = std::min(mixer.UsesHues() ? blocksHigh : height, 64);
  auto firstRow = [&](int g) {
    return mixer.UsesHues() ? std::min(height, 2 * static_cast<int>(int64_t{blocksHigh} * g / groups))
                            : static_cast<int>(int64_t{height} * g / groups);
  };
  std::vector<std::array<uint64_t, 256>> partial(static_cast<size_t>(groups), std::array<uint64_t, 256>{});
  std::atomic<int64_t> clipped = 0;
  const double step = static_cast<double>(100 / ((static_cast<Extended>(height - 1)) + 0.5L));
  const auto progress = [&](int g) {
    if (!proc.HasProgressHandler()) return;
    for (int y = firstRow(g); y < firstRow(g + 1); ++y) proc.Progress(static_cast<int>(Trunc((y + 1) * static_cast<Extended>(step))));
  };
  if (mixer.UsesHues()) {
    const size_t blocks = (w + 1) / 2;
    // Before any row is mixed: the sums of the block rows on either side of each group's top edge.
    std::vector<int16_t> edges(static_cast<size_t>(groups + 1) * 4 * blocks, 0);
    std::vector<int16_t> rowA(2 * blocks, 0), rowB(2 * blocks, 0);
    for (int g = 1; g < groups; ++g) {
      const int top = firstRow(g) / 2;
      int16_t* edge = edges.data() + static_cast<size_t>(g) * 4 * blocks;
      BlockRowSums(work, 0, 0, width, height, top - 1, rowA.data(), rowB.data(), edge, edge + blocks, blocks);
      BlockRowSums(work, 0, 0, width, height, top, rowA.data(), rowB.data(), edge + 2 * blocks, edge + 3 * blocks, blocks);
    }
    const FusedMix fused{work, width, height, static_cast<int>(blocks), blocksHigh, mixer, edges};
    const bool avx2 = HaveAvx2();
    ParallelRows(
        0, groups, int64_t{width} * (height / groups),
        [&](int g) {
          const int first = firstRow(g) / 2, last = (firstRow(g + 1) + 1) / 2;
          clipped += (avx2 ? FusedMixAvx2 : FusedMixPlain)(fused, g, first, last, partial[static_cast<size_t>(g)]);
        },
        progress);
  } else {
    ParallelRows(
        0, groups, int64_t{width} * (height / groups),
        [&](int g) {
          std::array<uint64_t, 256>& hist = partial[static_cast<size_t>(g)];
          std::vector<uint8_t> grey(w);
          int64_t groupClipped = 0;
          for (int y = firstRow(g); y < firstRow(g + 1); ++y) {
            groupClipped += mixer.MixRowByBlocks(work.RGBRow(y), nullptr, width, grey.data());
            for (size_t x = 0; x < w; ++x) ++hist[grey[x]];
            std::memcpy(work.RGBRow(y), grey.data(), w);
          }
          clipped += groupClipped;
        },
        progress);
  }
  if (counts) *counts = {int64_t{width} * height, clipped.load()};
  proc.EndImageProcessing(*frame);
  proc.FinishWork();

  std::array<uint64_t, 256> hist{};
  for (const auto& p : partial)
    for (size_t v = 0; v < 256; ++v) hist[v] += p[v];
  const ByteMap levels = ContrastEqualizeMap(hist, amount);
  char caption[48];
  std::snprintf(caption, sizeof caption, "ContrastEqualize %.2f", amount);
  auto contrast = proc.BeginImageProcessing(FormatSet({PixelFormat::Rgb24}), caption);
  if (!contrast) return;
  Bitmap& out = *contrast->work;
  ParallelRows(
      0, height, width,
      [&](int y) {
        // From the right: pixel x's three bytes lie at or beyond grey x, past every grey still to read.
        Rgb* px = out.RGBRow(y);
        const uint8_t* grey = reinterpret_cast<const uint8_t*>(px);
        for (size_t x = w; x-- > 0;) {
          const uint8_t v = levels[grey[x]];
          px[x] = {v, v, v};
        }
        if (rowDone) rowDone(y);
      },
      [&](int y) {
        if (proc.HasProgressHandler()) proc.Progress(static_cast<int>(Trunc(static_cast<long double>(y) / height * 100)));
      });
  proc.EndImageProcessing(*contrast);
  proc.FinishWork();
}

}  // namespace mondoray
