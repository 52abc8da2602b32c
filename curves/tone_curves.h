#pragma once
// The model of the tone-curve control: a master curve and one curve per colour channel,
// the blend settings and how the master curve acts on colour. It knows no GUI; the editor
// control plugs its redraw steps into OnCurveChanged and OnLayoutChanged.

#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "curves/curve_lut.h"
#include "engine/enum_index.h"
#include "curves/point_list.h"

namespace mondoray {

enum class CurveMode : uint8_t { Formula, Build, None };
// Which curve is edited.
enum class CurveChannel : uint8_t { All, Red, Green, Blue, Rgb };
// How the master curve acts on a colour pixel.
enum class CurveSpace : uint8_t { Rgb, Luminance, Mixed };
enum class CurveEditMode : uint8_t { None, MovePoint, AddPoint };
enum class CurveView : uint8_t { All, Red, Green, Blue, Rgb, Luminance };
enum class CurveOption : uint8_t { AllowAddPoints, AllowRemovePoints, AllowGripOnY };
using CurveOptions = std::bitset<3>;  // indexed by CurveOption
inline CurveOptions CurveOptionsOf(std::initializer_list<CurveOption> options) {
  CurveOptions set;
  for (CurveOption option : options) set.set(EnumIndex(option));
  return set;
}

class ToneCurves {
 public:
  using Notify = std::function<void(ToneCurves&)>;

  // Identity curves in all four lists, the master list edited.
  ToneCurves();
  ToneCurves(const ToneCurves&) = delete;
  ToneCurves& operator=(const ToneCurves&) = delete;

  // The blend rule's name, shared by every instance; each reset sets it again.
  static inline std::string CurveAlgorithm = "ALG_3200_1";

  // The list being edited, chosen by RGBMode.
  CurvePointList& Points() { return *points_; }
  const CurvePointList& Points() const { return *points_; }
  CurvePointList& AllPoints() { return master_; }
  const CurvePointList& AllPoints() const { return master_; }
  CurvePointList& RedPoints() { return red_; }
  const CurvePointList& RedPoints() const { return red_; }
  CurvePointList& GreenPoints() { return green_; }
  const CurvePointList& GreenPoints() const { return green_; }
  CurvePointList& BluePoints() { return blue_; }
  const CurvePointList& BluePoints() const { return blue_; }

  // Percentages of straight-line interpolation; Min never exceeds Max.
  int InterpLinear_Min() const { return interpLinearMin_; }
  int InterpLinear_Max() const { return interpLinearMax_; }
  void SetInterpLinear_Min(int value);
  void SetInterpLinear_Max(int value);

  CurveSpace RGBSpace() const { return rgbSpace_; }
  void SetRGBSpace(CurveSpace value);
  // Percent added to the share of luminance-preserving colour in CurveSpace::Mixed; stored only.
  int ColorSpaceMixAmount() const { return colorSpaceMixAmount_; }
  void SetColorSpaceMixAmount(int value) { colorSpaceMixAmount_ = value; }
  CurveMode Mode() const { return curveMode_; }
  void SetCurveMode(CurveMode value);
  // Also selects the edited list and the drawn channels.
  CurveChannel RGBMode() const { return rgbMode_; }
  void SetRGBMode(CurveChannel value);
  CurveView ChannelViewMode() const { return channelViewMode_; }
  CurveEditMode EditMode() const { return editMode_; }
  void SetEditMode(CurveEditMode value) { editMode_ = value; }
  const CurveOptions& Options() const { return options_; }
  void SetOptions(const CurveOptions& value) { options_ = value; }

  // Back to the state of a new instance, without telling anyone.
  void ResetPoints_NoUpdate();
  // The same, then curve changed and OnChangeRGBMode.
  void ResetPoints();

  // These act on the edited list.
  int AddPoint(CurvePoint point, bool update);
  int AddPoint(int x, int y, bool update) { return AddPoint({static_cast<double>(x), static_cast<double>(y)}, update); }
  void RemovePoint(int index, bool update) { points_->RemovePoint(index, update); }
  void RemovePoint_Current(bool update) { points_->RemovePoint(points_->CurrentIdx(), update); }
  void SetthePoint(int index, CurvePoint point, bool update) { points_->SetPoint(index, point, update); }
  // Moves the current point; curve changed once when asked to update.
  void SetCurrentPoint(CurvePoint point, bool update);
  CurvePoint GetCurrentPoint() const { return points_->CurrentPoint(); }
  int GetCurrentPoint_IDX() const { return points_->CurrentIdx(); }

  // Channel 1, 2, 3: red, green, blue; 0 and 4: the master curve.
  void BuildLUT_Spline(int channel, CurveLut& lut) const;
  void BuildLUTs(CurveLut& master, CurveLut& red, CurveLut& green, CurveLut& blue) const;

  // Copied into all four lists.
  void SetOnAddPoint(const CurvePointList::PointEvent& event);
  void SetOnRemovePoint(const CurvePointList::PointEvent& event);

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
  CurveSpace rgbSpace_ = CurveSpace::Mixed;
  CurveMode curveMode_ = CurveMode::Build;
  CurveView channelViewMode_ = CurveView::Rgb;
  CurveChannel rgbMode_ = CurveChannel::All;
  CurveEditMode editMode_ = CurveEditMode::None;
  int colorSpaceMixAmount_ = 50;
  CurveOptions options_ = CurveOptionsOf({CurveOption::AllowAddPoints, CurveOption::AllowRemovePoints});
  CurvePointList master_, red_, green_, blue_;
  CurvePointList* points_ = &master_;
};

}  // namespace mondoray
