// Recipe files: their bytes survive a load and a save, every fault is refused with its line and
// column before anything runs, and a recipe of the format's first version keeps rendering the
// pixels it always did.

#include "shell/recipe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/sha256.h"
#include "shell/auto_convert.h"
#include "shell/session.h"
#include "test_support.h"

namespace mondoray {
namespace {

// SHA-256 of width, height, format and the rows without their padding.
std::string PixelHash(const Bitmap& image) {
  // Width, height and format are hashed before the rows. Two images with the same row bytes but
  // another shape or format therefore hash differently.
  Sha256 hash;
  hash.Add(std::to_string(image.Width()) + 'x' + std::to_string(image.Height()) + ' ' +
           std::to_string(static_cast<int>(image.Format())) + '\n');
  // Bytes per row are rounded up to whole bytes and stop before any padding, so the stride never
  // affects the hash; 320 pixels at 24 bits give 960, 3 pixels at 1 bit give (3 + 7) / 8 = 1.
  const size_t bytes = (static_cast<size_t>(image.Width()) * static_cast<size_t>(image.BitCount()) + 7) / 8;
  for (int y = 0; y < image.Height(); ++y)
    hash.Add(std::string_view(reinterpret_cast<const char*>(image.GetScanLine(y)), bytes));
  std::string text;
  // Each byte becomes two lowercase hex digits, high nibble first, so 0xA5 gives "a5".
  for (const uint8_t byte : hash.Finish()) {
    text += "0123456789abcdef"[byte >> 4];
    text += "0123456789abcdef"[byte & 15];
  }
  return text;
}

TEST(RecipeTest, LoadingAndSavingKeepsTheBytes) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> edits;  // as PrintEdit gives them
    std::vector<size_t> lines;
  };
  const Case cases[] = {
      {"comments, blank lines and spaces",
       "mondoray-recipe 1   # the look\n\n# tones\n  depth=0.35,85  # shadows\n\t\ncontrast=0.37\n",
       {"depth=0.35,85", "contrast=0.37"}, {4, 6}},
      {"no edits", "mondoray-recipe 1\n", {}, {}},
      {"CRLF line ends, no line break at the end", "mondoray-recipe 1\r\ngrey\r\n# end", {"grey"}, {2}},
      {"a byte order mark and words beyond ASCII", "\xEF\xBB\xBFmondoray-recipe 1\n# Größe für das Web\ngrey\n",
       {"grey"}, {3}},
      {"spellings the program would print otherwise", "mondoray-recipe 1\nDEPTH=0.350,85\n", {"depth=0.35,85"}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    // Binary mode keeps the CRLF and missing final line break exactly as written.
    std::ofstream(dir.Path("in.recipe"), std::ios::binary) << c.text;
    const Recipe recipe = Recipe::Load(dir.Path("in.recipe"));
    recipe.Save(dir.Path("out.recipe"));
    EXPECT_EQ(test::ReadText(dir.Path("out.recipe")), c.text);
    std::vector<std::string> printed;
    for (const Edit& edit : recipe.Edits()) printed.push_back(PrintEdit(edit));
    EXPECT_EQ(printed, c.edits);
    EXPECT_EQ(recipe.EditLines(), c.lines);
  }
}

TEST(RecipeTest, ARecipeOfEditsReadsBackAsTheSameEdits) {
  const std::vector<Edit> edits = {ParseEdit("depth=0.4,85"), ParseEdit("curve=0:0,64:48,255:255"),
                                   ParseEdit("resample=long:2000,lanczos3"), ParseEdit("rotate=90")};
  const Recipe recipe = Recipe::Of(edits);
  EXPECT_EQ(recipe.Edits(), edits);
  EXPECT_TRUE(recipe.Text().starts_with("mondoray-recipe 1\n")) << recipe.Text();
  // A recipe built from edit values must parse back from its own text to the same edits; "again"
  // serves only as the name used in messages.
  EXPECT_EQ(Recipe::Parse(recipe.Text(), "again").Edits(), edits);
}

TEST(RecipeTest, FaultsAreRefusedWithTheirLineAndColumn) {
  struct Case {
    const char* what;
    std::string text;
    size_t line, column;
    const char* says;  // a part of the message
  };
  // Columns are 1-based characters: "depht" starts after two spaces at 3, "1850" at 12, the "2" of
  // "depth@2" at 7, the version digit of "mondoray-recipe 2" at 17. For a missing version the
  // column is 16, just past the header word.
  const Case cases[] = {
      {"an unknown step", "mondoray-recipe 1\n# tones\n\n  depht=0.35,85\ngrey\n", 4, 3, "depht"},
      {"a bad value", "mondoray-recipe 1\ngrey\ndepth=0.35,1850 # too much\n", 3, 12, "SATURATION"},
      {"a missing argument", "mondoray-recipe 1\ngrey\ndepth=0.35\n", 3, 1, "depth"},
      {"an unknown version of a step", "mondoray-recipe 1\ndepth@2=0.35,85\n", 2, 7, "version"},
      {"a bad first line", "mondoray recipe 1\ngrey\n", 1, 1, "mondoray-recipe 1"},
      {"an edit for a first line", "depth=0.35,85\n", 1, 1, "mondoray-recipe 1"},
      {"an empty file", "", 1, 1, "empty"},
      {"a newer format", "mondoray-recipe 2\ngrey\n", 1, 17, "version 2"},
      {"a format without its version", "mondoray-recipe\ngrey\n", 1, 16, "version"},
      // Columns count characters: "ö" and "ß" are two bytes each.
      {"a byte that is not UTF-8", "mondoray-recipe 1\n# Gr\xC3\xB6\xC3\x9F" "e \xFF\ngrey\n", 2, 9, "UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Recipe::Parse(c.text, "shoot.recipe");
      // Parse must throw, so reaching this line means the fault went through.
      ADD_FAILURE() << "accepted";
    } catch (const RecipeError& e) {
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_EQ(e.Column(), c.column);
      const std::string message = e.what();
      // Every message leads with the name given to Parse, then line and column, as
      // "shoot.recipe:3:12: ".
      EXPECT_TRUE(message.starts_with("shoot.recipe:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": "))
          << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
}

TEST(RecipeTest, FilesThatAreNoRecipeAreNamedWithTheCause) {
  test::ScratchDir dir;
  struct Case {
    std::string path;
    const char* says;
  };
  // A path that does not exist, a directory and a device file each fail with the path at the front
  // of the message.
  const Case cases[] = {
      {dir.Path("missing.recipe"), "no such file"},
      {dir.Dir().string(), "folder"},
      {"/dev/null", "not a regular file"},
  };
  for (const Case& c : cases) {
    try {
      Recipe::Load(c.path);
      ADD_FAILURE() << c.path << " accepted";
    } catch (const Error& e) {
      const std::string message = e.what();
      EXPECT_TRUE(message.starts_with(c.path + ": ")) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
  }
}

// The pixels of the kept version-1 recipe on a converted sample. A change here means old recipes
// would render differently: give the changed operation a new step version instead.
TEST(RecipeTest, AVersionOneRecipeRendersAsItAlwaysDid) {
  // MONDORAY_SOURCE_DIR points the test at the recipe kept in the source tree, whatever the build
  // directory.
  const Recipe recipe = Recipe::Load(std::string(MONDORAY_SOURCE_DIR) + "/tests/shell/recipes/shoot_v1.recipe");
  ASSERT_EQ(recipe.Edits().size(), 4u);
  Session session;
  session.afterLoad = [](Processor& proc) { AutoConvert(proc); };
  session.Open(test::SamplePath("canon_s40_480x360.jpg"));
  // The four edits take the 480 x 360 photo down to 320 x 240; the hash then pins every pixel of
  // the result.
  ApplyRecipe(session, recipe);
  EXPECT_EQ(session.Image().Width(), 320);
  EXPECT_EQ(session.Image().Height(), 240);
  EXPECT_EQ(PixelHash(session.Image()), "1a0c7be4ff6e10398f36793838512a0fe19763956e8c7bf9dd61783320e9410f");
}

}  // namespace
}  // namespace mondoray
