// The video picture as it reaches the window's backing store, where the frame is converted straight
// in: every pixel of the widget shows the frame's pixel nearest to its centre, whatever the sizes, the
// widget's place in the window and the part being painted, and nothing beyond that part changes.
// And the view as an output: black until the first frame, the last picture kept, the conversion
// left to the paint and asked only for the part that lies on the window.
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
#include <vector>

#include "platform/media/MediaPlayerBackend.h"
#include "platform/media/VideoView.h"

namespace brisolet::platform {
namespace {

VideoConverter* MakeStillConverter();

// A frame that is a picture already; its converter writes the parts asked for from it, and records
// what it was asked.
class StillFrame : public TVideoFrame {
 public:
  explicit StillFrame(QImage image) : image_(std::move(image)) {}
  QSize Size() const override { return image_.size(); }
  VideoConverterFactory ConverterFactory() const override { return &MakeStillConverter; }
  qint64 StartTime() const override { return -1; }
  qint64 EndTime() const override { return -1; }
  bool IsLast() const override { return false; }
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
};

struct Asked {
  QSize shown;
  QRect part;
};
// What the still frames' converters were asked, in order, by every view.
std::vector<Asked>& AskedParts() {
  static std::vector<Asked> asked;
  return asked;
}
int convertersMade = 0;

class StillConverter : public VideoConverter {
 public:
  bool Convert(const TVideoFrame& frame, QSize shown, const QRect& part, QImage& target, QPoint at) override {
    const auto* still = dynamic_cast<const StillFrame*>(&frame);
    if (!still || !target.rect().contains(QRect(at, part.size()))) return false;
    AskedParts().push_back({shown, part});
    const QImage& image = still->Image();
    for (int y = 0; y < part.height(); ++y) {
      const qint64 sy = part.top() + y;
      const int fy = int((2 * sy + 1) * image.height() / (qint64(2) * shown.height()));
      auto* out = reinterpret_cast<quint32*>(target.scanLine(at.y() + y)) + at.x();
      const auto* in = reinterpret_cast<const quint32*>(image.constScanLine(fy));
      for (int x = 0; x < part.width(); ++x) {
        const qint64 sx = part.left() + x;
        out[x] = in[(2 * sx + 1) * image.width() / (qint64(2) * shown.width())] | 0xff000000u;
      }
    }
    return true;
  }
};

VideoConverter* MakeStillConverter() {
  ++convertersMade;
  return new StillConverter;
}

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
  AskedParts().clear();
  view->SetFrame(std::make_shared<StillFrame>(a));
  EXPECT_EQ(view->FrameSize(), QSize(8, 6));
  EXPECT_TRUE(AskedParts().empty()) << "a frame is converted by the paint, not on arrival";
  EXPECT_EQ(view->ConvertedFrames(), 0u);
  static_cast<QWidget*>(view)->repaint();
  EXPECT_EQ(WrongPixels(Backing(window), a, at, at), 0);
  EXPECT_EQ(view->ConvertedFrames(), 1u);
  ASSERT_FALSE(AskedParts().empty());
  EXPECT_EQ(AskedParts().back().shown, at.size());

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
  AskedParts().clear();
  static_cast<QWidget*>(view)->repaint();
  const QRect onWindow = QRect(0, 0, 200, 150).translated(-at.topLeft());
  qint64 asked = 0;
  for (const Asked& part : AskedParts()) {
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
  const int before = convertersMade;
  const auto frame = std::make_shared<StillFrame>(Noise(QSize(10, 10), 5));
  for (int i = 0; i < 3; ++i) {
    left->SetFrame(frame);
    right->SetFrame(frame);
    window.repaint();
  }
  EXPECT_EQ(convertersMade - before, 2) << "one converter per view, kept from frame to frame";
  EXPECT_EQ(WrongPixels(Backing(window), frame->Image(), QRect(0, 0, 50, 50), QRect(0, 0, 50, 50)), 0);
  EXPECT_EQ(WrongPixels(Backing(window), frame->Image(), QRect(50, 0, 50, 50), QRect(50, 0, 50, 50)), 0);
}

}  // namespace
}  // namespace brisolet::platform
