#include "cli/steps.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "cli/usage_error.h"
#include "engine/text.h"

namespace mondoray::cli {

namespace {

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

std::string Usage(const StepDef& def) {
  return std::string(def.name) + (def.arguments.empty() ? "" : "=" + std::string(def.arguments));
}

}  // namespace

void StepArgs::Fail(size_t index, std::string_view what, std::string_view expected) const {
  std::string got = index < values_.size() ? values_[index] : std::string();
  throw UsageError("step " + step_ + ": argument " + std::to_string(index + 1) + " (" + std::string(what) + ") is \"" +
                   got + "\", expected " + std::string(expected));
}

int StepArgs::Int(size_t index, std::string_view what, int min, int max) const {
  const std::string& s = Text(index);
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value < min || value > max)
    Fail(index, what, "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
  return value;
}

double StepArgs::Double(size_t index, std::string_view what, double min, double max) const {
  const std::string& s = Text(index);
  char* end = nullptr;
  double value = s.empty() ? NAN : std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(value) || value < min || value > max) {
    std::ostringstream range;
    if (std::isinf(max))
      range << "a number of at least " << min;
    else
      range << "a number from " << min << " to " << max;
    Fail(index, what, range.str());
  }
  return value;
}

bool StepArgs::Bool(size_t index, std::string_view what) const {
  const std::string& s = Text(index);
  if (EqualsIgnoringCase(s, "true") || s == "1" || EqualsIgnoringCase(s, "yes")) return true;
  if (EqualsIgnoringCase(s, "false") || s == "0" || EqualsIgnoringCase(s, "no")) return false;
  Fail(index, what, "true or false");
}

const std::vector<StepDef>& AllSteps() {
  static const std::vector<StepDef> steps = [] {
    std::vector<StepDef> all;
    for (auto part : {EngineSteps, TonalSteps, OptimiseSteps, CurveSteps, GeometrySteps}) {
      std::vector<StepDef> some = part();
      all.insert(all.end(), some.begin(), some.end());
    }
    return all;
  }();
  return steps;
}

StepAction ParseStep(const std::string& text) {
  const size_t eq = text.find('=');
  const std::string name = text.substr(0, eq);
  for (const StepDef& def : AllSteps()) {
    if (!EqualsIgnoringCase(name, def.name) && (def.alias.empty() || !EqualsIgnoringCase(name, def.alias))) continue;
    std::vector<std::string> values;
    if (eq != std::string::npos) values = SplitCommas(text.substr(eq + 1));
    if (values.size() < def.minArgs || values.size() > def.maxArgs)
      throw UsageError("step " + std::string(def.name) + " takes " +
                       (def.minArgs == def.maxArgs ? std::to_string(def.minArgs)
                                                   : std::to_string(def.minArgs) + " to " + std::to_string(def.maxArgs)) +
                       " argument(s), got " + std::to_string(values.size()) + "; usage: " + Usage(def));
    return def.bind(StepArgs(std::string(def.name), std::move(values)));
  }
  throw UsageError("unknown step \"" + name + "\"; `mondoray-cli apply --help` lists the steps");
}

std::string StepHelp() {
  std::ostringstream out;
  size_t width = 0;
  for (const StepDef& def : AllSteps()) width = std::max(width, Usage(def).size());
  for (const StepDef& def : AllSteps()) {
    std::string usage = Usage(def);
    out << "  " << usage << std::string(width - usage.size() + 2, ' ') << def.help << '\n';
  }
  return out.str();
}

}  // namespace mondoray::cli
