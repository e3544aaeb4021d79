#pragma once
// The screen-saver command line, read by the controller (ScrControl.h). Plain C++, so that it is
// tested as a table.
//
// The Windows convention: "/s" saver, "/p ID" preview inside window ID, "/c" configuration owned by
// the active window, "/c:ID" configuration owned by window ID, nothing configuration without an
// owner, "/a ID" password change. "-" works like "/", letters in either case, and the window follows
// after a space or a ":" (or at once: "/p123").
// The X screen savers' host convention: "-root"/"--root" draws on the root window, "-window-id ID"
// (also "--window-id ID", "--window-id=ID") draws into window ID, and so does the window named by the
// XSCREENSAVER_WINDOW variable when no Windows mode is given. -window-id wins over the variable, the
// variable over -root.
// A window is an X window id, decimal or 0x hex, not 0.
// "/?", "-?", "-h", "-help" and "--help" ask for the usage text. Anything else that does not fit
// (an unknown option, "/p" without a usable window) is a usage error: the controller prints the
// reason and the usage text on stderr and ends (exit code 0, like every end of this program).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brisolet::platform {

enum class CommandAction {
  Saver,           // "/s"
  Preview,         // "/p ID"
  Config,          // "/c", "/c:ID" or nothing
  PasswordChange,  // "/a [ID]": the host's own dialog; nothing of ours runs
  HostWindow,      // -window-id ID or XSCREENSAVER_WINDOW: the saver inside the host's window
  HostRoot,        // -root: the saver on the root window, input left to the host
  Help,            // print the usage text on stdout
  UsageError,      // print `error` and the usage text on stderr
};

struct Command {
  CommandAction action = CommandAction::Config;
  // Preview, HostWindow and PasswordChange: the window named; Config: the owner window (0: none).
  std::uint32_t window = 0;
  // Config from a bare "/c": the owner is the window active when the dialog opens.
  bool ownerIsActiveWindow = false;
  std::string error;  // UsageError: what did not fit

  friend bool operator==(const Command&, const Command&) = default;
};

// `args` are the arguments after the program name; `xscreensaverWindow` is the value of
// XSCREENSAVER_WINDOW, or null when it is unset.
Command ParseCommandLine(const std::vector<std::string>& args, const char* xscreensaverWindow);

// An X window id in decimal or 0x hex; nothing for 0, a sign, trailing characters or overflow.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// The usage text, ending in a newline.
std::string UsageText();

}  // namespace brisolet::platform
