#pragma once
// The framework's few calls into Windows (user32), behind plain C++: neither Qt nor <windows.h>
// here, so that the Qt side never sees the Windows headers and this part builds and runs on its own
// with mingw-w64 (under Wine, too). Built on Windows only, for X11.h's Windows side
// (ForeignWindowWin32.cpp) and the saver's presentation (framework/SaverSession.cpp).
//
// A window is a window handle (HWND) as the screen-saver host writes it on the command line: a
// 32-bit number. 64-bit Windows keeps window handles within 32 bits, so the handle is the number
// sign-extended and the number the handle's low 32 bits, as LongToHandle and HandleToULong convert.

#include <cstdint>
#include <optional>
#include <string>

namespace brisolet::platform::win32 {

struct WindowSize {
  int width = 0;
  int height = 0;

  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The size of the window's client area in pixels; nothing when there is no such window (never one,
// or destroyed since).
std::optional<WindowSize> ClientSize(std::uint32_t window);

// The window the user is working in (the foreground window); 0 when there is none.
std::uint32_t ForegroundWindow();

// Makes OWNER the window's owner (the window stays above it, and is minimised and closed with it);
// false when either is no window.
bool SetOwner(std::uint32_t window, std::uint32_t owner);

// Tells Windows whether a screen saver runs (SPI_SETSCREENSAVERRUNNING); false when it refuses.
bool TellScreenSaverRunning(bool running);

// Whether the process has a standard error (`error`) or a standard output to write to: a GUI
// program that Windows starts has neither; one started with its output redirected has it.
bool HasStandardStream(bool error);

// Shows `text` (UTF-8) in a message box captioned `caption`, with the error or the information
// icon, and returns when the user has closed it.
void ShowMessageBox(const std::string& caption, const std::string& text, bool error);

}  // namespace brisolet::platform::win32
