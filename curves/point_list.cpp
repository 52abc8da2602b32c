/*
 * Every insertion goes through AddPoint, which clamps, finds an existing X or the nearest
 * neighbour with PointExists, inserts next to it and makes the result current; Define rebuilds the
 * whole list that way. SetPoint and SetData change a point in place, the first keeping X order,
 * the second not. The item event fires first and OnPointsChanged last, only when asked to update.
 */
#include "curves/point_list.h"

#include <algorithm>
#include <cmath>

namespace mondoray {

namespace {

// Bounds win over a NaN coordinate, so a point never enters the list unordered.
double AtMost(double v, double bound) { return v < bound ? v : bound; }
double AtLeast(double v, double bound) { return v > bound ? v : bound; }

// With the bound-first comparisons a NaN gives 255, since AtMost(NaN, 255) already yields 255.
double ClampLevel(double v) { return AtLeast(AtMost(v, 255), 0); }

}  // namespace

CurvePointList::CurvePointList() { Init(); }

void CurvePointList::DefineDefault(bool update) {
  const CurvePoint identity[] = {{0, 0}, {255, 255}};
  Define(identity, update);
}

void CurvePointList::Define(std::span<const CurvePoint> points, bool update) {
  items_.clear();
  for (const CurvePoint& p : points) AddPoint(p, false);
  if (update) Fire_PointsChanged();
}

int CurvePointList::PointExists(CurvePoint point, int* closestIdx) const {
  int closest = -1;
  double closestDistance = 0;
  for (int i = 0; i < Count(); ++i) {
    const double distance = std::fabs(items_[i]->X() - point.x);
    if (distance < 0.001) {
      if (closestIdx) *closestIdx = i;
      return i;
    }
    if (closest < 0 || distance < closestDistance) {
      closest = i;
      closestDistance = distance;
    }
  }
  if (closestIdx) *closestIdx = closest;
  return -1;
}

int CurvePointList::AddPoint(CurvePoint point, bool update) {
  point.x = ClampLevel(point.x);
  point.y = ClampLevel(point.y);
  int closest = -1;
  int index = PointExists(point, &closest);
  CurvePointItem* added = nullptr;
  if (index < 0) {
    auto item = std::make_unique<CurvePointItem>(OnCustomPointEvent);
    item->SetX(point.x);
    item->SetY(point.y);
    added = item.get();
    // The list is sorted, so the new point belongs right beside its nearest neighbour, before it
    // when that X is not smaller. Example: with points at 0 and 255, adding x 100 finds 0 nearest
    // (100 against 155), 0 < 100, so index 1.
    if (closest < 0)
      index = 0;
    else
      index = items_[closest]->X() >= point.x ? closest : closest + 1;
    items_.insert(items_.begin() + index, std::move(item));
  }
  // For an existing X the stored Y stays as it was; the handler below sees the new point already
  // current.
  SetCurrentIdx(index);
  // An existing point at this X only becomes current: nothing was added to announce.
  if (added && OnAddPoint) OnAddPoint(*added);
  if (update) Fire_PointsChanged();
  return index;
}

void CurvePointList::RemovePoint(CurvePoint point, bool update) {
  const int index = PointExists(point);
  if (index >= 0) RemovePoint(index, update);
}

void CurvePointList::RemovePoint(int index, bool update) {
  if (Count() <= 2 || !InRange(index)) return;
  // Moved out before erasing so OnDeletePoint still gets a live item; it is freed when this call
  // returns, after OnPointsChanged.
  std::unique_ptr<CurvePointItem> removed = std::move(items_[index]);
  items_.erase(items_.begin() + index);
  SetCurrentIdx(std::max(index - 1, 0));
  if (OnDeletePoint) OnDeletePoint(*removed);
  if (update) Fire_PointsChanged();
}

void CurvePointList::SetPoint(int index, CurvePoint point, bool update) {
  if (!InRange(index)) return;
  double x = point.x;
  if (index > 0) {
    // Example: neighbours at 100 and 150, asked for 160, gives 149.9. A list of one point skips
    // both bounds and stores X as given.
    x = AtLeast(x, items_[index - 1]->X() + 0.1);
    x = AtMost(x, 255);
  }
  if (index < Count() - 1) {
    x = AtMost(x, items_[index + 1]->X() - 0.1);
    x = AtLeast(x, 0);
  }
  items_[index]->SetX(x);
  items_[index]->SetY(point.y);
  if (update) Fire_PointsChanged();
}

CurvePoint CurvePointList::Data(int index) const {
  if (!InRange(index)) return {};
  return {items_[index]->X(), items_[index]->Y()};
}

void CurvePointList::SetData(int index, CurvePoint point) {
  if (!InRange(index)) return;
  items_[index]->SetX(point.x);
  items_[index]->SetY(point.y);
}

CurvePointItem* CurvePointList::PointItem(int index) {
  return InRange(index) ? items_[index].get() : nullptr;
}

const CurvePointItem* CurvePointList::PointItem(int index) const {
  return InRange(index) ? items_[index].get() : nullptr;
}

PointId CurvePointList::UniqueID(int index) const {
  return InRange(index) ? items_[index]->UniqueID() : PointId{};
}

void CurvePointList::SetCurrentIdx(int index) {
  if (!InRange(index)) return;
  currentIdx_ = index;
  currentPoint_ = Data(index);
}

}  // namespace mondoray
