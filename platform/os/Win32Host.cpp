/*
 * Wraps single Windows calls in functions that keep no state between them. Windows come in and go
 * out as 32-bit numbers, which Handle and Number convert, and message texts come in as UTF-8,
 * which Wide converts. A refusal or a missing window comes back as an empty value, 0 or false.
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
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(window)));
}

// Keeps the low 32 bits, from which Handle gets the same handle back: 0xFFFFFFFF80001234 gives
// 0x80001234. A null handle gives 0.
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
  SetWindowLongPtrW(w, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(o));
  // SetWindowLongPtrW returns the previous owner, which is 0 both on failure and where there was
  // none, so the owner is read back instead.
  return GetWindow(w, GW_OWNER) == o;
}

bool TellScreenSaverRunning(bool running) {
  // The call wants somewhere to put the previous state, which nothing here needs.
  BOOL previous = FALSE;
  return SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0) != FALSE;
}

bool HasStandardStream(bool error) {
  const HANDLE stream = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  // A handle can be present and still lead nowhere, which the file type shows.
  return stream != nullptr && stream != INVALID_HANDLE_VALUE && GetFileType(stream) != FILE_TYPE_UNKNOWN;
}

namespace {
std::wstring Wide(const std::string& text) {
  // The first call only counts UTF-16 units: the two bytes of "é" give 1. The length is passed
  // explicitly, so no terminator is counted; empty or failing input gives 0 and an empty string.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}
}  // namespace

void ShowMessageBox(const std::string& caption, const std::string& text, bool error) {
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(),
              MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace brisolet::platform::win32
