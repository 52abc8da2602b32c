#pragma once
// The black-and-white mix dialog without its widgets: its lists (bases, filters, colour sliders)
// with their German captions and the settings they stand for, the clipped share and slider values
// as it shows them, and the rule by which a drag on the photo moves the sliders.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tonal/grey_mix.h"

namespace mondoray {

// An entry of one of the dialog's lists: the settings' name for it and its caption, German (the
// window translates it under the context "Mix"; a film's own name has no translation and stays).
struct MixChoice {
  std::string_view name;
  std::string_view caption;
};

// The base of a free mix, whose weights the dialog's three boxes give.
inline constexpr std::string_view kCustomBase = "custom";
// "Luminanz", "Panchromatisch", the films by their own names in the order of MixBases(), then
// "Freie Mischung" (kCustomBase).
const std::vector<MixChoice>& MixBaseChoices();
// In the order of ColourFilters(): "Kein Filter", "Rot", ...
const std::vector<MixChoice>& MixFilterChoices();
// In the order of MixColours(): "Rot", "Orange", ...
const std::vector<MixChoice>& MixColourChoices();
// The position of name in choices; 0 for a name that is not there.
int ChoiceIndex(const std::vector<MixChoice>& choices, std::string_view name);

// The free mix's boxes when it is chosen after base: that base's weights in whole percent, so
// that the picture stays about as it was.
std::array<int, 3> StartingWeights(std::string_view base);

// False for settings that make no picture: a free mix whose weights sum to about 0, or a filter
// that lets none of the weights' light through. The dialog then refuses OK and renders nothing.
bool MixCanBeMade(const GreyMixSettings& mix);

// The share of the pixels a mix clipped, in tenths of a percent: rounded, but at least 1 when
// any pixel was clipped, so that "0,0 %" always means none.
int64_t ClippedTenthsOfPercent(const MixCounts& counts);

// A slider's value as the dialog and the history show it: "+20", "0", "−40" (a true minus sign).
std::string SliderValueText(int value);

// A drag on the photo, up (positive) or down by up logical pixels since the press: each slider
// moves from where it stood at the press by its share of the hue under the pointer at the press
// (SliderShares), scaled by that pixel's saturation weight, so that a neutral pixel moves
// nothing. A full share moves kDragStepsPerPixel steps a pixel; up is lighter.
inline constexpr double kDragStepsPerPixel = 1;
std::array<int, kMixColourCount> DraggedSliders(const std::array<int, kMixColourCount>& atPress, uint16_t hueCode,
                                                double saturationWeight, double up);

}  // namespace mondoray
