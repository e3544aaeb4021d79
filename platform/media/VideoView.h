#pragma once
// VideoView: the widget that shows the player's picture, a child of the player's display window
// standing at the display rectangle. It paints the frames itself (rather than through a
// QVideoWidget) so that a grab of the window or a screenshot shows the video.
//
// A frame is kept as it came and turned into an image only when the widget paints, so frames that
// arrive faster than the screen is painted cost no conversion; the conversion writes into a buffer
// kept from frame to frame (TVideoFrame::ConvertInto). A paint stretches it (nearest pixel, as an
// unsmoothed QPainter stretch does) straight into the window's backing store where the raster
// engine paints into an image, else through QPainter; either way without blending. Until the first frame the
// widget is black. The last picture stays until a new frame comes (the back end passes on no empty frame when
// the player stops).
//
// The view can keep the first frame of a file (the player marks it): its converted picture is kept
// once, and ShowFirstFrame puts it up again at once when a replay from the end starts, before the
// decoder has delivered that frame anew.
//
// Where the owner asks for it (SetDirectToScreen) and the view is on an X screen, each new picture
// goes straight onto the window (DirectPut), stretched into shared memory, past Qt's paint round;
// the frame is converted a few rows at a time right into it (TVideoFrame::StretchInto, or
// ConvertInto at its own size), and stays pending until a paint of the view needs its picture.
// The view's own paints -- the system's repaints, a move, a grab -- still go through Qt and show
// the same picture. Only for a view that no other widget of its window overlaps.
//
// Only the part of the view that lies on its window is converted and put (the canvas has that
// part's size), so a view far larger than the window costs what the window shows.

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "platform/os/ScreenPut.h"

namespace brisolet::platform {

class TVideoFrame;

class VideoView : public QWidget {
  Q_OBJECT

 public:
  explicit VideoView(QWidget* parent = nullptr);
  ~VideoView() override;

  // Takes a new frame (from the player; the same frame may go to other views too); no frame (null) is ignored. With `keepAsFirst`
  // its picture is kept (in place of one kept before) for ShowFirstFrame.
  void SetFrame(std::shared_ptr<const TVideoFrame> frame, bool keepAsFirst = false);
  // Shows the kept first frame; false (and nothing changes) when none is kept.
  bool ShowFirstFrame();
  // Forgets the picture and the kept first frame: black again.
  void Clear();
  // New pictures straight onto the screen where that can be had (see above); off by default.
  void SetDirectToScreen(bool on);
  // True when the last picture went straight onto the screen (for tests and the benchmark).
  bool PutDirectly() const { return putDirectly_; }

  // The size of the last frame taken (empty before the first).
  QSize FrameSize() const { return frameSize_; }
  // How many frames have been turned into images so far (for tests and the benchmark).
  quint64 ConvertedFrames() const { return converted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ConvertPending();
  void PrepareStretch();
  void StretchRect(QImage& target, QPoint origin, const QRect& area) const;
  bool StretchStraightIn(QPainter& painter, const QRect& area);
  // Shows the current picture: straight onto the screen where it may, else through a paint.
  void ShowPicture();
  bool PutStraightOn();
  bool PutCanvasOrDrop(const QRect& visible);
  // The part of the view that lies on its window, in its own coordinates.
  QRect VisiblePart() const;
  // Waits until the X server has carried out the pictures put so far (see event()).
  void SettleDirectPuts();

  std::shared_ptr<const TVideoFrame> pending_;
  // pending_ is the frame to keep as the first.
  bool pendingIsFirst_ = false;
  // The kept first frame (Format_RGB32), shared with image_ while it is shown.
  QImage firstImage_;
  // The last frame at its own size (Format_RGB32).
  QImage image_;
  // For each column and row of the widget the frame's column and row it shows, for these sizes.
  std::vector<int> columns_;
  std::vector<int> rows_;
  std::pair<QSize, QSize> tableFor_;
  QSize frameSize_;
  quint64 converted_ = 0;
  bool directWanted_ = false;
  bool putDirectly_ = false;
  // Straight onto the window, else through the paint.
  ScreenPut screen_;
};

}  // namespace brisolet::platform
