#include "tonal/grey_mix.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/errors.h"
#include "engine/numeric.h"
#include "engine/parallel_rows.h"
#include "tonal/grey_by_luminance.h"
#include "tonal/srgb_light.h"
#include "tonal/tonal.h"

namespace mondoray {

namespace {

using Extended = long double;

// A slider's gain is quantised to 1/4096 stop (0.02 % of brightness), looked up, not computed.
constexpr int kStopSteps = 4096;
constexpr int kMaxStopStep = static_cast<int>(kMixColourStops * kStopSteps);

// 2^(q / kStopSteps) at [q + kMaxStopStep].
const std::array<double, 2 * kMaxStopStep + 1>& PowersOfTwo() {
  static const auto table = [] {
    std::array<double, 2 * kMaxStopStep + 1> t{};
    for (int q = -kMaxStopStep; q <= kMaxStopStep; ++q)
      t[static_cast<size_t>(q + kMaxStopStep)] = std::exp2(static_cast<double>(q) / kStopSteps);
    return t;
  }();
  return table;
}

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

}  // namespace

uint16_t HueCodeOf(int red, int green, int blue) { return HueCodeOfDifferences(red - green, blue - green); }

void MixHues(const Bitmap& colour, int x1, int y1, int x2, int y2, uint16_t* hues, size_t stride) {
  const int width = x2 - x1, height = y2 - y1;
  if (width <= 0 || height <= 0) return;
  constexpr int kReach = 2;  // a 5 x 5 neighbourhood
  constexpr int kRing = 2 * kReach + 2;  // the window's rows and the one leaving it
  // Groups of rows each keep running column sums of R - G and B - G as they move down; each row's
  // differences are taken once, into a ring of rows, and added and later subtracted from there.
  // Sums of 25 differences fit 16 bits. The columns carry kReach zeros on either side, so that a
  // window cut by the rectangle's side sums the pixels inside it.
  const int groups = std::min(height, 4 * std::max(1, WorkerThreads()));
  ParallelRows(
      0, groups, int64_t{width} * (height / groups),
      [&](int g) {
        const int first = y1 + static_cast<int>(int64_t{height} * g / groups);
        const int last = y1 + static_cast<int>(int64_t{height} * (g + 1) / groups);
        const size_t w = static_cast<size_t>(width);
        std::vector<int16_t> ringA(w * kRing), ringB(w * kRing);
        std::vector<int16_t> columnA(w + 2 * kReach, 0), columnB(w + 2 * kReach, 0);
        int16_t* const colA = columnA.data() + kReach;
        int16_t* const colB = columnB.data() + kReach;
        auto add = [&](int y) {
          const uint8_t* px = reinterpret_cast<const uint8_t*>(colour.RGBRow(y) + x1);  // blue, green, red
          int16_t* a = ringA.data() + static_cast<size_t>(y % kRing) * w;
          int16_t* b = ringB.data() + static_cast<size_t>(y % kRing) * w;
          for (size_t x = 0; x < w; ++x) {
            a[x] = static_cast<int16_t>(px[3 * x + 2] - px[3 * x + 1]);
            b[x] = static_cast<int16_t>(px[3 * x] - px[3 * x + 1]);
          }
          for (size_t x = 0; x < w; ++x) colA[x] = static_cast<int16_t>(colA[x] + a[x]), colB[x] = static_cast<int16_t>(colB[x] + b[x]);
        };
        auto subtract = [&](int y) {
          const int16_t* a = ringA.data() + static_cast<size_t>(y % kRing) * w;
          const int16_t* b = ringB.data() + static_cast<size_t>(y % kRing) * w;
          for (size_t x = 0; x < w; ++x) colA[x] = static_cast<int16_t>(colA[x] - a[x]), colB[x] = static_cast<int16_t>(colB[x] - b[x]);
        };
        // The rows above the first one's window too, as the first step takes the topmost away again.
        for (int y = std::max(y1, first - kReach - 1); y <= std::min(y2 - 1, first + kReach - 1); ++y) add(y);
        for (int y = first; y < last; ++y) {
          if (y + kReach < y2) add(y + kReach);
          if (y - kReach - 1 >= y1) subtract(y - kReach - 1);
          uint16_t* out = hues + static_cast<size_t>(y - y1) * stride;
          for (size_t x = 0; x < w; ++x) {
            const int a = colA[x - 2] + colA[x - 1] + colA[x] + colA[x + 1] + colA[x + 2];
            const int b = colB[x - 2] + colB[x - 1] + colB[x] + colB[x + 1] + colB[x + 2];
            out[x] = HueCodeOfDifferences(a, b);
          }
        }
      },
      [](int) {});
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
    light_[v] = weights.red * lin;
    light_[256 + v] = weights.green * lin;
    light_[512 + v] = weights.blue * lin;
  }
  usesHues_ = std::any_of(mix.colours.begin(), mix.colours.end(), [](int v) { return v != 0; });
  if (mix.base == "luminance" && mix.filter == "none")
    route_ = usesHues_ ? Route::LuminanceWeighted : Route::Luminance;
  else
    route_ = Route::Weighted;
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

int64_t GreyMixer::MixRow(const Rgb* colour, const uint16_t* hues, int count, uint8_t* grey) const {
  switch (route_) {
    case Route::Luminance:
      for (int i = 0; i < count; ++i) grey[i] = LuminanceGrey(colour[i]);
      return 0;
    case Route::LuminanceWeighted: return MixRowAs<true>(colour, hues, count, grey);
    case Route::Weighted: return usesHues_ ? MixRowAs<false, true>(colour, hues, count, grey) : MixRowAs<false, false>(colour, hues, count, grey);
  }
  return 0;
}

template <bool kByLuminance, bool kHues>
int64_t GreyMixer::MixRowAs(const Rgb* colour, const uint16_t* hues, int count, uint8_t* grey) const {
  const LuminanceTerms& terms = LuminanceTermsTable();
  const LightEncoder& encode = SharedLightEncoder();
  const float* saturation = SaturationWeights().data();
  const float* stops = stops_.data();
  const double* powers = PowersOfTwo().data();
  const double* red = light_.data();
  const double* green = light_.data() + 256;
  const double* blue = light_.data() + 512;
  int64_t clipped = 0;
  for (int i = 0; i < count; ++i) {
    const Rgb c = colour[i];
    // A neutral pixel keeps its value whatever the mix: its gain is 1 and lin(v) encodes as v.
    if (c.r == c.g && c.g == c.b) {
      grey[i] = c.g;
      continue;
    }
    double y;
    if constexpr (kByLuminance)
      y = static_cast<double>(terms.red[c.r] + terms.green[c.g] + terms.blue[c.b]);  // as GreyByLuminance sums it
    else
      y = red[c.r] + green[c.g] + blue[c.b];
    if constexpr (kHues) {
      const int max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b});
      // Rounded to a step of the powers' table, half up: the product lies within +-kMaxStopStep.
      const float step = stops[hues[i]] * saturation[(max - min) * 256 + max] + (static_cast<float>(kMaxStopStep) + 0.5f);
      y *= powers[static_cast<int>(step)];
    }
    clipped += (y < 0) | (y > 1);
    grey[i] = encode(y);
  }
  return clipped;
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
    std::vector<uint16_t> hues;
    if (mixer.UsesHues() && width > 0 && y2 > y1) {
      hues.resize(static_cast<size_t>(width) * static_cast<size_t>(y2 - y1));
      MixHues(work, x1, y1, x2, y2, hues.data(), static_cast<size_t>(width));
    }
    std::atomic<int64_t> clipped = 0;
    const double step = static_cast<double>(100 / ((static_cast<Extended>(y2 - 1) - y1) + 0.5L));
    ParallelRows(
        y1, y2, width,
        [&](int y) {
          thread_local std::vector<uint8_t> grey;
          grey.resize(static_cast<size_t>(width));
          Rgb* px = work.RGBRow(y) + x1;
          const uint16_t* rowHues = hues.empty() ? nullptr : hues.data() + static_cast<size_t>(y - y1) * static_cast<size_t>(width);
          clipped += mixer.MixRow(px, rowHues, width, grey.data());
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

}  // namespace mondoray
