// The screen-saver command line: which mode and window each command line gives.

#include <gtest/gtest.h>

#include "platform/framework/CommandLine.h"

namespace brisolet::platform {
namespace {

using A = CommandAction;

// One command line and the command it must parse to. A row that names no window or owner flag
// expects 0 and false, so a stray window is caught: SaverIgnoresTrailingWindow passes "123" after
// /s and still demands window 0.
struct Case {
  const char* name;
  std::vector<std::string> args;
  const char* env;  // XSCREENSAVER_WINDOW, null when unset
  A action;
  std::uint32_t window = 0;
  // True just for a bare /c or -C; an empty command line also gives Config, but with this false.
  bool ownerIsActive = false;
};

// The rows also fix the order of precedence: -window-id beats XSCREENSAVER_WINDOW, which beats
// -root, wherever -window-id stands; an explicit /s or /c ignores the variable, and an unusable
// value counts as unset. Window numbers may be decimal or hex, so ConfigOwner's 4660 and
// ConfigOwnerSpace's 0x1234 are the same window. They must fit 32 bits: 0xffffffff is accepted,
// 4294967296, one more, is a usage error.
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
};

class ShellCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(ShellCommandLine, GivesModeAndWindow) {
  const Case& c = GetParam();
  const Command command = ParseCommandLine(c.args, c.env);
  // The parser's own message is printed on a mismatch, which tells why a row that should parse was
  // refused.
  EXPECT_EQ(command.action, c.action) << command.error;
  // A refused command line has to explain itself. Its window and owner flag are not compared, so
  // the table promises nothing about them.
  if (c.action == A::UsageError) {
    EXPECT_FALSE(command.error.empty());
  } else {
    EXPECT_EQ(command.window, c.window);
    EXPECT_EQ(command.ownerIsActiveWindow, c.ownerIsActive);
    EXPECT_TRUE(command.error.empty());
  }
}

// The row's name becomes part of the test's name, so a new row needs a unique one made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Table, ShellCommandLine, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShellCommandLineUsage, NamesEveryMode) {
  const std::string usage = UsageText();
  // The options are searched for as plain text, placeholder included: "/p ID" is found only if the
  // usage shows the option with its argument in that spelling.
  for (const char* option : {"/s", "/p ID", "/c", "/a", "-root", "-window-id ID", "--help"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  // The text closes its own last line, so whoever prints it need not add a newline.
  EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
}  // namespace brisolet::platform
