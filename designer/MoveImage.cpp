/*
 * Builds the logo panel; the picture control is its Qt child, deleted with it.
 */
#include "designer/MoveImage.h"

namespace brisolet {

TMoveImage::TMoveImage(QWidget* parent) : QFrame(parent), picture_(new platform::TImage(this)) {
  setFrameShape(QFrame::NoFrame);
  picture_->move(0, 0);
  picture_->setAutoSize(true);
  picture_->show();
}

}  // namespace brisolet
