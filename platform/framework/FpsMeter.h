#pragma once
// The saver's frames-a-second figure (--fps), as the screen-saver host's other savers show it: a
// small white "FPS: 25.0" on black in the bottom-left corner of the saver's window, once a second,
// from the frames counted (controls/FrameCount.h). It is a window of its own inside the saver's,
// so that the pictures put straight onto the saver's window go round it.

#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>

namespace brisolet::platform {

class FpsMeter : public QObject {
  Q_OBJECT

 public:
  explicit FpsMeter(QWidget* saver);
  ~FpsMeter() override;

  // The text shown now (empty before the first second is over).
  QString Text() const;

  // "FPS: 25.0" for `frames` drawn in `milliseconds`.
  static QString Figure(std::uint64_t frames, std::int64_t milliseconds);

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Update();
  void Place();

  QPointer<QWidget> saver_;
  QPointer<QLabel> label_;
  QTimer timer_;
  QElapsedTimer clock_;
  std::uint64_t frames_ = 0;
};

}  // namespace brisolet::platform
