#include "platform/framework/SaverGrab.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace brisolet::platform {

namespace {
bool OnX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }
}  // namespace

SaverGrab::SaverGrab(QWidget* saver) : saver_(saver) {
  if (!OnX11() || saver == nullptr) return;
  // A grab fails while the window is not yet viewable, or while another program holds one (a menu
  // that was open when the saver started): it is tried again until it holds.
  retry_.setInterval(100);
  connect(&retry_, &QTimer::timeout, this, &SaverGrab::Take);
  saver->installEventFilter(this);
  window_ = saver->windowHandle();
  if (window_) window_->installEventFilter(this);
  wanted_ = true;
  // A window just shown is grabbed once the server has exposed it: a grab of a window not yet
  // viewable fails, and the grab's round trip does not hold up the window's first paint.
  if (saver->isVisible() && window_ && window_->isExposed()) Take();
}

SaverGrab::~SaverGrab() {
  wanted_ = false;
  Release();
  if (window_) window_->removeEventFilter(this);
}

bool SaverGrab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && window_ != nullptr) {
    // After the exposure's paint, which the toolkit does as it handles this event.
    if (event->type() == QEvent::Expose && wanted_ && !held_ && window_->isExposed())
      QTimer::singleShot(0, this, &SaverGrab::Take);
    return false;
  }
  if (watched != saver_) return false;
  switch (event->type()) {
    case QEvent::Show:
      wanted_ = true;
      if (!held_) QTimer::singleShot(0, this, &SaverGrab::Take);
      break;
    case QEvent::WindowBlocked:
      // An error box over the saver: it takes the keyboard and the mouse until it closes.
      Release();
      break;
    case QEvent::WindowUnblocked:
      if (saver_ && saver_->isVisible()) {
        saver_->raise();
        saver_->activateWindow();
        Take();
      }
      break;
    case QEvent::Hide:
      wanted_ = false;
      Release();
      break;
    default:
      break;
  }
  return false;
}

void SaverGrab::Take() {
  if (!wanted_ || held_ || !saver_ || !saver_->isVisible()) {
    retry_.stop();
    return;
  }
  QWindow* window = saver_->windowHandle();
  if (window == nullptr || QGuiApplication::modalWindow() != nullptr) {
    retry_.stop();
    return;
  }
  const bool keyboard = window->setKeyboardGrabEnabled(true);
  const bool pointer = keyboard && window->setMouseGrabEnabled(true);
  if (keyboard && pointer) {
    held_ = true;
    retry_.stop();
    return;
  }
  if (keyboard) window->setKeyboardGrabEnabled(false);
  if (!retry_.isActive()) retry_.start();
}

void SaverGrab::Release() {
  retry_.stop();
  if (!held_) return;
  held_ = false;
  if (!saver_) return;
  if (QWindow* window = saver_->windowHandle()) {
    window->setMouseGrabEnabled(false);
    window->setKeyboardGrabEnabled(false);
  }
}

}  // namespace brisolet::platform
