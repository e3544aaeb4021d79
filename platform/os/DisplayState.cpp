/*
 * Keeps one set of reasons per form, held as bits, and signals when a change to it alters what
 * Shown() answers. ReadWindowsDisplayMessage touches no state: it turns a raw message into a
 * reason and whether that reason holds, the same pair that Set takes.
 */
#include "platform/os/DisplayState.h"

#include <QWidget>

namespace brisolet::platform {

DisplayState::DisplayState(QObject* parent) : QObject(parent) {}

DisplayState& DisplayState::Of(QWidget* form) {
  // Only direct children are searched, so a nested widget's own state is not mistaken for this
  // form's.
  if (auto* own = form->findChild<DisplayState*>(QString(), Qt::FindDirectChildrenOnly)) return *own;
  // The form becomes the parent and deletes the object with itself; later calls find it above.
  return *new DisplayState(form);
}

void DisplayState::Set(Reason reason, bool holds) {
  const bool wasShown = Shown();
  if (holds)
    reasons_ |= reason;
  else
    reasons_ &= ~unsigned{reason};
  // Repeating a reason that already holds changes no bit, so nothing is emitted.
  if (Shown() != wasShown) emit ShownChanged(Shown());
}

std::optional<DisplayWord> ReadWindowsDisplayMessage(std::uint32_t message, std::uintptr_t wparam,
                                                     bool consoleDisplay, std::uint32_t data) {
  // The values of <windows.h>, which only Win32Host.cpp and DisplayStateWin32.cpp include.
  constexpr std::uint32_t kPowerBroadcast = 0x0218;  // WM_POWERBROADCAST
  constexpr std::uintptr_t kSettingChange = 0x8013;  // PBT_POWERSETTINGCHANGE
  constexpr std::uint32_t kSessionChange = 0x02b1;   // WM_WTSSESSION_CHANGE
  constexpr std::uintptr_t kSessionLock = 0x7;       // WTS_SESSION_LOCK
  constexpr std::uintptr_t kSessionUnlock = 0x8;     // WTS_SESSION_UNLOCK
  // Other power settings arrive under the same event, and their data must not be read as a display
  // state.
  if (message == kPowerBroadcast && wparam == kSettingChange && consoleDisplay) {
    // 0 off, 1 on, 2 dimmed: a dimmed display is still seen.
    return DisplayWord{DisplayState::DisplayOff, data == 0};
  }
  if (message == kSessionChange && (wparam == kSessionLock || wparam == kSessionUnlock))
    return DisplayWord{DisplayState::SessionLocked, wparam == kSessionLock};
  return std::nullopt;
}

}  // namespace brisolet::platform
