#pragma once
// The history panel's words for an edit: "Tiefen Korrektur 40 %", "Gradationskurve, 4 Punkte",
// "Größe 2000 × 1333", "Schwarzweiß-Mischung: Kodak Tri-X 400, Rotfilter, Blau −40". The pattern
// is German with %1, %2, ... for the values; the window translates it under the context "History"
// and fills it in.

#include <string>
#include <string_view>
#include <vector>

#include "shell/edit.h"

namespace mondoray {

struct HistoryWords {
  std::string_view pattern;
  std::vector<std::string> values = {};
  // Words of their own ("Rotfilter", "Blau −40"), each translated and filled in, then joined by
  // ", " into the placeholder after the values'.
  std::vector<HistoryWords> parts = {};
};

HistoryWords HistoryWordsOf(const Edit& edit);
// The pattern with its values in place of %1, %2, ..., and its parts after them.
std::string FillIn(const HistoryWords& words);

}  // namespace mondoray
