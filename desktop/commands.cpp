/*
 * Holds the command and menu tables as constant arrays and answers lookups, layouts and enable and
 * check queries from them. Lookups scan the arrays linearly and throw std::out_of_range for an id
 * with no entry. Layout gathers every command place and menu place that names a container, sorts
 * them by group and order, and inserts separators where the group changes. CommandEnabled reads
 * each command's EnableRule against a CommandState, while CommandChecked switches on the command
 * itself.
 */
#include "desktop/commands.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <tuple>

#include "shell/ui_text.h"

namespace mondoray {

namespace {

using enum Command;
using enum CommandContainer;
using enum ButtonStyle;
// EnableRule is not brought in with using enum, because its Crop would clash with Command::Crop.
// Only the two names used unqualified get aliases; the rest are written EnableRule::…
constexpr EnableRule Always = EnableRule::Always;
constexpr EnableRule ImageLoaded = EnableRule::ImageLoaded;

// Places: {container, group, order, tool-bar style}. Captions, hints and menu titles are shown
// translated under the context "Commands".
constexpr std::array kCommands = {
    CommandInfo{OpenImage, "openImage", UI_TEXT("Commands", "Bild öffnen"),
                 UI_TEXT("Commands", "Bild öffnen"), ":/icons/open.svg", "", Always, false, 0,
                 {{{FileMenu, 0, 0}, {ToolBar, 0, 0, TextBesideIcon}}}},
    CommandInfo{SaveImage, "saveImage", UI_TEXT("Commands", "Speichern"),
                 UI_TEXT("Commands", "Speichern"), ":/icons/save.svg", "", ImageLoaded, false, 0,
                 {{{FileMenu, 0, 1}, {ToolBar, 0, 1, TextBesideIcon}}}},
    CommandInfo{Close, "close", UI_TEXT("Commands", "Beenden"),
                 UI_TEXT("Commands", "Beenden"), "", "", Always, false, 0, {{{FileMenu, 2, 0}}}},
    CommandInfo{ZoomFit, "zoomFit", UI_TEXT("Commands", "Zoom Fit"),
                 UI_TEXT("Commands", "Zoom Fit"), ":/icons/zoom-fit.svg", "", Always, true, 0,
                 {{{ToolBar, 3, 0, TextOnly}}}},
    // Glyph only where the bar would not fit the window's width otherwise; the caption stays the
    // button's tool tip and accessible name.
    CommandInfo{Undo, "undo", UI_TEXT("Commands", "Rückgängig"),
                 UI_TEXT("Commands", "Rückgängig"), ":/icons/undo.svg", "Ctrl+Z", ImageLoaded, false, 0,
                 {{{ToolBar, 2, 0, IconOnly}}}},
    CommandInfo{About, "about", UI_TEXT("Commands", "Über"),
                 UI_TEXT("Commands", "Über"), "", "", Always, false, 0, {{{InfoMenu, 0, 1}}}},
    CommandInfo{Zoom100, "zoom100", UI_TEXT("Commands", "Zoom 100%"),
                 UI_TEXT("Commands", "Zoom 100%"), "", "", Always, false, 0, {{{ToolBar, 3, 1, TextOnly}}}},
    CommandInfo{CheckForUpdates, "checkForUpdates", UI_TEXT("Commands", "Nach Updates suchen"),
                 UI_TEXT("Commands", "Nach Updates suchen"), "", "", Always, false, 0, {{{InfoMenu, 0, 0}}}},
    CommandInfo{Resize, "resize", UI_TEXT("Commands", "Größe ändern"),
                 UI_TEXT("Commands", "Größe ändern"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 1, 5}}}},
    CommandInfo{RotateLeft, "rotateLeft", UI_TEXT("Commands", "Links drehen"),
                 UI_TEXT("Commands", "Links drehen"), "", "", ImageLoaded, false, 1,
                 {{{TurnMenu, 0, 0}}}},
    CommandInfo{RotateRight, "rotateRight", UI_TEXT("Commands", "Rechts drehen"),
                 UI_TEXT("Commands", "Rechts drehen"), "", "", ImageLoaded, false, 2,
                 {{{TurnMenu, 0, 1}}}},
    CommandInfo{Select, "select", UI_TEXT("Commands", "Auswahl"),
                 UI_TEXT("Commands", "Auswahl"), ":/icons/select.svg", "", ImageLoaded, true, 0,
                 {{{ToolBar, 4, 0, IconOnly}}}},
    CommandInfo{Crop, "crop", UI_TEXT("Commands", "Crop"),
                 UI_TEXT("Commands", "Auswahl freistellen"), ":/icons/crop.svg", "", EnableRule::Crop, false, 0,
                 {{{ToolBar, 4, 1, IconOnly}}}},
    CommandInfo{ContrastEqualize, "contrastEqualize", UI_TEXT("Commands", "Kontrast Korrektur"),
                 UI_TEXT("Commands", "Kontrast Korrektur"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 0, 0}}}},
    CommandInfo{DepthCorrection, "depthCorrection", UI_TEXT("Commands", "Tiefen Korrektur"),
                 UI_TEXT("Commands", "Tiefen Korrektur"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 0, 1}}}},
    CommandInfo{AutoEqualize, "autoEqualize", UI_TEXT("Commands", "Auto Equalize"),
                 UI_TEXT("Commands", "Auto Equalize"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 0, 2}}}},
    CommandInfo{EdgeSharpen, "edgeSharpen", UI_TEXT("Commands", "Schärfen"),
                 UI_TEXT("Commands", "Schärfen"), "", "", ImageLoaded, false, 0, {{{OptimiseMenu, 1, 4}}}},
    CommandInfo{WallisFilter, "wallisFilter", UI_TEXT("Commands", "Wallis Filter"),
                 UI_TEXT("Commands", "Wallis Filter"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 0, 3}}}},
    CommandInfo{ToneCurve, "toneCurve", UI_TEXT("Commands", "Gradationskurve"),
                 UI_TEXT("Commands", "Gradationskurve"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 1, 1}}}},
    CommandInfo{ShowOriginal, "showOriginal", UI_TEXT("Commands", "Vorher"),
                 UI_TEXT("Commands", "Farbiges Original zeigen"), "", "V", ImageLoaded, true, 0,
                 {{{ToolBar, 3, 3, TextOnly}}}},
    // The photo's edits since it was opened, kept in a file to be replayed on other photos.
    CommandInfo{SaveRecipe, "saveRecipe", UI_TEXT("Commands", "Rezept speichern…"),
                 UI_TEXT("Commands", "Die Bearbeitung dieses Bildes als Rezept speichern"), "", "", ImageLoaded, false,
                 0, {{{FileMenu, 1, 0}}}},
    CommandInfo{ApplyRecipe, "applyRecipe", UI_TEXT("Commands", "Rezept anwenden…"),
                 UI_TEXT("Commands", "Die Schritte eines Rezepts auf dieses Bild anwenden"), "", "", ImageLoaded,
                 false, 0, {{{FileMenu, 1, 1}}}},
    CommandInfo{ShowHistory, "showHistory", UI_TEXT("Commands", "Verlauf"),
                 UI_TEXT("Commands", "Die Bearbeitungsschritte dieses Bildes zeigen"), "", "", Always, true, 0,
                 {{{ViewMenu, 0, 0}}}},
    // Before the tone curve, as the mix comes before it in the picture's making.
    CommandInfo{GreyMix, "greyMix", UI_TEXT("Commands", "Schwarzweiß-Mischung…"),
                 UI_TEXT("Commands", "Wählen, wie die Farben zu Grautönen werden"), "", "M", EnableRule::ColourStage,
                 false, 0, {{{OptimiseMenu, 1, 0}}}},
    // The finish of a print after the grey tones are made, in its order: the grain, then the toning.
    CommandInfo{FilmGrain, "filmGrain", UI_TEXT("Commands", "Filmkorn…"),
                 UI_TEXT("Commands", "Dem Bild Filmkorn geben"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 1, 2}}}},
    CommandInfo{Toning, "toning", UI_TEXT("Commands", "Tonung…"),
                 UI_TEXT("Commands", "Das Bild tonen, etwa in Sepia oder Selen"), "", "", ImageLoaded, false, 0,
                 {{{OptimiseMenu, 1, 3}}}},
};

// A menu's place can lie inside another menu: TurnMenu sits in OptimiseMenu at group 1, order 6,
// so Layout lists it after Resize (1, 5). Containers with no entry here, such as MenuBar or
// ToolBar, make MenuInfoOf throw.
constexpr std::array kMenus = {
    MenuInfo{FileMenu, UI_TEXT("Commands", "&Datei"), "", "", {MenuBar, 0, 0}},
    MenuInfo{ViewMenu, UI_TEXT("Commands", "&Ansicht"), "", "", {MenuBar, 0, 1}},
    MenuInfo{InfoMenu, UI_TEXT("Commands", "&Info"), "", "", {MenuBar, 0, 2}},
    MenuInfo{OptimiseMenu, UI_TEXT("Commands", "Optimieren"), "", ":/icons/optimise.svg",
              {ToolBar, 1, 0, TextBesideIcon}},
    MenuInfo{TurnMenu, UI_TEXT("Commands", "Drehen"), "", "", {OptimiseMenu, 1, 6}},
    MenuInfo{HistogramMenu, UI_TEXT("Commands", "Histogramm"), UI_TEXT("Commands", "Histogramm"), "",
              {ToolBar, 3, 2, TextOnly}},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run of the program.
std::span<const CommandInfo> Commands() { return kCommands; }

// Linear search over the table; a Command with no entry throws std::out_of_range rather than
// returning a default.
const CommandInfo& CommandInfoOf(Command command) {
  for (const CommandInfo& info : kCommands)
    if (info.id == command) return info;
  throw std::out_of_range("unknown command");
}

std::span<const MenuInfo> Menus() { return kMenus; }

const MenuInfo& MenuInfoOf(CommandContainer menu) {
  for (const MenuInfo& info : kMenus)
    if (info.id == menu) return info;
  throw std::out_of_range("unknown menu");
}

// Worked case for ToolBar: group 0 holds OpenImage and SaveImage, group 1 the Optimieren
// drop-down, group 2 Undo, group 3 ZoomFit, Zoom100, the Histogramm drop-down and ShowOriginal,
// and group 4 Select and Crop. That gives ten entries and four separators, 14 items in all.
std::vector<LayoutItem> Layout(CommandContainer container) {
  // Keeps each place next to its item so the sort can read group and order, which LayoutItem does
  // not carry.
  struct Placed {
    CommandPlace place;
    LayoutItem item;
  };
  std::vector<Placed> placed;
  // A command lists up to two places, and an unused second slot is a default CommandPlace in None.
  // Rejecting None keeps Layout(None) empty; without that check, nearly every command would appear
  // through its unused slot.
  for (const CommandInfo& info : kCommands)
    for (const CommandPlace& place : info.places)
      if (place.in == container && container != None)
        placed.push_back({place, {.kind = LayoutItem::Kind::Command, .command = info.id, .style = place.style}});
  for (const MenuInfo& info : kMenus)
    if (info.place.in == container && container != None)
      placed.push_back({info.place, {.kind = LayoutItem::Kind::Menu, .menu = info.id, .style = info.place.style}});
  // Sorts by (group, order) only, since the container is already fixed. std::ranges::sort gives
  // entries sharing both keys no guaranteed relative order.
  std::ranges::sort(placed, {}, [](const Placed& p) { return std::tuple(p.place.group, p.place.order); });

  std::vector<LayoutItem> items;
  for (size_t i = 0; i < placed.size(); ++i) {
    // A separator goes only between two groups, never first or last. For OptimiseMenu this yields
    // its four group-0 commands, one separator, then seven group-1 entries from GreyMix to the
    // TurnMenu sub-menu. A container with nothing placed yields an empty vector.
    if (i > 0 && placed[i].place.group != placed[i - 1].place.group)
      items.push_back({.kind = LayoutItem::Kind::Separator});
    items.push_back(placed[i].item);
  }
  return items;
}

bool CommandEnabled(Command command, const CommandState& state) {
  if (state.busy) return false;
  // CommandInfoOf throws for a command missing from the table, so an unknown command raises an
  // error rather than reading as disabled.
  switch (CommandInfoOf(command).rule) {
    case EnableRule::Always:
      return true;
    case EnableRule::ImageLoaded:
      return state.imageLoaded;
    case EnableRule::Crop:
      // Crop needs both the selection mode and a loaded image; selecting alone is not enough.
      return state.selecting && state.imageLoaded;
    case EnableRule::ColourStage:
      // Needs an image and a kept colour stage: imageLoaded true with colourStageKept false yields
      // false.
      return state.imageLoaded && state.colourStageKept;
  }
  // Reached only for a rule value outside the four enumerators.
  return false;
}

bool CommandChecked(Command command, const CommandState& state) {
  // These are the four entries marked checkable in the table, each read straight from
  // CommandState; every other command reports false.
  switch (command) {
    case ZoomFit:
      return state.autoFit;
    case Select:
      return state.selecting;
    case ShowOriginal:
      return state.showingOriginal;
    case ShowHistory:
      return state.historyShown;
    default:
      return false;
  }
}

}  // namespace mondoray
