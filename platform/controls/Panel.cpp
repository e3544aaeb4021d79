#include "platform/controls/Panel.h"

#include <QEvent>
#include <QPainter>

namespace brisolet::platform {

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  color_ = palette().color(QPalette::Button);
}

void TPanel::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void TPanel::setColor(const QColor& color) {
  buttonFace_ = false;
  color_ = color;
  update();
}

void TPanel::setButtonFaceColor() {
  buttonFace_ = true;
  color_ = palette().color(QPalette::Button);
  update();
}

void TPanel::setBevel(bool on) {
  bevel_ = on;
  update();
}

void TPanel::changeEvent(QEvent* event) {
  // A palette or style change moves the button face with it, unless the form chose a colour.
  if (buttonFace_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
    color_ = palette().color(QPalette::Button);
  QFrame::changeEvent(event);
}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, color_);
  if (bevel_ && r.width() > 1 && r.height() > 1) {
    // A raised bevel one pixel wide: light on the top and left, shadow on the bottom and right.
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  }
  if (!caption_.isEmpty()) {
    p.setPen(palette().color(QPalette::ButtonText));
    p.setFont(font());
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, caption_);
  }
}

}  // namespace brisolet::platform
