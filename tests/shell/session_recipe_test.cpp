// Session::ApplyRecipe: a recipe replayed on the open photo is one command; one that fails on
// this picture changes nothing.

#include <gtest/gtest.h>

#include "shell/recipe.h"
#include "shell/session.h"
#include "history_support.h"
#include "test_support.h"

namespace mondoray {
namespace {

using test::Texts;
using test::WritePhoto;

constexpr const char* kRecipe =
    "mondoray-recipe 1\n"
    "depth=0.35,85\n"
    "rotate=90\n"
    "select=2,2,20,20\n"
    "crop\n"
    "resample=long:30,lanczos3\n";

TEST(SessionRecipeTest, ARecipeIsOneCommandThatOneUndoTakesBack) {
  test::ScratchDir dir;
  const std::string photo = WritePhoto(dir, "photo.png", 60, 40);
  Session session;
  session.keepOriginal = true;
  session.Open(photo);
  session.Apply(ParseEdit("contrast=0.3"));
  const Bitmap before = test::Copy(session.Image());

  const Recipe recipe = Recipe::Parse(kRecipe, "look.recipe");
  session.ApplyRecipe(recipe);
  // The same as its edits one by one.
  Session single;
  single.Open(photo);
  single.Apply(ParseEdit("contrast=0.3"));
  for (const Edit& e : recipe.Edits()) single.Apply(e);
  EXPECT_TRUE(test::SamePixels(session.Image(), single.Image()));
  EXPECT_EQ(Texts(session.History()), Texts(single.History()));
  EXPECT_EQ(session.Image().Width(), 30);

  session.Undo();
  EXPECT_TRUE(test::SamePixels(session.Image(), before));
  EXPECT_EQ(Texts(session.History()), (std::vector<std::string>{"contrast=0.3"}));
  // "Vorher" lines up with the picture again: the recipe's turn and crop went with it.
  EXPECT_EQ(session.OriginalAsEdited().Width(), 60);
}

TEST(SessionRecipeTest, ARecipeThatFailsOnThisPictureChangesNothing) {
  test::ScratchDir dir;
  const std::string photo = WritePhoto(dir, "photo.png", 60, 40);
  Session session;
  session.Open(photo);
  session.Apply(ParseEdit("contrast=0.3"));
  session.View().SelectRect(1, 1, 9, 9);
  const Bitmap undone = [&] {
    Session s;
    s.Open(photo);
    return test::Copy(s.Image());
  }();
  const Bitmap before = test::Copy(session.Image());

  // Line 5: the selection lies outside the turned and cropped picture, after three edits ran.
  const Recipe recipe = Recipe::Parse(
      "mondoray-recipe 1\ndepth=0.35,85\nrotate=90\ncrop=0,0,0.5,0.5,0,0,19,29\nselect=100,100,120,120\n", "bad.recipe");
  try {
    session.ApplyRecipe(recipe);
    FAIL() << "the recipe ran";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("bad.recipe:5: select=100,100,120,120"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(test::SamePixels(session.Image(), before));
  EXPECT_EQ(Texts(session.History()), (std::vector<std::string>{"contrast=0.3"}));
  ASSERT_TRUE(session.View().HasSelection());
  EXPECT_EQ(session.processor.Selection()->x2, 9);
  // The undo store is the one from before: undo still takes back the contrast.
  session.Undo();
  EXPECT_TRUE(test::SamePixels(session.Image(), undone));
  EXPECT_TRUE(session.History().empty());
}

}  // namespace
}  // namespace mondoray
