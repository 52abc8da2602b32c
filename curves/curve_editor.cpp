/*
 * Lays out and drives an interactive tone-curve editor. CurveLayout holds the control's total
 * size, its fixed or percentage border and the drawing styles, and its setters call Changed(). The
 * editor's constructor hooks that to recalculating the layout and rebuilding the CurveGeometry.
 * ToneCurveEditor uses that geometry to convert between screen pixels and curve units 0..255. It
 * turns mouse and key input into adds, removes and moves on the shared ToneCurves point list, and
 * it derives the polyline, point centres, grid lines and labels used for drawing. The mouse
 * handlers do nothing while the geometry is not drawable.
 */
#include "curves/curve_editor.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace mondoray {

namespace {

// Line widths are kept between 1 and 10 pixels.
int LimitLineSize(int value) { return std::clamp(value, 1, 10); }

// Channels ordered before Rgb have their own colour slot. Rgb and any later channel share the slot
// of All.
size_t ColorIndex(CurveChannel channel) { return EnumIndex(channel < CurveChannel::Rgb ? channel : CurveChannel::All); }

// An axis without its two border entries.
std::vector<int> InnerLines(const std::vector<int>& axis) {
  // Example: {10, 42, 74, 100} gives {42, 74}. Fewer than two entries give nothing.
  return axis.size() < 2 ? std::vector<int>{} : std::vector<int>(axis.begin() + 1, axis.end() - 1);
}

// The level written at grid entry k; the last line stands for 255, not 256.
std::string LevelText(size_t k) { return std::to_string(std::min<size_t>(k * 64, 255)); }

}  // namespace

// There is no equality check here, so Changed runs even when the clamped size is unchanged.
void CurveLayout::SetGridLineSize(int value) {
  gridLineSize_ = LimitLineSize(value);
  Changed();
}

void CurveLayout::SetGridMedianLineSize(int value) {
  gridMedianLineSize_ = LimitLineSize(value);
  Changed();
}

RgbColour CurveLayout::CurveColor(CurveChannel channel) const { return curveColors_[ColorIndex(channel)]; }

void CurveLayout::SetCurveColor(CurveChannel channel, RgbColour value) {
  curveColors_[ColorIndex(channel)] = value;
  Changed();
}

RgbColour CurveLayout::PointColor(CurveChannel channel) const { return pointColors_[ColorIndex(channel)]; }

void CurveLayout::SetPointColor(CurveChannel channel, RgbColour value) {
  pointColors_[ColorIndex(channel)] = value;
  Changed();
}

void CurveLayout::SetLineSize(int value) {
  // The comparison happens before clamping. An out-of-range value therefore still calls Changed,
  // even when clamping returns the current size.
  if (value == lineSize_) return;
  lineSize_ = LimitLineSize(value);
  Changed();
}

void CurveLayout::SetLineOpacity(uint8_t value) {
  lineOpacity_ = value;
  Changed();
}

void CurveLayout::SetPointSize(int value) {
  if (value == pointSize_) return;
  // Point size has only a lower bound of 1.
  pointSize_ = std::max(value, 1);
  Changed();
}

void CurveLayout::SetPointFillStyle(BrushStyle value) {
  if (value == pointFillStyle_) return;
  pointFillStyle_ = value;
  Changed();
}

void CurveLayout::SetBorderPercent(float value) {
  // Written so that NaN ends as 0.
  value = value > 0 ? std::min(value, 100.0f) : 0.0f;
  borderPercent_ = value;
  // rest is the graph's share of the width. Example: totWidth 400 at 10% gives rest 360 and a
  // border of 40.
  const long long rest = std::lrint((100 - value) / 100 * static_cast<float>(totWidth_));
  // Single precision may round a wide control's width up past itself.
  borderFixed_ = static_cast<unsigned>(totWidth_ - std::clamp<long long>(rest, 0, totWidth_));
  Changed();
}

// This recalculates at once, deriving the graph sizes and the whole-number percentage from the new
// border.
void CurveLayout::SetBorderFixed(unsigned value) {
  borderFixed_ = value;
  Recalculate(totWidth_, totHeight_);
  Changed();
}

void CurveLayout::SetShowVerticalCaptions(bool value) {
  showVerticalCaptions_ = value;
  Changed();
}

// The same fixed border is taken from both width and height. The percentage is measured against
// the width, with a width of 0 treated as 1.
void CurveLayout::Recalculate(int width, int height) {
  // A control has no negative size; it would turn the derived border into a huge unsigned value.
  totWidth_ = std::max(width, 0);
  totHeight_ = std::max(height, 0);
  // A border wider than INT_MAX only makes the graph undrawable, never wraps it to a positive size.
  const auto graph = [this](int total) {
    // Example: total 300 with border 40 gives a graph of 260. A border larger than the total gives
    // a negative size, which UpdateGeometry treats as not drawable.
    return static_cast<int>(std::max<long long>(static_cast<long long>(total) - borderFixed_, INT_MIN));
  };
  graphWidth_ = graph(totWidth_);
  graphHeight_ = graph(totHeight_);
  borderPercent_ = std::nearbyint(static_cast<float>(borderFixed_) / static_cast<float>(std::max(totWidth_, 1)) * 100);
}

// Every layout change recalculates at the current total size and rebuilds the geometry. Calls such
// as SetBorderPercent reach Recalculate only this way.
ToneCurveEditor::ToneCurveEditor(ToneCurves& curves) : curves_(curves) {
  layout_.onChangedOwner_ = [this] {
    layout_.Recalculate(layout_.TotWidth(), layout_.TotHeight());
    UpdateGeometry();
  };
}

// This stores the new control size and rebuilds the geometry at once.
void ToneCurveEditor::SetSize(int width, int height) {
  layout_.Recalculate(width, height);
  UpdateGeometry();
}

void ToneCurveEditor::UpdateGeometry() {
  CurveGeometry g;
  g.width = layout_.TotWidth();
  g.height = layout_.TotHeight();
  const int graphWidth = layout_.GraphWidth(), graphHeight = layout_.GraphHeight();
  // A graph under 1 pixel in either direction leaves the rest of g at its defaults, and the mouse
  // handlers then return early.
  g.drawable = graphWidth >= 1 && graphHeight >= 1;
  if (g.drawable) {
    // The border is split evenly between both sides. Example: width 300 and graph 260 give xgap 20
    // and right 280. top is the graph's far edge counted from the bottom, and the screen flip
    // happens in CurveToScreenY.
    g.xgap = (g.width - graphWidth) / 2;
    g.ygap = (g.height - graphHeight) / 2;
    g.right = g.xgap + graphWidth;
    g.top = g.ygap + graphHeight;
    // The 255 curve units span the graph, so these ratios are pixels per curve unit.
    g.xratio = static_cast<float>(graphWidth) / 255;
    g.yratio = static_cast<float>(graphHeight) / 255;
    // Grid lines fall every 64 curve units, but in whole pixels and clear of the border.
    const int lineSize = layout_.GridLineSize();
    const auto axis = [lineSize](int from, int to, float ratio) {
      // Example: a graph of 256 pixels from 20 to 276 gives step 64. With line size 1 the lines
      // fall at {20, 84, 148, 212, 276}, which are the five levels LevelText labels.
      int step = static_cast<int>(std::nearbyint(64 * ratio));
      // In graphs under about 32 pixels the step rounds to 0, which would never advance the loop
      // below.
      if (step == 0) step = 1;
      std::vector<int> lines{from};
      // The first offset is lineSize rounded up to a multiple of step, so no inner line overlaps
      // the starting border line. The loop stops lineSize short of the far edge.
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

CurvePoint ToneCurveEditor::MouseToCurve(double mouseX, double mouseY) const {
  const CurveGeometry& g = geometry_;
  // Without a drawable graph the point is the default CurvePoint.
  if (!g.drawable) return {};
  const float x = (1 / g.xratio) * static_cast<float>(mouseX - g.xgap);
  // y is counted up from the bottom of the control, the inverse of the flip in CurveToScreenY.
  const float y = (1 / g.yratio) * static_cast<float>(g.height - mouseY - g.ygap);
  return {x, y};
}

double ToneCurveEditor::CurveToScreenX(double x) const {
  return x * static_cast<double>(geometry_.xratio) + geometry_.xgap;
}

double ToneCurveEditor::CurveToScreenY(double y) const {
  // Screen y grows downward, so curve y is flipped about height − 1.
  return geometry_.height - 1 - (y * static_cast<double>(geometry_.yratio) + geometry_.ygap);
}

int ToneCurveEditor::HitTest(CurvePoint at) const {
  const CurvePointList& points = curves_.Points();
  // Without AllowGripOnY, an x within tolerance is enough. The first matching point in list order
  // wins.
  const double tolerance = PointDetectTolerance;
  const bool onY = curves_.Options()[EnumIndex(CurveOption::AllowGripOnY)];
  for (int i = 0; i < points.Count(); ++i) {
    const CurvePoint p = points.Data(i);
    if (std::fabs(p.x - at.x) < tolerance && (!onY || std::fabs(p.y - at.y) < tolerance)) return i;
  }
  return -1;
}

bool ToneCurveEditor::MouseDown(Button button, double mouseX, double mouseY) {
  if (!geometry_.drawable) return false;
  // Each press resets the edit mode, and only Build mode accepts edits.
  curves_.SetEditMode(CurveEditMode::None);
  if (curves_.Mode() != CurveMode::Build) return false;
  const CurvePoint at = MouseToCurve(mouseX, mouseY);
  const int hit = HitTest(at);
  // A hit becomes the current point before the button is examined, so a right click removes the
  // point under the cursor.
  if (hit >= 0) curves_.Points().SetCurrentIdx(hit);
  const CurveOptions& options = curves_.Options();
  if (button == Button::Left) {
    if (hit >= 0) {
      curves_.SetEditMode(CurveEditMode::MovePoint);
    } else if (options[EnumIndex(CurveOption::AllowAddPoints)]) {
      curves_.SetEditMode(CurveEditMode::AddPoint);
      // The new point sits at the mouse position. Because the mode is AddPoint and not MovePoint,
      // MouseMove does not drag it.
      curves_.AddPoint(at, false);
    }
  } else if (hit >= 0 && options[EnumIndex(CurveOption::AllowRemovePoints)]) {
    curves_.RemovePoint_Current(false);
  }
  // This always reports false. The changes go straight to curves_.
  return false;
}

bool ToneCurveEditor::MouseMove(double mouseX, double mouseY, Cursor& cursor) {
  if (!geometry_.drawable) return false;
  const CurvePoint at = MouseToCurve(mouseX, mouseY);
  CurvePointList& points = curves_.Points();
  // A point just added is not dragged before the button was pressed on it again.
  if (curves_.EditMode() != CurveEditMode::MovePoint) {
    const int hit = HitTest(at);
    if (hit >= 0) points.SetCurrentIdx(hit);
    // Hovering also makes the point under the cursor the current point.
    cursor = hit >= 0 ? Cursor::HandPoint : Cursor::Cross;
    return false;
  }
  cursor = Cursor::HandPoint;
  // The snapshot taken at mouse down, not the point's present position.
  return MovePoint(points.CurrentIdx(), points.CurrentPoint(), at);
}

bool ToneCurveEditor::MovePoint(int index, CurvePoint recorded, CurvePoint wanted) {
  const CurvePointList& points = curves_.Points();
  // The end points are limited to 0 and 255. Inner points stay at least one unit from their
  // neighbours, so neighbours at 50 and 100 allow x from 51 to 99.
  const double lo = index == 0 ? 0 : points.Data(index - 1).x + 1;
  const double hi = index == points.Count() - 1 ? 255 : points.Data(index + 1).x - 1;
  PointMovement canMove = PointMovement::Free;
  // OnMovePoint can narrow the movement through canMove. Fixed cancels the move and returns false.
  if (OnMovePoint) OnMovePoint(recorded, index, canMove);
  if (canMove == PointMovement::Fixed) return false;
  CurvePoint moved = recorded;
  // Unlike std::clamp, min of max stays defined when lo exceeds hi, which happens for neighbours
  // two units apart. Example: neighbours at 50 and 52 leave lo = hi = 51, and neighbours at 50 and
  // 51 give lo 51 and hi 50, where hi wins.
  if (canMove == PointMovement::Free || canMove == PointMovement::XOnly) moved.x = std::min(std::max(wanted.x, lo), hi);
  if (canMove == PointMovement::Free || canMove == PointMovement::YOnly) moved.y = std::clamp(wanted.y, 0.0, 255.0);
  // OnMovingPoint receives the final position before it is stored.
  if (OnMovingPoint) OnMovingPoint(moved);
  curves_.SetthePoint(index, moved, false);
  return true;
}

bool ToneCurveEditor::KeyPress(Key key, double step) {
  // Keys act only while no mouse edit is in progress.
  if (!ShowsPoints() || curves_.EditMode() != CurveEditMode::None) return false;
  CurvePointList& points = curves_.Points();
  const int last = points.Count() - 1;
  // A current index of −1 maps to the first point.
  const int index = std::clamp(points.CurrentIdx(), 0, last);
  const CurvePoint p = points.Data(index);
  switch (key) {
    case Key::PreviousPoint:
    case Key::NextPoint:
      // Without a current point, either key selects the first point. Otherwise the selection steps
      // one point and stops at the ends.
      points.SetCurrentIdx(points.CurrentIdx() < 0 ? 0 : std::clamp(index + (key == Key::NextPoint ? 1 : -1), 0, last));
      return false;
    // Arrow keys go through MovePoint, so the neighbour limits and OnMovePoint apply. Up raises y.
    case Key::Left: return MovePoint(index, p, {p.x - step, p.y});
    case Key::Right: return MovePoint(index, p, {p.x + step, p.y});
    case Key::Up: return MovePoint(index, p, {p.x, p.y + step});
    case Key::Down: return MovePoint(index, p, {p.x, p.y - step});
    case Key::Add: {
      if (!curves_.Options()[EnumIndex(CurveOption::AllowAddPoints)]) return false;
      // Halfway to the right-hand neighbour (from the last point, to the left one), on the curve
      // as it is, so adding changes nothing until the point is moved.
      const int other = index == last ? index - 1 : index + 1;
      // Example: points at 64 and 128 give x 96, with y read from the current curve at 96.
      const double x = std::nearbyint((p.x + points.Data(other).x) / 2);
      // Neighbours less than two units apart leave no whole level between them, so nothing is
      // added.
      if (std::fabs(x - p.x) < 1 || std::fabs(x - points.Data(other).x) < 1) return false;
      CurveLut lut{};
      BuildCurveLUT(points, curves_.InterpLinear_Min(), curves_.InterpLinear_Max(), lut);
      curves_.AddPoint({x, static_cast<double>(lut[static_cast<size_t>(x)])}, false);
      return true;
    }
    case Key::Remove: {
      // At least two points always remain.
      if (!curves_.Options()[EnumIndex(CurveOption::AllowRemovePoints)] || points.Count() <= 2) return false;
      points.SetCurrentIdx(index);
      curves_.RemovePoint_Current(false);
      return true;
    }
  }
  return false;
}

bool ToneCurveEditor::MouseUp() {
  if (!geometry_.drawable) return false;
  // Releasing the button ends any drag or add, and the call reports true whenever the graph is
  // drawable.
  curves_.SetEditMode(CurveEditMode::None);
  return true;
}

std::vector<std::array<double, 2>> ToneCurveEditor::CurvePolyline() {
  std::vector<std::array<double, 2>> path;
  if (!ShowsPoints()) return path;
  CurveLut lut{};
  BuildCurveLUT(curves_.Points(), curves_.InterpLinear_Min(), curves_.InterpLinear_Max(), lut);
  // As a side effect of drawing, maxFittingX_ becomes the first level mapped to 255 and
  // minFittingX_ the last level mapped to 0. Example: a last 0 at index 30 gives rend − last0 =
  // 31, and so 30.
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
    // Points at 0 or 255 are always kept, so clipped stretches keep their corners.
    const bool onEdge = lut[i] == 0 || lut[i] == 255;
    const size_t n = path.size();
    if (onEdge || std::fabs(slope(path[n - 1], p) - slope(path[n - 2], path[n - 1])) > tolerance) path.push_back(p);
  }
  // The last kept point starts the final straight run (or is that run's only point), so the
  // end point replaces it.
  path.back() = at(255);
  return path;
}

std::vector<std::array<double, 2>> ToneCurveEditor::PointCentres() const {
  std::vector<std::array<double, 2>> centres;
  if (!ShowsPoints()) return centres;
  const CurvePointList& points = curves_.Points();
  for (int i = 0; i < points.Count(); ++i) {
    const CurvePoint p = points.Data(i);
    // Curve coordinates are rounded to whole pixels before the gaps are added, and y is flipped as
    // in CurveToScreenY.
    centres.push_back({std::nearbyint(p.x * geometry_.xratio) + geometry_.xgap,
                       geometry_.height - 1 - (std::nearbyint(p.y * geometry_.yratio) + geometry_.ygap)});
  }
  return centres;
}

std::vector<int> ToneCurveEditor::GridColumns() const { return InnerLines(geometry_.xaxis); }

std::vector<int> ToneCurveEditor::GridRows() const {
  std::vector<int> rows;
  // The rows are flipped to screen y, counted from the top.
  for (int row : InnerLines(geometry_.yaxis)) rows.push_back(geometry_.height - 1 - row);
  return rows;
}

std::vector<CurveLabel> ToneCurveEditor::HorizontalLabels() const {
  std::vector<CurveLabel> labels;
  const CurveGeometry& g = geometry_;
  // There are at most five labels, reading 0, 64, 128, 192 and 255 at the grid columns, just below
  // the graph's bottom edge.
  for (size_t k = 0; k < std::min<size_t>(g.xaxis.size(), 5); ++k)
    labels.push_back({LevelText(k), static_cast<double>(g.xaxis[k]), static_cast<double>(g.height - g.ygap)});
  return labels;
}

std::vector<CurveLabel> ToneCurveEditor::VerticalLabels() const {
  std::vector<CurveLabel> labels;
  if (!layout_.ShowVerticalCaptions()) return labels;
  const CurveGeometry& g = geometry_;
  // The labels end left of the graph, clear of the grid line width by two pixels. k starts at 1,
  // which leaves out the bottom level 0.
  const double right = g.xgap - layout_.GridLineSize() - 2;
  for (size_t k = 1; k < std::min<size_t>(g.yaxis.size(), 5); ++k)
    labels.push_back({LevelText(k), right, static_cast<double>(g.height - g.yaxis[k])});
  return labels;
}

}  // namespace mondoray
