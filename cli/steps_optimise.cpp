// Steps of the one-shot optimisations and the edge map.

#include "cli/steps.h"
#include "shell/filter_step.h"
#include "tonal/tonal.h"

namespace mondoray::cli {

namespace {

// The step takes no arguments and captures nothing. Each run calls AutoEqualize on the processor
// of the context it is given.
StepAction BindAutoEqualize(const StepArgs&) {
  return [](StepContext& ctx) { AutoEqualize(ctx.Proc()); };
}

// INTENSITY is limited to 0..1000 and RATE to 0..1 at bind time. The help text reads INTENSITY in
// tenths, so 1000 allows up to 100 times the local contrast.
StepAction BindSharpen(const StepArgs& args) {
  const int intensity = args.Int(0, "INTENSITY", 0, 1000);
  const double rate = args.Double(1, "RATE", 0, 1);
  return [=](StepContext& ctx) { EdgeSharpen(ctx.Proc(), intensity, rate); };
}

// All eight arguments are read in the order of the pattern. The seven numbers share the range
// 0..100 and the eighth is a boolean. The lambda captures them by value, so later runs use the
// values parsed here.
StepAction BindWallis(const StepArgs& args) {
  const int winWidth = args.Int(0, "WW", 0, 100), winHeight = args.Int(1, "WH", 0, 100);
  const int mean = args.Int(2, "MEAN", 0, 100), stDev = args.Int(3, "STDEV", 0, 100);
  const int inGain = args.Int(4, "INGAIN", 0, 100), edge = args.Int(5, "EDGE", 0, 100);
  const int limit = args.Int(6, "LIMIT", 0, 100);
  const bool thresholding = args.Bool(7, "THRESHOLDING");
  return [=](StepContext& ctx) {
    WallisFilter(ctx.Proc(), winWidth, winHeight, mean, stDev, inGain, edge, limit, thresholding);
  };
}

// RATIO and SMOOTH are fractions in 0..1. WINDOWSIZE is kept to 1..51, and THINFACTOR to 0..1000.
StepAction BindEdgeMap(const StepArgs& args) {
  const double ratio = args.Double(0, "RATIO", 0, 1);
  const double smooth = args.Double(1, "SMOOTH", 0, 1);
  const int windowSize = args.Int(2, "WINDOWSIZE", 1, 51);
  const int thinFactor = args.Int(3, "THINFACTOR", 0, 1000);
  const bool hysteresis = args.Bool(4, "HYSTERESIS");
  return [=](StepContext& ctx) { EdgeMap(ctx.Proc(), ratio, smooth, windowSize, thinFactor, hysteresis); };
}

}  // namespace

// The help texts of sharpen and wallis are built from the settings constants through Arguments, so
// the defaults they show follow those constants. The edge-map defaults are written out as literal
// text.
std::vector<StepDef> OptimiseSteps() {
  return {
      {"auto-equalize", "HistAutoEqualize", "", "equalise the grey levels, each spread by its 3 x 3 neighbourhood", 0, 0,
       BindAutoEqualize},
      {"sharpen", "AutoSharp", "INTENSITY,RATE",
       "sharpen near edges, up to INTENSITY/10 times the local contrast; RATE is the share of strong edges (" +
           Arguments(kSharpSettings.intensity, kSharpSettings.rate) + ")",
       2, 2, BindSharpen},
      {"wallis", "WallisFilter", "WW,WH,MEAN,STDEV,INGAIN,EDGE,LIMIT,THRESHOLDING",
       "local contrast of the lightness in a window of WW x WH % of the smaller side (" +
           Arguments(kWallisSettings.winWidth, kWallisSettings.winHeight, kWallisSettings.mean, kWallisSettings.stDev,
                     kWallisSettings.inGain, kWallisSettings.edge, kWallisSettings.limit, kWallisSettings.thresholding) +
           ")", 8, 8,
       BindWallis},
      {"edge-map", "EdgeMap", "RATIO,SMOOTH,WINDOWSIZE,THINFACTOR,HYSTERESIS",
       "replace the image by its 1-bit edge map, edges black (0.035,0.9,7,0,true)", 5, 5, BindEdgeMap},
  };
}

}  // namespace mondoray::cli
