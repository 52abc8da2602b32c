#pragma once
// The main window's command table: caption, hint, icon, shortcut and the rule that enables each
// command, declared once. The window builds its actions, menus and tool bar from it and asks
// CommandEnabled / CommandChecked after every change of state, so the rules are testable here
// without a window.

#include <span>
#include <string_view>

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
};

enum class TEnableRule {
  Always,
  ImageLoaded,
  Crop,  // "Auswahl" checked and an image loaded
};

struct TCommandInfo {
  TCommand id;
  std::string_view name;     // the action's name, e.g. "acOpenImage"
  std::string_view caption;
  std::string_view hint;     // tool tip and status tip; the caption where the table gives none
  std::string_view icon;     // the icon's resource path, empty for none
  std::string_view shortcut;  // portable key sequence text, empty for none
  TEnableRule rule;
  bool checkable;
  int tag;                   // tells the rotations apart: 1 left (+90), 2 right (-90)
};

// What the rules look at.
struct TCommandState {
  bool imageLoaded = false;  // an image is loaded and no command runs
  bool busy = false;         // a command that changes the image runs
  bool selecting = false;    // "Auswahl" is on
  bool autoFit = false;      // the view fits the picture into the window
};

std::span<const TCommandInfo> Commands();
const TCommandInfo& CommandInfo(TCommand command);

// While a command runs nothing is enabled, not even the commands that are always enabled: a
// nested command could replace the picture the running one works on, or end the program under it.
bool CommandEnabled(TCommand command, const TCommandState& state);
// For the two-state commands: "Zoom Fit" shows the view's AutoFit, "Auswahl" the selection mode.
bool CommandChecked(TCommand command, const TCommandState& state);

}  // namespace mondoray
