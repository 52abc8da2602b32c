#include "curves/point_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace mondoray {
namespace {

void Define(TRGBCurves_PointList& list, const std::vector<TRGBCurves_doublePoint>& points) {
  list.Define(points, false);
}

std::vector<TRGBCurves_doublePoint> Points(const TRGBCurves_PointList& list) {
  std::vector<TRGBCurves_doublePoint> points;
  for (int i = 0; i < list.Count(); ++i) points.push_back(list.Data(i));
  return points;
}

TEST(PointListTest, NewListIsTheIdentityWithTheUpperPointCurrent) {
  TRGBCurves_PointList list;
  EXPECT_EQ(Points(list), (std::vector<TRGBCurves_doublePoint>{{0, 0}, {255, 255}}));
  EXPECT_EQ(list.CurrentIdx(), 1);
  EXPECT_EQ(list.CurrentPoint(), (TRGBCurves_doublePoint{255, 255}));
}

TEST(PointListTest, AddingClampsAndAPointOutsideMergesIntoTheEnd) {
  TRGBCurves_PointList list;
  list.SetCurrentIdx(0);
  int added = 0;
  list.OnAddPoint = [&](TRGBCurves_PointItem&) { ++added; };
  EXPECT_EQ(list.AddPoint({300, -5}, false), 1);
  EXPECT_EQ(Points(list), (std::vector<TRGBCurves_doublePoint>{{0, 0}, {255, 255}}));
  EXPECT_EQ(list.CurrentIdx(), 1);
  EXPECT_EQ(added, 0);

  EXPECT_EQ(list.AddPoint({128, -5}, false), 1);
  EXPECT_EQ(list.Data(1), (TRGBCurves_doublePoint{128, 0}));
  EXPECT_EQ(list.AddPoint({std::nan(""), std::nan("")}, false), 2);  // NaN ends as 255 ...
  EXPECT_EQ(list.Count(), 3);                                        // ... on the existing end point
  EXPECT_EQ(added, 1);
}

TEST(PointListTest, AnXWithinAThousandthIsTheSamePoint) {
  TRGBCurves_PointList list;
  Define(list, {{0, 0}, {10, 20}, {255, 255}});
  std::vector<double> added;
  list.OnAddPoint = [&](TRGBCurves_PointItem& item) { added.push_back(item.X()); };

  EXPECT_EQ(list.AddPoint({10.0005, 99}, true), 1);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Data(1), (TRGBCurves_doublePoint{10, 20}));
  EXPECT_EQ(list.CurrentIdx(), 1);

  EXPECT_EQ(list.AddPoint({10.002, 99}, false), 2);
  EXPECT_EQ(list.Data(2), (TRGBCurves_doublePoint{10.002, 99}));
  EXPECT_EQ(list.CurrentIdx(), 2);
  EXPECT_EQ(added, (std::vector<double>{10.002}));
}

TEST(PointListTest, AddingKeepsXAscendingAndReturnsTheNewIndex) {
  TRGBCurves_PointList list;
  for (double x : {128.0, 5.0, 200.0, 250.0, 1.0, 129.5, 64.0, 254.9}) {
    const int index = list.AddPoint({x, 7}, false);
    EXPECT_EQ(list.Data(index).x, x);
    for (int i = 1; i < list.Count(); ++i) ASSERT_LT(list.Data(i - 1).x, list.Data(i).x) << "after adding " << x;
  }
  EXPECT_EQ(list.Count(), 10);
}

TEST(PointListTest, DefiningNoPointsLeavesAnEmptyListThatStillAcceptsPoints) {
  TRGBCurves_PointList list;
  Define(list, {});
  int closest = 5;
  EXPECT_EQ(list.PointExists({3, 3}, &closest), -1);
  EXPECT_EQ(closest, -1);
  EXPECT_EQ(list.Data(0), (TRGBCurves_doublePoint{}));
  EXPECT_EQ(list.PointItem(0), nullptr);
  EXPECT_EQ(list.AddPoint({3, 4}, false), 0);
}

TEST(PointListTest, RemovalStopsAtTwoPointsAndMakesThePreviousPointCurrent) {
  TRGBCurves_PointList list;
  Define(list, {{0, 0}, {100, 50}, {255, 255}});
  list.SetCurrentIdx(1);
  std::vector<double> removed;
  int changed = 0;
  list.OnDeletePoint = [&](TRGBCurves_PointItem& item) { removed.push_back(item.X()); };
  list.OnPointsChanged = [&](TRGBCurves_PointList&) { ++changed; };

  list.RemovePoint(list.CurrentIdx(), true);
  EXPECT_EQ(Points(list), (std::vector<TRGBCurves_doublePoint>{{0, 0}, {255, 255}}));
  EXPECT_EQ(list.CurrentIdx(), 0);
  list.RemovePoint(list.CurrentIdx(), true);
  list.RemovePoint({255, 0}, true);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(removed, (std::vector<double>{100}));
  EXPECT_EQ(changed, 1);
}

TEST(PointListTest, RemovalByCoordinatesAndOutOfRangeIndices) {
  TRGBCurves_PointList list;
  Define(list, {{0, 0}, {50, 50}, {100, 50}, {255, 255}});
  list.RemovePoint({100.0004, 0}, false);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.CurrentIdx(), 1);
  list.RemovePoint({70, 0}, false);
  list.RemovePoint(3, false);
  list.RemovePoint(-1, false);
  EXPECT_EQ(list.Count(), 3);
}

TEST(PointListTest, MovingKeepsATenthFromTheNeighboursAndLeavesYUnclamped) {
  struct Case {
    int index;
    TRGBCurves_doublePoint to;
    TRGBCurves_doublePoint stored;
  };
  for (const Case& c : std::vector<Case>{{1, {300, 50}, {254.9, 50}},
                                         {1, {-4, 50}, {0.1, 50}},
                                         {1, {120, 300}, {120, 300}},
                                         {0, {150, -20}, {99.9, -20}},
                                         {2, {-1, 0}, {100.1, 0}},
                                         {2, {400, 0}, {255, 0}}}) {
    TRGBCurves_PointList list;
    Define(list, {{0, 0}, {100, 50}, {255, 255}});
    list.SetPoint(c.index, c.to, false);
    EXPECT_DOUBLE_EQ(list.Data(c.index).x, c.stored.x) << "index " << c.index << " to x " << c.to.x;
    EXPECT_EQ(list.Data(c.index).y, c.stored.y);
  }
  TRGBCurves_PointList list;
  Define(list, {{0, 0}, {100, 50}, {255, 255}});
  list.SetPoint(1, {std::nan(""), 1}, false);  // the neighbour's bound wins over NaN
  EXPECT_DOUBLE_EQ(list.Data(1).x, 0.1);
  list.SetPoint(3, {1, 1}, false);
  EXPECT_EQ(list.Count(), 3);
}

TEST(PointListTest, TheCurrentPointIsASnapshot) {
  TRGBCurves_PointList list;
  Define(list, {{0, 0}, {100, 50}, {255, 255}});
  list.SetCurrentIdx(1);
  list.SetPoint(1, {120, 60}, false);
  EXPECT_EQ(list.CurrentPoint(), (TRGBCurves_doublePoint{100, 50}));
  list.SetCurrentIdx(7);
  EXPECT_EQ(list.CurrentIdx(), 1);
  list.SetCurrentIdx(1);
  EXPECT_EQ(list.CurrentPoint(), (TRGBCurves_doublePoint{120, 60}));
}

TEST(PointItemTest, LayoutChangesNotifyAndAssignCopiesIdentityQuietly) {
  int events = 0;
  TRGBCurves_PointList list;
  list.OnCustomPointEvent = [&](TRGBCurves_PointItem&) { ++events; };
  list.AddPoint({50, 60}, false);
  TRGBCurves_PointItem& item = *list.PointItem(1);
  item.SetCustom(clWhite, 0x0000FF, 12, 3);
  EXPECT_EQ(events, 1);
  item.SetCustomLineSize(4);
  item.UnSetCustom();
  EXPECT_EQ(events, 3);

  item.SetCustom(clWhite, 0x0000FF, 12, 3);
  TRGBCurves_PointItem copy;
  copy.Assign(item);
  EXPECT_EQ(events, 4);
  EXPECT_EQ(copy.UniqueID(), item.UniqueID());
  EXPECT_EQ(copy.X(), 50);
  EXPECT_TRUE(copy.UseCustomLayout());
  EXPECT_EQ(copy.CustomFillColor(), 0x0000FF);
  EXPECT_EQ(copy.CustomPointSize(), 12);
  EXPECT_FALSE(list.UniqueID(0) == list.UniqueID(1));
  EXPECT_EQ(list.UniqueID(9), TGUID{});
}

}  // namespace
}  // namespace mondoray
