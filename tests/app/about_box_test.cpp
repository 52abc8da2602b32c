// The about box lays out every text whole at its size with the default font, in both languages.

#include "app/about_box.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "app/language.h"
#include "app_fixture.h"

namespace mondoray {
namespace {

TEST(AboutBox, EveryTextFits) {
  for (const UiLanguage language : {UiLanguage::German, UiLanguage::English}) {
    SCOPED_TRACE(language == UiLanguage::German ? "German" : "English");
    ASSERT_TRUE(InstallUiLanguage(language));
    AboutBox box;
    box.show();
    test::Settle();
    for (const QLabel* label : box.findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      SCOPED_TRACE(label->text().toStdString());
      const QRect room = label->contentsRect();
      if (label->wordWrap()) {
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
      } else {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), room.width());
      }
      EXPECT_TRUE(box.rect().contains(label->mapTo(&box, label->rect().bottomRight())));
    }
  }
  InstallUiLanguage(UiLanguage::German);
}

}  // namespace
}  // namespace mondoray
