#include "platform/controls/Image.h"

#include <QFile>
#include <QPainter>

#include "platform/controls/Picture.h"

namespace brisolet::platform {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::LoadFromFile(const QString& fileName) {
#ifdef Q_OS_WIN
  LoadFromFile(fileName.toStdString());  // the program's names are UTF-8 on Windows
#else
  LoadFromFile(QFile::encodeName(fileName).toStdString());
#endif
}

void TImage::LoadFromFile(const std::string& fileName) {
  // The picture is read whole before the control changes, so a failing load leaves it as it was.
  setPicture(QPixmap::fromImage(LoadPicture(fileName)));
}

void TImage::setPicture(const QPixmap& picture) {
  picture_ = picture;
  FitToPicture();
  update();
}

void TImage::setAutoSize(bool on) {
  autoSize_ = on;
  FitToPicture();
}

void TImage::setStretch(bool on) {
  stretch_ = on;
  update();
}

void TImage::FitToPicture() {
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
