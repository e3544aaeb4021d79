// The saver's direct way to the screen (platform/os/XDirectPut.h) on a real X server: pictures put
// straight onto the window that shows a widget, read back from the server pixel by pixel; and the
// video view putting its frames that way, converted straight into the put's memory, the same
// picture as Qt's own paint of it. Qt's
// offscreen platform has no X window, so these run on Qt's xcb platform under the Xvfb that
// tests/e2e/saver_e2e.sh starts (case direct_put_on_x); with no X server each test is skipped.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/media/VideoView.h"
#include "platform/os/XDirectPut.h"
#include "tests/saver/XWindowPixels.h"
#include "tests/support/StillFrame.h"

namespace {

using brisolet::platform::DirectPut;
using brisolet::platform::DirectPutTransport;
using brisolet::platform::OpenDirectPut;
using brisolet::saver_test::FirstDifference;
using brisolet::saver_test::ReadWindow;

constexpr QRgb kBlack = 0xff000000u;

// A picture whose every pixel differs from its neighbours: a put in the wrong place shows.
QImage Pattern(int w, int h, int seed) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgb((x * 7 + seed) & 0xff, (y * 11 + seed) & 0xff, (x + y + seed * 3) & 0xff));
  return image;
}

class DirectPutOnX : public ::testing::TestWithParam<DirectPutTransport> {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
      GTEST_SKIP() << "needs Qt's xcb platform and an X server";
    // A black window of 300 x 200 at the screen's corner, and inside it, at (40, 30), the 200 x 120
    // widget that the pictures are put into (a widget without a window of its own).
    top_ = std::make_unique<QWidget>(nullptr,
                                     Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    top_->setAutoFillBackground(true);
    QPalette pal = top_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    top_->setPalette(pal);
    top_->setGeometry(0, 0, 300, 200);
    area_ = new QWidget(top_.get());
    area_->setGeometry(40, 30, 200, 120);
    top_->show();
    QElapsedTimer wait;
    wait.start();
    while (!top_->windowHandle()->isExposed() && wait.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(top_->windowHandle()->isExposed());
    // Qt's own paint of the black window is done before anything is put over it.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    put_ = OpenDirectPut(area_, GetParam());
    ASSERT_NE(put_, nullptr);
    put_->SyncToolkit();
    window_ = static_cast<xcb_window_t>(top_->winId());
    expected_ = QImage(300, 200, QImage::Format_RGB32);
    expected_.fill(kBlack);
  }

  // What the window should show after `image`'s `source` has been put at `at` of the widget.
  void Expect(const QImage& image, const QRect& source, QPoint at) {
    const QRect area(40, 30, 200, 120);
    for (int y = 0; y < source.height(); ++y)
      for (int x = 0; x < source.width(); ++x) {
        const QPoint on = QPoint(40, 30) + at + QPoint(x, y);
        if (area.contains(on))
          expected_.setPixel(on, image.pixel(source.topLeft() + QPoint(x, y)) | 0xff000000u);
      }
  }

  void CheckWindow() {
    put_->Sync();
    EXPECT_EQ(FirstDifference(ReadWindow(window_, QSize(300, 200)), expected_), "");
  }

  std::unique_ptr<QWidget> top_;
  QWidget* area_ = nullptr;
  std::unique_ptr<DirectPut> put_;
  xcb_window_t window_ = 0;
  QImage expected_;
};

TEST_P(DirectPutOnX, PutsTheRectangleOfAPictureAtThePointOfTheWidget) {
  const QImage image = Pattern(60, 50, 1);
  ASSERT_TRUE(put_->Put(image, QRect(10, 5, 40, 30), QPoint(20, 15)));
  Expect(image, QRect(10, 5, 40, 30), QPoint(20, 15));
  CheckWindow();
  EXPECT_EQ(put_->Puts(), 1u);
  EXPECT_EQ(put_->SharedMemory(), GetParam() == DirectPutTransport::Best);
}

TEST_P(DirectPutOnX, ClipsToTheWidget) {
  // Reaching beyond the widget on every side: only the widget's part of the window changes.
  const QImage image = Pattern(260, 180, 2);
  ASSERT_TRUE(put_->Put(image, image.rect(), QPoint(-30, -30)));
  Expect(image, image.rect(), QPoint(-30, -30));
  CheckWindow();
}

TEST_P(DirectPutOnX, ComposedCanvasesGoOutInTheirOrderRoundTheRing) {
  // More puts than the shared memory has pictures, each composed in the canvas, overlapping the
  // one before: the window shows them laid one over the other in their order.
  put_->Reserve(QSize(50, 40));
  for (int i = 0; i < 30; ++i) {
    const QImage image = Pattern(50, 40, i + 3);
    QImage& canvas = put_->Canvas(QSize(50, 40));
    ASSERT_EQ(canvas.size(), QSize(50, 40));
    for (int y = 0; y < 40; ++y) std::memcpy(canvas.scanLine(y), image.constScanLine(y), 50 * 4);
    const QPoint at(i * 5, i * 3);
    ASSERT_TRUE(put_->PutCanvas(QRect(0, 0, 50, 40), at));
    Expect(image, image.rect(), at);
  }
  CheckWindow();
  EXPECT_EQ(put_->Puts(), 30u);
}

TEST_P(DirectPutOnX, OneCanvasPutInTwoPlaces) {
  const QImage image = Pattern(30, 20, 7);
  QImage& canvas = put_->Canvas(QSize(30, 20));
  for (int y = 0; y < 20; ++y) std::memcpy(canvas.scanLine(y), image.constScanLine(y), 30 * 4);
  ASSERT_TRUE(put_->PutCanvas(QRect(0, 0, 30, 20), QPoint(5, 5)));
  ASSERT_TRUE(put_->PutCanvas(QRect(10, 0, 20, 10), QPoint(150, 90)));
  Expect(image, QRect(0, 0, 30, 20), QPoint(5, 5));
  Expect(image, QRect(10, 0, 20, 10), QPoint(150, 90));
  CheckWindow();
  // The ring goes round past that picture without spoiling either put.
  for (int i = 0; i < 20; ++i) {
    const QImage other = Pattern(30, 20, 20 + i);
    ASSERT_TRUE(put_->Put(other, other.rect(), QPoint(60, 5)));
    Expect(other, other.rect(), QPoint(60, 5));
  }
  CheckWindow();
}

TEST_P(DirectPutOnX, ACanvasPutAgainAndAgainThenTheRingGoesRound) {
  // One canvas put in many places (only its first put asks the server to tell when it has read
  // the memory), then more new canvases than the ring has pictures: none of them may be composed
  // into memory the server still reads.
  put_->Reserve(QSize(40, 30));
  const QImage first = Pattern(40, 30, 9);
  QImage& canvas = put_->Canvas(QSize(40, 30));
  for (int y = 0; y < 30; ++y) std::memcpy(canvas.scanLine(y), first.constScanLine(y), 40 * 4);
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(put_->PutCanvas(QRect(0, 0, 40, 30), QPoint(i * 13, i * 7)));
    Expect(first, first.rect(), QPoint(i * 13, i * 7));
  }
  for (int i = 0; i < 24; ++i) {
    const QImage image = Pattern(40, 30, 40 + i);
    QImage& next = put_->Canvas(QSize(40, 30));
    for (int y = 0; y < 30; ++y) std::memcpy(next.scanLine(y), image.constScanLine(y), 40 * 4);
    const QPoint at(150 - i * 6, 80 - i * 3);
    ASSERT_TRUE(put_->PutCanvas(QRect(0, 0, 40, 30), at));
    ASSERT_TRUE(put_->PutCanvas(QRect(0, 0, 40, 30), at));
    Expect(image, image.rect(), at);
  }
  CheckWindow();
  EXPECT_EQ(put_->Puts(), 12u + 48u);
}

TEST_P(DirectPutOnX, APictureLargerThanAnyBeforeGetsRoom) {
  const QImage small = Pattern(8, 8, 4);
  ASSERT_TRUE(put_->Put(small, small.rect(), QPoint(1, 1)));
  Expect(small, small.rect(), QPoint(1, 1));
  const QImage large = Pattern(200, 120, 5);
  ASSERT_TRUE(put_->Put(large, QRect(0, 0, 200, 100), QPoint(0, 20)));
  Expect(large, QRect(0, 0, 200, 100), QPoint(0, 20));
  CheckWindow();
}

TEST_P(DirectPutOnX, PicturesOfAnotherFormatAreConverted) {
  QImage image(30, 20, QImage::Format_RGB888);
  image.fill(QColor(10, 200, 30));
  ASSERT_TRUE(put_->Put(image, image.rect(), QPoint(100, 50)));
  Expect(image.convertToFormat(QImage::Format_RGB32), image.rect(), QPoint(100, 50));
  CheckWindow();
}

TEST_P(DirectPutOnX, AGoneWindowTakesNoMorePuts) {
  top_.reset();
  const QImage image = Pattern(10, 10, 6);
  EXPECT_FALSE(put_->Put(image, image.rect(), QPoint(0, 0)));
}

INSTANTIATE_TEST_SUITE_P(Transports, DirectPutOnX,
                         ::testing::Values(DirectPutTransport::Best, DirectPutTransport::Plain),
                         [](const auto& info) {
                           return std::string(info.param == DirectPutTransport::Best ? "SharedMemory"
                                                                                     : "Plain");
                         });

TEST(DirectPutOffX, NoneWithoutAnXWindow) {
  // A widget that was never shown has no window on any screen to put into.
  QWidget widget;
  EXPECT_EQ(OpenDirectPut(&widget), nullptr);
  EXPECT_EQ(OpenDirectPut(nullptr), nullptr);
}

// A video view inside a panel of a black window (as the saver's moving panel carries the picture),
// reaching beyond the panel on every side: only the part on the panel is converted and put.
class VideoViewOnX : public ::testing::Test {
 protected:
  static constexpr QSize kWindow{300, 200};

  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
      GTEST_SKIP() << "needs Qt's xcb platform and an X server";
    top_ = std::make_unique<QWidget>(nullptr,
                                     Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    top_->setAutoFillBackground(true);
    QPalette pal = top_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    top_->setPalette(pal);
    top_->setGeometry(QRect(QPoint(0, 0), kWindow));
    panel_ = new QWidget(top_.get());
    panel_->setGeometry(panelAt_);
    view_ = new brisolet::platform::VideoView(panel_);
    view_->Place(viewAt_);
    top_->show();
    QElapsedTimer wait;
    wait.start();
    while (!top_->windowHandle()->isExposed() && wait.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(top_->windowHandle()->isExposed());
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
  }

  // The window as it should be: black, and on the panel the frame stretched to the view.
  QImage Expected(const QImage& frame) const {
    QImage expected(kWindow, QImage::Format_RGB32);
    expected.fill(kBlack);
    const QRect view = viewAt_.translated(panelAt_.topLeft());
    for (int y = 0; y < kWindow.height(); ++y)
      for (int x = 0; x < kWindow.width(); ++x) {
        if (!panelAt_.contains(x, y) || !view.contains(x, y)) continue;
        const qint64 vx = x - view.x(), vy = y - view.y();
        expected.setPixel(x, y,
                          frame.pixel(int((2 * vx + 1) * frame.width() / (qint64(2) * view.width())),
                                      int((2 * vy + 1) * frame.height() / (qint64(2) * view.height()))) |
                              0xff000000u);
      }
    return expected;
  }

  // The first difference of the window from `want`, once the server has it (the puts travel on a
  // connection of their own); empty when they agree within the bound.
  std::string WindowDiffers(const QImage& want) {
    QElapsedTimer wait;
    wait.start();
    std::string difference;
    do {
      QApplication::processEvents();
      difference = FirstDifference(ReadWindow(static_cast<xcb_window_t>(top_->winId()), kWindow), want);
    } while (!difference.empty() && wait.elapsed() < 3000);
    return difference;
  }

  QRect panelAt_{40, 30, 200, 120};
  QRect viewAt_{-20, -10, 240, 150};
  std::unique_ptr<QWidget> top_;
  QWidget* panel_ = nullptr;
  brisolet::platform::VideoView* view_ = nullptr;
};

TEST_F(VideoViewOnX, AFramePutStraightOnShowsThePartOnThePanelAndQtsPaintShowsTheSame) {
  using brisolet::test::StillFrame;
  view_->SetDirectToScreen(true);
  const QImage frame = StillFrame::Noise(QSize(64, 48), 11);
  StillFrame::Asked().clear();
  view_->SetFrame(std::make_shared<StillFrame>(frame));
  EXPECT_TRUE(view_->PutDirectly()) << "on an X screen the frame goes straight on";
  ASSERT_EQ(StillFrame::Asked().size(), 1u) << "converted once, straight into the put's memory";
  EXPECT_EQ(StillFrame::Asked()[0].shown, viewAt_.size());
  EXPECT_EQ(StillFrame::Asked()[0].part, QRect(QPoint(20, 10), panelAt_.size()))
      << "only the part on the panel";
  EXPECT_EQ(WindowDiffers(Expected(frame)), "") << "the direct put";

  // Qt paints the view itself (an exposure): the same picture, copied from what was put, with no
  // conversion.
  view_->update();
  EXPECT_EQ(WindowDiffers(Expected(frame)), "") << "Qt's paint of the view";
  EXPECT_EQ(StillFrame::Asked().size(), 1u) << "the paint copies the picture put, it converts nothing";

  // The panel moves (the saver's floating panel): the puts are settled first, and the picture
  // stands at the new place, nothing of it left at the old one, and the frame is not converted
  // again for it.
  panelAt_.translate(30, 20);
  panel_->move(panelAt_.topLeft());
  EXPECT_EQ(WindowDiffers(Expected(frame)), "") << "after the panel moved";
  EXPECT_EQ(StillFrame::Asked().size(), 1u) << "a move converts nothing";

  // Grown, the view shows more than was put: that paint converts the frame.
  viewAt_ = QRect(-10, -5, 260, 160);
  view_->Place(viewAt_);
  EXPECT_EQ(WindowDiffers(Expected(frame)), "") << "after the view grew";
  EXPECT_GT(StillFrame::Asked().size(), 1u) << "a picture of another size is converted";

  // A new frame goes straight on again.
  const QImage next = StillFrame::Noise(QSize(64, 48), 12);
  view_->SetFrame(std::make_shared<StillFrame>(next));
  EXPECT_TRUE(view_->PutDirectly());
  EXPECT_EQ(WindowDiffers(Expected(next)), "") << "the next frame";

  view_->Clear();
  QImage black(kWindow, QImage::Format_RGB32);
  black.fill(kBlack);
  EXPECT_EQ(WindowDiffers(black), "") << "black again after Clear";
}

// Two views side by side on one window, each on a panel of its own (the saver's monitors on its one
// window spanning them), handed the same frame one after the other as the player hands it: the
// second takes the first one's picture where both show the frame at the same size and part, and
// converts it itself otherwise.
struct SharedPictureCase {
  const char* name;
  QRect secondView;         // on its panel of 120 x 80, as the first view stands on its own
  bool firstResized;        // the first view is resized after its put, before the second is handed the frame
  bool firstOtherFrame;     // the first view was handed another frame
  bool firstNotBefore;      // the first view is no longer among those handed the frame before (removed)
  std::size_t conversions;  // of the first frame, by both views
  std::size_t nextConversions;  // of the next frame, handed to both views
};

class SharedPictureOnX : public ::testing::TestWithParam<SharedPictureCase> {
 protected:
  static constexpr QSize kWindow{300, 120};
  static constexpr QRect kPanels[2] = {QRect(10, 20, 120, 80), QRect(150, 20, 120, 80)};
  static constexpr QRect kFirstView{-10, -5, 140, 90};

  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
      GTEST_SKIP() << "needs Qt's xcb platform and an X server";
    top_ = std::make_unique<QWidget>(nullptr,
                                     Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    top_->setAutoFillBackground(true);
    QPalette pal = top_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    top_->setPalette(pal);
    top_->setGeometry(QRect(QPoint(0, 0), kWindow));
    for (int i = 0; i < 2; ++i) {
      auto* panel = new QWidget(top_.get());
      panel->setGeometry(kPanels[i]);
      views_[i] = new brisolet::platform::VideoView(panel);
    }
    views_[0]->Place(kFirstView);
    views_[1]->Place(GetParam().secondView);
    top_->show();
    QElapsedTimer wait;
    wait.start();
    while (!top_->windowHandle()->isExposed() && wait.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(top_->windowHandle()->isExposed());
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    for (auto* view : views_) view->SetDirectToScreen(true);
  }

  // The first difference of the second panel from `want`, once the server has it (the puts travel
  // on a connection of their own); empty when they agree within the bound.
  std::string SecondPanelDiffers(const QImage& want) {
    QElapsedTimer wait;
    wait.start();
    std::string difference;
    do {
      QApplication::processEvents();
      const QImage shown = ReadWindow(static_cast<xcb_window_t>(top_->winId()), kWindow);
      difference = FirstDifference(shown.copy(kPanels[1]), want);
    } while (!difference.empty() && wait.elapsed() < 3000);
    return difference;
  }

  // The second panel as it should be: the frame stretched to the second view.
  static QImage Expected(const QImage& frame, const QRect& view) {
    QImage expected(kPanels[1].size(), QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x) {
        const qint64 vx = x - view.x(), vy = y - view.y();
        expected.setPixel(x, y,
                          frame.pixel(int((2 * vx + 1) * frame.width() / (qint64(2) * view.width())),
                                      int((2 * vy + 1) * frame.height() / (qint64(2) * view.height()))) |
                              0xff000000u);
      }
    return expected;
  }

  std::unique_ptr<QWidget> top_;
  brisolet::platform::VideoView* views_[2] = {nullptr, nullptr};
};

TEST_P(SharedPictureOnX, TheSecondOutputTakesTheFirstOnesPictureOnlyWhenItIsTheSame) {
  using brisolet::platform::VideoOutput;
  using brisolet::test::StillFrame;
  const SharedPictureCase& c = GetParam();
  const QImage picture = StillFrame::Noise(QSize(64, 48), 21);
  auto frame = std::make_shared<StillFrame>(picture);
  StillFrame::Asked().clear();
  VideoOutput* first[] = {views_[0]};
  views_[0]->SetFrame(c.firstOtherFrame ? std::make_shared<StillFrame>(StillFrame::Noise(QSize(64, 48), 22))
                                        : frame);
  ASSERT_TRUE(views_[0]->PutDirectly());
  if (c.firstResized) views_[0]->Place(kFirstView.adjusted(0, 0, 10, 0));
  if (c.firstNotBefore)
    views_[1]->SetFrame(frame, {});
  else
    views_[1]->SetFrame(frame, first);
  EXPECT_TRUE(views_[1]->PutDirectly());
  const bool taken = c.conversions == 1;
  EXPECT_EQ(StillFrame::Asked().size(), c.conversions);
  EXPECT_EQ(views_[1]->ConvertedFrames(), 1u) << "the frame is shown either way";
  EXPECT_EQ(views_[1]->TakenFrames(), taken ? 1u : 0u);
  EXPECT_EQ(SecondPanelDiffers(Expected(picture, c.secondView)), "");

  // The next frame, handed to both: the first view now shows it, at its size of now.
  const QImage nextPicture = StillFrame::Noise(QSize(64, 48), 23);
  auto next = std::make_shared<StillFrame>(nextPicture);
  StillFrame::Asked().clear();
  views_[0]->SetFrame(next);
  if (c.firstNotBefore)
    views_[1]->SetFrame(next, {});
  else
    views_[1]->SetFrame(next, first);
  EXPECT_EQ(StillFrame::Asked().size(), c.nextConversions);
  EXPECT_EQ(SecondPanelDiffers(Expected(nextPicture, c.secondView)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedPictureOnX,
    ::testing::Values(
        SharedPictureCase{"SameSizeAndPart", QRect(-10, -5, 140, 90), false, false, false, 1, 1},
        SharedPictureCase{"AnotherSize", QRect(-10, -5, 150, 90), false, false, false, 2, 2},
        SharedPictureCase{"AnotherPart", QRect(-20, -5, 140, 90), false, false, false, 2, 2},
        SharedPictureCase{"FirstResizedMeanwhile", QRect(-10, -5, 140, 90), true, false, false, 2, 2},
        SharedPictureCase{"FirstShowsAnotherFrame", QRect(-10, -5, 140, 90), false, true, false, 2, 1},
        SharedPictureCase{"FirstRemoved", QRect(-10, -5, 140, 90), false, false, true, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
