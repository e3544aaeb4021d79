#include "platform/framework/HintRouter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "platform/controls/Hints.h"
#include "platform/framework/Application.h"

namespace brisolet::platform {

HintRouter::HintRouter(TApplication& app) : QObject(&app), app_(app) {
  setObjectName(QStringLiteral("HintRouter"));
  if (qApp) qApp->installEventFilter(this);
}

HintRouter::~HintRouter() {
  if (qApp) qApp->removeEventFilter(this);
}

void HintRouter::MouseOver(const QWidget* control) { app_.SetHint(GetLongHint(EffectiveHint(control))); }

bool HintRouter::eventFilter(QObject* watched, QEvent* event) {
  // Every movement reaches a window first, whether or not a widget below tracks the mouse; the
  // control under the pointer is found from the window's own position of it.
  if (event->type() == QEvent::MouseMove && watched->isWindowType()) {
    const auto* move = static_cast<QMouseEvent*>(event);
    const QWidget* over = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowHandle() != watched) continue;
      const QPoint at = move->position().toPoint();
      over = top->childAt(at);
      if (!over && top->rect().contains(at)) over = top;
      break;
    }
    MouseOver(over);
  }
  return QObject::eventFilter(watched, event);
}

HintRouter& InstallHintRouting(TApplication& app) {
  if (auto* router = app.findChild<HintRouter*>(QStringLiteral("HintRouter"), Qt::FindDirectChildrenOnly))
    return *router;
  return *new HintRouter(app);
}

}  // namespace brisolet::platform
