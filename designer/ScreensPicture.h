#pragma once
// TScreensPicture: the Fit page's picture of the monitors, to scale and arranged as the system
// reports them, with the design drawn on each as the saver shows it (Screens and Fit). A bitmap
// design is painted from its file; a video design shows the frames of the player it is given, one
// small output per monitor fed by the one decoder, each seeing only its monitor's part of the
// picture. The picture stands still at the design's starting place: the floating and circle
// motion are not played here.

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <vector>

#include "design/SaverSettings.h"
#include "motion/CircleMotion.h"
#include "motion/Effects.h"
#include "motion/FloatMotion.h"
#include "motion/Rect.h"

namespace brisolet {

namespace platform {
class TMediaPlayer;
class TScrTimer;
class VideoView;
}  // namespace platform

class TScreensPicture : public QFrame {
  Q_OBJECT

 public:
  explicit TScreensPicture(QWidget* parent = nullptr);
  ~TScreensPicture() override;

  // The monitors in device pixels, one coordinate space, and the index of the primary among them.
  void SetMonitors(std::vector<motion::Rect> monitors, std::size_t primary);
  // The monitors of this system, as QGuiApplication::screens() reports them.
  void SetSystemMonitors();

  // Draws `design` on the monitors: `image` (the Image page's picture, at its natural size) for a
  // bitmap design; for a video design the frames of `player` (may be null), whose own view's frame
  // size is the video's own size once a frame has come.
  void ShowDesign(const design::SaverSettings& design, const QPixmap& image, platform::TMediaPlayer* player);

  // For tests: each monitor's place in the picture, and where the design's whole picture stands
  // on each (empty for a monitor that shows none), in the picture's coordinates.
  const std::vector<QRect>& MonitorPlaces() const { return monitorPlaces_; }
  const std::vector<QRect>& DesignPlaces() const { return designPlaces_; }
  // The monitors' own outputs of a video design (null where a monitor shows none).
  std::vector<platform::VideoView*> Views() const;

  // One step of the design's motion on every screen: the motion timer's tick.
  void MotionStep();
  // For tests: whether the motion timer runs.
  bool MotionRuns() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QRect Scaled(const motion::Rect& r) const;
  void DropViews();
  void PlaceDesign(std::size_t monitor);

  // What moves on one monitor: the fitted picture on the design's screen for that monitor, with
  // the saver's two motions. A monitor of one picture across all moves it as every other does.
  struct Mover {
    bool shows = false;
    motion::Rect screen;
    motion::Rect drawn;  // where the fitted part stands at the start
    motion::Rect whole;  // the whole picture at the start (larger than drawn for a fill)
    motion::FloatMotion floating;
    motion::ScreenCircleMotion circle;
    motion::Position pos;  // the fitted part's corner on its screen
  };

  std::vector<motion::Rect> monitors_;
  std::size_t primary_ = 0;
  double scale_ = 1.0;
  QPoint origin_;  // where the monitors' bounding corner stands in the picture
  motion::Rect bounds_;
  std::vector<QRect> monitorPlaces_;
  std::vector<QRect> designPlaces_;
  bool showsImage_ = false;
  QPixmap image_;
  // One black child per monitor that clips what its video output shows to that monitor.
  std::vector<std::unique_ptr<QWidget>> monitorWidgets_;
  std::vector<platform::VideoView*> views_;
  // Guarded: the dialog's player may go before the picture when the dialog is taken down.
  QPointer<platform::TMediaPlayer> player_;
  std::vector<Mover> movers_;
  std::int32_t effect_ = motion::EffectNone;
  platform::TScrTimer* motionTimer_;
};

}  // namespace brisolet
