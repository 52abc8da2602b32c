// Steps of the geometry: rotation and crop.

#include "cli/steps.h"
#include "geometry/crop.h"
#include "geometry/rotate.h"

namespace mondoray::cli {

namespace {

StepAction BindRotate(const StepArgs& args) {
  const double angle = args.Double(0, "ANGLE", -360000, 360000);
  return [angle](StepContext& ctx) { Rotate(ctx.proc, angle, ierFast, -1); };
}

StepAction BindCrop(const StepArgs&) {
  return [](StepContext& ctx) {
    CropSel(ctx.proc, false);
    ctx.view.Deselect();
  };
}

}  // namespace

std::vector<StepDef> GeometrySteps() {
  return {
      {"Rotate", "ANGLE",
       "turn by ANGLE degrees, positive counter-clockwise; multiples of 90 are exact, other angles enlarge the "
       "canvas with grey corners",
       1, 1, BindRotate},
      {"Crop", "", "crop to the selection of Select and remove the selection; without one the image stays", 0, 0,
       BindCrop},
  };
}

}  // namespace mondoray::cli
