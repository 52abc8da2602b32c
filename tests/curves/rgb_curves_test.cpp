/*
 * Drives TRGBCurves, which keeps an all-channel list and red, green and blue lists. The RGB mode
 * picks which list edits reach and which channels are drawn. ResetPoints restores identity curves,
 * cmAll, emNil and the default static CurveAlgorithm, and fires OnCurveChanged and OnChangeRGBMode
 * once each. The interpolation limits stay within 0–100 with min not above max. Point and setting
 * edits fire OnCurveChanged, while mode and custom point sizes fire OnLayoutChanged.
 */
#include "curves/rgb_curves.h"

#include <gtest/gtest.h>

#include <vector>

namespace mondoray {
namespace {

TEST(RGBCurvesTest, ResetReturnsEveryCurveToTheIdentity) {
  TRGBCurves curves;
  curves.AddPoint({64, 200}, false);
  curves.SetRGBMode(cmRed);
  curves.AddPoint(128, 20, false);
  curves.BluePoints().AddPoint({10, 250}, false);
  curves.SetEditMode(emMovePoint);
  // CurveAlgorithm is static, shared by every instance, and reset sets it back to "ALG_3200_1".
  TRGBCurves::CurveAlgorithm = "other";

  int curveChanged = 0, modeChanged = 0;
  curves.OnCurveChanged = [&](TRGBCurves&) { ++curveChanged; };
  curves.OnChangeRGBMode = [&](TRGBCurves&) { ++modeChanged; };
  curves.ResetPoints();
  EXPECT_EQ(curveChanged, 1);
  EXPECT_EQ(modeChanged, 1);
  EXPECT_EQ(curves.RGBMode(), cmAll);
  EXPECT_EQ(curves.EditMode(), emNil);
  EXPECT_EQ(&curves.Points(), &curves.AllPoints());
  EXPECT_EQ(TRGBCurves::CurveAlgorithm, "ALG_3200_1");

  TRGBCurves_LUT master{}, red{}, green{}, blue{};
  curves.BuildLUTs(master, red, green, blue);
  for (const TRGBCurves_LUT* lut : {&master, &red, &green, &blue})
    for (int i = 0; i < 256; ++i) ASSERT_EQ((*lut)[i], i);
}

TEST(RGBCurvesTest, RGBModeChoosesTheEditedListAndTheDrawnChannels) {
  TRGBCurves curves;
  EXPECT_EQ(curves.ChannelViewMode(), fvmRGB);
  int layout = 0, modeChanged = 0;
  curves.OnLayoutChanged = [&](TRGBCurves&) { ++layout; };
  curves.OnChangeRGBMode = [&](TRGBCurves&) { ++modeChanged; };
  struct Case {
    TRGBCurves_RGBmode mode;
    TRGBCurves_PointList* list;
    TRGBCurves_Channel_ViewMode view;
  };
  // cmRGB and cmAll both edit AllPoints and differ only in the drawn channels.
  for (const Case& c : {Case{cmRed, &curves.RedPoints(), fvmRed}, Case{cmGreen, &curves.GreenPoints(), fvmGreen},
                        Case{cmBlue, &curves.BluePoints(), fvmBlue}, Case{cmRGB, &curves.AllPoints(), fvmRGB},
                        Case{cmAll, &curves.AllPoints(), fvmAll}}) {
    curves.SetRGBMode(c.mode);
    EXPECT_EQ(&curves.Points(), c.list);
    EXPECT_EQ(curves.ChannelViewMode(), c.view);
  }
  // Each of the five mode changes fires one layout and one mode event.
  EXPECT_EQ(layout, 5);
  EXPECT_EQ(modeChanged, 5);

  curves.SetRGBMode(cmGreen);
  curves.AddPoint({100, 30}, false);
  EXPECT_EQ(curves.GreenPoints().Count(), 3);
  EXPECT_EQ(curves.AllPoints().Count(), 2);
  TRGBCurves_LUT green{};
  // Index 2 builds the green table, and the point (100, 30) pulls entry 100 below the identity.
  curves.BuildLUT_Spline(2, green);
  EXPECT_LT(green[100], 100);
}

TEST(RGBCurvesTest, InterpLinearLimitsKeepMinAtMostMax) {
  struct Case {
    bool setMin;
    int value;
    int expectedMin, expectedMax;
  };
  TRGBCurves curves;
  // Each setter clamps its own value to 0–100 and to the other limit rather than moving it. Min
  // 120 with max 100 gives 100, and max 50 with min 100 stays 100.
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

TEST(RGBCurvesTest, ChangesReachTheEditorsUpdateSteps) {
  TRGBCurves curves;
  int curveChanged = 0, layout = 0, added = 0, removed = 0;
  curves.OnCurveChanged = [&](TRGBCurves&) { ++curveChanged; };
  curves.OnLayoutChanged = [&](TRGBCurves&) { ++layout; };
  curves.SetOnAddPoint([&](TRGBCurves_PointItem&) { ++added; });
  curves.SetOnRemovePoint([&](TRGBCurves_PointItem&) { ++removed; });

  curves.AddPoint({100, 150}, true);
  // The current point's data moves to (110, 160), while GetCurrentPoint still reports the snapshot
  // (100, 150).
  curves.SetCurrentPoint({110, 160}, true);
  EXPECT_EQ(curves.AllPoints().Data(1), (TRGBCurves_doublePoint{110, 160}));
  EXPECT_EQ(curves.GetCurrentPoint(), (TRGBCurves_doublePoint{100, 150}));
  // Removing the current point makes the previous one, index 0, current.
  curves.RemovePoint_Current(true);
  EXPECT_EQ(curves.GetCurrentPoint_IDX(), 0);
  curves.SetRGBSpace(csLum);
  curves.SetInterpLinear_Min(20);
  curves.SetColorSpaceMixAmount(70);
  // These six edits add up to five OnCurveChanged calls.
  EXPECT_EQ(curveChanged, 5);

  // Editing a channel list directly still reaches the add callback, and together with the custom
  // size gives one layout event.
  curves.RedPoints().AddPoint({10, 10}, false);
  curves.BluePoints().PointItem(0)->SetCustomPointSize(12);
  EXPECT_EQ(layout, 1);
  EXPECT_EQ(added, 2);
  EXPECT_EQ(removed, 1);
}

}  // namespace
}  // namespace mondoray
