#pragma once
// The application's current hint follows the mouse over all of the application's windows: it is the
// long part of the hint of the control under the pointer (controls/Hints.h), and each change of it
// runs the hint event (the designer copies it into its status bar).

#include <QObject>

namespace brisolet::platform {

class TApplication;

// Makes the application's hint follow the mouse over every window of the application: on each
// movement the long part of the effective hint of the control under the pointer is handed to
// TApplication::SetHint, which keeps it and runs the hint event when it changed.
class HintRouter : public QObject {
  Q_OBJECT

 public:
  explicit HintRouter(TApplication& app);
  ~HintRouter() override;

  // The routing step for the mouse standing over `control` (null: over no control of ours).
  void MouseOver(const QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TApplication& app_;
};

// The application's one router, made on the first call (later calls return it).
HintRouter& InstallHintRouting(TApplication& app);

}  // namespace brisolet::platform
