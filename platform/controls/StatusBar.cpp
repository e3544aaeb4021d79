/*
 * Paints a bar with one sunken text field in palette colours; setting the text only schedules a
 * repaint, and paintEvent later draws whatever text is then stored.
 */
#include "platform/controls/StatusBar.h"

#include <QPainter>

namespace brisolet::platform {

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {}

void TStatusBar::setSimpleText(const QString& text) {
  // An unchanged text costs no repaint.
  if (text == simpleText_) return;
  simpleText_ = text;
  update();
}

void TStatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, palette().color(QPalette::Button));
  // One sunken panel, two pixels in from the bar's edges.
  const QRect panel = r.adjusted(0, 2, -1, -1);
  // Dark at the top and left with light opposite looks sunken, the reverse of TPanel's raised
  // bevel.
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(panel.topLeft(), panel.topRight());
  p.drawLine(panel.topLeft(), panel.bottomLeft());
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(panel.bottomLeft(), panel.bottomRight());
  p.drawLine(panel.topRight(), panel.bottomRight());
  p.setPen(palette().color(QPalette::WindowText));
  p.setFont(font());
  p.drawText(panel.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, simpleText_);
}

}  // namespace brisolet::platform
