/*
 * Hands each Qt paint event to OnPaint when one is set.
 */
#include "saver/PaintBox.h"

namespace brisolet {

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {}

void TPaintBox::paintEvent(QPaintEvent* event) {
  if (OnPaint) OnPaint(event);
}

}  // namespace brisolet
