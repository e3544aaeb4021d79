#pragma once
// Which platform the toolkit starts on, on Linux, chosen before it starts. Plain C++: a function of
// the environment and of a probe of the Wayland socket, so that it is tested as a table.
//
// An explicit choice always wins: the -platform given, else the list in QT_QPA_PLATFORM. Without
// one, a compositor's live socket and no X display mean Wayland, whatever the session says (a
// compositor started from a console, or with XWayland off, often sets no XDG_SESSION_TYPE, or
// "tty"); otherwise the toolkit chooses as it does by itself: "wayland" and then "xcb" in a Wayland
// session (not GNOME's, where it keeps to X11), "xcb" otherwise. Where every platform it would try
// is X11's, the program opens the X display first and says why it cannot, instead of the toolkit's
// abort.

#include <functional>
#include <optional>
#include <string>

namespace brisolet::platform {

// The environment that decides; null for an unset variable.
struct PlatformEnvironment {
  const char* qpaPlatform = nullptr;     // QT_QPA_PLATFORM
  const char* sessionType = nullptr;     // XDG_SESSION_TYPE
  const char* currentDesktop = nullptr;  // XDG_CURRENT_DESKTOP
  const char* sessionDesktop = nullptr;  // XDG_SESSION_DESKTOP
  const char* display = nullptr;         // DISPLAY
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
  const char* runtimeDir = nullptr;      // XDG_RUNTIME_DIR
};

// This process's environment.
PlatformEnvironment ProcessEnvironment();

// Whether a compositor listens on the Unix socket at `path`.
using SocketProbe = std::function<bool(const std::string& path)>;
// The real probe: a connection to the socket, closed at once.
bool LiveUnixSocket(const std::string& path);

// The socket WAYLAND_DISPLAY names: an absolute path is itself, a relative name lies in
// XDG_RUNTIME_DIR; "" when it names none (unset, empty, or relative without XDG_RUNTIME_DIR).
std::string WaylandSocketPath(const PlatformEnvironment& env);

// Whether the toolkit can start only on an X display, i.e. every platform it would try by itself
// (the -platform given, else QT_QPA_PLATFORM, else by the session) is X11's ("xcb"; an entry may
// carry options after a ':', "xcb:nograb").
bool StartsOnlyOnX11(const std::optional<std::string>& platform, const PlatformEnvironment& env);

struct PlatformChoice {
  // The platform to hand the toolkit (as QT_QPA_PLATFORM) where it would not choose it by itself.
  std::optional<std::string> platform;
  // Every platform the toolkit will try is X11's: the program opens the X display first.
  bool onlyX11 = false;
  // When onlyX11: what the program says when the X display cannot be opened (after "brisolet: ").
  std::string noDisplay;

  friend bool operator==(const PlatformChoice&, const PlatformChoice&) = default;
};

PlatformChoice ChoosePlatform(const std::optional<std::string>& platform, const PlatformEnvironment& env,
                              const SocketProbe& live);

// What the program says when the toolkit, left to try a Wayland display, could start on nothing.
std::string ToolkitFoundNoDisplayLine(const PlatformEnvironment& env);

}  // namespace brisolet::platform
