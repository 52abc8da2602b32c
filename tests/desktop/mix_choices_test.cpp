// The black-and-white mix dialog's lists and rules, without the dialog.

#include "desktop/mix_choices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mondoray {
namespace {

// Keeps list order, so the comparisons below check order as well as content.
std::vector<std::string_view> Names(const std::vector<MixChoice>& choices) {
  std::vector<std::string_view> names;
  for (const MixChoice& choice : choices) names.push_back(choice.name);
  return names;
}

std::vector<std::string_view> Captions(const std::vector<MixChoice>& choices) {
  std::vector<std::string_view> captions;
  for (const MixChoice& choice : choices) captions.push_back(choice.caption);
  return captions;
}

// Each list holds what the core offers, in its order, under the dialog's captions; a name finds
// its place again.
TEST(MixChoices, TheListsFollowTheCoreTablesUnderTheirCaptions) {
  // The expected bases are every core base in its order, followed by the custom base last.
  std::vector<std::string_view> bases;
  for (const MixBase& base : MixBases()) bases.push_back(base.name);
  bases.push_back(kCustomBase);
  EXPECT_EQ(Names(MixBaseChoices()), bases);
  const std::vector<MixChoice>& baseChoices = MixBaseChoices();
  EXPECT_EQ(baseChoices.front().caption, "Luminanz");
  EXPECT_EQ(baseChoices[1].caption, "Panchromatisch");
  EXPECT_EQ(baseChoices[2].caption, "Kodak Tri-X 400");  // a film by its own name
  EXPECT_EQ(baseChoices.back().caption, "Freie Mischung");

  std::vector<std::string_view> filters;
  for (const ColourFilter& filter : ColourFilters()) filters.push_back(filter.name);
  EXPECT_EQ(Names(MixFilterChoices()), filters);
  EXPECT_EQ(Captions(MixFilterChoices()), (std::vector<std::string_view>{"Kein Filter", "Rot", "Orange", "Gelb",
                                                                          "Gelbgrün", "Grün", "Cyan", "Blau", "Purpur"}));

  std::vector<std::string_view> colours;
  for (const MixColour& colour : MixColours()) colours.push_back(colour.name);
  EXPECT_EQ(Names(MixColourChoices()), colours);
  EXPECT_EQ(Captions(MixColourChoices()), (std::vector<std::string_view>{"Rot", "Orange", "Gelb", "Grün", "Aqua",
                                                                          "Blau", "Lila", "Magenta"}));

  // In each list, every entry's name finds its own index, and an unknown name falls back to 0, the
  // first entry.
  for (const auto* list : {&MixBaseChoices(), &MixFilterChoices(), &MixColourChoices()}) {
    for (size_t i = 0; i < list->size(); ++i) EXPECT_EQ(ChoiceIndex(*list, (*list)[i].name), static_cast<int>(i));
    EXPECT_EQ(ChoiceIndex(*list, "no-such-name"), 0);
  }
}

// StartingWeights gives whole percentages of red, green and blue for a base; "custom" has no
// weights of its own and gets the luminance default of 21, 72, 7.
TEST(MixChoices, AFreeMixStartsFromTheBaseBeforeIt) {
  const struct {
    const char* base;
    std::array<int, 3> weights;
  } cases[] = {
      {"luminance", {21, 72, 7}},
      {"panchromatic", {33, 33, 33}},
      {"tri-x-400", {25, 35, 40}},
      {"custom", {21, 72, 7}},  // no base of its own: the default's
  };
  for (const auto& c : cases) EXPECT_EQ(StartingWeights(c.base), c.weights) << c.base;
}

TEST(MixChoices, SettingsThatMakeNoPictureAreTold) {
  // Builds custom-base settings from red, green and blue weights and a filter name.
  auto custom = [](double red, double green, double blue, const char* filter) {
    GreyMixSettings mix;
    mix.base = std::string(kCustomBase);
    mix.customWeights = {red, green, blue};
    mix.filter = filter;
    return mix;
  };
  // Weights summing to 0 or 0.5 make no picture while a sum of 1 does; with a red filter, only
  // blue makes no picture but red does.
  const struct {
    const char* what;
    GreyMixSettings mix;
    bool made;
  } cases[] = {
      {"default", GreyMixSettings{}, true},
      {"weights summing to 0", custom(50, -50, 0, "none"), false},
      {"weights summing to 0.5", custom(50, -50, 0.5, "none"), false},
      {"weights summing to 1", custom(50, -50, 1, "none"), true},
      {"only blue behind a red filter", custom(0, 0, 100, "red"), false},
      {"red behind a red filter", custom(100, 0, 0, "red"), true},
  };
  for (const auto& c : cases) EXPECT_EQ(MixCanBeMade(c.mix), c.made) << c.what;
}

TEST(MixChoices, ClippedShareAndSliderValuesInWords) {
  const struct {
    // The share is in tenths of a percent. 3 of 1000 is 0.3 % and gives 3, 25 of 10000 is 2.5
    // tenths and gives 3, 24 of 10000 gives 2, 1 of a million still shows as 1, and 0 pixels gives
    // 0.
    int64_t pixels, clipped, tenths;
  } shares[] = {
      {0, 0, 0}, {1000, 0, 0}, {1000000, 1, 1}, {1000, 3, 3}, {10000, 25, 3}, {10000, 24, 2}, {100, 100, 1000},
  };
  for (const auto& s : shares)
    EXPECT_EQ(ClippedTenthsOfPercent({s.pixels, s.clipped}), s.tenths) << s.clipped << " of " << s.pixels;
  // A positive value gets a plus, zero stands bare, and a negative value gets U+2212, the minus
  // sign, not a hyphen.
  EXPECT_EQ(SliderValueText(20), "+20");
  EXPECT_EQ(SliderValueText(0), "0");
  EXPECT_EQ(SliderValueText(-40), "\u221240");
}

// Each slider moves by its share of the hue under the pointer, scaled by the pixel's saturation
// weight, from where it stood at the press; up is lighter.
TEST(MixChoices, ADragMovesTheSlidersOfTheColourUnderThePointer) {
  using Sliders = std::array<int, kMixColourCount>;  // red, orange, yellow, green, aqua, blue, purple, magenta
  // Hue codes are degrees times 128 in a uint16_t, so 240° is 30720.
  auto hue = [](double degrees) { return static_cast<uint16_t>(degrees * 128); };
  // Pure blue moves only the blue slider by the full -40. A hue of 210 splits it -20 and -20
  // between aqua and blue, and 225 splits it -6 and -34. A weight of 0.5 halves the move, while a
  // weight of 0 or kNoHue leaves the sliders as they stood. Results stay within ±100, so -90 moved
  // by -40 ends at -100, and +150 on red ends at 100.
  const struct {
    const char* what;
    Sliders atPress;
    uint16_t hueCode;
    double weight, up;
    Sliders after;
  } cases[] = {
      {"pure blue, down", {}, hue(240), 1, -40, {0, 0, 0, 0, 0, -40, 0, 0}},
      {"pure blue, up", {}, hue(240), 1, 25, {0, 0, 0, 0, 0, 25, 0, 0}},
      {"half way from aqua to blue", {}, hue(210), 1, -40, {0, 0, 0, 0, -20, -20, 0, 0}},
      {"sky, nearer blue", {}, hue(225), 1, -40, {0, 0, 0, 0, -6, -34, 0, 0}},
      {"half saturated", {}, hue(240), 0.5, -40, {0, 0, 0, 0, 0, -20, 0, 0}},
      {"neutral by weight", {10, 0, 0, 0, 0, 0, 0, 0}, hue(240), 0, -40, {10, 0, 0, 0, 0, 0, 0, 0}},
      {"neutral by hue", {10, 0, 0, 0, 0, 0, 0, 0}, kNoHue, 1, -40, {10, 0, 0, 0, 0, 0, 0, 0}},
      {"from where they stood, within the range", {30, 0, 0, 0, 0, -90, 0, 0}, hue(240), 1, -40,
       {30, 0, 0, 0, 0, -100, 0, 0}},
      {"pushed past the end", {}, hue(0), 1, 150, {100, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(DraggedSliders(c.atPress, c.hueCode, c.weight, c.up), c.after) << c.what;
}

}  // namespace
}  // namespace mondoray
