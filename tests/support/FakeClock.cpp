/*
 * Keeps a list of raw pointers to the alarms it has handed out, while the caller owns them. An
 * alarm enters the list when it is built and leaves it when destroyed. Advance works in rounds: it
 * picks the earliest armed alarm, moves the clock to it and runs its function, until none is left
 * inside the span.
 */
#include "tests/support/FakeClock.h"

#include <algorithm>
#include <stdexcept>

namespace brisolet::test_support {

namespace {
constexpr int kMostAlarmsInOneAdvance = 100000;
}

class FakeClock::FakeAlarm : public platform::TScrClock::Alarm {
 public:
  FakeAlarm(FakeClock& clock, std::function<void()> due) : clock_(&clock), due_(std::move(due)) {
    clock_->alarms_.push_back(this);
  }
  ~FakeAlarm() override {
    if (clock_) std::erase(clock_->alarms_, this);
  }
  // Starting an armed alarm again moves it and puts it behind others due at the same time. A
  // negative wait counts as zero.
  void Start(std::chrono::milliseconds wait) override {
    if (!clock_) throw std::logic_error("an alarm outlived its fake clock");
    armed_ = true;
    at_ = clock_->now_ + std::max(wait, std::chrono::milliseconds(0));
    order_ = ++clock_->armings_;
  }
  void Stop() override { armed_ = false; }

  FakeClock* clock_;
  std::function<void()> due_;
  bool armed_ = false;
  Time at_{};
  std::uint64_t order_ = 0;
};

FakeClock::~FakeClock() {
  // Alarms may outlive the clock: without the link, their destructors leave the dead list alone
  // and Start throws.
  for (FakeAlarm* alarm : alarms_) alarm->clock_ = nullptr;
}

std::unique_ptr<platform::TScrClock::Alarm> FakeClock::NewAlarm(std::function<void()> due) {
  return std::make_unique<FakeAlarm>(*this, std::move(due));
}

void FakeClock::Advance(std::chrono::milliseconds by) {
  const Time until = now_ + by;
  for (int ran = 0;; ++ran) {
    // Timers that start each other at once, forever, would keep this loop going.
    if (ran == kMostAlarmsInOneAdvance) throw std::runtime_error("alarms keep coming due without end");
    // Searched afresh each round, since the function just run may have started, stopped, made or
    // destroyed alarms.
    FakeAlarm* next = nullptr;
    for (FakeAlarm* alarm : alarms_) {
      if (!alarm->armed_ || alarm->at_ > until) continue;
      if (!next || alarm->at_ < next->at_ || (alarm->at_ == next->at_ && alarm->order_ < next->order_))
        next = alarm;
    }
    if (!next) break;
    now_ = std::max(now_, next->at_);
    // Disarmed before the call, so that a function that starts its own alarm again leaves it
    // armed.
    next->armed_ = false;
    // The alarm's function may destroy the alarm: it runs from a copy.
    const std::function<void()> due = next->due_;
    due();
  }
  now_ = std::max(now_, until);
}

int FakeClock::Pending() const {
  return static_cast<int>(
      std::count_if(alarms_.begin(), alarms_.end(), [](const FakeAlarm* a) { return a->armed_; }));
}

}  // namespace brisolet::test_support
