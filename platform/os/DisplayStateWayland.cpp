// The Wayland source of DisplayState (DisplayState.h). A compositor stops the frame callbacks of a
// surface nobody sees (hidden, on an output that is off), and Qt takes a window whose callbacks
// stop coming for one that is not exposed; the window is exposed again when they come back. So the
// exposure of the saver's windows is what tells: nobody sees it when none of them is exposed.
#include <QCoreApplication>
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

  ExposureWatch(QWidget* form, DisplayState& state) : QObject(form), form_(form), state_(&state) {
    setObjectName(QLatin1String(kName));
    // Every window of the saver's: the form's, and those it gives the other outputs (made and
    // dropped as outputs come and go), so the application's events are looked at, for exposures.
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~ExposureWatch() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }
  ExposureWatch(const ExposureWatch&) = delete;
  ExposureWatch& operator=(const ExposureWatch&) = delete;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Expose || !watched->isWindowType() || form_ == nullptr) return false;
    // Nobody sees the saver only when none of its windows is exposed: with a design on every
    // output, an output that sleeps while another is seen takes nothing from the one seen.
    bool ours = false;
    bool seen = false;
    const auto look = [&](const QWidget* widget) {
      const QWindow* window = widget->windowHandle();
      if (window == nullptr) return;
      ours = ours || window == watched;
      seen = seen || (window->isVisible() && window->isExposed());
    };
    look(form_->window());
    for (const QWidget* child : form_->findChildren<QWidget*>())
      if (child->isWindow()) look(child);
    if (ours && static_cast<QWindow*>(watched)->isVisible()) state_->Set(DisplayState::Covered, !seen);
    return false;
  }

  QPointer<QWidget> form_;
  DisplayState* state_;
};

}  // namespace

void WatchWaylandExposure(QWidget* form, DisplayState& state) {
  if (form->window()->windowHandle() == nullptr ||
      form->findChild<QObject*>(QLatin1String(ExposureWatch::kName), Qt::FindDirectChildrenOnly) != nullptr)
    return;
  new ExposureWatch(form, state);
}

}  // namespace brisolet::platform
