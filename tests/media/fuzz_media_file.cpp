// libFuzzer: bytes read as a video file from memory through the player's demuxing and decoding
// (VideoDecoder, on an in-memory reader of its own) and each frame converted (FrameConverter), over
// the end of the file into a second pass, as the player plays a loop. Nothing may crash, hang or
// grow without bound.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/media/backend/FrameConverter.h"
#include "platform/media/backend/VideoDecoder.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace {

using brisolet::media::Canvas;
using brisolet::media::FrameConverter;
using brisolet::media::VideoDecoder;

// Enough frames for a short loop; a file of more is not read to its end.
constexpr int kFramesPerPass = 48;

void Show(FrameConverter& converter, const AVFrame& frame, std::vector<uint32_t>& pixels) {
  // A stretched canvas, and one of the frame's own size where that stays small.
  Canvas stretched{nullptr, 37, 23, 37 * 4};
  pixels.assign(std::size_t(37) * 23, 0);
  stretched.pixels = pixels.data();
  converter.Convert(frame, stretched);
  if (int64_t(frame.width) * frame.height > 512 * 512) return;
  pixels.assign(std::size_t(frame.width) * std::size_t(frame.height), 0);
  converter.Convert(frame, Canvas{pixels.data(), frame.width, frame.height, std::ptrdiff_t(frame.width) * 4});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
  VideoDecoder decoder;
  const auto deadline = VideoDecoder::Clock::now() + std::chrono::seconds(2);
  if (decoder.OpenMemory(data, size, deadline).error != VideoDecoder::Error::None) return 0;
  FrameConverter converter;
  std::vector<uint32_t> pixels;
  for (int pass = 0; pass < 2; ++pass) {
    int64_t lastStart = -1;
    VideoDecoder::Frame frame;
    for (int i = 0; i < kFramesPerPass && decoder.Next(frame); ++i) {
      // Times only ever go forward within a pass.
      if (frame.startUs <= lastStart || frame.endUs <= frame.startUs) __builtin_trap();
      lastStart = frame.startUs;
      Show(converter, *frame.frame, pixels);
      av_frame_free(&frame.frame);
    }
    if (!decoder.Rewind()) break;
  }
  return 0;
}
