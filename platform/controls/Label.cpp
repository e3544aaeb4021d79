#include "platform/controls/Label.h"

#include <QEvent>

namespace brisolet::platform {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

void TLabel::setAutoSize(bool on) {
  autoSize_ = on;
  adjustToText();
}

void TLabel::setText(const QString& text) {
  QLabel::setText(text);
  adjustToText();
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) adjustToText();
}

void TLabel::adjustToText() {
  if (!autoSize_ || wordWrap()) return;
  resize(sizeHint());
}

}  // namespace brisolet::platform
