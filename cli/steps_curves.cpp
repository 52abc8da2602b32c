// Steps of the tone curves: the master curve's points and how it acts on colour.

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "cli/steps.h"
#include "cli/usage_error.h"
#include "engine/text.h"
#include "curves/tone_curves.h"

namespace mondoray::cli {

namespace {

// Left by CurveSpace for the Curve steps after it.
struct CurveStepSettings {
  CurveSpace space = CurveSpace::Mixed;
};

bool ParseLevel(std::string_view text, double& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value >= 0 && value <= 255;
}

StepAction BindCurve(const StepArgs& args) {
  constexpr std::string_view kPointExpected = "an input and an output level from 0 to 255 joined by a colon, e.g. 64:40";
  std::vector<CurvePoint> points;
  for (size_t i = 0; i < args.Count(); ++i) {
    const std::string& text = args.Text(i);
    const size_t colon = text.find(':');
    CurvePoint p;
    if (colon == std::string::npos || !ParseLevel(std::string_view(text).substr(0, colon), p.x) ||
        !ParseLevel(std::string_view(text).substr(colon + 1), p.y))
      args.Fail(i, "X:Y", kPointExpected);
    points.push_back(p);
  }
  // Counted after the points are read, so that "Curve=300:1" names its bad point.
  if (points.size() < 2)
    throw UsageError("step Curve takes at least 2 points, got " + std::to_string(points.size()) +
                     "; usage: Curve=X:Y,X:Y,...");
  // A point the list would silently merge into another is a typo worth reporting.
  CurvePointList check;
  check.Define({}, false);
  for (size_t i = 0; i < points.size(); ++i)
    if (check.PointExists(points[i]) >= 0)
      args.Fail(i, "X:Y", "an input level not within 0.001 of another point's");
    else
      check.AddPoint(points[i], false);

  return [points](StepContext& ctx) {
    ToneCurves curves;
    curves.SetRGBSpace(ctx.state.Get<CurveStepSettings>().space);
    curves.AllPoints().Define(points, false);
    ctx.session.ApplyCurve([&curves] { return &curves; });
  };
}

StepAction BindCurveSpace(const StepArgs& args) {
  const std::string name = ToLowerAscii(args.Text(0));
  CurveSpace space = CurveSpace::Mixed;
  if (name == "rgb")
    space = CurveSpace::Rgb;
  else if (name == "lum")
    space = CurveSpace::Luminance;
  else if (name == "mixed")
    space = CurveSpace::Mixed;
  else
    args.Fail(0, "SPACE", "RGB, Lum or Mixed");
  return [space](StepContext& ctx) { ctx.state.Get<CurveStepSettings>().space = space; };
}

}  // namespace

std::vector<StepDef> CurveSteps() {
  return {
      {"CurveSpace", "RGB|Lum|Mixed",
       "how later Curve steps treat colour: each channel, the luminance with colours scaled along, or a mix (default)",
       1, 1,
       BindCurveSpace},
      {"Curve", "X:Y,X:Y,...",
       "tone curve through these points (levels 0..255) on an ie8g or ie24RGB image, within the selection", 0, 256,
       BindCurve},
  };
}

}  // namespace mondoray::cli
