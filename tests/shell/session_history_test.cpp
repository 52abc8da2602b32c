// The session's history: every edit, from the window's flows or as a value, is recorded in a
// form that replays to the same bytes on a fresh open of the same photo; undo pops it, an open
// clears it; crops and resizes travel to a photo of another size.

#include <gtest/gtest.h>

#include <set>

#include "shell/edit.h"
#include "shell/session.h"
#include "history_support.h"
#include "test_support.h"

namespace mondoray {
namespace {

using test::Texts;
using test::WritePhoto;

TEST(SessionHistoryTest, ARecordedSessionOfEveryKindReplaysToTheSameBytes) {
  test::ScratchDir dir;
  const std::string photo = WritePhoto(dir, "photo.png", 90, 60);
  Session session;
  session.Open(photo);
  EXPECT_TRUE(session.History().empty());  // the open is no entry

  // As the window does it: through the session's flows, the selection made in the view.
  session.View().SelectRect(5, 5, 60, 40);
  session.ApplyFilter(FilterType::DepthCorrection, 60, 5);
  session.View().Deselect();
  session.ApplyFilter(FilterType::ContrastEqualize, 40, 7);
  {
    ToneCurves curves;
    curves.SetInterpLinear_Min(20);
    curves.AllPoints().Define(std::vector<CurvePoint>{{0, 0}, {64, 40}, {255, 255}}, false);
    curves.RedPoints().Define(std::vector<CurvePoint>{{0, 10}, {255, 250}}, false);
    session.ApplyCurve([&curves] { return &curves; });
  }
  session.Rotate(1);
  session.View().SelectRect(3, 4, 50, 70);
  session.Crop();
  session.Resize(40, 50, ResampleFilter::Lanczos3);
  // As apply does it: edit values.
  for (const char* step :
       {"gain-offset", "grey-world", "contrast=0.37", "depth=0.35,85", "optimise=auto-equalize,50", "sharpen=68,0.035",
        "wallis=2,2,50,50,50,10,50,false", "select=2,2,30,30", "auto-equalize", "deselect", "rotate=12.5",
        "resample=long:60,triangle", "resample=80%,lanczos3", "select=1,1,20,20", "crop", "curve-space=luminance",
        "curve=0:0,128:100,255:255", "mix=film=hp5,filter=red,blue=-40", "grain=size=3,strength=50,bias=30", "auto", "grey",
        "tone=preset=gold,strength=70", "pixel-format=grey8", "curve=0:20,255:240",
        "edge-map=0.035,0.9,7,0,true"})
    session.Apply(ParseEdit(step));
  const std::vector<Edit> history = session.History();
  // Every kind that changes the picture is in it (select and deselect as the selection went).
  std::set<std::string> kinds;
  for (const Edit& e : history) kinds.insert(e.kind);
  for (const EditKind& kind : EditKinds()) {
    if (kind.name != "curve-space") {
      EXPECT_TRUE(kinds.contains(std::string(kind.name))) << kind.name;
    }
  }

  Session replay;
  replay.Open(photo);
  for (const Edit& e : history) replay.Apply(e);
  EXPECT_TRUE(test::SamePixels(replay.Image(), session.Image()));
  EXPECT_EQ(Texts(replay.History()), Texts(history));
  // Through the text form, as a recipe keeps it.
  Session fromText;
  fromText.Open(photo);
  for (const Edit& e : history) fromText.Apply(ParseEdit(PrintEdit(e)));
  EXPECT_TRUE(test::SamePixels(fromText.Image(), session.Image()));

  session.Open(photo);
  EXPECT_TRUE(session.History().empty());
}

TEST(SessionHistoryTest, UndoRemovesTheLastEntry) {
  test::ScratchDir dir;
  const std::string photo = WritePhoto(dir, "photo.png", 40, 30);
  Session session;
  session.Open(photo);
  session.Apply(ParseEdit("depth=0.35,85"));
  session.Rotate(1);
  ASSERT_EQ(Texts(session.History()), (std::vector<std::string>{"depth=0.35,85", "rotate=90"}));
  session.Undo();
  EXPECT_EQ(Texts(session.History()), (std::vector<std::string>{"depth=0.35,85"}));
  // A filter within a selection brings its select entry; undo takes both.
  session.View().SelectRect(0, 0, 9, 9);
  session.ApplyFilter(FilterType::AutoEqualize, 100, 5);
  EXPECT_EQ(Texts(session.History()),
            (std::vector<std::string>{"depth=0.35,85", "select=0,0,9,9", "optimise=auto-equalize,100,5"}));
  session.Undo();
  EXPECT_EQ(Texts(session.History()), (std::vector<std::string>{"depth=0.35,85"}));
  // A failed edit leaves no entry.
  EXPECT_THROW(session.Apply(ParseEdit("select=100,100,120,120")), Error);
  EXPECT_EQ(session.History().size(), 1u);
}

TEST(SessionHistoryTest, CropAndResizeTravelToAPhotoOfAnotherSize) {
  test::ScratchDir dir;
  const std::string small = WritePhoto(dir, "small.png", 60, 40);
  const std::string large = WritePhoto(dir, "large.png", 120, 80);
  Session session;
  session.Open(small);
  session.View().SelectRect(6, 4, 53, 35);
  session.Crop();
  session.Apply(ParseEdit("resample=50%,lanczos3"));
  session.Apply(ParseEdit("resample=long:20,triangle"));
  EXPECT_EQ(session.Image().Width(), 20);
  EXPECT_EQ(session.Image().Height(), 13);
  EXPECT_EQ(PrintEdit(session.History()[0]), "crop=0.1,0.1,0.9,0.9,6,4,53,35");

  Session other;
  other.Open(large);
  for (const Edit& e : session.History()) other.Apply(e);
  // 120 x 80 cropped by the fractions to 96 x 64, halved to 48 x 32, 20 on the long side.
  EXPECT_EQ(other.Image().Width(), 20);
  EXPECT_EQ(other.Image().Height(), 13);
  EXPECT_EQ(PrintEdit(other.History()[0]), "crop=0.1,0.1,0.9,0.9,12,8,107,71");
}

}  // namespace
}  // namespace mondoray
