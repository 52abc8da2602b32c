/*
 * Checks the command-line curve step against the library call it stands for. The first test runs
 * the program twice on a sample photo: once without curve-space, which it expects to match
 * CurveSpace::Mixed, and once with curve-space=rgb. It then rebuilds each expected image by
 * applying the same three-point master curve to the same rectangle in process, and compares
 * pixels. The second test feeds malformed step strings to the parser and expects usage errors.
 * Mixed-case names and unsorted point lists must still parse.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/steps.h"
#include "cli/usage_error.h"
#include "curves/apply_curves.h"
#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {

TEST(CurveStepsTest, CurveWithinTheSelectionEndToEnd) {
  test::ScratchDir scratch;
  const std::string in = test::SamplePath("coffee_600x400.png");
  const std::string mixed = scratch.Path("mixed.png"), rgb = scratch.Path("rgb.png");
  test::CliResult result =
      test::RunCliProgram({"apply", in, mixed, "select=100,50,299,149", "curve=0:0,64:110,255:255"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  result = test::RunCliProgram(
      {"apply", in, rgb, "curve-space=rgb", "select=100,50,299,149", "curve=0:0,64:110,255:255"});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  Bitmap original;
  FileInfo params;
  LoadFromFileAuto(in, original, params);
  ASSERT_EQ(original.Format(), PixelFormat::Rgb24);
  ToneCurves curves;
  curves.AllPoints().Define(std::vector<CurvePoint>{{0, 0}, {64, 110}, {255, 255}}, false);
  for (const auto& [path, space] : {std::pair{mixed, CurveSpace::Mixed}, std::pair{rgb, CurveSpace::Rgb}}) {
    Bitmap expected, written;
    expected.Assign(original);
    curves.SetRGBSpace(space);
    // The rectangle is inclusive, so 100..299 by 50..149 is the 200 x 100 area named by
    // select=100,50,299,149. With no mask and useMask false, only the rectangle limits the change.
    ApplyCurvestoIEBitmap(curves, expected, nullptr, EditedRect{100, 50, 299, 149}, false);
    LoadFromFileAuto(path, written, params);
    EXPECT_TRUE(test::SamePixels(written, expected)) << path;
  }
}

TEST(CurveStepsTest, MalformedArgumentsAreUsageErrors) {
  // These cover too few points, an x past 255, a negative y, non-numbers, a point with one or
  // three coordinates, and x values only 0.0005 apart (0.002 apart passes below). They also cover
  // NaN and unknown, empty or valueless curve-space arguments.
  for (const char* step : {"curve=0:0", "curve=0:0,300:1", "curve=0:0,1:-1", "curve=a:b,1:1", "curve=0:0,128",
                           "curve=0:0,128:1:2", "curve=0:0,10:5,10.0005:9", "curve=0:0,nan:3", "curve-space=hsv",
                           "curve-space=lum2", "curve-space=", "curve-space"})
    EXPECT_THROW(cli::ParseStep(step), cli::UsageError) << step;
  EXPECT_NO_THROW(cli::ParseStep("Curve-Space=Luminance"));
  // Points may be given unsorted and the curve may fall.
  EXPECT_NO_THROW(cli::ParseStep("curve=255:0,0:255,10.002:200,10:250"));
}

}  // namespace
}  // namespace mondoray
