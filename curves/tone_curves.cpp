/*
 * Keeps four point lists (master, red, green, blue) and a pointer to the one being edited, which
 * SetRGBMode chooses. Setters that change a curve's result end in CurveChanged, and view changes
 * end in LayoutChanged. The constructor routes each list's own events into these two notices.
 * Lookup tables are built per list from the shared interpolation range.
 */
#include "curves/tone_curves.h"

#include <algorithm>

namespace mondoray {

ToneCurves::ToneCurves() {
  // Each lambda captures this, and copying is deleted, since a copy would still notify the
  // original object.
  for (CurvePointList* list : {&master_, &red_, &green_, &blue_}) {
    list->OnPointsChanged = [this](CurvePointList&) { CurveChanged(); };
    list->OnCustomPointEvent = [this](CurvePointItem&) { LayoutChanged(); };
  }
  ResetPoints_NoUpdate();
}

void ToneCurves::SetInterpLinear_Min(int value) {
  // The value is clamped to 0..100, then capped at the current maximum: with a maximum of 40, a
  // value of 70 stores 40.
  interpLinearMin_ = std::min(std::clamp(value, 0, 100), interpLinearMax_);
  CurveChanged();
}

void ToneCurves::SetInterpLinear_Max(int value) {
  interpLinearMax_ = std::max(std::clamp(value, 0, 100), interpLinearMin_);
  CurveChanged();
}

void ToneCurves::SetRGBSpace(CurveSpace value) {
  rgbSpace_ = value;
  CurveChanged();
}

void ToneCurves::SetCurveMode(CurveMode value) {
  curveMode_ = value;
  CurveChanged();
}

void ToneCurves::SetRGBMode(CurveChannel value) {
  rgbMode_ = value;
  // All and Rgb both edit the master list and differ only in the drawn view. Only the layout
  // notice fires, because no curve's shape changes.
  switch (value) {
    case CurveChannel::All: channelViewMode_ = CurveView::All; points_ = &master_; break;
    case CurveChannel::Red: channelViewMode_ = CurveView::Red; points_ = &red_; break;
    case CurveChannel::Green: channelViewMode_ = CurveView::Green; points_ = &green_; break;
    case CurveChannel::Blue: channelViewMode_ = CurveView::Blue; points_ = &blue_; break;
    case CurveChannel::Rgb: channelViewMode_ = CurveView::Rgb; points_ = &master_; break;
  }
  LayoutChanged();
  if (OnChangeRGBMode) OnChangeRGBMode(*this);
}

void ToneCurves::ResetPoints_NoUpdate() {
  CurveAlgorithm = "ALG_3200_1";
  rgbMode_ = CurveChannel::All;
  editMode_ = CurveEditMode::None;
  for (CurvePointList* list : {&master_, &red_, &green_, &blue_}) list->Init();
  points_ = &master_;
}

void ToneCurves::ResetPoints() {
  ResetPoints_NoUpdate();
  CurveChanged();
  if (OnChangeRGBMode) OnChangeRGBMode(*this);
}

int ToneCurves::AddPoint(CurvePoint point, bool update) { return points_->AddPoint(point, update); }

void ToneCurves::SetCurrentPoint(CurvePoint point, bool update) {
  // The list is not asked to update; when update is set, the single CurveChanged below does it
  // instead.
  points_->SetPoint(points_->CurrentIdx(), point, false);
  if (update) CurveChanged();
}

void ToneCurves::BuildLUT_Spline(int channel, CurveLut& lut) const {
  // Any channel other than 1, 2 or 3 falls back to the master list.
  const CurvePointList& list = channel == 1 ? red_ : channel == 2 ? green_ : channel == 3 ? blue_ : master_;
  BuildCurveLUT(list, interpLinearMin_, interpLinearMax_, lut);
}

void ToneCurves::BuildLUTs(CurveLut& master, CurveLut& red, CurveLut& green,
                           CurveLut& blue) const {
  BuildLUT_Spline(0, master);
  BuildLUT_Spline(1, red);
  BuildLUT_Spline(2, green);
  BuildLUT_Spline(3, blue);
}

void ToneCurves::SetOnAddPoint(const CurvePointList::PointEvent& event) {
  for (CurvePointList* list : {&master_, &red_, &green_, &blue_}) list->OnAddPoint = event;
}

void ToneCurves::SetOnRemovePoint(const CurvePointList::PointEvent& event) {
  for (CurvePointList* list : {&master_, &red_, &green_, &blue_}) list->OnDeletePoint = event;
}

}  // namespace mondoray
