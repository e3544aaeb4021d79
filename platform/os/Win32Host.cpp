/*
 * Wraps user32 calls on windows given as 32-bit numbers, which Handle and Number convert on the
 * way in and out. No state is kept between calls.
 */
#include "platform/os/Win32Host.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace brisolet::platform::win32 {

namespace {

HWND Handle(std::uint32_t window) {
  // By way of int32, so that the widening copies the sign bit: 0x80000010 becomes
  // 0xFFFFFFFF80000010 in a 64-bit program, not 0x0000000080000010.
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(window)));
}

std::uint32_t Number(HWND window) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

}  // namespace

std::optional<WindowSize> ClientSize(std::uint32_t window) {
  const HWND handle = Handle(window);
  if (window == 0 || IsWindow(handle) == FALSE) return std::nullopt;
  RECT client{};
  // Fails too when the window goes between the two calls.
  if (GetClientRect(handle, &client) == FALSE) return std::nullopt;
  return WindowSize{static_cast<int>(client.right - client.left),
                    static_cast<int>(client.bottom - client.top)};
}

std::uint32_t ForegroundWindow() { return Number(GetForegroundWindow()); }

bool SetOwner(std::uint32_t window, std::uint32_t owner) {
  const HWND w = Handle(window);
  const HWND o = Handle(owner);
  if (IsWindow(w) == FALSE || IsWindow(o) == FALSE) return false;
  // The call returns the previous owner, which is null both on failure and for a window that had
  // none, so success is judged by reading the owner back.
  SetWindowLongPtrW(w, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(o));
  return GetWindow(w, GW_OWNER) == o;
}

bool TellScreenSaverRunning(bool running) {
  // The call wants somewhere to put the previous state, which nothing here needs.
  BOOL previous = FALSE;
  return SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0) != FALSE;
}

}  // namespace brisolet::platform::win32
