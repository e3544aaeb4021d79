/*
 * Registers a window for power and session notices, gives them back, and reduces a raw window
 * message to the few values that tell of the display. Asking and stopping share the map in
 * PowerNotices, keyed by the window's number; reading a message uses none of it.
 */
#include "platform/os/Win32Display.h"

// clang-format off
#include <windows.h>
#include <wtsapi32.h>
// clang-format on

#include <cstring>
#include <map>

namespace brisolet::platform::win32 {

namespace {

// Sign-extends on 64-bit Windows: 0x80001234 becomes 0xFFFFFFFF80001234.
HWND Handle(std::uint32_t window) {
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(window)));
}

// GUID_CONSOLE_DISPLAY_STATE, spelt out: MinGW's headers declare it without defining it.
constexpr GUID kConsoleDisplayState = {
    0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// The power notifications asked for, per window, to be given back.
std::map<std::uint32_t, HPOWERNOTIFY>& PowerNotices() {
  static std::map<std::uint32_t, HPOWERNOTIFY> notices;
  return notices;
}

}  // namespace

bool AskForDisplayNotices(std::uint32_t window) {
  const HWND hwnd = Handle(window);
  // Asked for already: a second registration would overwrite the handle needed to give the first
  // one back.
  if (PowerNotices().count(window) != 0) return true;
  const HPOWERNOTIFY power =
      RegisterPowerSettingNotification(hwnd, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
  if (power != nullptr) PowerNotices()[window] = power;
  const bool session = WTSRegisterSessionNotification(hwnd, NOTIFY_FOR_THIS_SESSION) != FALSE;
  return power != nullptr && session;
}

void StopDisplayNotices(std::uint32_t window) {
  const auto it = PowerNotices().find(window);
  if (it == PowerNotices().end()) return;
  UnregisterPowerSettingNotification(it->second);
  PowerNotices().erase(it);
  WTSUnRegisterSessionNotification(Handle(window));
}

DisplayMessage ReadDisplayMessage(const void* msg) {
  const MSG* m = static_cast<const MSG*>(msg);
  DisplayMessage out;
  out.message = m->message;
  out.wparam = static_cast<std::uintptr_t>(m->wParam);
  // Only with this message and wParam is lParam a pointer to a power setting; any other message
  // leaves consoleDisplay false and data 0.
  if (m->message == WM_POWERBROADCAST && m->wParam == PBT_POWERSETTINGCHANGE && m->lParam != 0) {
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(m->lParam);
    if (IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) && setting->DataLength >= sizeof(DWORD)) {
      out.consoleDisplay = true;
      DWORD value = 0;
      // Data is declared as bytes, so the value is copied out instead of being read through a
      // DWORD pointer.
      std::memcpy(&value, setting->Data, sizeof value);
      out.data = value;
    }
  }
  return out;
}

}  // namespace brisolet::platform::win32
