// convert --mix: the conversion with a black-and-white mix gives the bytes of a session opened with
// that mix, and of a recipe whose mix line follows the conversion; the report gives the mix and
// the share it clipped; a mix that cannot be read stops the run before any photo.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "shell/auto_convert.h"
#include "shell/edit.h"
#include "shell/edit_values.h"
#include "shell/session.h"
#include "test_support.h"

namespace mondoray {
namespace {

namespace fs = std::filesystem;

// The report's "mix" field is compared with this string verbatim, so it must be spelled as the CLI
// writes a mix back.
constexpr const char* kMix = "film=tri-x-400,filter=red,orange=30,blue=-40";  // canonical

// Builds the expected bytes: a session opened with the mix as openMix, converted on load with the
// session's own conversion settings, and saved as convert saves. Channels::Auto writes a grey
// picture as one channel. The lambda holds session by reference, and is only called from Open
// while session is alive.
std::string Converted(const std::string& input, const GreyMixSettings& mix, const std::string& output) {
  Session session;
  session.openMix = mix;
  // The conversion runs inside Open, right after loading, so openMix is set before Open.
  session.afterLoad = [&session](Processor& proc) { AutoConvert(proc, {}, session.Conversion()); };
  session.Open(input);
  session.Save(output, {.channels = Channels::Auto});
  return test::ReadText(output);
}

TEST(ConvertMixTest, TheMixOptionAndARecipesMixGiveTheBytesOfTheSession) {
  test::ScratchDir dir;
  const std::string input = dir.Path("coffee.png");
  fs::copy_file(test::SamplePath("coffee_600x400.png"), input);
  std::ofstream(dir.Path("look.recipe"), std::ios::binary) << "mondoray-recipe 1\nmix=" << kMix << "\n";

  const test::CliResult byOption = test::RunCliProgram(
      {"convert", "-q", input, "-o", dir.Path("option.jpg"), "--mix", kMix, "--report", dir.Path("r.jsonl")});
  ASSERT_EQ(byOption.exitCode, 0) << byOption.err;
  const test::CliResult byRecipe = test::RunCliProgram(
      {"convert", "-q", input, "-o", dir.Path("recipe.jpg"), "--recipe", dir.Path("look.recipe")});
  ASSERT_EQ(byRecipe.exitCode, 0) << byRecipe.err;

  // The mix is parsed from the same text as the option, so the option, the recipe and the session
  // share one GreyMixSettings.
  const std::string expected = Converted(input, GreyMixOf(ParseEdit(std::string("mix=") + kMix)), dir.Path("session.jpg"));
  EXPECT_TRUE(test::ReadText(dir.Path("option.jpg")) == expected);
  EXPECT_TRUE(test::ReadText(dir.Path("recipe.jpg")) == expected);
  // Converting with a default mix gives other bytes, so the mix has a visible effect.
  EXPECT_FALSE(test::ReadText(dir.Path("option.jpg")) == Converted(input, {}, dir.Path("plain.jpg")));

  const nlohmann::json line = nlohmann::json::parse(test::ReadText(dir.Path("r.jsonl")));
  EXPECT_EQ(line["mix"], kMix);
  // mix_clipped is a share of the picture, and for this sample and mix it stays below 5 percent.
  EXPECT_GE(line["mix_clipped"].get<double>(), 0.0);
  EXPECT_LT(line["mix_clipped"].get<double>(), 0.05);
}

TEST(ConvertMixTest, AMixThatCannotBeReadStopsTheRunWithItsPart) {
  test::ScratchDir dir;
  const std::string input = dir.Path("coffee.png");
  fs::copy_file(test::SamplePath("coffee_600x400.png"), input);
  struct Case {
    const char* settings;
    const char* message;
  } cases[] = {
      {"film=tri-x-400,filter=pink", "--mix \"film=tri-x-400,filter=pink\": argument 2 (filter=NAME) is \"filter=pink\""},
      {"weights=50:-50:0", "not within 1 of 0"},
      {"sky=-40", "a colour slider red, orange"},
  };
  for (const Case& c : cases) {
    const test::CliResult r = test::RunCliProgram({"convert", input, "-o", dir.Path("out.jpg"), "--mix", c.settings});
    // Exit code 2 and no output file: the mix is checked before any photo is opened.
    EXPECT_EQ(r.exitCode, 2) << c.settings;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.Path("out.jpg")));
  }
}

}  // namespace
}  // namespace mondoray
