#pragma once
// A video frame that is a picture already, for the tests of the outputs: its converter writes the
// parts asked for from the picture, each pixel the picture's pixel nearest to its centre, and
// records what it was asked (StillFrame::Asked).
#include <QImage>
#include <QPoint>
#include <QRandomGenerator>
#include <QRect>
#include <QSize>
#include <utility>
#include <vector>

#include "platform/media/MediaSource.h"

namespace brisolet::test {

class StillFrame : public platform::VideoFrame {
 public:
  explicit StillFrame(QImage image) : image_(std::move(image)) {}
  QSize Size() const override { return image_.size(); }
  platform::VideoConverterFactory ConverterFactory() const override { return &MakeConverter; }
  qint64 StartTime() const override { return -1; }
  qint64 EndTime() const override { return -1; }
  bool IsLast() const override { return false; }
  const QImage& Image() const { return image_; }

  // What the converters of still frames were asked, in order, by every output.
  struct Part {
    QSize shown;
    QRect part;
  };
  static std::vector<Part>& Asked() {
    static std::vector<Part> asked;
    return asked;
  }
  // How many converters have been made.
  static int& ConvertersMade() {
    static int made = 0;
    return made;
  }

  // A picture whose every pixel differs from its neighbours, so a pixel taken from the wrong place
  // shows.
  static QImage Noise(QSize size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    return image;
  }

 private:
  class Converter : public platform::VideoConverter {
   public:
    bool Convert(const platform::VideoFrame& frame, QSize shown, const QRect& part, QImage& target,
                 QPoint at) override {
      const auto* still = dynamic_cast<const StillFrame*>(&frame);
      if (!still || !target.rect().contains(QRect(at, part.size()))) return false;
      Asked().push_back({shown, part});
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
  static platform::VideoConverter* MakeConverter() {
    ++ConvertersMade();
    return new Converter;
  }

  QImage image_;
};

}  // namespace brisolet::test
