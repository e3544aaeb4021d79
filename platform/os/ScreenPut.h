#pragma once
// ScreenPut: the way to the screen of a widget that composes its pictures itself -- straight onto
// the widget's X window (DirectPut, see XDirectPut.h) where that can be had, else through Qt's
// paint of the widget. The saver's image ticks and the video view both take it.
//
// The owner opens the direct way when it wants it (Open). Each picture is then composed in the
// direct put's canvas and put (Put); with no direct put, or when a put does not go out, the owner
// hands the picture to the widget's next paint. When the window stops taking puts (its connection
// broke, it was destroyed or replaced), the direct put is dropped, and a later Open tries a new
// connection. Where the platform offers none (Qt's offscreen platform, Windows, a scaled widget),
// Open is not tried again.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <memory>
#include <utility>

#include "platform/os/XDirectPut.h"

class QWidget;

namespace brisolet::platform {

class ScreenPut {
 public:
  explicit ScreenPut(QWidget* widget) : widget_(widget) {}

  // The direct put, opened now when there is none, with room for pictures of up to `largest`;
  // null when the widget's window offers none.
  DirectPut* Open(QSize largest);
  // The direct put in use, or null.
  DirectPut* Direct() const { return direct_.get(); }
  // Uses `put` from now on (a benchmark compares the ways of putting); null for none.
  void Replace(std::unique_ptr<DirectPut> put) { direct_ = std::move(put); }
  // Drops the direct put: the pictures go through the paint until Open opens another.
  void Close() { direct_.reset(); }

  // The direct put's canvas of `size` to compose into (DirectPut::Canvas); only with a direct put.
  QImage& Canvas(QSize size) { return direct_->Canvas(size); }
  // Puts the rectangle `source` of the last canvas at `at` (the widget's coordinates). False when
  // there is no direct put or the window takes no more puts, after which the direct put is dropped:
  // the caller then paints through Qt.
  bool PutCanvas(const QRect& source, QPoint at);

  // Both: composes a picture of `size` in the canvas with compose(QImage& canvas) and puts it with
  // its corner at `at`. False as PutCanvas, and also when `compose` has nothing to show (returns
  // false).
  template <class Compose>
  bool Put(QSize size, QPoint at, Compose&& compose) {
    if (!direct_) return false;
    if (!compose(Canvas(size))) return false;
    return PutCanvas(QRect(QPoint(), size), at);
  }

 private:
  QWidget* widget_;
  std::unique_ptr<DirectPut> direct_;
  // False once the window turned out to offer no direct put.
  bool possible_ = true;
};

}  // namespace brisolet::platform
