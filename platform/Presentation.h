#pragma once
// Pieces of the controller's presentation that stand on their own: which pixels a mode draws in,
// the black covers of the monitors beside the saver's, ending a saver on user input, ending the
// loop on SIGTERM, what Windows is told of a running saver, and the first-paint probe of the
// start-up benchmark.

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/CommandLine.h"

class QScreen;
class QWindow;

namespace brisolet::platform {

// Display pixels. The designer dialog is laid out in fixed pixels and grows as a whole with the
// screen's scale factor (Qt's device pixel ratio: QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, or what
// the platform reports), so that its captions stay readable on a dense screen. A design is made of
// the screen's own device pixels instead: a 320 x 240 video covers the same share of a 1920 x 1080
// screen whatever its scale factor, so a design looks the same on every screen of one resolution.
// Every mode but the dialog therefore runs unscaled, and the saver form's sizes, positions and
// containers are device pixels. The preview banner and the host's windows, whose sizes are device
// pixels too, go the same way.
bool ScalesWithScreen(CommandAction action);
// Qt fixes its scaling when the application object is made, so main() calls this first, with its
// own arguments: for a mode that does not scale it turns Qt's scaling off in this process.
void ChooseDisplayPixels(int argc, char** argv);

// What main() sets before the application object exists, with its own arguments: no OpenGL on X11
// (the program draws only with the CPU, and with OpenGL at hand Qt Multimedia turns every video frame
// into a picture through software OpenGL, at five times the CPU), then the display pixels above.
void PrepareForQt(int argc, char** argv);

// The rectangles that cover, in black, the monitors `screens` (virtual-desktop coordinates) apart
// from the saver's rectangle `saver`: each screen's area outside the saver's, in a few rectangles.
// A monitor that mirrors the saver's (the same area) needs none.
std::vector<QRect> CoverRects(const QList<QRect>& screens, const QRect& saver);

// Black borderless windows without a pointer over every monitor but the one the saver covers, kept
// in step with the monitors plugged in or out and with their geometry while the saver runs. The
// saver form itself knows nothing of them and keeps the container it was shown with.
class MonitorCovers : public QObject {
  Q_OBJECT

 public:
  explicit MonitorCovers(QWidget* saver);
  ~MonitorCovers() override;

  // True for one of the covers (or a widget inside one).
  bool Owns(const QWidget* widget) const;
  bool OwnsWindow(const QWindow* window) const;
  // The covers now shown, for tests.
  std::vector<QWidget*> Windows() const;

 private:
  void Follow(QScreen* screen);
  void UpdateSoon();
  void Update();

  QPointer<QWidget> saver_;
  std::vector<std::unique_ptr<QWidget>> windows_;
  bool updateQueued_ = false;
};

// Watches the input that reaches `saver` (or any of its children, or the covers of the other
// monitors) and calls `onInput` once, at the first key press, mouse button, wheel turn, or movement
// of more than `threshold` pixels in either direction from `origin` (global coordinates; no
// threshold: movement is ignored), and at the loss of activation to another program (activation
// moving between the saver and its covers is no loss). Input is swallowed.
class SaverInputWatch : public QObject {
  Q_OBJECT

 public:
  SaverInputWatch(QWidget* saver, QPoint origin, std::optional<int> threshold,
                  std::function<void()> onInput);
  ~SaverInputWatch() override;

  // The covers whose input counts as the saver's; null for none.
  void SetCovers(const MonitorCovers* covers) { covers_ = covers; }

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool Concerns(QObject* watched) const;
  void Fire();

  QPointer<QWidget> saver_;
  QPointer<const MonitorCovers> covers_;
  QPoint origin_;
  std::optional<int> threshold_;
  std::function<void()> onInput_;
  bool wasActive_ = false;
  bool fired_ = false;
};

// SIGTERM and SIGINT end the event loop (through a self-pipe), so the program leaves main() with 0.
// Nothing on Windows, where no signal ends a program that way: the host ends a preview by destroying
// its window, and the saver closes on input.
void QuitOnTerminationSignals();

// The saver on Windows: while `saver` is shown, Windows is told that a screen saver runs, and a close
// of the saver's window by anyone (another program, End task) calls `onClosed`, so that no hidden
// saver stays behind. Nothing elsewhere.
void FollowSaverOnWindows(QWidget* saver, std::function<void()> onClosed);

// When BRISOLET_BENCH_FIRST_PAINT=1: after the first paint of `form`, prints the CLOCK_MONOTONIC time
// in nanoseconds on stdout and ends the event loop.
void InstallFirstPaintProbe(QWidget* form);

}  // namespace brisolet::platform
