#include "platform/media/VideoOutput.h"

#include <utility>

namespace brisolet::platform {

VideoOutput::VideoOutput() : alive_(std::make_shared<char>()) {}

VideoOutput::~VideoOutput() = default;

void VideoOutput::SetFrame(std::shared_ptr<const VideoFrame> frame) {
  if (!frame) return;
  frame_ = std::move(frame);
  frameConverted_ = false;
  FrameChanged();
}

void VideoOutput::Clear() {
  frame_.reset();
  frameConverted_ = false;
  FrameChanged();
}

bool VideoOutput::ConvertFrame(QSize shown, const QRect& part, QImage& target, QPoint at) {
  if (!frame_) return false;
  const VideoConverterFactory factory = frame_->ConverterFactory();
  if (!converter_ || factory != converterFrom_) {
    converter_.reset(factory ? factory() : nullptr);
    converterFrom_ = factory;
  }
  if (!converter_ || !converter_->Convert(*frame_, shown, part, target, at)) return false;
  if (!frameConverted_) ++converted_;
  frameConverted_ = true;
  return true;
}

}  // namespace brisolet::platform
