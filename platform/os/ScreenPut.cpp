/*
 * Holds at most one direct put for a widget, opened on request and dropped at its first failed
 * put.
 */
#include "platform/os/ScreenPut.h"

namespace brisolet::platform {

DirectPut* ScreenPut::Open(QSize largest) {
  // One already open is returned as it is, without reserving `largest`.
  if (direct_ || !possible_) return direct_.get();
  direct_ = OpenDirectPut(widget_);
  if (!direct_) {
    possible_ = false;
    return nullptr;
  }
  if (!largest.isEmpty()) direct_->Reserve(largest);
  return direct_.get();
}

bool ScreenPut::PutCanvas(const QRect& source, QPoint at) {
  if (!direct_) return false;
  if (direct_->PutCanvas(source, at)) return true;
  direct_.reset();
  return false;
}

}  // namespace brisolet::platform
