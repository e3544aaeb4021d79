/*
 * Converts FFmpeg pictures into a rectangle of a 32-bit QImage: Convert checks the request, then
 * hands FrameConverter a raw view of the target's memory.
 */
#include "FfmpegConverter.h"

#include <memory>

#include "FrameConverter.h"

namespace brisolet::platform {
namespace {

class FfmpegConverter : public VideoConverter {
 public:
  bool Convert(const VideoFrame& frame, QSize shown, const QRect& part, QImage& target, QPoint at) override {
    const auto* picture = dynamic_cast<const FfmpegPicture*>(&frame);
    if (!picture || part.isEmpty()) return false;
    const QImage::Format format = target.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
      return false;
    // The canvas below knows the part's size but not the image's, so a part reaching past the edge
    // must be refused here.
    if (!QRect(QPoint(), target.size()).contains(QRect(at, part.size()))) return false;
    // bits() of the target alone: a shared image is detached once here, not row by row.
    uchar* bits = target.bits();
    // Starts at the pixel `at` but keeps the whole image's stride: at (10, 2) with 4000 bytes a
    // line, 8040 bytes in.
    const media::Canvas canvas{
        reinterpret_cast<uint32_t*>(bits + std::ptrdiff_t(at.y()) * target.bytesPerLine() +
                                    std::ptrdiff_t(at.x()) * 4),
        part.width(), part.height(), target.bytesPerLine()};
    return converter_.Convert(picture->Picture(), canvas,
                              media::Shown{shown.width(), shown.height(), part.left(), part.top()});
  }

 private:
  media::FrameConverter converter_;
};

VideoConverter* MakeConverter() { return new FfmpegConverter; }

}  // namespace

// The same address each time, so an output keeps its converter between frames.
VideoConverterFactory FfmpegPicture::ConverterFactory() const { return &MakeConverter; }

}  // namespace brisolet::platform
