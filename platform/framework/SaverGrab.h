#pragma once
// While the saver covers the screen in its own mode ("/s"), the keyboard and the pointer are its
// own: an X grab on its window, so that a key typed into the covered screen ends the saver instead
// of reaching a hidden program, whichever window had the focus before. An error box of ours over
// the saver (a modal window) needs the keyboard and the mouse itself: the grab is let go while the
// saver is blocked by one, and taken again, with the activation, once the box has gone. Only on
// Qt's xcb platform; elsewhere nothing is grabbed. Not in a host's modes, where the host holds the
// input, nor in the preview.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace brisolet::platform {

class SaverGrab : public QObject {
  Q_OBJECT

 public:
  explicit SaverGrab(QWidget* saver);
  ~SaverGrab() override;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Take();
  void Release();

  QPointer<QWidget> saver_;
  QPointer<QWindow> window_;
  QTimer retry_;
  bool wanted_ = false;
  bool held_ = false;
};

}  // namespace brisolet::platform
