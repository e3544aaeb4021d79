#include "platform/framework/ScrTimer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "platform/controls/Guard.h"

namespace brisolet::platform {

namespace {

class RealAlarm : public TScrClock::Alarm {
 public:
  explicit RealAlarm(std::function<void()> due) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(due));
  }
  void Start(std::chrono::milliseconds wait) override {
    timer_.start(static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, INT_MAX)));
  }
  void Stop() override { timer_.stop(); }

 private:
  QTimer timer_;
};

class RealClock : public TScrClock {
 public:
  RealClock() { start_.start(); }
  Time Now() const override { return Time(start_.nsecsElapsed()); }
  std::unique_ptr<Alarm> NewAlarm(std::function<void()> due) override {
    return std::make_unique<RealAlarm>(std::move(due));
  }

 private:
  QElapsedTimer start_;
};

}  // namespace

TScrClock& TScrClock::Real() {
  static RealClock clock;
  return clock;
}

TScrTimer::TScrTimer(QObject* owner, TScrClock& clock)
    : QObject(owner), clock_(clock), alarm_(clock.NewAlarm([this] { Tick(); })) {}

TScrTimer::~TScrTimer() = default;

void TScrTimer::SetInterval(std::int32_t milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Update();
}

void TScrTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TScrTimer::SetOnTimer(std::function<void()> handler) {
  onTimer_ = std::move(handler);
  Update();
}

void TScrTimer::SetHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  Update();
}

void TScrTimer::Update() {
  const bool shouldRun = enabled_ && interval_ > 0 && onTimer_ && !held_;
  if (!shouldRun) {
    running_ = false;
    alarm_->Stop();
    return;
  }
  if (!running_) {
    // Starting: the first tick as soon as the GUI thread is idle.
    running_ = true;
    ticked_ = false;
    if (inTick_) {
      restarted_ = true;
    } else {
      alarm_->Start(std::chrono::milliseconds(0));
    }
    return;
  }
  // Running, with a new interval: reschedule, unless the first tick is still pending or a tick is
  // running now (it reschedules when it ends).
  if (ticked_ && !inTick_ && !restarted_) ScheduleNext();
}

void TScrTimer::ScheduleNext() {
  // Whole milliseconds since the tick began, as the wait is counted in them.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - lastTickStart_);
  alarm_->Start(std::max(std::chrono::milliseconds(0), std::chrono::milliseconds(interval_) - elapsed));
}

void TScrTimer::Tick() {
  if (!running_) return;
  // Not inside a handler that waits (HandlerWait): the tick comes an interval later.
  if (HandlerWait::Active()) {
    alarm_->Start(std::chrono::milliseconds(interval_));
    return;
  }
  lastTickStart_ = clock_.Now();
  ticked_ = true;
  inTick_ = true;
  restarted_ = false;
  // The handler may delete the timer's owner, and with it this timer.
  QPointer<TScrTimer> self(this);
  const std::function<void()> handler = onTimer_;
  Guard(handler);
  if (!self) return;
  inTick_ = false;
  if (!running_) return;
  if (restarted_) {
    restarted_ = false;
    alarm_->Start(std::chrono::milliseconds(0));
  } else {
    ScheduleNext();
  }
}

}  // namespace brisolet::platform
