#pragma once
// The framework's periodic timer. It runs only while Enabled is true, Interval is not 0 (nor
// negative) and OnTimer is set. The first tick comes as soon as the GUI thread is idle after the
// timer starts running; each further tick comes Interval milliseconds after the previous tick began,
// or at once when handling it took longer. Changing Interval of a running timer takes effect at once
// (the next tick is due Interval after the previous one began); disabling stops the ticks, also
// from inside a tick handler. Ticks run on the GUI thread, one at a time, between other events; an
// exception out of OnTimer goes to the error box and the timer goes on.
//
// Held (while nobody sees the saver: platform/os/DisplayState.h) the timer ticks nothing and asks
// its clock for no wake-up, whatever Enabled says; let go, it runs again as a timer that starts
// does, its first tick as soon as the GUI thread is idle. Enabled stays what the form set.
//
// A clock paces it: the time now and one wake-up at a time. The real clock (the default) is a
// monotonic clock with a precise Qt timer for the wake-up: Qt's default coarse timers drift by up to
// 5 %. A test hands in a clock of its own that it advances by hand.
//
//   VideoTimer = new TScrTimer(this);          // Enabled by default; forms store theirs disabled:
//   VideoTimer->SetEnabled(false);
//   VideoTimer->OnTimer = [this] { VideoTimerTimer(); };   // then SetOnTimer or Update()

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace brisolet::platform {

class TScrClock {
 public:
  using Time = std::chrono::nanoseconds;  // since an arbitrary start, never going back

  // One wake-up at a time: Start(wait) calls its function once, from the event loop, `wait` from
  // now (a wait of 0: as soon as the loop is idle); starting again replaces the pending wake-up,
  // Stop drops it. Destroying the alarm drops it too.
  class Alarm {
   public:
    virtual ~Alarm() = default;
    virtual void Start(std::chrono::milliseconds wait) = 0;
    virtual void Stop() = 0;
  };

  virtual ~TScrClock() = default;
  virtual Time Now() const = 0;
  virtual std::unique_ptr<Alarm> NewAlarm(std::function<void()> due) = 0;

  // The system's monotonic clock and precise Qt timers; one for the whole program.
  static TScrClock& Real();
};

class TScrTimer : public QObject {
  Q_OBJECT

 public:
  // `clock` must outlive the timer.
  explicit TScrTimer(QObject* owner = nullptr, TScrClock& clock = TScrClock::Real());
  ~TScrTimer() override;

  std::int32_t Interval() const { return interval_; }
  void SetInterval(std::int32_t milliseconds);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  const std::function<void()>& OnTimer() const { return onTimer_; }
  void SetOnTimer(std::function<void()> handler);

  // Nobody sees what the ticks draw (see above); nothing a second time.
  bool Held() const { return held_; }
  void SetHeld(bool held);

  // True while the timer runs (enabled, a positive interval and a handler, not held).
  bool Running() const { return running_; }

 private:
  void Update();
  void Tick();
  void ScheduleNext();

  std::int32_t interval_ = 10;
  bool enabled_ = true;
  std::function<void()> onTimer_;

  TScrClock& clock_;
  std::unique_ptr<TScrClock::Alarm> alarm_;
  TScrClock::Time lastTickStart_{};
  bool running_ = false;
  bool ticked_ = false;  // a tick has begun since the timer started running
  bool inTick_ = false;
  bool restarted_ = false;  // stopped and started again during the running tick
  bool held_ = false;
};

}  // namespace brisolet::platform
