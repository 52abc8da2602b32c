/*
 * Pairs each preset from TonePresets() with a German caption for the toning dialog and adds
 * "Eigene" for free colours. It also converts between a position in that list and ToneSettings.
 * The list is built on first use; a preset without a caption throws std::logic_error then.
 * ChooseTonePreset applies a picked entry. KeepPresetWhileEqual runs after the colours are moved
 * and keeps the preset's name only while shadows, highlights and balance still equal the preset's.
 */
#include "desktop/tone_choices.h"

#include <span>
#include <stdexcept>
#include <string>

#include "shell/ui_text.h"

namespace mondoray {

namespace {

constexpr ToneChoice kPresetCaptions[] = {
    {"sepia", UI_TEXT("Toning", "Sepia")},         {"selenium", UI_TEXT("Toning", "Selen")},
    {"cyanotype", UI_TEXT("Toning", "Cyanotypie")}, {"platinum", UI_TEXT("Toning", "Platin")},
    {"chocolate", UI_TEXT("Toning", "Schokolade")}, {"gold", UI_TEXT("Toning", "Gold")},
};

// A preset added to the core without a caption here is a fault of the program, found by the tests.
std::string_view CaptionOf(std::string_view name) {
  for (const ToneChoice& choice : std::span(kPresetCaptions))
    if (choice.name == name) return choice.caption;
  throw std::logic_error("the toning dialog has no caption for \"" + std::string(name) + "\"");
}

}  // namespace

const std::vector<ToneChoice>& TonePresetChoices() {
  static const std::vector<ToneChoice> choices = [] {
    std::vector<ToneChoice> list;
    for (const TonePreset& preset : TonePresets()) list.push_back({preset.name, CaptionOf(preset.name)});
    // "Eigene" has an empty name and is always the last entry, which TonePresetIndex and
    // ChooseTonePreset both rely on.
    list.push_back({"", UI_TEXT("Toning", "Eigene")});
    return list;
  }();
  return choices;
}

int TonePresetIndex(std::string_view preset) {
  const std::vector<ToneChoice>& choices = TonePresetChoices();
  for (size_t i = 0; i < choices.size(); ++i)
    if (!preset.empty() && choices[i].name == preset) return static_cast<int>(i);
  return static_cast<int>(choices.size()) - 1;
}

ToneSettings ChooseTonePreset(const ToneSettings& shown, int index) {
  // at() throws std::out_of_range for an index outside the list.
  const std::string_view name = TonePresetChoices().at(static_cast<size_t>(index)).name;
  ToneSettings tone = shown;
  if (name.empty()) {
    tone.preset.clear();
    return tone;
  }
  // The preset supplies the colours and the balance, and only the shown strength survives the
  // choice.
  tone = PresetTone(name);
  tone.strength = shown.strength;
  return tone;
}

ToneSettings KeepPresetWhileEqual(ToneSettings tone, std::string_view chosen) {
  // The name is cleared first, so the result is free colours unless the comparison below restores
  // it.
  tone.preset.clear();
  if (chosen.empty()) return tone;
  const ToneSettings preset = PresetTone(chosen);
  if (tone.shadows == preset.shadows && tone.highlights == preset.highlights && tone.balance == preset.balance)
    tone.preset = preset.preset;
  return tone;
}

}  // namespace mondoray
