#pragma once
// The steps of `mondoray-cli apply`, declared once: name, arguments, help line and the function
// that binds parsed arguments to an action. --help, parsing and dispatch all read this table.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image_proc.h"
#include "engine/image_view.h"
#include "imagefiles/io_params.h"

namespace mondoray::cli {

struct StepContext {
  TImageProc& proc;
  BitmapView& view;
  TIOParamsVals& params;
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
  std::string_view name;
  std::string_view arguments;  // e.g. "X1,Y1,X2,Y2"; empty for none
  std::string_view help;
  size_t minArgs;
  size_t maxArgs;
  StepAction (*bind)(const StepArgs& args);
};

// Each subsystem declares its own steps.
std::vector<StepDef> EngineSteps();

const std::vector<StepDef>& AllSteps();
// Parses "Name" or "Name=a,b,c" (names case-insensitive) into a bound action.
StepAction ParseStep(const std::string& text);
std::string StepHelp();

}  // namespace mondoray::cli
