/*
 * Holds the window's commands and menus as constant tables and answers questions about them
 * without any window. CommandInfo and MenuInfo find an entry by linear search. Layout collects
 * every place in one container, sorts by group and order, and puts a separator between groups.
 * CommandEnabled applies the busy flag and then the command's rule, and CommandChecked maps the
 * three two-state commands to their flags. Every answer is computed from the tables and the state
 * passed in; nothing is stored between calls.
 */
#include "shell/commands.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <tuple>

#include "shell/ui_text.h"

namespace mondoray {

namespace {

using enum TCommand;
using enum TContainer;
using enum TButtonStyle;
// TEnableRule is not opened with using enum, because its Crop would clash with TCommand::Crop. The
// table therefore writes TEnableRule::Crop in full and uses these two short names for the other
// rules.
constexpr TEnableRule Always = TEnableRule::Always;
constexpr TEnableRule ImageLoaded = TEnableRule::ImageLoaded;

// Places: {container, group, order, tool-bar style}. Captions, hints and menu titles are shown
// translated under the context "Commands".
constexpr std::array kCommands = {
    TCommandInfo{OpenImage, "acOpenImage", UI_TEXT("Commands", "Bild öffnen"),
                 UI_TEXT("Commands", "Bild öffnen"), ":/icons/open.svg", "", Always, false, 0,
                 {{{FileMenu, 0, 0}, {ToolBar, 0, 0, TextBesideIcon}}}},
    TCommandInfo{SaveImage, "acSaveImage", UI_TEXT("Commands", "Speichern"),
                 UI_TEXT("Commands", "Speichern"), ":/icons/save.svg", "", ImageLoaded, false, 0,
                 {{{FileMenu, 0, 1}, {ToolBar, 0, 1, TextBesideIcon}}}},
    TCommandInfo{Close, "acClose", UI_TEXT("Commands", "Beenden"),
                 UI_TEXT("Commands", "Beenden"), "", "", Always, false, 0, {{{FileMenu, 1, 0}}}},
    TCommandInfo{AutoFit, "acAutoFit", UI_TEXT("Commands", "Zoom Fit"),
                 UI_TEXT("Commands", "Zoom Fit"), ":/icons/zoom-fit.svg", "", Always, true, 0,
                 {{{ToolBar, 3, 0, TextOnly}}}},
    // Glyph only where the bar would not fit the window's width otherwise; the caption stays the
    // button's tool tip and accessible name.
    TCommandInfo{Undo, "acUndo", UI_TEXT("Commands", "Rückgängig"),
                 UI_TEXT("Commands", "Rückgängig"), ":/icons/undo.svg", "Ctrl+Z", ImageLoaded, false, 0,
                 {{{ToolBar, 2, 0, IconOnly}}}},
    TCommandInfo{About, "acAbout", UI_TEXT("Commands", "Über"),
                 UI_TEXT("Commands", "Über"), "", "", Always, false, 0, {{{InfoMenu, 0, 1}}}},
    TCommandInfo{ZoomFit, "acZoomFit", UI_TEXT("Commands", "Zoom 100%"),
                 UI_TEXT("Commands", "Zoom 100%"), "", "", Always, false, 0, {{{ToolBar, 3, 1, TextOnly}}}},
    TCommandInfo{ShowForUpdates, "acShowForUpdates", UI_TEXT("Commands", "Nach Updates suchen"),
                 UI_TEXT("Commands", "Nach Updates suchen"), "", "", Always, false, 0, {{{InfoMenu, 0, 0}}}},
    TCommandInfo{Resize, "acResize", UI_TEXT("Commands", "Größe ändern"),
                 UI_TEXT("Commands", "Größe ändern"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 1, 2}}}},
    TCommandInfo{Rotate_L, "acRotate_L", UI_TEXT("Commands", "Links drehen"),
                 UI_TEXT("Commands", "Links drehen"), "", "", ImageLoaded, false, 1,
                 {{{TurnMenu, 0, 0}}}},
    TCommandInfo{Rotate_R, "acRotate_R", UI_TEXT("Commands", "Rechts drehen"),
                 UI_TEXT("Commands", "Rechts drehen"), "", "", ImageLoaded, false, 2,
                 {{{TurnMenu, 0, 1}}}},
    TCommandInfo{SelectionRec, "acSelectionRec", UI_TEXT("Commands", "Auswahl"),
                 UI_TEXT("Commands", "Auswahl"), ":/icons/select.svg", "", ImageLoaded, true, 0,
                 {{{ToolBar, 4, 0, IconOnly}}}},
    TCommandInfo{Crop, "acCrop", UI_TEXT("Commands", "Crop"),
                 UI_TEXT("Commands", "Auswahl freistellen"), ":/icons/crop.svg", "", TEnableRule::Crop, false, 0,
                 {{{ToolBar, 4, 1, IconOnly}}}},
    TCommandInfo{Contrast, "acContrast", UI_TEXT("Commands", "Kontrast Korrektur"),
                 UI_TEXT("Commands", "Kontrast Korrektur"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 0, 0}}}},
    TCommandInfo{Tiefen, "acTiefen", UI_TEXT("Commands", "Tiefen Korrektur"),
                 UI_TEXT("Commands", "Tiefen Korrektur"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 0, 1}}}},
    TCommandInfo{AutoEqualize, "acAutoEqualize", UI_TEXT("Commands", "Auto Equalize"),
                 UI_TEXT("Commands", "Auto Equalize"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 0, 2}}}},
    TCommandInfo{Sharp, "acSharp", UI_TEXT("Commands", "Schärfen"),
                 UI_TEXT("Commands", "Schärfen"), "", "", ImageLoaded, false, 0, {{{OptimiseMenu, 1, 1}}}},
    TCommandInfo{WallisFilter, "acWallisFilter", UI_TEXT("Commands", "Wallis Filter"),
                 UI_TEXT("Commands", "Wallis Filter"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 0, 3}}}},
    TCommandInfo{RGBKurveShow, "acRGBKurveShow", UI_TEXT("Commands", "Gradationskurve"),
                 UI_TEXT("Commands", "Gradationskurve"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 1, 0}}}},
    TCommandInfo{ShowOriginal, "acShowOriginal", UI_TEXT("Commands", "Vorher"),
                 UI_TEXT("Commands", "Farbiges Original zeigen"), "", "V", ImageLoaded, true, 0,
                 {{{ToolBar, 3, 3, TextOnly}}}},
};

// Menus sit in containers just as commands do. TurnMenu, at group 1, order 3 of OptimiseMenu,
// follows Resize there, and the two drop-downs sit on the tool bar.
constexpr std::array kMenus = {
    TMenuInfo{FileMenu, UI_TEXT("Commands", "&Datei"), "", "", {MenuBar, 0, 0}},
    TMenuInfo{InfoMenu, UI_TEXT("Commands", "&Info"), "", "", {MenuBar, 0, 1}},
    TMenuInfo{OptimiseMenu, UI_TEXT("Commands", "Optimieren"), "", ":/icons/optimise.svg",
              {ToolBar, 1, 0, TextBesideIcon}},
    TMenuInfo{TurnMenu, UI_TEXT("Commands", "Drehen"), "", "", {OptimiseMenu, 1, 3}},
    TMenuInfo{HistogramMenu, UI_TEXT("Commands", "Histogramm"), UI_TEXT("Commands", "Histogramm"), "",
              {ToolBar, 3, 2, TextOnly}},
};

}  // namespace

// The span views the static table and stays valid for the whole run.
std::span<const TCommandInfo> Commands() { return kCommands; }

// Every TCommand value has a row, so the throw is reached only for a value outside the
// enumeration.
const TCommandInfo& CommandInfo(TCommand command) {
  for (const TCommandInfo& info : kCommands)
    if (info.id == command) return info;
  throw std::out_of_range("unknown command");
}

std::span<const TMenuInfo> Menus() { return kMenus; }

// Only the five menus have rows, so None, MenuBar and ToolBar throw out_of_range.
const TMenuInfo& MenuInfo(TContainer menu) {
  for (const TMenuInfo& info : kMenus)
    if (info.id == menu) return info;
  throw std::out_of_range("unknown menu");
}

// For the tool bar this gives Open, Save, separator, Optimieren, separator, Undo, separator, Zoom
// Fit, Zoom 100%, Histogramm, Vorher, separator, Auswahl, Crop.
std::vector<TLayoutItem> Layout(TContainer container) {
  // Keeps each place beside its finished item so the sort can read the group and order.
  struct Placed {
    TPlace place;
    TLayoutItem item;
  };
  std::vector<Placed> placed;
  // None is excluded explicitly, because a command's unused second place also sits in None; as a
  // result Layout(None) is empty.
  for (const TCommandInfo& info : kCommands)
    for (const TPlace& place : info.places)
      if (place.in == container && container != None)
        placed.push_back({place, {.kind = TLayoutItem::Kind::Command, .command = info.id, .style = place.style}});
  for (const TMenuInfo& info : kMenus)
    if (info.place.in == container && container != None)
      placed.push_back({info.place, {.kind = TLayoutItem::Kind::Menu, .menu = info.id, .style = info.place.style}});
  // Sorts by group, then by order within the group. std::ranges::sort is not stable, so two
  // entries with the same pair have no fixed order between them.
  std::ranges::sort(placed, {}, [](const Placed& p) { return std::tuple(p.place.group, p.place.order); });

  std::vector<TLayoutItem> items;
  for (size_t i = 0; i < placed.size(); ++i) {
    // A separator goes only where the group changes, never before the first item or after the
    // last. Group numbers may skip, so groups 0 and 2 are parted by a single separator.
    if (i > 0 && placed[i].place.group != placed[i - 1].place.group)
      items.push_back({.kind = TLayoutItem::Kind::Separator});
    items.push_back(placed[i].item);
  }
  return items;
}

bool CommandEnabled(TCommand command, const TCommandState& state) {
  if (state.busy) return false;
  // CommandInfo throws out_of_range for an unknown command, so this call does too.
  switch (CommandInfo(command).rule) {
    case TEnableRule::Always:
      return true;
    case TEnableRule::ImageLoaded:
      return state.imageLoaded;
    case TEnableRule::Crop:
      // Crop needs both the selection mode and a loaded image.
      return state.selecting && state.imageLoaded;
  }
  // Reached only for a rule value outside the enumeration.
  return false;
}

// The result does not depend on busy or on the enable rule; every command except the three marked
// checkable in the table reports false.
bool CommandChecked(TCommand command, const TCommandState& state) {
  switch (command) {
    case AutoFit:
      return state.autoFit;
    case SelectionRec:
      return state.selecting;
    case ShowOriginal:
      return state.showingOriginal;
    default:
      return false;
  }
}

}  // namespace mondoray
