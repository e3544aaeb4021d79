/*
 * Paints one pixmap, unscaled from the top left corner or stretched over the widget, and resizes
 * the widget to it while automatic sizing is on.
 */
#include "platform/Image.h"

#include <QPainter>

namespace brisolet::platform {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::setPicture(const QPixmap& picture) {
  picture_ = picture;
  adjustSize();
  update();
}

void TImage::setAutoSize(bool on) {
  autoSize_ = on;
  adjustSize();
}

void TImage::setStretch(bool on) {
  stretch_ = on;
  update();
}

void TImage::adjustSize() {
  // Without a picture the widget keeps its present size.
  if (autoSize_ && !picture_.isNull()) resize(picture_.size());
}

void TImage::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter p(this);
  if (stretch_)
    p.drawPixmap(rect(), picture_);
  else
    p.drawPixmap(0, 0, picture_);
}

}  // namespace brisolet::platform
