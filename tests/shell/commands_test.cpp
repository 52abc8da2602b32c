/*
 * Tests the command table behind the window. CommandEnabled must give the right answer for each
 * TCommandState, and CommandChecked the right state for the checkable commands. CommandInfo must
 * give the right captions, hints, shortcuts and tags. Layout must give each container's items in
 * the order the window builds them. Counts are compared with Commands().size(), so a command added
 * to the table without a row here fails the test.
 */
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace mondoray {
namespace {

using enum TCommand;

// The window's states against every command: which are enabled.
TEST(Commands, EnablingFollowsTheStateOfTheWindow) {
  const TCommandState start{};
  const TCommandState loaded{.imageLoaded = true};
  const TCommandState selecting{.imageLoaded = true, .selecting = true};
  // Busy must disable every command, even with the image, selection and auto-fit flags set
  // alongside it.
  const TCommandState busy{.imageLoaded = false, .busy = true, .selecting = true, .autoFit = true};
  const TCommandState selectingWithoutImage{.selecting = true};
  struct Row {
    TCommand command;
    bool atStart, whenLoaded, whileSelecting;
  };
  // The columns give the expected enabling at start, with a picture loaded and while selecting.
  // Crop is the one command that needs the selection mode as well as a picture.
  const Row rows[] = {
      {OpenImage, true, true, true},   {SaveImage, false, true, true},   {Close, true, true, true},
      {AutoFit, true, true, true},     {Undo, false, true, true},        {About, true, true, true},
      {ZoomFit, true, true, true},     {ShowForUpdates, true, true, true}, {Resize, false, true, true},
      {Rotate_L, false, true, true},   {Rotate_R, false, true, true},    {SelectionRec, false, true, true},
      {Crop, false, false, true},      {Contrast, false, true, true},    {Tiefen, false, true, true},
      {AutoEqualize, false, true, true}, {Sharp, false, true, true},     {WallisFilter, false, true, true},
      {RGBKurveShow, false, true, true}, {ShowOriginal, false, true, true},
  };
  // The table must have as many rows as there are commands, so that no command goes unchecked.
  ASSERT_EQ(std::size(rows), Commands().size());
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(CommandInfo(row.command).name));
    EXPECT_EQ(CommandEnabled(row.command, start), row.atStart);
    EXPECT_EQ(CommandEnabled(row.command, loaded), row.whenLoaded);
    EXPECT_EQ(CommandEnabled(row.command, selecting), row.whileSelecting);
    // Being busy overrides every other state for every command.
    EXPECT_FALSE(CommandEnabled(row.command, busy));
  }
  // "Crop" needs a picture as well as the selection mode.
  EXPECT_FALSE(CommandEnabled(Crop, selectingWithoutImage));
}

TEST(Commands, TwoStateCommandsShowTheViewAndTheSelectionMode) {
  // Each checkable command follows its own flag only; a different flag being set leaves it
  // unchecked.
  EXPECT_TRUE(CommandChecked(AutoFit, {.autoFit = true}));
  EXPECT_FALSE(CommandChecked(AutoFit, {.selecting = true}));
  EXPECT_TRUE(CommandChecked(SelectionRec, {.selecting = true}));
  EXPECT_FALSE(CommandChecked(SelectionRec, {.autoFit = true}));
  EXPECT_TRUE(CommandChecked(ShowOriginal, {.imageLoaded = true, .showingOriginal = true}));
  EXPECT_FALSE(CommandChecked(ShowOriginal, {.imageLoaded = true, .selecting = true}));
  // The set of commands marked checkable must be exactly these three.
  std::set<std::string_view> checkable;
  for (const TCommandInfo& info : Commands())
    if (info.checkable) checkable.insert(info.name);
  EXPECT_EQ(checkable, (std::set<std::string_view>{"acAutoFit", "acSelectionRec", "acShowOriginal"}));
}

TEST(Commands, CaptionsHintsShortcutsAndTags) {
  EXPECT_EQ(CommandInfo(Crop).caption, "Crop");
  EXPECT_EQ(CommandInfo(Crop).hint, "Auswahl freistellen");
  EXPECT_EQ(CommandInfo(Undo).shortcut, "Ctrl+Z");
  EXPECT_EQ(CommandInfo(ShowOriginal).shortcut, "V");
  EXPECT_EQ(CommandInfo(ShowOriginal).hint, "Farbiges Original zeigen");
  // Tag 1 and tag 2 are what tell the two rotation commands apart.
  EXPECT_EQ(CommandInfo(Rotate_L).tag, 1);
  EXPECT_EQ(CommandInfo(Rotate_R).tag, 2);
  std::set<std::string_view> names;
  for (const TCommandInfo& info : Commands()) {
    // insert returns false in second for a name already seen, so a duplicate name fails here.
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    // Only Undo and ShowOriginal may carry a shortcut.
    if (info.id != Undo && info.id != ShowOriginal) {
      EXPECT_TRUE(info.shortcut.empty()) << info.name;
    }
  }
}

// What the window builds: each container's items in order, separators between groups; every
// command reachable from the menu bar or the tool bar, and no two items claiming one slot.
TEST(Commands, LayoutPlacesEveryCommandOnceInItsOrder) {
  using enum TContainer;
  using Names = std::vector<std::string_view>;
  // A container flattens to a list of names: "|" for a separator, a command's name, or a submenu's
  // title. This makes each layout comparable as a single vector.
  const auto names = [](TContainer container) {
    Names out;
    for (const TLayoutItem& item : Layout(container)) {
      switch (item.kind) {
        case TLayoutItem::Kind::Separator:
          out.push_back("|");
          break;
        case TLayoutItem::Kind::Command:
          out.push_back(CommandInfo(item.command).name);
          break;
        case TLayoutItem::Kind::Menu:
          out.push_back(MenuInfo(item.menu).title);
          break;
      }
    }
    return out;
  };
  EXPECT_EQ(names(MenuBar), (Names{"&Datei", "&Info"}));
  EXPECT_EQ(names(FileMenu), (Names{"acOpenImage", "acSaveImage", "|", "acClose"}));
  EXPECT_EQ(names(InfoMenu), (Names{"acShowForUpdates", "acAbout"}));
  // The tool bar reaches the Optimieren and Histogramm menus as items of their own between
  // separators.
  EXPECT_EQ(names(ToolBar), (Names{"acOpenImage", "acSaveImage", "|", "Optimieren", "|", "acUndo", "|", "acAutoFit",
                                   "acZoomFit", "Histogramm", "acShowOriginal", "|", "acSelectionRec",
                                   "acCrop"}));
  EXPECT_EQ(names(OptimiseMenu), (Names{"acContrast", "acTiefen", "acAutoEqualize", "acWallisFilter", "|",
                                        "acRGBKurveShow", "acSharp", "acResize", "Drehen"}));
  EXPECT_EQ(names(TurnMenu), (Names{"acRotate_L", "acRotate_R"}));
  // The Histogramm menu and None have no items of their own.
  EXPECT_TRUE(Layout(HistogramMenu).empty());
  EXPECT_TRUE(Layout(None).empty());

  std::set<TCommand> reached;
  // The walk is a std::function so that the lambda can call itself for submenus.
  const std::function<void(TContainer)> walk = [&](TContainer container) {
    for (const TLayoutItem& item : Layout(container)) {
      if (item.kind == TLayoutItem::Kind::Command) reached.insert(item.command);
      if (item.kind == TLayoutItem::Kind::Menu) walk(item.menu);
    }
  };
  walk(MenuBar);
  walk(ToolBar);
  // Reached is a set, so a command placed twice counts once. The sizes match only if every command
  // appears somewhere under the menu bar or the tool bar.
  EXPECT_EQ(reached.size(), Commands().size());

  // Each placement claims the slot made of its container, group and order. A second claim on the
  // same slot fails, and places whose container is None claim nothing.
  std::set<std::tuple<TContainer, int, int>> slots;
  const auto claim = [&](const TPlace& place, std::string_view what) {
    if (place.in != None) {
      EXPECT_TRUE(slots.emplace(place.in, place.group, place.order).second) << what;
    }
  };
  for (const TCommandInfo& info : Commands())
    for (const TPlace& place : info.places) claim(place, info.name);
  for (const TMenuInfo& info : Menus()) claim(info.place, info.title);
}

}  // namespace
}  // namespace mondoray
