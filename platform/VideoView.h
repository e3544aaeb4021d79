#pragma once
// VideoView: the widget that shows the player's picture, a child of the player's display window
// standing at the display rectangle. It paints the frames itself (rather than through a
// QVideoWidget) so that a grab of the window or a screenshot shows the video.
//
// A frame is kept as it came and turned into an image only when the widget paints, so frames that
// arrive faster than the screen is painted cost no conversion; the conversion writes into a buffer
// kept from frame to frame (TVideoFrame::ConvertInto). Each paint is one stretching copy, without
// blending. Until the first frame the widget is black. The last picture stays until a new
// frame comes (the back end passes on no empty frame when the player stops).

#include <QImage>
#include <QWidget>
#include <memory>

namespace brisolet::platform {

class TVideoFrame;

class VideoView : public QWidget {
  Q_OBJECT

 public:
  explicit VideoView(QWidget* parent = nullptr);
  ~VideoView() override;

  // Takes a new frame (from the player's back end); no frame (null) is ignored.
  void SetFrame(std::unique_ptr<TVideoFrame> frame);
  // Forgets the picture: black again.
  void Clear();

  // The size of the last frame taken (empty before the first).
  QSize FrameSize() const { return frameSize_; }
  // How many frames have been turned into images so far (for tests and the benchmark).
  quint64 ConvertedFrames() const { return converted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<TVideoFrame> pending_;
  QImage image_;
  QSize frameSize_;
  quint64 converted_ = 0;
};

}  // namespace brisolet::platform
