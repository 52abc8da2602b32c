#pragma once
// The toning dialog without its widgets: its preset list with the German captions and the rule
// that keeps the list and the settings in step while the colours are moved.

#include <string_view>
#include <vector>

#include "tonal/toning.h"

namespace mondoray {

// An entry of the preset list: the preset's name (empty for "Eigene", the free colours) and its
// caption, German (the window translates it under the context "Toning").
struct ToneChoice {
  std::string_view name;
  std::string_view caption;
};

// The presets in the order of TonePresets(), then "Eigene".
const std::vector<ToneChoice>& TonePresetChoices();
// The entry of preset; "Eigene" for an empty or unknown name.
int TonePresetIndex(std::string_view preset);

// The settings after choosing entry index of the list: a preset's colours and balance, the
// strength kept; "Eigene" keeps the colours shown and drops the preset's name.
ToneSettings ChooseTonePreset(const ToneSettings& shown, int index);

// The settings after the user moved the colours or the balance to tone: they keep the name of
// the preset chosen last while they still equal its values, and are free colours once they do not,
// so that the list shows what the edit will record.
ToneSettings KeepPresetWhileEqual(ToneSettings tone, std::string_view chosen);

}  // namespace mondoray
