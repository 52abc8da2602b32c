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

enum class TCommand {
  OpenImage,       // acOpenImage
  SaveImage,       // acSaveImage
  Close,           // acClose
  AutoFit,         // acAutoFit
  Undo,            // acUndo
  About,           // acAbout
  ZoomFit,         // acZoomFit ("Zoom 100%")
  ShowForUpdates,  // acShowForUpdates
  Resize,          // acResize
  Rotate_L,        // acRotate_L
  Rotate_R,        // acRotate_R
  SelectionRec,    // acSelectionRec
  Crop,            // acCrop
  Contrast,        // acContrast
  Tiefen,          // acTiefen
  AutoEqualize,    // acAutoEqualize
  Sharp,           // acSharp
  WallisFilter,    // acWallisFilter
  RGBKurveShow,    // acRGBKurveShow ("Gradationskurve")
  ShowOriginal,    // acShowOriginal ("Vorher")
};

enum class TEnableRule {
  Always,
  ImageLoaded,
  Crop,  // "Auswahl" checked and an image loaded
};

// Where commands and menus sit: the menu bar, the tool bar, or one of the menus.
enum class TContainer {
  None,
  MenuBar,
  ToolBar,
  FileMenu,       // "&Datei"
  InfoMenu,       // "&Info"
  OptimiseMenu,   // the tool bar's "Optimieren" drop-down
  TurnMenu,       // "Drehen", inside "Optimieren"
  HistogramMenu,  // the tool bar's "Histogramm" drop-down; the window puts the histogram in it
};

// How a tool-bar button shows its command (ignored in menus).
enum class TButtonStyle { TextBesideIcon, IconOnly, TextOnly };

// A place in a container: items sort by group, then order; a separator parts two groups.
struct TPlace {
  TContainer in = TContainer::None;
  int group = 0;
  int order = 0;
  TButtonStyle style = TButtonStyle::TextBesideIcon;
};

struct TCommandInfo {
  TCommand id;
  std::string_view name;     // the action's name, e.g. "acOpenImage"
  std::string_view caption;  // German, like hint and title below; the window translates them
  std::string_view hint;     // tool tip and status tip; the caption where the table gives none
  std::string_view icon;     // the icon's resource path, empty for none
  std::string_view shortcut;  // portable key sequence text, empty for none
  TEnableRule rule;
  bool checkable;
  int tag;                   // tells the rotations apart: 1 left (+90), 2 right (-90)
  std::array<TPlace, 2> places;  // a menu and the tool bar at most; unused ones in None
};

// A menu of the menu bar, a tool-bar drop-down or a sub-menu.
struct TMenuInfo {
  TContainer id;
  std::string_view title;
  std::string_view hint;  // the drop-down's tool tip, empty for none
  std::string_view icon;  // the drop-down's icon's resource path, empty for none
  TPlace place;
};

// One entry of a container, in the order shown.
struct TLayoutItem {
  enum class Kind { Command, Menu, Separator };
  Kind kind;
  TCommand command{};          // for Kind::Command
  TContainer menu{};           // for Kind::Menu
  TButtonStyle style{};        // for commands and menus on the tool bar
  friend bool operator==(const TLayoutItem&, const TLayoutItem&) = default;
};

// What the rules look at.
struct TCommandState {
  bool imageLoaded = false;  // an image is loaded and no command runs
  bool busy = false;         // a command that changes the image runs
  bool selecting = false;    // "Auswahl" is on
  bool autoFit = false;      // the view fits the picture into the window
  bool showingOriginal = false;  // "Vorher": the colour original is shown in place of the picture
};

std::span<const TCommandInfo> Commands();
const TCommandInfo& CommandInfo(TCommand command);
std::span<const TMenuInfo> Menus();
const TMenuInfo& MenuInfo(TContainer menu);
// The commands and menus placed in container, sorted, with separators between their groups.
std::vector<TLayoutItem> Layout(TContainer container);

// While a command runs nothing is enabled, not even the commands that are always enabled: a
// nested command could replace the picture the running one works on, or end the program under it.
bool CommandEnabled(TCommand command, const TCommandState& state);
// For the two-state commands: "Zoom Fit" shows the view's AutoFit, "Auswahl" the selection mode.
bool CommandChecked(TCommand command, const TCommandState& state);

}  // namespace mondoray
