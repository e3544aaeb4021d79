#pragma once
// MediaClock: the time the player shows its frames by, and its one wake-up. The player's own is
// the steady clock with a precise QTimer; tests give a player one they move by hand
// (TMediaPlayer::UseSource), so that the pacing and the loop are checked to the microsecond
// without waiting.
#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>
#include <functional>

namespace brisolet::platform {

class MediaClock {
 public:
  virtual ~MediaClock() = default;
  // Microseconds since some fixed moment.
  virtual qint64 NowUs() = 0;
  // Calls `wake` once, from the event loop, at `atUs` or a little later; replaces a wake-up asked
  // for before.
  virtual void WakeAt(qint64 atUs, std::function<void()> wake) = 0;
  virtual void Cancel() = 0;
  // How much before its time a frame may be shown, where the wake-ups are coarser than the frames'
  // times: half the wake-ups' step. The end of a playback never comes before its time.
  virtual qint64 FrameLeadUs() const { return 0; }
};

// The steady clock; a wake-up comes within a millisecond after its time (Qt::PreciseTimer), later
// when the event loop is busy.
class SteadyMediaClock : public MediaClock {
 public:
  SteadyMediaClock();
  qint64 NowUs() override;
  void WakeAt(qint64 atUs, std::function<void()> wake) override;
  void Cancel() override;
  qint64 FrameLeadUs() const override { return 500; }

 private:
  QElapsedTimer clock_;
  QTimer timer_;
  std::function<void()> wake_;
};

}  // namespace brisolet::platform
