#include "platform/controls/ControlEvents.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScrollBar>

#include "platform/controls/Guard.h"

namespace brisolet::platform {

void OnRadioClick(QRadioButton* button, QObject* context, THandler handler) {
  // toggled(true) comes once the exclusive group has cleared the sibling, and only on a change.
  QObject::connect(button, &QAbstractButton::toggled, context, [handler = std::move(handler)](bool on) {
    if (on) Guard(handler);
  });
}

void OnCheckClick(QCheckBox* box, QObject* context, THandler handler) {
  QObject::connect(box, &QAbstractButton::toggled, context,
                   [handler = std::move(handler)](bool) { Guard(handler); });
}

namespace {

// The class library's bar keys, whatever the orientation: the arrows pointing back (Left, Up) go
// toward the minimum. Qt's own slider keys differ (a scroll bar's Page Up adds), so they are
// answered here before the bar sees them.
class ScrollKeys : public QObject {
 public:
  explicit ScrollKeys(QScrollBar* bar) : QObject(bar), bar_(bar) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != bar_ || event->type() != QEvent::KeyPress || !bar_->isEnabled()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key->key()) {
      case Qt::Key_Left:
      case Qt::Key_Up:
        action = QAbstractSlider::SliderSingleStepSub;
        break;
      case Qt::Key_Right:
      case Qt::Key_Down:
        action = QAbstractSlider::SliderSingleStepAdd;
        break;
      case Qt::Key_PageUp:
        action = QAbstractSlider::SliderPageStepSub;
        break;
      case Qt::Key_PageDown:
        action = QAbstractSlider::SliderPageStepAdd;
        break;
      case Qt::Key_Home:
        action = QAbstractSlider::SliderToMinimum;
        break;
      case Qt::Key_End:
        action = QAbstractSlider::SliderToMaximum;
        break;
      default:
        return false;
    }
    // The move clamps into the range and, when the position changes, runs the change handler.
    bar_->triggerAction(action);
    return true;
  }

 private:
  QScrollBar* const bar_;
};

}  // namespace

void OnScrollChange(QScrollBar* bar, QObject* context, THandler handler) {
  QObject::connect(bar, &QAbstractSlider::valueChanged, context,
                   [handler = std::move(handler)](int) { Guard(handler); });
  // Qt's scroll bars take no focus of their own; the forms' bars are tab stops.
  bar->setFocusPolicy(Qt::StrongFocus);
  if (!bar->findChild<ScrollKeys*>(QString(), Qt::FindDirectChildrenOnly))
    bar->installEventFilter(new ScrollKeys(bar));
}

}  // namespace brisolet::platform
