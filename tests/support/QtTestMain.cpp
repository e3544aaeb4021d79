// Widget tests need a QApplication before the first widget exists; ctest sets
// QT_QPA_PLATFORM=offscreen for them, so they run without a display.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
