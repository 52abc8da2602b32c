// Steps of the processing engine: the selection and the pixel format.

#include "cli/steps.h"
#include <string>

#include "engine/errors.h"
#include "engine/pixel_format.h"

namespace mondoray::cli {

namespace {

StepAction BindSelect(const StepArgs& args) {
  // The corners are checked when the step is parsed. X1 and Y1 are at least 0.
  const int x1 = args.Int(0, "X1", 0, INT32_MAX - 1), y1 = args.Int(1, "Y1", 0, INT32_MAX - 1);
  // X2 and Y2 may not be below X1 and Y1, so the corners always come in order.
  const int x2 = args.Int(2, "X2", x1, INT32_MAX - 1), y2 = args.Int(3, "Y2", y1, INT32_MAX - 1);
  return [=](StepContext& ctx) {
    const Bitmap& image = ctx.View().Picture();
    // The image's size is checked only when the step runs. Only the start corner is tested, and
    // the far corner goes to SelectRect as given.
    if (x1 >= image.Width() || y1 >= image.Height())
      throw Error("the selection starting at (" + std::to_string(x1) + ", " + std::to_string(y1) +
                  ") lies outside the " + std::to_string(image.Width()) + " x " + std::to_string(image.Height()) +
                  " image");
    ctx.View().SelectRect(x1, y1, x2, y2);
  };
}

StepAction BindDeselect(const StepArgs&) {
  return [](StepContext& ctx) { ctx.View().Deselect(); };
}

StepAction BindPixelFormat(const StepArgs& args) {
  std::optional<PixelFormat> format = PixelFormatFromName(args.Text(0));
  // None is rejected just like an unknown name.
  if (!format || *format == PixelFormat::None) {
    std::string names;
    for (int f = 1; f < kPixelFormatCount; ++f)  // every format but None
      names += std::string(f == 1 ? "" : f + 1 == kPixelFormatCount ? " or " : ", ") +
               std::string(PixelFormatName(static_cast<PixelFormat>(f)));
    args.Fail(0, "NAME", "a pixel format: " + names);
  }
  return [f = *format](StepContext& ctx) { ctx.View().Picture().SetPixelFormat(f); };
}

}  // namespace

std::vector<StepDef> EngineSteps() {
  return {
      {"select", "", "X1,Y1,X2,Y2", "select a rectangle (both corners inclusive); later steps change only it", 4, 4,
       BindSelect},
      {"deselect", "", "", "remove the selection", 0, 0, BindDeselect},
      {"pixel-format", "PixelFormat", "NAME", "convert the image in place to a pixel format, e.g. grey8", 1, 1,
       BindPixelFormat},
  };
}

}  // namespace mondoray::cli
