#pragma once
// The tone-curve editor control without a window: its layout properties, the geometry of the
// graph in a control of a given size, the mapping between mouse pixels and curve units, the
// hit test and the mouse handling on the model, and what is to be drawn where. The desktop
// widget only paints what this computes and forwards its mouse events.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "curves/tone_curves.h"
#include "engine/pixel_format.h"

namespace mondoray {

enum class PenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class BrushStyle : uint8_t { Solid, Clear };
enum class PointMovement : uint8_t { Free, XOnly, YOnly, Fixed };

// The look of the control. Every setter stores (after its clamp) and tells OnChangedLayout.
class CurveLayout {
 public:
  bool DrawPointOverCurves() const { return drawPointOverCurves_; }
  RgbColour GraphBackColor() const { return graphBackColor_; }
  RgbColour GraphBorderColor() const { return graphBorderColor_; }
  PenStyle GridPenStyle() const { return gridPenStyle_; }
  int GridLineSize() const { return gridLineSize_; }
  void SetGridLineSize(int value);  // <= 0 -> 1, > 10 -> 10
  RgbColour GridColor() const { return gridColor_; }
  PenStyle GridMedianLinePenStyle() const { return gridMedianLinePenStyle_; }
  int GridMedianLineSize() const { return gridMedianLineSize_; }
  void SetGridMedianLineSize(int value);  // <= 0 -> 1, > 10 -> 10
  RgbColour GridMedianLineColor() const { return gridMedianLineColor_; }
  // Indexed by CurveChannel CurveChannel::All, CurveChannel::Red, CurveChannel::Green, CurveChannel::Blue (CurveChannel::Rgb draws as CurveChannel::All).
  RgbColour CurveColor(CurveChannel channel) const;
  void SetCurveColor(CurveChannel channel, RgbColour value);
  RgbColour PointColor(CurveChannel channel) const;
  void SetPointColor(CurveChannel channel, RgbColour value);
  int LineSize() const { return lineSize_; }
  void SetLineSize(int value);  // unchanged value ignored; <= 0 -> 1, > 10 -> 10
  uint8_t LineOpacity() const { return lineOpacity_; }
  void SetLineOpacity(uint8_t value);
  int PointSize() const { return pointSize_; }
  void SetPointSize(int value);  // unchanged value ignored; <= 0 -> 1
  uint8_t PointOpacity() const { return pointOpacity_; }
  BrushStyle PointFillStyle() const { return pointFillStyle_; }
  void SetPointFillStyle(BrushStyle value);  // unchanged value ignored
  // Clamped to 0..100; BorderFixed := TotWidth - round((100 - v) / 100 * TotWidth).
  float BorderPercent() const { return borderPercent_; }
  void SetBorderPercent(float value);
  unsigned BorderFixed() const { return borderFixed_; }
  void SetBorderFixed(unsigned value);  // then recalculated
  bool ShowVerticalCaptions() const { return showVerticalCaptions_; }
  void SetShowVerticalCaptions(bool value);
  bool ShowMedianLine() const { return showMedianLine_; }

  int TotWidth() const { return totWidth_; }
  int TotHeight() const { return totHeight_; }
  int GraphWidth() const { return graphWidth_; }
  int GraphHeight() const { return graphHeight_; }
  // TotWidth = w, TotHeight = h, GraphWidth = w - BorderFixed, GraphHeight = h - BorderFixed,
  // BorderPercent = round(BorderFixed / max(w, 1) * 100).
  void Recalculate(int width, int height);

  std::function<void()> OnChangedLayout;

 private:
  friend class ToneCurveEditor;
  void Changed() {
    if (onChangedOwner_) onChangedOwner_();
    if (OnChangedLayout) OnChangedLayout();
  }
  // The owning editor brings its geometry up to date before the widget hears of the change.
  std::function<void()> onChangedOwner_;
  bool drawPointOverCurves_ = false;
  RgbColour graphBackColor_ = kWhiteColour;
  RgbColour graphBorderColor_ = kBlackColour;
  PenStyle gridPenStyle_ = PenStyle::Dot;
  int gridLineSize_ = 1;
  RgbColour gridColor_ = 8355711;
  PenStyle gridMedianLinePenStyle_ = PenStyle::Dash;
  int gridMedianLineSize_ = 1;
  RgbColour gridMedianLineColor_ = 8355711;
  std::array<RgbColour, 4> curveColors_{0, 255, 32768, 16711680};
  std::array<RgbColour, 4> pointColors_{0, 255, 32768, 16711680};
  int lineSize_ = 1;
  uint8_t lineOpacity_ = 255;
  int pointSize_ = 8;
  uint8_t pointOpacity_ = 255;
  BrushStyle pointFillStyle_ = BrushStyle::Solid;
  float borderPercent_ = 0;
  unsigned borderFixed_ = 50;
  bool showVerticalCaptions_ = true;
  bool showMedianLine_ = true;
  int totWidth_ = 0, totHeight_ = 0, graphWidth_ = 0, graphHeight_ = 0;
};

// Where things lie in a control of the last size given to SetSize, in screen pixels (y grows
// downwards; the graph's y axis grows upwards from its bottom margin).
struct CurveGeometry {
  int width = 0, height = 0;  // the control
  int xgap = 0, ygap = 0;     // left and bottom margin
  int right = 0, top = 0;     // xgap + GraphWidth, ygap + GraphHeight (in the upward y)
  float xratio = 0, yratio = 0;  // pixels per curve unit (single precision)
  // False when the graph is under one pixel in either direction: nothing is drawn then and the
  // mouse is ignored (a zero or negative ratio would map the mouse to infinities).
  bool drawable = false;
  // x of the left edge, the inner vertical grid lines, the right edge. Usually three inner
  // lines, but small graphs or thick grid lines give more or fewer.
  std::vector<int> xaxis;
  std::vector<int> yaxis;  // the same for rows, upward y
};

struct CurveLabel {
  std::string text;
  double x = 0, y = 0;  // screen position of the label's anchor as the drawing rule below says
};

class ToneCurveEditor {
 public:
  enum class Button { Left, Other };
  enum class Cursor { Cross, HandPoint };

  explicit ToneCurveEditor(ToneCurves& curves);
  // The layout calls back into this instance.
  ToneCurveEditor(const ToneCurveEditor&) = delete;
  ToneCurveEditor& operator=(const ToneCurveEditor&) = delete;

  ToneCurves& Curves() { return curves_; }
  CurveLayout& Layout() { return layout_; }
  const CurveLayout& Layout() const { return layout_; }

  // The control's size; recalculates the layout and the geometry.
  void SetSize(int width, int height);
  const CurveGeometry& Geometry() const { return geometry_; }

  // Mouse pixel (screen, y down) to curve units: x = (1 / xratio) (mx - xgap),
  // y = (1 / yratio) (H - my - ygap), in single precision; (0, 0) when not drawable.
  CurvePoint MouseToCurve(double mouseX, double mouseY) const;
  // Curve units to the screen pixel where they are drawn (y down), unrounded. Screen
  // coordinates are pixel indices as an aliased painter addresses them: the graph is drawn
  // upwards and flipped, upward row r becoming screen row H - 1 - r, so y maps to
  // H - 1 - (y yratio + ygap). Antialiased drawing adds 0.5 to reach pixel centres.
  double CurveToScreenX(double x) const;
  double CurveToScreenY(double y) const;

  // The first point of the edited list with |x - point.x| < PointDetectTolerance (and the same
  // for y with CurveOption::AllowGripOnY); -1 when none.
  int HitTest(CurvePoint at) const;

  // The mouse handling of the control. Each returns true when the curve changed and the control
  // must be rendered again (and the preview refreshed); an added or removed point shows on
  // release. MouseMove also tells which cursor to show.
  bool MouseDown(Button button, double mouseX, double mouseY);
  bool MouseMove(double mouseX, double mouseY, Cursor& cursor);
  bool MouseUp();

  // Keyboard editing, so the curve can be shaped without a mouse: choose the previous or next
  // point, move the chosen one by Step curve units within the same bounds as a drag, add a
  // point halfway to its right-hand neighbour on the present curve, or remove it. The chosen
  // point is the list's current one. Returns true when the curve changed.
  enum class Key { PreviousPoint, NextPoint, Left, Right, Up, Down, Add, Remove };
  bool KeyPress(Key key, double step = 1);

  // What to draw. The curve: the 256 table values of the edited list as screen points, already
  // simplified as the antialiased polyline rule says; updates MaxFittingX / MinFittingX.
  std::vector<std::array<double, 2>> CurvePolyline();
  // The points of the edited list on screen (centres), in list order, snapped to whole pixels
  // as their ellipses are: (round(x xratio) + xgap, H - 1 - (round(y yratio) + ygap)).
  std::vector<std::array<double, 2>> PointCentres() const;
  // Grid lines (screen coordinates) and the labels: "0", "64", "128", "192", "255" under the
  // graph (x: the line's x, the label centred on it; y: the top edge of the text) and, with
  // ShowVerticalCaptions, "64" .. "255" left of it (x: the right edge of the text; y: the line's
  // screen y, the label centred on it).
  std::vector<int> GridColumns() const;  // screen x of the vertical grid lines
  std::vector<int> GridRows() const;     // screen y of the horizontal grid lines
  std::vector<CurveLabel> HorizontalLabels() const;
  std::vector<CurveLabel> VerticalLabels() const;

  unsigned PointDetectTolerance = 7;
  int MaxFittingX() const { return maxFittingX_; }
  int MinFittingX() const { return minFittingX_; }
  // May restrict a drag: receives the point as recorded at mouse down and its index.
  std::function<void(CurvePoint current, int index, PointMovement& canMove)> OnMovePoint;
  std::function<void(CurvePoint& moving)> OnMovingPoint;

 private:
  ToneCurves& curves_;
  CurveLayout layout_;
  CurveGeometry geometry_;
  int maxFittingX_ = 255, minFittingX_ = 0;

  void UpdateGeometry();
  // Moves point index towards wanted, clamped between its neighbours and into the graph, with
  // the drag handlers' say. False when the handlers forbid the move.
  bool MovePoint(int index, CurvePoint recorded, CurvePoint wanted);
  // The curve and its points are drawn and edited only when built from points.
  bool ShowsPoints() const { return geometry_.drawable && curves_.Mode() == CurveMode::Build; }
};

}  // namespace mondoray
