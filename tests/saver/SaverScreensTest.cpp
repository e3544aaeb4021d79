// The saver window on two monitors, offscreen: Qt's offscreen platform given two screens side by
// side (TwoMonitors.json: the primary "left" 1024 x 768 at (0, 0), "right" 800 x 600 at (1024, 0)).
// The window is shown over the primary, as the framework does; with Screens 1 or 2 it spans both,
// and what it puts on the screen is read back from its picture pixel by pixel. Monitors plugged in
// or out while it runs come from a ScreenSet of the test's own, as the offscreen platform cannot
// change its screens.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/VideoView.h"
#include "saver/SaverForm.h"
#include "saver/ScreenSet.h"
#include "tests/saver/SaverFixtures.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::saver_test {
namespace {

void PresentOnPrimary(TSaverForm& form) {
  form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  form.setGeometry(QGuiApplication::primaryScreen()->geometry());
  form.show();
  SaverWorld::Settle();
}

// The quadrant picture of 100 x 80 stretched to 200 x 160 with its corner at `at`, and nothing
// else drawn in `area`.
void ExpectPictureIn(const QImage& screen, const QRect& area, QPoint at) {
  SCOPED_TRACE("picture at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")");
  EXPECT_EQ(NonBlack(screen, area), 200 * 160);
  EXPECT_EQ(NonBlack(screen, QRect(at, QSize(200, 160))), 200 * 160);
  for (const QPoint p : {QPoint(0, 0), QPoint(99, 79), QPoint(100, 0), QPoint(0, 80), QPoint(199, 159)})
    EXPECT_EQ(screen.pixelColor(at + p).name().toStdString(),
              QuadrantColour(p.x() / 2, p.y() / 2, 100, 80).name().toStdString())
        << "at picture pixel (" << p.x() << ", " << p.y() << ")";
}

class SaverScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the offscreen platform was not given two screens";
  }
  QString Bitmap() { return MakeQuadrantBitmap(world.dir.path(), QStringLiteral("q.bmp"), 100, 80); }
  SaverWorld world;
};

struct ScreensCase {
  const char* name;
  int screens;
  QRect window;                  // the saver's window once shown
  std::vector<QPoint> pictures;  // where the pictures stand, in the window
};

class SaverScreensImageTest : public SaverScreensTest, public ::testing::WithParamInterface<ScreensCase> {};

// The bottom-right anchor: (824, 608) of the primary, (600, 440) of the right monitor; the
// bounding rectangle is 1824 x 768.
TEST_P(SaverScreensImageTest, PicturesStandAtTheAnchorOfEachScreen) {
  const ScreensCase& c = GetParam();
  design::SaverSettings design = ImageDesign(Bitmap(), 200, 160, 5);
  design.Screens = c.screens;
  world.Store(design);
  TSaverForm form(world.app.get());
  PresentOnPrimary(form);
  form.ImageTimer->SetEnabled(false);
  ASSERT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
  EXPECT_EQ(form.geometry(), c.window);
  EXPECT_EQ(form.Others.size() + 1, c.pictures.size());
  for (int tick = 0; tick < 3; ++tick) form.ImageTimerTimer();
  SaverWorld::Settle();
  const QImage screen = Screen(form);
  ASSERT_EQ(screen.size(), c.window.size());
  EXPECT_EQ(NonBlack(screen, screen.rect()), static_cast<int>(c.pictures.size()) * 200 * 160);
  for (const QPoint& at : c.pictures) ExpectPictureIn(screen, QRect(at, QSize(200, 160)), at);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, SaverScreensImageTest,
    ::testing::Values(ScreensCase{"PrimaryAlone", 0, {0, 0, 1024, 768}, {{824, 608}}},
                      ScreensCase{"EachMonitor", 1, {0, 0, 1824, 768}, {{824, 608}, {1624, 440}}},
                      ScreensCase{"AcrossAll", 2, {0, 0, 1824, 768}, {{1624, 608}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With Screens 1 and a video, the second monitor's panel is fed by the one player: the frames are
// decoded once (the fake back end opened once) and both outputs convert them.
TEST_F(SaverScreensTest, OnePlayerFeedsThePanelOfEachMonitor) {
  const QString file = QDir(world.dir.path()).filePath(QStringLiteral("fake.avi"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("frames come from the fake back end") > 0);
  }
  design::SaverSettings design;
  design.FileName = file.toStdString();
  design.Hsize = 320;
  design.Vsize = 240;
  design.Pos = 3;
  design.Effect = 1;
  // Speed 0: the timer does not run, the test steps the motion itself.
  design.EffectSpeed = 0;
  design.HstepF = 5;
  design.VstepF = 3;
  design.Screens = 1;
  design.Fit = 1;
  world.Store(design);
  TSaverForm form(world.app.get());
  auto media = std::make_shared<test::FakeMedia>();
  media->video = {QSize(64, 48), {Qt::red, Qt::green, Qt::blue, Qt::yellow}, 125000};
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  PresentOnPrimary(form);
  ASSERT_FALSE(form.VideoTimer->Running());
  ASSERT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
  EXPECT_EQ(media->opened.size(), 1u) << "one player for both monitors";
  ASSERT_EQ(form.Others.size(), 1u);
  // Fit 1 on each monitor's own shape: 1024 x 768 and 800 x 600 are both 4:3, as the video is.
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(0, 0, 1024, 768));
  TSaverForm::OtherScreen& other = *form.Others[0];
  ASSERT_NE(other.panel, nullptr);
  EXPECT_EQ(other.panel->geometry(), QRect(1024, 0, 800, 600));
  EXPECT_EQ(other.view->geometry(), QRect(0, 0, 800, 600));
  QDeadlineTimer deadline(5000);
  while (other.view->ConvertedFrames() < 2 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_GE(other.view->ConvertedFrames(), 2u) << "the second monitor's output gets no frames";
  EXPECT_GE(form.MediaPlayer1->View()->ConvertedFrames(), 1u);
  SaverWorld::Settle();
  const QImage screen = Screen(form);
  EXPECT_EQ(NonBlack(screen, QRect(1024, 0, 800, 600)), 800 * 600);
  EXPECT_EQ(NonBlack(screen, QRect(1024, 600, 800, 168)), 0) << "below the right monitor";
  // Each panel moves within its own monitor.
  form.VideoTimerTimer();
  EXPECT_EQ(other.panel->size(), QSize(800, 600));
  EXPECT_TRUE(QRect(1024 - 5, -3, 800 + 10, 600 + 6).contains(other.panel->geometry()))
      << "the right monitor's panel left its monitor";
}

const std::vector<QRect> kLeftAndRight{{0, 0, 1024, 768}, {1024, 0, 800, 600}};

struct PlugCase {
  const char* name;
  int screens;
  std::vector<QRect> after;      // the monitors once changed, the primary first
  QRect window;                  // the saver's window then
  std::vector<QPoint> pictures;  // where the pictures stand then, in the window
};

class SaverPlugTest : public SaverScreensTest, public ::testing::WithParamInterface<PlugCase> {};

// The bottom-right anchor of each monitor as it is after the change; the pictures drawn before it
// are gone, the window spans the monitors as they are now.
TEST_P(SaverPlugTest, PicturesFollowTheMonitors) {
  const PlugCase& c = GetParam();
  design::SaverSettings design = ImageDesign(Bitmap(), 200, 160, 5);
  design.Screens = c.screens;
  world.Store(design);
  PluggedMonitors monitors(kLeftAndRight);
  TSaverForm form(world.app.get());
  form.UseScreens(&monitors);
  PresentOnPrimary(form);
  form.ImageTimer->SetEnabled(false);
  ASSERT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
  ASSERT_EQ(form.geometry(), QRect(0, 0, 1824, 768));
  for (int tick = 0; tick < 3; ++tick) form.ImageTimerTimer();
  SaverWorld::Settle();

  monitors.Become(c.after);
  SaverWorld::Settle();
  EXPECT_EQ(form.geometry(), c.window);
  EXPECT_EQ(form.Others.size() + 1, c.pictures.size());
  for (int tick = 0; tick < 3; ++tick) form.ImageTimerTimer();
  SaverWorld::Settle();
  const QImage screen = Screen(form);
  ASSERT_EQ(screen.size(), c.window.size());
  EXPECT_EQ(NonBlack(screen, screen.rect()), static_cast<int>(c.pictures.size()) * 200 * 160)
      << "a picture drawn before the change is left, or one is missing";
  for (const QPoint& at : c.pictures) ExpectPictureIn(screen, QRect(at, QSize(200, 160)), at);
}

INSTANTIATE_TEST_SUITE_P(
    Plugged, SaverPlugTest,
    ::testing::Values(PlugCase{"EachRightUnplugged", 1, {{0, 0, 1024, 768}}, {0, 0, 1024, 768}, {{824, 608}}},
                      PlugCase{"EachThirdBelow",
                               1,
                               {{0, 0, 1024, 768}, {1024, 0, 800, 600}, {0, 768, 640, 480}},
                               {0, 0, 1824, 1248},
                               {{824, 608}, {1624, 440}, {440, 1088}}},
                      PlugCase{"EachRightGrown",
                               1,
                               {{0, 0, 1024, 768}, {1024, 0, 1280, 1024}},
                               {0, 0, 2304, 1024},
                               {{824, 608}, {2104, 864}}},
                      PlugCase{"EachPrimaryNowRight",
                               1,
                               {{1024, 0, 800, 600}, {0, 0, 1024, 768}},
                               {0, 0, 1824, 768},
                               {{1624, 440}, {824, 608}}},
                      PlugCase{
                          "AcrossRightUnplugged", 2, {{0, 0, 1024, 768}}, {0, 0, 1024, 768}, {{824, 608}}},
                      PlugCase{"AcrossRightGrown",
                               2,
                               {{0, 0, 1024, 768}, {1024, 0, 1280, 1024}},
                               {0, 0, 2304, 1024},
                               {{2104, 864}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Screens 0 keeps the design on the primary's rectangle as it was given, whatever is plugged in:
// the floating picture goes on from where it stands, not from its anchor again.
TEST_F(SaverScreensTest, ThePrimaryAloneIsNotReplaced) {
  design::SaverSettings design = ImageDesign(Bitmap(), 200, 160, 3);
  design.Effect = 1;
  design.HstepF = 5;
  design.VstepF = 5;
  world.Store(design);
  PluggedMonitors monitors(kLeftAndRight);
  TSaverForm form(world.app.get());
  form.UseScreens(&monitors);
  PresentOnPrimary(form);
  form.ImageTimer->SetEnabled(false);
  for (int tick = 0; tick < 3; ++tick) form.ImageTimerTimer();
  const QPoint at(static_cast<int>(form.Object.x), static_cast<int>(form.Object.y));
  ASSERT_NE(at, QPoint(412, 304)) << "the picture did not float away from its anchor";
  monitors.Become({{0, 0, 1024, 768}, {1024, 0, 800, 600}, {0, 768, 640, 480}});
  SaverWorld::Settle();
  EXPECT_EQ(form.geometry(), QRect(0, 0, 1024, 768));
  EXPECT_TRUE(form.Others.empty());
  EXPECT_EQ(QPoint(static_cast<int>(form.Object.x), static_cast<int>(form.Object.y)), at);
  form.ImageTimerTimer();
  SaverWorld::Settle();
  const QPoint next(static_cast<int>(form.Object.x), static_cast<int>(form.Object.y));
  ExpectPictureIn(Screen(form), QRect(0, 0, 1024, 768), next);
}

// A video on every monitor: a monitor unplugged takes its panel and its output with it, one
// plugged in gets a panel the same player feeds; the video is not opened again.
TEST_F(SaverScreensTest, TheOnePlayerFeedsMonitorsPluggedIn) {
  const QString file = QDir(world.dir.path()).filePath(QStringLiteral("fake.avi"));
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("frames come from the fake back end") > 0);
  }
  design::SaverSettings design;
  design.FileName = file.toStdString();
  design.Hsize = 320;
  design.Vsize = 240;
  design.Pos = 5;
  design.Screens = 1;
  world.Store(design);
  PluggedMonitors monitors(kLeftAndRight);
  TSaverForm form(world.app.get());
  form.UseScreens(&monitors);
  auto media = std::make_shared<test::FakeMedia>();
  media->video = {QSize(64, 48), {Qt::red, Qt::green, Qt::blue, Qt::yellow}, 125000};
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  PresentOnPrimary(form);
  ASSERT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
  ASSERT_EQ(form.Others.size(), 1u);

  monitors.Become({{0, 0, 1024, 768}});
  SaverWorld::Settle();
  EXPECT_TRUE(form.Others.empty());
  EXPECT_EQ(form.geometry(), QRect(0, 0, 1024, 768));
  EXPECT_EQ(form.findChildren<platform::TPanel*>(QStringLiteral("OtherMovePanel")).size(), 0)
      << "the unplugged monitor's panel is left";
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(704, 528, 320, 240));

  monitors.Become({{0, 0, 1024, 768}, {0, 768, 640, 480}});
  SaverWorld::Settle();
  EXPECT_EQ(form.geometry(), QRect(0, 0, 1024, 1248));
  ASSERT_EQ(form.Others.size(), 1u);
  TSaverForm::OtherScreen& other = *form.Others[0];
  ASSERT_NE(other.panel, nullptr);
  EXPECT_EQ(other.panel->geometry(), QRect(320, 1008, 320, 240));
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(704, 528, 320, 240));
  QDeadlineTimer deadline(5000);
  while (other.view->ConvertedFrames() < 2 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_GE(other.view->ConvertedFrames(), 2u) << "the monitor plugged in gets no frames";
  EXPECT_EQ(media->opened.size(), 1u) << "the video was opened again";
  SaverWorld::Settle();
  const QImage screen = Screen(form);
  EXPECT_EQ(NonBlack(screen, QRect(320, 1008, 320, 240)), 320 * 240);
  EXPECT_EQ(NonBlack(screen, QRect(0, 768, 320, 480)), 0) << "beside the new monitor's video";
}

}  // namespace
}  // namespace brisolet::saver_test
