#pragma once
// How colours become grey, chosen by the photographer: weights of the three channels in linear
// light (luminance, panchromatic, a film's published channel weights or a free mix), a colour
// filter multiplied into them as on a camera lens, and eight colour sliders that lighten or darken
// by hue. A pixel with R = G = B keeps its value to the bit under every setting: its gain is
// exactly 1 and the weights sum to 1, so that its mixed light is its own, which encodes back to its
// value. The default mix is the grey conversion by luminance to the bit; other mixes are formed in
// single precision, the same on every processor.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/large_buffer.h"
#include "engine/processor.h"

namespace mondoray {

// Channel weights in percent of a base; they are normalised to sum 1.
struct MixBase {
  std::string_view name;     // the text form's name, e.g. "tri-x-400"
  std::string_view caption;  // a film's own name; empty for luminance and panchromatic
  double red, green, blue;
};
// "luminance" (Rec. 709: the grey conversion's own weights), "panchromatic", then the films.
const std::vector<MixBase>& MixBases();
bool IsFilmBase(std::string_view name);

// A lens filter's transmissions of red, green and blue, multiplied into the base weights, which
// are then normalised to sum 1 again: a filter never brightens or darkens a neutral grey.
struct ColourFilter {
  std::string_view name;
  double red, green, blue;
};
// "none" first.
const std::vector<ColourFilter>& ColourFilters();

inline constexpr int kMixColourCount = 8;
struct MixColour {
  std::string_view name;
  double hue;  // degrees of the HSV hue circle
};
// red 0, orange 30, yellow 60, green 120, aqua 180, blue 240, purple 270, magenta 300.
const std::array<MixColour, kMixColourCount>& MixColours();
inline constexpr int kMixColourLimit = 100;
// A slider at +-100 changes a fully saturated colour of its hue by this many stops.
inline constexpr double kMixColourStops = 1.5;
// A free mix's weights lie in -200..200 percent; their sum must not lie within 1 of 0.
inline constexpr double kCustomWeightLimit = 200;
inline constexpr double kCustomWeightMinSum = 1;

struct GreyMixSettings {
  // A name of MixBases(), or "custom" for customWeights.
  std::string base = "luminance";
  std::array<double, 3> customWeights{};  // red, green, blue in percent; only for "custom"
  std::string filter = "none";             // a name of ColourFilters()
  std::array<int, kMixColourCount> colours{};  // -100..100, in the order of MixColours()
  bool IsDefault() const { return *this == GreyMixSettings{}; }
  bool operator==(const GreyMixSettings&) const = default;
};

// The weights of red and blue after base and filter, normalised with green's to sum 1. Throws
// Error for an unknown name or a free mix whose weights sum to (nearly) 0.
struct MixWeights {
  double red, green, blue;
};
MixWeights WeightsOf(const GreyMixSettings& mix);

// Hue codes: the hue in 1/128 degree, 0..kHueCodes - 1, or kNoHue where the colour is neutral.
inline constexpr int kHueCodes = 360 * 128;
inline constexpr uint16_t kNoHue = kHueCodes;
// The hues the colour sliders read, one for each 2 x 2 block of a rectangle of an Rgb24 picture:
// that of the mean colour of the 6 x 6 pixels around the block (cut at the rectangle's sides), so
// that noise does not make a pixel jump between colours. Found once per picture.
class MixHuePlane {
 public:
  MixHuePlane() = default;
  MixHuePlane(const Bitmap& colour, int x1, int y1, int x2, int y2);
  bool Empty() const { return !codes_; }
  // The code at pixel (x, y) of the rectangle, clamped to it; kNoHue when empty.
  uint16_t At(int x, int y) const;
  // The codes of the blocks that row y of the rectangle runs through, one per two pixels.
  const uint16_t* BlockRow(int y) const { return codes_.get() + static_cast<size_t>(y / 2) * static_cast<size_t>(blocksWide_); }

 private:
  int width_ = 0, height_ = 0;
  int blocksWide_ = 0, blocksHigh_ = 0;
  LargeBuffer<uint16_t> codes_;  // written in full by the constructor
};

// How much of the sliders' gain a colour gets by its HSV saturation S: 0 for a neutral colour,
// rising smoothly to 1 at S = 1/2.
double SaturationWeightOf(Rgb colour);

// One grey mix, ready to run on rows of pixels from any thread.
class GreyMixer {
 public:
  // Throws Error as WeightsOf.
  explicit GreyMixer(const GreyMixSettings& mix);
  // Whether MixRow reads hue codes: some colour slider is off 0.
  bool UsesHues() const { return usesHues_; }
  // grey[i] for colour[i], the pixels of row y of the rectangle of hues (not read unless
  // UsesHues()). Returns the pixels pushed beyond white or black, which are clipped.
  int64_t MixRow(const Rgb* colour, const MixHuePlane& hues, int y, int count, uint8_t* grey) const;
  // MixRow in the code for plain x86-64 that it runs where the processor lacks AVX2: the same
  // bytes.
  int64_t MixRowPlain(const Rgb* colour, const MixHuePlane& hues, int y, int count, uint8_t* grey) const;
  // MixRow with the codes of the hue blocks the row runs through, one per two pixels.
  int64_t MixRowByBlocks(const Rgb* colour, const uint16_t* blockCodes, int count, uint8_t* grey) const;
  // The gain in stops that the sliders give a fully saturated colour of this hue code.
  double StopsAt(uint16_t hueCode) const;

 private:
  int64_t Mix(bool vectors, const Rgb* colour, const uint16_t* blockCodes, int count, uint8_t* grey) const;

  bool byLuminance_ = false;  // the default: GreyByLuminance's greys
  std::vector<float> light_;  // each channel value's weighted linear light: red, green, blue
  bool usesHues_ = false;
  std::vector<float> stops_;  // per hue code (and 0 for kNoHue): the sliders' gain in steps of 1/4096 stop
};

// The share of each colour slider in the gain at a hue code (summing to 1; all 0 for kNoHue):
// dragging on the photo moves each slider by its share.
std::array<double, kMixColourCount> SliderShares(uint16_t hueCode);

struct MixCounts {
  int64_t pixels = 0;
  int64_t clipped = 0;
};

// The processor's 24-bit pixels (within the selection) become the grey of mix, in all three
// channels; other formats are left as they are. The default mix is GreyByLuminance. counts, when
// given, receives the pixels mixed and clipped. Throws Error as WeightsOf before anything changes.
void GreyMix(Processor& proc, const GreyMixSettings& mix, MixCounts* counts = nullptr);

// GreyMix, then ContrastEqualize(amount) of its grey picture: the same bytes and events, in two
// passes over the picture instead of four, where the mix is not the default and works on the
// whole 24-bit picture; otherwise the two operations one after the other. rowDone(y), where
// given, follows each row of the picture as soon as its last values are in, on several threads.
void GreyMixEqualized(Processor& proc, const GreyMixSettings& mix, double amount, MixCounts* counts = nullptr,
                      const std::function<void(int y)>& rowDone = {});

}  // namespace mondoray
