// The image saver's drawing (saver/ImageCanvas.h) straight onto a real X window, read back from the
// server pixel by pixel: R composed and put, the picture kept composed over an empty window of one
// colour, ticks that find their R still on the screen, and what brings a put back (a paint by the
// system, an exposure). Run with tests/saver/DirectPutOnX.cpp under the Xvfb of
// tests/e2e/saver_e2e.sh (case direct_put_on_x); with no X server each test is skipped.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "saver/ImageCanvas.h"
#include "saver/PaintBox.h"
#include "tests/saver/XWindowPixels.h"

namespace brisolet::saver_test {
namespace {

constexpr QRgb kBlack = 0xff000000u;
constexpr QSize kWindow(320, 240);
constexpr int kMargin = 10;

QImage Pattern(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 9 + 20) & 0xff, (y * 13 + 40) & 0xff, 200));
  return image;
}

void Settle(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) QApplication::processEvents();
}

class ImageCanvasOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
      GTEST_SKIP() << "needs Qt's xcb platform and an X server";
    // A black window, and over the whole of it the surface the canvas draws on (as ShowBox is).
    top_ = std::make_unique<QWidget>(nullptr,
                                     Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    top_->setAutoFillBackground(true);
    QPalette pal = top_->palette();
    pal.setColor(QPalette::Window, Qt::black);
    top_->setPalette(pal);
    top_->setGeometry(QRect(QPoint(0, 0), kWindow));
    surface_ = new TPaintBox(top_.get());
    surface_->setAttribute(Qt::WA_OpaquePaintEvent);
    surface_->setGeometry(QRect(QPoint(0, 0), kWindow));
    top_->show();
    QElapsedTimer wait;
    wait.start();
    while (!top_->windowHandle()->isExposed() && wait.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(top_->windowHandle()->isExposed());
    Settle();
    window_ = static_cast<xcb_window_t>(top_->winId());
    snapshot_ = QImage(kWindow, ImageCanvas::kPixelFormat);
    snapshot_.fill(kBlack);
  }

  // The canvas over the snapshot as it is now, with the picture shown at its own size.
  void MakeCanvas() {
    canvas_ = std::make_unique<ImageCanvas>(surface_, snapshot_);
    surface_->OnPaint = [this](QPaintEvent* event) { canvas_->Paint(event); };
    canvas_->SetPicture(picture_, picture_.width(), picture_.height());
    canvas_->SnapshotTaken();
    canvas_->OpenDirect(picture_.size() + QSize(2 * kMargin, 2 * kMargin));
    ASSERT_NE(canvas_->Screen().Direct(), nullptr);
  }

  // One tick with the picture at `at`: R is the picture grown by the margin, clipped to the window.
  void Tick(QPoint at) {
    const QRect picture(at, picture_.size());
    canvas_->Draw(
        {picture.adjusted(-kMargin, -kMargin, kMargin, kMargin) & QRect(QPoint(), kWindow), picture, true});
  }
  std::uint64_t Puts() const { return canvas_->Screen().Direct()->Puts(); }

  // What the window should show after a tick at `at`, over what it showed before.
  void Expect(QPoint at) {
    const QRect picture(at, picture_.size());
    const QRect r = picture.adjusted(-kMargin, -kMargin, kMargin, kMargin) & expected_.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        expected_.setPixel(
            x, y, picture.contains(x, y) ? picture_.pixel(x - at.x(), y - at.y()) : snapshot_.pixel(x, y));
  }
  void CheckWindow() {
    canvas_->Screen().Direct()->Sync();
    EXPECT_EQ(FirstDifference(ReadWindow(window_, kWindow), expected_), "");
  }

  std::unique_ptr<QWidget> top_;
  TPaintBox* surface_ = nullptr;
  xcb_window_t window_ = 0;
  QImage snapshot_;
  QImage picture_ = Pattern(60, 40);
  std::unique_ptr<ImageCanvas> canvas_;
  QImage expected_ = [] {
    QImage image(kWindow, QImage::Format_RGB32);
    image.fill(kBlack);
    return image;
  }();
};

TEST_F(ImageCanvasOnX, MovingPictureIsPutTickByTickAlsoWhereRLeavesTheWindow) {
  MakeCanvas();
  // Floating towards the corner and past it: R is cut by the window's edges on the last ticks.
  for (int i = 0; i < 12; ++i) {
    const QPoint at(40 + i * 20, 30 + i * 15);
    Tick(at);
    Expect(at);
  }
  CheckWindow();
  EXPECT_EQ(Puts(), 12u);
}

TEST_F(ImageCanvasOnX, ATickWhoseRTheScreenShowsPutsNothingUntilTheSystemPaintsOverIt) {
  MakeCanvas();
  const QPoint at(100, 80);
  Tick(at);
  Expect(at);
  CheckWindow();
  ASSERT_EQ(Puts(), 1u);
  Tick(at);
  Tick(at);
  EXPECT_EQ(Puts(), 1u) << "the screen already shows this R";
  CheckWindow();
  // The system repaints the window: the empty window shows, and the next tick brings the picture back.
  surface_->repaint();
  Settle();
  canvas_->Screen().Direct()->Sync();
  EXPECT_EQ(FirstDifference(ReadWindow(window_, kWindow),
                            [] {
                              QImage black(kWindow, QImage::Format_RGB32);
                              black.fill(kBlack);
                              return black;
                            }()),
            "");
  Tick(at);
  EXPECT_EQ(Puts(), 2u);
  CheckWindow();
}

TEST_F(ImageCanvasOnX, AnExposureBringsThePutBack) {
  MakeCanvas();
  const QPoint at(120, 60);
  Tick(at);
  Expect(at);
  // Another window over the picture, and gone again: the X server exposes what it covered.
  QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
  cover.setGeometry(100, 50, 120, 100);
  cover.show();
  QElapsedTimer wait;
  wait.start();
  while (!cover.windowHandle()->isExposed() && wait.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  cover.hide();
  // Until Qt has handled the exposure: its flush of the empty window shows where the cover was.
  wait.restart();
  while (ReadWindow(window_, kWindow).pixel(105, 55) != kBlack && wait.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  Settle();
  const std::uint64_t before = Puts();
  Tick(at);
  EXPECT_EQ(Puts(), before + 1) << "after an exposure the tick puts R again";
  CheckWindow();
}

TEST_F(ImageCanvasOnX, AStillShownRIsPutAgainAfterAWhile) {
  MakeCanvas();
  const QPoint at(10, 10);
  for (int i = 0; i < 30; ++i) Tick(at);
  EXPECT_GE(Puts(), 2u) << "in case the screen lost it unseen";
  EXPECT_LE(Puts(), 3u);
  Expect(at);
  CheckWindow();
}

TEST_F(ImageCanvasOnX, OverAPatternedSnapshotRIsRestoredFromItOnEveryTick) {
  for (int y = 0; y < kWindow.height(); ++y)
    for (int x = 0; x < kWindow.width(); ++x) snapshot_.setPixel(x, y, qRgb(x & 0xff, y & 0xff, 60));
  // The window shows the snapshot, as the form's empty window shows its own.
  Settle();
  MakeCanvas();
  expected_ = ReadWindow(window_, kWindow);
  for (int i = 0; i < 6; ++i) {
    const QPoint at(50 + i * 7, 40 + i * 4);
    Tick(at);
    Expect(at);
  }
  CheckWindow();
  Tick(QPoint(92, 64));
  EXPECT_EQ(Puts(), 7u) << "without one colour behind it, every tick puts R";
}

}  // namespace
}  // namespace brisolet::saver_test
