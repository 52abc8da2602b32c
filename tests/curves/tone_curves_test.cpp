/*
 * Checks ToneCurves, whose All, red, green and blue point lists are selected for editing by
 * CurveChannel, while CurveView reports the drawn channels. Resetting clears every list to the
 * identity, returns to CurveChannel::All and CurveEditMode::None, and restores the static
 * CurveAlgorithm with one curve and one mode event. The linear interpolation limits are kept
 * inside 0–100 with min at most max. Edits notify through OnCurveChanged, OnLayoutChanged and the
 * add and remove callbacks.
 */
#include "curves/tone_curves.h"

#include <gtest/gtest.h>

#include <vector>

namespace mondoray {
namespace {

TEST(ToneCurvesTest, ResetReturnsEveryCurveToTheIdentity) {
  ToneCurves curves;
  curves.AddPoint({64, 200}, false);
  curves.SetRGBMode(CurveChannel::Red);
  curves.AddPoint(128, 20, false);
  curves.BluePoints().AddPoint({10, 250}, false);
  curves.SetEditMode(CurveEditMode::MovePoint);
  // The static algorithm name is altered so the test shows ResetPoints putting "ALG_3200_1" back.
  ToneCurves::CurveAlgorithm = "other";

  int curveChanged = 0, modeChanged = 0;
  curves.OnCurveChanged = [&](ToneCurves&) { ++curveChanged; };
  curves.OnChangeRGBMode = [&](ToneCurves&) { ++modeChanged; };
  // One reset raises exactly one curve change and one mode change despite clearing several lists.
  curves.ResetPoints();
  EXPECT_EQ(curveChanged, 1);
  EXPECT_EQ(modeChanged, 1);
  EXPECT_EQ(curves.RGBMode(), CurveChannel::All);
  EXPECT_EQ(curves.EditMode(), CurveEditMode::None);
  EXPECT_EQ(&curves.Points(), &curves.AllPoints());
  EXPECT_EQ(ToneCurves::CurveAlgorithm, "ALG_3200_1");

  CurveLut master{}, red{}, green{}, blue{};
  curves.BuildLUTs(master, red, green, blue);
  for (const CurveLut* lut : {&master, &red, &green, &blue})
    for (int i = 0; i < 256; ++i) ASSERT_EQ((*lut)[i], i);
}

TEST(ToneCurvesTest, RGBModeChoosesTheEditedListAndTheDrawnChannels) {
  ToneCurves curves;
  EXPECT_EQ(curves.ChannelViewMode(), CurveView::Rgb);
  int layout = 0, modeChanged = 0;
  curves.OnLayoutChanged = [&](ToneCurves&) { ++layout; };
  curves.OnChangeRGBMode = [&](ToneCurves&) { ++modeChanged; };
  struct Case {
    CurveChannel mode;
    CurvePointList* list;
    CurveView view;
  };
  // CurveChannel::Rgb and CurveChannel::All edit the same AllPoints list, and only CurveView
  // differs.
  for (const Case& c : {Case{CurveChannel::Red, &curves.RedPoints(), CurveView::Red}, Case{CurveChannel::Green, &curves.GreenPoints(), CurveView::Green},
                        Case{CurveChannel::Blue, &curves.BluePoints(), CurveView::Blue}, Case{CurveChannel::Rgb, &curves.AllPoints(), CurveView::Rgb},
                        Case{CurveChannel::All, &curves.AllPoints(), CurveView::All}}) {
    curves.SetRGBMode(c.mode);
    EXPECT_EQ(&curves.Points(), c.list);
    EXPECT_EQ(curves.ChannelViewMode(), c.view);
  }
  // Five mode switches, each giving one layout and one mode event.
  EXPECT_EQ(layout, 5);
  EXPECT_EQ(modeChanged, 5);

  curves.SetRGBMode(CurveChannel::Green);
  curves.AddPoint({100, 30}, false);
  EXPECT_EQ(curves.GreenPoints().Count(), 3);
  EXPECT_EQ(curves.AllPoints().Count(), 2);
  CurveLut green{};
  // Index 2 selects the green list, where (100, 30) lowers entry 100.
  curves.BuildLUT_Spline(2, green);
  EXPECT_LT(green[100], 100);
}

TEST(ToneCurvesTest, InterpLinearLimitsKeepMinAtMostMax) {
  struct Case {
    bool setMin;
    int value;
    int expectedMin, expectedMax;
  };
  ToneCurves curves;
  // A limit is clamped to 0–100 and to the other limit, which is left alone. Setting min -5 gives
  // 0, and then max 300 gives 100.
  for (const Case& c : std::vector<Case>{{true, 120, 100, 100},
                                         {false, 50, 100, 100},
                                         {true, -5, 0, 100},
                                         {false, 50, 0, 50},
                                         {true, 80, 50, 50},
                                         {false, 300, 50, 100},
                                         {true, 15, 15, 100}}) {
    if (c.setMin)
      curves.SetInterpLinear_Min(c.value);
    else
      curves.SetInterpLinear_Max(c.value);
    EXPECT_EQ(curves.InterpLinear_Min(), c.expectedMin) << (c.setMin ? "min " : "max ") << c.value;
    EXPECT_EQ(curves.InterpLinear_Max(), c.expectedMax) << (c.setMin ? "min " : "max ") << c.value;
  }
}

TEST(ToneCurvesTest, ChangesReachTheEditorsUpdateSteps) {
  ToneCurves curves;
  int curveChanged = 0, layout = 0, added = 0, removed = 0;
  curves.OnCurveChanged = [&](ToneCurves&) { ++curveChanged; };
  curves.OnLayoutChanged = [&](ToneCurves&) { ++layout; };
  curves.SetOnAddPoint([&](CurvePointItem&) { ++added; });
  curves.SetOnRemovePoint([&](CurvePointItem&) { ++removed; });

  curves.AddPoint({100, 150}, true);
  // SetCurrentPoint changes the stored point, but GetCurrentPoint returns the copy taken when it
  // became current.
  curves.SetCurrentPoint({110, 160}, true);
  EXPECT_EQ(curves.AllPoints().Data(1), (CurvePoint{110, 160}));
  EXPECT_EQ(curves.GetCurrentPoint(), (CurvePoint{100, 150}));
  // The previous point, index 0, becomes current after removal.
  curves.RemovePoint_Current(true);
  EXPECT_EQ(curves.GetCurrentPoint_IDX(), 0);
  curves.SetRGBSpace(CurveSpace::Luminance);
  curves.SetInterpLinear_Min(20);
  curves.SetColorSpaceMixAmount(70);
  // The six edits above add up to five curve-change events.
  EXPECT_EQ(curveChanged, 5);

  // A direct add on the red list reaches SetOnAddPoint, giving two adds. With the blue size change
  // there is one layout event.
  curves.RedPoints().AddPoint({10, 10}, false);
  curves.BluePoints().PointItem(0)->SetCustomPointSize(12);
  EXPECT_EQ(layout, 1);
  EXPECT_EQ(added, 2);
  EXPECT_EQ(removed, 1);
}

}  // namespace
}  // namespace mondoray
