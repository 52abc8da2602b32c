#pragma once
// One control point of a tone curve: its coordinates, a unique identity and an optional
// layout of its own for the editor.

#include <array>
#include <cstdint>
#include <functional>

#include "engine/pixel_format.h"

namespace mondoray {

// Input level x and output level y, both 0..255 once the point is in a list.
struct CurvePoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// A random (version 4) GUID; the all-zero value stands for "no point".
struct PointId {
  std::array<uint8_t, 16> bytes{};
  static PointId Create();
  friend bool operator==(const PointId&, const PointId&) = default;
};

class CurvePointItem {
 public:
  using CustomEvent = std::function<void(CurvePointItem&)>;

  explicit CurvePointItem(CustomEvent onCustomEvent = {});
  CurvePointItem(const CurvePointItem&) = delete;
  CurvePointItem& operator=(const CurvePointItem&) = delete;

  const PointId& UniqueID() const { return uniqueID_; }
  // Plain stores: the list, not the item, keeps the coordinates in range.
  double X() const { return x_; }
  void SetX(double x) { x_ = x; }
  double Y() const { return y_; }
  void SetY(double y) { y_ = y; }

  bool UseCustomLayout() const { return useCustomLayout_; }
  RgbColour CustomOutlineColor() const { return customOutlineColor_; }
  RgbColour CustomFillColor() const { return customFillColor_; }
  int CustomPointSize() const { return customPointSize_; }
  int CustomLineSize() const { return customLineSize_; }
  // Each layout setter tells OnCustomEvent afterwards.
  void SetCustomPointSize(int value);
  void SetCustomLineSize(int value);
  // Switches the own layout on with these values; one notification.
  void SetCustom(RgbColour outlineColor, RgbColour fillColor, int pointSize, int lineSize);
  void UnSetCustom();

  // Copies coordinates, identity and layout; no notification.
  void Assign(const CurvePointItem& source);

  CustomEvent OnCustomEvent;

 private:
  void CustomChanged() {
    if (OnCustomEvent) OnCustomEvent(*this);
  }

  PointId uniqueID_;
  double x_ = 0;
  double y_ = 0;
  bool useCustomLayout_ = false;
  RgbColour customOutlineColor_ = kBlackColour;
  RgbColour customFillColor_ = kBlackColour;
  int customPointSize_ = 8;
  int customLineSize_ = 2;
};

}  // namespace mondoray
