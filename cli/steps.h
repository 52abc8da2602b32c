#pragma once
// The steps of `mondoray-cli apply`, declared once: name, arguments, help line and the function
// that binds parsed arguments to an action. --help, parsing and dispatch all read this table.

#include <any>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "shell/session.h"

namespace mondoray::cli {

// Settings a step leaves for the later steps of the same run, one object per type, made
// with its defaults on first use.
class StepState {
 public:
  template <typename T>
  T& Get() {
    std::any& slot = slots_[std::type_index(typeid(T))];
    if (!slot.has_value()) slot = T{};
    return std::any_cast<T&>(slot);
  }

 private:
  std::unordered_map<std::type_index, std::any> slots_;
};

// A step changes the picture through the session's edits where it has one, else through the
// core operation on its processor.
struct StepContext {
  Session& session;
  StepState state{};
  Processor& Proc() { return session.processor; }
  BitmapView& View() { return session.View(); }
};
using StepAction = std::function<void(StepContext&)>;

// The comma-separated values of one step, with checked conversions that throw UsageError
// naming the step, the argument and what it expects.
class StepArgs {
 public:
  StepArgs(std::string step, std::vector<std::string> values) : step_(std::move(step)), values_(std::move(values)) {}
  size_t Count() const { return values_.size(); }
  const std::string& Step() const { return step_; }
  const std::string& Text(size_t index) const { return values_.at(index); }
  int Int(size_t index, std::string_view what, int min, int max) const;
  double Double(size_t index, std::string_view what, double min, double max) const;
  bool Bool(size_t index, std::string_view what) const;
  [[noreturn]] void Fail(size_t index, std::string_view what, std::string_view expected) const;

 private:
  std::string step_;
  std::vector<std::string> values_;
};

struct StepDef {
  std::string_view name;  // lower case, words joined by '-', e.g. "gain-offset"
  // The 1.0 spelling, still accepted so that scripts written against 1.0 keep working, e.g.
  // "AdjustGainOffset"; empty where it differed only in case. --help and messages show only name.
  std::string_view alias;
  std::string_view arguments;  // e.g. "X1,Y1,X2,Y2"; empty for none
  std::string help;
  size_t minArgs;
  size_t maxArgs;
  StepAction (*bind)(const StepArgs& args);
};

// Each subsystem declares its own steps.
std::vector<StepDef> EngineSteps();
std::vector<StepDef> TonalSteps();
std::vector<StepDef> OptimiseSteps();
std::vector<StepDef> CurveSteps();
std::vector<StepDef> GeometrySteps();

// Values as a step's arguments spell them, e.g. "68,0.035" or "2,false", for the help lines.
template <typename... T>
std::string Arguments(const T&... values) {
  std::ostringstream text;
  text << std::boolalpha;
  const char* separator = "";
  ((text << separator << values, separator = ","), ...);
  return text.str();
}

const std::vector<StepDef>& AllSteps();
// Parses "name" or "name=a,b,c" (names and aliases case-insensitive) into a bound action.
StepAction ParseStep(const std::string& text);
std::string StepHelp();

}  // namespace mondoray::cli
