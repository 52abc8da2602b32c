/*
 * Turns a recorded Edit into HistoryWords, an untranslated German pattern with values and nested
 * parts, and fills such words in as text. HistoryWordsOf branches on the edit's kind. Optimise
 * filters, curves, resampling and the black-and-white mix each read their arguments in their own
 * way. Kinds listed in kPlain take as many leading arguments as their pattern has placeholders,
 * and any other kind falls back to the printed edit. MixWords builds one part per mix element
 * through NamedWords. FillIn recurses through the parts, joins them with ", " and puts them in the
 * placeholder after the values.
 */
#include "desktop/history_words.h"

#include <algorithm>
#include <span>

#include "desktop/mix_choices.h"
#include "shell/edit_values.h"
#include "shell/ui_text.h"

namespace mondoray {

namespace {

// A row of the lookup tables: a name as it appears in an edit or the mix settings, and the German
// pattern shown for it.
struct KindWords {
  std::string_view kind;
  std::string_view pattern;
};

// The kinds whose words take their first arguments as given.
constexpr KindWords kPlain[] = {
    {"select", UI_TEXT("History", "Auswahl %1, %2 – %3, %4")},
    {"deselect", UI_TEXT("History", "Auswahl aufgehoben")},
    {"curve-space", UI_TEXT("History", "Farbraum der Kurven: %1")},
    {"pixel-format", UI_TEXT("History", "Pixelformat %1")},
    {"gain-offset", UI_TEXT("History", "Kanäle gestreckt")},
    {"grey-world", UI_TEXT("History", "Weißabgleich")},
    {"grey", UI_TEXT("History", "Graustufen")},
    {"contrast", UI_TEXT("History", "Kontrast %1")},
    {"depth", UI_TEXT("History", "Tiefen %1, Sättigung %2")},
    {"auto", UI_TEXT("History", "Automatische Umwandlung")},
    {"auto-equalize", UI_TEXT("History", "Auto Equalize")},
    {"sharpen", UI_TEXT("History", "Schärfen %1, %2")},
    {"wallis", UI_TEXT("History", "Wallis Filter")},
    {"edge-map", UI_TEXT("History", "Kantenbild")},
    {"rotate", UI_TEXT("History", "Drehen %1°")},
};

// The optimise filters by their names in the edit.
constexpr KindWords kFilters[] = {
    {"contrast", UI_TEXT("History", "Kontrast Korrektur %1 %")},
    {"depth", UI_TEXT("History", "Tiefen Korrektur %1 %")},
    {"auto-equalize", UI_TEXT("History", "Auto Equalize %1 %")},
    {"sharpen", UI_TEXT("History", "Schärfen %1 %")},
    {"wallis", UI_TEXT("History", "Wallis Filter %1 %")},
};

// The black-and-white mix: its base, filter and colour sliders by their names in the settings.
constexpr KindWords kMixBases[] = {
    {"luminance", UI_TEXT("History", "Luminanz")},
    {"panchromatic", UI_TEXT("History", "Panchromatisch")},
};
constexpr KindWords kMixFilters[] = {
    {"red", UI_TEXT("History", "Rotfilter")},           {"orange", UI_TEXT("History", "Orangefilter")},
    {"yellow", UI_TEXT("History", "Gelbfilter")},       {"yellow-green", UI_TEXT("History", "Gelbgrünfilter")},
    {"green", UI_TEXT("History", "Grünfilter")},        {"cyan", UI_TEXT("History", "Cyanfilter")},
    {"blue", UI_TEXT("History", "Blaufilter")},         {"purple", UI_TEXT("History", "Purpurfilter")},
};
constexpr KindWords kMixColours[] = {
    {"red", UI_TEXT("History", "Rot %1")},     {"orange", UI_TEXT("History", "Orange %1")},
    {"yellow", UI_TEXT("History", "Gelb %1")}, {"green", UI_TEXT("History", "Grün %1")},
    {"aqua", UI_TEXT("History", "Aqua %1")},   {"blue", UI_TEXT("History", "Blau %1")},
    {"purple", UI_TEXT("History", "Lila %1")}, {"magenta", UI_TEXT("History", "Magenta %1")},
};

// name's words in table, each value after it; a name the table lacks stands for itself.
HistoryWords NamedWords(std::span<const KindWords> table, std::string_view name, std::vector<std::string> values = {}) {
  // The first row with the name wins, and only a found row keeps the values passed in.
  for (const KindWords& row : table)
    if (row.kind == name) return {row.pattern, std::move(values)};
  // A name the table lacks shows as itself through a bare %1, and any values passed are dropped.
  return {UI_TEXT("History", "%1"), {std::string(name)}};
}

// The heading's %1 receives the joined parts: the base first, then the filter, then one part for
// each colour slider that is not at 0, giving for example "Luminanz, Rotfilter, Blau −40".
HistoryWords MixWords(const Edit& edit) {
  const GreyMixSettings mix = GreyMixOf(edit);
  HistoryWords words{UI_TEXT("History", "Schwarzweiß-Mischung: %1")};
  // A free mix shows its three weights, and a film shows its caption from MixBases() untranslated.
  // Any other base goes through kMixBases.
  if (mix.base == kCustomBase)
    words.parts.push_back({UI_TEXT("History", "Freie Mischung %1/%2/%3"),
                           {NumberText(mix.customWeights[0]), NumberText(mix.customWeights[1]),
                            NumberText(mix.customWeights[2])}});
  else if (IsFilmBase(mix.base))
    words.parts.push_back(
        {UI_TEXT("History", "%1"), {std::string(std::ranges::find(MixBases(), mix.base, &MixBase::name)->caption)}});
  else
    words.parts.push_back(NamedWords(kMixBases, mix.base));
  // The filter "none" adds no part, so an unfiltered mix names only its base and sliders.
  if (mix.filter != "none") words.parts.push_back(NamedWords(kMixFilters, mix.filter));
  // Sliders at 0 leave no part, so an untouched mix lists its base and filter alone.
  for (size_t k = 0; k < kMixColourCount; ++k)
    if (mix.colours[k] != 0)
      words.parts.push_back(NamedWords(kMixColours, MixColours()[k].name, {SliderValueText(mix.colours[k])}));
  return words;
}

// The first argument that names a channel marks where the points of the single channels begin.
bool IsChannel(const std::string& argument) { return argument == "red" || argument == "green" || argument == "blue"; }

// The highest %N in pattern: a kind's words take its first N arguments.
size_t Placeholders(std::string_view pattern) {
  // Only a single digit after % counts, so "Auswahl %1, %2 – %3, %4" gives 4 and a pattern without
  // placeholders gives 0.
  size_t count = 0;
  for (size_t i = 0; i + 1 < pattern.size(); ++i)
    if (pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9')
      count = std::max(count, static_cast<size_t>(pattern[i + 1] - '0'));
  return count;
}

}  // namespace

HistoryWords HistoryWordsOf(const Edit& edit) {
  const std::vector<std::string>& a = edit.arguments;
  // Argument 0 is the filter's name and argument 1 its percentage; at() throws std::out_of_range
  // when either is absent.
  if (edit.kind == "optimise") {
    for (const KindWords& filter : kFilters)
      if (a.at(0) == filter.kind) return {filter.pattern, {a.at(1)}};
    return {UI_TEXT("History", "Filter %1 %2 %"), {a.at(0), a.at(1)}};
  }
  if (edit.kind == "curve") {
    // The points of the curve for all channels; the channels' own come after their names.
    const auto end = std::ranges::find_if(a, IsChannel);
    // A point is an argument with a colon that starts with neither "linear:" nor "mix:". For
    // example, "0:0", "128:140", "255:255", "red", ... counts 3.
    const auto points = std::count_if(a.begin(), end, [](const std::string& argument) {
      return argument.find(':') != std::string::npos && argument.rfind("linear:", 0) != 0 &&
             argument.rfind("mix:", 0) != 0;
    });
    // Any channel name picks the "mit Farbkanälen" wording, and the channels' own points are not
    // counted.
    if (end != a.end()) return {UI_TEXT("History", "Gradationskurve, %1 Punkte, mit Farbkanälen"), {std::to_string(points)}};
    return {UI_TEXT("History", "Gradationskurve, %1 Punkte"), {std::to_string(points)}};
  }
  if (edit.kind == "crop") return {UI_TEXT("History", "Freistellen")};
  if (edit.kind == "mix") return MixWords(edit);
  // Grain and toning read their strength through GrainOf and ToneOf rather than from the raw
  // arguments.
  if (edit.kind == "grain") return {UI_TEXT("History", "Filmkorn %1 %"), {std::to_string(GrainOf(edit).strength)}};
  if (edit.kind == "tone") return {UI_TEXT("History", "Tonung %1 %"), {std::to_string(ToneOf(edit).strength)}};
  // The first argument takes three forms: "long:2000" gives the long side 2000, "50%" gives 50,
  // and anything else is the width, followed by the height as argument 1.
  if (edit.kind == "resample") {
    const std::string& first = a.at(0);
    if (first.rfind("long:", 0) == 0) return {UI_TEXT("History", "Größe, lange Seite %1"), {first.substr(5)}};
    if (first.back() == '%') return {UI_TEXT("History", "Größe %1 %"), {first.substr(0, first.size() - 1)}};
    return {UI_TEXT("History", "Größe %1 × %2"), {a.at(0), a.at(1)}};
  }
  // At most as many arguments as the pattern has placeholders are kept, so "Drehen %1°" keeps one.
  // When there are fewer arguments, FillIn leaves the missing placeholders empty.
  for (const KindWords& plain : kPlain)
    if (edit.kind == plain.kind)
      return {plain.pattern, {a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), Placeholders(plain.pattern)))}};
  // A kind with no words of its own shows the edit as PrintEdit writes it.
  return {UI_TEXT("History", "%1"), {PrintEdit(edit)}};
}

// The values are copied so that the joined parts can be appended as the next placeholder; a
// pattern with no values takes its parts at %1.
std::string FillIn(const HistoryWords& words) {
  std::vector<std::string> values = words.values;
  if (!words.parts.empty()) {
    std::string joined;
    for (const HistoryWords& part : words.parts) joined += (joined.empty() ? "" : ", ") + FillIn(part);
    values.push_back(std::move(joined));
  }
  std::string text;
  // A % not followed by 1 to 9 is copied literally, like any other character.
  for (size_t i = 0; i < words.pattern.size(); ++i) {
    const char c = words.pattern[i];
    if (c == '%' && i + 1 < words.pattern.size() && words.pattern[i + 1] >= '1' && words.pattern[i + 1] <= '9') {
      // %1 maps to index 0, and a placeholder beyond the values yields nothing.
      const size_t index = static_cast<size_t>(words.pattern[++i] - '1');
      if (index < values.size()) text += values[index];
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace mondoray
