#include "desktop/tone_choices.h"

#include <gtest/gtest.h>

#include <string>

namespace mondoray {
namespace {

TEST(ToneChoices, TheListHoldsEveryPresetWithACaptionThenTheFreeColours) {
  const std::vector<ToneChoice>& choices = TonePresetChoices();
  ASSERT_EQ(choices.size(), TonePresets().size() + 1);
  for (size_t i = 0; i < TonePresets().size(); ++i) {
    EXPECT_EQ(choices[i].name, TonePresets()[i].name);
    EXPECT_FALSE(choices[i].caption.empty());
    EXPECT_EQ(TonePresetIndex(TonePresets()[i].name), static_cast<int>(i));
  }
  EXPECT_EQ(choices.back().caption, "Eigene");
  EXPECT_EQ(TonePresetIndex(""), static_cast<int>(choices.size()) - 1);
  EXPECT_EQ(TonePresetIndex("lith"), static_cast<int>(choices.size()) - 1);
}

// The list and the settings in step: a preset brings its values and keeps the strength, the free
// colours keep what is shown, and a moved colour or balance leaves the preset until it is back.
TEST(ToneChoices, ThePresetStaysWhileTheValuesAreItsOwn) {
  ToneSettings shown = PresetTone("sepia");
  shown.strength = 60;
  const ToneSettings selenium = ChooseTonePreset(shown, TonePresetIndex("selenium"));
  EXPECT_EQ(selenium.preset, "selenium");
  EXPECT_EQ(selenium.shadows, PresetTone("selenium").shadows);
  EXPECT_EQ(selenium.balance, PresetTone("selenium").balance);
  EXPECT_EQ(selenium.strength, 60);

  const ToneSettings free = ChooseTonePreset(selenium, TonePresetIndex(""));
  EXPECT_EQ(free.preset, "");
  EXPECT_EQ(free.shadows, selenium.shadows);
  EXPECT_EQ(free.strength, 60);

  const struct Case {
    const char* what;
    void (*move)(ToneSettings&);
    std::string preset;
  } cases[] = {
      {"the strength", [](ToneSettings& t) { t.strength = 20; }, "selenium"},
      {"the shadows' hue", [](ToneSettings& t) { t.shadows.hue += 1; }, ""},
      {"the highlights' saturation", [](ToneSettings& t) { t.highlights.saturation = 5; }, ""},
      {"the balance", [](ToneSettings& t) { t.balance = -10; }, ""},
      {"the balance and back", [](ToneSettings& t) { t.balance = PresetTone("selenium").balance; }, "selenium"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToneSettings moved = selenium;
    moved.preset.clear();
    c.move(moved);
    EXPECT_EQ(KeepPresetWhileEqual(moved, "selenium").preset, c.preset);
  }
  EXPECT_EQ(KeepPresetWhileEqual(selenium, "").preset, "");  // the free colours stay free
}

}  // namespace
}  // namespace mondoray
