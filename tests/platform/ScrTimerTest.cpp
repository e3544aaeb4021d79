// TScrTimer on the GUI thread: when it runs, its first tick, how it paces the ticks, interval
// changes, stopping from inside a tick, and a failing tick handler. Most cases run on a fake clock
// that the test advances, so that "no more ticks" is a count after an advance, not a wait; a few run
// on the real clock and the event loop, waiting (with a bound) for the ticks they expect.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/controls/Guard.h"
#include "platform/framework/ScrTimer.h"
#include "tests/platform/FrameworkFakes.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

namespace brisolet::platform {
namespace {

using test_support::FakeClock;

// Handles events until `done` holds or `ms` have passed; returns whether it holds.
bool SpinUntil(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

constexpr std::int32_t kLong = 100000;  // a tick this far away never comes during a test

// A timer on a fake clock, stopped, given its interval and handler, then enabled: the set-up most
// cases share. The plain handler counts the ticks.
class TickingTimer : public ::testing::Test {
 protected:
  void Start(std::int32_t interval, std::function<void()> handler = {}) {
    timer.SetEnabled(false);
    timer.SetInterval(interval);
    timer.SetOnTimer(handler ? std::move(handler) : [this] { ++ticks; });
    timer.SetEnabled(true);
  }

  int ticks = 0;
  FakeClock clock;
  TScrTimer timer{nullptr, clock};
};

TEST(ScrTimer, Defaults) {
  TScrTimer timer;
  EXPECT_EQ(timer.Interval(), 10);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_FALSE(timer.Running()) << "no handler yet";
}

struct IdleCase {
  const char* name;
  bool enabled;
  std::int32_t interval;
  bool handler;
};

const IdleCase kIdleCases[] = {
    {"Disabled", false, 1, true},
    {"IntervalZero", true, 0, true},
    {"IntervalNegative", true, -5, true},
    {"NoHandler", true, 1, false},
};

class ScrTimerIdle : public ::testing::TestWithParam<IdleCase> {};

TEST_P(ScrTimerIdle, NeverTicks) {
  const IdleCase& c = GetParam();
  int ticks = 0;
  FakeClock clock;
  TScrTimer timer(nullptr, clock);
  timer.SetEnabled(false);
  timer.SetInterval(c.interval);
  if (c.handler) timer.SetOnTimer([&] { ++ticks; });
  timer.SetEnabled(c.enabled);
  EXPECT_FALSE(timer.Running());
  clock.Advance(kLong);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(clock.Pending(), 0) << "no wake-up waits for an idle timer";
}

INSTANTIATE_TEST_SUITE_P(Table, ScrTimerIdle, ::testing::ValuesIn(kIdleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TickingTimer, FirstTickComesAtOnceThenEachIntervalAfterTheLastBegan) {
  Start(100);
  EXPECT_EQ(ticks, 0) << "ticks come from the event loop, never inside SetEnabled";
  clock.Advance(0);
  EXPECT_EQ(ticks, 1) << "the first tick does not wait for the interval";
  clock.Advance(99);
  EXPECT_EQ(ticks, 1);
  clock.Advance(1);
  EXPECT_EQ(ticks, 2);
  clock.Advance(99);
  EXPECT_EQ(ticks, 2);
  clock.Advance(1);
  EXPECT_EQ(ticks, 3);
}

// A tick that falls due while a handler waits serving events (the video player's Open, where the
// event loop cannot leave timers out) does not run inside it: it comes an interval later.
TEST_F(TickingTimer, NoTickRunsWhileAHandlerWaits) {
  Start(100);
  clock.Advance(0);
  ASSERT_EQ(ticks, 1);
  {
    const HandlerWait wait;
    clock.Advance(250);
    EXPECT_EQ(ticks, 1) << "no tick while the handler waits";
  }
  clock.Advance(49);
  EXPECT_EQ(ticks, 1) << "the held tick waits for the next interval";
  clock.Advance(1);
  EXPECT_EQ(ticks, 2);
  clock.Advance(100);
  EXPECT_EQ(ticks, 3) << "and the ticks go on at their interval";
}

TEST(ScrTimer, SettingTheHandlerLastStartsIt) {
  int ticks = 0;
  FakeClock clock;
  TScrTimer timer(nullptr, clock);
  timer.SetInterval(kLong);
  timer.SetOnTimer([&] { ++ticks; });
  EXPECT_TRUE(timer.Running());
  clock.Advance(0);
  EXPECT_EQ(ticks, 1);
}

// A handler that takes `work` ms under an interval of `interval` ms: the next tick is due the
// interval after the tick began, or at once when the handler took longer.
struct PaceCase {
  const char* name;
  int interval;
  int work;
  int nextAfter;  // ms after the handler returned
};

const PaceCase kPaceCases[] = {
    {"QuickHandler", 50, 0, 50},
    {"SlowerHandlerKeepsThePace", 50, 20, 30},
    {"HandlerAsLongAsTheInterval", 50, 50, 0},
    {"HandlerLongerThanTheInterval", 50, 80, 0},
};

class ScrTimerPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(ScrTimerPace, NextTickIsDueTheIntervalAfterTheLastBegan) {
  const PaceCase& c = GetParam();
  int ticks = 0;
  FakeClock clock;
  TScrTimer timer(nullptr, clock);
  timer.SetEnabled(false);
  timer.SetInterval(c.interval);
  timer.SetOnTimer([&] {
    ++ticks;
    clock.Advance(c.work);
  });
  timer.SetEnabled(true);
  clock.Advance(0);
  ASSERT_EQ(ticks, 1);
  if (c.nextAfter > 0) {
    clock.Advance(c.nextAfter - 1);
    EXPECT_EQ(ticks, 1);
    clock.Advance(1);
  } else {
    clock.Advance(0);
  }
  EXPECT_EQ(ticks, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrTimerPace, ::testing::ValuesIn(kPaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TickingTimer, ShorterIntervalTakesEffectAtOnce) {
  Start(kLong);
  clock.Advance(0);
  ASSERT_EQ(ticks, 1);
  clock.Advance(10);
  // The next tick was due in 100 s; with 5 ms, counted from the tick 10 ms ago, it is due now.
  timer.SetInterval(5);
  EXPECT_EQ(ticks, 1) << "not inside SetInterval";
  clock.Advance(0);
  EXPECT_EQ(ticks, 2);
  clock.Advance(4);
  EXPECT_EQ(ticks, 2);
  clock.Advance(1);
  EXPECT_EQ(ticks, 3);
}

TEST_F(TickingTimer, ChangedIntervalCountsFromTheLastTick) {
  Start(100);
  clock.Advance(0);
  clock.Advance(10);
  timer.SetInterval(30);
  clock.Advance(19);
  EXPECT_EQ(ticks, 1);
  clock.Advance(1);
  EXPECT_EQ(ticks, 2) << "30 ms after the first tick began";
}

TEST_F(TickingTimer, IntervalChangedInsideATickTakesEffect) {
  Start(5, [&] {
    if (++ticks == 3) timer.SetInterval(kLong);
  });
  clock.Advance(10);
  ASSERT_EQ(ticks, 3);
  clock.Advance(kLong - 1);
  EXPECT_EQ(ticks, 3);
  clock.Advance(1);
  EXPECT_EQ(ticks, 4);
}

TEST_F(TickingTimer, DisablingInsideATickStopsIt) {
  Start(1, [&] {
    if (++ticks == 3) timer.SetEnabled(false);
  });
  clock.Advance(2);
  ASSERT_EQ(ticks, 3);
  clock.Advance(kLong);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer.Running());
  EXPECT_EQ(clock.Pending(), 0);
}

TEST(ScrTimer, DisablingFromOutsideStopsIt) {
  int ticks = 0;
  FakeClock clock;
  TScrTimer timer(nullptr, clock);
  timer.SetInterval(1);
  timer.SetOnTimer([&] { ++ticks; });
  clock.Advance(1);
  ASSERT_EQ(ticks, 2);
  timer.SetEnabled(false);
  clock.Advance(kLong);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(clock.Pending(), 0);
}

TEST(ScrTimer, HandsOverToTheNextTimerFromInsideATick) {
  // The preview's banners: each timer disables itself and enables the next, the last the first.
  std::vector<int> order;
  FakeClock clock;
  TScrTimer a(nullptr, clock), b(nullptr, clock);
  for (TScrTimer* t : {&a, &b}) {
    t->SetEnabled(false);
    t->SetInterval(kLong);
  }
  a.SetOnTimer([&] {
    order.push_back(1);
    a.SetEnabled(false);
    if (order.size() < 5) b.SetEnabled(true);
  });
  b.SetOnTimer([&] {
    order.push_back(2);
    b.SetEnabled(false);
    if (order.size() < 5) a.SetEnabled(true);
  });
  a.SetEnabled(true);
  clock.Advance(0);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1})) << "each enabled timer ticks at once";
}

TEST_F(TickingTimer, RestartInsideATickGivesAnImmediateTick) {
  Start(kLong, [&] {
    ++ticks;
    if (ticks < 3) {
      timer.SetEnabled(false);
      timer.SetEnabled(true);
    }
  });
  clock.Advance(0);
  EXPECT_EQ(ticks, 3);
  clock.Advance(kLong - 1);
  EXPECT_EQ(ticks, 3);
}

TEST_F(TickingTimer, FailingHandlerIsReportedAndTheTimerGoesOn) {
  testing::TestApplication t;
  Start(1, [&] {
    if (++ticks == 1) throw std::runtime_error("Cannot open file fish.avi");
  });
  clock.Advance(2);
  EXPECT_EQ(ticks, 3);
  ASSERT_EQ(t.errors.size(), 1u);
  EXPECT_EQ(t.errors.front().text, QStringLiteral("Cannot open file fish.avi."));
}

TEST(ScrTimer, OwnerDeletedInsideATick) {
  int ticks = 0;
  FakeClock clock;
  auto* owner = new QObject;
  auto* timer = new TScrTimer(owner, clock);
  timer->SetInterval(1);
  timer->SetOnTimer([&] {
    ++ticks;
    delete owner;
  });
  clock.Advance(0);
  ASSERT_EQ(ticks, 1);
  clock.Advance(kLong);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(clock.Pending(), 0) << "the timer's wake-up went with it";
}

TEST_F(TickingTimer, TicksNeverNest) {
  // A handler that takes its time, as a modal box does, gets no tick of its own timer inside: the
  // wake-up is set only once the tick is over, so time passing inside the tick runs nothing.
  int depth = 0, maxDepth = 0;
  Start(1, [&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    ++ticks;
    clock.Advance(20);
    --depth;
  });
  for (int i = 0; i < 3; ++i) clock.Advance(0);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(maxDepth, 1);
}

// ---- On the real clock, through the event loop ----

TEST(ScrTimerReal, FirstTickComesFromTheEventLoop) {
  int ticks = 0;
  TScrTimer timer;
  timer.SetEnabled(false);
  timer.SetInterval(kLong);
  timer.SetOnTimer([&] { ++ticks; });
  timer.SetEnabled(true);
  EXPECT_EQ(ticks, 0) << "never inside SetEnabled";
  EXPECT_TRUE(SpinUntil([&] { return ticks == 1; }));
}

TEST(ScrTimerReal, TicksKeepComing) {
  int ticks = 0;
  TScrTimer timer;
  timer.SetInterval(1);
  timer.SetOnTimer([&] { ++ticks; });
  EXPECT_TRUE(SpinUntil([&] { return ticks >= 3; }));
  timer.SetEnabled(false);
}

TEST(ScrTimerReal, OwnerDeletedInsideATick) {
  int ticks = 0;
  auto* owner = new QObject;
  auto* timer = new TScrTimer(owner);
  timer->SetInterval(1);
  timer->SetOnTimer([&] {
    ++ticks;
    delete owner;
  });
  ASSERT_TRUE(SpinUntil([&] { return ticks == 1; }));
  EXPECT_TRUE(test_support::RunQueued());
  EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace brisolet::platform
