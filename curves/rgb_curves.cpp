/*
 * Four point lists, master and one per channel, forward their change events to the owner's
 * OnCurveChanged (shape) or OnLayoutChanged (point look); the RGB mode picks which list the
 * editing calls act on, and LUT building reads all four with the shared blend percentages.
 */
#include "curves/rgb_curves.h"

#include <algorithm>

namespace mondoray {

TRGBCurves::TRGBCurves() {
  for (TRGBCurves_PointList* list : {&master_, &red_, &green_, &blue_}) {
    // The handlers hold this pointer, so the object must stay where it was built; copying is
    // deleted.
    list->OnPointsChanged = [this](TRGBCurves_PointList&) { CurveChanged(); };
    list->OnCustomPointEvent = [this](TRGBCurves_PointItem&) { LayoutChanged(); };
  }
  // Init defines every list with update false, so building fires none of the handlers just set.
  ResetPoints_NoUpdate();
}

void TRGBCurves::SetInterpLinear_Min(int value) {
  // Example: with Max 60, asking Min 80 gives 60; likewise SetInterpLinear_Max(10) with Min 15
  // gives 15.
  interpLinearMin_ = std::min(std::clamp(value, 0, 100), interpLinearMax_);
  CurveChanged();
}

void TRGBCurves::SetInterpLinear_Max(int value) {
  interpLinearMax_ = std::max(std::clamp(value, 0, 100), interpLinearMin_);
  CurveChanged();
}

void TRGBCurves::SetRGBSpace(TRGBCurves_RGBSpace value) {
  rgbSpace_ = value;
  CurveChanged();
}

void TRGBCurves::SetCurveMode(TRGBCurves_mode value) {
  curveMode_ = value;
  CurveChanged();
}

void TRGBCurves::SetRGBMode(TRGBCurves_RGBmode value) {
  rgbMode_ = value;
  switch (value) {
    case cmAll: channelViewMode_ = fvmAll; points_ = &master_; break;
    case cmRed: channelViewMode_ = fvmRed; points_ = &red_; break;
    case cmGreen: channelViewMode_ = fvmGreen; points_ = &green_; break;
    case cmBlue: channelViewMode_ = fvmBlue; points_ = &blue_; break;
    // cmRGB edits the master list like cmAll and differs only in the view mode.
    case cmRGB: channelViewMode_ = fvmRGB; points_ = &master_; break;
  }
  LayoutChanged();
  if (OnChangeRGBMode) OnChangeRGBMode(*this);
}

void TRGBCurves::ResetPoints_NoUpdate() {
  CurveAlgorithm = "ALG_3200_1";
  rgbMode_ = cmAll;
  editMode_ = emNil;
  for (TRGBCurves_PointList* list : {&master_, &red_, &green_, &blue_}) list->Init();
  points_ = &master_;
}

void TRGBCurves::ResetPoints() {
  ResetPoints_NoUpdate();
  CurveChanged();
  if (OnChangeRGBMode) OnChangeRGBMode(*this);
}

int TRGBCurves::AddPoint(TRGBCurves_doublePoint point, bool update) { return points_->AddPoint(point, update); }

void TRGBCurves::SetCurrentPoint(TRGBCurves_doublePoint point, bool update) {
  // Passing false here avoids a second notification through the list's OnPointsChanged; with no
  // current point SetPoint does nothing, yet CurveChanged still fires when asked.
  points_->SetPoint(points_->CurrentIdx(), point, false);
  if (update) CurveChanged();
}

void TRGBCurves::BuildLUT_Spline(int channel, TRGBCurves_LUT& lut) const {
  // Any channel other than 1, 2 or 3 reads the master list.
  const TRGBCurves_PointList& list = channel == 1 ? red_ : channel == 2 ? green_ : channel == 3 ? blue_ : master_;
  BuildCurveLUT(list, interpLinearMin_, interpLinearMax_, lut);
}

void TRGBCurves::BuildLUTs(TRGBCurves_LUT& master, TRGBCurves_LUT& red, TRGBCurves_LUT& green,
                           TRGBCurves_LUT& blue) const {
  BuildLUT_Spline(0, master);
  BuildLUT_Spline(1, red);
  BuildLUT_Spline(2, green);
  BuildLUT_Spline(3, blue);
}

void TRGBCurves::SetOnAddPoint(const TRGBCurves_PointList::PointEvent& event) {
  for (TRGBCurves_PointList* list : {&master_, &red_, &green_, &blue_}) list->OnAddPoint = event;
}

void TRGBCurves::SetOnRemovePoint(const TRGBCurves_PointList::PointEvent& event) {
  for (TRGBCurves_PointList* list : {&master_, &red_, &green_, &blue_}) list->OnDeletePoint = event;
}

}  // namespace mondoray
