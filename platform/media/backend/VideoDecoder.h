#pragma once
// VideoDecoder: one video file read by libavformat and its first video stream decoded by libavcodec,
// frame by frame in presentation order, each with its time in the file. Plain C++ on FFmpeg's
// libraries, no Qt, so that the fuzz target builds it as it is (tests/media/fuzz_media_file.cpp).
//
// - Only the video stream is read; the demuxer drops every other stream's packets (no sound is
//   decoded).
// - Times are microseconds from the first frame of the pass (the first frame starts at 0). They come
//   from the stream; a frame without a time, or with one that does not follow the frame before, is
//   put one frame interval (the stream's frame rate, else 25 a second) after that one.
// - Each frame comes with its end: the next frame's start, and for the last frame of the file its
//   start plus its own duration (else one interval). So the decoder holds one frame back until the
//   next one is decoded or the file has ended.
// - Frames larger than kMediaLargestSide (MediaLimits.h) in either direction are refused: Open
//   reports such a stream as too large, and later frames that claim more are dropped, as are frames
//   of no size.
// - The frames held at once fit kMediaFrameBudgetBytes (MediaLimits.h): the ones decoded ahead
//   (kMostAhead, fewer for large frames), the one held back, the one shown and the pass's first.
//   A codec that can decode at a half, a quarter or an eighth of the size (Motion JPEG) does so
//   when its frames would not fit otherwise; a stream whose frames do not fit even then is
//   refused at Open, and a later frame larger than its share is dropped.
// - Only the containers of kAllowedFormats are opened, from the one file named (or the bytes
//   given): a playlist, a list of other files, a sequence of pictures or a stream read from the
//   network is refused at Open, and no demuxer may open a second file.
// - Open is bounded in time: reads give up once its deadline has passed, in libavformat's own steps
//   too (its interrupt callback). Interrupt (from any thread) makes every read from then on fail,
//   so that a decoding thread stops within one packet.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "../MediaLimits.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;

namespace brisolet::media {

class VideoDecoder {
 public:
  enum class Error { None, NotAVideo, NoVideoStream, NoDecoder, Refused, TooLarge, TooCostly, TimedOut };
  struct OpenResult {
    Error error = Error::None;
    // NotAVideo: libavformat's reason, or the container's name when it is not one of ours;
    // NoDecoder: the codec's name ("HEVC", or the file's four letter code when libavcodec does not
    // know it at all); Refused: the codec's name (its decoder is here, and refused the stream's
    // parameters).
    std::string detail;
    // As the file claims them (TooLarge, TooCostly and a video that opens).
    int width = 0;
    int height = 0;
    // A video that opens: how many frames may be decoded ahead (1 to kMostAhead), what one decoded
    // frame may take at most, and how many times smaller than the file's each side is decoded.
    int ahead = 0;
    int64_t frameBytes = 0;
    int reduction = 1;
  };

  // Frames decoded ahead of the one shown when they are small enough: enough to ride out a slow
  // frame.
  static constexpr int kMostAhead = 3;
  // Frames held besides those decoded ahead: the one held back, the one shown, the pass's first.
  static constexpr int kHeldBesidesAhead = 3;
  // The containers opened, as libavformat names its demuxers.
  static constexpr char kAllowedFormats[] = "avi,mov,matroska,asf,ogg,mpeg,mpegts";

  struct Frame {
    AVFrame* frame = nullptr;  // the caller's reference (av_frame_free)
    int64_t startUs = 0;
    int64_t endUs = 0;
    bool last = false;  // the pass's last frame: the file ends with it
  };

  using Clock = std::chrono::steady_clock;

  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // A file by its UTF-8 name.
  OpenResult OpenFile(const std::string& path, Clock::time_point deadline);
  // Bytes in memory, read through a reader of its own (the fuzz target). They must outlive the
  // decoder.
  OpenResult OpenMemory(const uint8_t* data, std::size_t size, Clock::time_point deadline);

  // The next frame of the pass; false when the pass is over (the file has ended or cannot be read
  // further) and no frame is left. The first call after Open needs no Rewind.
  bool Next(Frame& out);
  // Back to the file's first frame for the next pass (a seek, else the file opened again; with
  // `byName`, opened again by its name at once, for a file that may have been replaced). False when
  // neither works: the next pass then has no frame.
  bool Rewind(bool byName = false);
  // Instead of the first frame, the pass goes on from the key frame at or before `fraction` (0..1)
  // of the stream's duration, its times counting from there (a random start). False, and the pass
  // at the file's first frame, when the duration is not known or the file cannot seek.
  bool StartAt(double fraction);
  // From any thread: every read from now on fails.
  void Interrupt() { interrupted_.store(true); }
  // Reads give up once `deadline` has passed (max(): never); on the thread that reads. Open sets its
  // own and lifts it when it
  // returns; the back end bounds the first frame's decoding by the same deadline.
  void SetDeadline(Clock::time_point deadline) { deadline_ = deadline; }

  int64_t FrameIntervalUs() const { return intervalUs_; }

  // No screen shows more frames a second than this, and no more are decoded. Of a file with more
  // (1000 a second, or a header claiming 10^9), a frame of an intra-only codec (Motion JPEG,
  // uncompressed: no picture depends on another) is not decoded when it starts less than
  // kShortestFrameUs after the last one decoded; the frame before stands for it, and the file
  // keeps its speed. A stream whose pictures depend on each other (H.264) cannot leave one out:
  // its frames are put kShortestFrameUs apart, so such a file plays slower than it claims.
  static constexpr int64_t kShortestFrameUs = 1000000 / 120;

 private:
  struct Memory {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    int64_t position = 0;
  };

  OpenResult OpenInput(Clock::time_point deadline);
  void CloseInput();
  // The next frame from the decoder in the stream's order, not yet timed; null at the pass's end.
  AVFrame* Decode();
  int64_t TimeOf(const AVFrame* frame);
  // The packet starts too soon after the last one decoded to be decoded (kShortestFrameUs).
  bool TooSoon(const AVPacket& packet);
  static int Interrupted(void* self);
  static int ReadMemory(void* opaque, uint8_t* buffer, int size);
  static int64_t SeekMemory(void* opaque, int64_t offset, int whence);

  std::string path_;
  Memory memory_;
  bool inMemory_ = false;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;  // ours (memory) or opened by avio_open2 (a file)
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  bool draining_ = false;
  std::atomic<bool> interrupted_{false};
  // Reads give up after this (during Open, and SetDeadline); max() while playing.
  Clock::time_point deadline_ = Clock::time_point::max();
  int64_t intervalUs_ = 40000;
  // The pass's first frame's own time, in the stream's units; the last frame's start, in µs.
  int64_t firstPts_ = 0;
  bool havePts_ = false;
  int64_t lastStartUs_ = -1;
  // How much later than their own times this pass's frames come (kShortestFrameUs), in µs.
  int64_t delayUs_ = 0;
  // Packets may be left undecoded (kShortestFrameUs): the codec is intra-only. The time of the last
  // packet sent to the decoder, in µs (AV_NOPTS_VALUE: none yet this pass).
  bool intraOnly_ = false;
  int64_t lastSentUs_ = 0;
  // What one decoded frame may take at most: a larger one is dropped.
  int64_t frameBytes_ = 0;
  // The frame held back until the next one tells its end.
  AVFrame* held_ = nullptr;
  int64_t heldStartUs_ = 0;
  int64_t heldDurationUs_ = 0;
};

}  // namespace brisolet::media
