#pragma once
// The screen-saver command line. main() reads it once (ReadStartLine), before the toolkit starts;
// the application object keeps the result (TApplication::CommandLine) and every part that needs the
// mode, the window or the saver's options asks it there. Plain C++, so that it is tested as a table.
//
// The Windows convention: "/s" saver, "/p ID" preview inside window ID, "/c" configuration owned by
// the active window, "/c:ID" configuration owned by window ID, nothing configuration without an
// owner, "/a ID" password change. A word after "/c" (or after its window) that is no window is a
// design file the designer loads. "-" works like "/", letters in either case, and the window follows
// after a space or a ":" (or at once: "/p123").
// The X screen savers' host convention: "-root"/"--root" draws on the root window, "-window-id ID"
// (also "--window-id ID", "--window-id=ID") draws into window ID, and so does the window named by the
// XSCREENSAVER_WINDOW variable when no Windows mode is given. -window-id wins over the variable, the
// variable over -root.
// A window is an X window id, decimal or 0x hex, not 0.
// "/?", "-?", "-h", "-help" and "--help" ask for the usage text, "--version" (or "-version") for the
// program's name and version. Anything else that does not fit (an unknown option, "/p" without a
// usable window) is a usage error: the reason and the usage text go to stderr and the program ends
// with exit status 2.
//
// Exit statuses, for a caller that looks (a Linux host or a script; a Windows host does not): 2 for
// a command line that cannot be understood, 1 when the window to draw into does not exist or there
// is no display to open, 0 for every other end (the dialog's owner is only a wish: a missing one
// leaves the dialog without an owner).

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
  Version,         // print the name and version on stdout
  UsageError,      // print `error` and the usage text on stderr
};

// The modes that show one of the saver's own windows (/s, /p, -window-id, -root); the others show
// the designer or nothing.
bool ShowsSaverWindow(CommandAction action);

struct Command {
  CommandAction action = CommandAction::Config;
  // Preview, HostWindow and PasswordChange: the window named; Config: the owner window (0: none).
  std::uint32_t window = 0;
  // Config from a bare "/c": the owner is the window active when the dialog opens.
  bool ownerIsActiveWindow = false;
  std::string error;  // UsageError: what did not fit
  // Config: a design file to load into the designer once it shows, as its File page's Load does
  // ("/c FILE", "/c:ID FILE"; what Explorer runs for a .bri file).
  std::string designToLoad;
  // The saver's own options, for "/s" and the host's modes (those with a value also as
  // "--name=value"): --design FILE.bri shows that saved design instead of the stored one (and
  // stores nothing); --fps shows how many frames a second the saver draws, in a corner, as the
  // host's other savers do.
  std::string designFile;
  bool showFps = false;
  // --anchor WHERE and --effect HOW: for this run, the anchor and the effect instead of the
  // design's, as the design's codes (Pos 1 to 5; Effect 0 none, 1 floating, 3 circle); the words
  // are the ones the usage text gives, in either case ("centre" or "center"). Unset: the design's.
  std::optional<std::int32_t> anchor;
  std::optional<std::int32_t> effect;
  // --screens WHICH and --fit HOW, the same way: the design's Screens (0 the primary monitor, 1
  // every monitor, 2 across them all) and Fit (0 stored size, 1 whole, 2 fill, 3 own size) for this
  // run. Unset: the design's.
  std::optional<std::int32_t> screens;
  std::optional<std::int32_t> fit;
  // Options of the host's other savers that mean nothing here (-install, -visual V): taken, and
  // each named once on stderr.
  std::vector<std::string> ignored;

  friend bool operator==(const Command&, const Command&) = default;
};

enum ExitStatus : int {
  kExitDone = 0,
  kExitFailed = 1,  // no window to draw into, no display
  kExitUsage = 2,   // a command line that cannot be understood
};

// `args` are the arguments after the program name; `xscreensaverWindow` is the value of
// XSCREENSAVER_WINDOW, or null when it is unset.
Command ParseCommandLine(const std::vector<std::string>& args, const char* xscreensaverWindow);

// An X window id in decimal or 0x hex; nothing for 0, a sign, trailing characters or overflow.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// The usage text, ending in a newline: for the system the program runs on, or for `system`. On
// Windows it names what Windows hosts pass (window handles) and leaves out the X screen savers'
// host's options, which still work there.
enum class UsageSystem { X11, Windows };
std::string UsageText();
std::string UsageText(UsageSystem system);

// The toolkit's own options, which it takes out of the command line when the application object
// is made, before the controller reads the rest; the program looks at the rest before that (to
// answer --help with no display at all), so it takes out the same. Each may start with "-" or "--":
// -platform, -platformpluginpath, -platformtheme, -plugin, -qwindowgeometry, -qwindowtitle,
// -qwindowicon, -session, -style, -stylesheet and, of X11's platform, -display, -geometry, -title,
// -icon, -name, -visual, each with a value after a space; -style=, -stylesheet=, -qmljsdebugger=
// with the value attached; -reverse, -widgetcount, -qdevel, -testability, -nograb, -dograb alone.
struct ToolkitOptions {
  std::vector<std::string> rest;        // the program's own arguments, in their order
  std::optional<std::string> platform;  // the value of -platform
  std::optional<std::string> display;   // the value of -display
};
ToolkitOptions SplitToolkitOptions(const std::vector<std::string>& args);

// The process's command line, read once: the toolkit's options apart, the program's own (with
// `xscreensaverWindow`, the value of XSCREENSAVER_WINDOW or null) as the program understands them.
// The toolkit later takes its own out of argv itself; what it leaves is `toolkit.rest`.
struct StartLine {
  ToolkitOptions toolkit;
  Command command;
};
StartLine ReadStartLine(int argc, const char* const* argv, const char* xscreensaverWindow);

}  // namespace brisolet::platform
