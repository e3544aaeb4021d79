/*
 * Splits "short|long" hints and finds the one that applies to a control, reading everything from
 * dynamic properties, so no widget subclass is needed.
 */
#include "platform/controls/Hints.h"

#include <QVariant>
#include <QWidget>

namespace brisolet::platform {

namespace {
const char* const kHintProperty = "hint";
const char* const kShowHintProperty = "showHint";
}  // namespace

QString GetShortHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  // "Open|Opens a file" has its bar at 4 and gives "Open".
  return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  return bar < 0 ? hint : hint.mid(bar + 1);
}

QString OwnHint(const QWidget* control) {
  if (!control) return {};
  return control->property(kHintProperty).toString();
}

QString EffectiveHint(const QWidget* control) {
  for (const QWidget* w = control; w; w = w->parentWidget()) {
    const QString hint = OwnHint(w);
    if (!hint.isEmpty()) return hint;
    // Stops at a window after trying its own hint, so a dialog does not inherit one from its
    // parent window.
    if (w->isWindow()) break;
  }
  return {};
}

void ApplyHintTooltips(QWidget* root) {
  QList<QWidget*> all = root->findChildren<QWidget*>();
  // findChildren leaves out root itself.
  all.prepend(root);
  for (QWidget* w : all) {
    const QString hint = OwnHint(w);
    if (!hint.isEmpty() && w->property(kShowHintProperty).toBool()) w->setToolTip(GetShortHint(hint));
  }
}

}  // namespace brisolet::platform
