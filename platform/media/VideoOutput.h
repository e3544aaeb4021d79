#pragma once
// VideoOutput: the last stage of the video's way, from a frame to pixels on one screen. The source
// (the back end, MediaSource.h) decodes the file into frames; the player (MediaPlayer.h)
// times them and hands each frame that is due to every output attached to it; an output shows it.
// One decoder can so feed several outputs of different sizes (a video on every monitor is decoded
// once).
//
// An output is told the rectangle the picture fills on its window (Place) and is handed frames to
// show (SetFrame), shared and unchangeable, the same frame to every output. It converts the pixels
// it shows, and only those, with a converter of its own (VideoConverter, made by the factory the
// frames name: the media module's, or a test back end's): each output has its own size, and with
// it its own libswscale contexts and stretch table. Nothing of an output calls the back end.
//
// Outputs of one player that show the same frame at the same size and the same part of it would
// convert exactly the same pixels: the player hands each output the outputs it has handed the frame
// to before (SetFrame's `before`), and an output takes the picture of one of them that holds it
// (LendPicture) instead of converting the frame again. A video on every monitor at the stored size
// is so converted once.
//
// The picture of the last frame stays until a new frame comes; Clear makes the output black again.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <memory>
#include <span>
#include <utility>

#include "platform/media/MediaSource.h"

namespace brisolet::platform {

class VideoOutput {
 public:
  VideoOutput();
  virtual ~VideoOutput();
  VideoOutput(const VideoOutput&) = delete;
  VideoOutput& operator=(const VideoOutput&) = delete;

  // The rectangle the whole picture fills, in its window's coordinates; only what of it lies on the
  // window is converted and shown.
  virtual void Place(const QRect& rect) = 0;

  // Takes a new frame (the same frame may go to other outputs too) and shows it; no frame (null) is
  // ignored.
  void SetFrame(std::shared_ptr<const VideoFrame> frame) { SetFrame(std::move(frame), {}); }
  // The same, when `before` are outputs that were handed this frame just before, each of which may
  // lend its picture of it (only while this call lasts).
  void SetFrame(std::shared_ptr<const VideoFrame> frame, std::span<VideoOutput* const> before);
  // Forgets the frame: black again.
  void Clear();

  // The frame shown (null before the first and after Clear).
  const std::shared_ptr<const VideoFrame>& Frame() const { return frame_; }
  // The size of the last frame taken (empty before the first).
  QSize FrameSize() const { return frame_ ? frame_->Size() : QSize(); }
  // How many of the frames handed over have been converted so far, each counted once however often
  // it is converted (for tests and the benchmark).
  // A frame whose picture was taken from another output (TakenFrames) counts too: it is shown.
  quint64 ConvertedFrames() const { return converted_; }
  // How many of those were taken from another output rather than converted here.
  quint64 TakenFrames() const { return taken_; }

  // The size the whole picture is shown at (empty: not known); the player tells the back end the
  // largest of its outputs', so that a frame shown small is decoded with less work.
  virtual QSize ShownSize() const { return {}; }

  // While the output exists; for those who keep a pointer to it and must not outlive it.
  std::weak_ptr<const void> Alive() const { return alive_; }

 protected:
  // The frame has changed (a new one, or none after Clear): show it.
  virtual void FrameChanged() = 0;
  // The one way from the frame to pixels: the rectangle `part` of the frame's picture stretched to
  // `shown` into `target` at `at` (VideoConverter::Convert). False with no frame, or one the
  // converter cannot convert.
  bool ConvertFrame(QSize shown, const QRect& part, QImage& target, QPoint at);
  // The same picture, taken from one of the outputs handed the frame before this one (SetFrame's
  // `before`) that holds it; false when none does (the caller then converts). Only while the frame
  // is being handed over, in FrameChanged.
  bool TakeFromOthers(QSize shown, const QRect& part, QImage& target, QPoint at);
  // Copies the rectangle `part` of this output's picture of the frame shown at `shown` into `target`
  // at `at`, when it holds exactly those pixels (of Format_RGB32 or an ARGB32 target); false
  // otherwise. None by default.
  virtual bool LendPicture(QSize shown, const QRect& part, QImage& target, QPoint at) const;

 private:
  std::shared_ptr<const VideoFrame> frame_;
  // Made by the factory that the frames name, again when a frame names another one.
  std::unique_ptr<VideoConverter> converter_;
  VideoConverterFactory converterFrom_ = nullptr;
  quint64 converted_ = 0;
  quint64 taken_ = 0;
  // The outputs handed the frame before this one, while SetFrame lasts.
  std::span<VideoOutput* const> before_;
  bool frameConverted_ = false;
  std::shared_ptr<const void> alive_;
};

}  // namespace brisolet::platform
