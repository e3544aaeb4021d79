// Widget tests need a QApplication before the first widget exists. They run on Qt's offscreen
// platform unless the environment names another, so that listing and running them needs no display,
// and they find the player's module in the build tree.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef BRISOLET_TEST_MEDIA_DIR
  // The player's module where the build put it; the program itself finds it beside itself.
  if (qEnvironmentVariableIsEmpty("BRISOLET_MEDIA_DIR"))
    qputenv("BRISOLET_MEDIA_DIR", BRISOLET_TEST_MEDIA_DIR);
#endif
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
