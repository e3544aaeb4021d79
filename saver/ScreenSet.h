#pragma once
// The monitors the saver places its designs on, and word when they change: a monitor plugged in or
// out, one that takes another size or place, another primary. The saver asks a ScreenSet rather
// than Qt's list itself, so that a test can plug monitors in and out of a window on the offscreen
// platform, which has no way to do so.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <vector>

class QScreen;

namespace brisolet {

// One monitor: its rectangle on the virtual desktop, and the screen Qt knows it by (null for a
// monitor a test makes up).
struct Monitor {
  QRect geometry;
  QPointer<QScreen> screen;
};

class ScreenSet : public QObject {
  Q_OBJECT

 public:
  ~ScreenSet() override = default;
  // The monitors now, the primary first; none of no size.
  virtual std::vector<Monitor> Monitors() const = 0;

 signals:
  // The monitors changed; sent once for the changes that come together, when they have settled.
  void Changed();
};

// The system's monitors, as Qt reports them.
class SystemScreens : public ScreenSet {
  Q_OBJECT

 public:
  SystemScreens();
  std::vector<Monitor> Monitors() const override;

 private:
  void Follow(QScreen* screen);
  void ChangedSoon();

  bool queued_ = false;
};

}  // namespace brisolet
