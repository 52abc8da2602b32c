// Steps of the tonal operations, the optimisation filter step and the conversion on open.

#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "cli/steps.h"
#include "engine/text.h"
#include "shell/auto_convert.h"
#include "shell/filter_step.h"
#include "tonal/tonal.h"

namespace mondoray::cli {

namespace {

// The steps without arguments bind a lambda that captures nothing and runs its tonal operation on
// ctx.Proc() each time.
StepAction BindGainOffset(const StepArgs&) {
  return [](StepContext& ctx) { GainOffsetStretch(ctx.Proc()); };
}

StepAction BindGreyWorld(const StepArgs&) {
  return [](StepContext& ctx) { GreyWorldBalance(ctx.Proc()); };
}

StepAction BindGreyByLuminance(const StepArgs&) {
  return [](StepContext& ctx) { GreyByLuminance(ctx.Proc()); };
}

StepAction BindContrast(const StepArgs& args) {
  // Any amount from 0 up is defined: 2 squares the counts, 1 equalises fully, 0 does nothing.
  const double amount = args.Double(0, "AMOUNT", 0, std::numeric_limits<double>::infinity());
  // With an infinite upper bound, the only limit on AMOUNT is that it may not be below 0.
  return [=](StepContext& ctx) { ContrastEqualize(ctx.Proc(), amount); };
}

StepAction BindDepth(const StepArgs& args) {
  // GAMMA is kept between 0.01 and 100, so it never reaches zero. SATURATION is a percentage up to
  // 1000.
  const double gamma = args.Double(0, "GAMMA", 0.01, 100);
  const int saturation = args.Int(1, "SATURATION", 0, 1000);
  return [=](StepContext& ctx) { DepthCorrection(ctx.Proc(), gamma, saturation); };
}

// "contrast, depth, ... or conversion-depth"
std::string FilterNames() {
  // Example: for three filters a, b and c the loop gives "a, b or c". The first name takes no
  // separator, the last takes " or " and the others ", ". A single filter gives just its name.
  std::string names;
  for (size_t i = 0; i < Filters().size(); ++i)
    names += std::string(i == 0 ? "" : i + 1 == Filters().size() ? " or " : ", ") + std::string(Filters()[i].name);
  return names;
}

StepAction BindOptimise(const StepArgs& args) {
  const std::optional<FilterType> filter = FilterTypeFromName(args.Text(0));
  if (!filter) args.Fail(0, "FILTER", "one of " + FilterNames());
  // OPACITY is a percentage from 0 to 100.
  const int opacity = args.Int(1, "OPACITY", 0, 100);
  // STRENGTH is optional. Without a third argument the step uses kDefaultContrastStrength, which
  // matches the 2-to-3 argument counts of the optimise entry.
  const int strength =
      args.Count() > 2 ? args.Int(2, "STRENGTH", kMinContrastStrength, kMaxContrastStrength) : kDefaultContrastStrength;
  return [=, f = *filter](StepContext& ctx) { ctx.session.ApplyFilter(f, opacity, strength); };
}

StepAction BindAuto(const StepArgs&) {
  return [](StepContext& ctx) { AutoConvert(ctx.Proc()); };
}

}  // namespace

// The help texts of depth and optimise are put together from the settings constants and
// FilterNames(), so they follow the list of filters and the defaults.
std::vector<StepDef> TonalSteps() {
  return {
      {"gain-offset", "AdjustGainOffset", "", "stretch each channel to the full range", 0, 0, BindGainOffset},
      {"grey-world", "WhiteBalance_GrayWorld", "", "grey-world white balance", 0, 0, BindGreyWorld},
      {"grey", "ConvertToAHGray", "", "grey by sRGB luminance (keeps 24-bit colour)", 0, 0, BindGreyByLuminance},
      {"contrast", "Contrast2", "AMOUNT", "damped equalisation of V, AMOUNT 0 or more (0 = none, 1 = full)", 1, 1,
       BindContrast},
      {"depth", "AutoImageEnhance3", "GAMMA,SATURATION", "depth correction, e.g. " +
           Arguments(kConversionDepthSettings.gamma, kConversionDepthSettings.saturation) + " (SATURATION in percent)", 2, 2,
       BindDepth},
      {"optimise", "Optimize", "FILTER,OPACITY[,STRENGTH]",
       "filter step blended at OPACITY percent; FILTER is " + FilterNames() + ", e.g. contrast,50," +
           std::to_string(kDefaultContrastStrength) + " or depth,50", 2, 3,
       BindOptimise},
      {"auto", "", "", "the whole conversion run on every opened photo", 0, 0, BindAuto},
  };
}

}  // namespace mondoray::cli
