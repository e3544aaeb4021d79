#pragma once
// Pieces of the controller's presentation that stand on their own: ending a saver on user input,
// ending the loop on SIGTERM, and the first-paint probe of the start-up benchmark.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace brisolet::platform {

// Watches the input that reaches `saver` (or any of its children) and calls `onInput` once, at the
// first key press, mouse button, wheel turn, or movement of more than `threshold` pixels in either
// direction from `origin` (global coordinates; no threshold: movement is ignored), and at the loss
// of activation to another program. Input is swallowed.
class SaverInputWatch : public QObject {
  Q_OBJECT

 public:
  SaverInputWatch(QWidget* saver, QPoint origin, std::optional<int> threshold,
                  std::function<void()> onInput);
  ~SaverInputWatch() override;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool Concerns(QObject* watched) const;
  void Fire();

  QPointer<QWidget> saver_;
  QPoint origin_;
  std::optional<int> threshold_;
  std::function<void()> onInput_;
  bool wasActive_ = false;
  bool fired_ = false;
};

// SIGTERM and SIGINT end the event loop (through a self-pipe), so the program leaves main() with 0.
void QuitOnTerminationSignals();

// When BRISOLET_BENCH_FIRST_PAINT=1: after the first paint of `form`, prints the CLOCK_MONOTONIC time
// in nanoseconds on stdout and ends the event loop.
void InstallFirstPaintProbe(QWidget* form);

}  // namespace brisolet::platform
