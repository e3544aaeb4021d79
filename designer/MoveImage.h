#pragma once
// TMoveImage: the Effects page's moving logo. A panel without a bevel that owns one auto-sizing
// picture control at its top-left corner; the panel keeps its own size, so a picture larger than it
// is cut off at the panel's right and bottom edges.

#include <QFrame>
#include <QPixmap>

#include "platform/controls/Image.h"

namespace brisolet {

class TMoveImage : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QPixmap image READ image WRITE setImage)

 public:
  explicit TMoveImage(QWidget* parent = nullptr);

  // The logo's picture; setting it copies the picture into the owned control, which takes its size.
  QPixmap image() const { return picture_->picture(); }
  void setImage(const QPixmap& picture) { picture_->setPicture(picture); }

 private:
  platform::TImage* picture_;
};

}  // namespace brisolet
