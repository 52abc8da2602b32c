// The table of edit kinds: names, 1.0 aliases, arguments with their ranges and defaults, help
// lines, and the checks that normalise an edit's text.

#include "shell/edit.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "curves/tone_curves.h"
#include "engine/pixel_format.h"
#include "engine/text.h"
#include "geometry/resample.h"
#include "shell/edit_values.h"
#include "shell/filter_step.h"

namespace mondoray {

namespace {

// Values as a step's arguments spell them, e.g. "68,0.035" or "2,false", for the help lines.
template <typename... T>
std::string Arguments(const T&... values) {
  // Builds the text with a string stream, so numbers take the stream's default formatting.
  std::ostringstream text;
  // Bools print as true and false, the spelling that Bool below accepts and writes back.
  text << std::boolalpha;
  // The separator is empty for the first value and a comma afterwards, so Arguments(7) gives "7"
  // with no comma.
  const char* separator = "";
  ((text << separator << values, separator = ","), ...);
  return text.str();
}

// The comma-separated values of one edit, with checked conversions that throw EditError naming
// the step, the argument and what it expects, and write the value back in its canonical text.
class Args {
 public:
  // columns holds where each value starts in the edit's text, and end holds the text's length;
  // both are used only to place the column of an error.
  Args(std::string_view step, std::vector<std::string> values, std::vector<size_t> columns, size_t end)
      : step_(step), values_(std::move(values)), columns_(std::move(columns)), end_(end) {}
  size_t Count() const { return values_.size(); }
  std::string_view Step() const { return step_; }
  const std::string& Text(size_t index) const { return values_.at(index); }
  void Set(size_t index, std::string text) { values_.at(index) = std::move(text); }
  std::vector<std::string>& Values() { return values_; }
  // An index past the given values reports the end of the text, so a missing argument points after
  // the last character.
  size_t Column(size_t index) const { return index < columns_.size() ? columns_[index] : end_; }

  // The message names the step, the one-based argument, its label, the text given (empty for a
  // missing argument) and the expected form, then throws with that argument's column.
  [[noreturn]] void Fail(size_t index, std::string_view what, std::string_view expected) const {
    std::string got = index < values_.size() ? values_[index] : std::string();
    throw EditError("step " + std::string(step_) + ": argument " + std::to_string(index + 1) + " (" +
                        std::string(what) + ") is \"" + got + "\", expected " + std::string(expected),
                    Column(index));
  }
  [[noreturn]] void FailCount(std::string message) const { throw EditError(std::move(message), 0); }

  // std::from_chars must consume the whole text, so a leading plus, spaces, a fraction or a value
  // beyond int all fail. The value written back drops leading zeros, so "007" becomes "7".
  int Int(size_t index, std::string_view what, int min, int max) {
    const std::string& s = Text(index);
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || value < min || value > max)
      Fail(index, what, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    Set(index, std::to_string(value));
    return value;
  }

  // strtod must stop at the text's end and the result must be finite, which refuses "inf", "nan"
  // and trailing characters. The canonical text comes from NumberText, so "0.50" is written back
  // as "0.5".
  double Double(size_t index, std::string_view what, double min, double max) {
    const std::string& s = Text(index);
    char* end = nullptr;
    double value = s.empty() ? NAN : std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(value) || value < min || value > max) {
      std::ostringstream range;
      // An infinite maximum, such as the contrast amount has, is shown as a lower bound only.
      if (std::isinf(max))
        range << "a number of at least " << min;
      else
        range << "a number from " << min << " to " << max;
      Fail(index, what, range.str());
    }
    Set(index, NumberText(value));
    return value;
  }

  // Accepts true, yes or 1 and false, no or 0, with the words in any case, and writes back only
  // true or false.
  bool Bool(size_t index, std::string_view what) {
    const std::string& s = Text(index);
    // Left unset only on the path that calls Fail, which never returns.
    bool value;
    if (EqualsIgnoringCase(s, "true") || s == "1" || EqualsIgnoringCase(s, "yes"))
      value = true;
    else if (EqualsIgnoringCase(s, "false") || s == "0" || EqualsIgnoringCase(s, "no"))
      value = false;
    else
      Fail(index, what, "true or false");
    Set(index, value ? "true" : "false");
    return value;
  }

 private:
  std::string_view step_;
  std::vector<std::string> values_;
  std::vector<size_t> columns_;
  size_t end_;
};

// Pairs a kind's public description with the check that validates and normalises its arguments.
struct KindRow {
  EditKind kind;
  void (*check)(Args& args);
};

void NoArguments(Args&) {}

// --- engine: the selection and the pixel format

// X1,Y1,X2,Y2 from argument first on: both corners inclusive, the second not above or left of the first.
void CheckPixelRect(Args& args, size_t first) {
  // X1 and Y1 are read first because they are the lower bounds of X2 and Y2. X2 may equal X1,
  // which gives a rectangle one pixel wide.
  const int x1 = args.Int(first, "X1", 0, INT32_MAX - 1), y1 = args.Int(first + 1, "Y1", 0, INT32_MAX - 1);
  args.Int(first + 2, "X2", x1, INT32_MAX - 1);
  args.Int(first + 3, "Y2", y1, INT32_MAX - 1);
}

void CheckSelect(Args& args) { CheckPixelRect(args, 0); }

void CheckPixelFormat(Args& args) {
  // None is refused even when it is named. The names listed in the message are those of format
  // values 1 to kPixelFormatCount - 1.
  std::optional<PixelFormat> format = PixelFormatFromName(args.Text(0));
  if (!format || *format == PixelFormat::None) {
    std::vector<std::string_view> names;
    for (int f = 1; f < kPixelFormatCount; ++f) names.push_back(PixelFormatName(static_cast<PixelFormat>(f)));  // but None
    args.Fail(0, "NAME", "a pixel format: " + ListInWords(names));
  }
  // Writes the name back in the format's own spelling.
  args.Set(0, std::string(PixelFormatName(*format)));
}

// --- tonal

void CheckContrast(Args& args) {
  // Any amount from 0 up is defined: 2 squares the counts, 1 equalises fully, 0 does nothing.
  args.Double(0, "AMOUNT", 0, std::numeric_limits<double>::infinity());
}

void CheckDepth(Args& args) {
  args.Double(0, "GAMMA", 0.01, 100);
  args.Int(1, "SATURATION", 0, 1000);
}

// "contrast, depth, ... or conversion-depth"
std::string FilterNames() {
  std::vector<std::string_view> names;
  for (const FilterInfo& info : Filters()) names.push_back(info.name);
  return ListInWords(names);
}

void CheckOptimise(Args& args) {
  // The name is looked up and written back in the filter table's spelling.
  const std::optional<FilterType> filter = FilterTypeFromName(args.Text(0));
  if (!filter) args.Fail(0, "FILTER", "one of " + FilterNames());
  args.Set(0, std::string(FilterInfoOf(*filter).name));
  args.Int(1, "OPACITY", 0, 100);
  // A missing strength is filled with the default, so "optimise=depth,50" is recorded with three
  // values.
  if (args.Count() > 2)
    args.Int(2, "STRENGTH", kMinContrastStrength, kMaxContrastStrength);
  else
    args.Values().push_back(std::to_string(kDefaultContrastStrength));
}

void CheckSharpen(Args& args) {
  args.Int(0, "INTENSITY", 0, 1000);
  args.Double(1, "RATE", 0, 1);
}

void CheckWallis(Args& args) {
  args.Int(0, "WW", 0, 100), args.Int(1, "WH", 0, 100);
  args.Int(2, "MEAN", 0, 100), args.Int(3, "STDEV", 0, 100);
  args.Int(4, "INGAIN", 0, 100), args.Int(5, "EDGE", 0, 100);
  args.Int(6, "LIMIT", 0, 100);
  args.Bool(7, "THRESHOLDING");
}

void CheckEdgeMap(Args& args) {
  args.Double(0, "RATIO", 0, 1);
  args.Double(1, "SMOOTH", 0, 1);
  args.Int(2, "WINDOWSIZE", 1, 51);
  args.Int(3, "THINFACTOR", 0, 1000);
  args.Bool(4, "HYSTERESIS");
}

// --- parts written key=value: the grey mix, toning and grain

// "key=value" with the key in lower case; no value without '='.
std::pair<std::string, std::optional<std::string>> KeyAndValue(const std::string& text) {
  // Splits at the first '=', so "seed=1=2" gives the value "1=2". "film=" has an empty value while
  // "film" has none, and the callers tell the two apart.
  const size_t eq = text.find('=');
  if (eq == std::string::npos) return {ToLowerAscii(text), std::nullopt};
  return {ToLowerAscii(text.substr(0, eq)), text.substr(eq + 1)};
}

template <typename Table>
std::string NamesOf(const Table& table) {
  std::vector<std::string_view> names;
  for (const auto& row : table) names.push_back(row.name);
  return ListInWords(names);
}

std::string FilmNames() {
  std::vector<std::string_view> names;
  for (const MixBase& base : MixBases())
    if (IsFilmBase(base.name)) names.push_back(base.name);
  return ListInWords(names);
}

// film=NAME | base=NAME | weights=R:G:B, filter=NAME, COLOUR=N: in any order, each once.
void CheckMix(Args& args) {
  // Collects the parts into a GreyMixSettings and at the end replaces every argument with
  // MixEditOf's spelling of it. The recorded edit therefore does not depend on the order or case
  // in which the parts were written.
  GreyMixSettings mix;
  bool baseSeen = false, filterSeen = false;
  std::array<bool, kMixColourCount> colourSeen{};
  for (size_t i = 0; i < args.Count(); ++i) {
    const auto [key, given] = KeyAndValue(args.Text(i));
    // Values are compared in lower case; a missing value reads as empty.
    const std::string value = ToLowerAscii(given.value_or(""));
    // Fails on a second part of the same family: film=, base= and weights= share one flag, and
    // filter= has its own.
    auto once = [&](bool& seen) {
      if (seen) args.Fail(i, key, key == "filter" ? "one filter" : "one base: film=, base= or weights=, once");
      seen = true;
    };
    // film= and base= accept the same set of names; the list in the message shows only the film
    // bases.
    if (key == "film" || key == "base") {
      once(baseSeen);
      bool known = false;
      for (const MixBase& base : MixBases()) known = known || base.name == value;
      if (!known) args.Fail(i, key + "=NAME", "luminance, panchromatic or a film: " + FilmNames());
      mix.base = value;
    } else if (key == "weights") {
      once(baseSeen);
      std::array<double, 3> weights{};
      size_t start = 0;
      bool good = true;
      // Exactly two colons are needed: for k 0 and 1 a colon must follow, and for k 2 none may.
      // "30:50" fails at k 1 and "30:50:20:1" at k 2.
      for (size_t k = 0; k < 3 && good; ++k) {
        const size_t colon = value.find(':', start);
        if ((k < 2) == (colon == std::string::npos)) good = false;
        const std::string number = value.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        char* end = nullptr;
        weights[k] = number.empty() ? NAN : std::strtod(number.c_str(), &end);
        good = good && !number.empty() && end == number.c_str() + number.size() && std::isfinite(weights[k]) &&
               std::abs(weights[k]) <= kCustomWeightLimit;
        // After the last number colon is npos and start wraps around, but the loop ends there.
        start = colon + 1;
      }
      if (!good)
        args.Fail(i, "weights=R:G:B", "three percentages from -200 to 200 joined by colons, e.g. weights=30:50:20");
      // Weights whose sum is near 0, such as 50:-50:0, are refused.
      if (std::abs(weights[0] + weights[1] + weights[2]) < kCustomWeightMinSum)
        args.Fail(i, "weights=R:G:B", "weights whose sum is not within 1 of 0 (greys would have no light)");
      mix.base = "custom";
      mix.customWeights = weights;
    } else if (key == "filter") {
      once(filterSeen);
      bool known = false;
      for (const ColourFilter& filter : ColourFilters()) known = known || filter.name == value;
      if (!known) args.Fail(i, "filter=NAME", "one of " + NamesOf(ColourFilters()));
      mix.filter = value;
    } else {
      size_t k = 0;
      while (k < kMixColourCount && MixColours()[k].name != key) ++k;
      if (k == kMixColourCount || !given)
        args.Fail(i, "KEY=VALUE",
                  "film=NAME, base=NAME, weights=R:G:B, filter=NAME or a colour slider " +
                      NamesOf(MixColours()) + "=N, e.g. blue=-40");
      if (colourSeen[k]) args.Fail(i, key, "each colour once");
      colourSeen[k] = true;
      // A leading plus is dropped because Int refuses it; a lone "+" stays and fails there.
      args.Set(i, value.size() > 1 && value[0] == '+' ? value.substr(1) : value);
      mix.colours[k] = args.Int(i, key + "=N", -kMixColourLimit, kMixColourLimit);
    }
  }
  args.Values() = MixEditOf(mix).arguments;
}

// --- finishing: toning and grain

// Where key stands in keys, or keys.size().
template <size_t N>
size_t KeyIndex(const std::array<std::string_view, N>& keys, const std::string& key) {
  return static_cast<size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

// preset=NAME, shadows=H:S, highlights=H:S, balance=N, strength=N: in any order, each once; the
// other parts change the preset's values wherever it stands.
void CheckTone(Args& args) {
  // The preset is key index 0, which the two passes below single out.
  static constexpr std::array<std::string_view, 5> kKeys = {"preset", "shadows", "highlights", "balance", "strength"};
  ToneSettings tone;
  std::array<bool, kKeys.size()> seen{};
  // Pass 0 reads only the preset and pass 1 only the other parts. So "shadows=30:40,preset=sepia"
  // changes the sepia preset's shadows instead of being overwritten by the preset.
  for (size_t pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < args.Count(); ++i) {
      const auto [key, value] = KeyAndValue(args.Text(i));
      const size_t k = KeyIndex(kKeys, key);
      // This test runs in pass 0 for every part, so an unknown key fails before any value is
      // applied.
      if (k == kKeys.size() || !value)
        args.Fail(i, "KEY=VALUE", "preset=NAME, shadows=H:S, highlights=H:S, balance=N or strength=N, e.g. preset=sepia");
      if ((k == 0) != (pass == 0)) continue;
      if (seen[k]) args.Fail(i, key, "each part once");
      seen[k] = true;
      if (key == "preset") {
        const std::string name = ToLowerAscii(*value);
        bool known = false;
        for (const TonePreset& preset : TonePresets()) known = known || preset.name == name;
        if (!known) args.Fail(i, "preset=NAME", "one of " + NamesOf(TonePresets()));
        // Replaces every tone setting with the preset's; pass 1 then changes single values.
        tone = PresetTone(name);
      } else if (key == "shadows" || key == "highlights") {
        const size_t colon = value->find(':');
        int hue = -1, saturation = -1;
        auto read = [](std::string_view digits, int& number) {
          auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
          return !digits.empty() && ec == std::errc() && end == digits.data() + digits.size();
        };
        // Both numbers must be whole, with nothing around the colon. A hue of 360 passes and is
        // stored as 0 by the modulo.
        if (colon == std::string::npos || !read(std::string_view(*value).substr(0, colon), hue) ||
            !read(std::string_view(*value).substr(colon + 1), saturation) || hue < 0 || hue > 360 || saturation < 0 ||
            saturation > 100)
          args.Fail(i, key + "=H:S",
                    "a hue from 0 to 360 and a saturation from 0 to 100 joined by a colon, e.g. " + key + "=30:40");
        (key == "shadows" ? tone.shadows : tone.highlights) = {hue % 360, saturation};
      } else {
        // The plus is dropped for Int, as in CheckMix.
        args.Set(i, value->size() > 1 && (*value)[0] == '+' ? value->substr(1) : *value);
        if (key == "balance")
          tone.balance = args.Int(i, "balance=N", -kToneBalanceLimit, kToneBalanceLimit);
        else
          tone.strength = args.Int(i, "strength=N", 0, 100);
      }
    }
  args.Values() = ToneEditOf(tone).arguments;
}

// size=N, strength=N, bias=N, seed=N: in any order, each once.
void CheckGrain(Args& args) {
  // The parts are read in one pass, each into its own field, and rewritten at the end by
  // GrainEditOf.
  static constexpr std::array<std::string_view, 4> kKeys = {"size", "strength", "bias", "seed"};
  FilmGrainSettings grain;
  std::array<bool, kKeys.size()> seen{};
  for (size_t i = 0; i < args.Count(); ++i) {
    const auto [key, value] = KeyAndValue(args.Text(i));
    const size_t k = KeyIndex(kKeys, key);
    if (k == kKeys.size() || !value)
      args.Fail(i, "KEY=VALUE", "size=N, strength=N, bias=N or seed=N, e.g. strength=40");
    if (seen[k]) args.Fail(i, key, "each part once");
    seen[k] = true;
    // The key is dropped so that Double and Int parse only the value and quote only the value in
    // an error.
    args.Set(i, *value);
    if (key == "size") {
      grain.size = args.Double(i, "size=N", kMinGrainSize, kMaxGrainSize);
    } else if (key == "strength") {
      grain.strength = args.Int(i, "strength=N", 0, 100);
    } else if (key == "bias") {
      grain.bias = args.Int(i, "bias=N", 0, 100);
    } else {
      // The seed goes through from_chars straight into the 64-bit field, because Int holds only an
      // int. Signs are not accepted for this unsigned type, so only 0 to the uint64 maximum
      // passes.
      auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), grain.seed);
      if (value->empty() || ec != std::errc() || end != value->data() + value->size())
        args.Fail(i, "seed=N", "a whole number from 0 to " + std::to_string(std::numeric_limits<uint64_t>::max()));
    }
  }
  args.Values() = GrainEditOf(grain).arguments;
}

// --- curves

bool ParseLevel(std::string_view text, double& value) {
  // Accepts a finite level from 0 to 255, written without a plus sign or spaces; fractions are
  // allowed.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value >= 0 && value <= 255;
}

void CheckCurveSpace(Args& args) {
  // Accepts the names CurveSpaceFromName knows, the 1.0 spelling included, and writes back the
  // canonical one.
  const std::optional<CurveSpace> space = CurveSpaceFromName(args.Text(0));
  if (!space) args.Fail(0, "SPACE", "rgb, luminance or mixed");
  args.Set(0, std::string(CurveSpaceName(*space)));
}

// [SPACE,][linear:MIN:MAX,][mix:N,] X:Y,X:Y,... [,red,X:Y,...][,green,...][,blue,...]
void CheckCurve(Args& args) {
  constexpr std::string_view kPointExpected = "an input and an output level from 0 to 255 joined by a colon, e.g. 64:40";
  size_t i = 0;
  // The prefixes are optional but must come in this order: space, linear:, mix:. A first value
  // that is not a space name is left for the points.
  if (i < args.Count()) {
    if (std::optional<CurveSpace> space = CurveSpaceFromName(args.Text(i))) args.Set(i++, std::string(CurveSpaceName(*space)));
  }
  if (i < args.Count() && args.Text(i).rfind("linear:", 0) == 0) {
    const std::string& text = args.Text(i);
    int min = -1, max = -1;
    // The search starts at index 7, just after "linear:", so the colon found parts MIN from MAX.
    const size_t colon = text.find(':', 7);
    auto read = [](std::string_view s, int& v) {
      auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      return ec == std::errc() && end == s.data() + s.size() && v >= 0 && v <= 100;
    };
    if (colon == std::string::npos || !read(std::string_view(text).substr(7, colon - 7), min) ||
        !read(std::string_view(text).substr(colon + 1), max) || min > max)
      args.Fail(i, "linear:MIN:MAX", "two percentages from 0 to 100, MIN not above MAX, e.g. linear:15:100");
    // Rewritten without leading zeros, so "linear:015:100" becomes "linear:15:100".
    args.Set(i++, "linear:" + std::to_string(min) + ":" + std::to_string(max));
  }
  if (i < args.Count() && args.Text(i).rfind("mix:", 0) == 0) {
    const std::string& text = args.Text(i);
    int mix = 0;
    // Parsed from offset 4, after "mix:"; an empty number or one with a plus sign fails.
    auto [end, ec] = std::from_chars(text.data() + 4, text.data() + text.size(), mix);
    if (ec != std::errc() || end != text.data() + text.size() || mix < -100 || mix > 100)
      args.Fail(i, "mix:N", "a percentage from -100 to 100, e.g. mix:0");
    args.Set(i++, "mix:" + std::to_string(mix));
  }
  bool first = true;
  // Each pass reads one group of points. The first group is the curve for all channels; after
  // that, each of red, green or blue is followed by that channel's points, until the list ends.
  while (true) {
    std::vector<CurvePoint> points;
    const size_t start = i;
    for (; i < args.Count(); ++i) {
      const std::string& text = args.Text(i);
      // Only these exact lower-case names end a group; "Red" is read as a point and fails.
      if (text == "red" || text == "green" || text == "blue") break;
      const size_t colon = text.find(':');
      CurvePoint p;
      if (colon == std::string::npos || !ParseLevel(std::string_view(text).substr(0, colon), p.x) ||
          !ParseLevel(std::string_view(text).substr(colon + 1), p.y))
        args.Fail(i, "X:Y", kPointExpected);
      points.push_back(p);
      // Each point is written back in NumberText form, so "064:40.0" becomes "64:40".
      args.Set(i, NumberText(p.x) + ":" + NumberText(p.y));
    }
    // Counted after the points are read, so that "curve=300:1" names its bad point.
    if (points.size() < 2)
      throw EditError("step " + std::string(args.Step()) + " takes at least 2 points" +
                          (first ? std::string() : " for " + args.Text(start - 1)) + ", got " +
                          std::to_string(points.size()) + "; usage: " + std::string(args.Step()) + "=X:Y,X:Y,...",
                      args.Column(start));
    // A point the list would silently merge into another is a typo worth reporting.
    CurvePointList check;
    // check starts empty and receives each point in turn, so every point is compared only with the
    // points before it.
    check.Define({}, false);
    for (size_t k = 0; k < points.size(); ++k)
      if (check.PointExists(points[k]) >= 0)
        args.Fail(start + k, "X:Y", "an input level not within 0.001 of another point's");
      else
        check.AddPoint(points[k], false);
    // Stops when the values are used up; otherwise i now stands at a channel name.
    if (i == args.Count()) break;
    ++i;  // the channel's name
    first = false;
  }
}

// --- geometry

void CheckRotate(Args& args) { args.Double(0, "ANGLE", -360000, 360000); }

void CheckCrop(Args& args) {
  // With no arguments the step crops to whatever selection exists when it runs.
  if (args.Count() == 0) return;
  // The table admits 0 to 8 values, so counts 1 to 7 are refused here.
  if (args.Count() != 8)
    throw EditError("step crop takes 0 or 8 argument(s), got " + std::to_string(args.Count()) +
                        "; usage: crop or crop=L,T,R,B,X1,Y1,X2,Y2",
                    0);
  const double l = args.Double(0, "L", 0, 1), t = args.Double(1, "T", 0, 1);
  const double r = args.Double(2, "R", 0, 1), b = args.Double(3, "B", 0, 1);
  // The comparisons are strict, so a crop of zero width or height is refused: L and R both at 0.5
  // fail.
  if (r <= l) args.Fail(2, "R", "a fraction above L");
  if (b <= t) args.Fail(3, "B", "a fraction above T");
  CheckPixelRect(args, 4);
}

void CheckResample(Args& args) {
  const std::string& first = args.Text(0);
  size_t filterIndex = 2;
  // A first value that starts with long: in any case, or ends in %, selects the two-argument
  // forms; anything else is W,H,FILTER.
  if (EqualsIgnoringCase(first.substr(0, std::min<size_t>(first.size(), 5)), "long:") ||
      (!first.empty() && first.back() == '%')) {
    if (args.Count() != 2)
      throw EditError("step resample takes 2 arguments after " + first + ", got " + std::to_string(args.Count()) +
                          "; usage: resample=long:N,FILTER or resample=P%,FILTER",
                      0);
    filterIndex = 1;
    if (first.back() == '%') {
      // The percent sign is removed so Double can parse the number, then put back on the canonical
      // text, so "50.0%" is recorded as "50%".
      args.Set(0, first.substr(0, first.size() - 1));
      const double percent = args.Double(0, "P%", 0.001, 100000);
      args.Set(0, NumberText(percent) + "%");
    } else {
      // Drops the prefix for Int and writes it back in lower case, so "LONG:0800" becomes
      // "long:800".
      args.Set(0, first.substr(5));
      const int side = args.Int(0, "long:N", 1, INT_MAX);
      args.Set(0, "long:" + std::to_string(side));
    }
  } else {
    if (args.Count() != 3)
      throw EditError("step resample takes 3 argument(s), got " + std::to_string(args.Count()) +
                          "; usage: resample=W,H,FILTER",
                      0);
    // -1 and 0 have meanings; other negative sizes have none.
    args.Int(0, "W", -1, INT_MAX);
    args.Int(1, "H", -1, INT_MAX);
  }
  const std::optional<ResampleFilter> filter = ResampleFilterFromName(args.Text(filterIndex));
  if (!filter) {
    // The resize dialog's names, in lower case as every name of the command line.
    std::string names;
    for (const std::string& name : ResizeFilterNames()) names += (names.empty() ? "" : ", ") + ToLowerAscii(name);
    // The message lists the names from ResizeFilterNames in lower case.
    args.Fail(filterIndex, "FILTER", names + " or their index 0 to " + std::to_string(kDialogResampleFilterCount - 1));
  }
  // Written back as the filter's name in lower case, whichever form matched.
  args.Set(filterIndex, ToLowerAscii(ResampleFilterName(*filter)));
}

// Built once, on first use, and the help texts are assembled then from the constants and tables
// they quote. Each row holds a name, a 1.0 alias, an argument pattern, a help line, and a minimum
// and maximum argument count. The order of the rows is the help's order and the order in which
// ParseEdit tries names.
const std::vector<KindRow>& Rows() {
  static const std::vector<KindRow> rows = {
      // engine
      {{"select", "", "X1,Y1,X2,Y2", "select a rectangle (both corners inclusive); later steps change only it", 4, 4},
       CheckSelect},
      {{"deselect", "", "", "remove the selection", 0, 0}, NoArguments},
      {{"pixel-format", "PixelFormat", "NAME", "convert the image in place to a pixel format, e.g. grey8", 1, 1},
       CheckPixelFormat},
      // tonal
      {{"gain-offset", "AdjustGainOffset", "", "stretch each channel to the full range", 0, 0}, NoArguments},
      {{"grey-world", "WhiteBalance_GrayWorld", "", "grey-world white balance", 0, 0}, NoArguments},
      {{"grey", "ConvertToAHGray", "", "grey by sRGB luminance (keeps 24-bit colour)", 0, 0}, NoArguments},
      {{"mix", "", "[film=NAME|base=NAME|weights=R:G:B][,filter=NAME][,COLOUR=N...]",
        "grey by a black-and-white mix (keeps 24-bit colour; after the conversion on open it remakes the picture "
        "from the conversion's colour stage and replays the edits since): base weights film=NAME (" +
            FilmNames() +
            "), base=luminance (the default) or panchromatic, or weights=R:G:B in percent; filter=NAME (" +
            NamesOf(ColourFilters()) + "); colour sliders " + NamesOf(MixColours()) +
            "=N from -100 to 100 (+-100: about +-1.5 stops)",
        0, 11},
       CheckMix},
      {{"contrast", "Contrast2", "AMOUNT", "damped equalisation of V, AMOUNT 0 or more (0 = none, 1 = full)", 1, 1},
       CheckContrast},
      {{"depth", "AutoImageEnhance3", "GAMMA,SATURATION",
        "depth correction, e.g. " + Arguments(kConversionDepthSettings.gamma, kConversionDepthSettings.saturation) +
            " (SATURATION in percent)",
        2, 2},
       CheckDepth},
      {{"optimise", "Optimize", "FILTER,OPACITY[,STRENGTH]",
        "filter step blended at OPACITY percent; FILTER is " + FilterNames() + ", e.g. contrast,50," +
            std::to_string(kDefaultContrastStrength) + " or depth,50",
        2, 3},
       CheckOptimise},
      {{"auto", "", "", "the whole conversion run on every opened photo", 0, 0}, NoArguments},
      // the one-shot optimisations and the edge map
      {{"auto-equalize", "HistAutoEqualize", "", "equalise the grey levels, each spread by its 3 x 3 neighbourhood", 0,
        0},
       NoArguments},
      {{"sharpen", "AutoSharp", "INTENSITY,RATE",
        "sharpen near edges, up to INTENSITY/10 times the local contrast; RATE is the share of strong edges (" +
            Arguments(kSharpSettings.intensity, kSharpSettings.rate) + ")",
        2, 2},
       CheckSharpen},
      {{"wallis", "WallisFilter", "WW,WH,MEAN,STDEV,INGAIN,EDGE,LIMIT,THRESHOLDING",
        "local contrast of the lightness in a window of WW x WH % of the smaller side (" +
            Arguments(kWallisSettings.winWidth, kWallisSettings.winHeight, kWallisSettings.mean,
                      kWallisSettings.stDev, kWallisSettings.inGain, kWallisSettings.edge, kWallisSettings.limit,
                      kWallisSettings.thresholding) +
            ")",
        8, 8},
       CheckWallis},
      {{"edge-map", "EdgeMap", "RATIO,SMOOTH,WINDOWSIZE,THINFACTOR,HYSTERESIS",
        "replace the image by its 1-bit edge map, edges black (0.035,0.9,7,0,true)", 5, 5},
       CheckEdgeMap},
      // finishing
      {{"grain", "", "[size=N][,strength=N][,bias=N][,seed=N]",
        "film grain: size=N thousandths of the picture's short side (" + NumberText(kMinGrainSize) + " to " +
            NumberText(kMaxGrainSize) + ", 1), strength=N 0 to 100 (40), bias=N 0 to 100 (50: less grain in deep "
            "shadows and highlights); the pattern follows the picture's pixels and seed=N (0), a grey picture stays grey",
        0, 4},
       CheckGrain},
      {{"tone", "", "[preset=NAME][,shadows|highlights=H:S][,balance|strength=N]",
        "split toning that keeps each pixel's luminance, best as the last step (a picture in colour is toned by its "
        "grey by luminance): preset=NAME (" +
            NamesOf(TonePresets()) +
            "), shadows=H:S and highlights=H:S (hue 0 to 360, saturation 0 to 100), balance=N -100 to 100 (above 0 "
            "the highlights' colour reaches further), strength=N 0 to 100 (100)",
        0, 5},
       CheckTone},
      // curves
      {{"curve-space", "CurveSpace", "rgb|luminance|mixed",
        "how later curve steps treat colour: each channel, the luminance with colours scaled along, or a mix "
        "(default)",
        1, 1},
       CheckCurveSpace},
      {{"curve", "", "X:Y,X:Y,...",
        "tone curve through these points (levels 0..255) on a grey8 or rgb24 image, within the selection; the window's "
        "curves add SPACE, linear:MIN:MAX, mix:N before and red,X:Y,..., green,..., blue,... after the points",
        0, 1100},
       CheckCurve},
      // geometry
      {{"rotate", "", "ANGLE",
        "turn by ANGLE degrees, positive counter-clockwise; multiples of 90 are exact, other angles enlarge the "
        "canvas with grey corners",
        1, 1},
       CheckRotate},
      {{"crop", "", "",
        "crop to the selection of select and remove the selection; without one the image stays (recorded as "
        "crop=L,T,R,B,X1,Y1,X2,Y2: fractions of the picture, then its pixels)",
        0, 8},
       CheckCrop},
      {{"resample", "", "W,H,FILTER",
        "resize to W x H pixels (-1: proportional to the other side, 0: unchanged) with a filter of the resize "
        "dialog; resample=long:N,FILTER makes the longer side N pixels, resample=P%,FILTER both sides P percent",
        2, 3},
       CheckResample},
  };
  return rows;
}

// Gives the name with its argument pattern after "=", or the bare name when it takes none, for
// example "select=X1,Y1,X2,Y2" and "deselect".
std::string Usage(const EditKind& kind) {
  return std::string(kind.name) + (kind.arguments.empty() ? "" : "=" + std::string(kind.arguments));
}

}  // namespace

// std::to_chars without a precision gives the shortest text that reads back as the same double, so
// 0.1 becomes "0.1". Negative zero is written "0", so it never appears in a recorded edit.
std::string NumberText(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  if (text == "-0") text = "0";
  return text;
}

std::string_view CurveSpaceName(CurveSpace space) {
  switch (space) {
    case CurveSpace::Rgb: return "rgb";
    case CurveSpace::Luminance: return "luminance";
    case CurveSpace::Mixed: return "mixed";
  }
  // Reached only for a value outside the three spaces.
  return "mixed";
}

std::optional<CurveSpace> CurveSpaceFromName(std::string_view name) {
  // Each beside its 1.0 spelling; both are accepted, case-insensitive.
  for (CurveSpace space : {CurveSpace::Rgb, CurveSpace::Luminance, CurveSpace::Mixed})
    if (EqualsIgnoringCase(name, CurveSpaceName(space))) return space;
  // An extra spelling for luminance, compared without regard to case.
  if (EqualsIgnoringCase(name, "Lum")) return CurveSpace::Luminance;
  return std::nullopt;
}

const std::vector<EditKind>& EditKinds() {
  // Copied out of Rows once, so callers get the kinds without their checks.
  static const std::vector<EditKind> kinds = [] {
    std::vector<EditKind> all;
    for (const KindRow& row : Rows()) all.push_back(row.kind);
    return all;
  }();
  return kinds;
}

Edit ParseEdit(std::string_view text) {
  // Everything before the first '=' is the name, with an optional @version. With no '=' the whole
  // text is the name and the step has no arguments.
  const size_t eq = text.find('=');
  std::string_view name = text.substr(0, eq);
  int version = 1;
  if (const size_t at = name.find('@'); at != std::string_view::npos) {
    // Only @1 is accepted; the error column points just after the @.
    if (name.substr(at + 1) != "1")
      throw EditError("step " + std::string(name.substr(0, at)) + " has no version " +
                          std::string(name.substr(at + 1)) + "; version 1 is the only one",
                      at + 1);
    name = name.substr(0, at);
  }
  for (const KindRow& row : Rows()) {
    const EditKind& def = row.kind;
    // Names and aliases match in any case, and the edit always takes the kind's own name, so
    // "Contrast2=1.50" becomes contrast=1.5.
    if (!EqualsIgnoringCase(name, def.name) && (def.alias.empty() || !EqualsIgnoringCase(name, def.alias))) continue;
    std::vector<std::string> values;
    std::vector<size_t> columns;
    // Each comma starts a new value, so "select=1,2" gives two values and "select=" gives one
    // empty value. columns records where each value starts: 7 and 9 for "select=1,2".
    if (eq != std::string_view::npos) {
      size_t start = eq + 1;
      while (true) {
        const size_t comma = text.find(',', start);
        values.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        columns.push_back(start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
      }
    }
    // The count is checked against the kind's bounds before its check runs, so a check may read
    // every index up to minArgs - 1 without testing Count.
    if (values.size() < def.minArgs || values.size() > def.maxArgs)
      throw EditError("step " + std::string(def.name) + " takes " +
                          (def.minArgs == def.maxArgs
                               ? std::to_string(def.minArgs)
                               : std::to_string(def.minArgs) + " to " + std::to_string(def.maxArgs)) +
                          " argument(s), got " + std::to_string(values.size()) + "; usage: " + Usage(def),
                      0);
    // The text's length is the column reported for an argument beyond those given.
    Args args(def.name, std::move(values), std::move(columns), text.size());
    row.check(args);
    // Returns the check's normalised values, whose number can differ from the input, as when
    // optimise adds a default strength.
    return Edit{std::string(def.name), std::move(args.Values()), version};
  }
  // Reached only when no name or alias matched.
  throw EditError("unknown step \"" + std::string(name) + "\"; `mondoray-cli apply --help` lists the steps", 0);
}

std::string PrintEdit(const Edit& edit) {
  std::string text = edit.kind;
  // ParseEdit only returns version 1, so parsed edits print without a suffix.
  if (edit.version != 1) text += "@" + std::to_string(edit.version);
  // Joins the arguments the way ParseEdit splits them: "=" before the first and commas between the
  // rest.
  for (size_t i = 0; i < edit.arguments.size(); ++i) text += (i == 0 ? "=" : ",") + edit.arguments[i];
  return text;
}

std::string EditHelp() {
  std::ostringstream out;
  size_t width = 0;
  // The widest usage sets the column where every help line starts, two spaces after it.
  for (const EditKind& def : EditKinds()) width = std::max(width, Usage(def).size());
  for (const EditKind& def : EditKinds()) {
    std::string usage = Usage(def);
    out << "  " << usage << std::string(width - usage.size() + 2, ' ') << def.help << '\n';
  }
  return out.str();
}

std::vector<std::string> ResizeFilterNames() {
  // Lists filter values 0 to kDialogResampleFilterCount - 1, in that order.
  std::vector<std::string> names;
  for (int f = 0; f < kDialogResampleFilterCount; ++f)
    names.emplace_back(ResampleFilterName(static_cast<ResampleFilter>(f)));
  return names;
}

}  // namespace mondoray
