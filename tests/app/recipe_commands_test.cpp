// "Rezept speichern…" and "Rezept anwenden…": the window's edits kept as a recipe, a recipe
// replayed as one command, and the same bytes from the window and from convert --recipe; the
// "Verlauf" panel that lists the edits.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <fstream>

#include "app/curve_dialog.h"
#include "app/image_view.h"
#include "app/main_window.h"
#include "app/optimize_dialog.h"
#include "app/resize_dialog.h"
#include "app/track_bar.h"
#include "app_fixture.h"
#include "shell/recipe.h"

namespace mondoray {
namespace {

using test::Sample;

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class RecipeCommandsTest : public test::PhotoWindowTest {
 protected:
  // The window's own flows, their dialogs answered as a user would.
  void Optimise(Command command, int opacityTenths) {
    dialogs.onExec = [opacityTenths](QDialog& dialog) {
      dynamic_cast<OptimizeDialog&>(dialog).Opacity().setValue(opacityTenths);
      return QDialog::Accepted;
    };
    Trigger(command);
  }
  void Curve() {
    dialogs.onExec = [](QDialog& dialog) {
      ToneCurves& curves = dynamic_cast<CurveDialog&>(dialog).Curves();
      curves.AllPoints().AddPoint({64, 44}, false);
      curves.AllPoints().AddPoint({192, 214}, false);
      return QDialog::Accepted;
    };
    Trigger(Command::ToneCurve);
  }
  void Resize(const char* width) {
    dialogs.onExec = [width](QDialog& dialog) {
      auto& resize = dynamic_cast<ResizeDialog&>(dialog);
      dialog.show();  // the showing fills the edits
      test::Settle();
      resize.AspectRatio().setChecked(true);
      resize.WidthEdit().setText(QString::fromLatin1(width));
      dialog.hide();
      return QDialog::Accepted;
    };
    Trigger(Command::Resize);
  }

  test::ScratchDir scratch;
};

TEST_F(RecipeCommandsTest, SaveWritesTheHistoryBesideThePhoto) {
  Optimise(Command::DepthCorrection, 4);
  Trigger(Command::RotateLeft);
  EXPECT_EQ(dialogs.recipeSaveCalls, 0);
  Trigger(Command::SaveRecipe);  // cancelled: nothing written, nothing said
  EXPECT_EQ(dialogs.recipeSaveCalls, 1);
  EXPECT_EQ(dialogs.recipeProposedName, "coffee_600x400.recipe");
  EXPECT_EQ(QDir(dialogs.recipeFolder).canonicalPath(), QFileInfo(Sample("coffee_600x400.png")).dir().canonicalPath());

  const std::string path = scratch.Path("look.recipe");
  dialogs.recipeSaveAnswer = QString::fromStdString(path);
  Trigger(Command::SaveRecipe);
  EXPECT_EQ(test::ReadText(path), Recipe::Of(window.CurrentSession().History()).Text());
  EXPECT_EQ(Recipe::Load(path).Edits().size(), 2u);
  // A folder that does not exist is named in a message.
  dialogs.recipeSaveAnswer = QString::fromStdString(scratch.Path("no/such/look.recipe"));
  Trigger(Command::SaveRecipe);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("no/such/look.recipe")) << dialogs.messages[0].toStdString();
  EXPECT_TRUE(window.ImageLoaded());
}

TEST_F(RecipeCommandsTest, ApplyReplaysTheRecipeAsOneCommand) {
  Optimise(Command::ContrastEqualize, 5);
  Bitmap before = test::Copy(Image());
  const std::string path = scratch.Path("look.recipe");
  Write(path, "mondoray-recipe 1\n# a look\ndepth=0.4,85\nrotate=90\nresample=long:300,lanczos3\n");
  dialogs.recipeOpenAnswer = QString::fromStdString(path);
  Trigger(Command::ApplyRecipe);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
  EXPECT_EQ(QSize(Image().Width(), Image().Height()), QSize(200, 300));
  EXPECT_EQ(window.CurrentSession().History().size(), 4u);
  EXPECT_EQ(window.View().DisplayCopy().size(), QSize(200, 300));
  Trigger(Command::Undo);
  EXPECT_TRUE(test::SamePixels(Image(), before));
  EXPECT_EQ(window.CurrentSession().History().size(), 1u);
}

TEST_F(RecipeCommandsTest, AFaultyRecipeIsRefusedWithItsPlaceAndChangesNothing) {
  Optimise(Command::ContrastEqualize, 5);
  const Bitmap before = test::Copy(Image());
  struct Case {
    const char* text;
    const char* place;  // in the message, after the file's name
  };
  const Case cases[] = {
      {"mondoray-recipe 1\ndepth=0.4,85\nsharpen=abc,0.5\n", ":3:9: "},  // a bad value: nothing runs
      {"mondoray-recipe 1\ndepth=0.4,85\nselect=900,900,950,950\n", ":3: "},  // fails on this picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dialogs.messages.clear();
    const std::string path = scratch.Path("bad.recipe");
    Write(path, c.text);
    dialogs.recipeOpenAnswer = QString::fromStdString(path);
    Trigger(Command::ApplyRecipe);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QString::fromStdString(path) + QString::fromLatin1(c.place)))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(test::SamePixels(Image(), before));
    EXPECT_EQ(window.CurrentSession().History().size(), 1u);
  }
  // The undo store is the one from before: undo still takes back the contrast.
  Trigger(Command::Undo);
  EXPECT_TRUE(window.CurrentSession().History().empty());
}

// The shoot flow: refined in the window, saved as a recipe, replayed by convert --recipe on the
// same photo; both files hold the same bytes.
TEST_F(RecipeCommandsTest, WindowAndCommandLineGiveTheSameBytes) {
  Optimise(Command::DepthCorrection, 4);
  Curve();
  Resize("450");
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
  ASSERT_EQ(Image().Width(), 450);

  const std::string recipe = scratch.Path("shoot.recipe");
  dialogs.recipeSaveAnswer = QString::fromStdString(recipe);
  Trigger(Command::SaveRecipe);
  const std::string fromWindow = scratch.Path("window.jpg");
  dialogs.saveAnswer = QString::fromStdString(fromWindow);
  Trigger(Command::SaveImage);
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
  const std::string text = test::ReadText(recipe);
  EXPECT_NE(text.find("optimise=depth,40,"), std::string::npos) << text;
  EXPECT_NE(text.find("curve="), std::string::npos) << text;
  EXPECT_NE(text.find("resample="), std::string::npos) << text;

  const std::string fromCli = scratch.Path("cli.jpg");
  const test::CliResult r =
      test::RunCliProgram({"convert", test::SamplePath("coffee_600x400.png"), "-o", fromCli, "--recipe", recipe});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string windowBytes = test::ReadText(fromWindow), cliBytes = test::ReadText(fromCli);
  ASSERT_FALSE(windowBytes.empty());
  EXPECT_TRUE(windowBytes == cliBytes) << windowBytes.size() << " against " << cliBytes.size() << " bytes";
}

QStringList Entries(QListWidget& list) {
  QStringList entries;
  for (int i = 0; i < list.count(); ++i) entries << list.item(i)->text();
  return entries;
}

TEST_F(RecipeCommandsTest, TheHistoryPanelListsTheEditsAndFollowsUndoAndOpen) {
  QDockWidget& panel = window.HistoryPanel();
  QAction* toggle = window.Action(Command::ShowHistory);
  EXPECT_TRUE(panel.isHidden());
  EXPECT_FALSE(toggle->isChecked());
  Trigger(Command::ShowHistory);
  EXPECT_FALSE(panel.isHidden());
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_EQ(panel.accessibleName(), "Verlauf");
  EXPECT_EQ(window.HistoryList().accessibleName(), "Bearbeitungsschritte");
  EXPECT_NE(window.HistoryList().focusPolicy() & Qt::TabFocus, 0);
  EXPECT_TRUE(Entries(window.HistoryList()).isEmpty());

  Optimise(Command::DepthCorrection, 4);
  Curve();
  Resize("450");
  EXPECT_EQ(Entries(window.HistoryList()),
            (QStringList{"Tiefen Korrektur 40 %", "Gradationskurve, 4 Punkte", "Größe 450 × 300"}));
  Trigger(Command::Undo);
  EXPECT_EQ(Entries(window.HistoryList()), (QStringList{"Tiefen Korrektur 40 %", "Gradationskurve, 4 Punkte"}));

  // Enter on an earlier entry goes back to the picture after it; one undo returns.
  const Bitmap afterTwo = test::Copy(Image());
  Resize("300");
  window.show();
  test::Settle();
  window.HistoryList().setFocus();
  window.HistoryList().setCurrentRow(1);
  QTest::keyClick(&window.HistoryList(), Qt::Key_Return);
  EXPECT_EQ(Entries(window.HistoryList()), (QStringList{"Tiefen Korrektur 40 %", "Gradationskurve, 4 Punkte"}));
  EXPECT_TRUE(test::SamePixels(Image(), afterTwo));
  Trigger(Command::Undo);
  EXPECT_EQ(Entries(window.HistoryList()).size(), 3);
  EXPECT_EQ(Image().Width(), 300);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();

  window.OpenFile(Sample("coffee_600x400.png"));
  EXPECT_TRUE(Entries(window.HistoryList()).isEmpty());

  // The panel's own close button unchecks the command.
  panel.close();
  test::Settle();
  EXPECT_FALSE(toggle->isChecked());
  Trigger(Command::ShowHistory);
  EXPECT_FALSE(panel.isHidden());
  Trigger(Command::ShowHistory);
  EXPECT_TRUE(panel.isHidden());
  // The window goes with the panel shown: its hiding then must not reach the window's state.
  Trigger(Command::ShowHistory);
}

}  // namespace
}  // namespace mondoray
