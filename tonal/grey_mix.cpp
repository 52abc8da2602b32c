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

uint16_t HueCodeOf(int red, int green, int blue) {
  // HSV hue of the colour, which depends on the differences only: (R - G, 0, B - G).
  const int a = red - green, b = blue - green;
  const int max = std::max({a, 0, b}), min = std::min({a, 0, b});
  const int chroma = max - min;
  if (chroma == 0) return kNoHue;
  int numerator, offset;  // hue = 60 * numerator / chroma + offset
  if (max == a) {
    numerator = -b, offset = 0;
  } else if (max == 0) {
    numerator = b - a, offset = 120;
  } else {
    numerator = a, offset = 240;
  }
  // In codes of 1/128 degree, rounded half away from zero, in whole numbers: the same everywhere.
  const int64_t scaled = int64_t{numerator} * 60 * 128 * 2;
  const int64_t rounded = scaled >= 0 ? (scaled + chroma) / (2 * chroma) : -((-scaled + chroma) / (2 * chroma));
  int64_t code = rounded + int64_t{offset} * 128;
  if (code < 0) code += kHueCodes;
  if (code >= kHueCodes) code -= kHueCodes;
  return static_cast<uint16_t>(code);
}

void MixHues(const Bitmap& colour, int x1, int y1, int x2, int y2, uint16_t* hues, size_t stride) {
  const int width = x2 - x1, height = y2 - y1;
  if (width <= 0 || height <= 0) return;
  constexpr int kReach = 2;  // a 5 x 5 neighbourhood
  // Groups of rows each keep running column sums of R - G and B - G as they move down.
  const int groups = std::min(height, 4 * std::max(1, WorkerThreads()));
  ParallelRows(
      0, groups, int64_t{width} * (height / groups),
      [&](int g) {
        const int first = y1 + static_cast<int>(int64_t{height} * g / groups);
        const int last = y1 + static_cast<int>(int64_t{height} * (g + 1) / groups);
        std::vector<int32_t> sumA(static_cast<size_t>(width), 0), sumB(static_cast<size_t>(width), 0);
        auto add = [&](int y, int sign) {
          const Rgb* px = colour.RGBRow(y) + x1;
          for (int x = 0; x < width; ++x) {
            sumA[static_cast<size_t>(x)] += sign * (px[x].r - px[x].g);
            sumB[static_cast<size_t>(x)] += sign * (px[x].b - px[x].g);
          }
        };
        // The rows above the first one's window too, as the first step takes the topmost away again.
        for (int y = std::max(y1, first - kReach - 1); y <= std::min(y2 - 1, first + kReach - 1); ++y) add(y, 1);
        for (int y = first; y < last; ++y) {
          if (y + kReach < y2) add(y + kReach, 1);
          if (y - kReach - 1 >= y1) add(y - kReach - 1, -1);
          uint16_t* out = hues + static_cast<size_t>(y - y1) * stride;
          int32_t a = 0, b = 0;
          for (int x = 0; x < std::min(kReach, width); ++x) a += sumA[static_cast<size_t>(x)], b += sumB[static_cast<size_t>(x)];
          for (int x = 0; x < width; ++x) {
            if (x + kReach < width) a += sumA[static_cast<size_t>(x + kReach)], b += sumB[static_cast<size_t>(x + kReach)];
            if (x - kReach - 1 >= 0) a -= sumA[static_cast<size_t>(x - kReach - 1)], b -= sumB[static_cast<size_t>(x - kReach - 1)];
            out[x] = HueCodeOf(a, 0, b);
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
  red_ = weights.red;
  blue_ = weights.blue;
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
    stops_[static_cast<size_t>(code)] = static_cast<float>(kMixColourStops * slider / kMixColourLimit);
  }
}

double GreyMixer::StopsAt(uint16_t hueCode) const {
  return usesHues_ && hueCode <= kNoHue ? stops_[hueCode] : 0.0;
}

int64_t GreyMixer::MixRow(const Rgb* colour, const uint16_t* hues, int count, uint8_t* grey) const {
  if (route_ == Route::Luminance) {
    for (int i = 0; i < count; ++i) grey[i] = LuminanceGrey(colour[i]);
    return 0;
  }
  const std::array<double, 256>& light = LinearLight();
  const LightEncoder& encode = SharedLightEncoder();
  const std::vector<float>& saturation = SaturationWeights();
  const double* powers = PowersOfTwo().data() + kMaxStopStep;
  int64_t clipped = 0;
  for (int i = 0; i < count; ++i) {
    const Rgb c = colour[i];
    if (c.r == c.g && c.g == c.b) {
      grey[i] = c.g;
      continue;
    }
    double y;
    if (route_ == Route::Weighted) {
      // Neutral in its form: with R = G = B both differences are 0 and y is G to the bit.
      const double r = light[c.r], g = light[c.g], b = light[c.b];
      y = g + red_ * (r - g) + blue_ * (b - g);
    } else {
      y = LuminanceOf(c);
    }
    bool clip = y < 0;
    if (usesHues_) {
      const int max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b});
      const float stops = stops_[hues[i]] * saturation[static_cast<size_t>((max - min) * 256 + max)];
      y *= powers[std::lrint(stops * static_cast<float>(kStopSteps))];
    }
    clip = clip || y > 1;
    clipped += clip;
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
