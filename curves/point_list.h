#pragma once
// The control points of one tone curve, kept in ascending order of X. Adding clamps to
// 0..255 and refuses an X within 0.001 of an existing point; moving keeps 0.1 away from the
// neighbours; removing never leaves fewer than two points.

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "curves/point_item.h"

namespace mondoray {

class CurvePointList {
 public:
  using Notify = std::function<void(CurvePointList&)>;
  using PointEvent = std::function<void(CurvePointItem&)>;

  // Holds the identity curve (0, 0), (255, 255).
  CurvePointList();
  CurvePointList(const CurvePointList&) = delete;
  CurvePointList& operator=(const CurvePointList&) = delete;

  void Init() { DefineDefault(false); }
  // The identity curve; the point at index 1 becomes current.
  void DefineDefault(bool update);
  // Replaces every point by adding these in order, with the rules of AddPoint.
  void Define(std::span<const CurvePoint> points, bool update);

  // The index of the first point whose X lies within 0.001 of point.x, else -1. closestIdx
  // receives that point, or when there is none the first of the points nearest in X
  // (-1 for an empty list). Y plays no part.
  int PointExists(CurvePoint point, int* closestIdx = nullptr) const;
  // Clamps to 0..255 (NaN becomes 255), inserts in X order unless a point with that X
  // exists, makes the resulting index current and returns it.
  int AddPoint(CurvePoint point, bool update);
  void RemovePoint(CurvePoint point, bool update);
  // Ignored out of range or when only two points remain; the point before becomes current.
  void RemovePoint(int index, bool update);
  // Moves a point, keeping X 0.1 from its neighbours; Y is stored as given.
  void SetPoint(int index, CurvePoint point, bool update);

  int Count() const { return static_cast<int>(items_.size()); }
  // (0, 0) out of range.
  CurvePoint Data(int index) const;
  // Stores X and Y unchecked; ignored out of range.
  void SetData(int index, CurvePoint point);
  // nullptr out of range.
  CurvePointItem* PointItem(int index);
  const CurvePointItem* PointItem(int index) const;
  // The zero GUID out of range.
  PointId UniqueID(int index) const;

  // A snapshot of the coordinates taken when the point became current; moving the point
  // does not refresh it.
  CurvePoint CurrentPoint() const { return currentPoint_; }
  // -1 before any point was made current.
  int CurrentIdx() const { return currentIdx_; }
  // Ignored out of range.
  void SetCurrentIdx(int index);

  void Fire_PointsChanged() {
    if (OnPointsChanged) OnPointsChanged(*this);
  }

  // Told after an operation that was asked to update.
  Notify OnPointsChanged;
  PointEvent OnAddPoint;
  // Receives the removed point while it still exists; it is freed afterwards.
  PointEvent OnDeletePoint;
  // Handed to each new point as its OnCustomEvent.
  CurvePointItem::CustomEvent OnCustomPointEvent;

 private:
  bool InRange(int index) const { return index >= 0 && index < Count(); }

  std::vector<std::unique_ptr<CurvePointItem>> items_;
  CurvePoint currentPoint_;
  int currentIdx_ = -1;
};

}  // namespace mondoray
