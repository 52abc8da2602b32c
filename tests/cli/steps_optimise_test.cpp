/*
 * Compares each optimisation step the command line accepts with the library function it maps to.
 * For each case the program writes out.png. The test then loads the input, wraps it in a
 * Processor, runs the matching call with the same arguments in the same order, and expects
 * identical pixels. A second test checks that out-of-range, unparsable or missing arguments end
 * the run with exit code 2 and a message naming the argument.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/processor.h"
#include "imagefiles/image_io.h"
#include "shell/filter_step.h"
#include "test_support.h"
#include "tonal/tonal.h"

namespace mondoray {
namespace {


// Each step gives exactly what the operation gives in process, arguments in their order.
TEST(CliOptimiseSteps, StepsMatchTheOperations) {
  test::ScratchDir dir;
  const std::string in = test::SamplePath("coffee_600x400.png");
  struct Case {
    std::string step;
    // Runs the in-process operation that the step string should be equivalent to.
    std::function<void(Processor&)> run;
  } cases[] = {
      {"auto-equalize", [](Processor& p) { AutoEqualize(p); }},
      {"sharpen=68,0.035", [](Processor& p) { EdgeSharpen(p, 68, 0.035); }},
      {"wallis=3,2,40,50,60,10,50,true", [](Processor& p) { WallisFilter(p, 3, 2, 40, 50, 60, 10, 50, true); }},
      {"edge-map=0.05,0.8,5,2,false", [](Processor& p) { EdgeMap(p, 0.05, 0.8, 5, 2, false); }},
      {"optimise=wallis,70", [](Processor& p) { FilterImage(p, FilterType::WallisFilter, 70); }},
  };
  for (const Case& c : cases) {
    // Every case writes the same file, and each run replaces it before it is read.
    const std::string out = dir.Path("out.png");
    test::CliResult r = test::RunCliProgram({"apply", in, out, c.step});
    ASSERT_EQ(r.exitCode, 0) << c.step << ": " << r.err;
    Bitmap expected = test::LoadImage(in);
    // The processor changes expected in place, so after c.run the bitmap holds the in-process
    // result.
    Processor proc(expected);
    c.run(proc);
    EXPECT_TRUE(test::SamePixels(test::LoadImage(out), expected)) << c.step;
  }
}

TEST(CliOptimiseSteps, OutOfRangeArgumentsAreUsageErrors) {
  test::ScratchDir dir;
  const std::string in = test::SamplePath("png16_gray_basn0g16_32x32.png");
  for (const auto& [step, message] : std::initializer_list<std::pair<std::string, std::string>>{
           {"edge-map=0.035,0.9,52,0,true", "(WINDOWSIZE) is \"52\""},
           {"wallis=101,2,50,50,50,10,50,false", "(WW) is \"101\""},
           {"wallis=2,2,50,50,50,10,50,maybe", "(THRESHOLDING) is \"maybe\""},
           {"sharpen=68", "takes 2 argument(s), got 1"}}) {
    test::CliResult r = test::RunCliProgram({"apply", in, dir.Path("o.png"), step});
    EXPECT_EQ(r.exitCode, 2) << step;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace mondoray
