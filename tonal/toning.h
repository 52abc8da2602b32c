#pragma once
// Split toning of a black-and-white print, as toners colour one in the darkroom: a colour for the
// shadows and one for the highlights, blended across the tones by a balance, at a strength. The
// tint changes colour, not brightness: it moves each grey along a direction of zero luminance in
// linear light, scaled to stay within the gamut, so that the toned pixel's grey by luminance is
// its grey (black stays black, white stays white). A pixel in colour is toned by its grey by
// luminance. Toning is meant as the last tonal step: a later grey step or curve would act on the
// tint.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_tables.h"
#include "engine/processor.h"

namespace mondoray {

struct ToneColour {
  int hue = 0;         // degrees of the HSV hue circle, 0..359
  int saturation = 0;  // percent, 0..100: how far the tint goes at full strength
  bool operator==(const ToneColour&) const = default;
};

inline constexpr int kToneBalanceLimit = 100;

struct ToneSettings {
  std::string preset;  // the name of the preset the values below started from, or empty
  ToneColour shadows, highlights;
  // -100..100: where the shadows' colour gives way to the highlights', as a share of the tonal
  // range; above 0 the highlights' colour reaches further down, below 0 the shadows' further up.
  int balance = 0;
  int strength = 100;  // percent, 0..100
  // Strength 0 or no saturation: every pixel would stay as it is.
  bool ChangesNothing() const;
  bool operator==(const ToneSettings&) const = default;
};

struct TonePreset {
  std::string_view name;
  ToneColour shadows, highlights;
  int balance;
};
// sepia, selenium, cyanotype, platinum, chocolate, gold (see the README for their sources).
const std::vector<TonePreset>& TonePresets();
// The preset's values at full strength; throws Error for a name TonePresets() lacks.
ToneSettings PresetTone(std::string_view name);

// One toning, ready to run on rows of pixels from any thread.
class Toner {
 public:
  explicit Toner(const ToneSettings& tone);
  // The toned colour of each grey level; level 0 is black and 255 white.
  const std::array<Rgb, 256>& Colours() const { return colours_; }
  // out[i] = in[i] toned; out may be in.
  void ToneRow(const Rgb* in, int count, Rgb* out) const;

 private:
  std::array<Rgb, 256> colours_;
  ByteMap blue_, green_, red_;  // the colours' channels, for rows of greys
};

// Tones the processor's picture (within the selection), made 24-bit first; does nothing, not even
// that, where tone.ChangesNothing().
void Tone(Processor& proc, const ToneSettings& tone);

}  // namespace mondoray
