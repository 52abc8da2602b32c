/*
 * Builds the black-and-white mix dialog's lists by pairing each name from the core's tables
 * (MixBases, ColourFilters, MixColours) with a German caption, and supplies small rules that the
 * dialog and the history share. Each list is built on its first call and kept for the run; a core
 * name without a caption throws std::logic_error while it is built. The remaining functions keep
 * no state: a position lookup, the starting weights of a free mix, whether WeightsOf accepts the
 * settings, the clipped share, a slider's text and the drag rule.
 */
#include "desktop/mix_choices.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>

#include "engine/errors.h"
#include "shell/ui_text.h"

namespace mondoray {

namespace {

// Film bases take their captions from MixBases() itself, so only the non-film bases need a row
// here.
constexpr MixChoice kBaseCaptions[] = {
    {"luminance", UI_TEXT("Mix", "Luminanz")},
    {"panchromatic", UI_TEXT("Mix", "Panchromatisch")},
};

constexpr MixChoice kFilterCaptions[] = {
    {"none", UI_TEXT("Mix", "Kein Filter")}, {"red", UI_TEXT("Mix", "Rot")},
    {"orange", UI_TEXT("Mix", "Orange")},    {"yellow", UI_TEXT("Mix", "Gelb")},
    {"yellow-green", UI_TEXT("Mix", "Gelbgrün")}, {"green", UI_TEXT("Mix", "Grün")},
    {"cyan", UI_TEXT("Mix", "Cyan")},        {"blue", UI_TEXT("Mix", "Blau")},
    {"purple", UI_TEXT("Mix", "Purpur")},
};

constexpr MixChoice kColourCaptions[] = {
    {"red", UI_TEXT("Mix", "Rot")},     {"orange", UI_TEXT("Mix", "Orange")}, {"yellow", UI_TEXT("Mix", "Gelb")},
    {"green", UI_TEXT("Mix", "Grün")},  {"aqua", UI_TEXT("Mix", "Aqua")},     {"blue", UI_TEXT("Mix", "Blau")},
    {"purple", UI_TEXT("Mix", "Lila")}, {"magenta", UI_TEXT("Mix", "Magenta")},
};

// The core's tables name what there is; a name added there without a caption here is a fault
// of the program, found by the tests.
std::string_view CaptionOf(std::span<const MixChoice> captions, std::string_view name) {
  for (const MixChoice& choice : captions)
    if (choice.name == name) return choice.caption;
  // Reached only while a list is first built, so the missing caption surfaces on the dialog's
  // first use.
  throw std::logic_error("the mix dialog has no caption for \"" + std::string(name) + "\"");
}

}  // namespace

const std::vector<MixChoice>& MixBaseChoices() {
  // The local static builds the list once, in the core's order; the free mix is added last because
  // it has no row in MixBases().
  static const std::vector<MixChoice> choices = [] {
    std::vector<MixChoice> list;
    for (const MixBase& base : MixBases())
      list.push_back({base.name, IsFilmBase(base.name) ? base.caption : CaptionOf(kBaseCaptions, base.name)});
    list.push_back({kCustomBase, UI_TEXT("Mix", "Freie Mischung")});
    return list;
  }();
  return choices;
}

const std::vector<MixChoice>& MixFilterChoices() {
  static const std::vector<MixChoice> choices = [] {
    std::vector<MixChoice> list;
    for (const ColourFilter& filter : ColourFilters()) list.push_back({filter.name, CaptionOf(kFilterCaptions, filter.name)});
    return list;
  }();
  return choices;
}

const std::vector<MixChoice>& MixColourChoices() {
  static const std::vector<MixChoice> choices = [] {
    std::vector<MixChoice> list;
    for (const MixColour& colour : MixColours()) list.push_back({colour.name, CaptionOf(kColourCaptions, colour.name)});
    return list;
  }();
  return choices;
}

// A name that is not there gives 0, the list's first entry.
int ChoiceIndex(const std::vector<MixChoice>& choices, std::string_view name) {
  const auto found = std::ranges::find(choices, name, &MixChoice::name);
  return found == choices.end() ? 0 : static_cast<int>(found - choices.begin());
}

std::array<int, 3> StartingWeights(std::string_view base) {
  const std::vector<MixBase>& bases = MixBases();
  auto found = std::ranges::find(bases, base, &MixBase::name);
  // Each weight is rounded to the nearest whole number by lround, so 29.6 becomes 30.
  if (found == bases.end()) found = bases.begin();  // the default, luminance
  return {static_cast<int>(std::lround(found->red)), static_cast<int>(std::lround(found->green)),
          static_cast<int>(std::lround(found->blue))};
}

// WeightsOf throws Error for settings that make no picture; only that exception type is caught
// here.
bool MixCanBeMade(const GreyMixSettings& mix) {
  try {
    WeightsOf(mix);
    return true;
  } catch (const Error&) {
    return false;
  }
}

int64_t ClippedTenthsOfPercent(const MixCounts& counts) {
  if (counts.pixels <= 0 || counts.clipped <= 0) return 0;
  // 3 clipped of 4000 pixels is 0.75, which rounds to 1; 1 of 100000 is 0.01, which rounds to 0
  // and is raised to 1 below.
  const auto tenths = static_cast<int64_t>(std::llround(static_cast<double>(counts.clipped) * 1000.0 /
                                                        static_cast<double>(counts.pixels)));
  return std::max<int64_t>(tenths, 1);
}

std::string SliderValueText(int value) {
  // The negative sign is U+2212, and 0 carries no sign.
  std::string text = value > 0 ? "+" : value < 0 ? "\u2212" : "";
  text += std::to_string(std::abs(value));
  return text;
}

std::array<int, kMixColourCount> DraggedSliders(const std::array<int, kMixColourCount>& atPress, uint16_t hueCode,
                                                double saturationWeight, double up) {
  const std::array<double, kMixColourCount> shares = SliderShares(hueCode);
  std::array<int, kMixColourCount> sliders{};
  for (size_t k = 0; k < sliders.size(); ++k) {
    // For example, a slider at 10, a drag of 20 pixels up, a share of 0.5 and a weight of 0.8 give
    // 10 + 20 × 1 × 0.5 × 0.8 = 18.
    const double moved = atPress[k] + up * kDragStepsPerPixel * shares[k] * saturationWeight;
    // The value is rounded, then held within ±kMixColourLimit.
    sliders[k] = static_cast<int>(std::clamp<long>(std::lround(moved), -kMixColourLimit, kMixColourLimit));
  }
  return sliders;
}

}  // namespace mondoray
