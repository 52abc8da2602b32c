/*
 * Tests the tone-curve editor control and its layout object. CurveLayout holds colours, pen
 * styles, line and point sizes and the border, and calls OnChangedLayout when a setter really
 * changes a value. ToneCurveEditor reads that layout and the ToneCurves it edits, and recomputes
 * its geometry on SetSize and on each layout change. It maps between curve units and flipped
 * screen pixels, and produces grid lines, labels, point centres and a simplified curve path. It
 * also turns mouse and key input into adding, moving and removing points of the current list. The
 * Dialog helper reproduces the 300 x 300 dialog so expected pixel values can be worked out by
 * hand.
 */
#include "curves/curve_editor.h"

#include "curves/curve_lut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace mondoray {
namespace {

using Points = std::vector<CurvePoint>;
using Screen = std::vector<std::array<double, 2>>;

// The tone-curve dialog's control: 300 x 300 with the default border of 50, so the graph is
// 250 x 250 with margins of 25 and one curve unit is 250 / 255 pixels.
struct Dialog {
  ToneCurves curves;
  ToneCurveEditor editor{curves};
  explicit Dialog(const Points& points = {{0, 0}, {255, 255}}) {
    // Define replaces the current point list, and SetSize must follow so the geometry exists
    // before any mapping.
    curves.Points().Define(points, false);
    editor.SetSize(300, 300);
  }
  Points Current() const {
    // Copies the current list in order, so a whole curve can be compared in one EXPECT_EQ.
    Points points;
    for (int i = 0; i < curves.Points().Count(); ++i) points.push_back(curves.Points().Data(i));
    return points;
  }
};

TEST(CurveEditorTest, LayoutSettersClampAndTellTheirChange) {
  CurveLayout layout;
  EXPECT_EQ(layout.GridColor(), 8355711);
  EXPECT_EQ(layout.GridPenStyle(), PenStyle::Dot);
  EXPECT_EQ(layout.GridMedianLinePenStyle(), PenStyle::Dash);
  EXPECT_EQ(layout.CurveColor(CurveChannel::Green), 32768);
  EXPECT_EQ(layout.PointColor(CurveChannel::Blue), 16711680);
  // Rgb and All share one colour slot; a later case sets the point colour through Rgb and reads it
  // back through All.
  EXPECT_EQ(layout.CurveColor(CurveChannel::Rgb), layout.CurveColor(CurveChannel::All));
  EXPECT_EQ(layout.PointSize(), 8);
  EXPECT_EQ(layout.BorderFixed(), 50u);

  int told = 0;
  layout.OnChangedLayout = [&] { ++told; };
  struct Case {
    const char* what;
    std::function<void()> set;
    std::function<int()> get;
    int expected;
    bool tells;
  };
  const std::vector<Case> cases{
      {"grid line 20", [&] { layout.SetGridLineSize(20); }, [&] { return layout.GridLineSize(); }, 10, true},
      {"grid line 0", [&] { layout.SetGridLineSize(0); }, [&] { return layout.GridLineSize(); }, 1, true},
      {"median line -3", [&] { layout.SetGridMedianLineSize(-3); }, [&] { return layout.GridMedianLineSize(); }, 1,
       true},
      {"median line 11", [&] { layout.SetGridMedianLineSize(11); }, [&] { return layout.GridMedianLineSize(); }, 10,
       true},
      {"line 20", [&] { layout.SetLineSize(20); }, [&] { return layout.LineSize(); }, 10, true},
      {"line unchanged", [&] { layout.SetLineSize(10); }, [&] { return layout.LineSize(); }, 10, false},
      {"line 0", [&] { layout.SetLineSize(0); }, [&] { return layout.LineSize(); }, 1, true},
      {"point 0", [&] { layout.SetPointSize(0); }, [&] { return layout.PointSize(); }, 1, true},
      {"point 500", [&] { layout.SetPointSize(500); }, [&] { return layout.PointSize(); }, 500, true},
      {"point unchanged", [&] { layout.SetPointSize(500); }, [&] { return layout.PointSize(); }, 500, false},
      {"fill unchanged", [&] { layout.SetPointFillStyle(BrushStyle::Solid); },
       [&] { return static_cast<int>(layout.PointFillStyle()); }, static_cast<int>(BrushStyle::Solid), false},
      {"fill clear", [&] { layout.SetPointFillStyle(BrushStyle::Clear); },
       [&] { return static_cast<int>(layout.PointFillStyle()); }, static_cast<int>(BrushStyle::Clear), true},
      {"red curve colour", [&] { layout.SetCurveColor(CurveChannel::Red, 77); }, [&] { return layout.CurveColor(CurveChannel::Red); }, 77,
       true},
      {"point colour via cmRGB", [&] { layout.SetPointColor(CurveChannel::Rgb, 66); }, [&] { return layout.PointColor(CurveChannel::All); },
       66, true},
      {"line opacity", [&] { layout.SetLineOpacity(9); }, [&] { return static_cast<int>(layout.LineOpacity()); }, 9,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // told - before counts only the notifications fired by this one setter.
    const int before = told;
    c.set();
    EXPECT_EQ(c.get(), c.expected);
    EXPECT_EQ(told - before, c.tells ? 1 : 0);
  }
}

TEST(CurveEditorTest, BorderPercentAndFixedBorderDeriveEachOther) {
  CurveLayout layout;
  // A width of 300 with the fixed border of 50 leaves a 250 x 150 graph, and the percent follows
  // from it as 16.67 -> 17.
  layout.Recalculate(300, 200);
  EXPECT_EQ(layout.GraphWidth(), 250);
  EXPECT_EQ(layout.GraphHeight(), 150);
  EXPECT_EQ(layout.BorderPercent(), 17);  // 50 / 300

  struct Case {
    float percent;
    float storedPercent;
    unsigned fixed;
  };
  // The percent clamps to 0..100, with NaN taken as 0. The fixed border then follows from the
  // width: 10% of 300 is 30 and 100% is 300.
  for (const Case& c : std::vector<Case>{{10, 10, 30},
                                         {33.3f, 33.3f, 100},  // 300 - round(200.1)
                                         {150, 100, 300},
                                         {-5, 0, 0},
                                         {std::numeric_limits<float>::quiet_NaN(), 0, 0}}) {
    SCOPED_TRACE(c.percent);
    layout.SetBorderPercent(c.percent);
    EXPECT_EQ(layout.BorderPercent(), c.storedPercent);
    EXPECT_EQ(layout.BorderFixed(), c.fixed);
  }
  // A fixed border of 60 on width 300 gives a 240-wide graph and 60 / 300 = 20%.
  layout.SetBorderFixed(60);
  EXPECT_EQ(layout.GraphWidth(), 240);
  EXPECT_EQ(layout.BorderPercent(), 20);

  // The editor's geometry follows every layout change before the widget hears of it.
  Dialog dialog;
  int xgapSeen = -1;
  // The handler reads the geometry from inside the notification, to prove it was already updated.
  dialog.editor.Layout().OnChangedLayout = [&] { xgapSeen = dialog.editor.Geometry().xgap; };
  dialog.editor.Layout().SetBorderFixed(100);
  // xgap is half the fixed border: 100 gives 50, and later 60 gives 30.
  EXPECT_EQ(xgapSeen, 50);
  EXPECT_EQ(dialog.editor.Layout().GraphWidth(), 200);
  dialog.editor.Layout().SetBorderPercent(20);
  EXPECT_EQ(dialog.editor.Layout().BorderFixed(), 60u);
  EXPECT_EQ(xgapSeen, 30);
  // right is xgap plus the graph width: 30 + 240 = 270.
  EXPECT_EQ(dialog.editor.Geometry().right, 270);
}

TEST(CurveEditorTest, GridLinesFallEvery64UnitsInWholePixels) {
  struct Case {
    int size, gridLineSize;
    std::vector<int> axis;
  };
  // Each axis runs from the left graph edge, through the inner lines, to the right edge. For 300,
  // the graph spans 25..275 and lines sit 63 pixels apart. For 60, the 10-pixel graph 25..35 has
  // lines every 3 pixels, and a grid line size of 4 keeps only the one at 31.
  for (const Case& c : std::vector<Case>{
           {300, 1, {25, 88, 151, 214, 275}},
           {300, 10, {25, 88, 151, 214, 275}},
           {303, 1, {25, 88, 151, 214, 277, 278}},  // a step of 63 fits four times into 253
           {60, 1, {25, 28, 31, 34, 35}},
           {60, 4, {25, 31, 35}},
           {51, 1, {25, 26}},  // a one-pixel graph has no room for inner lines
       }) {
    SCOPED_TRACE(testing::Message() << c.size << " / " << c.gridLineSize);
    ToneCurves curves;
    ToneCurveEditor editor(curves);
    editor.Layout().SetGridLineSize(c.gridLineSize);
    editor.SetSize(c.size, c.size);
    // All these sizes leave at least one pixel of graph, so the geometry counts as drawable.
    EXPECT_TRUE(editor.Geometry().drawable);
    EXPECT_EQ(editor.Geometry().xaxis, c.axis);
    EXPECT_EQ(editor.Geometry().yaxis, c.axis);
  }
}

TEST(CurveEditorTest, DialogGeometryGridAndLabels) {
  Dialog dialog;
  ToneCurveEditor& editor = dialog.editor;
  const CurveGeometry& g = editor.Geometry();
  EXPECT_EQ(g.xgap, 25);
  EXPECT_EQ(g.ygap, 25);
  EXPECT_EQ(g.right, 275);
  // top is measured upwards from the bottom of the control, before the flip to screen rows.
  EXPECT_EQ(g.top, 275);
  EXPECT_FLOAT_EQ(g.xratio, 250.0f / 255);
  // Columns hold only the inner lines, without the two edges.
  EXPECT_EQ(editor.GridColumns(), (std::vector<int>{88, 151, 214}));
  // Upward rows 88, 151, 214 after the flip.
  EXPECT_EQ(editor.GridRows(), (std::vector<int>{211, 148, 85}));

  // The graph is drawn upwards and flipped: upward pixel row r is screen row 299 - r.
  EXPECT_DOUBLE_EQ(editor.CurveToScreenX(0), 25);
  // Curve y 0 is upward row 25, so it is screen row 299 - 25 = 274; x 0 sits on the left margin at
  // 25.
  EXPECT_DOUBLE_EQ(editor.CurveToScreenY(0), 274);
  EXPECT_NEAR(editor.CurveToScreenX(255), 275, 1e-4);
  EXPECT_NEAR(editor.CurveToScreenY(255), 24, 1e-4);
  // Mouse rows are read as 300 - y, unlike the 299 - r used for drawing: (300 - 150 - 25) * 255 /
  // 250 = 127.5, and likewise (150 - 25) * 255 / 250 for x.
  const CurvePoint centre = editor.MouseToCurve(150, 150);
  EXPECT_NEAR(centre.x, 127.5, 1e-4);
  EXPECT_NEAR(centre.y, 127.5, 1e-4);

  // Point centres snap to whole pixels: 100 and 30 units are 98.04 and 29.41 pixels.
  dialog.curves.AddPoint({100, 30}, false);
  // The new point (100, 30) lands at x 25 + 98.04 -> 123 and y 299 - (25 + 29.41) = 244.59 -> 245.
  EXPECT_EQ(editor.PointCentres(), (Screen{{25, 274}, {123, 245}, {275, 24}}));

  const auto texts = [](const std::vector<CurveLabel>& labels) {
    std::vector<std::string> result;
    for (const CurveLabel& label : labels) result.push_back(label.text);
    return result;
  };
  const std::vector<CurveLabel> under = editor.HorizontalLabels();
  EXPECT_EQ(texts(under), (std::vector<std::string>{"0", "64", "128", "192", "255"}));
  for (size_t k = 0; k < under.size(); ++k) {
    EXPECT_EQ(under[k].x, g.xaxis[k]);
    // Horizontal labels sit under each axis position, on the graph's bottom screen row.
    EXPECT_EQ(under[k].y, 275);
  }
  const std::vector<CurveLabel> left = editor.VerticalLabels();
  EXPECT_EQ(texts(left), (std::vector<std::string>{"64", "128", "192", "255"}));
  for (size_t k = 0; k < left.size(); ++k) {
    // Vertical labels share one x just left of the graph, and this x moves further left as the
    // grid line thickens: 22 at size 1, 19 at size 4.
    EXPECT_EQ(left[k].x, 22);
    // Label rows use 300 minus the upward axis position. The first axis entry is skipped, so 0
    // gets no vertical label.
    EXPECT_EQ(left[k].y, 300 - g.yaxis[k + 1]);
  }
  editor.Layout().SetGridLineSize(4);
  EXPECT_EQ(editor.VerticalLabels().front().x, 19);
  editor.Layout().SetShowVerticalCaptions(false);
  EXPECT_TRUE(editor.VerticalLabels().empty());
}

// A graph under one pixel would give a zero or negative ratio and map the mouse to infinities.
TEST(CurveEditorTest, AGraphUnderOnePixelIsNeitherDrawnNorEdited) {
  struct Case {
    int width, height;
  };
  // Each size leaves no graph or a negative one in at least one direction: 50 minus the border of
  // 50 is 0, and 40 x 40 is negative both ways.
  for (const Case& c : std::vector<Case>{{0, 300}, {300, 0}, {50, 300}, {300, 50}, {40, 40}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Dialog dialog;
    ToneCurveEditor& editor = dialog.editor;
    editor.SetSize(c.width, c.height);
    EXPECT_FALSE(editor.Geometry().drawable);
    EXPECT_TRUE(editor.CurvePolyline().empty());
    EXPECT_TRUE(editor.PointCentres().empty());
    EXPECT_TRUE(editor.GridColumns().empty());
    EXPECT_TRUE(editor.GridRows().empty());
    EXPECT_TRUE(editor.HorizontalLabels().empty());
    EXPECT_TRUE(editor.VerticalLabels().empty());
    const CurvePoint mapped = editor.MouseToCurve(10, 10);
    // Even without a graph, mapping must give finite numbers rather than dividing by a zero or
    // negative ratio.
    EXPECT_TRUE(std::isfinite(mapped.x) && std::isfinite(mapped.y));

    EXPECT_FALSE(editor.MouseDown(ToneCurveEditor::Button::Left, 10, 10));
    ToneCurveEditor::Cursor cursor = ToneCurveEditor::Cursor::Cross;
    EXPECT_FALSE(editor.MouseMove(20, 20, cursor));
    EXPECT_FALSE(editor.MouseUp());
    // No mouse input may change the points while the graph is undrawable.
    EXPECT_EQ(dialog.Current(), (Points{{0, 0}, {255, 255}}));
  }
}

TEST(CurveEditorTest, HitTestTakesTheFirstPointWithinTheTolerance) {
  struct Case {
    bool gripOnY;
    CurvePoint at;
    int expected;
  };
  Dialog dialog({{0, 0}, {5, 100}, {255, 255}});
  // With gripOnY off, only the x distance counts. (3, 50) is within reach of points 0 and 1 but
  // gives 0, the first, not the nearest. (11.5, 255) is 6.5 units from point 1 and is taken, while
  // 7 units is refused. With gripOnY on, y must be close too, so (3, 50) misses every point.
  for (const Case& c : std::vector<Case>{{false, {3, 50}, 0},
                                         {false, {11.5, 255}, 1},
                                         {false, {12, 100}, -1},  // 7 units off: outside
                                         {false, {248.5, 0}, 2},
                                         {true, {3, 50}, -1},
                                         {true, {3, 95}, 1},
                                         {true, {1, 6.5}, 0}}) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y << (c.gripOnY ? " on y" : ""));
    CurveOptions options = dialog.curves.Options();
    // Only the grip option changes; the other options keep their current values.
    options[EnumIndex(CurveOption::AllowGripOnY)] = c.gripOnY;
    dialog.curves.SetOptions(options);
    EXPECT_EQ(dialog.editor.HitTest(c.at), c.expected);
  }
  dialog.editor.PointDetectTolerance = 20;
  // The loop left gripOnY on. At tolerance 20, (24, 100) is 19 units from point 1 and matches its
  // y, while point 0 is 24 away.
  EXPECT_EQ(dialog.editor.HitTest({24, 100}), 1);
}

// Points (0, 0), (102, 51), (255, 255): the middle one is at pixel (125, 225) on screen.
TEST(CurveEditorTest, MouseDownAddsGrabsOrRemoves) {
  using Button = ToneCurveEditor::Button;
  const Points three{{0, 0}, {102, 51}, {255, 255}};
  const Points two{{0, 0}, {255, 255}};
  // plain allows adding and removing points; the others drop one of the two or add the y grip.
  const CurveOptions plain = CurveOptionsOf({CurveOption::AllowAddPoints, CurveOption::AllowRemovePoints});
  const CurveOptions noAdd = CurveOptionsOf({CurveOption::AllowRemovePoints});
  const CurveOptions noRemove = CurveOptionsOf({CurveOption::AllowAddPoints});
  const CurveOptions gripOnY = plain | CurveOptionsOf({CurveOption::AllowGripOnY});
  struct Case {
    const char* what;
    CurveMode mode;
    CurveOptions options;
    Points points;
    Button button;
    double mouseX, mouseY;
    int count;
    CurveEditMode editMode;
    int current;  // -1: not checked
  };
  for (const Case& c : std::vector<Case>{
           {"left on a point", CurveMode::Build, plain, three, Button::Left, 125, 225, 3, CurveEditMode::MovePoint, 1},
           {"left far above a point", CurveMode::Build, plain, three, Button::Left, 127, 50, 3, CurveEditMode::MovePoint, 1},
           {"left far above, y must match", CurveMode::Build, gripOnY, three, Button::Left, 127, 50, 4, CurveEditMode::AddPoint, 2},
           {"left on empty space", CurveMode::Build, plain, three, Button::Left, 200, 225, 4, CurveEditMode::AddPoint, 2},
           {"left, adding not allowed", CurveMode::Build, noAdd, three, Button::Left, 200, 225, 3, CurveEditMode::None, -1},
           {"left, formula curves", CurveMode::Formula, plain, three, Button::Left, 200, 225, 3, CurveEditMode::None, -1},
           {"right on a point", CurveMode::Build, plain, three, Button::Other, 125, 225, 2, CurveEditMode::None, 0},
           {"right on one of two points", CurveMode::Build, plain, two, Button::Other, 275, 25, 2, CurveEditMode::None, 1},
           {"right, removing not allowed", CurveMode::Build, noRemove, three, Button::Other, 125, 225, 3, CurveEditMode::None, 1},
           {"right on empty space", CurveMode::Build, plain, three, Button::Other, 200, 225, 3, CurveEditMode::None, -1},
       }) {
    SCOPED_TRACE(c.what);
    Dialog dialog(c.points);
    dialog.curves.SetCurveMode(c.mode);
    dialog.curves.SetOptions(c.options);
    // The edit mode starts as MovePoint, so each case shows what MouseDown sets; it is None
    // whenever nothing is grabbed or added.
    dialog.curves.SetEditMode(CurveEditMode::MovePoint);
    // MouseDown returns false in every case, while MouseUp returns true and always clears the edit
    // mode.
    EXPECT_FALSE(dialog.editor.MouseDown(c.button, c.mouseX, c.mouseY));
    EXPECT_EQ(dialog.curves.Points().Count(), c.count);
    EXPECT_EQ(dialog.curves.EditMode(), c.editMode);
    if (c.current >= 0) {
      EXPECT_EQ(dialog.curves.GetCurrentPoint_IDX(), c.current);
    }
    EXPECT_TRUE(dialog.editor.MouseUp());
    EXPECT_EQ(dialog.curves.EditMode(), CurveEditMode::None);
  }
}

TEST(CurveEditorTest, AnAddedPointIsDraggedOnlyAfterANewPress) {
  using Button = ToneCurveEditor::Button;
  using Cursor = ToneCurveEditor::Cursor;
  Dialog dialog;
  ToneCurveEditor& editor = dialog.editor;
  // A press on empty space at the centre adds the point (127.5, 127.5), which takes index 1.
  EXPECT_FALSE(editor.MouseDown(Button::Left, 150, 150));
  ASSERT_EQ(dialog.curves.Points().Count(), 3);
  const CurvePoint added = dialog.curves.Points().Data(1);
  EXPECT_NEAR(added.x, 127.5, 1e-4);
  EXPECT_NEAR(added.y, 127.5, 1e-4);

  Cursor cursor = Cursor::HandPoint;
  // The added point is not dragged in the same press. The cursor only shows whether x is still
  // within the point's band, which it is at 150 but not at 200.
  EXPECT_FALSE(editor.MouseMove(150, 60, cursor));  // still over the new point's band
  EXPECT_EQ(cursor, Cursor::HandPoint);
  EXPECT_FALSE(editor.MouseMove(200, 60, cursor));
  EXPECT_EQ(cursor, Cursor::Cross);
  EXPECT_EQ(dialog.curves.Points().Data(1), added);
  EXPECT_TRUE(editor.MouseUp());

  EXPECT_FALSE(editor.MouseDown(Button::Left, 150, 150));
  // A fresh press grabs the added point, and the move now returns true because it changed the
  // point.
  EXPECT_TRUE(editor.MouseMove(150, 100, cursor));
  EXPECT_EQ(dialog.curves.Points().Data(1).x, added.x);
  // Only y follows the mouse here, because the mouse x 150 maps back to the same 127.5.
  EXPECT_NEAR(dialog.curves.Points().Data(1).y, 178.5, 1e-4);  // (300 - 100 - 25) * 255 / 250
}

TEST(CurveEditorTest, KeysChooseMoveAddAndRemoveThePoints) {
  using Key = ToneCurveEditor::Key;
  Dialog dialog({{0, 0}, {128, 100}, {255, 255}});
  ToneCurveEditor& editor = dialog.editor;
  CurvePointList& points = dialog.curves.Points();
  points.SetCurrentIdx(1);
  struct Step {
    const char* what;
    Key key;
    double step;
    bool changes;
    int current;
    Points expected;
  };
  const Points start{{0, 0}, {128, 100}, {255, 255}};
  // Next and Previous move the current index within 0..count-1 and never change points. Arrows
  // move the current point by the step: Right 10 puts point 0 at x 10. Down from y 0 is clamped
  // yet still reports a change. Left 500 stops one unit right of the neighbour at 10, and Up 500
  // stops at 255. Remove deletes the current point and makes index 0 current, but it refuses to go
  // below two points.
  for (const Step& s : std::vector<Step>{
           {"next", Key::NextPoint, 1, false, 2, start},
           {"next at the end stays", Key::NextPoint, 1, false, 2, start},
           {"back to the first", Key::PreviousPoint, 1, false, 1, start},
           {"", Key::PreviousPoint, 1, false, 0, start},
           {"previous at the start stays", Key::PreviousPoint, 1, false, 0, start},
           {"right", Key::Right, 10, true, 0, {{10, 0}, {128, 100}, {255, 255}}},
           {"down below the graph", Key::Down, 1, true, 0, {{10, 0}, {128, 100}, {255, 255}}},
           {"", Key::NextPoint, 1, false, 1, {{10, 0}, {128, 100}, {255, 255}}},
           {"left up to the neighbour", Key::Left, 500, true, 1, {{10, 0}, {11, 100}, {255, 255}}},
           {"up to the top", Key::Up, 500, true, 1, {{10, 0}, {11, 255}, {255, 255}}},
           {"remove", Key::Remove, 1, true, 0, {{10, 0}, {255, 255}}},
           {"two points stay", Key::Remove, 1, false, 0, {{10, 0}, {255, 255}}},
       }) {
    SCOPED_TRACE(s.what);
    // Each step continues from the list the previous step left.
    EXPECT_EQ(editor.KeyPress(s.key, s.step), s.changes);
    EXPECT_EQ(points.CurrentIdx(), s.current);
    EXPECT_EQ(dialog.Current(), s.expected);
  }

  // A point added by key lies halfway to the right-hand neighbour, on the curve as it was.
  CurveLut before{};
  // The table is taken before the key is pressed, so the new point's y can be checked against the
  // curve as it was.
  BuildCurveLUT(points, dialog.curves.InterpLinear_Min(), dialog.curves.InterpLinear_Max(), before);
  EXPECT_TRUE(editor.KeyPress(Key::Add));
  ASSERT_EQ(points.Count(), 3);
  EXPECT_EQ(points.CurrentIdx(), 1);
  // Point 0 is current at x 10 and its right neighbour is at 255, so the new x is (10 + 255) / 2 =
  // 132.5, which rounds to even 132.
  EXPECT_EQ(points.Data(1).x, 132);  // round(132.5) to even
  EXPECT_EQ(points.Data(1).y, before[132]);
  // From the last point, halfway to the left one.
  points.SetCurrentIdx(2);
  // Point 2 is the last one, at 255, and its left neighbour is at 132, so (132 + 255) / 2 = 193.5
  // -> 194.
  EXPECT_TRUE(editor.KeyPress(Key::Add));
  EXPECT_EQ(points.Data(2).x, 194);  // round(193.5)

  // Not while dragging, not without the option, not on formula curves.
  dialog.curves.SetEditMode(CurveEditMode::MovePoint);
  EXPECT_FALSE(editor.KeyPress(Key::Right));
  dialog.curves.SetEditMode(CurveEditMode::None);
  // Empty options refuse both adding and removing.
  dialog.curves.SetOptions(CurveOptions{});
  EXPECT_FALSE(editor.KeyPress(Key::Add));
  EXPECT_FALSE(editor.KeyPress(Key::Remove));
  dialog.curves.SetCurveMode(CurveMode::Formula);
  EXPECT_FALSE(editor.KeyPress(Key::Right));
  // Four points show that none of the refused keys added or removed anything.
  EXPECT_EQ(points.Count(), 4);
}

TEST(CurveEditorTest, DragStaysBetweenTheNeighboursAndInsideTheGraph) {
  struct Case {
    int grab;
    double mouseX, mouseY;
    CurvePoint expected;
  };
  // A drag keeps x at least one unit away from each neighbour and y within 0..255. The mouse at x
  // 400 therefore stops point 1 at 254, and a mouse above the graph stops it at y 255. The end
  // points are bounded the same way: point 0 can reach at most 101, and point 2 no lower than 103.
  // Mouse row 150 maps to y 127.5.
  for (const Case& c : std::vector<Case>{
           {1, 400, 150, {254, 127.5}},  // one unit left of the right neighbour
           {1, -100, -50, {1, 255}},     // above the graph
           {1, 125, 400, {102, 0}},
           {0, -100, 150, {0, 127.5}},
           {0, 400, 150, {101, 127.5}},
           {2, 400, 400, {255, 0}},
           {2, -100, 150, {103, 127.5}},
       }) {
    SCOPED_TRACE(testing::Message() << "point " << c.grab << " to " << c.mouseX << ", " << c.mouseY);
    Dialog dialog({{0, 0}, {102, 51}, {255, 255}});
    ToneCurveEditor& editor = dialog.editor;
    const CurvePoint p = dialog.curves.Points().Data(c.grab);
    // The press lands exactly on the point's screen position, so the hit test grabs it.
    editor.MouseDown(ToneCurveEditor::Button::Left, editor.CurveToScreenX(p.x), editor.CurveToScreenY(p.y));
    ASSERT_EQ(dialog.curves.GetCurrentPoint_IDX(), c.grab);
    ToneCurveEditor::Cursor cursor;
    EXPECT_TRUE(editor.MouseMove(c.mouseX, c.mouseY, cursor));
    const CurvePoint moved = dialog.curves.Points().Data(c.grab);
    EXPECT_NEAR(moved.x, c.expected.x, 1e-4);
    EXPECT_NEAR(moved.y, c.expected.y, 1e-4);
  }
}

TEST(CurveEditorTest, DragHandlersRestrictAndAdjustTheMove) {
  struct Case {
    PointMovement canMove;
    bool changed;
    CurvePoint expected;
  };
  // The handler's answer limits each move. Free moves both coordinates, XOnly keeps y at 51, and
  // YOnly keeps x at 102. Fixed leaves the point alone, and MouseMove then returns false. The
  // second move to (400, -50) clamps to 254 and 255.
  for (const Case& c : std::vector<Case>{{PointMovement::Free, true, {254, 255}},
                                         {PointMovement::XOnly, true, {254, 51}},
                                         {PointMovement::YOnly, true, {102, 255}},
                                         {PointMovement::Fixed, false, {102, 51}}}) {
    SCOPED_TRACE(static_cast<int>(c.canMove));
    Dialog dialog({{0, 0}, {102, 51}, {255, 255}});
    ToneCurveEditor& editor = dialog.editor;
    std::vector<CurvePoint> told;
    editor.OnMovePoint = [&](CurvePoint current, int index, PointMovement& canMove) {
      EXPECT_EQ(index, 1);
      told.push_back(current);
      canMove = c.canMove;
    };
    editor.MouseDown(ToneCurveEditor::Button::Left, 125, 225);
    ToneCurveEditor::Cursor cursor;
    EXPECT_EQ(editor.MouseMove(180, 200, cursor), c.changed);
    EXPECT_EQ(editor.MouseMove(400, -50, cursor), c.changed);
    EXPECT_EQ(dialog.curves.Points().Data(1), c.expected);
    // Every step starts from the point as it was when the button went down.
    EXPECT_EQ(told, (Points{{102, 51}, {102, 51}}));
  }

  Dialog dialog({{0, 0}, {102, 51}, {255, 255}});
  // The handler may replace the target point. Its value skips the editor's one-unit limit seen
  // above, so 300 becomes 254.9 and 10 is kept.
  dialog.editor.OnMovingPoint = [](CurvePoint& moving) { moving = {300, 10}; };
  dialog.editor.MouseDown(ToneCurveEditor::Button::Left, 125, 225);
  ToneCurveEditor::Cursor cursor;
  EXPECT_TRUE(dialog.editor.MouseMove(180, 200, cursor));
  EXPECT_EQ(dialog.curves.Points().Data(1), (CurvePoint{254.9, 10}));  // the list's spacing
}

// The path keeps the table's clipped ends, starts and ends on its first and last entry and
// strays from no table point by more than the table's sharpest bend in one step: a run is
// recognised as straight or not one entry after it ends.
TEST(CurveEditorTest, CurvePolylineSimplifiesTheTableFaithfully) {
  struct Case {
    Points points;
    int minFitting, maxFitting;
  };
  // The cases are: the identity line; a steep line that is clipped to 0 below x 40 and to 255
  // above x 200; a line that never reaches 0 or 255; and a four-point wave. For the first three,
  // MinFittingX and MaxFittingX are expected at the ends of the unclipped part. A curve clipped
  // nowhere gives 0 and 255, and the wave leaves them unchecked.
  for (const Case& c : std::vector<Case>{{{{0, 0}, {255, 255}}, 0, 255},
                                         {{{40, 0}, {200, 255}}, 40, 200},
                                         {{{0, 30}, {255, 200}}, 0, 255},
                                         {{{30, 0}, {90, 200}, {160, 60}, {220, 255}}, -1, -1}}) {
    SCOPED_TRACE(testing::Message() << c.points.size() << " points from x " << c.points.front().x);
    Dialog dialog(c.points);
    ToneCurveEditor& editor = dialog.editor;
    const Screen path = editor.CurvePolyline();
    CurveLut lut{};
    BuildCurveLUT(dialog.curves.Points(), dialog.curves.InterpLinear_Min(), dialog.curves.InterpLinear_Max(), lut);
    if (c.minFitting >= 0) {
      EXPECT_EQ(editor.MinFittingX(), c.minFitting);
      EXPECT_EQ(editor.MaxFittingX(), c.maxFitting);
    }
    ASSERT_GE(path.size(), 2u);
    int bend = 0;
    // The bend is the table's largest second difference, and the allowed gap below converts it to
    // screen pixels through yratio.
    for (int i = 1; i < 255; ++i) bend = std::max(bend, std::abs(lut[i + 1] - 2 * lut[i] + lut[i - 1]));
    const double allowed = bend * editor.Geometry().yratio + 1e-9;
    const auto screen = [&](int i) {
      return std::array<double, 2>{editor.CurveToScreenX(i), editor.CurveToScreenY(lut[i])};
    };
    EXPECT_EQ(path.front(), screen(0));
    EXPECT_EQ(path.back(), screen(255));
    size_t segment = 0;
    for (int i = 0; i < 256; ++i) {
      const std::array<double, 2> q = screen(i);
      // Entry 254 may be the last one kept, whose place the end point takes.
      if (i > 0 && i < 254 && (lut[i] == 0 || lut[i] == 255)) {
        EXPECT_NE(std::find(path.begin(), path.end(), q), path.end()) << i;
      }
      while (segment + 2 < path.size() && path[segment + 1][0] < q[0]) ++segment;
      const std::array<double, 2>&a = path[segment], &b = path[segment + 1];
      // The path's height at this x is interpolated linearly along the segment.
      const double y = a[1] + (b[1] - a[1]) * (q[0] - a[0]) / (b[0] - a[0]);
      EXPECT_NEAR(q[1], y, allowed) << i;
    }
  }
  Dialog identity;
  // A straight identity curve simplifies to just its two end points.
  EXPECT_EQ(identity.editor.CurvePolyline().size(), 2u);
  identity.curves.SetCurveMode(CurveMode::Formula);
  // In formula mode the editor returns neither a path nor point centres.
  EXPECT_TRUE(identity.editor.CurvePolyline().empty());
  EXPECT_TRUE(identity.editor.PointCentres().empty());
}

}  // namespace
}  // namespace mondoray
