#include "shell/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace mondoray {
namespace {

using enum TCommand;

// The window's states against every command: which are enabled.
TEST(Commands, EnablingFollowsTheStateOfTheWindow) {
  const TCommandState start{};
  const TCommandState loaded{.imageLoaded = true};
  const TCommandState selecting{.imageLoaded = true, .selecting = true};
  const TCommandState busy{.imageLoaded = false, .busy = true, .selecting = true, .autoFit = true};
  const TCommandState selectingWithoutImage{.selecting = true};
  struct Row {
    TCommand command;
    bool atStart, whenLoaded, whileSelecting;
  };
  const Row rows[] = {
      {OpenImage, true, true, true},   {SaveImage, false, true, true},   {Close, true, true, true},
      {AutoFit, true, true, true},     {Undo, false, true, true},        {About, true, true, true},
      {ZoomFit, true, true, true},     {ShowForUpdates, true, true, true}, {Resize, false, true, true},
      {Rotate_L, false, true, true},   {Rotate_R, false, true, true},    {SelectionRec, false, true, true},
      {Crop, false, false, true},      {Contrast, false, true, true},    {Tiefen, false, true, true},
      {AutoEqualize, false, true, true}, {Sharp, false, true, true},     {WallisFilter, false, true, true},
      {RGBKurveShow, false, true, true},
  };
  ASSERT_EQ(std::size(rows), Commands().size());
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(CommandInfo(row.command).name));
    EXPECT_EQ(CommandEnabled(row.command, start), row.atStart);
    EXPECT_EQ(CommandEnabled(row.command, loaded), row.whenLoaded);
    EXPECT_EQ(CommandEnabled(row.command, selecting), row.whileSelecting);
    EXPECT_FALSE(CommandEnabled(row.command, busy));
  }
  // "Crop" needs a picture as well as the selection mode.
  EXPECT_FALSE(CommandEnabled(Crop, selectingWithoutImage));
}

TEST(Commands, TwoStateCommandsShowTheViewAndTheSelectionMode) {
  EXPECT_TRUE(CommandChecked(AutoFit, {.autoFit = true}));
  EXPECT_FALSE(CommandChecked(AutoFit, {.selecting = true}));
  EXPECT_TRUE(CommandChecked(SelectionRec, {.selecting = true}));
  EXPECT_FALSE(CommandChecked(SelectionRec, {.autoFit = true}));
  std::set<std::string_view> checkable;
  for (const TCommandInfo& info : Commands())
    if (info.checkable) checkable.insert(info.name);
  EXPECT_EQ(checkable, (std::set<std::string_view>{"acAutoFit", "acSelectionRec"}));
}

TEST(Commands, CaptionsHintsShortcutsAndTags) {
  EXPECT_EQ(CommandInfo(Crop).caption, "Crop");
  EXPECT_EQ(CommandInfo(Crop).hint, "Auswahl freistellen");
  EXPECT_EQ(CommandInfo(Undo).shortcut, "Ctrl+Z");
  EXPECT_EQ(CommandInfo(Rotate_L).tag, 1);
  EXPECT_EQ(CommandInfo(Rotate_R).tag, 2);
  std::set<std::string_view> names;
  for (const TCommandInfo& info : Commands()) {
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    if (info.id != Undo) {
      EXPECT_TRUE(info.shortcut.empty()) << info.name;
    }
  }
}

}  // namespace
}  // namespace mondoray
