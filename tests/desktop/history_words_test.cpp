// The history panel's words for the edits as the session records them.

#include <gtest/gtest.h>

#include "desktop/history_words.h"
#include "tonal/grey_mix.h"

namespace mondoray {
namespace {

TEST(HistoryWords, EachKindInWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"optimise=depth,40,5", "Tiefen Korrektur 40 %"},
      {"optimise=contrast,70,3", "Kontrast Korrektur 70 %"},
      {"curve=mixed,0:0,64:44,192:214,255:255", "Gradationskurve, 4 Punkte"},
      {"curve=rgb,linear:10:90,mix:30,0:0,255:255,red,0:10,255:250",
       "Gradationskurve, 2 Punkte, mit Farbkanälen"},
      {"resample=2000,1333,lanczos3", "Größe 2000 × 1333"},
      {"resample=long:2000,lanczos3", "Größe, lange Seite 2000"},
      {"resample=50%,triangle", "Größe 50 %"},
      {"rotate=90", "Drehen 90°"},
      {"crop=0.1,0.2,0.5,0.6,60,80,299,239", "Freistellen"},
      {"select=1,2,30,40", "Auswahl 1, 2 – 30, 40"},
      {"deselect", "Auswahl aufgehoben"},
      {"depth=0.35,85", "Tiefen 0.35, Sättigung 85"},
      {"mix=film=tri-x-400,filter=red,blue=-40", "Schwarzweiß-Mischung: Kodak Tri-X 400, Rotfilter, Blau −40"},
      {"mix=blue=-5,base=panchromatic,orange=25", "Schwarzweiß-Mischung: Panchromatisch, Orange +25, Blau −5"},
      {"mix=weights=30:50.5:20", "Schwarzweiß-Mischung: Freie Mischung 30/50.5/20"},
      {"mix=filter=yellow-green", "Schwarzweiß-Mischung: Luminanz, Gelbgrünfilter"},
      {"grain=strength=30", "Filmkorn 30 %"},
      {"tone=preset=selenium,strength=60", "Tonung 60 %"},
  };
  for (const auto& [text, words] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FillIn(HistoryWordsOf(ParseEdit(text))), words);
  }
  // Every kind has words of its own, none its bare text, and no more values than they show (the
  // window fills them in one by one).
  for (const EditKind& kind : EditKinds()) {
    const HistoryWords words = HistoryWordsOf(Edit{std::string(kind.name), {"1", "2", "3", "4", "5", "6", "7", "8"}});
    EXPECT_NE(words.pattern, "%1") << kind.name;
    for (size_t i = 0; i < words.values.size(); ++i)
      EXPECT_NE(words.pattern.find("%" + std::to_string(i + 1)), std::string_view::npos) << kind.name;
  }
  // So has every filter and colour slider of the mix: none stands there by its bare name.
  for (const ColourFilter& filter : ColourFilters()) {
    if (filter.name == "none") continue;
    std::string text = "mix=filter=";
    text += filter.name;
    const HistoryWords words = HistoryWordsOf(ParseEdit(text));
    ASSERT_EQ(words.parts.size(), 2u);
    EXPECT_NE(words.parts[1].pattern, "%1") << filter.name;
  }
  for (const MixColour& colour : MixColours()) {
    std::string text = "mix=";
    text += colour.name;
    text += "=10";
    const HistoryWords words = HistoryWordsOf(ParseEdit(text));
    ASSERT_EQ(words.parts.size(), 2u);
    EXPECT_NE(words.parts[1].pattern, "%1") << colour.name;
    EXPECT_EQ(words.parts[1].values, std::vector<std::string>{"+10"}) << colour.name;
  }
}

}  // namespace
}  // namespace mondoray
