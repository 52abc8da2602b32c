// Session::GoBackTo: the picture as it was after an earlier entry of the history, made again from
// the opened photo; one undo returns to where it was.

#include <gtest/gtest.h>

#include "shell/auto_convert.h"
#include "shell/session.h"
#include "history_support.h"
#include "test_support.h"

namespace mondoray {
namespace {

using test::Texts;

TEST(SessionGoBackTest, AnEarlierEntryIsMadeAgainFromTheOpenedPhotoAndOneUndoReturns) {
  const std::string photo = test::SamplePath("coffee_600x400.png");
  Session session;
  session.keepOriginal = true;
  session.afterLoad = [](Processor& p) { AutoConvert(p); };
  session.Open(photo);
  session.ApplyFilter(FilterType::DepthCorrection, 40, 5);
  session.Rotate(1);
  const Bitmap afterTwo = test::Copy(session.Image());
  session.View().SelectRect(10, 10, 200, 300);
  session.Crop();
  session.Resize(100, 60, ResampleFilter::Lanczos3);
  const std::vector<std::string> all = Texts(session.History());
  const Bitmap last = test::Copy(session.Image());

  session.GoBackTo(2);
  EXPECT_TRUE(test::SamePixels(session.Image(), afterTwo));
  EXPECT_EQ(Texts(session.History()), (std::vector<std::string>{all[0], all[1]}));
  // "Vorher" lines up with the turned picture, no longer with the crop.
  EXPECT_EQ(session.OriginalAsEdited().Width(), 400);

  session.Undo();
  EXPECT_TRUE(test::SamePixels(session.Image(), last));
  EXPECT_EQ(Texts(session.History()), all);

  // Back to the photo as opened and converted; past the end, nothing.
  session.GoBackTo(0);
  Session fresh;
  fresh.afterLoad = session.afterLoad;
  fresh.Open(photo);
  EXPECT_TRUE(test::SamePixels(session.Image(), fresh.Image()));
  EXPECT_TRUE(session.History().empty());
  session.GoBackTo(0);
  EXPECT_TRUE(session.undo.CanUndo());
  session.Undo();
  EXPECT_EQ(Texts(session.History()), all);
}

}  // namespace
}  // namespace mondoray
