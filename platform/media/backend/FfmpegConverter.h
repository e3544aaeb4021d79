#pragma once
// The module's frames as its converter reads them, and that converter: one for each output, made
// by the factory every frame of the module names (VideoFrame::ConverterFactory), writing the part
// of a frame that its output shows through a FrameConverter of its own.
#include "platform/media/MediaSource.h"

struct AVFrame;

namespace brisolet::platform {

// A frame of the module: a picture libavcodec decoded.
class FfmpegPicture : public VideoFrame {
 public:
  virtual const AVFrame& Picture() const = 0;
  VideoConverterFactory ConverterFactory() const final;
};

}  // namespace brisolet::platform
