// A mix after the conversion on open remakes the picture from the kept colour stage and replays
// the edits since, as if the photo had been converted with that mix: the same bytes as opening
// with the mix and replaying, one command for undo, one mix entry at the head of the history.

#include <gtest/gtest.h>

#include "shell/auto_convert.h"
#include "shell/edit.h"
#include "shell/edit_values.h"
#include "shell/session.h"
#include "history_support.h"
#include "test_support.h"

namespace mondoray {
namespace {

using test::Texts;

struct ConvertingSession {
  Session session;
  explicit ConvertingSession(const GreyMixSettings& mix = {}, bool keep = true) {
    session.keepColourStage = keep;
    session.openMix = mix;
    session.afterLoad = [this](Processor& proc) { AutoConvert(proc, {}, session.Conversion()); };
  }
};

class SessionMixTest : public ::testing::Test {
 protected:
  void SetUp() override { photo_ = test::WritePhoto(dir_, "photo.png", 90, 60); }
  test::ScratchDir dir_;
  std::string photo_;
};

TEST_F(SessionMixTest, AMixAfterEditsGivesTheBytesOfConvertingWithItAndReplaying) {
  const std::vector<std::string> edits = {"rotate=90", "select=3,4,50,70", "crop", "curve=0:0,64:40,255:255"};
  const Edit mix = ParseEdit("mix=film=tri-x-400,filter=red,blue=-40,orange=30");

  ConvertingSession edited;
  edited.session.Open(photo_);
  for (const std::string& e : edits) edited.session.Apply(ParseEdit(e));
  const std::vector<Edit> before = edited.session.History();
  Bitmap beforeMix;
  beforeMix.Assign(edited.session.Image());
  edited.session.Apply(mix);
  EXPECT_EQ(edited.session.History().front(), mix);
  EXPECT_EQ(edited.session.History().size(), before.size() + 1);
  EXPECT_EQ(edited.session.CurrentMix(), GreyMixOf(mix));

  ConvertingSession converted(GreyMixOf(mix), false);
  converted.session.Open(photo_);
  for (const std::string& e : edits) converted.session.Apply(ParseEdit(e));
  EXPECT_TRUE(test::SamePixels(edited.session.Image(), converted.session.Image()));

  // The history replays on a fresh open (a recipe) to the same bytes.
  ConvertingSession replay;
  replay.session.Open(photo_);
  for (const Edit& e : edited.session.History()) replay.session.Apply(e);
  EXPECT_TRUE(test::SamePixels(replay.session.Image(), edited.session.Image()));
  EXPECT_EQ(Texts(replay.session.History()), Texts(edited.session.History()));

  // One undo takes the whole remake back.
  edited.session.Undo();
  EXPECT_TRUE(test::SamePixels(edited.session.Image(), beforeMix));
  EXPECT_EQ(Texts(edited.session.History()), Texts(before));
  EXPECT_TRUE(edited.session.CurrentMix().IsDefault());
}

TEST_F(SessionMixTest, ALaterMixReplacesTheEarlierAndTheDefaultLeavesNoEntry) {
  ConvertingSession s;
  s.session.keepOriginal = true;  // for going back
  s.session.Open(photo_);
  Bitmap plain;
  plain.Assign(s.session.Image());
  s.session.Apply(ParseEdit("mix=filter=red"));
  s.session.Apply(ParseEdit("rotate=180"));
  s.session.Apply(ParseEdit("mix=filter=blue,green=50"));
  EXPECT_EQ(Texts(s.session.History()), (std::vector<std::string>{"mix=filter=blue,green=50", "rotate=180"}));
  s.session.Apply(ParseEdit("mix"));
  EXPECT_EQ(Texts(s.session.History()), std::vector<std::string>{"rotate=180"});
  s.session.Apply(ParseEdit("rotate=180"));
  EXPECT_TRUE(test::SamePixels(s.session.Image(), plain));

  // Going back to the start drops the mix with the rest.
  s.session.Apply(ParseEdit("mix=base=panchromatic"));
  s.session.GoBackTo(0);
  EXPECT_TRUE(s.session.History().empty());
  EXPECT_TRUE(test::SamePixels(s.session.Image(), plain));
}

TEST_F(SessionMixTest, WithoutAColourStageAMixIsAGreyStepAndABadMixChangesNothing) {
  Session s;  // as apply opens: no conversion
  s.Open(photo_);
  Bitmap colour;
  colour.Assign(s.Image());
  s.Apply(ParseEdit("mix=film=hp5"));
  EXPECT_FALSE(test::SamePixels(s.Image(), colour));
  const Rgb px = s.Image().RGBRow(10)[10];
  EXPECT_TRUE(px.r == px.g && px.g == px.b);
  EXPECT_EQ(Texts(s.History()), std::vector<std::string>{"mix=film=hp5"});

  ConvertingSession converting;
  converting.session.Open(photo_);
  Bitmap converted;
  converted.Assign(converting.session.Image());
  Edit cancelling{"mix", {"weights=100:-100:0"}};  // made by hand, past ParseEdit's check
  EXPECT_THROW(converting.session.Apply(cancelling), Error);
  EXPECT_TRUE(test::SamePixels(converting.session.Image(), converted));
  EXPECT_TRUE(converting.session.History().empty());
}

}  // namespace
}  // namespace mondoray
