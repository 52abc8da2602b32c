#include "shell/commands.h"

#include <array>
#include <stdexcept>

namespace mondoray {

namespace {

using enum TCommand;
constexpr TEnableRule Always = TEnableRule::Always;
constexpr TEnableRule ImageLoaded = TEnableRule::ImageLoaded;

constexpr std::array kCommands = {
    TCommandInfo{OpenImage, "acOpenImage", "Bild öffnen", "Bild öffnen", ":/icons/open.svg", "", Always, false, 0},
    TCommandInfo{SaveImage, "acSaveImage", "Speichern", "Speichern", ":/icons/save.svg", "", ImageLoaded, false, 0},
    TCommandInfo{Close, "acClose", "Beenden", "Beenden", "", "", Always, false, 0},
    TCommandInfo{AutoFit, "acAutoFit", "Zoom Fit", "Zoom Fit", ":/icons/zoom-fit.svg", "", Always, true, 0},
    TCommandInfo{Undo, "acUndo", "Rückgängig", "Rückgängig", ":/icons/undo.svg", "Ctrl+Z", ImageLoaded, false, 0},
    TCommandInfo{About, "acAbout", "Über", "Über", "", "", Always, false, 0},
    TCommandInfo{ZoomFit, "acZoomFit", "Zoom 100%", "Zoom 100%", "", "", Always, false, 0},
    TCommandInfo{ShowForUpdates, "acShowForUpdates", "Nach Updates suchen", "Nach Updates suchen", "", "", Always,
                 false, 0},
    TCommandInfo{Resize, "acResize", "Größe ändern", "Größe ändern", "", "", ImageLoaded, false, 0},
    TCommandInfo{Rotate_L, "acRotate_L", "Links drehen", "Links drehen", "", "", ImageLoaded, false, 1},
    TCommandInfo{Rotate_R, "acRotate_R", "Rechts drehen", "Rechts drehen", "", "", ImageLoaded, false, 2},
    TCommandInfo{SelectionRec, "acSelectionRec", "Auswahl", "Auswahl", ":/icons/select.svg", "", ImageLoaded, true, 0},
    TCommandInfo{Crop, "acCrop", "Crop", "Auswahl freistellen", ":/icons/crop.svg", "", TEnableRule::Crop, false, 0},
    TCommandInfo{Contrast, "acContrast", "Kontrast Korrektur", "Kontrast Korrektur", "", "", ImageLoaded, false, 0},
    TCommandInfo{Tiefen, "acTiefen", "Tiefen Korrektur", "Tiefen Korrektur", "", "", ImageLoaded, false, 0},
    TCommandInfo{AutoEqualize, "acAutoEqualize", "Auto Equalize", "Auto Equalize", "", "", ImageLoaded, false, 0},
    TCommandInfo{Sharp, "acSharp", "Schärfen", "Schärfen", "", "", ImageLoaded, false, 0},
    TCommandInfo{WallisFilter, "acWallisFilter", "Wallis Filter", "Wallis Filter", "", "", ImageLoaded, false, 0},
    TCommandInfo{RGBKurveShow, "acRGBKurveShow", "Gradationskurve", "Gradationskurve", "", "", ImageLoaded, false, 0},
};

}  // namespace

std::span<const TCommandInfo> Commands() { return kCommands; }

const TCommandInfo& CommandInfo(TCommand command) {
  for (const TCommandInfo& info : kCommands)
    if (info.id == command) return info;
  throw std::out_of_range("unknown command");
}

bool CommandEnabled(TCommand command, const TCommandState& state) {
  if (state.busy) return false;
  switch (CommandInfo(command).rule) {
    case TEnableRule::Always:
      return true;
    case TEnableRule::ImageLoaded:
      return state.imageLoaded;
    case TEnableRule::Crop:
      return state.selecting && state.imageLoaded;
  }
  return false;
}

bool CommandChecked(TCommand command, const TCommandState& state) {
  switch (command) {
    case AutoFit:
      return state.autoFit;
    case SelectionRec:
      return state.selecting;
    default:
      return false;
  }
}

}  // namespace mondoray
