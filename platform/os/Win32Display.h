#pragma once
// The display's power state and the session's lock as Windows tells them to a window, behind plain
// C++ (no Qt, no <windows.h>), as Win32Host.h keeps the framework's other calls into Windows. Built
// on Windows only, for DisplayStateWin32.cpp.

#include <cstdint>

namespace brisolet::platform::win32 {

// Asks Windows to send `window` the console display's power changes
// (RegisterPowerSettingNotification with GUID_CONSOLE_DISPLAY_STATE: off, on, dimmed; the first one
// comes at once) and the session's lock and unlock (WTSRegisterSessionNotification); false when
// either is refused. Until the window is destroyed or StopDisplayNotices.
bool AskForDisplayNotices(std::uint32_t window);
void StopDisplayNotices(std::uint32_t window);

// The parts of a window message (a MSG, as Qt hands native events) that tell of the display: the
// message and its wParam, and for a power setting's change (WM_POWERBROADCAST with
// PBT_POWERSETTINGCHANGE) whether it is the console display's state and that state's value.
struct DisplayMessage {
  std::uint32_t message = 0;
  std::uintptr_t wparam = 0;
  bool consoleDisplay = false;
  std::uint32_t data = 0;
};
DisplayMessage ReadDisplayMessage(const void* msg);

}  // namespace brisolet::platform::win32
