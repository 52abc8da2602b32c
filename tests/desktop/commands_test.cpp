/*
 * Checks the command table against the window's states: which commands are enabled and which are
 * checked, their captions, hints, shortcuts and tags, and how the menus and the tool bar lay them
 * out. CommandState is built with designated initialisers, so every flag not named stays false.
 * The tests call only the table functions Commands, CommandInfoOf, MenuInfoOf, CommandEnabled,
 * CommandChecked and Layout, with no window.
 */
#include "desktop/commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace mondoray {
namespace {

using enum Command;

// The window's states against every command: which are enabled.
TEST(Commands, EnablingFollowsTheStateOfTheWindow) {
  // The default state has no picture, no selection mode and nothing busy.
  const CommandState start{};
  const CommandState loaded{.imageLoaded = true, .colourStageKept = true};
  const CommandState selecting{.imageLoaded = true, .selecting = true, .colourStageKept = true};
  // Busy is set together with selecting and autoFit, and the loop expects every command disabled
  // here, so being busy outweighs the other flags.
  const CommandState busy{.imageLoaded = false, .busy = true, .selecting = true, .autoFit = true};
  const CommandState selectingWithoutImage{.selecting = true};
  // A picture with no kept colour stage, as a photo that came in grey would have.
  const CommandState greyPhoto{.imageLoaded = true};
  struct Row {
    Command command;
    bool atStart, whenLoaded, whileSelecting;
  };
  // Each row gives a command's expected enabling at start, with a picture, and while selecting
  // with a picture; Crop's false, false, true shows it needs the selection mode.
  const Row rows[] = {
      {OpenImage, true, true, true},   {SaveImage, false, true, true},   {Close, true, true, true},
      {ZoomFit, true, true, true},     {Undo, false, true, true},        {About, true, true, true},
      {Zoom100, true, true, true},     {CheckForUpdates, true, true, true}, {Resize, false, true, true},
      {RotateLeft, false, true, true},   {RotateRight, false, true, true},    {Select, false, true, true},
      {Crop, false, false, true},      {ContrastEqualize, false, true, true},    {DepthCorrection, false, true, true},
      {AutoEqualize, false, true, true}, {EdgeSharpen, false, true, true},     {WallisFilter, false, true, true},
      {ToneCurve, false, true, true}, {ShowOriginal, false, true, true}, {SaveRecipe, false, true, true},
      {ApplyRecipe, false, true, true}, {ShowHistory, true, true, true}, {GreyMix, false, true, true},
      {FilmGrain, false, true, true}, {Toning, false, true, true},
  };
  // A command added to the table without a row here fails this count instead of going untested.
  ASSERT_EQ(std::size(rows), Commands().size());
  for (const Row& row : rows) {
    // SCOPED_TRACE adds the command's name to every failure inside the loop body.
    SCOPED_TRACE(std::string(CommandInfoOf(row.command).name));
    EXPECT_EQ(CommandEnabled(row.command, start), row.atStart);
    EXPECT_EQ(CommandEnabled(row.command, loaded), row.whenLoaded);
    EXPECT_EQ(CommandEnabled(row.command, selecting), row.whileSelecting);
    EXPECT_FALSE(CommandEnabled(row.command, busy));
  }
  // "Crop" needs a picture as well as the selection mode.
  EXPECT_FALSE(CommandEnabled(Crop, selectingWithoutImage));
  // A new mix needs the colours the picture was made from: none without a kept colour stage.
  EXPECT_FALSE(CommandEnabled(GreyMix, greyPhoto));
  // A kept colour stage without a picture still leaves GreyMix disabled.
  EXPECT_FALSE(CommandEnabled(GreyMix, {.colourStageKept = true}));
}

TEST(Commands, TwoStateCommandsShowTheViewAndTheSelectionMode) {
  EXPECT_TRUE(CommandChecked(ZoomFit, {.autoFit = true}));
  EXPECT_FALSE(CommandChecked(ZoomFit, {.selecting = true}));
  EXPECT_TRUE(CommandChecked(Select, {.selecting = true}));
  EXPECT_FALSE(CommandChecked(Select, {.autoFit = true}));
  EXPECT_TRUE(CommandChecked(ShowOriginal, {.imageLoaded = true, .showingOriginal = true}));
  EXPECT_FALSE(CommandChecked(ShowOriginal, {.imageLoaded = true, .selecting = true}));
  EXPECT_TRUE(CommandChecked(ShowHistory, {.historyShown = true}));
  EXPECT_FALSE(CommandChecked(ShowHistory, {.showingOriginal = true}));
  // Only the names flagged checkable are collected, and a set compares them without regard to
  // table order.
  std::set<std::string_view> checkable;
  for (const CommandInfo& info : Commands())
    if (info.checkable) checkable.insert(info.name);
  EXPECT_EQ(checkable, (std::set<std::string_view>{"zoomFit", "select", "showOriginal", "showHistory"}));
}

TEST(Commands, CaptionsHintsShortcutsAndTags) {
  EXPECT_EQ(CommandInfoOf(Crop).caption, "Crop");
  EXPECT_EQ(CommandInfoOf(Crop).hint, "Auswahl freistellen");
  EXPECT_EQ(CommandInfoOf(Undo).shortcut, "Ctrl+Z");
  EXPECT_EQ(CommandInfoOf(ShowOriginal).shortcut, "V");
  EXPECT_EQ(CommandInfoOf(GreyMix).shortcut, "M");
  EXPECT_EQ(CommandInfoOf(ShowOriginal).hint, "Farbiges Original zeigen");
  EXPECT_EQ(CommandInfoOf(RotateLeft).tag, 1);
  EXPECT_EQ(CommandInfoOf(RotateRight).tag, 2);
  std::set<std::string_view> names;
  for (const CommandInfo& info : Commands()) {
    // insert returns false in second on a repeated name, so every command name must be unique.
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    // Only these three carry a shortcut; every other command must have an empty one.
    if (info.id != Undo && info.id != ShowOriginal && info.id != GreyMix) {
      EXPECT_TRUE(info.shortcut.empty()) << info.name;
    }
  }
}

// What the window builds: each container's items in order, separators between groups; every
// command reachable from the menu bar or the tool bar, and no two items claiming one slot.
TEST(Commands, LayoutPlacesEveryCommandOnceInItsOrder) {
  using enum CommandContainer;
  using Names = std::vector<std::string_view>;
  // Flattens a container's layout into strings: "|" for a separator, a command's name, or a
  // submenu's title, so a nested menu shows up only as its title, such as "Optimieren".
  const auto names = [](CommandContainer container) {
    Names out;
    for (const LayoutItem& item : Layout(container)) {
      switch (item.kind) {
        case LayoutItem::Kind::Separator:
          out.push_back("|");
          break;
        case LayoutItem::Kind::Command:
          out.push_back(CommandInfoOf(item.command).name);
          break;
        case LayoutItem::Kind::Menu:
          out.push_back(MenuInfoOf(item.menu).title);
          break;
      }
    }
    return out;
  };
  EXPECT_EQ(names(MenuBar), (Names{"&Datei", "&Ansicht", "&Info"}));
  EXPECT_EQ(names(FileMenu), (Names{"openImage", "saveImage", "|", "saveRecipe", "applyRecipe", "|", "close"}));
  EXPECT_EQ(names(ViewMenu), (Names{"showHistory"}));
  EXPECT_EQ(names(InfoMenu), (Names{"checkForUpdates", "about"}));
  EXPECT_EQ(names(ToolBar), (Names{"openImage", "saveImage", "|", "Optimieren", "|", "undo", "|", "zoomFit",
                                   "zoom100", "Histogramm", "showOriginal", "|", "select",
                                   "crop"}));
  EXPECT_EQ(names(OptimiseMenu), (Names{"contrastEqualize", "depthCorrection", "autoEqualize", "wallisFilter", "|",
                                        "greyMix", "toneCurve", "filmGrain", "toning", "edgeSharpen", "resize",
                                        "Drehen"}));
  EXPECT_EQ(names(TurnMenu), (Names{"rotateLeft", "rotateRight"}));
  // The tool bar shows "Histogramm" as a menu entry, yet that menu has no items of its own.
  EXPECT_TRUE(Layout(HistogramMenu).empty());
  EXPECT_TRUE(Layout(None).empty());

  // The walk recurses into every submenu; std::function is needed because the lambda calls itself.
  std::set<Command> reached;
  const std::function<void(CommandContainer)> walk = [&](CommandContainer container) {
    for (const LayoutItem& item : Layout(container)) {
      if (item.kind == LayoutItem::Kind::Command) reached.insert(item.command);
      if (item.kind == LayoutItem::Kind::Menu) walk(item.menu);
    }
  };
  walk(MenuBar);
  walk(ToolBar);
  // The set counts each command once, so equal sizes mean every command is reachable from the menu
  // bar or the tool bar.
  EXPECT_EQ(reached.size(), Commands().size());

  // A slot is the triple of container, group and order; emplace reports false when a slot is
  // claimed a second time.
  std::set<std::tuple<CommandContainer, int, int>> slots;
  const auto claim = [&](const CommandPlace& place, std::string_view what) {
    // A place in None claims no slot.
    if (place.in != None) {
      EXPECT_TRUE(slots.emplace(place.in, place.group, place.order).second) << what;
    }
  };
  for (const CommandInfo& info : Commands())
    for (const CommandPlace& place : info.places) claim(place, info.name);
  // Menus claim slots too, so a submenu and a command cannot share one.
  for (const MenuInfo& info : Menus()) claim(info.place, info.title);
}

}  // namespace
}  // namespace mondoray
