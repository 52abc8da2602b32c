/*
 * Runs geometry steps through the program and checks the written file against direct library
 * calls. A select followed by crop must copy the inclusive rectangle. rotate=90 must match
 * RotateBitmap with fast antialiasing and a black background. Steps apply in the order given, so a
 * later crop works on the turned picture. Resample with a height of -1 keeps the aspect ratio. An
 * unknown angle or filter must make the program exit with code 2 and name the offending argument
 * in its error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "geometry/noise_image.h"
#include "geometry/rotate.h"
#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {


TEST(GeometrySteps, SelectThenCropWritesTheRectangle) {
  test::ScratchDir dir;
  const std::string in = test::SamplePath("coffee_600x400.png");
  // select=10,20,109,69 is inclusive, so the crop is 100 x 50 pixels with its corner at source
  // (10, 20).
  test::CliResult r = test::RunCliProgram({"apply", in, dir.Path("out.png"), "select=10,20,109,69", "crop"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Bitmap source = test::LoadImage(in), out = test::LoadImage(dir.Path("out.png"));
  ASSERT_EQ(out.Width(), 100);
  ASSERT_EQ(out.Height(), 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(test::PixelAt(out, x, y), test::PixelAt(source, x + 10, y + 20));
}

TEST(GeometrySteps, RotateTurnsAndRefusesBadAngles) {
  test::ScratchDir dir;
  const std::string in = test::SamplePath("png_rgba_riaphotographs_500x500.png");
  test::CliResult r = test::RunCliProgram({"apply", in, dir.Path("out.png"), "rotate=90"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Bitmap expected = test::LoadImage(in);
  // The expected picture is turned in process with the options the step is expected to use.
  RotateBitmap(expected, 90, RotateAntialias::Fast, kBlackColour);
  EXPECT_TRUE(test::SamePixels(test::LoadImage(dir.Path("out.png")), expected));

  // Cropping after a turn crops the turned picture: the source's top-right corner is now top-left.
  r = test::RunCliProgram({"apply", in, dir.Path("corner.png"), "rotate=90", "select=0,0,0,0", "crop"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Bitmap source = test::LoadImage(in), corner = test::LoadImage(dir.Path("corner.png"));
  ASSERT_EQ(corner.Width(), 1);
  // Column 499 is the last one of the 500-pixel-wide source.
  EXPECT_EQ(test::PixelAt(corner, 0, 0), test::PixelAt(source, 499, 0));

  r = test::RunCliProgram({"apply", in, dir.Path("bad.png"), "rotate=left"});
  // Exit code 2 marks a usage error, as in the other step tests.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("ANGLE"), std::string::npos) << r.err;
}

TEST(GeometrySteps, ResampleResizesAndRejectsUnknownFilters) {
  test::ScratchDir dir;
  const std::string out = dir.Path("small.png");
  // A height of -1 follows the width: 600 x 400 scaled to 150 wide gives 150 * 400 / 600 = 100
  // high.
  test::CliResult run =
      test::RunCliProgram({"apply", test::SamplePath("coffee_600x400.png"), out, "resample=150,-1,lanczos3"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Bitmap image = test::LoadImage(out);
  EXPECT_EQ(image.Width(), 150);
  EXPECT_EQ(image.Height(), 100);

  run = test::RunCliProgram({"apply", test::SamplePath("coffee_600x400.png"), out, "resample=150,-1,sharp"});
  EXPECT_EQ(run.exitCode, 2);
  // The message names the argument, quotes the bad value and lists the accepted filters.
  EXPECT_NE(run.err.find("(FILTER) is \"sharp\", expected none, triangle,"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace mondoray
