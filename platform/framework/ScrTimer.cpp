#include "platform/framework/ScrTimer.h"

#include <algorithm>

#include "platform/controls/Guard.h"

namespace brisolet::platform {

TScrTimer::TScrTimer(QObject* owner) : QObject(owner) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &TScrTimer::Tick);
}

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

void TScrTimer::Update() {
  const bool shouldRun = enabled_ && interval_ > 0 && onTimer_;
  if (!shouldRun) {
    running_ = false;
    timer_.stop();
    return;
  }
  if (!running_) {
    // Starting: the first tick as soon as the GUI thread is idle.
    running_ = true;
    ticked_ = false;
    if (inTick_) {
      restarted_ = true;
    } else {
      timer_.start(0);
    }
    return;
  }
  // Running, with a new interval: reschedule, unless the first tick is still pending or a tick is
  // running now (it reschedules when it ends).
  if (ticked_ && !inTick_ && !restarted_) ScheduleNext();
}

void TScrTimer::ScheduleNext() {
  const qint64 elapsed = lastTickStart_.elapsed();
  const qint64 wait = std::max<qint64>(0, static_cast<qint64>(interval_) - elapsed);
  timer_.start(static_cast<int>(std::min<qint64>(wait, INT32_MAX)));
}

void TScrTimer::Tick() {
  if (!running_) return;
  lastTickStart_.start();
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
    timer_.start(0);
  } else {
    ScheduleNext();
  }
}

}  // namespace brisolet::platform
