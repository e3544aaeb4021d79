#include "platform/controls/ControlEvents.h"

#include <QAbstractButton>
#include <QCheckBox>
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

void OnScrollChange(QScrollBar* bar, QObject* context, THandler handler) {
  QObject::connect(bar, &QAbstractSlider::valueChanged, context,
                   [handler = std::move(handler)](int) { Guard(handler); });
}

}  // namespace brisolet::platform
