#include "platform/VideoView.h"

#include <QPaintEvent>
#include <QPainter>

namespace brisolet::platform {

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
  // Every paint covers the whole widget, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The picture is no control: clicks and the mouse go to the window beneath, as they would go to
  // the display window itself.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void VideoView::SetFrame(const QVideoFrame& frame) {
  if (!frame.isValid()) return;
  pending_ = frame;
  frameSize_ = frame.size();
  update();
}

void VideoView::Clear() {
  pending_ = QVideoFrame();
  image_ = QImage();
  frameSize_ = QSize();
  update();
}

void VideoView::paintEvent(QPaintEvent* event) {
  if (pending_.isValid()) {
    // Converted here rather than on arrival: only the frame that is actually painted costs it.
    image_ = pending_.toImage();
    pending_ = QVideoFrame();
    ++converted_;
  }
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (image_.isNull()) {
    painter.fillRect(event->rect(), Qt::black);
    return;
  }
  painter.drawImage(rect(), image_);
}

}  // namespace brisolet::platform
