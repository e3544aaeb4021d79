#pragma once
// Hints: every control may carry a hint "short|long" (the dynamic property "hint") and a flag
// "showHint". Where the flag is on, the tooltip shows the short part. The long part goes to the
// application's current hint, which follows the mouse over all of the application's windows; each
// change of it runs the hint event (the designer copies it into its status bar).

#include <QObject>
#include <QString>

class QWidget;

namespace brisolet::platform {

// The text before the first "|", or the whole hint when it has none.
QString GetShortHint(const QString& hint);
// The text after the first "|", or the whole hint when it has none.
QString GetLongHint(const QString& hint);

// The hint a control stores itself ("" when it has none).
QString OwnHint(const QWidget* control);
// The hint of the control, or of its nearest enclosing control that has one; "" when none has.
QString EffectiveHint(const QWidget* control);

// Gives every control under `root` (and root itself) whose tooltip is on the short part of its
// hint as its tooltip.
void ApplyHintTooltips(QWidget* root);

class TApplication;

// Makes the application's hint follow the mouse over every window of the application: on each
// movement the long part of the effective hint of the control under the pointer is handed to
// TApplication::SetHint, which keeps it and runs the hint event when it changed.
class THintRouter : public QObject {
  Q_OBJECT

 public:
  explicit THintRouter(TApplication& app);
  ~THintRouter() override;

  // The routing step for the mouse standing over `control` (null: over no control of ours).
  void mouseOver(const QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TApplication& app_;
};

// The application's one router, made on the first call (later calls return it).
THintRouter& InstallHintRouting(TApplication& app);

}  // namespace brisolet::platform
