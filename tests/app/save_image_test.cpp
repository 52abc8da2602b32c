// "Speichern" writes the grey picture as a one-channel file unless the save dialog's box asks for
// three channels; the box keeps its state for the rest of the session, over newly opened photos.

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "imagefiles/image_io.h"

namespace mondoray {
namespace {

using SaveImageTest = test::PhotoWindowTest;

TEST_F(SaveImageTest, TheThreeChannelBoxChoosesTheChannelsAndIsKeptForTheSession) {
  test::ScratchDir dir;
  const struct Step {
    const char* what;
    const char* open;            // a photo opened before the save, or null
    std::optional<bool> ticked;  // the user's change of the box; unset: left as shown
    bool shown;                  // the box as the dialog shows it
    PixelFormat saved;
  } steps[] = {
      {"first save", nullptr, std::nullopt, false, PixelFormat::Grey8},
      {"box ticked", nullptr, true, false, PixelFormat::Rgb24},
      {"another photo", "canon_s40_480x360.jpg", std::nullopt, true, PixelFormat::Rgb24},
      {"box cleared", nullptr, false, true, PixelFormat::Grey8},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.open) window.OpenFile(test::Sample(step.open));
    const std::string path = dir.Path(std::string(step.what) + ".png");
    dialogs.threeChannelsAnswer = step.ticked;
    dialogs.saveAnswer = QString::fromStdString(path);
    Trigger(Command::SaveImage);
    EXPECT_EQ(dialogs.threeChannelsShown, step.shown);
    EXPECT_EQ(test::LoadImage(path).Format(), step.saved);
  }
  // A cancelled dialog changes nothing.
  dialogs.threeChannelsAnswer = true;
  dialogs.saveAnswer.reset();
  Trigger(Command::SaveImage);
  dialogs.threeChannelsAnswer.reset();
  dialogs.saveAnswer = QString::fromStdString(dir.Path("after.jpg"));
  Trigger(Command::SaveImage);
  EXPECT_FALSE(dialogs.threeChannelsShown);
  EXPECT_EQ(test::LoadImage(dir.Path("after.jpg")).Format(), PixelFormat::Grey8);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
}

}  // namespace
}  // namespace mondoray
