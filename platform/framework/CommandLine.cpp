/*
 * Turns the process's arguments into a Command before any toolkit object is needed. ReadStartLine
 * first takes the toolkit's options out, then ParseCommandLine looks at the first word left and
 * hands the list to ParseWindows or ParseHost, which both leave the saver's own options to
 * TakeSaverOption. Bad input is reported in the result, not printed: Usage builds a UsageError
 * with its reason, and parsing stops there. The functions share no changing state, so the one
 * order of calls to keep is the one inside ReadStartLine.
 */
#include "platform/framework/CommandLine.h"

#include <cctype>
#include <initializer_list>

namespace brisolet::platform {

namespace {

bool IsHelp(std::string_view arg) {
  return arg == "/?" || arg == "-?" || arg == "-h" || arg == "-help" || arg == "--help";
}

bool IsVersion(std::string_view arg) { return arg == "--version" || arg == "-version"; }

// The caller has already matched IsHelp or IsVersion: whatever is not a help word gives Version
// here.
Command Answer(std::string_view arg) {
  Command c;
  c.action = IsHelp(arg) ? CommandAction::Help : CommandAction::Version;
  return c;
}

// Starts from a fresh Command, so assigning the result to a half-filled one also drops the window
// and options gathered before the error.
Command Usage(std::string error) {
  Command c;
  c.action = CommandAction::UsageError;
  c.error = std::move(error);
  return c;
}

// The cast is needed where char is signed: a byte above 0x7F would be negative, and std::tolower
// is undefined for negative values other than EOF.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// "/s", "-P:12", "/p123": a "/" or "-", one of the four mode letters, then the end, a ':' or a digit.
bool IsWindowsOption(std::string_view arg) {
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return false;
  const char letter = Lower(arg[1]);
  if (letter != 's' && letter != 'p' && letter != 'c' && letter != 'a') return false;
  // The third character keeps longer words out: "-p123" is a mode, while "-screens" has a 'c'
  // there and is left to ParseHost.
  return arg.size() == 2 || arg[2] == ':' || std::isdigit(static_cast<unsigned char>(arg[2])) != 0;
}

// The words of --anchor and --effect, with the design's codes they stand for (the anchor's Pos,
// the effect's Effect: motion/Placement.h, motion/Effects.h). Only the effects that move or stand:
// the codes the designer never stores (2 and 4) have no word.
struct Word {
  // Must be lower case: CodeOf lowers the typed word before comparing, so a capital here would
  // never match.
  std::string_view name;
  std::int32_t code;
};
constexpr Word kAnchorWords[] = {{"top-left", 1}, {"bottom-left", 2}, {"centre", 3},
                                 {"center", 3},   {"top-right", 4},   {"bottom-right", 5}};
constexpr Word kEffectWords[] = {{"none", 0}, {"floating", 1}, {"circle", 3}};
// The words of --screens and --fit, with the design's Screens and Fit codes (motion/Screens.h,
// motion/Fit.h). "fit" is taken for "whole", as the design's Fit calls it.
constexpr Word kScreensWords[] = {{"primary", 0}, {"every", 1}, {"across", 2}};
constexpr Word kFitWords[] = {{"stored", 0}, {"whole", 1}, {"fit", 1}, {"fill", 2}, {"own", 3}};

std::string Lowered(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) ch = Lower(ch);
  return lower;
}

template <std::size_t N>
std::optional<std::int32_t> CodeOf(const Word (&words)[N], std::string_view name) {
  // "Center" becomes "center", matches the fourth row of kAnchorWords and gives 3. No match gives
  // nullopt rather than 0, because 0 is a real code ("none", "primary", "stored").
  const std::string lower = Lowered(name);
  for (const Word& word : words)
    if (word.name == lower) return word.code;
  return std::nullopt;
}

// The option's name when `arg` is "-NAME", "--NAME", "-NAME=..." or "--NAME=..." for one of
// `names`; the attached value, if any, goes to `attached`.
std::optional<std::string_view> ValuedOption(std::string_view arg,
                                             std::initializer_list<std::string_view> names,
                                             std::optional<std::string>& attached) {
  if (!arg.starts_with("-")) return std::nullopt;
  std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
  // The first '=' splits: "--design=a=b.bri" gives the name "design" and the value "a=b.bri".
  // "--design=" gives a value that is present but empty, which the caller can tell from no value
  // at all.
  const std::size_t equals = name.find('=');
  if (equals != std::string_view::npos) {
    attached = std::string(name.substr(equals + 1));
    name = name.substr(0, equals);
  }
  // Returns the entry of `names`, not the piece of `arg`. The caller's entries are string
  // literals, so the view stays valid after the list is gone.
  for (const std::string_view n : names)
    if (name == n) return n;
  // The value was stored before the name was known to match, so it is cleared again for a foreign
  // option such as "--window-id=5".
  attached.reset();
  return std::nullopt;
}

// Takes the saver's own option at args[i] (and its value) into `c`: true when it was one, with `i` on
// its last word; a usage error in `c` when its value is missing or not one it takes.
bool TakeSaverOption(const std::vector<std::string>& args, std::size_t& i, Command& c) {
  // Bound to the string at the present `i`, so it still names the option after `++i` below has
  // moved on to the value.
  const std::string_view arg = args[i];
  // Matches the whole word: "--fps=1" falls through, is not in ValuedOption's list and so is not
  // taken.
  if (arg == "-fps" || arg == "--fps") {
    c.showFps = true;
    return true;
  }
  if (arg == "-install" || arg == "--install") {
    c.ignored.emplace_back(arg);
    return true;
  }
  std::optional<std::string> value;
  const std::optional<std::string_view> name =
      ValuedOption(arg, {"design", "visual", "anchor", "effect", "screens", "fit"}, value);
  if (!name) return false;
  // "-visual=V" is no option of the host's other savers: only the form with a space is taken.
  if (*name == "visual" && value) return false;
  // Messages name the option as it was typed, without its value.
  const std::string typed(arg.substr(0, arg.find('=')));
  // Without "=" the value is the next word, and `i` moves onto it so that the caller's loop steps
  // over it: "--fit" at index 1 leaves `i` at 2.
  if (!value) {
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      c = Usage(typed + " needs a value");
      return true;
    }
    value = args[++i];
  }
  // Just the "--name=" form gets here with an empty value; an empty separate word was refused
  // above.
  if (value->empty()) {
    c = Usage(typed + " needs a value");
  } else if (*name == "design") {
    c.designFile = *value;
  } else if (*name == "visual") {
    c.ignored.push_back(std::string(arg) + " " + *value);
  } else if (*name == "anchor") {
    // An unknown word leaves this unset, and the whole Command is then replaced by the usage
    // error, so a mistyped anchor is not mistaken for "use the design's". The three options below
    // work the same way.
    c.anchor = CodeOf(kAnchorWords, *value);
    if (!c.anchor)
      c = Usage(typed + ": no anchor is called \"" + *value +
                "\" (top-left, bottom-left, centre, top-right or bottom-right)");
  } else if (*name == "effect") {
    c.effect = CodeOf(kEffectWords, *value);
    if (!c.effect) c = Usage(typed + ": no effect is called \"" + *value + "\" (none, floating or circle)");
  } else if (*name == "screens") {
    c.screens = CodeOf(kScreensWords, *value);
    if (!c.screens)
      c = Usage(typed + ": no choice of screens is called \"" + *value + "\" (primary, every or across)");
  } else {
    // This branch means "fit" because the other names in ValuedOption's list are handled above; a
    // name added to that list needs a branch of its own before this one.
    c.fit = CodeOf(kFitWords, *value);
    if (!c.fit) c = Usage(typed + ": no fit is called \"" + *value + "\" (stored, whole, fill or own)");
  }
  return true;
}

// Requires that args[0] passed IsWindowsOption: it then has at least two characters and one of the
// four letters, which is why the default case can stand for 'c'.
Command ParseWindows(const std::vector<std::string>& args) {
  const std::string_view first = args[0];
  const char letter = Lower(first[1]);
  // Three spellings meet here: "/p:12" leaves "12" once the colon is gone, "/p12" leaves it at
  // once, and "/p 12" leaves nothing, so the next word is taken.
  std::string_view rest = first.substr(2);
  if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
  if (rest.empty() && args.size() > 1) rest = args[1];

  Command c;
  switch (letter) {
    case 's':
      // Set before the loop: a usage error replaces the whole Command, and setting the action
      // afterwards would hide it.
      c.action = CommandAction::Saver;
      for (std::size_t i = 1; i < args.size() && c.action != CommandAction::UsageError; ++i)
        TakeSaverOption(args, i, c);  // other words after "/s" (a window, from some hosts) mean nothing
      return c;
    case 'a':
      // The password dialog belongs to the host; a window, if any, is kept for completeness only.
      c.action = CommandAction::PasswordChange;
      // Text that is no window id gives 0 here instead of a usage error, unlike "/p".
      c.window = ParseWindowId(rest).value_or(0);
      return c;
    case 'p': {
      if (rest.empty()) return Usage("the preview (" + std::string(first) + ") needs a window id");
      // A preview must have a window, and ParseWindowId gives nothing for 0, so "/p 0" is refused
      // as well.
      const auto window = ParseWindowId(rest);
      if (!window) return Usage("not a window id: " + std::string(rest));
      c.action = CommandAction::Preview;
      c.window = *window;
      return c;
    }
    default: {  // 'c'
      c.action = CommandAction::Config;
      // The first word after the mode's own and its window: a design file to load.
      std::size_t design = 1;
      const bool separate = first.size() == 2;  // "/c WORD" rather than "/c:ID"
      const auto window = rest.empty() ? std::nullopt : ParseWindowId(rest);
      // "/c 77 a.bri" takes window 77 from args[1], so the design is args[2]. "/c:77 a.bri"
      // carries the window in args[0], so the design is args[1]. "/c a.bri" names no window:
      // args[1] is the design and the active window the owner.
      if (window) {
        c.window = *window;
        if (separate) design = 2;
      } else if (!rest.empty() && !separate) {
        return Usage("not a window id: " + std::string(rest));
      } else {
        c.ownerIsActiveWindow = true;
      }
      // A bare "/c" has one argument, so index 1 is past the end and nothing is loaded. Words
      // after the design are not looked at.
      if (design < args.size()) c.designToLoad = args[design];
      return c;
    }
  }
}

Command ParseHost(const std::vector<std::string>& args, const char* xscreensaverWindow) {
  // Just remembered while reading; the action is chosen after the loop, so "-root -window-id 5"
  // and "-window-id 5 -root" both give HostWindow.
  bool root = false;
  std::optional<std::uint32_t> window;
  Command c;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Wins at any place in the list, unless an earlier word already ended in a usage error or this
    // word was taken as the value of the option before it.
    if (IsHelp(arg) || IsVersion(arg)) return Answer(arg);
    // True also covers an option that failed, so the action has to be checked before going on to
    // the next word.
    if (TakeSaverOption(args, i, c)) {
      if (c.action == CommandAction::UsageError) return c;
      continue;
    }
    if (arg == "-root" || arg == "--root") {
      root = true;
      continue;
    }
    std::string_view id;
    if (arg == "-window-id" || arg == "--window-id") {
      if (i + 1 >= args.size()) return Usage(std::string(arg) + " needs a window id");
      id = args[++i];
    } else if (arg.starts_with("-window-id=") || arg.starts_with("--window-id=")) {
      id = arg.substr(arg.find('=') + 1);
    } else {
      return Usage("unknown option: " + std::string(arg));
    }
    // A later -window-id replaces an earlier one, but each has to parse; "-window-id=" gives an
    // empty text, which is refused.
    window = ParseWindowId(id);
    if (!window) return Usage("not a window id: " + std::string(id));
  }
  // An unusable value in the variable is no usage error: `window` stays empty, and -root or the
  // designer comes next.
  if (!window && xscreensaverWindow != nullptr) window = ParseWindowId(xscreensaverWindow);
  if (window) {
    c.action = CommandAction::HostWindow;
    c.window = *window;
  } else if (root) {
    c.action = CommandAction::HostRoot;
  } else if (!c.designFile.empty() || c.showFps || c.anchor || c.effect || c.screens || c.fit) {
    // The designer shows and stores the stored design; these options are the saver's.
    return Usage(
        "--design, --fps, --anchor, --effect, --screens and --fit are for the saver (/s, -root, "
        "-window-id)");
  }
  // The test above asks whether an option is set, not for its value, so "--effect none" (code 0)
  // without a saver mode is refused too. -install is not part of that test and alone still opens
  // the designer.
  return c;  // no option at all: configuration without an owner
}

}  // namespace

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
  int base = 10;
  // Needs a character after the prefix: "0x" alone stays decimal and fails at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char ch : text) {
    int digit;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (base == 16 && Lower(ch) >= 'a' && Lower(ch) <= 'f') {
      digit = Lower(ch) - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // "0x1F" gives 1, then 1 * 16 + 15 = 31.
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Checked after each digit, so the value is at most 0xFFFFFFFF before the next step and cannot
    // wrap in 64 bits. 4294967295 passes, 4294967296 is refused.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  // Covers "0", "000" and "0x0": in Command::window, 0 means that there is no window.
  if (value == 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

bool ShowsSaverWindow(CommandAction action) {
  switch (action) {
    case CommandAction::Saver:
    case CommandAction::Preview:
    case CommandAction::HostWindow:
    case CommandAction::HostRoot:
      return true;
    // An action added to the enum counts as showing no saver window until it is listed above.
    default:
      return false;
  }
}

Command ParseCommandLine(const std::vector<std::string>& args, const char* xscreensaverWindow) {
  // Has to come before the test for unknown slash words, which would otherwise refuse "/?".
  if (!args.empty() && (IsHelp(args[0]) || IsVersion(args[0]))) return Answer(args[0]);
  if (!args.empty() && IsWindowsOption(args[0])) return ParseWindows(args);
  if (!args.empty() && args[0].size() >= 2 && args[0][0] == '/') return Usage("unknown option: " + args[0]);
  // The first word alone picks the convention: in "-root /s" the "/s" gets here and is an unknown
  // option.
  return ParseHost(args, xscreensaverWindow);
}

std::string UsageText() {
#ifdef _WIN32
  return UsageText(UsageSystem::Windows);
#else
  return UsageText(UsageSystem::X11);
#endif
}

// The texts spell out the words of the tables above by hand, as do TakeSaverOption's messages, so
// a change to a table has to be made in them too. The second spellings "center" and "fit" are
// accepted but not listed.
std::string UsageText(UsageSystem system) {
  if (system == UsageSystem::Windows) {
    return "Usage: brisolet.exe [option] (brisolet.scr is the same program)\n"
           "  (none), /c      the designer\n"
           "  /c:HWND         the designer, owned by window HWND\n"
           "  /c FILE         the designer with the design saved in FILE (.bri) loaded\n"
           "  /s              the screen saver, full screen\n"
           "  /p HWND         the small preview, inside window HWND (Screen Saver Settings' monitor)\n"
           "  /a HWND         password change (Windows' own; does nothing here)\n"
           "  --design FILE   with /s: show the design saved in FILE (.bri), store nothing\n"
           "  --fps           with /s: show the frames drawn a second in a corner\n"
           "  --anchor WHERE  with /s: stand at WHERE instead of the design's anchor:\n"
           "                  top-left, bottom-left, centre, top-right or bottom-right\n"
           "  --effect HOW    with /s: move as HOW instead of the design's effect:\n"
           "                  none, floating or circle\n"
           "  --screens WHICH with /s: show on WHICH instead of the design's screens:\n"
           "                  primary (that monitor alone), every (the design on each monitor)\n"
           "                  or across (one design across all monitors)\n"
           "  --fit HOW       with /s: size as HOW instead of the design's fit: stored (the\n"
           "                  design's size), whole (as large as fits, shape kept), fill (the\n"
           "                  whole screen, shape kept, cropped centred) or own (its own pixels)\n"
           "  /?, --help      this text\n"
           "  --version       the program's name and version\n"
           "Options may start with \"-\" instead of \"/\", in either case; HWND is a window handle,\n"
           "decimal or 0x hex.\n"
           "Exit status: 2 for a command line that cannot be understood, 1 when the window HWND does\n"
           "not exist, 0 otherwise.\n";
  }
  return "Usage: brisolet [option]\n"
         "  (none), /c      the designer\n"
         "  /c:ID           the designer, owned by X window ID\n"
         "  /c FILE         the designer with the design saved in FILE (.bri) loaded\n"
         "  /s              the screen saver, full screen\n"
         "  /p ID           the small preview, inside X window ID\n"
         "  /a ID           password change (the screen-saver host's own; does nothing here)\n"
         "  -root           the screen saver on the root window, for a screen-saver host\n"
         "  -window-id ID   the screen saver inside X window ID (also XSCREENSAVER_WINDOW)\n"
         "  --design FILE   with the saver: show the design saved in FILE (.bri), store nothing\n"
         "  --fps           with the saver: show the frames drawn a second in a corner\n"
         "  --anchor WHERE  with the saver: stand at WHERE instead of the design's anchor:\n"
         "                  top-left, bottom-left, centre, top-right or bottom-right\n"
         "  --effect HOW    with the saver: move as HOW instead of the design's effect:\n"
         "                  none, floating or circle\n"
         "  --screens WHICH with the saver: show on WHICH instead of the design's screens:\n"
         "                  primary (that monitor alone), every (the design on each monitor)\n"
         "                  or across (one design across all monitors)\n"
         "  --fit HOW       with the saver: size as HOW instead of the design's fit: stored (the\n"
         "                  design's size), whole (as large as fits, shape kept), fill (the\n"
         "                  whole screen, shape kept, cropped centred) or own (its own pixels)\n"
         "  /?, --help      this text\n"
         "  --version       the program's name and version\n"
         "Options may start with \"-\" instead of \"/\", in either case; ID is decimal or 0x hex.\n"
         "Exit status: 2 for a command line that cannot be understood, 1 when the window ID does\n"
         "not exist or the display cannot be opened, 0 otherwise.\n";
}

namespace {

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (const std::string_view n : names)
    if (name == n) return true;
  return false;
}

}  // namespace

ToolkitOptions SplitToolkitOptions(const std::vector<std::string>& args) {
  ToolkitOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string_view name = arg;
    // Folds both spellings into one: "--platform" becomes "-platform", then "platform". A lone "-"
    // or "--" ends up shorter than two characters and stays with the program's arguments.
    if (name.starts_with("--")) name.remove_prefix(1);
    if (!name.starts_with("-") || name.size() < 2) {
      options.rest.push_back(arg);
      continue;
    }
    name.remove_prefix(1);
    // These take up one word: "-style=fusion" is dropped here by its prefix, while "-style fusion"
    // is dropped below together with its value.
    if (OneOf(name, {"reverse", "widgetcount", "qdevel", "testability", "nograb", "dograb"}) ||
        name.starts_with("style=") || name.starts_with("stylesheet=") || name.starts_with("qmljsdebugger=")) {
      continue;
    }
    // As the last word, such an option has no value and goes to `rest`, where ParseHost reports
    // "-platform" as unknown.
    if (i + 1 < args.size() &&
        OneOf(name, {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                     "qwindowtitle", "qwindowicon", "session", "style", "stylesheet", "display", "geometry",
                     "title", "icon", "name", "visual"})) {
      // Option and value both stay out of `rest`. When -platform or -display is repeated, the
      // later value is kept.
      const std::string& value = args[++i];
      if (name == "platform") options.platform = value;
      if (name == "display") options.display = value;
      continue;
    }
    options.rest.push_back(arg);
  }
  return options;
}

StartLine ReadStartLine(int argc, const char* const* argv, const char* xscreensaverWindow) {
  std::vector<std::string> args;
  // Starts at 1 to leave out the program name, and copies the strings, so the result does not
  // depend on argv afterwards.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  StartLine line;
  // Must come before the parsing: "-display :1 -root" leaves "-root", which gives HostRoot, while
  // the full list would end at "-display" as an unknown option.
  line.toolkit = SplitToolkitOptions(args);
  line.command = ParseCommandLine(line.toolkit.rest, xscreensaverWindow);
  return line;
}

}  // namespace brisolet::platform
