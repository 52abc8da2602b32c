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

// Left by curve-space for the curve steps after it.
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
  // Counted after the points are read, so that "curve=300:1" names its bad point.
  if (points.size() < 2)
    throw UsageError("step " + args.Step() + " takes at least 2 points, got " + std::to_string(points.size()) +
                     "; usage: " + args.Step() + "=X:Y,X:Y,...");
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

// The values of curve-space, each beside its 1.0 spelling (empty where only the case differs);
// both are accepted, case-insensitive.
struct CurveSpaceName {
  CurveSpace space;
  std::string_view name;
  std::string_view alias;
};
constexpr CurveSpaceName kCurveSpaceNames[] = {
    {CurveSpace::Rgb, "rgb", ""},
    {CurveSpace::Luminance, "luminance", "Lum"},
    {CurveSpace::Mixed, "mixed", ""},
};

StepAction BindCurveSpace(const StepArgs& args) {
  const std::string& text = args.Text(0);
  for (const CurveSpaceName& c : kCurveSpaceNames)
    if (EqualsIgnoringCase(text, c.name) || (!c.alias.empty() && EqualsIgnoringCase(text, c.alias)))
      return [space = c.space](StepContext& ctx) { ctx.state.Get<CurveStepSettings>().space = space; };
  args.Fail(0, "SPACE", "rgb, luminance or mixed");
}

}  // namespace

std::vector<StepDef> CurveSteps() {
  return {
      {"curve-space", "CurveSpace", "rgb|luminance|mixed",
       "how later curve steps treat colour: each channel, the luminance with colours scaled along, or a mix (default)",
       1, 1, BindCurveSpace},
      {"curve", "", "X:Y,X:Y,...",
       "tone curve through these points (levels 0..255) on a grey8 or rgb24 image, within the selection", 0, 256,
       BindCurve},
  };
}

}  // namespace mondoray::cli
