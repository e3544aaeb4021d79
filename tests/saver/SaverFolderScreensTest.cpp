// A design's folder on two monitors with Screens 1, offscreen (TwoMonitors.json: the primary 1024 x
// 768 at (0, 0), a second 800 x 600 at (1024, 0)): every monitor shows the same item, each at its
// own anchor, and the next item on both at once; the videos play on one player feeding each
// monitor's output.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <functional>
#include <memory>
#include <string>

#include "platform/media/VideoView.h"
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

}  // namespace
}  // namespace brisolet::saver_test
