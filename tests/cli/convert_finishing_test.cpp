// convert --grain and --tone: after the conversion and the recipe, the grain before the toning
// whatever the order of the options, with the bytes of the same edits on a session and of a
// recipe's lines; a toned picture is saved in colour, a grained one as grey; a renamed photo and a
// second run get the same grain; settings that cannot be read stops the run before any photo.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "shell/auto_convert.h"
#include "shell/edit.h"
#include "shell/session.h"
#include "test_support.h"

namespace mondoray {
namespace {

namespace fs = std::filesystem;

// The same settings feed the command-line options, the recipe file and the session edits, so every
// route gets identical parameters and the outputs can be compared byte for byte.
constexpr const char* kGrain = "size=1.5,strength=35,bias=50";
constexpr const char* kTone = "preset=selenium,strength=60";

// Produces the reference output in-process: opens the input in a Session whose afterLoad hook runs
// AutoConvert, applies each edit in the order given, saves with Channels::Auto and returns the
// saved file's text.
std::string Finished(const std::string& input, const std::vector<std::string>& steps, const std::string& output) {
  Session session;
  session.afterLoad = [](Processor& proc) { AutoConvert(proc); };
  session.Open(input);
  for (const std::string& step : steps) session.Apply(ParseEdit(step));
  session.Save(output, {.channels = Channels::Auto});
  return test::ReadText(output);
}

// Reads the report file as one JSON document and returns its channels; a null value makes get<int>
// throw, which fails the test.
int ReportedChannels(const std::string& report) {
  return nlohmann::json::parse(test::ReadText(report)).at("channels").get<int>();
}

TEST(ConvertFinishingTest, GrainThenToneAsTheSessionAndTheRecipeMakeThem) {
  test::ScratchDir dir;
  const std::string input = dir.Path("coffee.png");
  fs::copy_file(test::SamplePath("coffee_600x400.png"), input);
  // The recipe's header line comes first, then grain before tone, the order the reference applies
  // them in.
  std::ofstream(dir.Path("look.recipe"), std::ios::binary)
      << "mondoray-recipe 1\ngrain=" << kGrain << "\ntone=" << kTone << "\n";
  const std::string expected =
      Finished(input, {std::string("grain=") + kGrain, std::string("tone=") + kTone}, dir.Path("session.png"));

  // The reversed option order must give the same bytes as the other two routes, so the program,
  // not the command line, puts grain before tone.
  struct Case {
    std::vector<std::string> options;
    const char* output;
  } cases[] = {
      {{"--grain", kGrain, "--tone", kTone}, "options.png"},
      {{"--tone", kTone, "--grain", kGrain}, "reversed.png"},
      {{"--recipe", dir.Path("look.recipe")}, "recipe.png"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"convert", "-q", input, "-o", dir.Path(c.output), "--report", dir.Path("r.jsonl")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::CliResult r = test::RunCliProgram(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(test::ReadText(dir.Path(c.output)) == expected) << c.output;
    EXPECT_EQ(ReportedChannels(dir.Path("r.jsonl")), 3) << c.output;  // toned: in colour
  }

  // Grain alone keeps the picture grey: one channel.
  const test::CliResult grey = test::RunCliProgram(
      {"convert", "-q", input, "-o", dir.Path("grain.png"), "--grain", kGrain, "--report", dir.Path("g.jsonl")});
  ASSERT_EQ(grey.exitCode, 0) << grey.err;
  // Grain alone must match a reference with only the grain edit and report one channel, against
  // three once toning is added.
  EXPECT_TRUE(test::ReadText(dir.Path("grain.png")) == Finished(input, {std::string("grain=") + kGrain}, dir.Path("s.png")));
  EXPECT_EQ(ReportedChannels(dir.Path("g.jsonl")), 1);
}

// Grain must not depend on the file's name or on the run: two copies under different names and a
// later run into another output all give identical bytes.
TEST(ConvertFinishingTest, ARenamedPhotoAndASecondRunGetTheSameGrain) {
  test::ScratchDir dir;
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Path("IMG_0001.png"));
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Path("renamed.png"));
  for (const char* name : {"IMG_0001.png", "renamed.png"}) {
    const test::CliResult r = test::RunCliProgram({"convert", "-q", dir.Path(name), "--grain", kGrain, "--format", "png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  const test::CliResult again = test::RunCliProgram(
      {"convert", "-q", dir.Path("IMG_0001.png"), "-o", dir.Path("again.png"), "--grain", kGrain});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  // IMG_0001_bw.png is the default name beside the source, with the extension from --format png.
  const std::string first = test::ReadText(dir.Path("IMG_0001_bw.png"));
  EXPECT_TRUE(test::ReadText(dir.Path("renamed_bw.png")) == first);
  EXPECT_TRUE(test::ReadText(dir.Path("again.png")) == first);
}

TEST(ConvertFinishingTest, SettingsThatCannotBeReadStopTheRunWithTheirPart) {
  test::ScratchDir dir;
  const std::string input = dir.Path("coffee.png");
  fs::copy_file(test::SamplePath("coffee_600x400.png"), input);
  struct Case {
    const char* option;
    const char* settings;
    const char* message;
  } cases[] = {
      {"--tone", "preset=rose", "--tone \"preset=rose\": argument 1 (preset=NAME) is \"preset=rose\", expected one of sepia"},
      {"--tone", "shadows=30", "(shadows=H:S) is \"shadows=30\", expected a hue from 0 to 360"},
      {"--grain", "strength=40,size=0", "--grain \"strength=40,size=0\": argument 2 (size=N) is \"0\""},
      {"--grain", "grit=2", "expected size=N, strength=N, bias=N or seed=N"},
  };
  for (const Case& c : cases) {
    // Every case exits 2 and leaves no out.jpg. The message quotes the option and its settings,
    // the argument's position and form, and what was expected; for example, size=0 is argument 2
    // of "strength=40,size=0".
    const test::CliResult r = test::RunCliProgram({"convert", input, "-o", dir.Path("out.jpg"), c.option, c.settings});
    EXPECT_EQ(r.exitCode, 2) << c.settings;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.Path("out.jpg")));
  }
}

}  // namespace
}  // namespace mondoray
