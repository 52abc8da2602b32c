#include <gtest/gtest.h>
// convert --recipe and apply --recipe: the recipe replayed after the conversion (or, for apply,
// alone) gives the bytes of the same edits replayed on a session, the report names the recipe
// by its SHA-256, and a recipe that cannot be used stops the run before any photo is touched.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/sha256.h"
#include "shell/auto_convert.h"
#include "shell/recipe.h"
#include "shell/session.h"
#include "test_support.h"

namespace mondoray {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRecipe =
    "mondoray-recipe 1\n"
    "# the look of the first photo\n"
    "depth=0.4,85\n"
    "curve=0:0,64:48,192:210,255:255\n"
    "\n"
    "resample=long:200,lanczos3  # for the web\n";

// The recipe replayed on a session as convert (converting on open) or apply (not) does, saved.
std::string Replayed(const std::string& input, const Recipe& recipe, bool convert, const std::string& output,
                     const std::vector<std::string>& steps = {}) {
  Session session;
  session.undo.SetLimit(0);
  if (convert) session.afterLoad = [](Processor& proc) { AutoConvert(proc); };
  session.Open(input);
  ApplyRecipe(session, recipe);
  for (const std::string& step : steps) session.Apply(ParseEdit(step));
  // convert saves a grey picture as one channel, apply as it is.
  WriteOptions options = session.writeOptions;
  if (convert) options.channels = Channels::Auto;
  session.Save(output, options);
  return test::ReadText(output);
}

std::set<std::string> Files(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.insert(entry.path().string());
  return names;
}

TEST(RecipeConvertTest, ConvertReplaysTheRecipeOnEveryPhotoOfAFolder) {
  test::ScratchDir dir;
  fs::create_directories(dir.Dir() / "shoot");
  fs::create_directories(dir.Dir() / "out");
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Dir() / "shoot" / "a.jpg");
  fs::copy_file(test::SamplePath("coffee_600x400.png"), dir.Dir() / "shoot" / "b.png");
  std::ofstream(dir.Path("shoot.recipe"), std::ios::binary) << kRecipe;

  const test::CliResult r = test::RunCliProgram({"convert", "-q", dir.Path("shoot"), "--out-dir", dir.Path("out"),
                                                 "--recipe", dir.Path("shoot.recipe"), "--report", dir.Path("r.jsonl")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Recipe recipe = Recipe::Load(dir.Path("shoot.recipe"));
  for (const char* name : {"a", "b"}) {
    const std::string input = (dir.Dir() / "shoot" / name).string() + (name[0] == 'a' ? ".jpg" : ".png");
    const std::string converted = test::ReadText(dir.Dir() / "out" / (std::string(name) + "_bw.jpg"));
    ASSERT_FALSE(converted.empty()) << name;
    EXPECT_TRUE(converted == Replayed(input, recipe, true, dir.Path(std::string(name) + "_replayed.jpg"))) << name;
  }

  // Every line names the recipe by the SHA-256 of its bytes, as sha256sum gives it.
  const std::string sum = test::RunProgram({"sha256sum", dir.Path("shoot.recipe")}).out.substr(0, 64);
  std::ifstream report(dir.Path("r.jsonl"));
  int lines = 0;
  for (std::string line; std::getline(report, line); ++lines) {
    const nlohmann::json entry = nlohmann::json::parse(line);
    EXPECT_EQ(entry["status"], "done") << line;
    EXPECT_EQ(entry["width"], 200) << line;
    EXPECT_EQ(entry["recipe_sha256"], sum) << line;
  }
  EXPECT_EQ(lines, 2);
}

// apply replays the recipe without the conversion, then the steps given beside it.
TEST(RecipeConvertTest, ApplyReplaysTheRecipeThenItsSteps) {
  test::ScratchDir dir;
  std::ofstream(dir.Path("shoot.recipe"), std::ios::binary) << kRecipe;
  const Recipe recipe = Recipe::Load(dir.Path("shoot.recipe"));
  const std::string input = test::SamplePath("coffee_600x400.png");
  for (const std::vector<std::string>& steps : {std::vector<std::string>{}, std::vector<std::string>{"grey", "rotate=90"}}) {
    std::vector<std::string> args{"apply", input, dir.Path("out.png"), "--recipe", dir.Path("shoot.recipe")};
    args.insert(args.end(), steps.begin(), steps.end());
    const test::CliResult r = test::RunCliProgram(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(test::ReadText(dir.Path("out.png")) == Replayed(input, recipe, false, dir.Path("replayed.png"), steps))
        << steps.size() << " steps";
  }
}

TEST(RecipeConvertTest, RecipesThatCannotBeUsedStopTheRunBeforeAnyPhoto) {
  test::ScratchDir dir;
  fs::copy_file(test::SamplePath("canon_s40_480x360.jpg"), dir.Path("a.jpg"));
  fs::create_directories(dir.Path("looks"));
  std::ofstream(dir.Path("bad.recipe"), std::ios::binary) << "mondoray-recipe 1\ngrey\ndepth=0.35,1850\n";
  struct Case {
    std::string recipe;
    std::string says;
  };
  const Case cases[] = {
      {"shoot", "--recipe \"shoot\" is no file here; --recipe takes the path of a recipe file"},
      {"depth=0.35,85", "not a step"},
      {dir.Path("missing.recipe"), "no such file"},
      {dir.Path("looks"), "is a folder"},
      {"/dev/null", "is not a regular file"},
      {dir.Path("bad.recipe"), dir.Path("bad.recipe") + ":3:12: "},
  };
  const std::set<std::string> before = Files(dir.Dir());
  for (const Case& c : cases)
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert", dir.Path("a.jpg"), "--recipe", c.recipe},
          std::vector<std::string>{"apply", dir.Path("a.jpg"), dir.Path("out.png"), "--recipe", c.recipe}}) {
      const test::CliResult r = test::RunCliProgram(args);
      EXPECT_EQ(r.exitCode, 2) << args[0] << " " << c.recipe;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
  EXPECT_EQ(Files(dir.Dir()), before);
}

}  // namespace
}  // namespace mondoray
