#pragma once
// The main window's command table: caption, hint, icon, shortcut, the rule that enables each
// command and its places in the menus and on the tool bar, declared once. The window builds its
// actions, menus, drop-downs and tool bar from it (Layout) and asks CommandEnabled /
// CommandChecked after every change of state, so order and rules are testable here without a
// window. The window adds only the handlers, one per command.

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace mondoray {

enum class Command {
  OpenImage,
  SaveImage,
  Close,
  ZoomFit,
  Undo,
  About,
  Zoom100,
  CheckForUpdates,
  Resize,
  RotateLeft,
  RotateRight,
  Select,
  Crop,
  ContrastEqualize,
  DepthCorrection,
  AutoEqualize,
  EdgeSharpen,
  WallisFilter,
  ToneCurve,
  ShowOriginal,
  SaveRecipe,
  ApplyRecipe,
  ShowHistory,
  GreyMix,
  FilmGrain,
  Toning,
};

enum class EnableRule {
  Always,
  ImageLoaded,
  Crop,  // "Auswahl" checked and an image loaded
  ColourStage,  // an image loaded whose colour stage is kept, for a new black-and-white mix
};

// Where commands and menus sit: the menu bar, the tool bar, or one of the menus.
enum class CommandContainer {
  None,
  MenuBar,
  ToolBar,
  FileMenu,       // "&Datei"
  ViewMenu,       // "&Ansicht"
  InfoMenu,       // "&Info"
  OptimiseMenu,   // the tool bar's "Optimieren" drop-down
  TurnMenu,       // "Drehen", inside "Optimieren"
  HistogramMenu,  // the tool bar's "Histogramm" drop-down; the window puts the histogram in it
};

// How a tool-bar button shows its command (ignored in menus).
enum class ButtonStyle { TextBesideIcon, IconOnly, TextOnly };

// A place in a container: items sort by group, then order; a separator parts two groups.
struct CommandPlace {
  CommandContainer in = CommandContainer::None;
  int group = 0;
  int order = 0;
  ButtonStyle style = ButtonStyle::TextBesideIcon;
};

struct CommandInfo {
  Command id;
  std::string_view name;     // the action's name, e.g. "openImage"
  std::string_view caption;  // German, like hint and title below; the window translates them
  std::string_view hint;     // tool tip and status tip; the caption where the table gives none
  std::string_view icon;     // the icon's resource path, empty for none
  std::string_view shortcut;  // portable key sequence text, empty for none
  EnableRule rule;
  bool checkable;
  int tag;                   // tells the rotations apart: 1 left (+90), 2 right (-90)
  std::array<CommandPlace, 2> places;  // a menu and the tool bar at most; unused ones in None
};

// A menu of the menu bar, a tool-bar drop-down or a sub-menu.
struct MenuInfo {
  CommandContainer id;
  std::string_view title;
  std::string_view hint;  // the drop-down's tool tip, empty for none
  std::string_view icon;  // the drop-down's icon's resource path, empty for none
  CommandPlace place;
};

// One entry of a container, in the order shown.
struct LayoutItem {
  enum class Kind { Command, Menu, Separator };
  Kind kind;
  Command command{};          // for Kind::Command
  CommandContainer menu{};           // for Kind::Menu
  ButtonStyle style{};        // for commands and menus on the tool bar
  friend bool operator==(const LayoutItem&, const LayoutItem&) = default;
};

// What the rules look at.
struct CommandState {
  bool imageLoaded = false;  // an image is loaded and no command runs
  bool busy = false;         // a command that changes the image runs
  bool selecting = false;    // "Auswahl" is on
  bool autoFit = false;      // the view fits the picture into the window
  bool showingOriginal = false;  // "Vorher": the colour original is shown in place of the picture
  bool historyShown = false;     // the "Verlauf" panel is shown
  bool colourStageKept = false;  // the picture's colour stage is kept (Session::HasColourStage)
};

std::span<const CommandInfo> Commands();
const CommandInfo& CommandInfoOf(Command command);
std::span<const MenuInfo> Menus();
const MenuInfo& MenuInfoOf(CommandContainer menu);
// The commands and menus placed in container, sorted, with separators between their groups.
std::vector<LayoutItem> Layout(CommandContainer container);

// While a command runs nothing is enabled, not even the commands that are always enabled: a
// nested command could replace the picture the running one works on, or end the program under it.
bool CommandEnabled(Command command, const CommandState& state);
// For the two-state commands: "Zoom Fit" shows the view's AutoFit, "Auswahl" the selection mode,
// "Vorher" the original, "Verlauf" the history panel.
bool CommandChecked(Command command, const CommandState& state);

}  // namespace mondoray
