/*
 * Exercises CurvePointList. A new list is the identity with the upper point current. Added points
 * are clamped and kept in ascending x, and an x within a thousandth of an existing point reuses
 * that point. Removal stops at two points, and a moved point stays a tenth inside its neighbours.
 * The current point is a snapshot, and item layout changes raise events. Callbacks such as
 * OnAddPoint, OnDeletePoint, OnPointsChanged and OnCustomPointEvent are counted to show when each
 * fires.
 */
#include "curves/point_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace mondoray {
namespace {

void Define(CurvePointList& list, const std::vector<CurvePoint>& points) {
  list.Define(points, false);
}

std::vector<CurvePoint> Points(const CurvePointList& list) {
  std::vector<CurvePoint> points;
  for (int i = 0; i < list.Count(); ++i) points.push_back(list.Data(i));
  return points;
}

TEST(PointListTest, NewListIsTheIdentityWithTheUpperPointCurrent) {
  CurvePointList list;
  EXPECT_EQ(Points(list), (std::vector<CurvePoint>{{0, 0}, {255, 255}}));
  EXPECT_EQ(list.CurrentIdx(), 1);
  EXPECT_EQ(list.CurrentPoint(), (CurvePoint{255, 255}));
}

TEST(PointListTest, AddingClampsAndAPointOutsideMergesIntoTheEnd) {
  CurvePointList list;
  list.SetCurrentIdx(0);
  int added = 0;
  list.OnAddPoint = [&](CurvePointItem&) { ++added; };
  // {300, -5} clamps to {255, 0}, which has the end point's x: nothing is inserted and OnAddPoint
  // stays silent. The end point's index 1 is returned and made current, and its y stays 255.
  EXPECT_EQ(list.AddPoint({300, -5}, false), 1);
  EXPECT_EQ(Points(list), (std::vector<CurvePoint>{{0, 0}, {255, 255}}));
  EXPECT_EQ(list.CurrentIdx(), 1);
  EXPECT_EQ(added, 0);

  // x 128 is new, so it is inserted at index 1 with y clamped to 0.
  EXPECT_EQ(list.AddPoint({128, -5}, false), 1);
  EXPECT_EQ(list.Data(1), (CurvePoint{128, 0}));
  // The NaN point is placed at x 255, so it merges with the end point, now at index 2.
  EXPECT_EQ(list.AddPoint({std::nan(""), std::nan("")}, false), 2);  // NaN ends as 255 ...
  EXPECT_EQ(list.Count(), 3);                                        // ... on the existing end point
  EXPECT_EQ(added, 1);
}

TEST(PointListTest, AnXWithinAThousandthIsTheSamePoint) {
  CurvePointList list;
  Define(list, {{0, 0}, {10, 20}, {255, 255}});
  std::vector<double> added;
  list.OnAddPoint = [&](CurvePointItem& item) { added.push_back(item.X()); };

  // 10.0005 lies within a thousandth of 10, so the existing point is returned and made current
  // with its data untouched.
  EXPECT_EQ(list.AddPoint({10.0005, 99}, true), 1);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Data(1), (CurvePoint{10, 20}));
  EXPECT_EQ(list.CurrentIdx(), 1);

  // 10.002 is farther than a thousandth from 10, so a new point is inserted after it, and it is
  // the only one OnAddPoint reports.
  EXPECT_EQ(list.AddPoint({10.002, 99}, false), 2);
  EXPECT_EQ(list.Data(2), (CurvePoint{10.002, 99}));
  EXPECT_EQ(list.CurrentIdx(), 2);
  EXPECT_EQ(added, (std::vector<double>{10.002}));
}

TEST(PointListTest, AddingKeepsXAscendingAndReturnsTheNewIndex) {
  CurvePointList list;
  for (double x : {128.0, 5.0, 200.0, 250.0, 1.0, 129.5, 64.0, 254.9}) {
    const int index = list.AddPoint({x, 7}, false);
    EXPECT_EQ(list.Data(index).x, x);
    for (int i = 1; i < list.Count(); ++i) ASSERT_LT(list.Data(i - 1).x, list.Data(i).x) << "after adding " << x;
  }
  // The eight added x values plus the two default end points, none merged.
  EXPECT_EQ(list.Count(), 10);
}

TEST(PointListTest, DefiningNoPointsLeavesAnEmptyListThatStillAcceptsPoints) {
  CurvePointList list;
  Define(list, {});
  int closest = 5;
  // On an empty list, PointExists returns -1 and also writes -1 to the closest index. Data gives a
  // default point and PointItem gives null.
  EXPECT_EQ(list.PointExists({3, 3}, &closest), -1);
  EXPECT_EQ(closest, -1);
  EXPECT_EQ(list.Data(0), (CurvePoint{}));
  EXPECT_EQ(list.PointItem(0), nullptr);
  EXPECT_EQ(list.AddPoint({3, 4}, false), 0);
}

TEST(PointListTest, RemovalStopsAtTwoPointsAndMakesThePreviousPointCurrent) {
  CurvePointList list;
  Define(list, {{0, 0}, {100, 50}, {255, 255}});
  list.SetCurrentIdx(1);
  std::vector<double> removed;
  int changed = 0;
  list.OnDeletePoint = [&](CurvePointItem& item) { removed.push_back(item.X()); };
  list.OnPointsChanged = [&](CurvePointList&) { ++changed; };

  // Removing the middle point makes the previous one current and fires each callback once. The
  // next two removals are refused because only two points remain.
  list.RemovePoint(list.CurrentIdx(), true);
  EXPECT_EQ(Points(list), (std::vector<CurvePoint>{{0, 0}, {255, 255}}));
  EXPECT_EQ(list.CurrentIdx(), 0);
  list.RemovePoint(list.CurrentIdx(), true);
  list.RemovePoint({255, 0}, true);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(removed, (std::vector<double>{100}));
  EXPECT_EQ(changed, 1);
}

TEST(PointListTest, RemovalByCoordinatesAndOutOfRangeIndices) {
  CurvePointList list;
  Define(list, {{0, 0}, {50, 50}, {100, 50}, {255, 255}});
  // 100.0004 matches x = 100 within a thousandth whatever the y, and the previous index 1 becomes
  // current.
  list.RemovePoint({100.0004, 0}, false);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.CurrentIdx(), 1);
  // x = 70 matches no point, and index 3 is past the end once the list holds three, as is -1.
  list.RemovePoint({70, 0}, false);
  list.RemovePoint(3, false);
  list.RemovePoint(-1, false);
  EXPECT_EQ(list.Count(), 3);
}

TEST(PointListTest, MovingKeepsATenthFromTheNeighboursAndLeavesYUnclamped) {
  struct Case {
    int index;
    CurvePoint to;
    CurvePoint stored;
  };
  // Each case moves one point: x is bounded by the neighbours' x plus or minus 0.1, and by 0 and
  // 255 at the ends. y is stored as given, even 300 or -20.
  for (const Case& c : std::vector<Case>{{1, {300, 50}, {254.9, 50}},
                                         {1, {-4, 50}, {0.1, 50}},
                                         {1, {120, 300}, {120, 300}},
                                         {0, {150, -20}, {99.9, -20}},
                                         {2, {-1, 0}, {100.1, 0}},
                                         {2, {400, 0}, {255, 0}}}) {
    CurvePointList list;
    Define(list, {{0, 0}, {100, 50}, {255, 255}});
    list.SetPoint(c.index, c.to, false);
    EXPECT_DOUBLE_EQ(list.Data(c.index).x, c.stored.x) << "index " << c.index << " to x " << c.to.x;
    EXPECT_EQ(list.Data(c.index).y, c.stored.y);
  }
  CurvePointList list;
  Define(list, {{0, 0}, {100, 50}, {255, 255}});
  // A NaN x ends at the lower bound 0.1, and SetPoint on index 3 changes nothing.
  list.SetPoint(1, {std::nan(""), 1}, false);  // the neighbour's bound wins over NaN
  EXPECT_DOUBLE_EQ(list.Data(1).x, 0.1);
  list.SetPoint(3, {1, 1}, false);
  EXPECT_EQ(list.Count(), 3);
}

// CurrentPoint keeps the value copied at SetCurrentIdx: moving the point shows only after
// selecting it again, and index 7 is ignored.
TEST(PointListTest, TheCurrentPointIsASnapshot) {
  CurvePointList list;
  Define(list, {{0, 0}, {100, 50}, {255, 255}});
  list.SetCurrentIdx(1);
  list.SetPoint(1, {120, 60}, false);
  EXPECT_EQ(list.CurrentPoint(), (CurvePoint{100, 50}));
  list.SetCurrentIdx(7);
  EXPECT_EQ(list.CurrentIdx(), 1);
  list.SetCurrentIdx(1);
  EXPECT_EQ(list.CurrentPoint(), (CurvePoint{120, 60}));
}

TEST(PointItemTest, LayoutChangesNotifyAndAssignCopiesIdentityQuietly) {
  int events = 0;
  CurvePointList list;
  list.OnCustomPointEvent = [&](CurvePointItem&) { ++events; };
  list.AddPoint({50, 60}, false);
  CurvePointItem& item = *list.PointItem(1);
  // SetCustom, SetCustomLineSize and UnSetCustom each raise one event. Assign copies the id,
  // position and layout onto a free item without one.
  item.SetCustom(kWhiteColour, 0x0000FF, 12, 3);
  EXPECT_EQ(events, 1);
  item.SetCustomLineSize(4);
  item.UnSetCustom();
  EXPECT_EQ(events, 3);

  item.SetCustom(kWhiteColour, 0x0000FF, 12, 3);
  CurvePointItem copy;
  copy.Assign(item);
  EXPECT_EQ(events, 4);
  EXPECT_EQ(copy.UniqueID(), item.UniqueID());
  EXPECT_EQ(copy.X(), 50);
  EXPECT_TRUE(copy.UseCustomLayout());
  EXPECT_EQ(copy.CustomFillColor(), 0x0000FF);
  EXPECT_EQ(copy.CustomPointSize(), 12);
  // Points get distinct ids, and an out-of-range index returns a default PointId.
  EXPECT_FALSE(list.UniqueID(0) == list.UniqueID(1));
  EXPECT_EQ(list.UniqueID(9), PointId{});
}

}  // namespace
}  // namespace mondoray
