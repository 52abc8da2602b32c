/*
 * Drives a ResizeDialog directly, with no window. Prepare sets the picture's sides before each
 * show, and keystrokes typed with QTest into one edit are checked against the other edit and
 * against Chosen. One dialog is reused over several showings, so the tests also fix what a new
 * Prepare and show reset and what they keep.
 */
#include "app/resize_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "app_fixture.h"

namespace mondoray {
namespace {

// What the user types into one edit, and what the other then shows.
TEST(ResizeDialog, TypedSidesCoupleTheOtherSide) {
  // Worked cases: 3000 × 2000 with 1000 typed gives 1000·2000/3000 = 666.67, shown as 667. On 4 ×
  // 2, typing 5 gives 2.5, rounded to the even 2, while 7 gives 3.5 and so 4. The last case gives
  // 1100000·2000 = 2.2e9, above the 32-bit signed maximum of about 2.147e9.
  struct Case {
    int width, height;
    bool intoWidth;
    const char* typed;
    bool keepAspect;
    const char* other;
  };
  const Case cases[] = {
      {3000, 2000, true, "1000", true, "667"}, {3000, 2000, true, "1001", true, "667"},
      {3000, 2000, true, "75", true, "50"},    {3, 2, true, "1", true, "1"},
      {3, 2, true, "9", true, "6"},            {4, 2, true, "5", true, "2"},  // ties to even
      {4, 2, true, "7", true, "4"},            {3000, 2000, false, "400", true, "600"},
      {3000, 2000, true, "500", false, "2000"},  // unchecked: the height stays
      {3000, 2000, true, "1100000", true, "733333"},  // a 32-bit product would wrap
  };
  ResizeDialog dialog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Prepare before every show puts back the case's own sides, so no case starts from the
    // previous case's typing.
    dialog.Prepare(c.width, c.height);
    dialog.show();
    test::Settle();
    dialog.AspectRatio().setChecked(c.keepAspect);
    QLineEdit& typedInto = c.intoWidth ? dialog.WidthEdit() : dialog.HeightEdit();
    QLineEdit& other = c.intoWidth ? dialog.HeightEdit() : dialog.WidthEdit();
    // Selecting all first makes the typed text replace the filled-in side. keyClicks sends one key
    // at a time, so the coupling runs on every digit and only its last result is checked.
    typedInto.selectAll();
    QTest::keyClicks(&typedInto, QString::fromLatin1(c.typed));
    EXPECT_EQ(typedInto.text(), QString::fromLatin1(c.typed));
    EXPECT_EQ(other.text(), QString::fromLatin1(c.other));
    dialog.hide();
  }
}

// Group separators would be read as 0: the edits take digits only.
TEST(ResizeDialog, TheSidesTakeDigitsOnly) {
  ResizeDialog dialog;
  dialog.Prepare(3000, 2000);
  dialog.show();
  test::Settle();
  // Each character that is not a digit is dropped as it is typed, so "1,000" and "+1000" leave
  // 1000 while "1e3" leaves 13.
  for (const char* typed : {"1,000", "1.000", "1 000", "+1000", "1e3"}) {
    dialog.WidthEdit().selectAll();
    QTest::keyClicks(&dialog.WidthEdit(), QString::fromLatin1(typed));
    EXPECT_EQ(dialog.WidthEdit().text(), typed == std::string("1e3") ? "13" : "1000") << typed;
  }
}

TEST(ResizeDialog, EachShowingStartsFromThePictureWithLanczos3AndKeepsTheBox) {
  ResizeDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Resize/resample");
  dialog.Prepare(640, 480);
  dialog.show();
  test::Settle();
  EXPECT_EQ(dialog.windowTitle(), "Bildgröße ändern");
  EXPECT_EQ(dialog.WidthEdit().text(), "640");
  EXPECT_EQ(dialog.HeightEdit().text(), "480");  // filled from code: not coupled
  EXPECT_EQ(dialog.Filter().currentIndex(), 5);
  EXPECT_EQ(dialog.Filter().count(), 12);
  EXPECT_EQ(dialog.Filter().itemText(11), "Bicubic");
  EXPECT_TRUE(dialog.WidthEdit().hasFocus());
  // These changes show what survives a hide and a new Prepare: the filter returns to index 5, and
  // the unchecked aspect box stays unchecked.
  dialog.AspectRatio().setChecked(false);
  dialog.Filter().setCurrentIndex(1);
  QTest::keyClicks(&dialog.WidthEdit(), "x-");
  EXPECT_EQ(dialog.WidthEdit().text(), "640");  // only whole numbers go in
  dialog.WidthEdit().clear();
  EXPECT_EQ(dialog.Chosen().width, 0);
  dialog.hide();
  dialog.Prepare(3, 2);
  dialog.show();
  test::Settle();
  EXPECT_EQ(dialog.WidthEdit().text(), "3");
  EXPECT_EQ(dialog.HeightEdit().text(), "2");
  EXPECT_EQ(dialog.Filter().currentIndex(), 5);
  EXPECT_FALSE(dialog.AspectRatio().isChecked());
  EXPECT_EQ(dialog.Chosen().filter, ResampleFilter::Lanczos3);
}

}  // namespace
}  // namespace mondoray
