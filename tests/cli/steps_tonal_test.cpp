/*
 * Runs tonal steps through the program. The first test checks that the auto step turns the colour
 * sample photo grey while still using more than 200 of the 256 levels. The second checks that each
 * bad argument gives exit code 2 with a message naming the fault, and that no output file is left
 * behind. It also checks that a long chain of valid tonal steps, each chained in one run,
 * succeeds.
 */
#include <gtest/gtest.h>

#include "engine/bitmap.h"
#include "imagefiles/image_io.h"
#include "test_support.h"

namespace mondoray {
namespace {

using test::RunCliProgram;

TEST(TonalStepsTest, AutoTurnsTheSamplePhotoGrey) {
  test::ScratchDir dir;
  const std::string out = dir.Path("coffee_bw.png");
  const test::CliResult r = RunCliProgram({"apply", test::SamplePath("coffee_600x400.png"), out, "auto"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Bitmap image;
  FileInfo params;
  LoadFromFileAuto(out, image, params);
  ASSERT_EQ(image.Width(), 600);
  // Converting to Rgb24 lets the loop read every pixel as Rgb, whatever format the saved file
  // loads as.
  image.SetPixelFormat(PixelFormat::Rgb24);
  int levels[256] = {};
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Rgb p = image.RGBRow(y)[x];
      ASSERT_TRUE(p.r == p.g && p.g == p.b);
      // Each level is marked with 1, not counted, so the sum below is the number of distinct grey
      // levels used.
      levels[p.g] = 1;
    }
  int used = 0;
  for (int v : levels) used += v;
  EXPECT_GT(used, 200);  // a spread tone range, not a flat picture
}

TEST(TonalStepsTest, ArgumentsAreCheckedBeforeAnyWork) {
  test::ScratchDir dir;
  const std::string in = test::SamplePath("coffee_600x400.png"), out = dir.Path("o.png");
  struct Case {
    std::string step;
    int exitCode;
    std::string message;
  } cases[] = {
      {"optimise=blur,50", 2,
       "is \"blur\", expected one of contrast, depth, auto-equalize, sharpen, wallis, grey-world or conversion-depth"},
      {"optimise=contrast,150", 2, "OPACITY"},
      {"optimise=contrast,50,11", 2, "STRENGTH"},
      {"contrast=-0.5", 2, "expected a number of at least 0"},
      {"contrast=nan", 2, "AMOUNT"},
      {"depth=0,85", 2, "GAMMA"},
  };
  for (const Case& c : cases) {
    const test::CliResult r = RunCliProgram({"apply", in, out, c.step});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.step << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.step << ": " << r.err;
  }
  // None of the failing runs may leave an output file, so arguments are rejected before anything
  // is written.
  EXPECT_FALSE(std::filesystem::exists(out));
  const test::CliResult ok =
      RunCliProgram({"apply", in, out, "gain-offset", "depth=0.35,85", "grey-world", "grey", "contrast=0.37",
                     "contrast=2", "optimise=depth,50", "optimise=contrast,30,7"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
}

}  // namespace
}  // namespace mondoray
