#include <gtest/gtest.h>
// The 1.0 spellings of the steps of `mondoray-cli apply`, their filters, curve spaces and pixel
// formats stay accepted: a script in them writes the same bytes as in the new spellings.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/steps.h"
#include "cli/usage_error.h"
#include "engine/text.h"
#include "test_support.h"

namespace mondoray {
namespace {

struct Spelling {
  std::string now;
  std::string old;  // as a script written against 1.0 has it
};

// Every step, optimise filter, curve space and a pixel format in both spellings; a step whose
// name changed only in case is written as 1.0 did.
const std::vector<Spelling> kScript = {
    {"select=50,40,549,359", "Select=50,40,549,359"},
    {"pixel-format=rgb24", "PixelFormat=ie24RGB"},
    {"gain-offset", "AdjustGainOffset"},
    {"grey-world", "WhiteBalance_GrayWorld"},
    {"depth=0.35,85", "AutoImageEnhance3=0.35,85"},
    {"contrast=0.37", "Contrast2=0.37"},
    {"optimise=contrast,50,7", "Optimize=Contrast,50,7"},
    {"optimise=depth,40", "Optimize=Tiefen,40"},
    {"optimise=auto-equalize,30", "Optimize=AutoEqualize,30"},
    {"optimise=sharpen,60", "Optimize=AutoSharp,60"},
    {"optimise=wallis,70", "Optimize=WallisFilter,70"},
    {"optimise=grey-world,20", "Optimize=WhiteBalance_GrayWorld,20"},
    {"optimise=conversion-depth,20", "Optimize=AutoImageEnhance3,20"},
    {"deselect", "Deselect"},
    {"auto-equalize", "HistAutoEqualize"},
    {"sharpen=68,0.035", "AutoSharp=68,0.035"},
    {"wallis=2,2,50,50,50,10,50,false", "WallisFilter=2,2,50,50,50,10,50,false"},
    {"curve-space=luminance", "CurveSpace=Lum"},
    {"curve=0:0,64:90,255:255", "Curve=0:0,64:90,255:255"},
    {"curve-space=rgb", "CurveSpace=RGB"},
    {"curve=0:10,255:245", "Curve=0:10,255:245"},
    {"curve-space=mixed", "CurveSpace=Mixed"},
    {"curve=0:0,128:140,255:255", "Curve=0:0,128:140,255:255"},
    {"grey", "ConvertToAHGray"},
    {"rotate=90", "Rotate=90"},
    {"resample=300,-1,lanczos3", "Resample=300,-1,Lanczos3"},
    {"select=10,10,189,289", "Select=10,10,189,289"},
    {"crop", "Crop"},
    {"pixel-format=grey16", "PixelFormat=ie16g"},
    {"pixel-format=grey8", "PixelFormat=ie8g"},
    // Last: the edge map leaves a 1-bit picture.
    {"edge-map=0.035,0.9,7,0,true", "EdgeMap=0.035,0.9,7,0,true"},
};

TEST(CliStepAliases, OldAndNewSpellingsWriteTheSameBytes) {
  test::ScratchDir dir;
  const std::string in = test::SamplePath("coffee_600x400.png");
  // The whole script, and once more without the edge map, whose single bit per pixel could hide
  // a difference of the steps before it.
  for (const size_t steps : {kScript.size(), kScript.size() - 1}) {
    SCOPED_TRACE(steps);
    const std::string now = dir.Path("now.png"), old = dir.Path("old.png");
    std::vector<std::string> nowArgs{"apply", in, now}, oldArgs{"apply", in, old};
    for (size_t i = 0; i < steps; ++i) {
      nowArgs.push_back(kScript[i].now);
      oldArgs.push_back(kScript[i].old);
    }
    const test::CliResult nowRun = test::RunCliProgram(nowArgs);
    ASSERT_EQ(nowRun.exitCode, 0) << nowRun.err;
    const test::CliResult oldRun = test::RunCliProgram(oldArgs);
    ASSERT_EQ(oldRun.exitCode, 0) << oldRun.err;
    const std::string bytes = test::ReadText(now);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == test::ReadText(old)) << "the 1.0 spellings wrote other bytes";
    // The script did something: the picture was turned, resized, cropped and made grey.
    const Bitmap image = test::LoadImage(now);
    EXPECT_EQ(image.Width(), 180);
    EXPECT_EQ(image.Height(), 280);
    EXPECT_EQ(image.Format(), steps == kScript.size() ? PixelFormat::Bilevel : PixelFormat::Grey8);
  }
}

// The script above holds every step that has a 1.0 alias, in that alias.
TEST(CliStepAliases, TheScriptCoversEveryAlias) {
  for (const EditKind& step : EditKinds()) {
    if (step.alias.empty()) continue;
    const std::string alias(step.alias);
    bool found = false;
    for (const Spelling& s : kScript)
      found = found || s.old == alias || s.old.rfind(alias + "=", 0) == 0;
    EXPECT_TRUE(found) << "no step of the script is spelled " << alias;
  }
}

TEST(CliStepAliases, AliasesAreCaseInsensitiveAndNamedNewInMessages) {
  for (const char* step : {"adjustgainoffset", "WHITEBALANCE_GRAYWORLD", "contrast2=1", "optimize=tiefen,50",
                           "pixelformat=IE8G", "curvespace=lum", "autosharp=68,0.035"})
    EXPECT_NO_THROW(cli::ParseStep(step)) << step;
  try {
    cli::ParseStep("AutoSharp=68");
    FAIL() << "expected a usage error";
  } catch (const cli::UsageError& e) {
    EXPECT_EQ(std::string(e.what()), "step sharpen takes 2 argument(s), got 1; usage: sharpen=INTENSITY,RATE");
  }
  // Every name is lower case, and no name or 1.0 spelling of one step is a name of another.
  for (const EditKind& step : EditKinds()) {
    EXPECT_EQ(std::string(step.name), ToLowerAscii(step.name)) << step.name;
    for (const EditKind& other : EditKinds())
      if (&step != &other) {
        EXPECT_FALSE(EqualsIgnoringCase(step.name, other.name)) << step.name;
        if (!other.alias.empty()) {
          EXPECT_FALSE(EqualsIgnoringCase(step.name, other.alias)) << step.name;
        }
      }
  }
}

}  // namespace
}  // namespace mondoray
