#pragma once
// Exceptions must never cross Qt's event loop. Every place where the framework calls program code
// from an event (a show event, a timer tick, a button click, a queued call) runs it through Guard:
// a std::exception is shown in the standard error box of the current application and the program
// goes on; the failing handler simply stops at its failing step.
//
//   connect(button, &QPushButton::clicked, this, [this] { Guard([this] { BtnOkClick(); }); });

#include <exception>
#include <utility>

namespace brisolet::platform {

// Reports the exception through the current application's error reporter (stderr when there is no
// application).
void ReportException(const std::exception& error) noexcept;
void ReportUnknownException() noexcept;

// Runs fn; returns true when it finished without an exception.
template <class Fn>
bool Guard(Fn&& fn) noexcept {
  try {
    std::forward<Fn>(fn)();
    return true;
  } catch (const std::exception& error) {
    ReportException(error);
  } catch (...) {
    ReportUnknownException();
  }
  return false;
}

}  // namespace brisolet::platform

namespace brisolet::platform {

// Reports a message (without its ".") through the current application's error reporter.
void ReportErrorMessage(const char* message) noexcept;

// Like Guard, but the error box comes once the event loop is idle again. Used where a modal box
// would come too early, as in a show event: the form is not on the screen yet, and would cover the
// box when it comes.
template <class Fn>
bool GuardLater(Fn&& fn) noexcept;

namespace detail {
void ReportLater(const char* message) noexcept;
}

template <class Fn>
bool GuardLater(Fn&& fn) noexcept {
  try {
    std::forward<Fn>(fn)();
    return true;
  } catch (const std::exception& error) {
    detail::ReportLater(error.what());
  } catch (...) {
    detail::ReportLater(nullptr);
  }
  return false;
}

// A handler that waits for something while it serves the window system (the video player's Open
// serves input and paints so that the saver can be ended meanwhile) holds the program's timer
// ticks for as long as it waits: no tick handler runs inside another handler. Where the event loop
// can leave timers out of such a wait (X11) they never come; elsewhere a tick that comes meanwhile
// waits for the timer's next interval. Scopes nest; GUI thread only.
class HandlerWait {
 public:
  HandlerWait() { ++depth_; }
  ~HandlerWait() { --depth_; }
  HandlerWait(const HandlerWait&) = delete;
  HandlerWait& operator=(const HandlerWait&) = delete;
  static bool Active() { return depth_ > 0; }

 private:
  static inline int depth_ = 0;
};

}  // namespace brisolet::platform
