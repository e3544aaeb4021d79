/*
 * Splits hints at their first bar and passes the long part to the application as the mouse moves.
 * THintRouter filters the events of the application object and finds the widget under the pointer;
 * mouseOver then takes it through EffectiveHint and GetLongHint to SetHint. ApplyHintTooltips
 * works apart from this: it sets tooltips once, for the widgets present at the call, so a hint
 * changed later needs another call.
 */
#include "platform/Hints.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "platform/Application.h"

namespace brisolet::platform {

namespace {
const char* const kHintProperty = "hint";
const char* const kShowHintProperty = "showHint";
}  // namespace

QString GetShortHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString& hint) {
  const qsizetype bar = hint.indexOf(u'|');
  // For "Open|Open a file" bar is 4 and mid(5) gives "Open a file"; a second bar would stay in the
  // long part.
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
    // The window's own hint has been tried by now. Stopping here keeps a dialog from taking the
    // hint of the window that owns it.
    if (w->isWindow()) break;
  }
  return {};
}

void ApplyHintTooltips(QWidget* root) {
  QList<QWidget*> all = root->findChildren<QWidget*>();
  // findChildren returns the descendants without root itself.
  all.prepend(root);
  for (QWidget* w : all) {
    const QString hint = OwnHint(w);
    if (!hint.isEmpty() && w->property(kShowHintProperty).toBool()) w->setToolTip(GetShortHint(hint));
  }
}

THintRouter::THintRouter(TApplication& app) : QObject(&app), app_(app) {
  setObjectName(QStringLiteral("HintRouter"));
  if (qApp) qApp->installEventFilter(this);
}

THintRouter::~THintRouter() {
  if (qApp) qApp->removeEventFilter(this);
}

void THintRouter::mouseOver(const QWidget* control) {
  app_.SetHint(GetLongHint(EffectiveHint(control)));
}

bool THintRouter::eventFilter(QObject* watched, QEvent* event) {
  // Every movement reaches a window first, whether or not a widget below tracks the mouse; the
  // control under the pointer is found from the window's own position of it.
  if (event->type() == QEvent::MouseMove && watched->isWindowType()) {
    const auto* move = static_cast<QMouseEvent*>(event);
    const QWidget* over = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowHandle() != watched) continue;
      const QPoint at = move->position().toPoint();
      over = top->childAt(at);
      // childAt gives null on the window's bare surface, so the window itself counts there.
      // Outside it over stays null, which clears the hint.
      if (!over && top->rect().contains(at)) over = top;
      break;
    }
    mouseOver(over);
  }
  return QObject::eventFilter(watched, event);
}

THintRouter& InstallHintRouting(TApplication& app) {
  // The lookup relies on the object name set in the constructor; the two strings must stay equal,
  // or each call would make another router.
  if (auto* router = app.findChild<THintRouter*>(QStringLiteral("HintRouter"), Qt::FindDirectChildrenOnly))
    return *router;
  return *new THintRouter(app);
}

}  // namespace brisolet::platform
