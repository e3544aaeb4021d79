// The video picture as it reaches the window's backing store, where the frame is stretched straight
// in: every pixel of the widget shows the frame's pixel nearest to its centre, whatever the sizes, the
// widget's place in the window and the part being painted, and nothing beyond that part changes.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "platform/media/MediaPlayerBackend.h"
#include "platform/media/VideoView.h"

namespace brisolet::platform {
namespace {

class StillFrame : public TVideoFrame {
 public:
  explicit StillFrame(QImage image) : image_(std::move(image)) {}
  QSize Size() const override { return image_.size(); }
  QImage ToImage() const override { return image_; }
  bool ConvertInto(QImage& target) const override {
    if (target.size() != image_.size() || target.format() != QImage::Format_RGB32) return false;
    for (int y = 0; y < image_.height(); ++y)
      std::memcpy(target.scanLine(y), image_.constScanLine(y), std::size_t(image_.width()) * 4);
    return true;
  }
  bool StretchInto(QImage&) const override { return false; }
  qint64 StartTime() const override { return -1; }
  qint64 EndTime() const override { return -1; }
  bool IsLast() const override { return false; }

 private:
  QImage image_;
};

// A frame whose every pixel differs from its neighbours, so a pixel taken from the wrong place shows.
QImage Noise(QSize size, quint32 seed) {
  QImage image(size, QImage::Format_RGB32);
  QRandomGenerator random(seed);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
  return image;
}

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

}  // namespace
}  // namespace brisolet::platform
