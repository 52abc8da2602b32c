#pragma once
// The model of the tone-curve control: a master curve and one curve per colour channel,
// the blend settings and how the master curve acts on colour. It knows no GUI; the editor
// control plugs its redraw steps into OnCurveChanged and OnLayoutChanged.

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>

#include "curves/curve_lut.h"
#include "curves/point_list.h"

namespace mondoray {

enum TRGBCurves_mode : uint8_t { cmFormulaCurves, cmBuildCurves, cmNoCurves };
// Which curve is edited.
enum TRGBCurves_RGBmode : uint8_t { cmAll, cmRed, cmGreen, cmBlue, cmRGB };
// How the master curve acts on a colour pixel.
enum TRGBCurves_RGBSpace : uint8_t { csRGB, csLum, csMixed };
enum TRGBCurves_editmode : uint8_t { emNil, emMovePoint, emAddPoint };
enum TRGBCurves_Channel_ViewMode : uint8_t { fvmAll, fvmRed, fvmGreen, fvmBlue, fvmRGB, fvmLum };
enum TRGBCurves_Option : uint8_t { Opt_Allow_AddPoints, Opt_Allow_RemovePoints, Opt_Allow_Grip_OnYCoord };
using TRGBCurves_Options = std::bitset<3>;  // indexed by TRGBCurves_Option

class TRGBCurves {
 public:
  using Notify = std::function<void(TRGBCurves&)>;

  // Identity curves in all four lists, the master list edited.
  TRGBCurves();
  TRGBCurves(const TRGBCurves&) = delete;
  TRGBCurves& operator=(const TRGBCurves&) = delete;

  // The blend rule's name, shared by every instance; each reset sets it again.
  static inline std::string CurveAlgorithm = "ALG_3200_1";

  // The list being edited, chosen by RGBMode.
  TRGBCurves_PointList& Points() { return *points_; }
  const TRGBCurves_PointList& Points() const { return *points_; }
  TRGBCurves_PointList& AllPoints() { return master_; }
  const TRGBCurves_PointList& AllPoints() const { return master_; }
  TRGBCurves_PointList& RedPoints() { return red_; }
  const TRGBCurves_PointList& RedPoints() const { return red_; }
  TRGBCurves_PointList& GreenPoints() { return green_; }
  const TRGBCurves_PointList& GreenPoints() const { return green_; }
  TRGBCurves_PointList& BluePoints() { return blue_; }
  const TRGBCurves_PointList& BluePoints() const { return blue_; }

  // Percentages of straight-line interpolation; Min never exceeds Max.
  int InterpLinear_Min() const { return interpLinearMin_; }
  int InterpLinear_Max() const { return interpLinearMax_; }
  void SetInterpLinear_Min(int value);
  void SetInterpLinear_Max(int value);

  TRGBCurves_RGBSpace RGBSpace() const { return rgbSpace_; }
  void SetRGBSpace(TRGBCurves_RGBSpace value);
  // Percent added to the share of luminance-preserving colour in csMixed; stored only.
  int ColorSpaceMixAmount() const { return colorSpaceMixAmount_; }
  void SetColorSpaceMixAmount(int value) { colorSpaceMixAmount_ = value; }
  TRGBCurves_mode CurveMode() const { return curveMode_; }
  void SetCurveMode(TRGBCurves_mode value);
  // Also selects the edited list and the drawn channels.
  TRGBCurves_RGBmode RGBMode() const { return rgbMode_; }
  void SetRGBMode(TRGBCurves_RGBmode value);
  TRGBCurves_Channel_ViewMode ChannelViewMode() const { return channelViewMode_; }
  TRGBCurves_editmode EditMode() const { return editMode_; }
  void SetEditMode(TRGBCurves_editmode value) { editMode_ = value; }
  const TRGBCurves_Options& Options() const { return options_; }
  void SetOptions(const TRGBCurves_Options& value) { options_ = value; }

  // Back to the state of a new instance, without telling anyone.
  void ResetPoints_NoUpdate();
  // The same, then curve changed and OnChangeRGBMode.
  void ResetPoints();

  // These act on the edited list.
  int AddPoint(TRGBCurves_doublePoint point, bool update);
  int AddPoint(int x, int y, bool update) { return AddPoint({static_cast<double>(x), static_cast<double>(y)}, update); }
  void RemovePoint(int index, bool update) { points_->RemovePoint(index, update); }
  void RemovePoint_Current(bool update) { points_->RemovePoint(points_->CurrentIdx(), update); }
  void SetthePoint(int index, TRGBCurves_doublePoint point, bool update) { points_->SetPoint(index, point, update); }
  // Moves the current point; curve changed once when asked to update.
  void SetCurrentPoint(TRGBCurves_doublePoint point, bool update);
  TRGBCurves_doublePoint GetCurrentPoint() const { return points_->CurrentPoint(); }
  int GetCurrentPoint_IDX() const { return points_->CurrentIdx(); }

  // Channel 1, 2, 3: red, green, blue; 0 and 4: the master curve.
  void BuildLUT_Spline(int channel, TRGBCurves_LUT& lut) const;
  void BuildLUTs(TRGBCurves_LUT& master, TRGBCurves_LUT& red, TRGBCurves_LUT& green, TRGBCurves_LUT& blue) const;

  // Copied into all four lists.
  void SetOnAddPoint(const TRGBCurves_PointList::PointEvent& event);
  void SetOnRemovePoint(const TRGBCurves_PointList::PointEvent& event);

  // The editor's update steps: a curve's shape changed; only its look changed.
  Notify OnCurveChanged;
  Notify OnLayoutChanged;
  Notify OnChangeRGBMode;

 private:
  void CurveChanged() {
    if (OnCurveChanged) OnCurveChanged(*this);
  }
  void LayoutChanged() {
    if (OnLayoutChanged) OnLayoutChanged(*this);
  }

  int interpLinearMin_ = 15;
  int interpLinearMax_ = 100;
  TRGBCurves_RGBSpace rgbSpace_ = csMixed;
  TRGBCurves_mode curveMode_ = cmBuildCurves;
  TRGBCurves_Channel_ViewMode channelViewMode_ = fvmRGB;
  TRGBCurves_RGBmode rgbMode_ = cmAll;
  TRGBCurves_editmode editMode_ = emNil;
  int colorSpaceMixAmount_ = 50;
  TRGBCurves_Options options_{(1u << Opt_Allow_AddPoints) | (1u << Opt_Allow_RemovePoints)};
  TRGBCurves_PointList master_, red_, green_, blue_;
  TRGBCurves_PointList* points_ = &master_;
};

}  // namespace mondoray
