#pragma once
// An edit of the picture as a value: its kind and its arguments as text in the units a person
// uses, with one text form ("name" or "name=a,b,c", the plain names of `mondoray-cli apply`),
// parsed and printed here once. The table of kinds (name, 1.0 alias, arguments, ranges, defaults
// and help) lives in the core beside the operations; `apply`'s steps, its --help, the session's
// history and the recipe files all read it. Session::Apply runs an edit.
//
// Text forms that travel between photos of other sizes:
//   crop=L,T,R,B,X1,Y1,X2,Y2  the rectangle as fractions of the picture (L = X1 / width,
//                             R = (X2 + 1) / width, ...) and, for the photo it was made on, its
//                             inclusive pixels; a picture where the fractions give back those
//                             pixels is cropped to them, any other by the fractions.
//   crop                      the selection of a select step or of the window (recorded in the
//                             history in the form above).
//   resample=W,H,FILTER       exact size (-1: proportional to the other side, 0: unchanged)
//   resample=long:N,FILTER    N pixels on the longer side, the other in proportion
//   resample=P%,FILTER        P percent of both sides
//
// Versions: every kind keeps its meaning; a later change of an operation gets version 2 of its
// kind ("name@2=..."), version 1 still renders as before. Only version 1 exists today.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"

namespace mondoray {

// One edit of the picture: its kind (the plain name, as apply spells it: "depth", "contrast",
// "optimise", "curve", "curve-space", "resample", "rotate", "crop", "select", "deselect",
// "pixel-format", "gain-offset", "grey-world", "grey", "mix", "auto-equalize", "sharpen", "wallis",
// "edge-map", "auto") and its arguments as text in the units a person uses, normalised by
// ParseEdit so that PrintEdit(ParseEdit(t)) is canonical (plain names, numbers in their shortest
// exact spelling, defaults filled in).
struct Edit {
  std::string kind;
  std::vector<std::string> arguments;
  int version = 1;
  bool operator==(const Edit&) const = default;
};

// An edit text that cannot be read: the message names the step, the argument and what it
// expects (as apply's messages always did); column is the 0-based offset in the text where the
// fault starts (the name for an unknown step or a wrong count of arguments, else the argument).
class EditError : public Error {
 public:
  EditError(std::string message, size_t column) : Error(std::move(message)), column_(column) {}
  size_t Column() const { return column_; }

 private:
  size_t column_;
};

// One row of the table of kinds.
struct EditKind {
  std::string_view name;       // lower case, words joined by '-', e.g. "gain-offset"
  std::string_view alias;      // the 1.0 spelling, still accepted; empty where only the case differed
  std::string_view arguments;  // e.g. "X1,Y1,X2,Y2"; empty for none
  std::string help;            // the help line of apply --help
  size_t minArgs;
  size_t maxArgs;
};
const std::vector<EditKind>& EditKinds();

// "name" or "name=a,b,c"; names and 1.0 aliases case-insensitive; checks every argument's range
// and throws EditError.
Edit ParseEdit(std::string_view text);
// "name=a,b,c" (or "name") with the plain name.
std::string PrintEdit(const Edit& edit);
// The help lines apply --help shows, one a kind ("  usage  help").
std::string EditHelp();

// The resize dialog's filters in its order (the index is the ResampleFilter), as the dialog
// shows them; resample takes them in any case.
std::vector<std::string> ResizeFilterNames();

}  // namespace mondoray
