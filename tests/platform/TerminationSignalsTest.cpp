// SIGTERM in the saver's modes when the GUI thread is stuck: each case runs in a child process
// (a death test), where the signal is raised while the thread blocks and never returns to a loop.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <cstdlib>

#include "platform/framework/TerminationSignals.h"

namespace brisolet::platform {
namespace {

// The GUI thread in a call that does not come back for `ms` milliseconds; then the child ends with
// status 3, which no end of the program gives.
[[noreturn]] void StuckFor(int ms) {
  ::poll(nullptr, 0, ms);
  std::_Exit(3);
}

struct StuckCase {
  const char* name;
  CommandAction mode;
  int signals;  // SIGTERMs raised at once
  int stuckMs;  // longer than the program may take to end
};

const StuckCase kStuckCases[] = {
    // The first signal: the process ends a second after it.
    {"SaverFirstSignal", CommandAction::Saver, 1, 10000},
    {"PreviewFirstSignal", CommandAction::Preview, 1, 10000},
    {"HostWindowFirstSignal", CommandAction::HostWindow, 1, 10000},
    {"HostRootFirstSignal", CommandAction::HostRoot, 1, 10000},
    // A second signal ends it at once, well before the second is over.
    {"SaverSecondSignal", CommandAction::Saver, 2, 500},
    {"HostRootSecondSignal", CommandAction::HostRoot, 2, 500},
};

class TerminationSignalsDeathTest : public ::testing::TestWithParam<StuckCase> {};

TEST_P(TerminationSignalsDeathTest, StuckSaverEndsWithStatus0) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const StuckCase& c = GetParam();
  EXPECT_EXIT(
      {
        QuitOnTerminationSignals(c.mode);
        for (int i = 0; i < c.signals; ++i) ::raise(SIGTERM);
        StuckFor(c.stuckMs);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Table, TerminationSignalsDeathTest, ::testing::ValuesIn(kStuckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TerminationSignals, OnlyTheSaversModesEndAtOnce) {
  using A = CommandAction;
  for (const A mode : {A::Saver, A::Preview, A::HostWindow, A::HostRoot})
    EXPECT_TRUE(EndsAtOnceWhenStuck(mode)) << static_cast<int>(mode);
  for (const A mode : {A::Config, A::PasswordChange, A::Help, A::Version, A::UsageError})
    EXPECT_FALSE(EndsAtOnceWhenStuck(mode)) << static_cast<int>(mode);
}

}  // namespace
}  // namespace brisolet::platform
