// The toolkit's platform chosen before it starts: a table of environments, with a socket probe that
// answers from a list; then the real probe on real sockets.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/framework/PlatformChoice.h"

namespace brisolet::platform {
namespace {

// Which platforms the toolkit tries by itself leave the program to check the X display first.
struct PlatformCase {
  // The name becomes part of the test's name, so it must be unique in the table and a valid
  // identifier piece.
  const char* name;
  std::optional<std::string> platform;  // -platform
  // A null field stands for a variable that is not set, which is also what a field left out of the
  // braces gives.
  PlatformEnvironment env;
  bool onlyX11;
};

// The argument comes before the platform variable, and that before the session. In a list one name
// other than xcb is enough for false, and options after a colon do not matter. A Wayland session
// counts as X11 when either desktop field names GNOME. These rows fill PlatformEnvironment by
// position, so reordering its members would silently shift the values here.
const PlatformCase kPlatformCases[] = {
    {"Default", std::nullopt, {}, true},
    {"X11Session", std::nullopt, {nullptr, "x11"}, true},
    {"TtySession", std::nullopt, {nullptr, "tty"}, true},
    {"WaylandSessionTriesWaylandFirst", std::nullopt, {nullptr, "wayland"}, false},
    {"WaylandOnGnomeKeepsToX11", std::nullopt, {nullptr, "wayland", "ubuntu:GNOME"}, true},
    {"WaylandOnGnomeSessionDesktop", std::nullopt, {nullptr, "wayland", nullptr, "gnome"}, true},
    {"WaylandOnKde", std::nullopt, {nullptr, "wayland", "KDE"}, false},
    {"EnvXcb", std::nullopt, {"xcb"}, true},
    {"EnvXcbWithOptions", std::nullopt, {"xcb:nograb"}, true},
    {"EnvOffscreen", std::nullopt, {"offscreen"}, false},
    {"EnvWaylandThenXcb", std::nullopt, {"wayland;xcb"}, false},
    {"EnvXcbThenOffscreen", std::nullopt, {"xcb;offscreen"}, false},
    {"EnvEmptyIsUnset", std::nullopt, {"", "wayland"}, false},
    {"EnvWinsOverSession", std::nullopt, {"xcb", "wayland"}, true},
    {"ArgumentWinsOverEnv", "offscreen", {"xcb"}, false},
    {"ArgumentXcb", "xcb", {"offscreen"}, true},
    {"ArgumentEmpty", "", {}, false},
};

class ToolkitPlatform : public ::testing::TestWithParam<PlatformCase> {};

// The test may share the tested function's name: the macro joins it with the fixture's name into a
// class of its own, so the call below still reaches the function.
TEST_P(ToolkitPlatform, StartsOnlyOnX11) {
  const PlatformCase& c = GetParam();
  EXPECT_EQ(StartsOnlyOnX11(c.platform, c.env), c.onlyX11);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolkitPlatform, ::testing::ValuesIn(kPlatformCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The sockets a compositor listens on in the table's world.
const std::set<std::string> kLive = {"/run/user/1000/wayland-1", "/tmp/compositor.sock"};

// `probed` checks how the choice was reached as well as the result: a row expects one look at
// exactly this path, or none.
struct ChoiceCase {
  const char* name;
  std::optional<std::string> platform;  // -platform
  PlatformEnvironment env;
  const char* probed;  // the socket looked at, null for none
  PlatformChoice choice;
};

// The toolkit is told to use Wayland, and there is no error line because a compositor has
// answered.
PlatformChoice Wayland() { return {"wayland", false, ""}; }
// No platform is forced and the toolkit may try more than X11, so no line is prepared here;
// ToolkitFoundNoDisplayLine words that failure afterwards.
PlatformChoice LeftToTheToolkit() { return {std::nullopt, false, ""}; }
// No platform is forced either, but X11 is the one the toolkit would try. The line is made in
// advance for the case that the X display does not open, which is why it is filled in even when
// DISPLAY is set.
PlatformChoice X11Only(std::string line) { return {std::nullopt, true, std::move(line)}; }

// The rows follow the order of the decision. An explicit platform settles it without a probe; next
// a set DISPLAY does, also without a probe; after that the Wayland socket is tried. A live socket
// forces Wayland even on GNOME, where StartsOnlyOnX11 says true. With a dead one the session
// decides: "tty" ends in an X11 error line naming the socket, "wayland" still leaves the attempt
// to the toolkit. Designated initializers must keep the members' declaration order.
const ChoiceCase kChoiceCases[] = {
    // A compositor started from a console, XWayland off: the socket says Wayland whatever the
    // session says.
    {"ConsoleWithoutSessionType",
     std::nullopt,
     {.waylandDisplay = "wayland-1", .runtimeDir = "/run/user/1000"},
     "/run/user/1000/wayland-1",
     Wayland()},
    {"TtySession",
     std::nullopt,
     {.sessionType = "tty", .waylandDisplay = "wayland-1", .runtimeDir = "/run/user/1000"},
     "/run/user/1000/wayland-1",
     Wayland()},
    {"SwayDesktop",
     std::nullopt,
     {.currentDesktop = "sway", .waylandDisplay = "wayland-1", .runtimeDir = "/run/user/1000"},
     "/run/user/1000/wayland-1",
     Wayland()},
    {"GnomeWithoutXWayland",
     std::nullopt,
     {.sessionType = "wayland",
      .currentDesktop = "GNOME",
      .waylandDisplay = "wayland-1",
      .runtimeDir = "/run/user/1000"},
     "/run/user/1000/wayland-1",
     Wayland()},
    {"RuntimeDirWithSlash",
     std::nullopt,
     {.waylandDisplay = "wayland-1", .runtimeDir = "/run/user/1000/"},
     "/run/user/1000/wayland-1",
     Wayland()},
    {"AbsoluteSocketNeedsNoRuntimeDir",
     std::nullopt,
     {.waylandDisplay = "/tmp/compositor.sock"},
     "/tmp/compositor.sock",
     Wayland()},
    {"EmptyDisplayIsNone",
     std::nullopt,
     {.display = "", .waylandDisplay = "wayland-1", .runtimeDir = "/run/user/1000"},
     "/run/user/1000/wayland-1",
     Wayland()},
    {"EmptyPlatformVariableIsUnset",
     std::nullopt,
     {.qpaPlatform = "", .waylandDisplay = "wayland-1", .runtimeDir = "/run/user/1000"},
     "/run/user/1000/wayland-1",
     Wayland()},
    // Neither display answers: the line names both variables.
    {"Nothing", std::nullopt, {}, nullptr, X11Only("no display: set DISPLAY or WAYLAND_DISPLAY")},
    {"EmptyWaylandDisplay",
     std::nullopt,
     {.waylandDisplay = "", .runtimeDir = "/run/user/1000"},
     nullptr,
     X11Only("no display: set DISPLAY or WAYLAND_DISPLAY")},
    {"DeadSocket",
     std::nullopt,
     {.sessionType = "tty", .waylandDisplay = "wayland-9", .runtimeDir = "/run/user/1000"},
     "/run/user/1000/wayland-9",
     X11Only("no display: DISPLAY is not set, and no compositor answers on WAYLAND_DISPLAY \"wayland-9\"")},
    {"RelativeWithoutRuntimeDir",
     std::nullopt,
     {.waylandDisplay = "wayland-1"},
     nullptr,
     X11Only("no display: DISPLAY is not set, and WAYLAND_DISPLAY \"wayland-1\" names no socket without "
             "XDG_RUNTIME_DIR")},
    // With an X display the toolkit chooses as it does by itself.
    {"XDisplayFirst",
     std::nullopt,
     {.display = ":0", .waylandDisplay = "wayland-1", .runtimeDir = "/run/user/1000"},
     nullptr,
     X11Only("cannot open the display \":0\"")},
    {"XDisplayInAWaylandSession",
     std::nullopt,
     {.sessionType = "wayland",
      .display = ":0",
      .waylandDisplay = "wayland-1",
      .runtimeDir = "/run/user/1000"},
     nullptr,
     LeftToTheToolkit()},
    {"WaylandSessionWithADeadSocket",
     std::nullopt,
     {.sessionType = "wayland", .waylandDisplay = "wayland-9", .runtimeDir = "/run/user/1000"},
     "/run/user/1000/wayland-9",
     LeftToTheToolkit()},
    // An explicit choice always wins, and nothing is probed.
    {"VariableXcbWins",
     std::nullopt,
     {.qpaPlatform = "xcb", .waylandDisplay = "wayland-1", .runtimeDir = "/run/user/1000"},
     nullptr,
     X11Only("no display: set DISPLAY (X11 is the only platform asked for)")},
    {"VariableXcbOnAnXDisplay",
     std::nullopt,
     {.qpaPlatform = "xcb", .display = ":3"},
     nullptr,
     X11Only("cannot open the display \":3\"")},
    {"VariableWaylandWithADeadSocket",
     std::nullopt,
     {.qpaPlatform = "wayland", .waylandDisplay = "wayland-9", .runtimeDir = "/run/user/1000"},
     nullptr,
     LeftToTheToolkit()},
    {"ArgumentXcbWins",
     "xcb",
     {.waylandDisplay = "wayland-1", .runtimeDir = "/run/user/1000"},
     nullptr,
     X11Only("no display: set DISPLAY (X11 is the only platform asked for)")},
    {"ArgumentOffscreen",
     "offscreen",
     {.waylandDisplay = "wayland-1", .runtimeDir = "/run/user/1000"},
     nullptr,
     LeftToTheToolkit()},
};

class PlatformChoiceTable : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PlatformChoiceTable, FollowsTheEnvironment) {
  const ChoiceCase& c = GetParam();
  // Filled by the probe through the reference capture. The probe answers from kLive, so the result
  // does not depend on the sockets of the machine running the test.
  std::vector<std::string> probed;
  const PlatformChoice choice = ChoosePlatform(c.platform, c.env, [&](const std::string& path) {
    probed.push_back(path);
    return kLive.count(path) != 0;
  });
  // This compares optionals, so a choice left open (nullopt) differs from a platform given as
  // text.
  EXPECT_EQ(choice.platform, c.choice.platform);
  EXPECT_EQ(choice.onlyX11, c.choice.onlyX11);
  EXPECT_EQ(choice.noDisplay, c.choice.noDisplay);
  // The streamed front() is evaluated on failure alone, when the list has an element, so it is not
  // called on an empty vector. The other branch compares the whole list and so also catches a
  // second probe of the same path.
  if (c.probed == nullptr)
    EXPECT_TRUE(probed.empty()) << probed.front();
  else
    EXPECT_EQ(probed, std::vector<std::string>{c.probed});
}

INSTANTIATE_TEST_SUITE_P(Table, PlatformChoiceTable, ::testing::ValuesIn(kChoiceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// When the toolkit, left to try Wayland, starts on nothing.
struct ToolkitEndCase {
  // No expected choice is stored here: the platform was already left to the toolkit, and just the
  // wording of its failure is at stake.
  const char* name;
  PlatformEnvironment env;
  const char* line;
};

// The line names the displays that were set. With both set, X comes first and the Wayland part is
// appended; with DISPLAY alone, Wayland is not mentioned. No runtime folder is given, since the
// line quotes the variable's value and not a socket path.
const ToolkitEndCase kToolkitEndCases[] = {
    {"NeitherSet", {.sessionType = "wayland"}, "no display: set DISPLAY or WAYLAND_DISPLAY"},
    {"WaylandOnly",
     {.sessionType = "wayland", .waylandDisplay = "brisolet-none"},
     "no display: DISPLAY is not set, and the toolkit could not start on WAYLAND_DISPLAY \"brisolet-none\""},
    {"Both",
     {.sessionType = "wayland", .display = ":4", .waylandDisplay = "w"},
     "cannot open the display \":4\", and the toolkit could not start on WAYLAND_DISPLAY \"w\""},
    {"XOnly", {.sessionType = "wayland", .display = ":4"}, "cannot open the display \":4\""},
};

class ToolkitFoundNoDisplay : public ::testing::TestWithParam<ToolkitEndCase> {};

// Only text is built from the given variables; no toolkit is started and no display is touched.
TEST_P(ToolkitFoundNoDisplay, NamesBothVariables) {
  EXPECT_EQ(ToolkitFoundNoDisplayLine(GetParam().env), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Table, ToolkitFoundNoDisplay, ::testing::ValuesIn(kToolkitEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An absolute name is the path itself and ignores the runtime folder; a relative one is joined to
// that folder and gives an empty path without it. Empty means there is no socket to try, as in the
// RelativeWithoutRuntimeDir row, where nothing is probed.
TEST(WaylandSocket, PathFromTheVariables) {
  EXPECT_EQ(WaylandSocketPath({}), "");
  EXPECT_EQ(WaylandSocketPath({.waylandDisplay = "wayland-0", .runtimeDir = "/r"}), "/r/wayland-0");
  EXPECT_EQ(WaylandSocketPath({.waylandDisplay = "wayland-0", .runtimeDir = ""}), "");
  EXPECT_EQ(WaylandSocketPath({.waylandDisplay = "/abs/sock", .runtimeDir = "/r"}), "/abs/sock");
  EXPECT_EQ(WaylandSocketPath({.waylandDisplay = "", .runtimeDir = "/r"}), "");
}

// The real probe, on sockets of the test's own.
int Listen(const std::string& path) {
  // sun_path holds 108 bytes on Linux and the length is not checked here, so `path` must be short,
  // as one in a temporary folder is. The copy includes the closing zero.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // Binding creates the socket file and fails if the path already exists, so each call needs a
  // fresh name.
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << path;
  // Once the socket listens, the kernel completes connections into the queue by itself, so a probe
  // succeeds without a thread that accepts. The caller owns the returned descriptor and must close
  // it.
  EXPECT_EQ(::listen(fd, 4), 0);
  return fd;
}

TEST(WaylandSocket, TheRealProbeKnowsALiveSocketFromAStaleOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string folder = dir.path().toStdString();
  const std::string socket = folder + "/wayland-7";
  const int listener = Listen(socket);
  EXPECT_TRUE(LiveUnixSocket(socket));
  // A compositor that died leaves its socket file behind: nobody answers there.
  ::close(listener);
  // Closing does not remove the file, so the path still exists and is still a socket, but a
  // connection is refused. A probe that merely looked for the file would say true here.
  EXPECT_FALSE(LiveUnixSocket(socket));
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before the next line probes it.
  std::ofstream(folder + "/plain") << "no socket";
  EXPECT_FALSE(LiveUnixSocket(folder + "/plain"));
  EXPECT_FALSE(LiveUnixSocket(folder + "/missing"));
  EXPECT_FALSE(LiveUnixSocket(""));
  // At 201 bytes the path does not fit in sun_path. It must give false, neither overrunning the
  // field nor being cut to a shorter path that might exist.
  EXPECT_FALSE(LiveUnixSocket("/" + std::string(200, 'x')));
}

}  // namespace
}  // namespace brisolet::platform
