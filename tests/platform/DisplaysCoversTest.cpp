// The covers of the monitors beside the saver's: where they go, for every kind of layout, and on
// two screens offscreen that they stand there, black, and that input over them ends the saver.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <optional>

#include "platform/framework/MonitorCovers.h"
#include "platform/framework/SaverInputWatch.h"
#include "tests/support/EventLoop.h"

namespace brisolet::platform {
namespace {

// A layout in desktop coordinates: the screens, the place of the saver and the area left for
// covers. The area is a region because covers may be cut into several rectangles, and how they are
// cut is left open.
struct CoverCase {
  const char* name;
  QList<QRect> screens;
  QRect saver;
  QRegion covered;  // what the covers must cover together
};

class CoverRectsTest : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoverRectsTest, CoverEachMonitorOutsideTheSaverOnce) {
  const CoverCase& c = GetParam();
  const std::vector<QRect> rects = CoverRects(c.screens, c.saver);
  QRegion together;
  // The summed area finds what the region cannot: overlapping covers merge in `together` but count
  // twice here. For TwoMirroredOthers, two covers of 800 by 600 would give the right region but
  // 960000 instead of 480000.
  qint64 area = 0;
  for (const QRect& r : rects) {
    EXPECT_FALSE(r.isEmpty());
    EXPECT_FALSE(r.intersects(c.saver)) << "a cover over the saver";
    together += r;
    area += qint64{r.width()} * r.height();
  }
  EXPECT_EQ(together, c.covered);
  qint64 wanted = 0;
  // The rectangles of a QRegion do not overlap, so their sum is the exact area.
  for (const QRect& r : c.covered) wanted += qint64{r.width()} * r.height();
  EXPECT_EQ(area, wanted) << "covers overlap";
}

// These are also the geometries of the two offscreen screens that the tests further down expect.
const QRect kLeft(0, 0, 1024, 768);
const QRect kRight(1024, 0, 800, 600);

// In OverlappingHalf the second screen spans x 512 to 1535 and the saver ends at 1023, so only the
// 512 columns from 1024 on need a cover. An empty screen gets none, and a saver that matches no
// screen leaves each screen to be covered whole.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CoverRectsTest,
    ::testing::Values(
        CoverCase{"OneMonitor", {kLeft}, kLeft, QRegion()},
        CoverCase{"SideBySide", {kLeft, kRight}, kLeft, QRegion(kRight)},
        CoverCase{"PrimaryAtTheRight",
                  {QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768)},
                  QRect(800, 0, 1024, 768),
                  QRegion(0, 0, 800, 600)},
        CoverCase{"LeftOfTheOriginAndBelow",
                  {kLeft, QRect(-800, 0, 800, 600), QRect(0, 768, 1024, 768)},
                  kLeft,
                  QRegion(-800, 0, 800, 600) + QRegion(0, 768, 1024, 768)},
        CoverCase{"MirrorOfThePrimary", {kLeft, kLeft}, kLeft, QRegion()},
        CoverCase{"TwoMirroredOthers", {kLeft, kRight, kRight}, kLeft, QRegion(kRight)},
        CoverCase{"OverlappingHalf", {kLeft, QRect(512, 0, 1024, 768)}, kLeft, QRegion(1024, 0, 512, 768)},
        CoverCase{"LargerAroundThePrimary",
                  {kLeft, QRect(0, 0, 1920, 1080)},
                  kLeft,
                  QRegion(0, 0, 1920, 1080) - QRegion(kLeft)},
        CoverCase{"EmptyScreen", {kLeft, QRect()}, kLeft, QRegion()},
        CoverCase{"SaverMovedOffItsMonitor", {kRight}, kLeft, QRegion(kRight)}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// The saver as the controller shows it: borderless over the primary screen.
class CoversOnTwoScreens : public ::testing::Test {
 protected:
  // Skipping here also skips the test body, so the bodies can count on two screens and on an
  // exposed saver over the primary one.
  void SetUp() override {
    if (QGuiApplication::screens().size() != 2)
      GTEST_SKIP() << "needs the two offscreen screens of DisplaysTestMain.cpp";
    saver.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    saver.setGeometry(QGuiApplication::primaryScreen()->geometry());
    saver.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&saver));
  }

  // Returns null when there is no cover, and the failed EXPECT does not stop the test, so callers
  // that go on to use the cover assert that it is not null.
  QWidget* OnlyCover(const MonitorCovers& covers) {
    const std::vector<QWidget*> shown = covers.Windows();
    EXPECT_EQ(shown.size(), 1u);
    return shown.empty() ? nullptr : shown.front();
  }

  // As a fixture member it outlives the covers and watches that the test bodies build on its
  // address.
  QWidget saver;
};

TEST_F(CoversOnTwoScreens, TheSecondScreenIsCoveredInBlackWithoutAPointer) {
  MonitorCovers covers(&saver);
  QWidget* cover = OnlyCover(covers);
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->geometry(), QRect(1024, 0, 800, 600));
  EXPECT_TRUE(cover->isVisible());
  EXPECT_EQ(cover->cursor().shape(), Qt::BlankCursor);
  // Showing a cover must not take the activation away from the saver.
  EXPECT_TRUE(cover->testAttribute(Qt::WA_ShowWithoutActivating));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(cover));
  const QImage picture = cover->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  // Both far corners and the middle: the last pixel of an 800 by 600 cover is (799, 599).
  for (const QPoint at : {QPoint(0, 0), QPoint(400, 300), QPoint(799, 599)})
    EXPECT_EQ(picture.pixelColor(at), QColor(Qt::black)) << at.x() << "," << at.y();
  EXPECT_TRUE(covers.Owns(cover));
  EXPECT_FALSE(covers.Owns(&saver));
  EXPECT_TRUE(covers.OwnsWindow(cover->windowHandle()));
  EXPECT_FALSE(covers.OwnsWindow(saver.windowHandle()));
}

TEST_F(CoversOnTwoScreens, ASaverThatMovedIsNotCoveredAndTheCoverIsReused) {
  MonitorCovers covers(&saver);
  QWidget* before = OnlyCover(covers);
  // The saver on the second screen now: the covers follow at the next change of the screens,
  // which a geometry change of a screen would bring.
  saver.setGeometry(1024, 0, 800, 600);
  // No screen really changes; the signal is sent by hand with the old geometry, only to make the
  // covers look again at where the saver is.
  emit QGuiApplication::primaryScreen()->geometryChanged(QGuiApplication::primaryScreen()->geometry());
  // Retried, because the covers may follow later than the signal. The expression runs on each try,
  // and the size check keeps front() away from an empty list.
  QTRY_COMPARE(covers.Windows().size() == 1 ? covers.Windows().front()->geometry() : QRect(),
               QRect(0, 0, 1024, 768));
  // The same widget has moved to the other screen, so a pointer to a cover stays good across such
  // a change.
  EXPECT_EQ(covers.Windows().front(), before);
}

// One kind of input, sent to the cover it is given.
struct InputCase {
  const char* name;
  std::function<void(QWidget*)> send;
};

// WithParamInterface only adds the parameter. TestWithParam would bring in a second testing::Test
// beside the fixture's.
class InputOverACover : public CoversOnTwoScreens, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputOverACover, EndsTheSaver) {
  MonitorCovers covers(&saver);
  QWidget* cover = OnlyCover(covers);
  ASSERT_NE(cover, nullptr);
  int ended = 0;
  // The pointer starts at (1400, 300) on the desktop, over the second screen, and may move 25
  // pixels. `ended` is captured by reference, so it is declared before the watch.
  SaverInputWatch watch(&saver, QPoint(1400, 300), 25, [&ended] { ++ended; });
  watch.SetCovers(&covers);
  GetParam().send(cover);
  // The end comes through the event queue, not from within the input call, hence the retry.
  QTRY_COMPARE(ended, 1);
}

TEST_F(CoversOnTwoScreens, InputOverACoverIsIgnoredUnlessTheWatchKnowsTheCovers) {
  MonitorCovers covers(&saver);
  QWidget* cover = OnlyCover(covers);
  ASSERT_NE(cover, nullptr);
  int ended = 0;
  // The same watch without SetCovers(): a cover is then a window like any other, and its input
  // does not count.
  SaverInputWatch watch(&saver, QPoint(1400, 300), 25, [&ended] { ++ended; });
  QTest::keyClick(cover, Qt::Key_A);
  QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(10, 10));
  // Running the queue first gives the zero below its meaning, as a queued end would have arrived.
  ASSERT_TRUE(test_support::RunQueued()) << "the end of the saver would have been queued by now";
  EXPECT_EQ(ended, 0);
}

TEST_F(CoversOnTwoScreens, SmallMovesOverACoverKeepTheSaver) {
  MonitorCovers covers(&saver);
  QWidget* cover = OnlyCover(covers);
  ASSERT_NE(cover, nullptr);
  int ended = 0;
  SaverInputWatch watch(&saver, QPoint(1400, 300), 25, [&ended] { ++ended; });
  watch.SetCovers(&covers);
  // (1400, 300) is (376, 300) of the cover.
  QTest::mouseMove(cover, QPoint(376 + 25, 300 - 25));
  // The move was exactly 25 on both axes. That is about 35 pixels in a straight line and yet ends
  // nothing: each axis is measured by itself, and the threshold must be exceeded, not just
  // reached.
  ASSERT_TRUE(test_support::RunQueued());
  EXPECT_EQ(ended, 0);
  // Back at the starting x and 26 below the starting y: one axis past the threshold is enough.
  QTest::mouseMove(cover, QPoint(376, 300 + 26));
  QTRY_COMPARE(ended, 1);
}

// Where nobody tells the pointer's place before it moves (Wayland), the first movement over the
// saver's windows is where the threshold counts from: that movement itself ends nothing.
TEST_F(CoversOnTwoScreens, WithoutAnOriginTheFirstMoveSetsIt) {
  MonitorCovers covers(&saver);
  QWidget* cover = OnlyCover(covers);
  ASSERT_NE(cover, nullptr);
  int ended = 0;
  SaverInputWatch watch(&saver, std::nullopt, 25, [&ended] { ++ended; });
  watch.SetCovers(&covers);
  QTest::mouseMove(cover, QPoint(600, 500));
  // Counted from (600, 500), which the first move set, this is exactly 25 on each axis and still
  // within the threshold.
  QTest::mouseMove(cover, QPoint(600 - 25, 500 + 25));
  QTest::qWait(50);
  EXPECT_EQ(ended, 0);
  // 26 to the right of that first place, one more than is allowed.
  QTest::mouseMove(cover, QPoint(600 + 26, 500));
  QTRY_COMPARE(ended, 1);
}

// The saver's own window on another output (a plain top-level child of it) is the saver's: input
// there ends it. A box or a dialog shown over the saver is not: a key pressed in it ends nothing.
struct OwnWindowCase {
  const char* name;
  Qt::WindowType type;
  // How often the saver must be ended by the key and the click together: 1, not 2, for a window of
  // its own.
  int ends;
};

class InputOverASaverWindow : public CoversOnTwoScreens,
                              public ::testing::WithParamInterface<OwnWindowCase> {};

TEST_P(InputOverASaverWindow, EndsTheSaverOnlyForItsOwnWindows) {
  // The type makes it a top-level window in spite of its parent. No covers are set here, so the
  // watch has to tell the saver's own window from a dialog by its parent and its type.
  QWidget window(&saver, GetParam().type);
  window.setGeometry(1024, 0, 800, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int ended = 0;
  SaverInputWatch watch(&saver, QPoint(1400, 300), 25, [&ended] { ++ended; });
  QTest::keyClick(&window, Qt::Key_A);
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_TRUE(test_support::RunQueued()) << "the end of the saver would have been queued by now";
  // Two inputs were sent, but the callback may run only once, so a second input after the end must
  // stay silent.
  EXPECT_EQ(ended, GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(Kinds, InputOverASaverWindow,
                         ::testing::Values(OwnWindowCase{"OwnWindowOnAnotherOutput", Qt::Window, 1},
                                           OwnWindowCase{"DialogOverTheSaver", Qt::Dialog, 0},
                                           OwnWindowCase{"ToolOverTheSaver", Qt::Tool, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The move goes to x 402 of the cover, which is 1426 on the desktop: 26 from the start and just
// past the threshold of 25. The button case presses without releasing, so the press alone has to
// end the saver.
INSTANTIATE_TEST_SUITE_P(
    Kinds, InputOverACover,
    ::testing::Values(
        InputCase{"Key", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }},
        InputCase{"Button", [](QWidget* w) { QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5)); }},
        InputCase{"MoveBeyondTheThreshold", [](QWidget* w) { QTest::mouseMove(w, QPoint(376 + 26, 300)); }}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisolet::platform
