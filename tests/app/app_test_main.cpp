// The desktop program's tests need a QApplication; without a display they use Qt's offscreen
// platform.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/darkroom.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  mondoray::ApplyDarkroom(application);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
