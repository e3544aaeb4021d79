#pragma once
// VideoView: the video output on a widget (VideoOutput.h), a child of its display window standing at
// the rectangle it is placed at. It paints the frames itself (rather than through a QVideoWidget)
// so that a grab of the window or a screenshot shows the video.
//
// A frame is kept as it came and converted only when it is shown, so frames that arrive faster
// than the screen is painted cost no conversion. A paint converts the part asked for straight into
// the window's backing store where the raster engine paints into an image (no picture of the
// widget's size written and copied on the way), else into a picture of that part drawn through
// QPainter; either way without blending. Until the first frame the widget is black. The last
// picture stays until a new frame comes (the back end passes on no empty frame when the player
// stops): a repaint converts the kept frame again.
//
// Where the owner asks for it (SetDirectToScreen) and the view is on an X screen, each new frame
// goes straight onto the window (platform/os/ScreenPut), converted a few rows at a time right into
// the direct put's shared memory, past Qt's paint round. The view's own paints -- the system's
// repaints, a move, a grab -- still go through Qt and show the same picture; while the frame put
// is still the one shown, they copy it from the direct put's canvas rather than convert the frame
// again (the saver's floating panel moves the view many times a frame). Only for a view that no
// other widget of its window overlaps. A window may paint nothing through Qt at all (its owner
// sets Qt::WA_PaintOnScreen and keeps the rest of the window black otherwise): Qt then paints none
// of its children, and the owner has the view put its picture on again where the window was
// exposed (PutAgain).
//
// A view handed a frame that another view of the same player has just put straight on at the same
// size and the same part (one more monitor showing the video at the stored size) copies that view's
// canvas into its own rather than converting the frame again: its own canvas of its own ring, so a
// picture the server is still reading is never written over.
//
// Only the part of the view that lies on its window is converted and put, so a view far larger
// than the window (a stored size of 100000 x 100000) costs what the window shows.

#include <QPainter>
#include <QWidget>

#include "platform/media/VideoOutput.h"
#include "platform/os/ScreenPut.h"

namespace brisolet::platform {

class VideoView : public QWidget, public VideoOutput {
  Q_OBJECT

 public:
  explicit VideoView(QWidget* parent = nullptr);
  ~VideoView() override;

  // Stands at `rect` of the parent widget.
  void Place(const QRect& rect) override { setGeometry(rect); }
  QSize ShownSize() const override { return size(); }

  // New pictures straight onto the screen where that can be had (see above); off by default.
  void SetDirectToScreen(bool on);
  // On a window that paints nothing through Qt (see above): the picture straight on again. Where no
  // direct put can be had, the window goes back to Qt's paint (Qt::WA_PaintOnScreen and
  // Qt::WA_NoSystemBackground off), which paints the view as any other.
  void PutAgain();
  // True when the last picture went straight onto the screen (for tests and the benchmark).
  bool PutDirectly() const { return putDirectly_; }

 protected:
  void FrameChanged() override;
  void paintEvent(QPaintEvent* event) override;
  // None on a window that paints nothing through Qt (see above).
  QPaintEngine* paintEngine() const override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool ConvertStraightIn(QPainter& painter, const QRect& area);
  bool PutStraightOn();
  // The part `part` (the view's coordinates) of the picture last put straight on, when it is the
  // frame shown and the part lies within what was put: into `target` at `at`.
  // `shown` is the size the picture is wanted at: the view's own, or another view's (LendPicture).
  bool CopyFromCanvas(QSize shown, const QRect& part, QImage& target, QPoint at) const;
  bool LendPicture(QSize shown, const QRect& part, QImage& target, QPoint at) const override;
  // The part of the view that lies on its window, in its own coordinates.
  QRect VisiblePart() const;
  // Waits until the X server has carried out the pictures put so far (see event()).
  void SettleDirectPuts();

  bool directWanted_ = false;
  bool putDirectly_ = false;
  // What the last direct put showed: the frame, the view's size, and the part of the view (its
  // own coordinates) the canvas holds.
  const VideoFrame* putFrame_ = nullptr;
  QSize putSize_;
  QRect putPart_;
  // Straight onto the window, else through the paint.
  ScreenPut screen_;
};

}  // namespace brisolet::platform
