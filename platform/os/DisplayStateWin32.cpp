// The Windows sources of DisplayState (DisplayState.h): the console display's power state and the
// session's lock, as messages to the form's window, read through a native event filter.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include "platform/os/DisplayState.h"
#include "platform/os/Win32Display.h"

namespace brisolet::platform {

namespace {

// As a child of the form it is deleted with it, and the destructor then gives back the notices and
// the filter. `state` is only pointed to, so it must be there for as long as messages are read.
class WinDisplayWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  static constexpr char kName[] = "WinDisplayWatch";

  WinDisplayWatch(QWidget* form, DisplayState& state)
      : QObject(form), state_(&state), window_(static_cast<std::uint32_t>(form->window()->winId())) {
    setObjectName(QLatin1String(kName));
    // The filter goes in before the notices are asked for, since Windows sends the display's
    // present state straight after that request.
    QCoreApplication::instance()->installNativeEventFilter(this);
    win32::AskForDisplayNotices(window_);
  }
  ~WinDisplayWatch() override {
    win32::StopDisplayNotices(window_);
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
  }
  WinDisplayWatch(const WinDisplayWatch&) = delete;
  WinDisplayWatch& operator=(const WinDisplayWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    // Only for this event type is `message` taken as a MSG, which ReadDisplayMessage casts to
    // unchecked.
    if (eventType != "windows_generic_MSG" || message == nullptr) return false;
    const win32::DisplayMessage m = win32::ReadDisplayMessage(message);
    if (const std::optional<DisplayWord> word =
            ReadWindowsDisplayMessage(m.message, m.wparam, m.consoleDisplay, m.data))
      state_->Set(word->reason, word->holds);
    // False even for a message that was used, so that Qt still handles it.
    return false;
  }

 private:
  DisplayState* state_;
  std::uint32_t window_;
};

}  // namespace

void WatchDisplay(QWidget* form, DisplayState& state) {
  if (form == nullptr) return;
  // Found by the object name the constructor sets; a second call leaves the first watch and its
  // state in place.
  if (form->findChild<QObject*>(QLatin1String(WinDisplayWatch::kName), Qt::FindDirectChildrenOnly) != nullptr)
    return;
  new WinDisplayWatch(form, state);
}

}  // namespace brisolet::platform
