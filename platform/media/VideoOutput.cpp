/*
 * Holds the frame an output shows and turns it into pixels on request. A subclass gets them from
 * TakeFromOthers while FrameChanged runs, or from ConvertFrame at any time; both share one flag,
 * so a frame drawn in several parts counts once.
 */
#include "platform/media/VideoOutput.h"

#include <utility>

namespace brisolet::platform {

VideoOutput::VideoOutput() : alive_(std::make_shared<char>()) {}

VideoOutput::~VideoOutput() = default;

void VideoOutput::SetFrame(std::shared_ptr<const VideoFrame> frame, std::span<VideoOutput* const> before) {
  if (!frame) return;
  frame_ = std::move(frame);
  frameConverted_ = false;
  // The others are the player's for this call only: one removed or destroyed later is never asked.
  before_ = before;
  FrameChanged();
  before_ = {};
}

void VideoOutput::Clear() {
  frame_.reset();
  frameConverted_ = false;
  FrameChanged();
}

bool VideoOutput::ConvertFrame(QSize shown, const QRect& part, QImage& target, QPoint at) {
  if (!frame_) return false;
  const VideoConverterFactory factory = frame_->ConverterFactory();
  // Factories are compared by address, so one converter serves frame after frame until a frame
  // names another factory. A null factory leaves no converter, and the call fails.
  if (!converter_ || factory != converterFrom_) {
    converter_.reset(factory ? factory() : nullptr);
    converterFrom_ = factory;
  }
  if (!converter_ || !converter_->Convert(*frame_, shown, part, target, at)) return false;
  if (!frameConverted_) ++converted_;
  frameConverted_ = true;
  return true;
}

bool VideoOutput::TakeFromOthers(QSize shown, const QRect& part, QImage& target, QPoint at) {
  if (!frame_) return false;
  for (const VideoOutput* other : before_) {
    // The same pointer means the other output still holds this very frame; one that was cleared or
    // has moved on is skipped.
    if (other == nullptr || other == this || other->frame_ != frame_) continue;
    if (!other->LendPicture(shown, part, target, at)) continue;
    if (!frameConverted_) {
      ++converted_;
      ++taken_;
    }
    frameConverted_ = true;
    return true;
  }
  return false;
}

bool VideoOutput::LendPicture(QSize, const QRect&, QImage&, QPoint) const { return false; }

}  // namespace brisolet::platform
