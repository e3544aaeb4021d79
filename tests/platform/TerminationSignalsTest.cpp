// What each signal does in each mode, at each moment of a run: each case runs in a child process (a
// death test) that catches the signals as main() does, raises one, and ends with the status the
// program would end with. A child that goes on after the signal ends with kRanOn; one that is left
// stuck after it with kStuck, which no end of the program gives.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/framework/TerminationSignals.h"

namespace brisolet::platform {
namespace {

constexpr int kRanOn = 4;
constexpr int kStuck = 3;
constexpr int kAskedThoughIgnored = 5;

// The GUI thread in a call that does not come back for `ms` milliseconds; then the child ends with
// kStuck.
[[noreturn]] void StuckFor(int ms) {
  ::poll(nullptr, 0, ms);
  std::_Exit(kStuck);
}

// A signal left to the system may dump core: not in a test.
void NoCoreDumps() {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

// What a signal does to the run.
enum class Outcome {
  EndsWith0,  // the run ends, status 0
  RunsOn,     // nothing happens
  System,     // the system's own action: the process is ended by the signal
};

// The program's rule, the same in every mode.
struct SignalRule {
  const char* name;
  int signal;
  Outcome outcome;
};
const SignalRule kRules[] = {
    {"Term", SIGTERM, Outcome::EndsWith0}, {"Hup", SIGHUP, Outcome::EndsWith0},
    {"Int", SIGINT, Outcome::EndsWith0},   {"Pipe", SIGPIPE, Outcome::RunsOn},
    {"Quit", SIGQUIT, Outcome::System},
};

struct ModeName {
  const char* name;
  CommandAction mode;
};
const ModeName kModes[] = {
    {"Saver", CommandAction::Saver},           {"Preview", CommandAction::Preview},
    {"HostWindow", CommandAction::HostWindow}, {"HostRoot", CommandAction::HostRoot},
    {"Designer", CommandAction::Config},       {"PasswordChange", CommandAction::PasswordChange},
};

// When the signal comes.
enum class Moment {
  BeforeTheLoop,  // main() between its steps, before the application's event loop exists
  InTheLoop,      // the event loop runs
};

struct SignalCase {
  std::string name;
  SignalRule rule;
  CommandAction mode;
  Moment moment;
};

std::vector<SignalCase> AllCases() {
  std::vector<SignalCase> cases;
  for (const SignalRule& rule : kRules)
    for (const ModeName& mode : kModes)
      for (const Moment moment : {Moment::BeforeTheLoop, Moment::InTheLoop})
        cases.push_back({std::string(rule.name) + mode.name +
                             (moment == Moment::BeforeTheLoop ? "BeforeTheLoop" : "InTheLoop"),
                         rule, mode.mode, moment});
  return cases;
}

// The child's end when the signal has not ended it: kRanOn, unless the signal was taken for a
// request to end.
[[noreturn]] void RanOn() { std::_Exit(TerminationAsked() ? kAskedThoughIgnored : kRanOn); }

class TerminationSignalsDeathTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TerminationSignalsDeathTest, EndsAsTheTableSays) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const SignalCase& c = GetParam();
  const auto run = [&c] {
    NoCoreDumps();
    CatchTerminationSignals();
    if (c.moment == Moment::BeforeTheLoop) {
      // As main() does: the signal, then its next step's question.
      ::raise(c.rule.signal);
      if (const std::optional<int> status = EndAskedBySignal()) std::_Exit(*status);
      RanOn();
    }
    QuitOnTerminationSignals(c.mode);
    QTimer::singleShot(0, [&c] {
      ::raise(c.rule.signal);
      // The loop's next round: a signal that asked the end is the self-pipe's to end the loop.
      QTimer::singleShot(0, [] {
        if (!TerminationAsked()) RanOn();
      });
    });
    // Only a bound: the loop ends long before when it works.
    QTimer::singleShot(10000, [] { std::_Exit(kStuck); });
    std::_Exit(QCoreApplication::exec());
  };
  switch (c.rule.outcome) {
    case Outcome::EndsWith0:
      EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
      break;
    case Outcome::RunsOn:
      EXPECT_EXIT(run(), ::testing::ExitedWithCode(kRanOn), "");
      break;
    case Outcome::System:
      EXPECT_EXIT(run(), ::testing::KilledBySignal(c.rule.signal), "");
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TerminationSignalsDeathTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.name; });

// A stuck process: the GUI thread in a call that does not come back.
struct StuckCase {
  const char* name;
  int signal;
  CommandAction mode;
  Moment moment;
  int count;    // signals raised at once
  int stuckMs;  // longer than the program may take to end
};

const StuckCase kStuckCases[] = {
    // Before the loop nothing of the user's is at stake: every mode ends a second after the signal.
    {"SaverBeforeTheLoop", SIGTERM, CommandAction::Saver, Moment::BeforeTheLoop, 1, 10000},
    {"PreviewBeforeTheLoop", SIGTERM, CommandAction::Preview, Moment::BeforeTheLoop, 1, 10000},
    {"HostRootBeforeTheLoop", SIGHUP, CommandAction::HostRoot, Moment::BeforeTheLoop, 1, 10000},
    {"DesignerBeforeTheLoop", SIGTERM, CommandAction::Config, Moment::BeforeTheLoop, 1, 10000},
    {"DesignerHupBeforeTheLoop", SIGHUP, CommandAction::Config, Moment::BeforeTheLoop, 1, 10000},
    {"DesignerIntBeforeTheLoop", SIGINT, CommandAction::Config, Moment::BeforeTheLoop, 1, 10000},
    {"PasswordChangeBeforeTheLoop", SIGTERM, CommandAction::PasswordChange, Moment::BeforeTheLoop, 1, 10000},
    // In the loop the saver's modes end a second after the first signal.
    {"SaverFirstSignal", SIGTERM, CommandAction::Saver, Moment::InTheLoop, 1, 10000},
    {"SaverHup", SIGHUP, CommandAction::Saver, Moment::InTheLoop, 1, 10000},
    {"SaverInt", SIGINT, CommandAction::Saver, Moment::InTheLoop, 1, 10000},
    {"PreviewFirstSignal", SIGTERM, CommandAction::Preview, Moment::InTheLoop, 1, 10000},
    {"HostWindowFirstSignal", SIGTERM, CommandAction::HostWindow, Moment::InTheLoop, 1, 10000},
    {"HostWindowHup", SIGHUP, CommandAction::HostWindow, Moment::InTheLoop, 1, 10000},
    {"HostRootFirstSignal", SIGTERM, CommandAction::HostRoot, Moment::InTheLoop, 1, 10000},
    // A second signal ends it at once, well before the second is over.
    {"SaverSecondSignal", SIGTERM, CommandAction::Saver, Moment::InTheLoop, 2, 500},
    {"HostRootSecondSignal", SIGTERM, CommandAction::HostRoot, Moment::InTheLoop, 2, 500},
    {"HostRootHupThenTerm", SIGHUP, CommandAction::HostRoot, Moment::InTheLoop, 2, 500},
    {"DesignerSecondSignalBeforeTheLoop", SIGTERM, CommandAction::Config, Moment::BeforeTheLoop, 2, 500},
};

class TerminationSignalsStuckDeathTest : public ::testing::TestWithParam<StuckCase> {};

TEST_P(TerminationSignalsStuckDeathTest, EndsWithStatus0) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const StuckCase& c = GetParam();
  EXPECT_EXIT(
      {
        CatchTerminationSignals();
        const auto stick = [&c] {
          ::raise(c.signal);
          // A second signal is a SIGTERM: the host's second try.
          for (int i = 1; i < c.count; ++i) ::raise(SIGTERM);
          StuckFor(c.stuckMs);
        };
        if (c.moment == Moment::BeforeTheLoop) stick();
        QuitOnTerminationSignals(c.mode);
        // The second round of the loop: the mode's rule holds from its first.
        QTimer::singleShot(0, [stick] { QTimer::singleShot(0, stick); });
        QCoreApplication::exec();
        std::_Exit(kStuck);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Table, TerminationSignalsStuckDeathTest, ::testing::ValuesIn(kStuckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A start-up box runs a loop of its own before the application's; a signal there ends the box's
// loop, and main() then ends before it starts the application's loop.
TEST(TerminationSignalsDeathTest, ASignalInAStartUpBoxEndsTheRunBeforeTheLoop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CatchTerminationSignals();
        QuitOnTerminationSignals(CommandAction::Config);
        QEventLoop box;
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        QTimer::singleShot(10000, &box, [&box] { box.exit(kStuck); });
        if (box.exec() == kStuck) std::_Exit(kStuck);
        std::_Exit(EndAskedBySignal().value_or(kRanOn));
      },
      ::testing::ExitedWithCode(0), "");
}

// nohup and a shell's background jobs start a program with SIGHUP or SIGINT ignored: they stay so.
// SIGTERM, a host's way to end a saver, is caught all the same.
struct InheritedCase {
  const char* name;
  int signal;
  int status;
};
const InheritedCase kInheritedCases[] = {
    {"HupUnderNohup", SIGHUP, kRanOn},
    {"IntInABackgroundJob", SIGINT, kRanOn},
    {"TermIsCaughtAllTheSame", SIGTERM, 0},
};

class TerminationSignalsInheritedDeathTest : public ::testing::TestWithParam<InheritedCase> {};

TEST_P(TerminationSignalsInheritedDeathTest, AnIgnoredSignalStaysIgnored) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const InheritedCase& c = GetParam();
  EXPECT_EXIT(
      {
        ::signal(c.signal, SIG_IGN);
        CatchTerminationSignals();
        ::raise(c.signal);
        if (const std::optional<int> status = EndAskedBySignal()) std::_Exit(*status);
        RanOn();
      },
      ::testing::ExitedWithCode(c.status), "");
}

INSTANTIATE_TEST_SUITE_P(Table, TerminationSignalsInheritedDeathTest, ::testing::ValuesIn(kInheritedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What raises SIGPIPE in practice: a write to a pipe whose reader has gone (stdout or stderr given
// to a pipe, the host's log). The write fails; the program goes on.
TEST(TerminationSignalsDeathTest, AWriteToAPipeNobodyReadsFailsWithEpipe) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CatchTerminationSignals();
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(kStuck);
        ::close(ends[0]);
        const char line[] = "brisolet: a message\n";
        const bool failed = ::write(ends[1], line, sizeof line - 1) < 0 && errno == EPIPE;
        std::_Exit(failed ? kRanOn : kStuck);
      },
      ::testing::ExitedWithCode(kRanOn), "");
}

TEST(TerminationSignals, OnlyTheSaversModesEndAtOnce) {
  using A = CommandAction;
  for (const A mode : {A::Saver, A::Preview, A::HostWindow, A::HostRoot})
    EXPECT_TRUE(EndsAtOnceWhenStuck(mode)) << static_cast<int>(mode);
  for (const A mode : {A::Config, A::PasswordChange, A::Help, A::Version, A::UsageError})
    EXPECT_FALSE(EndsAtOnceWhenStuck(mode)) << static_cast<int>(mode);
}

TEST(TerminationSignals, NoEndIsAskedWithoutASignal) {
  EXPECT_FALSE(TerminationAsked());
  EXPECT_EQ(EndAskedBySignal(), std::nullopt);
}

}  // namespace
}  // namespace brisolet::platform
