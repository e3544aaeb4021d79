#include "platform/VideoView.h"

#include <QPaintEvent>
#include <QPainter>

#include "platform/MediaPlayerBackend.h"

namespace brisolet::platform {

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
  // Every paint covers the whole widget, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The picture is no control: clicks and the mouse go to the window beneath, as they would go to
  // the display window itself.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

VideoView::~VideoView() = default;

void VideoView::SetFrame(std::unique_ptr<TVideoFrame> frame) {
  if (!frame) return;
  frameSize_ = frame->Size();
  pending_ = std::move(frame);
  update();
}

void VideoView::Clear() {
  pending_.reset();
  image_ = QImage();
  frameSize_ = QSize();
  update();
}

void VideoView::paintEvent(QPaintEvent* event) {
  if (pending_) {
    // Converted here rather than on arrival: only the frame that is actually painted costs it,
    // into the same buffer each time while the frame size stays.
    const QSize size = pending_->Size();
    if (image_.size() != size || image_.format() != QImage::Format_RGB32)
      image_ = QImage(size, QImage::Format_RGB32);
    if (!pending_->ConvertInto(image_)) image_ = pending_->ToImage();
    pending_.reset();
    ++converted_;
  }
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (image_.isNull()) {
    painter.fillRect(event->rect(), Qt::black);
    return;
  }
  // Stretched without smoothing: 0.2 ms for 640 x 480 to 800 x 600.
  painter.drawImage(rect(), image_);
}

}  // namespace brisolet::platform
