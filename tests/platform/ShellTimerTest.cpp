// TScrTimer on the GUI thread: when it runs, its first tick, interval changes, stopping from inside a
// tick, and a failing tick handler. Only counts and order are checked, with generous waits.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <memory>
#include <stdexcept>

#include "platform/framework/ScrTimer.h"
#include "tests/platform/ShellFakes.h"

namespace brisolet::platform {
namespace {

// Handles events until `done` holds or `ms` have passed; returns whether it holds.
bool SpinUntil(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer clock;
  clock.start();
  // The condition is asked before the deadline, so one that already holds returns true without
  // handling an event, and one met in the last round still counts.
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    // The 20 ms limit brings control back to the condition and the deadline even when events keep
    // coming. A handler that runs longer is not cut short, so the whole wait can exceed `ms`.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

// The condition never holds, so this serves events for the full time and drops the false result.
// The cases use it to give an unwanted tick the chance to show up.
void SpinFor(int ms) {
  SpinUntil([] { return false; }, ms);
}

// It is 100 s, ten times SpinUntil's default bound: a tick seen under this interval cannot have
// waited for it.
constexpr std::int32_t kLong = 100000;  // a tick this far away never comes during a test

TEST(ShellTimer, Defaults) {
  TScrTimer timer;
  EXPECT_EQ(timer.Interval(), 10);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_FALSE(timer.Running()) << "no handler yet";
}

// Each row breaks exactly one of the conditions for running: enabled, an interval above zero, a
// handler.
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

class ShellTimerIdle : public ::testing::TestWithParam<IdleCase> {};

TEST_P(ShellTimerIdle, NeverTicks) {
  const IdleCase& c = GetParam();
  int ticks = 0;
  TScrTimer timer;
  // A new timer is enabled, so it is switched off while being set up and gets the row's own state
  // last, when the interval and handler are in place.
  timer.SetEnabled(false);
  timer.SetInterval(c.interval);
  if (c.handler) timer.SetOnTimer([&] { ++ticks; });
  timer.SetEnabled(c.enabled);
  EXPECT_FALSE(timer.Running());
  SpinFor(100);
  EXPECT_EQ(ticks, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ShellTimerIdle, ::testing::ValuesIn(kIdleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShellTimer, FirstTickComesOnceIdleNotAfterTheInterval) {
  int ticks = 0;
  TScrTimer timer;
  timer.SetEnabled(false);
  timer.SetInterval(kLong);
  timer.SetOnTimer([&] { ++ticks; });
  timer.SetEnabled(true);
  // No event has been handled since SetEnabled, so a tick counted here could only have run inside
  // that call.
  EXPECT_EQ(ticks, 0) << "ticks come from the event loop, never inside SetEnabled";
  EXPECT_TRUE(SpinUntil([&] { return ticks == 1; }));
  SpinFor(50);
  EXPECT_EQ(ticks, 1) << "the second tick is an interval away";
}

TEST(ShellTimer, SettingTheHandlerLastStartsIt) {
  int ticks = 0;
  TScrTimer timer;
  // The timer is still enabled from construction, so setting the handler meets the last condition
  // and no SetEnabled call is needed.
  timer.SetInterval(kLong);
  timer.SetOnTimer([&] { ++ticks; });
  EXPECT_TRUE(timer.Running());
  EXPECT_TRUE(SpinUntil([&] { return ticks == 1; }));
}

TEST(ShellTimer, ShorterIntervalTakesEffectAtOnce) {
  int ticks = 0;
  TScrTimer timer;
  timer.SetEnabled(false);
  timer.SetInterval(kLong);
  timer.SetOnTimer([&] { ++ticks; });
  timer.SetEnabled(true);
  // The immediate first tick has to be over before the interval changes; otherwise it could be
  // mistaken for the effect of the shorter interval.
  ASSERT_TRUE(SpinUntil([&] { return ticks == 1; }));
  // The next tick was due in 100 s; with 5 ms it comes now.
  timer.SetInterval(5);
  // Three more ticks, not one, show that the 5 ms interval also holds for the ticks that follow.
  EXPECT_TRUE(SpinUntil([&] { return ticks >= 4; }));
}

TEST(ShellTimer, IntervalChangedInsideATickTakesEffect) {
  int ticks = 0;
  TScrTimer timer;
  timer.SetEnabled(false);
  timer.SetInterval(5);
  timer.SetOnTimer([&] {
    if (++ticks == 3) timer.SetInterval(kLong);
  });
  timer.SetEnabled(true);
  ASSERT_TRUE(SpinUntil([&] { return ticks == 3; }));
  // Were the next tick still set by the old 5 ms, there would be time for many more in these 100
  // ms.
  SpinFor(100);
  EXPECT_EQ(ticks, 3);
}

TEST(ShellTimer, DisablingInsideATickStopsIt) {
  int ticks = 0;
  TScrTimer timer;
  timer.SetEnabled(false);
  timer.SetInterval(1);
  timer.SetOnTimer([&] {
    if (++ticks == 3) timer.SetEnabled(false);
  });
  timer.SetEnabled(true);
  ASSERT_TRUE(SpinUntil([&] { return ticks == 3; }));
  SpinFor(100);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer.Running());
}

TEST(ShellTimer, DisablingFromOutsideStopsIt) {
  int ticks = 0;
  TScrTimer timer;
  timer.SetInterval(1);
  timer.SetOnTimer([&] { ++ticks; });
  ASSERT_TRUE(SpinUntil([&] { return ticks >= 2; }));
  timer.SetEnabled(false);
  // One round of events can run several ticks, so the count may already be past 2; the comparison
  // starts from where it stood when the timer was disabled.
  const int stoppedAt = ticks;
  SpinFor(100);
  EXPECT_EQ(ticks, stoppedAt);
}

TEST(ShellTimer, HandsOverToTheNextTimerFromInsideATick) {
  // The preview's banners: each timer disables itself and enables the next, the last the first.
  std::vector<int> order;
  TScrTimer a, b;
  for (TScrTimer* t : {&a, &b}) {
    t->SetEnabled(false);
    t->SetInterval(kLong);
  }
  // Both intervals are 100 s, so five entries within the wait are possible only if each newly
  // enabled timer ticks at once.
  a.SetOnTimer([&] {
    order.push_back(1);
    a.SetEnabled(false);
    b.SetEnabled(true);
  });
  b.SetOnTimer([&] {
    order.push_back(2);
    b.SetEnabled(false);
    a.SetEnabled(true);
  });
  a.SetEnabled(true);
  ASSERT_TRUE(SpinUntil([&] { return order.size() >= 5; }));
  // The hand-over never ends by itself, and either timer may be the enabled one now, so both are
  // stopped.
  a.SetEnabled(false);
  b.SetEnabled(false);
  // The wait can overshoot five entries; only the first five are compared.
  EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 5), (std::vector<int>{1, 2, 1, 2, 1}));
}

TEST(ShellTimer, RestartInsideATickGivesAnImmediateTick) {
  int ticks = 0;
  TScrTimer timer;
  timer.SetEnabled(false);
  timer.SetInterval(kLong);
  timer.SetOnTimer([&] {
    ++ticks;
    // Ticks 1 and 2 each restart the timer and so bring on the next one at once. Tick 3 does not,
    // which leaves a fourth 100 s away.
    if (ticks < 3) {
      timer.SetEnabled(false);
      timer.SetEnabled(true);
    }
  });
  timer.SetEnabled(true);
  EXPECT_TRUE(SpinUntil([&] { return ticks == 3; }));
  SpinFor(50);
  EXPECT_EQ(ticks, 3);
}

TEST(ShellTimer, FailingHandlerIsReportedAndTheTimerGoesOn) {
  // Declared before the timer, so it outlives it, and its reporter records the handler's failure
  // in `errors` instead of showing a box.
  testing::TestApplication t;
  int ticks = 0;
  TScrTimer timer;
  timer.SetEnabled(false);
  timer.SetInterval(1);
  timer.SetOnTimer([&] {
    if (++ticks == 1) throw std::runtime_error("Cannot open file fish.avi");
  });
  timer.SetEnabled(true);
  // Only the first tick throws; reaching three proves that two more came after the failure.
  ASSERT_TRUE(SpinUntil([&] { return ticks >= 3; }));
  timer.SetEnabled(false);
  ASSERT_EQ(t.errors.size(), 1);
  // The reported text ends in a full stop that the thrown one lacks.
  EXPECT_EQ(t.errors.front(), QStringLiteral("Cannot open file fish.avi."));
}

TEST(ShellTimer, OwnerDeletedInsideATick) {
  int ticks = 0;
  auto* owner = new QObject;
  // Nothing here deletes the timer directly: it goes with its owner, in the middle of its own
  // tick. The handler therefore does nothing after the delete.
  auto* timer = new TScrTimer(owner);
  timer->SetInterval(1);
  timer->SetOnTimer([&] {
    ++ticks;
    delete owner;
  });
  ASSERT_TRUE(SpinUntil([&] { return ticks == 1; }));
  // A wake-up that outlived the timer would be delivered during this wait.
  SpinFor(50);
  EXPECT_EQ(ticks, 1);
}

TEST(ShellTimer, TicksNeverNest) {
  // A handler that handles events itself (as a modal box does) gets no tick of its own timer inside.
  int depth = 0, maxDepth = 0, ticks = 0;
  TScrTimer timer;
  timer.SetEnabled(false);
  timer.SetInterval(1);
  timer.SetOnTimer([&] {
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    ++ticks;
    // Events are served for twenty times the interval, so a nested tick would have ample time to
    // come and would raise maxDepth to 2.
    SpinFor(20);
    --depth;
  });
  timer.SetEnabled(true);
  ASSERT_TRUE(SpinUntil([&] { return ticks >= 3; }));
  timer.SetEnabled(false);
  EXPECT_EQ(maxDepth, 1);
}

}  // namespace
}  // namespace brisolet::platform
