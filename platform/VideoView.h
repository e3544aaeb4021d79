#pragma once
// VideoView: the widget that shows the player's picture, a child of the player's display window
// standing at the display rectangle. It paints the frames itself (rather than through a
// QVideoWidget) so that a grab of the window or a screenshot shows the video.
//
// A frame is kept as it came and turned into an image only when the widget paints, so frames that
// arrive faster than the screen is painted cost no conversion; each paint is one stretching copy,
// without blending. Until the first frame the widget is black. An empty frame (the player sends one
// when it stops) changes nothing: the last picture stays until a new one comes.

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

namespace brisolet::platform {

class VideoView : public QWidget {
  Q_OBJECT

 public:
  explicit VideoView(QWidget* parent = nullptr);

  // Takes a new frame; an invalid frame is ignored.
  void SetFrame(const QVideoFrame& frame);
  // Forgets the picture: black again.
  void Clear();

  // The size of the last frame taken (empty before the first).
  QSize FrameSize() const { return frameSize_; }
  // How many frames have been turned into images so far (for tests and the benchmark).
  quint64 ConvertedFrames() const { return converted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVideoFrame pending_;
  QImage image_;
  QSize frameSize_;
  quint64 converted_ = 0;
};

}  // namespace brisolet::platform
