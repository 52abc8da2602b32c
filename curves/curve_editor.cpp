#include "curves/curve_editor.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace mondoray {

namespace {

int LimitLineSize(int value) { return std::clamp(value, 1, 10); }

size_t ColorIndex(TRGBCurves_RGBmode channel) { return channel < cmRGB ? channel : cmAll; }

// An axis without its two border entries.
std::vector<int> InnerLines(const std::vector<int>& axis) {
  return axis.size() < 2 ? std::vector<int>{} : std::vector<int>(axis.begin() + 1, axis.end() - 1);
}

// The level written at grid entry k; the last line stands for 255, not 256.
std::string LevelText(size_t k) { return std::to_string(std::min<size_t>(k * 64, 255)); }

}  // namespace

void TRGBCurves_Layout::SetGridLineSize(int value) {
  gridLineSize_ = LimitLineSize(value);
  Changed();
}

void TRGBCurves_Layout::SetGridMedianLineSize(int value) {
  gridMedianLineSize_ = LimitLineSize(value);
  Changed();
}

TColor TRGBCurves_Layout::CurveColor(TRGBCurves_RGBmode channel) const { return curveColors_[ColorIndex(channel)]; }

void TRGBCurves_Layout::SetCurveColor(TRGBCurves_RGBmode channel, TColor value) {
  curveColors_[ColorIndex(channel)] = value;
  Changed();
}

TColor TRGBCurves_Layout::PointColor(TRGBCurves_RGBmode channel) const { return pointColors_[ColorIndex(channel)]; }

void TRGBCurves_Layout::SetPointColor(TRGBCurves_RGBmode channel, TColor value) {
  pointColors_[ColorIndex(channel)] = value;
  Changed();
}

void TRGBCurves_Layout::SetLineSize(int value) {
  if (value == lineSize_) return;
  lineSize_ = LimitLineSize(value);
  Changed();
}

void TRGBCurves_Layout::SetLineOpacity(uint8_t value) {
  lineOpacity_ = value;
  Changed();
}

void TRGBCurves_Layout::SetPointSize(int value) {
  if (value == pointSize_) return;
  pointSize_ = std::max(value, 1);
  Changed();
}

void TRGBCurves_Layout::SetPointFillStyle(TBrushStyle value) {
  if (value == pointFillStyle_) return;
  pointFillStyle_ = value;
  Changed();
}

void TRGBCurves_Layout::SetBorderPercent(float value) {
  // Written so that NaN ends as 0.
  value = value > 0 ? std::min(value, 100.0f) : 0.0f;
  borderPercent_ = value;
  const long long rest = std::lrint((100 - value) / 100 * static_cast<float>(totWidth_));
  // Single precision may round a wide control's width up past itself.
  borderFixed_ = static_cast<unsigned>(totWidth_ - std::clamp<long long>(rest, 0, totWidth_));
  Changed();
}

void TRGBCurves_Layout::SetBorderFixed(unsigned value) {
  borderFixed_ = value;
  Recalculate(totWidth_, totHeight_);
  Changed();
}

void TRGBCurves_Layout::SetShowVerticalCaptions(bool value) {
  showVerticalCaptions_ = value;
  Changed();
}

void TRGBCurves_Layout::Recalculate(int width, int height) {
  // A control has no negative size; it would turn the derived border into a huge unsigned value.
  totWidth_ = std::max(width, 0);
  totHeight_ = std::max(height, 0);
  // A border wider than INT_MAX only makes the graph undrawable, never wraps it to a positive size.
  const auto graph = [this](int total) {
    return static_cast<int>(std::max<long long>(static_cast<long long>(total) - borderFixed_, INT_MIN));
  };
  graphWidth_ = graph(totWidth_);
  graphHeight_ = graph(totHeight_);
  borderPercent_ = std::nearbyint(static_cast<float>(borderFixed_) / static_cast<float>(std::max(totWidth_, 1)) * 100);
}

TRGBCurvesEditor::TRGBCurvesEditor(TRGBCurves& curves) : curves_(curves) {
  layout_.onChangedOwner_ = [this] {
    layout_.Recalculate(layout_.TotWidth(), layout_.TotHeight());
    UpdateGeometry();
  };
}

void TRGBCurvesEditor::SetSize(int width, int height) {
  layout_.Recalculate(width, height);
  UpdateGeometry();
}

void TRGBCurvesEditor::UpdateGeometry() {
  TCurveGeometry g;
  g.width = layout_.TotWidth();
  g.height = layout_.TotHeight();
  const int graphWidth = layout_.GraphWidth(), graphHeight = layout_.GraphHeight();
  g.drawable = graphWidth >= 1 && graphHeight >= 1;
  if (g.drawable) {
    g.xgap = (g.width - graphWidth) / 2;
    g.ygap = (g.height - graphHeight) / 2;
    g.right = g.xgap + graphWidth;
    g.top = g.ygap + graphHeight;
    g.xratio = static_cast<float>(graphWidth) / 255;
    g.yratio = static_cast<float>(graphHeight) / 255;
    // Grid lines fall every 64 curve units, but in whole pixels and clear of the border.
    const int lineSize = layout_.GridLineSize();
    const auto axis = [lineSize](int from, int to, float ratio) {
      int step = static_cast<int>(std::nearbyint(64 * ratio));
      if (step == 0) step = 1;
      std::vector<int> lines{from};
      for (int offset = (lineSize + step - 1) / step * step; from + offset <= to - lineSize; offset += step)
        lines.push_back(from + offset);
      lines.push_back(to);
      return lines;
    };
    g.xaxis = axis(g.xgap, g.right, g.xratio);
    g.yaxis = axis(g.ygap, g.top, g.yratio);
  }
  geometry_ = std::move(g);
}

TRGBCurves_doublePoint TRGBCurvesEditor::MouseToCurve(double mouseX, double mouseY) const {
  const TCurveGeometry& g = geometry_;
  if (!g.drawable) return {};
  const float x = (1 / g.xratio) * static_cast<float>(mouseX - g.xgap);
  const float y = (1 / g.yratio) * static_cast<float>(g.height - mouseY - g.ygap);
  return {x, y};
}

double TRGBCurvesEditor::CurveToScreenX(double x) const {
  return x * static_cast<double>(geometry_.xratio) + geometry_.xgap;
}

double TRGBCurvesEditor::CurveToScreenY(double y) const {
  return geometry_.height - 1 - (y * static_cast<double>(geometry_.yratio) + geometry_.ygap);
}

int TRGBCurvesEditor::HitTest(TRGBCurves_doublePoint at) const {
  const TRGBCurves_PointList& points = curves_.Points();
  const double tolerance = PointDetectTolerance;
  const bool onY = curves_.Options()[Opt_Allow_Grip_OnYCoord];
  for (int i = 0; i < points.Count(); ++i) {
    const TRGBCurves_doublePoint p = points.Data(i);
    if (std::fabs(p.x - at.x) < tolerance && (!onY || std::fabs(p.y - at.y) < tolerance)) return i;
  }
  return -1;
}

bool TRGBCurvesEditor::MouseDown(Button button, double mouseX, double mouseY) {
  if (!geometry_.drawable) return false;
  curves_.SetEditMode(emNil);
  if (curves_.CurveMode() != cmBuildCurves) return false;
  const TRGBCurves_doublePoint at = MouseToCurve(mouseX, mouseY);
  const int hit = HitTest(at);
  if (hit >= 0) curves_.Points().SetCurrentIdx(hit);
  const TRGBCurves_Options& options = curves_.Options();
  if (button == Button::Left) {
    if (hit >= 0) {
      curves_.SetEditMode(emMovePoint);
    } else if (options[Opt_Allow_AddPoints]) {
      curves_.SetEditMode(emAddPoint);
      curves_.AddPoint(at, false);
    }
  } else if (hit >= 0 && options[Opt_Allow_RemovePoints]) {
    curves_.RemovePoint_Current(false);
  }
  return false;
}

bool TRGBCurvesEditor::MouseMove(double mouseX, double mouseY, Cursor& cursor) {
  if (!geometry_.drawable) return false;
  const TRGBCurves_doublePoint at = MouseToCurve(mouseX, mouseY);
  TRGBCurves_PointList& points = curves_.Points();
  // A point just added is not dragged before the button was pressed on it again.
  if (curves_.EditMode() != emMovePoint) {
    const int hit = HitTest(at);
    if (hit >= 0) points.SetCurrentIdx(hit);
    cursor = hit >= 0 ? Cursor::HandPoint : Cursor::Cross;
    return false;
  }
  cursor = Cursor::HandPoint;
  // The snapshot taken at mouse down, not the point's present position.
  return MovePoint(points.CurrentIdx(), points.CurrentPoint(), at);
}

bool TRGBCurvesEditor::MovePoint(int index, TRGBCurves_doublePoint recorded, TRGBCurves_doublePoint wanted) {
  const TRGBCurves_PointList& points = curves_.Points();
  const double lo = index == 0 ? 0 : points.Data(index - 1).x + 1;
  const double hi = index == points.Count() - 1 ? 255 : points.Data(index + 1).x - 1;
  TRGBCurves_CanMoveType canMove = cm_XY;
  if (OnMovePoint) OnMovePoint(recorded, index, canMove);
  if (canMove == cm_CannotMove) return false;
  TRGBCurves_doublePoint moved = recorded;
  if (canMove == cm_XY || canMove == cm_X_only) moved.x = std::min(std::max(wanted.x, lo), hi);
  if (canMove == cm_XY || canMove == cm_Y_only) moved.y = std::clamp(wanted.y, 0.0, 255.0);
  if (OnMovingPoint) OnMovingPoint(moved);
  curves_.SetthePoint(index, moved, false);
  return true;
}

bool TRGBCurvesEditor::KeyPress(Key key, double step) {
  if (!ShowsPoints() || curves_.EditMode() != emNil) return false;
  TRGBCurves_PointList& points = curves_.Points();
  const int last = points.Count() - 1;
  const int index = std::clamp(points.CurrentIdx(), 0, last);
  const TRGBCurves_doublePoint p = points.Data(index);
  switch (key) {
    case Key::PreviousPoint:
    case Key::NextPoint:
      points.SetCurrentIdx(points.CurrentIdx() < 0 ? 0 : std::clamp(index + (key == Key::NextPoint ? 1 : -1), 0, last));
      return false;
    case Key::Left: return MovePoint(index, p, {p.x - step, p.y});
    case Key::Right: return MovePoint(index, p, {p.x + step, p.y});
    case Key::Up: return MovePoint(index, p, {p.x, p.y + step});
    case Key::Down: return MovePoint(index, p, {p.x, p.y - step});
    case Key::Add: {
      if (!curves_.Options()[Opt_Allow_AddPoints]) return false;
      // Halfway to the right-hand neighbour (from the last point, to the left one), on the curve
      // as it is, so adding changes nothing until the point is moved.
      const int other = index == last ? index - 1 : index + 1;
      const double x = std::nearbyint((p.x + points.Data(other).x) / 2);
      if (std::fabs(x - p.x) < 1 || std::fabs(x - points.Data(other).x) < 1) return false;
      TRGBCurves_LUT lut{};
      BuildCurveLUT(points, curves_.InterpLinear_Min(), curves_.InterpLinear_Max(), lut);
      curves_.AddPoint({x, static_cast<double>(lut[static_cast<size_t>(x)])}, false);
      return true;
    }
    case Key::Remove: {
      if (!curves_.Options()[Opt_Allow_RemovePoints] || points.Count() <= 2) return false;
      points.SetCurrentIdx(index);
      curves_.RemovePoint_Current(false);
      return true;
    }
  }
  return false;
}

bool TRGBCurvesEditor::MouseUp() {
  if (!geometry_.drawable) return false;
  curves_.SetEditMode(emNil);
  return true;
}

std::vector<std::array<double, 2>> TRGBCurvesEditor::CurvePolyline() {
  std::vector<std::array<double, 2>> path;
  if (!ShowsPoints()) return path;
  TRGBCurves_LUT lut{};
  BuildCurveLUT(curves_.Points(), curves_.InterpLinear_Min(), curves_.InterpLinear_Max(), lut);
  const auto first255 = std::find(lut.begin(), lut.end(), 255);
  maxFittingX_ = first255 == lut.end() ? 255 : static_cast<int>(first255 - lut.begin());
  const auto last0 = std::find(lut.rbegin(), lut.rend(), 0);
  minFittingX_ = last0 == lut.rend() ? 0 : static_cast<int>(lut.rend() - last0) - 1;

  const auto at = [&](int i) -> std::array<double, 2> { return {CurveToScreenX(i), CurveToScreenY(lut[i])}; };
  const auto slope = [](const std::array<double, 2>& a, const std::array<double, 2>& b) {
    return (b[1] - a[1]) / (b[0] - a[0]);
  };
  // The first two points stay. An interior point goes when the line from the last kept point to it keeps the direction of
  // the last kept segment; the mirroring only flips the sign of both slopes.
  const double tolerance = static_cast<double>(geometry_.width + geometry_.height) / 3500000;
  path = {at(0), at(1)};
  for (int i = 2; i < 255; ++i) {
    const std::array<double, 2> p = at(i);
    const bool onEdge = lut[i] == 0 || lut[i] == 255;
    const size_t n = path.size();
    if (onEdge || std::fabs(slope(path[n - 1], p) - slope(path[n - 2], path[n - 1])) > tolerance) path.push_back(p);
  }
  // The last kept point starts the final straight run (or is that run's only point), so the
  // end point replaces it.
  path.back() = at(255);
  return path;
}

std::vector<std::array<double, 2>> TRGBCurvesEditor::PointCentres() const {
  std::vector<std::array<double, 2>> centres;
  if (!ShowsPoints()) return centres;
  const TRGBCurves_PointList& points = curves_.Points();
  for (int i = 0; i < points.Count(); ++i) {
    const TRGBCurves_doublePoint p = points.Data(i);
    centres.push_back({std::nearbyint(p.x * geometry_.xratio) + geometry_.xgap,
                       geometry_.height - 1 - (std::nearbyint(p.y * geometry_.yratio) + geometry_.ygap)});
  }
  return centres;
}

std::vector<int> TRGBCurvesEditor::GridColumns() const { return InnerLines(geometry_.xaxis); }

std::vector<int> TRGBCurvesEditor::GridRows() const {
  std::vector<int> rows;
  for (int row : InnerLines(geometry_.yaxis)) rows.push_back(geometry_.height - 1 - row);
  return rows;
}

std::vector<TCurveLabel> TRGBCurvesEditor::HorizontalLabels() const {
  std::vector<TCurveLabel> labels;
  const TCurveGeometry& g = geometry_;
  for (size_t k = 0; k < std::min<size_t>(g.xaxis.size(), 5); ++k)
    labels.push_back({LevelText(k), static_cast<double>(g.xaxis[k]), static_cast<double>(g.height - g.ygap)});
  return labels;
}

std::vector<TCurveLabel> TRGBCurvesEditor::VerticalLabels() const {
  std::vector<TCurveLabel> labels;
  if (!layout_.ShowVerticalCaptions()) return labels;
  const TCurveGeometry& g = geometry_;
  const double right = g.xgap - layout_.GridLineSize() - 2;
  for (size_t k = 1; k < std::min<size_t>(g.yaxis.size(), 5); ++k)
    labels.push_back({LevelText(k), right, static_cast<double>(g.height - g.yaxis[k])});
  return labels;
}

}  // namespace mondoray
