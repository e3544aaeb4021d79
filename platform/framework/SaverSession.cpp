/*
 * On Windows, an event filter on the saver's widget reports its shows and hides to the system and
 * passes a close on to the caller, without stopping the close itself; on other platforms the
 * function does nothing.
 */
#include "platform/framework/SaverSession.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QEvent>
#include <QObject>
#include <QWidget>

#include "platform/os/Win32Host.h"
#endif

namespace brisolet::platform {

#ifdef Q_OS_WIN

namespace {

// Lives as long as the saver form; it tells Windows of the saver at every show and hide.
class SaverOnWindows : public QObject {
 public:
  SaverOnWindows(QWidget* saver, std::function<void()> onClosed)
      : QObject(saver), onClosed_(std::move(onClosed)) {
    saver->installEventFilter(this);
    // A saver already on the screen sends no further Show event for this filter to see.
    if (saver->isVisible()) Tell(true);
  }
  // Takes the report back if the saver is destroyed while still reported as running.
  ~SaverOnWindows() override { Tell(false); }

 private:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        Tell(true);
        break;
      case QEvent::Hide:
        Tell(false);
        break;
      case QEvent::Close:
        if (onClosed_) onClosed_();
        break;
      default:
        break;
    }
    return false;
  }

  void Tell(bool running) {
    // Only changes are passed on: two shows and a hide make one true and one false.
    if (running == told_) return;
    told_ = running;
    win32::TellScreenSaverRunning(running);
  }

  std::function<void()> onClosed_;
  bool told_ = false;
};

}  // namespace

void FollowSaverOnWindows(QWidget* saver, std::function<void()> onClosed) {
  new SaverOnWindows(saver, std::move(onClosed));
}

#else

void FollowSaverOnWindows(QWidget*, std::function<void()>) {}

#endif

}  // namespace brisolet::platform
