#include "platform/media/MediaClock.h"

namespace brisolet::platform {

SteadyMediaClock::SteadyMediaClock() {
  clock_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // The callback may ask for the next wake-up.
    const std::function<void()> wake = std::move(wake_);
    wake_ = nullptr;
    if (wake) wake();
  });
}

qint64 SteadyMediaClock::NowUs() { return clock_.nsecsElapsed() / 1000; }

void SteadyMediaClock::WakeAt(qint64 atUs, std::function<void()> wake) {
  wake_ = std::move(wake);
  // Whole milliseconds, rounded up: a wake-up never comes before its time.
  const qint64 waitUs = atUs - NowUs();
  timer_.start(waitUs <= 0 ? 0 : int((waitUs + 999) / 1000));
}

void SteadyMediaClock::Cancel() {
  timer_.stop();
  wake_ = nullptr;
}

}  // namespace brisolet::platform
