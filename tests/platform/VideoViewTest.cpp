// The video picture as it reaches the window's backing store, where the frame is converted straight
// in: every pixel of the widget shows the frame's pixel nearest to its centre, whatever the sizes, the
// widget's place in the window and the part being painted, and nothing beyond that part changes.
// And the view as an output: black until the first frame, the last picture kept, the conversion
// left to the paint and asked only for the part that lies on the window.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/media/MediaSource.h"
#include "platform/media/VideoView.h"
#include "tests/support/StillFrame.h"

namespace brisolet::platform {
namespace {

using test::StillFrame;

QImage Noise(QSize size, quint32 seed) { return StillFrame::Noise(size, seed); }

struct StretchCase {
  const char* name;
  QSize frame;
  QRect view;   // in the window
  QRect paint;  // the part painted, in the view; empty: all of it
};

std::ostream& operator<<(std::ostream& out, const StretchCase& c) { return out << c.name; }

class VideoViewStretchTest : public testing::TestWithParam<StretchCase> {};

TEST_P(VideoViewStretchTest, EveryPixelShowsTheFramePixelNearestItsCentre) {
  const StretchCase& c = GetParam();
  QWidget window;
  window.setAttribute(Qt::WA_OpaquePaintEvent);
  window.setAutoFillBackground(false);
  window.resize(c.view.right() + 8, c.view.bottom() + 8);
  auto* view = new VideoView(&window);
  view->setGeometry(c.view);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage frame = Noise(c.frame, quint32(c.frame.width() * 7919 + c.view.x()));
  view->SetFrame(std::make_unique<StillFrame>(frame));
  static_cast<QWidget*>(view)->repaint();
  QBackingStore* store = window.backingStore();
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->paintDevice()->devType(), QInternal::Image) << "the offscreen window paints into an image";
  auto* backing = static_cast<QImage*>(store->paintDevice());
  // A part painted on its own (an exposure) changes nothing beyond it: the backing store is marked
  // first, and the same frame painted again only where asked.
  constexpr QRgb kMark = 0xff123456u;
  const QRect part = c.paint.isEmpty() ? QRect(QPoint(0, 0), c.view.size()) : c.paint;
  if (!c.paint.isEmpty()) {
    for (int y = 0; y < c.view.height(); ++y)
      for (int x = 0; x < c.view.width(); ++x) backing->setPixel(c.view.x() + x, c.view.y() + y, kMark);
    view->repaint(part);
  }
  const QImage painted = backing->convertToFormat(QImage::Format_RGB32);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < c.view.height(); ++y) {
    for (int x = 0; x < c.view.width(); ++x) {
      const int fx = int((qint64(2 * x + 1) * c.frame.width()) / (qint64(2) * c.view.width()));
      const int fy = int((qint64(2 * y + 1) * c.frame.height()) / (qint64(2) * c.view.height()));
      const bool inPart = part.contains(x, y);
      const QRgb got = painted.pixel(c.view.x() + x, c.view.y() + y) | 0xff000000u;
      const QRgb want = inPart ? (frame.pixel(fx, fy) | 0xff000000u) : kMark;
      if (got != want) {
        if (wrong++ == 0)
          first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): got " + std::to_string(got) +
                  ", want " + std::to_string(want);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first wrong pixel " << first;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoViewStretchTest,
    testing::Values(
        StretchCase{"MotionJpegPanelAligned", QSize(640, 480), QRect(0, 0, 800, 600), {}},
        StretchCase{"MotionJpegPanelOnePixelIn", QSize(640, 480), QRect(1, 3, 800, 600), {}},
        StretchCase{"MotionJpegPanelTwoPixelsIn", QSize(640, 480), QRect(2, 0, 800, 600), {}},
        StretchCase{"MotionJpegPanelThreePixelsIn", QSize(640, 480), QRect(3, 1, 800, 600), {}},
        StretchCase{"OddSizes", QSize(7, 5), QRect(5, 2, 33, 17), {}},
        StretchCase{"OneColumnWider", QSize(100, 50), QRect(3, 0, 101, 50), {}},
        StretchCase{"TwiceAndMore", QSize(13, 11), QRect(1, 1, 61, 40), {}},
        StretchCase{"NarrowFrame", QSize(3, 3), QRect(0, 0, 10, 10), {}},
        StretchCase{"NarrowView", QSize(2, 2), QRect(2, 0, 3, 7), {}},
        StretchCase{"WiderButShorter", QSize(160, 120), QRect(1, 0, 320, 60), {}},
        StretchCase{"Narrowed", QSize(800, 600), QRect(1, 0, 640, 480), {}},
        StretchCase{"NarrowedALittle", QSize(101, 50), QRect(0, 0, 100, 50), {}},
        StretchCase{"PartFromTheMiddle", QSize(640, 480), QRect(0, 0, 800, 600), QRect(37, 41, 123, 77)},
        StretchCase{"PartAtTheRightEdge", QSize(640, 480), QRect(1, 0, 800, 600), QRect(790, 0, 10, 600)},
        StretchCase{"PartOfOneColumn", QSize(7, 5), QRect(0, 0, 33, 17), QRect(32, 3, 1, 5)}),
    [](const testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.name); });

// The backing store of `window` as RGB32 pixels.
QImage Backing(QWidget& window) {
  QBackingStore* store = window.backingStore();
  if (!store || store->paintDevice()->devType() != QInternal::Image) return {};
  return static_cast<QImage*>(store->paintDevice())->convertToFormat(QImage::Format_RGB32);
}

// The pixels of `area` of the window's picture that differ from `frame` stretched to `shown` with its
// corner at `at`; black for no frame.
int WrongPixels(const QImage& painted, const QImage& frame, QRect shown, QRect area) {
  int wrong = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      QRgb want = 0xff000000u;
      if (!frame.isNull()) {
        const qint64 sx = x - shown.x(), sy = y - shown.y();
        want = frame.pixel(int((2 * sx + 1) * frame.width() / (qint64(2) * shown.width())),
                           int((2 * sy + 1) * frame.height() / (qint64(2) * shown.height()))) |
               0xff000000u;
      }
      wrong += (painted.pixel(x, y) | 0xff000000u) != want;
    }
  return wrong;
}

TEST(VideoViewOutputTest, BlackUntilTheFirstFrameConvertedOnlyWhenPaintedAndTheLastPictureStays) {
  QWidget window;
  window.resize(60, 50);
  auto* view = new VideoView(&window);
  const QRect at(5, 7, 40, 30);
  view->Place(at);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  static_cast<QWidget*>(view)->repaint();
  EXPECT_EQ(WrongPixels(Backing(window), QImage(), at, at), 0) << "black before the first frame";

  const QImage a = Noise(QSize(8, 6), 1), b = Noise(QSize(8, 6), 2), c = Noise(QSize(9, 5), 3);
  StillFrame::Asked().clear();
  view->SetFrame(std::make_shared<StillFrame>(a));
  EXPECT_EQ(view->FrameSize(), QSize(8, 6));
  EXPECT_TRUE(StillFrame::Asked().empty()) << "a frame is converted by the paint, not on arrival";
  EXPECT_EQ(view->ConvertedFrames(), 0u);
  static_cast<QWidget*>(view)->repaint();
  EXPECT_EQ(WrongPixels(Backing(window), a, at, at), 0);
  EXPECT_EQ(view->ConvertedFrames(), 1u);
  ASSERT_FALSE(StillFrame::Asked().empty());
  EXPECT_EQ(StillFrame::Asked().back().shown, at.size());

  // Painted again (an exposure): the same picture, the same frame counted once.
  static_cast<QWidget*>(view)->repaint();
  EXPECT_EQ(WrongPixels(Backing(window), a, at, at), 0) << "the last picture stays";
  EXPECT_EQ(view->ConvertedFrames(), 1u);

  // Two frames before a paint: only the second is converted. No frame is no change.
  view->SetFrame(std::make_shared<StillFrame>(b));
  const auto shown = std::make_shared<StillFrame>(c);
  view->SetFrame(shown);
  view->SetFrame(nullptr);
  EXPECT_EQ(view->Frame(), shown);
  static_cast<QWidget*>(view)->repaint();
  EXPECT_EQ(WrongPixels(Backing(window), c, at, at), 0);
  EXPECT_EQ(view->ConvertedFrames(), 2u);

  view->Clear();
  EXPECT_EQ(view->Frame(), nullptr);
  EXPECT_EQ(view->FrameSize(), QSize());
  static_cast<QWidget*>(view)->repaint();
  EXPECT_EQ(WrongPixels(Backing(window), QImage(), at, at), 0) << "black again";
}

TEST(VideoViewOutputTest, AWindowThatPaintsOnTheScreenIsGivenBackToQtsPaintWhereNothingPutsDirectly) {
  // The offscreen platform has no direct put: a window set to paint nothing through Qt would show
  // no picture there. The view's put that cannot be had gives the window back to Qt's paint.
  QWidget window;
  window.resize(60, 50);
  window.setAttribute(Qt::WA_PaintOnScreen);
  window.setAttribute(Qt::WA_NoSystemBackground);
  auto* view = new VideoView(&window);
  const QRect at(5, 7, 40, 30);
  view->Place(at);
  view->SetDirectToScreen(true);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  view->PutAgain();
  EXPECT_TRUE(window.testAttribute(Qt::WA_PaintOnScreen)) << "no frame yet: nothing to put, nothing changes";

  const QImage a = Noise(QSize(8, 6), 4);
  view->SetFrame(std::make_shared<StillFrame>(a));
  view->PutAgain();
  EXPECT_FALSE(view->PutDirectly());
  EXPECT_FALSE(window.testAttribute(Qt::WA_PaintOnScreen));
  EXPECT_FALSE(window.testAttribute(Qt::WA_NoSystemBackground));
  static_cast<QWidget*>(view)->repaint();
  EXPECT_EQ(WrongPixels(Backing(window), a, at, at), 0) << "the picture through Qt's paint";
}

TEST(VideoViewOutputTest, AViewFarLargerThanItsWindowConvertsOnlyWhatLiesOnIt) {
  // A stored size of 100000 x 100000, centred on a window of 200 x 150.
  QWidget window;
  window.resize(200, 150);
  auto* view = new VideoView(&window);
  const QRect at(-49900, -49925, 100000, 100000);
  view->Place(at);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage frame = Noise(QSize(640, 480), 4);
  view->SetFrame(std::make_shared<StillFrame>(frame));
  StillFrame::Asked().clear();
  static_cast<QWidget*>(view)->repaint();
  const QRect onWindow = QRect(0, 0, 200, 150).translated(-at.topLeft());
  qint64 asked = 0;
  for (const StillFrame::Part& part : StillFrame::Asked()) {
    EXPECT_EQ(part.shown, at.size());
    EXPECT_TRUE(onWindow.contains(part.part)) << "a part beyond the window was converted";
    asked += qint64(part.part.width()) * part.part.height();
  }
  EXPECT_EQ(asked, 200 * 150) << "each pixel on the window converted once";
  EXPECT_EQ(WrongPixels(Backing(window), frame, at, QRect(0, 0, 200, 150)), 0);
}

TEST(VideoViewOutputTest, FramesOfAnotherKindGetAConverterOfTheirOwn) {
  // Each view has a converter of its own, made by the factory its frames name, and made again only
  // when a frame names another one.
  QWidget window;
  window.resize(100, 50);
  auto* left = new VideoView(&window);
  auto* right = new VideoView(&window);
  left->Place(QRect(0, 0, 50, 50));
  right->Place(QRect(50, 0, 50, 50));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int before = StillFrame::ConvertersMade();
  const auto frame = std::make_shared<StillFrame>(Noise(QSize(10, 10), 5));
  for (int i = 0; i < 3; ++i) {
    left->SetFrame(frame);
    right->SetFrame(frame);
    window.repaint();
  }
  EXPECT_EQ(StillFrame::ConvertersMade() - before, 2) << "one converter per view, kept from frame to frame";
  EXPECT_EQ(WrongPixels(Backing(window), frame->Image(), QRect(0, 0, 50, 50), QRect(0, 0, 50, 50)), 0);
  EXPECT_EQ(WrongPixels(Backing(window), frame->Image(), QRect(50, 0, 50, 50), QRect(50, 0, 50, 50)), 0);
}

}  // namespace
}  // namespace brisolet::platform
