// The player's media stack on FFmpeg's libraries (libavformat, libavcodec, libswscale), built as the
// module libbrisolet_media.so that TMediaPlayer loads at its first Open. Only this module links them.
//
// One thread per open file opens it (the demuxer's probe and the first frame, off the GUI thread),
// then fills a queue of a few frames (fewer of large ones) and sleeps while it is full; the player's GUI
// thread takes the frames at their times and hands them to its outputs, each of which converts the part it
// shows with a converter of its own (FfmpegConverter.h). After the file's last frame the thread goes on with
// its first one, a new pass, so the next playback's first frames are decoded before it starts. A pass that
// finds no frame is reported and the thread waits for the player's Reopen: the back end keeps no time of its
// own.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "FfmpegConverter.h"
#include "VideoDecoder.h"
#include "platform/media/MediaSource.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace brisolet::platform {
namespace {

using media::VideoDecoder;

class FfmpegFrame : public FfmpegPicture {
 public:
  // Takes `frame` over.
  FfmpegFrame(AVFrame* frame, qint64 start, qint64 end, bool last, int pass)
      : frame_(frame), start_(start), end_(end), last_(last), pass_(pass) {}
  ~FfmpegFrame() override { av_frame_free(&frame_); }
  FfmpegFrame(const FfmpegFrame&) = delete;
  FfmpegFrame& operator=(const FfmpegFrame&) = delete;

  QSize Size() const override { return QSize(frame_->width, frame_->height); }
  // Read by the outputs' converters (FfmpegConverter.h) on the GUI thread.
  const AVFrame& Picture() const override { return *frame_; }
  qint64 StartTime() const override { return start_; }
  qint64 EndTime() const override { return end_; }
  bool IsLast() const override { return last_; }
  int Pass() const override { return pass_; }

 private:
  AVFrame* frame_;
  qint64 start_, end_;
  bool last_;
  int pass_;
};

// A failed pass: no picture, only its place in the queue (VideoFrame::PassFailed).
class FailedPass : public VideoFrame {
 public:
  FailedPass(qint64 end, int pass) : end_(end), pass_(pass) {}
  QSize Size() const override { return {}; }
  // Never shown: the player ends the playback on it.
  VideoConverterFactory ConverterFactory() const override { return nullptr; }
  qint64 StartTime() const override { return 0; }
  qint64 EndTime() const override { return end_; }
  bool IsLast() const override { return true; }
  int Pass() const override { return pass_; }
  bool PassFailed() const override { return true; }

 private:
  qint64 end_;
  int pass_;
};

class FfmpegSource : public MediaSource {
 public:
  explicit FfmpegSource(const MediaSourceEvents& events) : events_(events) {}
  ~FfmpegSource() override { Close(); }
  FfmpegSource(const FfmpegSource&) = delete;
  FfmpegSource& operator=(const FfmpegSource&) = delete;

  void Open(const std::string& path, int timeoutMs) override { OpenFrom(path, timeoutMs, 0); }

  void OpenFrom(const std::string& path, int timeoutMs, double fraction) override {
    Close();
    session_ = std::make_shared<Session>();
    session_->events = events_;
    const auto deadline = VideoDecoder::Clock::now() + std::chrono::milliseconds(timeoutMs);
    worker_ = std::thread(
        [session = session_, path, deadline, fraction] { Run(*session, path, deadline, fraction); });
  }

  void Reopen() override {
    if (!session_) return;
    {
      std::lock_guard lock(session_->mutex);
      session_->reopen = true;
    }
    session_->changed.notify_all();
  }

  void Close() override {
    if (!session_) return;
    bool opening;
    {
      std::lock_guard lock(session_->mutex);
      session_->stop = true;
      opening = session_->opening;
    }
    session_->decoder.Interrupt();
    session_->changed.notify_all();
    // A decoding thread stops within one packet. One still opening may be caught in a read that
    // does not come back (a network share that stopped answering): it is left to end by itself,
    // keeping what it needs, and tells nothing more.
    if (opening)
      worker_.detach();
    else
      worker_.join();
    session_.reset();
  }

  const VideoFrame* Front() override {
    if (!session_) return nullptr;
    std::lock_guard lock(session_->mutex);
    return session_->queue.empty() ? nullptr : session_->queue.front().get();
  }

  std::unique_ptr<VideoFrame> Take() override {
    if (!session_) return nullptr;
    std::unique_ptr<VideoFrame> frame;
    {
      std::lock_guard lock(session_->mutex);
      if (session_->queue.empty()) return nullptr;
      frame = std::move(session_->queue.front());
      session_->queue.pop_front();
    }
    session_->changed.notify_all();
    return frame;
  }

 private:
  // One open file: what its thread and the GUI thread share. The thread holds it too, so that an
  // opening left behind by Close still has what it reads into.
  struct Session {
    VideoDecoder decoder;
    MediaSourceEvents events;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<VideoFrame>> queue;
    bool stop = false;
    // The file is being opened (its first frame not yet queued).
    bool opening = true;
    // The player asks for the file again by its name, after a failed pass.
    bool reopen = false;
    // Frames decoded ahead of the one shown: as many as the frames' size leaves room for in the
    // budget of a video's frames (VideoDecoder::kMostAhead for frames of a screen's size).
    std::size_t ahead = VideoDecoder::kMostAhead;
  };

  static MediaVerdict VerdictOf(const VideoDecoder::OpenResult& opened) {
    MediaVerdict verdict;
    verdict.detail = QString::fromStdString(opened.detail);
    verdict.size = QSize(opened.width, opened.height);
    switch (opened.error) {
      case VideoDecoder::Error::None:
        verdict.kind = MediaVerdict::Loaded;
        break;
      case VideoDecoder::Error::NotAVideo:
        verdict.kind = MediaVerdict::NotAVideo;
        break;
      case VideoDecoder::Error::NoVideoStream:
        verdict.kind = MediaVerdict::NoVideo;
        break;
      case VideoDecoder::Error::NoDecoder:
        verdict.kind = MediaVerdict::NoDecoder;
        break;
      case VideoDecoder::Error::Refused:
        verdict.kind = MediaVerdict::Refused;
        break;
      case VideoDecoder::Error::TooLarge:
        verdict.kind = MediaVerdict::TooLarge;
        break;
      case VideoDecoder::Error::TooCostly:
        verdict.kind = MediaVerdict::TooCostly;
        break;
      case VideoDecoder::Error::TimedOut:
        verdict.kind = MediaVerdict::TimedOut;
        break;
    }
    return verdict;
  }

  // Queues `frame` and tells the player, unless the session is closed. False once it is.
  static bool Queue(Session& s, std::unique_ptr<VideoFrame> frame) {
    {
      std::lock_guard lock(s.mutex);
      if (s.stop) return false;
      s.queue.push_back(std::move(frame));
      // Told under the lock, so that nothing is told once Close has returned.
      if (s.events.frameQueued) s.events.frameQueued();
    }
    s.changed.notify_all();
    return true;
  }

  // The session's thread: the file opened and its first frame decoded (both bounded by the
  // deadline; the first pass from `fraction` of the file), then the frames decoded ahead, pass
  // after pass.
  static void Run(Session& s, const std::string& path, VideoDecoder::Clock::time_point deadline,
                  double fraction) {
    const VideoDecoder::OpenResult opened = s.decoder.OpenFile(path, deadline);
    MediaVerdict verdict = VerdictOf(opened);
    s.ahead = std::size_t(std::max(1, opened.ahead));
    VideoDecoder::Frame frame;
    bool first = false;
    if (verdict.kind == MediaVerdict::Loaded) {
      s.decoder.SetDeadline(deadline);
      // A random start: the first pass from midway (its first frame still within the deadline).
      if (fraction > 0) s.decoder.StartAt(fraction);
      first = s.decoder.Next(frame);
      s.decoder.SetDeadline(VideoDecoder::Clock::time_point::max());
      // A file of which nothing decodes fails here.
      if (!first)
        verdict.kind =
            VideoDecoder::Clock::now() > deadline ? MediaVerdict::TimedOut : MediaVerdict::NoPicture;
    }
    {
      std::lock_guard lock(s.mutex);
      s.opening = false;
      if (s.stop) {
        if (first) av_frame_free(&frame.frame);
        return;
      }
      if (first)
        s.queue.push_back(
            std::make_unique<FfmpegFrame>(frame.frame, frame.startUs, frame.endUs, frame.last, 0));
      if (s.events.opened) s.events.opened(verdict);
      if (first && s.events.frameQueued) s.events.frameQueued();
    }
    if (!first) return;
    Decode(s);
  }

  static void Decode(Session& s) {
    int pass = 0;
    int framesInPass = 1;
    bool waiting = false;
    for (;;) {
      bool reopen = false;
      {
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&] { return s.stop || s.reopen || (!waiting && s.queue.size() < s.ahead); });
        if (s.stop) return;
        reopen = std::exchange(s.reopen, false);
      }
      if (reopen) {
        // The player's try after a failed pass: the name may hold a whole file again.
        waiting = false;
        s.decoder.Rewind(true);
        ++pass;
        framesInPass = 0;
        continue;
      }
      if (waiting) continue;
      VideoDecoder::Frame frame;
      if (s.decoder.Next(frame)) {
        ++framesInPass;
        if (!Queue(s,
                   std::make_unique<FfmpegFrame>(frame.frame, frame.startUs, frame.endUs, frame.last, pass)))
          return;
      } else if (framesInPass == 0) {
        // A pass of which not one frame could be read: the file was cut short or replaced since
        // it opened. Reported, and nothing more is read until the player tries again.
        waiting = true;
        if (!Queue(s, std::make_unique<FailedPass>(s.decoder.FrameIntervalUs(), pass))) return;
      } else {
        s.decoder.Rewind();
        ++pass;
        framesInPass = 0;
      }
    }
  }

  MediaSourceEvents events_;
  std::shared_ptr<Session> session_;
  std::thread worker_;
};

}  // namespace
}  // namespace brisolet::platform

extern "C" brisolet::platform::MediaSource* BRISOLET_MEDIA_BACKEND_FACTORY(
    const brisolet::platform::MediaSourceEvents& events) {
  // A damaged file is the player's to report, in its own words: FFmpeg's notes about it would only
  // reach the saver's standard error.
  av_log_set_level(AV_LOG_FATAL);
  return new brisolet::platform::FfmpegSource(events);
}
