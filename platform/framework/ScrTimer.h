#pragma once
// The framework's periodic timer. It runs only while Enabled is true, Interval is not 0 (nor
// negative) and OnTimer is set. The first tick comes as soon as the GUI thread is idle after the
// timer starts running; each further tick comes Interval milliseconds after the previous tick began,
// or at once when handling it took longer. Changing Interval of a running timer takes effect at once
// (the next tick is due Interval after the previous one began); disabling stops the ticks, also
// from inside a tick handler. Ticks run on the GUI thread, one at a time, between other events; an
// exception out of OnTimer goes to the error box and the timer goes on.
//
// A precise Qt timer paces it: Qt's default coarse timers drift by up to 5 %.
//
//   VideoTimer = new TScrTimer(this);          // Enabled by default; forms store theirs disabled:
//   VideoTimer->SetEnabled(false);
//   VideoTimer->OnTimer = [this] { VideoTimerTimer(); };   // then SetOnTimer or Update()

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace brisolet::platform {

class TScrTimer : public QObject {
  Q_OBJECT

 public:
  explicit TScrTimer(QObject* owner = nullptr);

  std::int32_t Interval() const { return interval_; }
  void SetInterval(std::int32_t milliseconds);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  const std::function<void()>& OnTimer() const { return onTimer_; }
  void SetOnTimer(std::function<void()> handler);

  // True while the timer runs (enabled, a positive interval and a handler).
  bool Running() const { return running_; }

 private:
  void Update();
  void Tick();
  void ScheduleNext();

  std::int32_t interval_ = 10;
  bool enabled_ = true;
  std::function<void()> onTimer_;

  QTimer timer_;
  QElapsedTimer lastTickStart_;
  bool running_ = false;
  bool ticked_ = false;     // a tick has begun since the timer started running
  bool inTick_ = false;
  bool restarted_ = false;  // stopped and started again during the running tick
};

}  // namespace brisolet::platform
