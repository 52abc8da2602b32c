// Steps of the geometry: rotation, crop and resampling.

#include <climits>
#include <string>

#include "cli/steps.h"
#include "engine/text.h"
#include "geometry/resample.h"

namespace mondoray::cli {

namespace {

// The angle is parsed and range-checked once, when the step is bound. The returned action only
// turns the session's image by that stored value, so running it on many images never parses again.
StepAction BindRotate(const StepArgs& args) {
  const double angle = args.Double(0, "ANGLE", -360000, 360000);
  return [angle](StepContext& ctx) { ctx.session.RotateDegrees(angle); };
}

StepAction BindCrop(const StepArgs&) {
  return [](StepContext& ctx) { ctx.session.Crop(); };
}

StepAction BindResample(const StepArgs& args) {
  // -1 and 0 have meanings; other negative sizes have none.
  const int width = args.Int(0, "W", -1, INT_MAX);
  const int height = args.Int(1, "H", -1, INT_MAX);
  // args.Fail reports a name that ResampleFilterFromName does not recognise, together with the
  // list of accepted names built below.
  const std::optional<ResampleFilter> filter = ResampleFilterFromName(args.Text(2));
  if (!filter) {
    // The resize dialog's names, in lower case as every name of the command line.
    std::string names;
    // The names are those of the first kDialogResampleFilterCount filters in enum order, joined
    // with ", ". With a count of 3, for example, the message ends "or their index 0 to 2".
    for (int f = 0; f < kDialogResampleFilterCount; ++f)
      names += std::string(f ? ", " : "") + ToLowerAscii(ResampleFilterName(static_cast<ResampleFilter>(f)));
    args.Fail(2, "FILTER", names + " or their index 0 to " + std::to_string(kDialogResampleFilterCount - 1));
  }
  return [=, f = *filter](StepContext& ctx) { ctx.session.Resample(width, height, f); };
}

}  // namespace

// Each entry holds the step name, a second string (empty here), the argument pattern, the help
// text, the minimum and maximum argument count, and the binder that parses the arguments.
std::vector<StepDef> GeometrySteps() {
  return {
      {"rotate", "", "ANGLE",
       "turn by ANGLE degrees, positive counter-clockwise; multiples of 90 are exact, other angles enlarge the "
       "canvas with grey corners",
       1, 1, BindRotate},
      {"crop", "", "", "crop to the selection of select and remove the selection; without one the image stays", 0, 0,
       BindCrop},
      {"resample", "", "W,H,FILTER",
       "resize to W x H pixels (-1: proportional to the other side, 0: unchanged) with a filter of the resize dialog",
       3, 3, BindResample},
  };
}

}  // namespace mondoray::cli
