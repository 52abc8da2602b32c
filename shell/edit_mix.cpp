// The grey mix as a mix edit's arguments and back.

#include "engine/text.h"
#include "shell/edit_values.h"

namespace mondoray {

namespace {

double Percent(const std::string& text) { return std::stod(text); }

}  // namespace

// Exactly one of weights, film or base is written for the base, and "luminance" writes none.
// Filter "none" and colours at 0 are left out too.
Edit MixEditOf(const GreyMixSettings& mix) {
  Edit edit{"mix", {}, 1};
  if (mix.base == "custom")
    edit.arguments.push_back("weights=" + NumberText(mix.customWeights[0]) + ":" + NumberText(mix.customWeights[1]) +
                             ":" + NumberText(mix.customWeights[2]));
  else if (IsFilmBase(mix.base))
    edit.arguments.push_back("film=" + mix.base);
  else if (mix.base != "luminance")
    edit.arguments.push_back("base=" + mix.base);
  if (mix.filter != "none") edit.arguments.push_back("filter=" + mix.filter);
  for (size_t k = 0; k < kMixColourCount; ++k)
    if (mix.colours[k] != 0)
      edit.arguments.push_back(std::string(MixColours()[k].name) + "=" + std::to_string(mix.colours[k]));
  return edit;
}

// Starts from a default GreyMixSettings; each argument overwrites its field, and a key that is no
// known name sets nothing.
GreyMixSettings GreyMixOf(const Edit& edit) {
  // The arguments are canonical (ParseEdit checked them): key=value, names in lower case.
  GreyMixSettings mix;
  for (const std::string& argument : edit.arguments) {
    const size_t eq = argument.find('=');
    const std::string key = argument.substr(0, eq), value = argument.substr(eq + 1);
    if (key == "base" || key == "film") {
      mix.base = value;
    } else if (key == "weights") {
      // For "30:59:11", first is 2 and second is 5, so the parts are "30", "59" and "11", read as
      // doubles by Percent.
      const size_t first = value.find(':'), second = value.find(':', first + 1);
      mix.base = "custom";
      mix.customWeights = {Percent(value.substr(0, first)), Percent(value.substr(first + 1, second - first - 1)),
                           Percent(value.substr(second + 1))};
    } else if (key == "filter") {
      mix.filter = value;
    } else {
      // Any key other than base, film, weights or filter is matched against the mix colour names
      // and sets that colour as an integer.
      for (size_t k = 0; k < kMixColourCount; ++k)
        if (MixColours()[k].name == key) mix.colours[k] = std::stoi(value);
    }
  }
  return mix;
}

}  // namespace mondoray
