#include "platform/framework/SaverInputWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

namespace brisolet::platform {

SaverInputWatch::SaverInputWatch(QWidget* saver, std::optional<QPoint> origin, std::optional<int> threshold,
                                 std::function<void()> onInput)
    : saver_(saver), origin_(origin), threshold_(threshold), onInput_(std::move(onInput)) {
  QCoreApplication::instance()->installEventFilter(this);
  // A loss of activation counts only after the application has been active, so a saver that starts
  // inactive is not ended by that alone.
  wasActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
  // The box of an error shown over the saver keeps the application active; only another program
  // taking the activation ends the saver.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive) {
      wasActive_ = true;
    } else if (wasActive_ && saver_ && saver_->isVisible()) {
      Fire();
    }
  });
}

SaverInputWatch::~SaverInputWatch() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

bool SaverInputWatch::Concerns(QObject* watched) const {
  if (!saver_) return false;
  // The saver's own windows on other outputs (plain top-level children of it, not boxes or dialogs
  // shown over it) count as the saver.
  if (auto* widget = qobject_cast<QWidget*>(watched)) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
      if (w == saver_) return true;
      if (w->isWindow() && w->windowType() != Qt::Window) break;
    }
    return covers_ && covers_->Owns(widget);
  }
  if (auto* window = qobject_cast<QWindow*>(watched)) {
    for (const QWindow* w = window; w != nullptr;
         w = w->parent() != nullptr ? w->parent()
                                    : (w->type() == Qt::Window ? w->transientParent() : nullptr))
      if (w == saver_->windowHandle()) return true;
    return covers_ && covers_->OwnsWindow(window);
  }
  return false;
}

bool SaverInputWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      if (!Concerns(watched)) return false;
      Fire();
      return true;
    case QEvent::MouseMove: {
      if (!Concerns(watched)) return false;
      if (threshold_) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Without an origin the first movement measures zero and cannot pass a threshold of zero
        // or more.
        if (!origin_) origin_ = at;
        const QPoint moved = at - *origin_;
        // The distance is taken from the origin, not the last position, so slow movement adds up.
        // With origin (100, 100) and threshold 10, (110, 95) does nothing and (111, 100) fires.
        if (std::abs(moved.x()) > *threshold_ || std::abs(moved.y()) > *threshold_) Fire();
      }
      return true;
    }
    // Releases are swallowed but do not fire: letting go of a key held since before the start does
    // not end the saver.
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
      return Concerns(watched);
    default:
      return false;
  }
}

void SaverInputWatch::Fire() {
  if (fired_) return;
  fired_ = true;
  // Queued: the saver closes after the event that ended it has been handled.
  QTimer::singleShot(0, this, [this] {
    if (onInput_) onInput_();
  });
}

}  // namespace brisolet::platform
