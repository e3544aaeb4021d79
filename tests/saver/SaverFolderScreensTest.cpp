// A design's folder on two monitors with Screens 1, offscreen (TwoMonitors.json: the primary 1024 x
// 768 at (0, 0), a second 800 x 600 at (1024, 0)): every monitor shows the same item, each at its
// own anchor, and the next item on both at once; the videos play on one player feeding each
// monitor's output. Monitors plugged in or out while it runs (a ScreenSet of the test's own) get the
// item shown at once, and the show goes on where it was.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/VideoView.h"
#include "saver/FolderShow.h"
#include "saver/PaintBox.h"
#include "saver/SaverForm.h"
#include "tests/saver/SaverFixtures.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::saver_test {
namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

const std::vector<QRect> kLeftAndRight{{0, 0, 1024, 768}, {1024, 0, 800, 600}};
// The right monitor unplugged, then one of 640 x 480 plugged in below the primary.
const std::vector<QRect> kPrimaryAlone{{0, 0, 1024, 768}};
const std::vector<QRect> kThirdBelow{{0, 0, 1024, 768}, {0, 768, 640, 480}};

class SaverFolderScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the offscreen platform was not given two screens";
    ASSERT_TRUE(QDir(world.dir.path()).mkdir(QStringLiteral("shown")));
  }
  QString Folder() const { return QDir(world.dir.path()).filePath(QStringLiteral("shown")); }
  void Present(TSaverForm& form) {
    form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    form.setGeometry(QGuiApplication::primaryScreen()->geometry());
    form.show();
    SaverWorld::Settle();
  }
  SaverWorld world;
};

TEST_F(SaverFolderScreensTest, EveryMonitorShowsTheSamePictureAndTheNextOneTogether) {
  const std::pair<const char*, QColor> pictures[] = {{"1.png", Qt::red}, {"2.png", Qt::green}};
  for (const auto& [name, colour] : pictures) {
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QDir(Folder()).filePath(QString::fromUtf8(name)), "PNG"));
  }
  design::SaverSettings design = ImageDesign({}, 100, 80, 5);
  design.Folder = Folder().toStdString();
  design.Screens = 1;
  world.Store(design);
  test_support::FakeClock clock;
  TSaverForm form(world.app.get());
  form.FolderClock = &clock;
  Present(form);
  ASSERT_TRUE(WaitFor([&] { return form.ImageTimer->Enabled(); })) << "no first picture";
  form.ImageTimer->SetEnabled(false);
  form.ImageTimerTimer();
  SaverWorld::Settle();
  // The bottom-right anchor of each monitor.
  const QPoint left(1024 - 50, 768 - 40);
  const QPoint right(1024 + 800 - 50, 600 - 40);
  const auto colours = [&] {
    const QImage screen = Screen(form);
    return std::make_pair(screen.pixelColor(left), screen.pixelColor(right));
  };
  EXPECT_EQ(colours(), std::make_pair(QColor(Qt::red), QColor(Qt::red)));
  EXPECT_EQ(NonBlack(Screen(form), QRect(0, 0, 1824, 768)), 2 * 100 * 80);
  ASSERT_TRUE(WaitFor([&] { return form.FolderItems->Round().size() == 2; }));
  SaverWorld::Settle(50);
  clock.Advance(10000);
  ASSERT_TRUE(WaitFor([&] { return colours().first == QColor(Qt::green); }));
  EXPECT_EQ(colours(), std::make_pair(QColor(Qt::green), QColor(Qt::green)));
  EXPECT_EQ(NonBlack(Screen(form), QRect(0, 0, 1824, 768)), 2 * 100 * 80);
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

TEST_F(SaverFolderScreensTest, OnePlayerFeedsEveryMonitorClipAfterClip) {
  for (const char* name : {"a.avi", "b.avi"}) {
    QFile file(QDir(Folder()).filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("RIFF\x10\0\0\0AVI LIST", 16));
  }
  auto media = std::make_shared<test::FakeMedia>();
  media->videos["a.avi"] = {QSize(64, 48), {Qt::red, Qt::red, Qt::red}, 50000};
  media->videos["b.avi"] = {QSize(64, 32), {Qt::green, Qt::green, Qt::green}, 50000};
  design::SaverSettings design;
  design.Folder = Folder().toStdString();
  design.Pos = 5;
  design.Screens = 1;
  design.Fit = 1;
  world.Store(design);
  TSaverForm form(world.app.get());
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  Present(form);
  ASSERT_TRUE(WaitFor([&] { return !media->taken.empty(); }));
  ASSERT_EQ(form.Others.size(), 1u);
  TSaverForm::OtherScreen& other = *form.Others[0];
  ASSERT_NE(other.panel, nullptr);
  // 4:3 fills both monitors; then 2:1 is as wide as each, at its bottom.
  EXPECT_EQ(other.panel->geometry(), QRect(1024, 0, 800, 600));
  ASSERT_TRUE(WaitFor([&] { return media->taken.back().file == "b.avi"; }));
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(0, 256, 1024, 512));
  EXPECT_EQ(other.panel->geometry(), QRect(1024, 200, 800, 400));
  EXPECT_EQ(other.view->geometry(), QRect(0, 0, 800, 400));
  const quint64 before = other.view->ConvertedFrames();
  ASSERT_TRUE(WaitFor([&] { return other.view->ConvertedFrames() > before; }))
      << "the second monitor gets no frames";
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

// A picture of the folder standing when the monitors change: an unplugged monitor takes its surface
// with it, one plugged in shows the same picture at its own anchor at the next tick, and the next
// picture comes on every monitor as now plugged. The show is the same one: not started again, its
// order going on.
TEST_F(SaverFolderScreensTest, ThePictureShownFollowsTheMonitors) {
  const std::pair<const char*, QColor> pictures[] = {{"1.png", Qt::red}, {"2.png", Qt::green}};
  for (const auto& [name, colour] : pictures) {
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QDir(Folder()).filePath(QString::fromUtf8(name)), "PNG"));
  }
  design::SaverSettings design = ImageDesign({}, 100, 80, 5);
  design.Folder = Folder().toStdString();
  design.Screens = 1;
  world.Store(design);
  PluggedMonitors monitors(kLeftAndRight);
  test_support::FakeClock clock;
  TSaverForm form(world.app.get());
  form.FolderClock = &clock;
  form.UseScreens(&monitors);
  Present(form);
  ASSERT_TRUE(WaitFor([&] { return form.ImageTimer->Enabled(); })) << "no first picture";
  form.ImageTimer->SetEnabled(false);
  form.ImageTimerTimer();
  SaverWorld::Settle();
  const FolderShow* show = form.FolderItems;
  ASSERT_NE(show, nullptr);

  monitors.Become(kPrimaryAlone);
  SaverWorld::Settle();
  EXPECT_EQ(form.geometry(), QRect(0, 0, 1024, 768));
  EXPECT_TRUE(form.Others.empty());
  EXPECT_TRUE(form.findChildren<TPaintBox*>(QStringLiteral("OtherShowBox")).empty())
      << "the unplugged monitor's surface is left";

  monitors.Become(kThirdBelow);
  SaverWorld::Settle();
  EXPECT_EQ(form.geometry(), QRect(0, 0, 1024, 1248));
  ASSERT_EQ(form.Others.size(), 1u);
  EXPECT_FALSE(form.ImageTimer->Enabled()) << "the ticks were started again";
  form.ImageTimerTimer();
  SaverWorld::Settle();
  // The bottom-right anchor of the primary and of the monitor below it.
  const QPoint primary(1024 - 50, 768 - 40);
  const QPoint below(640 - 50, 768 + 480 - 40);
  const auto colours = [&] {
    const QImage screen = Screen(form);
    return std::make_pair(screen.pixelColor(primary), screen.pixelColor(below));
  };
  EXPECT_EQ(colours(), std::make_pair(QColor(Qt::red), QColor(Qt::red)));
  EXPECT_EQ(NonBlack(Screen(form), QRect(0, 0, 1024, 1248)), 2 * 100 * 80);
  EXPECT_EQ(form.FolderItems, show) << "the folder's show was made again";
  EXPECT_EQ(form.findChildren<FolderShow*>().size(), 1);

  ASSERT_TRUE(WaitFor([&] { return form.FolderItems->Round().size() == 2; }));
  SaverWorld::Settle(50);
  clock.Advance(10000);
  ASSERT_TRUE(WaitFor([&] { return colours().second == QColor(Qt::green); }))
      << "the monitor plugged in does not get the next picture";
  EXPECT_EQ(colours(), std::make_pair(QColor(Qt::green), QColor(Qt::green)));
  EXPECT_EQ(NonBlack(Screen(form), QRect(0, 0, 1024, 1248)), 2 * 100 * 80);
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

// The video playing when the monitors change goes on playing, not opened again: an unplugged
// monitor takes its panel and its output with it, one plugged in gets a panel at its anchor with
// the video's own fit, fed by the same player.
TEST_F(SaverFolderScreensTest, TheVideoPlayingFollowsTheMonitors) {
  for (const char* name : {"a.avi", "b.avi"}) {
    QFile file(QDir(Folder()).filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("RIFF\x10\0\0\0AVI LIST", 16));
  }
  auto media = std::make_shared<test::FakeMedia>();
  // The first plays for ten seconds, long past the test's changes.
  media->videos["a.avi"] = {QSize(64, 48), std::vector<QColor>(100, Qt::red), 100000};
  media->videos["b.avi"] = {QSize(64, 32), {Qt::green, Qt::green, Qt::green}, 50000};
  design::SaverSettings design;
  design.Folder = Folder().toStdString();
  design.Pos = 5;
  design.Screens = 1;
  design.Fit = 1;
  world.Store(design);
  PluggedMonitors monitors(kLeftAndRight);
  TSaverForm form(world.app.get());
  form.UseScreens(&monitors);
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  Present(form);
  ASSERT_TRUE(WaitFor([&] { return !media->taken.empty(); }));
  ASSERT_EQ(form.Others.size(), 1u);
  const FolderShow* show = form.FolderItems;
  ASSERT_NE(show, nullptr);

  monitors.Become(kPrimaryAlone);
  SaverWorld::Settle();
  EXPECT_EQ(form.geometry(), QRect(0, 0, 1024, 768));
  EXPECT_TRUE(form.Others.empty());
  EXPECT_TRUE(form.findChildren<platform::TPanel*>(QStringLiteral("OtherMovePanel")).empty())
      << "the unplugged monitor's panel is left";
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(0, 0, 1024, 768));

  monitors.Become(kThirdBelow);
  SaverWorld::Settle();
  EXPECT_EQ(form.geometry(), QRect(0, 0, 1024, 1248));
  ASSERT_EQ(form.Others.size(), 1u);
  TSaverForm::OtherScreen& other = *form.Others[0];
  ASSERT_NE(other.panel, nullptr);
  // 4:3 fills the monitor below as it fills the primary.
  EXPECT_EQ(other.panel->geometry(), QRect(0, 768, 640, 480));
  EXPECT_EQ(other.view->geometry(), QRect(0, 0, 640, 480));
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(0, 0, 1024, 768));
  const quint64 before = other.view->ConvertedFrames();
  ASSERT_TRUE(WaitFor([&] { return other.view->ConvertedFrames() > before; }))
      << "the monitor plugged in gets no frames";
  const auto opened = [&](const char* name) {
    return std::count_if(media->opened.begin(), media->opened.end(), [name](const std::string& path) {
      return QFileInfo(QString::fromStdString(path)).fileName() == QString::fromUtf8(name);
    });
  };
  EXPECT_EQ(opened("a.avi"), 1) << "the video playing was opened again";
  EXPECT_EQ(media->taken.back().file, "a.avi");
  EXPECT_EQ(form.FolderItems, show) << "the folder's show was made again";
  EXPECT_EQ(form.findChildren<FolderShow*>().size(), 1);
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

}  // namespace
}  // namespace brisolet::saver_test
