#pragma once
// A clock for the framework's timer that stands still until the test advances it. Alarms come due
// only inside Advance, in the order of their due times (the earlier armed first at equal times), with
// the clock showing the due time while each runs; an alarm armed while Advance runs comes due in the
// same Advance when its time falls inside it. So "no more ticks" is a count after an advance, not a
// wait.
//
//   FakeClock clock;
//   TScrTimer timer(nullptr, clock);
//   ...
//   clock.Advance(0);      // what is due now: the first tick of a started timer
//   clock.Advance(99);     // nothing: the next tick is 100 ms after the first began
//   clock.Advance(1);      // the second tick

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/framework/ScrTimer.h"

namespace brisolet::test_support {

class FakeClock : public platform::TScrClock {
 public:
  FakeClock() = default;
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;
  ~FakeClock() override;

  Time Now() const override { return now_; }
  std::unique_ptr<Alarm> NewAlarm(std::function<void()> due) override;

  // Moves the clock `by` on, running every alarm that comes due on the way.
  void Advance(std::chrono::milliseconds by);
  void Advance(int milliseconds) { Advance(std::chrono::milliseconds(milliseconds)); }
  // The number of alarms waiting.
  int Pending() const;

 private:
  class FakeAlarm;
  friend class FakeAlarm;

  Time now_{};
  std::uint64_t armings_ = 0;
  std::vector<FakeAlarm*> alarms_;
};

}  // namespace brisolet::test_support
