// The screen-saver command line: which mode and window each command line gives.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/framework/CommandLine.h"

namespace brisolet::platform {
namespace {

using A = CommandAction;

// One command line and the Command it has to give. The last three fields carry defaults, so a row
// stops at the first of them it has nothing to say about; for a usage error they are not compared.
struct Case {
  // Becomes the last part of the test's name, so it has to be unique in the table and hold just
  // letters, digits or underscores, as GoogleTest demands.
  const char* name;
  std::vector<std::string> args;
  const char* env;  // XSCREENSAVER_WINDOW, null when unset
  A action;
  // 0 stands for no window. A bare /a is accepted with 0, while /p with no window or with a window
  // of 0 is a usage error.
  std::uint32_t window = 0;
  // True for a /c that names no owner window. An empty command line also gives Config but leaves
  // this false, so the two ways into the designer can be told apart.
  bool ownerIsActive = false;
  // The file word that follows /c or its owner. It is not the saver's --design, which fills
  // designFile and is tried in the next table.
  const char* designToLoad = "";
};

// After a bare /c a number is the owner and another word is a design file: 0x1234 gives window
// 4660, sun.bri gives a file. Attached with a colon it must be a number, so /c:zz is refused.
// Window numbers end at 0xffffffff, and 4294967296, one more, is an error instead of wrapping to
// 0. For the host's window, -window-id goes before the environment and the environment before
// -root; an explicit /s or /c pays the environment no heed, and an unreadable value there counts
// as none.
const Case kCases[] = {
    {"None", {}, nullptr, A::Config},
    {"SlashS", {"/s"}, nullptr, A::Saver},
    {"UpperS", {"/S"}, nullptr, A::Saver},
    {"DashS", {"-s"}, nullptr, A::Saver},
    {"SaverIgnoresTrailingWindow", {"/s", "123"}, nullptr, A::Saver},
    {"PreviewSpace", {"/p", "1234"}, nullptr, A::Preview, 1234},
    {"PreviewColon", {"/p:1234"}, nullptr, A::Preview, 1234},
    {"PreviewAttached", {"/p1234"}, nullptr, A::Preview, 1234},
    {"PreviewHex", {"-P", "0x2a00003"}, nullptr, A::Preview, 0x2a00003},
    {"PreviewHexUpper", {"/p:0X1F"}, nullptr, A::Preview, 0x1f},
    {"PreviewWithoutWindow", {"/p"}, nullptr, A::UsageError},
    {"PreviewWindowZero", {"/p", "0"}, nullptr, A::UsageError},
    {"PreviewWindowNotANumber", {"/p", "abc"}, nullptr, A::UsageError},
    {"PreviewWindowTrailingJunk", {"/p", "12x"}, nullptr, A::UsageError},
    {"PreviewWindowTooLarge", {"/p", "4294967296"}, nullptr, A::UsageError},
    {"PreviewWindowLargest", {"/p", "0xffffffff"}, nullptr, A::Preview, 0xffffffffu},
    {"PreviewNegative", {"/p", "-5"}, nullptr, A::UsageError},
    {"ConfigBare", {"/c"}, nullptr, A::Config, 0, true},
    {"ConfigDashUpper", {"-C"}, nullptr, A::Config, 0, true},
    {"ConfigOwner", {"/c:4660"}, nullptr, A::Config, 4660},
    {"ConfigOwnerSpace", {"/c", "0x1234"}, nullptr, A::Config, 0x1234},
    {"ConfigBadOwner", {"/c:zz"}, nullptr, A::UsageError},
    {"ConfigDesignFile",
     {"/c", "C:\\designs\\sun 1.bri"},
     nullptr,
     A::Config,
     0,
     true,
     "C:\\designs\\sun 1.bri"},
    {"ConfigOwnerDesignFile", {"/c:4660", "sun.bri"}, nullptr, A::Config, 4660, false, "sun.bri"},
    {"ConfigOwnerSpaceDesignFile",
     {"-C", "0x1234", "/home/ann/sun.bri"},
     nullptr,
     A::Config,
     0x1234,
     false,
     "/home/ann/sun.bri"},
    {"PasswordChange", {"/a", "77"}, nullptr, A::PasswordChange, 77},
    {"PasswordChangeWithoutWindow", {"/a"}, nullptr, A::PasswordChange},
    {"HelpSlash", {"/?"}, nullptr, A::Help},
    {"HelpDashDash", {"--help"}, nullptr, A::Help},
    {"HelpDashH", {"-h"}, nullptr, A::Help},
    {"UnknownSlash", {"/x"}, nullptr, A::UsageError},
    {"UnknownDash", {"--fancy"}, nullptr, A::UsageError},
    {"UnknownWord", {"saver"}, nullptr, A::UsageError},
    {"Root", {"-root"}, nullptr, A::HostRoot},
    {"RootDashDash", {"--root"}, nullptr, A::HostRoot},
    {"WindowId", {"-window-id", "0x400001"}, nullptr, A::HostWindow, 0x400001},
    {"WindowIdDashDash", {"--window-id", "99"}, nullptr, A::HostWindow, 99},
    {"WindowIdEquals", {"--window-id=0x10"}, nullptr, A::HostWindow, 0x10},
    {"WindowIdWinsOverRoot", {"-root", "-window-id", "55"}, nullptr, A::HostWindow, 55},
    {"WindowIdWinsOverRootAfter", {"-window-id", "55", "-root"}, nullptr, A::HostWindow, 55},
    {"WindowIdMissing", {"-window-id"}, nullptr, A::UsageError},
    {"WindowIdBad", {"-window-id", "nope"}, nullptr, A::UsageError},
    {"EnvAlone", {}, "0x600002", A::HostWindow, 0x600002},
    {"EnvWinsOverRoot", {"-root"}, "1234", A::HostWindow, 1234},
    {"WindowIdWinsOverEnv", {"-window-id", "7"}, "1234", A::HostWindow, 7},
    {"EnvIgnoredForExplicitSaver", {"/s"}, "1234", A::Saver},
    {"EnvIgnoredForExplicitConfig", {"/c"}, "1234", A::Config, 0, true},
    {"EnvUnusableFallsBackToRoot", {"-root"}, "garbage", A::HostRoot},
    {"EnvUnusableAloneIsConfig", {}, "", A::Config},
    {"RootWithHelp", {"-root", "--help"}, nullptr, A::Help},
    {"Version", {"--version"}, nullptr, A::Version},
    {"VersionOneDash", {"-version"}, nullptr, A::Version},
    {"RootWithVersion", {"-root", "--version"}, nullptr, A::Version},
    {"VersionIsNoWindowsOption", {"/version"}, nullptr, A::UsageError},
};

// Holds no state; GoogleTest builds a fresh one for each row, so rows cannot influence one
// another.
class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, GivesModeAndWindow) {
  const Case& c = GetParam();
  // The environment's value goes in as an argument, so a row need not change the environment of
  // the test process.
  const Command command = ParseCommandLine(c.args, c.env);
  // The parser's own reason is printed when the action differs, which shows why a line was refused
  // that should have passed.
  EXPECT_EQ(command.action, c.action) << command.error;
  // For a refused line it is enough here that some reason is given; the exact wording is pinned by
  // the table of option errors further down. The other fields of a refused Command are left open.
  if (c.action == A::UsageError) {
    EXPECT_FALSE(command.error.empty());
  } else {
    EXPECT_EQ(command.window, c.window);
    EXPECT_EQ(command.ownerIsActiveWindow, c.ownerIsActive);
    EXPECT_EQ(command.designToLoad, c.designToLoad);
    // An accepted line leaves no reason behind, so an empty error goes with every action but
    // UsageError.
    EXPECT_TRUE(command.error.empty());
  }
}

// The lambda puts the row's name in place of a running index, giving names such as
// Table/CommandLine.GivesModeAndWindow/SlashS, which can be picked with a filter and do not shift
// when a row is inserted.
INSTANTIATE_TEST_SUITE_P(Table, CommandLine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The saver's own options, in any order among the host's (the host's settings program writes
// "brisolet --root --design F --fps" and adds "--window-id ID" for its preview).
struct SaverOptionCase {
  const char* name;
  std::vector<std::string> args;
  A action;
  // Empty when the line names no design. An explicit empty value, as in --design= with nothing
  // after it, is refused, so empty cannot mean both.
  std::string designFile;
  bool showFps;
  // Options accepted for the host's sake but not acted on. One that takes a value is kept with it
  // as a single entry, joined by a space: -visual default is one string, -install another.
  std::vector<std::string> ignored;
  // The anchor's code: top-left 1, bottom-left 2, centre or center 3, top-right 4, bottom-right 5.
  // No value means that the line did not speak of it.
  std::optional<std::int32_t> anchor = std::nullopt;
  // None is 0, floating 1 and circle 3. Since none is a real choice with the code 0, the absence
  // of the option needs the empty optional and not a zero.
  std::optional<std::int32_t> effect = std::nullopt;
  // Primary is 0, every 1 and across 2; here too 0 is a choice that was made and differs from no
  // value.
  std::optional<std::int32_t> screens = std::nullopt;
  // Stored is 0, whole or its other spelling fit 1, fill 2 and own 3.
  std::optional<std::int32_t> fit = std::nullopt;
};

// The trailing values go by position: after the ignored list come anchor, effect, screens and fit,
// and {} in one of those places means no value. So {}, {}, {}, {}, 0 in FitStored is an empty
// ignored list, three options not given and fit 0, while {}, 1, 0, 2, 2 in AllFourOverTheDesign is
// anchor 1, effect 0, screens 2 and fit 2. A new field put between them would shift the meaning of
// the rows.
const SaverOptionCase kSaverOptionCases[] = {
    {"HostsPreviewLine",
     {"--root", "--design", "/x/a.bri", "--fps", "--window-id", "0x12"},
     A::HostWindow,
     "/x/a.bri",
     true,
     {}},
    {"DesignWithEquals", {"-root", "--design=/x/b.bri"}, A::HostRoot, "/x/b.bri", false, {}},
    {"SingleDashes", {"-fps", "-design", "c.bri", "-root"}, A::HostRoot, "c.bri", true, {}},
    {"OnTheSaver", {"/s", "--design", "d.bri", "--fps"}, A::Saver, "d.bri", true, {}},
    {"OtherSaversOptions",
     {"-root", "-install", "-visual", "default"},
     A::HostRoot,
     "",
     false,
     {"-install", "-visual default"}},
    {"DesignWithoutFile", {"-root", "--design"}, A::UsageError, "", false, {}},
    {"DesignEmptyAfterEquals", {"-root", "--design="}, A::UsageError, "", false, {}},
    {"VisualWithoutValue", {"-root", "-visual"}, A::UsageError, "", false, {}},
    {"DesignForTheDesigner", {"--design", "e.bri"}, A::UsageError, "", false, {}},
    {"FpsForTheDesigner", {"--fps"}, A::UsageError, "", false, {}},
    {"AnchorOnTheRoot", {"--root", "--anchor", "top-right"}, A::HostRoot, "", false, {}, 4},
    {"EffectWithEquals", {"/s", "--effect=floating"}, A::Saver, "", false, {}, std::nullopt, 1},
    {"AllAmongTheHostsOptions",
     {"--root", "--design", "a.bri", "--anchor", "centre", "--effect", "circle", "--fps", "--window-id",
      "0x9"},
     A::HostWindow,
     "a.bri",
     true,
     {},
     3,
     3},
    {"EveryAnchor", {"/s", "-anchor", "bottom-left"}, A::Saver, "", false, {}, 2},
    {"AnchorInEitherCase", {"/s", "--anchor", "BOTTOM-Right"}, A::Saver, "", false, {}, 5},
    {"CenterSpelledEitherWay", {"/s", "--anchor", "center"}, A::Saver, "", false, {}, 3},
    {"TopLeft", {"/s", "--anchor", "top-left"}, A::Saver, "", false, {}, 1},
    {"NoEffect", {"-window-id", "7", "-effect", "none"}, A::HostWindow, "", false, {}, std::nullopt, 0},
    {"TheLastWordWins",
     {"/s", "--anchor", "top-left", "--anchor", "bottom-right"},
     A::Saver,
     "",
     false,
     {},
     5},
    {"ScreensPrimary", {"/s", "--screens", "primary"}, A::Saver, "", false, {}, {}, {}, 0},
    {"ScreensEvery", {"-root", "--screens=every"}, A::HostRoot, "", false, {}, {}, {}, 1},
    {"ScreensAcrossInEitherCase",
     {"-window-id", "9", "-screens", "Across"},
     A::HostWindow,
     "",
     false,
     {},
     {},
     {},
     2},
    {"FitStored", {"/s", "--fit", "stored"}, A::Saver, "", false, {}, {}, {}, {}, 0},
    {"FitWhole", {"-root", "--fit", "whole"}, A::HostRoot, "", false, {}, {}, {}, {}, 1},
    {"FitSpelledFit", {"/s", "-fit=fit"}, A::Saver, "", false, {}, {}, {}, {}, 1},
    {"FitFill", {"--window-id=0x10", "--fit", "FILL"}, A::HostWindow, "", false, {}, {}, {}, {}, 2},
    {"FitOwn", {"/s", "--fit", "own"}, A::Saver, "", false, {}, {}, {}, {}, 3},
    {"AllFourOverTheDesign",
     {"--root", "--fit", "fill", "--anchor", "top-left", "--screens", "across", "--effect", "none"},
     A::HostRoot,
     "",
     false,
     {},
     1,
     0,
     2,
     2},
    {"ScreensForTheDesigner", {"--screens", "every"}, A::UsageError, "", false, {}},
};

class SaverOptions : public ::testing::TestWithParam<SaverOptionCase> {};

// The environment is left null throughout, so the action comes from the arguments alone.
TEST_P(SaverOptions, AreTaken) {
  const SaverOptionCase& c = GetParam();
  const Command command = ParseCommandLine(c.args, nullptr);
  // Fatal, unlike the checks below: with the wrong action the remaining fields would only add
  // failures that follow from the first.
  ASSERT_EQ(command.action, c.action) << command.error;
  if (c.action == A::UsageError) {
    EXPECT_FALSE(command.error.empty());
    // The rows for usage errors fill the other fields with placeholders, so they must not be
    // compared.
    return;
  }
  EXPECT_EQ(command.designFile, c.designFile);
  EXPECT_EQ(command.showFps, c.showFps);
  EXPECT_EQ(command.ignored, c.ignored);
  EXPECT_EQ(command.anchor, c.anchor);
  // Optionals are compared whole: an expected 0 does not match an empty one, so dropping --effect
  // none would be noticed.
  EXPECT_EQ(command.effect, c.effect);
  EXPECT_EQ(command.screens, c.screens);
  EXPECT_EQ(command.fit, c.fit);
}

// What the saver's options refuse, and the line that says why.
struct OptionErrorCase {
  const char* name;
  std::vector<std::string> args;
  // The complete message, compared character for character. It repeats the option as it was typed,
  // so -anchor=5 is answered with "-anchor:" and --anchor with two dashes.
  const char* error;
};

// One sentence serves for any of these options on a line that starts the designer, which is why
// the rows for the different options can share it. An option added to the saver's set has to be
// named here as well.
constexpr const char* kForTheSaver =
    "--design, --fps, --anchor, --effect, --screens and --fit are for the saver (/s, -root, -window-id)";

// Codes are refused although they are what the parser stores: 5 is the result of bottom-right, yet
// -anchor=5 is an unknown name. A value that is missing, empty after the equals sign or an empty
// argument gives the same "needs a value", so an empty word is not looked up as a name.
const OptionErrorCase kOptionErrorCases[] = {
    {"UnknownAnchor",
     {"/s", "--anchor", "middle"},
     "--anchor: no anchor is called \"middle\" (top-left, bottom-left, centre, top-right or bottom-right)"},
    {"AnchorCode",
     {"-root", "-anchor=5"},
     "-anchor: no anchor is called \"5\" (top-left, bottom-left, centre, top-right or bottom-right)"},
    {"AnchorWithoutValue", {"-root", "--anchor"}, "--anchor needs a value"},
    {"AnchorEmptyAfterEquals", {"/s", "--anchor="}, "--anchor needs a value"},
    {"AnchorEmptyValue", {"/s", "--anchor", ""}, "--anchor needs a value"},
    {"UnknownEffect",
     {"-root", "--effect", "bouncing"},
     "--effect: no effect is called \"bouncing\" (none, floating or circle)"},
    {"EffectCode", {"/s", "--effect=3"}, "--effect: no effect is called \"3\" (none, floating or circle)"},
    {"EffectWithoutValue", {"/s", "-effect"}, "-effect needs a value"},
    {"AnchorForTheDesigner", {"--anchor", "centre"}, kForTheSaver},
    {"EffectForTheDesigner", {"--effect", "none"}, kForTheSaver},
    {"DesignWithoutFile", {"-root", "--design"}, "--design needs a value"},
    {"UnknownScreens",
     {"/s", "--screens", "all"},
     "--screens: no choice of screens is called \"all\" (primary, every or across)"},
    {"ScreensCode",
     {"-root", "-screens=1"},
     "-screens: no choice of screens is called \"1\" (primary, every or across)"},
    {"ScreensWithoutValue", {"-root", "--screens"}, "--screens needs a value"},
    {"ScreensEmptyAfterEquals", {"/s", "--screens="}, "--screens needs a value"},
    {"UnknownFit",
     {"/s", "--fit", "stretch"},
     "--fit: no fit is called \"stretch\" (stored, whole, fill or own)"},
    {"FitCode", {"-root", "--fit=2"}, "--fit: no fit is called \"2\" (stored, whole, fill or own)"},
    {"FitWithoutValue", {"/s", "-fit"}, "-fit needs a value"},
    {"ScreensForTheDesigner", {"--screens", "across"}, kForTheSaver},
    {"FitForTheDesigner", {"--fit", "own"}, kForTheSaver},
};

class SaverOptionErrors : public ::testing::TestWithParam<OptionErrorCase> {};

TEST_P(SaverOptionErrors, AreUsageErrorsWithTheirReason) {
  const OptionErrorCase& c = GetParam();
  // The order of the checks shows in the text: --anchor centre is a valid choice, so on a line
  // without a saver mode the refusal is about the mode and not about the value.
  const Command command = ParseCommandLine(c.args, nullptr);
  EXPECT_EQ(command.action, A::UsageError);
  EXPECT_EQ(command.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Table, SaverOptionErrors, ::testing::ValuesIn(kOptionErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The prefix Table can be used again because the test names also contain the fixture, which
// differs.
INSTANTIATE_TEST_SUITE_P(Table, SaverOptions, ::testing::ValuesIn(kSaverOptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Looks for fragments and not for the whole text, so the usage can be reworded freely as long as
// each mode, option and choice of values is still named.
TEST(CommandLineUsage, NamesEveryMode) {
  const std::string usage = UsageText();
  for (const char* option : {"/s",
                             "/p ID",
                             "/c",
                             "/a",
                             "-root",
                             "-window-id ID",
                             "--design FILE",
                             "--fps",
                             "--anchor WHERE",
                             "top-left, bottom-left, centre, top-right or bottom-right",
                             "--effect HOW",
                             "none, floating or circle",
                             "--screens WHICH",
                             "primary",
                             "every",
                             "across",
                             "--fit HOW",
                             "stored",
                             "whole",
                             "fill",
                             "own",
                             "--help",
                             "--version",
                             "Exit status"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  // The text ends its own last line, so it can be written out without adding a newline.
  EXPECT_EQ(usage.back(), '\n');
}

// On Windows the text names window handles and Windows' own modes, and none of the X screen
// savers' host's words, which mean nothing to a Windows user.
TEST(CommandLineUsage, WindowsWording) {
  // The system is an argument, so the Windows text is checked on whichever platform the tests run.
  const std::string usage = UsageText(UsageSystem::Windows);
  for (const char* option :
       {"/s", "/p HWND", "/c:HWND", "/a", "--design FILE", "--fps", "--anchor WHERE", "--effect HOW",
        "--screens WHICH", "--fit HOW", "/?", "--version", "window handle", "Exit status"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  // The search is for bare substrings: "-root" would also be found within "--root", and "display"
  // within a longer word such as "displays". Wording for Windows has to avoid those too.
  for (const char* x11 : {"X window", "-root", "-window-id", "XSCREENSAVER_WINDOW", "display"})
    EXPECT_EQ(usage.find(x11), std::string::npos) << x11;
  EXPECT_EQ(usage.back(), '\n');
  // Without an argument the text is the X11 one, which is what the test above relies on.
  EXPECT_EQ(UsageText(UsageSystem::X11), UsageText());
}

// The toolkit's own options, taken out as the toolkit takes them (Qt 6.4 on X11), so that the
// command read before the toolkit starts is the one the controller reads after.
struct ToolkitCase {
  const char* name;
  std::vector<std::string> args;
  // What is left for ParseCommandLine, in its original order. Words the toolkit does not know stay
  // in, so that they still end in a usage error.
  std::vector<std::string> rest;
  // Platform and display are the two toolkit values compared here; for the others it only matters
  // that they are gone from the rest.
  std::optional<std::string> platform = std::nullopt;
  std::optional<std::string> display = std::nullopt;
};

// Whether an equals sign is understood depends on the option: -style=fusion is taken out,
// -display=:5 stays. A valued option takes the next word whatever it looks like, so in -name /s
// -root the /s is a name and only -root remains. At the end of the line with nothing to take,
// -display stays in the rest. -visual is taken out here with its value, while the parser on its
// own lists it as ignored.
const ToolkitCase kToolkitCases[] = {
    {"Nothing", {}, {}},
    {"ProgramsOwn", {"/p", "123"}, {"/p", "123"}},
    {"Display", {"-display", ":5", "/s"}, {"/s"}, std::nullopt, ":5"},
    {"DisplayDashDash", {"/s", "--display", ":6"}, {"/s"}, std::nullopt, ":6"},
    {"DisplayWithEqualsIsOurs", {"-display=:5"}, {"-display=:5"}},
    {"DisplayWithoutValueIsOurs", {"/s", "-display"}, {"/s", "-display"}},
    {"Platform", {"-platform", "offscreen", "-root"}, {"-root"}, "offscreen"},
    {"PlatformDashDash", {"--platform", "xcb"}, {}, "xcb"},
    {"ValuedOptions",
     {"-platformpluginpath",
      "p",
      "-platformtheme",
      "t",
      "-plugin",
      "x",
      "-qwindowgeometry",
      "1x1",
      "-qwindowtitle",
      "t",
      "-qwindowicon",
      "i",
      "-session",
      "s",
      "-style",
      "fusion",
      "-stylesheet",
      "c",
      "-geometry",
      "1x1",
      "-title",
      "t",
      "-icon",
      "i",
      "-name",
      "n",
      "-visual",
      "v",
      "/c"},
     {"/c"}},
    {"AttachedValues", {"-style=fusion", "--stylesheet=a.qss", "-qmljsdebugger=port:1", "-s"}, {"-s"}},
    {"Flags", {"-reverse", "--widgetcount", "-qdevel", "-testability", "-nograb", "-dograb", "/s"}, {"/s"}},
    {"ValueLooksLikeAnOption", {"-name", "/s", "-root"}, {"-root"}},
    {"UnknownStaysForTheUsageError", {"-sync", "--bogus"}, {"-sync", "--bogus"}},
    {"WindowIdStays", {"-window-id", "0x10", "-display", ":1"}, {"-window-id", "0x10"}, std::nullopt, ":1"},
    {"LoneDashes", {"-", "--"}, {"-", "--"}},
};

class ToolkitOptionSplit : public ::testing::TestWithParam<ToolkitCase> {};

TEST_P(ToolkitOptionSplit, AreTakenApart) {
  const ToolkitCase& c = GetParam();
  const ToolkitOptions options = SplitToolkitOptions(c.args);
  // Compared as whole vectors, so a word moved, doubled or lost fails just as an option left in
  // does.
  EXPECT_EQ(options.rest, c.rest);
  EXPECT_EQ(options.platform, c.platform);
  EXPECT_EQ(options.display, c.display);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolkitOptionSplit, ::testing::ValuesIn(kToolkitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The process's whole command line, read once: the toolkit's options apart and the program's own
// understood, the program's name left out, XSCREENSAVER_WINDOW taken into account.
struct StartCase {
  const char* name;
  // Pointers to string literals, which live as long as the program. Unlike main's argv the vector
  // has no null pointer after the last word, so the reader has to go by the count.
  std::vector<const char*> argv;  // the program's name first
  const char* env;                // XSCREENSAVER_WINDOW
  std::vector<std::string> rest;
  // Has no default, unlike the fields after the action, so each row must say std::nullopt when no
  // display is named.
  std::optional<std::string> display;
  A action;
  std::uint32_t window = 0;
  bool showFps = false;
};

// The first word is skipped whatever it says: a program called /s starts the designer. With
// -display :7 /s --fps the toolkit part takes two words and the parser sees /s --fps. An empty
// environment value counts as no window, so -platform xcb alone is Config, while 0x51 turns --root
// into HostWindow with window 81.
const StartCase kStartCases[] = {
    {"NameAlone", {"brisolet"}, nullptr, {}, std::nullopt, A::Config},
    {"NameIsNoOption", {"/s"}, nullptr, {}, std::nullopt, A::Config},
    {"SaverOnADisplay",
     {"brisolet", "-display", ":7", "/s", "--fps"},
     nullptr,
     {"/s", "--fps"},
     ":7",
     A::Saver,
     0,
     true},
    {"PreviewAfterAStyle",
     {"brisolet", "-style", "fusion", "/p", "0x42"},
     nullptr,
     {"/p", "0x42"},
     std::nullopt,
     A::Preview,
     0x42},
    {"HostsWindowFromTheEnvironment",
     {"brisolet", "--root"},
     "0x51",
     {"--root"},
     std::nullopt,
     A::HostWindow,
     0x51},
    {"ToolkitOptionAloneIsTheDesigner", {"brisolet", "-platform", "xcb"}, "", {}, std::nullopt, A::Config},
    {"UnknownAfterAToolkitOption",
     {"brisolet", "-reverse", "--bogus"},
     nullptr,
     {"--bogus"},
     std::nullopt,
     A::UsageError},
};

class StartLineRead : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartLineRead, IsReadOnce) {
  const StartCase& c = GetParam();
  // The cast gives the int that main's argc is, since size() is an unsigned type.
  const StartLine line = ReadStartLine(static_cast<int>(c.argv.size()), c.argv.data(), c.env);
  EXPECT_EQ(line.toolkit.rest, c.rest);
  EXPECT_EQ(line.toolkit.display, c.display);
  // What the toolkit leaves is what the program understood.
  EXPECT_EQ(line.command, ParseCommandLine(c.rest, c.env));
  // Stated outright as well, because the comparison above would also hold if both ways of reading
  // were wrong alike.
  EXPECT_EQ(line.command.action, c.action) << line.command.error;
  EXPECT_EQ(line.command.window, c.window);
  EXPECT_EQ(line.command.showFps, c.showFps);
}

INSTANTIATE_TEST_SUITE_P(Table, StartLineRead, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisolet::platform
