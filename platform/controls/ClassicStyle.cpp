/*
 * Applies one shared style object to a whole widget tree.
 */
#include "platform/controls/ClassicStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace brisolet::platform {

namespace {
QStyle* Classic() {
  // Becomes null when the application deletes the style, so a later application gets a new one.
  static QPointer<QStyle> style;
  if (!style) {
    style = QStyleFactory::create(QStringLiteral("Windows"));
    if (style) style->setParent(qApp);  // lives as long as the application
  }
  return style;
}
}  // namespace

void ApplyClassicStyle(QWidget* root) {
  QStyle* style = Classic();
  if (!style) return;
  root->setStyle(style);
  // Qt does not pass a widget's style on to its children, so each is set.
  for (QWidget* w : root->findChildren<QWidget*>()) w->setStyle(style);
}

}  // namespace brisolet::platform
