// The tone curves as a curve edit's arguments and back.

#include <vector>

#include "shell/edit_values.h"

namespace mondoray {

namespace {

// True only for a list of exactly two points, (0,0) and (255,255); CurveEditOf leaves such a
// colour channel out of the edit, so reading the edit back never defines that channel's list.
bool IsIdentity(const CurvePointList& list) {
  return list.Count() == 2 && list.Data(0).x == 0 && list.Data(0).y == 0 && list.Data(1).x == 255 &&
         list.Data(1).y == 255;
}

// Appends one "x:y" argument per point, in list order, each number spelt by NumberText, e.g. a
// point (128, 140) becomes "128:140".
void AddPoints(const CurvePointList& list, std::vector<std::string>& arguments) {
  for (int i = 0; i < list.Count(); ++i)
    arguments.push_back(NumberText(list.Data(i).x) + ":" + NumberText(list.Data(i).y));
}

// Splits at the first colon: the text before it is x and the text after it is y, so "64:80" gives
// (64, 80).
CurvePoint PointOf(const std::string& text) {
  const size_t colon = text.find(':');
  return {std::stod(text.substr(0, colon)), std::stod(text.substr(colon + 1))};
}

}  // namespace

// Arguments come in a fixed order that ToneCurvesFromEdit reads back: the space name, then
// "linear:min:max" and "mix:amount" only where they differ from a default ToneCurves. Next come
// the all-channel points, unmarked, then "red", "green" or "blue" each followed by its points.
Edit CurveEditOf(const ToneCurves& curves) {
  const ToneCurves fresh;
  Edit edit{"curve", {}, 1};
  edit.arguments.emplace_back(CurveSpaceName(curves.RGBSpace()));
  if (curves.InterpLinear_Min() != fresh.InterpLinear_Min() || curves.InterpLinear_Max() != fresh.InterpLinear_Max())
    edit.arguments.push_back("linear:" + std::to_string(curves.InterpLinear_Min()) + ":" +
                             std::to_string(curves.InterpLinear_Max()));
  if (curves.ColorSpaceMixAmount() != fresh.ColorSpaceMixAmount())
    edit.arguments.push_back("mix:" + std::to_string(curves.ColorSpaceMixAmount()));
  // The all-channel points are always written and carry no marker, so they must follow the
  // optional settings directly.
  AddPoints(curves.AllPoints(), edit.arguments);
  const std::pair<const char*, const CurvePointList*> channels[] = {
      {"red", &curves.RedPoints()}, {"green", &curves.GreenPoints()}, {"blue", &curves.BluePoints()}};
  for (const auto& [name, list] : channels)
    if (!IsIdentity(*list)) {
      edit.arguments.emplace_back(name);
      AddPoints(*list, edit.arguments);
    }
  return edit;
}

// Changes the given curves in place; `space` is used only when the first argument is not a space
// name, and a channel not named in the edit keeps its list.
void ToneCurvesFromEdit(const Edit& edit, CurveSpace space, ToneCurves& curves) {
  size_t i = 0;
  const std::vector<std::string>& a = edit.arguments;
  if (i < a.size())
    if (std::optional<CurveSpace> named = CurveSpaceFromName(a[i])) space = *named, ++i;
  curves.SetRGBSpace(space);
  // The prefix test compares at offset 0 only; 7 is the length of "linear:", so "linear:10:240"
  // gives min 10 and max 240.
  if (i < a.size() && a[i].rfind("linear:", 0) == 0) {
    const size_t colon = a[i].find(':', 7);
    const int min = std::stoi(a[i].substr(7, colon - 7)), max = std::stoi(a[i].substr(colon + 1));
    // Max first when it rises, so that Min is never held below by the old Max.
    curves.SetInterpLinear_Max(max);
    curves.SetInterpLinear_Min(min);
    curves.SetInterpLinear_Max(max);
    ++i;
  }
  // 4 is the length of "mix:".
  if (i < a.size() && a[i].rfind("mix:", 0) == 0) curves.SetColorSpaceMixAmount(std::stoi(a[i++].substr(4)));
  CurvePointList* list = &curves.AllPoints();
  std::vector<CurvePoint> points;
  // The loop runs one step past the end so that the end acts as a last marker. Each marker, or the
  // end, defines the points gathered so far into the current list, which starts as the all-channel
  // list, and then switches to the named channel.
  for (; i <= a.size(); ++i) {
    if (i == a.size() || a[i] == "red" || a[i] == "green" || a[i] == "blue") {
      list->Define(points, false);
      points.clear();
      if (i == a.size()) break;
      list = a[i] == "red" ? &curves.RedPoints() : a[i] == "green" ? &curves.GreenPoints() : &curves.BluePoints();
      continue;
    }
    points.push_back(PointOf(a[i]));
  }
}

}  // namespace mondoray
