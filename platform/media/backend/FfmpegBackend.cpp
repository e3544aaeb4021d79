// The player's media stack on FFmpeg's libraries (libavformat, libavcodec, libswscale), built as the
// module libbrisolet_media.so that TMediaPlayer loads at its first Open. Only this module links them.
//
// One decoding thread per open file fills a queue of kAhead frames and sleeps while it is full; the
// player's GUI thread takes the frames at their times and hands them to its outputs, each of which
// converts the part it shows with a converter of its own (FfmpegConverter.h). After the file's last
// frame the thread goes on with its first one, so the next playback's first frames are decoded
// before it starts.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "FfmpegConverter.h"
#include "VideoDecoder.h"
#include "platform/media/MediaPlayerBackend.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace brisolet::platform {
namespace {

using media::VideoDecoder;

static_assert(VideoDecoder::kMaxSide == kMediaLargestSide);

class FfmpegFrame : public FfmpegPicture {
 public:
  // Takes `frame` over.
  FfmpegFrame(AVFrame* frame, qint64 start, qint64 end, bool last, bool failed = false)
      : frame_(frame), start_(start), end_(end), last_(last), failed_(failed) {}
  ~FfmpegFrame() override { av_frame_free(&frame_); }
  FfmpegFrame(const FfmpegFrame&) = delete;
  FfmpegFrame& operator=(const FfmpegFrame&) = delete;

  // Another reference to the same picture, at other times.
  std::unique_ptr<FfmpegFrame> Again(qint64 start, qint64 end, bool last, bool failed = false) const {
    AVFrame* copy = av_frame_clone(frame_);
    if (!copy) return nullptr;
    return std::make_unique<FfmpegFrame>(copy, start, end, last, failed);
  }

  QSize Size() const override { return QSize(frame_->width, frame_->height); }
  // Read by the outputs' converters (FfmpegConverter.h) on the GUI thread.
  const AVFrame& Picture() const override { return *frame_; }
  qint64 StartTime() const override { return start_; }
  qint64 EndTime() const override { return end_; }
  bool IsLast() const override { return last_; }
  bool PassFailed() const override { return failed_; }

 private:
  AVFrame* frame_;
  qint64 start_, end_;
  bool last_;
  bool failed_;
};

class FfmpegBackend : public TMediaBackend {
 public:
  explicit FfmpegBackend(const TMediaEvents& events) : events_(events) {}
  ~FfmpegBackend() override { Close(); }
  FfmpegBackend(const FfmpegBackend&) = delete;
  FfmpegBackend& operator=(const FfmpegBackend&) = delete;

  TMediaVerdict Open(const std::string& path, int timeoutMs) override {
    Close();
    const auto deadline = VideoDecoder::Clock::now() + std::chrono::milliseconds(timeoutMs);
    decoder_ = std::make_unique<VideoDecoder>();
    const VideoDecoder::OpenResult opened = decoder_->OpenFile(path, deadline);
    TMediaVerdict verdict;
    verdict.detail = QString::fromStdString(opened.detail);
    verdict.size = QSize(opened.width, opened.height);
    switch (opened.error) {
      case VideoDecoder::Error::None:
        verdict.kind = TMediaVerdict::Loaded;
        break;
      case VideoDecoder::Error::NotAVideo:
        verdict.kind = TMediaVerdict::NotAVideo;
        break;
      case VideoDecoder::Error::NoVideoStream:
        verdict.kind = TMediaVerdict::NoVideo;
        break;
      case VideoDecoder::Error::NoDecoder:
        verdict.kind = TMediaVerdict::NoDecoder;
        break;
      case VideoDecoder::Error::TooLarge:
        verdict.kind = TMediaVerdict::TooLarge;
        break;
      case VideoDecoder::Error::TimedOut:
        verdict.kind = TMediaVerdict::TimedOut;
        break;
    }
    if (verdict.kind != TMediaVerdict::Loaded) {
      decoder_.reset();
      return verdict;
    }
    stop_ = false;
    ended_ = false;
    worker_ = std::thread([this] { Decode(); });
    // The first frame, so that a file of which nothing decodes fails here.
    std::unique_lock lock(mutex_);
    const bool decided = changed_.wait_until(lock, deadline, [this] { return !queue_.empty() || ended_; });
    const bool none = queue_.empty();
    lock.unlock();
    if (!none) return verdict;
    Close();
    verdict.kind = decided ? TMediaVerdict::NoPicture : TMediaVerdict::TimedOut;
    return verdict;
  }

  void Close() override {
    if (worker_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stop_ = true;
      }
      decoder_->Interrupt();
      changed_.notify_all();
      worker_.join();
    }
    decoder_.reset();
    std::lock_guard lock(mutex_);
    queue_.clear();
  }

  const TVideoFrame* Front() override {
    std::lock_guard lock(mutex_);
    return queue_.empty() ? nullptr : queue_.front().get();
  }

  std::unique_ptr<TVideoFrame> Take() override {
    std::unique_ptr<TVideoFrame> frame;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return nullptr;
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    changed_.notify_all();
    return frame;
  }

 private:
  // Frames decoded ahead of the one shown: enough to ride out a slow frame, few enough to hold no
  // more than a few pictures.
  static constexpr std::size_t kAhead = 3;

  void Decode() {
    // The file's first frame, again: the whole pass when the file cannot be read from its start
    // again, so that a playback still lasts a frame's time.
    std::unique_ptr<FfmpegFrame> first;
    int framesInPass = 0;
    for (;;) {
      bool failed = false;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || queue_.size() < kAhead; });
        if (stop_) return;
      }
      std::unique_ptr<FfmpegFrame> next;
      VideoDecoder::Frame frame;
      if (decoder_->Next(frame)) {
        next = std::make_unique<FfmpegFrame>(frame.frame, frame.startUs, frame.endUs, frame.last);
        if (!first) first = next->Again(frame.startUs, frame.endUs, frame.last);
        ++framesInPass;
      } else if (framesInPass == 0 && !first) {
        // Not one frame in the whole file.
        break;
      } else {
        // A pass of which not one frame could be read: the file was cut short or replaced since
        // it opened. The kept first frame ends that playback as a failed one; the file is then
        // tried again by its name (a file moved over the name is another file).
        failed = framesInPass == 0;
        if (failed)
          next = first->Again(0, decoder_->FrameIntervalUs(), true, true);
        else
          decoder_->Rewind();
        framesInPass = 0;
      }
      if (!next) continue;
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        queue_.push_back(std::move(next));
      }
      changed_.notify_all();
      if (events_.frameQueued) events_.frameQueued();
      if (failed && !OpenAgainWhenItOpens()) return;
    }
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    changed_.notify_all();
  }

  // After a failed pass: the file opened again by its name once it opens, tried after a second,
  // then after twice as long each time, up to half a minute, so that one failure is reported and
  // the player's next try finds the file as soon as it is whole again. False once closing.
  bool OpenAgainWhenItOpens() {
    for (auto wait = std::chrono::seconds(1);; wait = std::min(2 * wait, std::chrono::seconds(30))) {
      {
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, wait, [this] { return stop_; })) return false;
      }
      if (decoder_->Rewind(true)) return true;
    }
  }

  TMediaEvents events_;
  std::unique_ptr<VideoDecoder> decoder_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<TVideoFrame>> queue_;
  bool stop_ = false;
  bool ended_ = false;
};

}  // namespace
}  // namespace brisolet::platform

extern "C" brisolet::platform::TMediaBackend* BRISOLET_MEDIA_BACKEND_FACTORY(
    const brisolet::platform::TMediaEvents& events) {
  // A damaged file is the player's to report, in its own words: FFmpeg's notes about it would only
  // reach the saver's standard error.
  av_log_set_level(AV_LOG_FATAL);
  return new brisolet::platform::FfmpegBackend(events);
}
