/*
 * Decides from environment variables which platform the toolkit should start on, and words the
 * error for when no display can be opened. ChoosePlatform takes an explicit choice first, then a
 * live Wayland socket when DISPLAY is unset, and otherwise works out through StartsOnlyOnX11 what
 * the toolkit would try. The decision reads only its arguments: the environment comes in as a
 * struct and the socket test as a callable. An empty variable counts as unset throughout.
 */
#include "platform/framework/PlatformChoice.h"

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <errno.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace brisolet::platform {

namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// The parts are views into `text`, which must outlive them. Empty parts are kept: "xcb;" gives
// "xcb" and "", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Only `text` is lowered, so `part` must already be in lower case.
bool Contains(const char* text, std::string_view part) {
  if (text == nullptr) return false;
  std::string lower(text);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower.find(part) != std::string::npos;
}

// `text` must not be null; callers test it with Set first.
std::string Quoted(const char* text) { return "\"" + std::string(text) + "\""; }

std::string CannotOpen(const PlatformEnvironment& env) {
  return "cannot open the display " + Quoted(env.display);
}

// Neither display answers, and the toolkit was left to choose.
std::string NeitherAnswers(const PlatformEnvironment& env) {
  if (Set(env.display)) return CannotOpen(env);
  if (!Set(env.waylandDisplay)) return "no display: set DISPLAY or WAYLAND_DISPLAY";
  if (WaylandSocketPath(env).empty())
    return "no display: DISPLAY is not set, and WAYLAND_DISPLAY " + Quoted(env.waylandDisplay) +
           " names no socket without XDG_RUNTIME_DIR";
  return "no display: DISPLAY is not set, and no compositor answers on WAYLAND_DISPLAY " +
         Quoted(env.waylandDisplay);
}

}  // namespace

// The pointers are getenv's own, not copies, so a later change to the environment may invalidate
// them.
PlatformEnvironment ProcessEnvironment() {
  PlatformEnvironment env;
  env.qpaPlatform = std::getenv("QT_QPA_PLATFORM");
  env.sessionType = std::getenv("XDG_SESSION_TYPE");
  env.currentDesktop = std::getenv("XDG_CURRENT_DESKTOP");
  env.sessionDesktop = std::getenv("XDG_SESSION_DESKTOP");
  env.display = std::getenv("DISPLAY");
  env.waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  env.runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  return env;
}

bool LiveUnixSocket(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The strict bound leaves room for the terminating null that the copy below includes; a longer
  // path is refused, not cut short.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // Non-blocking: a compositor whose queue of new clients is full answers "try again", which says
  // that it is there, instead of holding the program.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // errno is read before close, which may overwrite it.
  const bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
                    errno == EAGAIN || errno == EINPROGRESS;
  ::close(fd);
  return live;
#endif
}

std::string WaylandSocketPath(const PlatformEnvironment& env) {
  if (!Set(env.waylandDisplay)) return {};
  if (env.waylandDisplay[0] == '/') return env.waylandDisplay;
  if (!Set(env.runtimeDir)) return {};
  std::string path = env.runtimeDir;
  // "/run/user/1000" and "wayland-0" give "/run/user/1000/wayland-0".
  if (path.back() != '/') path += '/';
  return path + env.waylandDisplay;
}

bool StartsOnlyOnX11(const std::optional<std::string>& platform, const PlatformEnvironment& env) {
  std::string names;
  if (platform) {
    names = *platform;
  } else if (Set(env.qpaPlatform)) {
    names = env.qpaPlatform;
  } else {
    // A string_view must not be built from null, so an unset session becomes "".
    const std::string_view session = env.sessionType != nullptr ? env.sessionType : "";
    const bool gnome = Contains(env.currentDesktop, "gnome") || Contains(env.sessionDesktop, "gnome");
    names = session == "wayland" && !gnome ? "wayland;xcb" : "xcb";
  }
  // Without a ':' find returns npos and substr keeps the whole entry. "xcb:nograb;xcb" passes;
  // "wayland;xcb" fails at its first entry, and an empty entry fails too.
  for (const std::string_view entry : Split(names, ';'))
    if (entry.substr(0, entry.find(':')) != "xcb") return false;
  return true;
}

PlatformChoice ChoosePlatform(const std::optional<std::string>& platform, const PlatformEnvironment& env,
                              const SocketProbe& live) {
  PlatformChoice choice;
  // A given `platform` counts even when empty, unlike an empty QT_QPA_PLATFORM.
  if (platform || Set(env.qpaPlatform)) {
    choice.onlyX11 = StartsOnlyOnX11(platform, env);
    if (choice.onlyX11)
      choice.noDisplay =
          Set(env.display) ? CannotOpen(env) : "no display: set DISPLAY (X11 is the only platform asked for)";
    return choice;
  }
  if (!Set(env.display)) {
    const std::string socket = WaylandSocketPath(env);
    if (!socket.empty() && live(socket)) {
      choice.platform = "wayland";
      return choice;
    }
  }
  // Also reached with DISPLAY set: session "tty" and DISPLAY ":0" give onlyX11, with the message
  // ready should opening ":0" fail.
  choice.onlyX11 = StartsOnlyOnX11(std::nullopt, env);
  if (choice.onlyX11) choice.noDisplay = NeitherAnswers(env);
  return choice;
}

std::string ToolkitFoundNoDisplayLine(const PlatformEnvironment& env) {
  if (!Set(env.waylandDisplay)) return NeitherAnswers(env);
  const std::string wayland = "the toolkit could not start on WAYLAND_DISPLAY " + Quoted(env.waylandDisplay);
  if (Set(env.display)) return CannotOpen(env) + ", and " + wayland;
  return "no display: DISPLAY is not set, and " + wayland;
}

}  // namespace brisolet::platform
