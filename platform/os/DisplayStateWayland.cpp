// The Wayland source of DisplayState (DisplayState.h). A compositor stops the frame callbacks of a
// surface nobody sees (hidden, on an output that is off), and Qt takes a window whose callbacks
// stop coming for one that is not exposed; the window is exposed again when they come back. So the
// window's exposure is what tells.
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/os/DisplayState.h"

namespace brisolet::platform {

namespace {

class ExposureWatch : public QObject {
 public:
  static constexpr char kName[] = "ExposureWatch";

  ExposureWatch(QWidget* form, QWindow* window, DisplayState& state)
      : QObject(form), window_(window), state_(&state) {
    setObjectName(QLatin1String(kName));
    window_->installEventFilter(this);
  }
  ~ExposureWatch() override {
    if (window_ != nullptr) window_->removeEventFilter(this);
  }
  ExposureWatch(const ExposureWatch&) = delete;
  ExposureWatch& operator=(const ExposureWatch&) = delete;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Expose && window_->isVisible())
      state_->Set(DisplayState::Covered, !window_->isExposed());
    return false;
  }

  QPointer<QWindow> window_;
  DisplayState* state_;
};

}  // namespace

void WatchWaylandExposure(QWidget* form, DisplayState& state) {
  QWindow* window = form->window()->windowHandle();
  if (window == nullptr ||
      form->findChild<QObject*>(QLatin1String(ExposureWatch::kName), Qt::FindDirectChildrenOnly) != nullptr)
    return;
  new ExposureWatch(form, window, state);
}

}  // namespace brisolet::platform
