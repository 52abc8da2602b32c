// The toning as a tone edit's arguments and back.

#include "shell/edit_values.h"

namespace mondoray {

namespace {

// Written as "hue:saturation" with integer text, e.g. "30:15"; ColourOf reads it back.
std::string ColourText(const ToneColour& colour) {
  return std::to_string(colour.hue) + ":" + std::to_string(colour.saturation);
}

ToneColour ColourOf(const std::string& text) {
  const size_t colon = text.find(':');
  return {std::stoi(text.substr(0, colon)), std::stoi(text.substr(colon + 1))};
}

}  // namespace

Edit ToneEditOf(const ToneSettings& tone) {
  Edit edit{"tone", {}, 1};
  // Fields are compared with what the preset gives, or with the defaults when there is no preset,
  // so only the fields changed from that base are written.
  const ToneSettings base = tone.preset.empty() ? ToneSettings{} : PresetTone(tone.preset);
  if (!tone.preset.empty()) edit.arguments.push_back("preset=" + tone.preset);
  if (tone.shadows != base.shadows) edit.arguments.push_back("shadows=" + ColourText(tone.shadows));
  if (tone.highlights != base.highlights) edit.arguments.push_back("highlights=" + ColourText(tone.highlights));
  if (tone.balance != base.balance) edit.arguments.push_back("balance=" + std::to_string(tone.balance));
  // Strength is written every time, even when it equals the base.
  edit.arguments.push_back("strength=" + std::to_string(tone.strength));
  return edit;
}

ToneSettings ToneOf(const Edit& edit) {
  // The arguments are canonical (ParseEdit checked them): the preset, if any, comes first.
  ToneSettings tone;
  // A preset replaces the whole settings, so a preset argument that came after other keys would
  // undo them; later keys change single fields of the preset.
  for (const std::string& argument : edit.arguments) {
    const size_t eq = argument.find('=');
    const std::string key = argument.substr(0, eq), value = argument.substr(eq + 1);
    if (key == "preset")
      tone = PresetTone(value);
    else if (key == "shadows")
      tone.shadows = ColourOf(value);
    else if (key == "highlights")
      tone.highlights = ColourOf(value);
    else if (key == "balance")
      tone.balance = std::stoi(value);
    else if (key == "strength")
      tone.strength = std::stoi(value);
  }
  return tone;
}

}  // namespace mondoray
