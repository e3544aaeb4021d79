#include "tests/support/FakeMediaSource.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace brisolet::test {

namespace {

platform::VideoConverter* MakeFakeConverter();

class FakeFrame : public platform::VideoFrame {
 public:
  FakeFrame(QSize size, QColor colour, qint64 start, qint64 end, bool last, int pass, bool failed = false)
      : size_(size), colour_(colour), start_(start), end_(end), last_(last), pass_(pass), failed_(failed) {}
  QSize Size() const override { return size_; }
  platform::VideoConverterFactory ConverterFactory() const override { return &MakeFakeConverter; }
  QColor Colour() const { return colour_; }
  qint64 StartTime() const override { return start_; }
  qint64 EndTime() const override { return end_; }
  bool IsLast() const override { return last_; }
  int Pass() const override { return pass_; }
  bool PassFailed() const override { return failed_; }

 private:
  QSize size_;
  QColor colour_;
  qint64 start_, end_;
  bool last_;
  int pass_;
  bool failed_;
};

// A solid colour is the same at every size: each pixel of the part is the frame's colour.
class FakeConverter : public platform::VideoConverter {
 public:
  bool Convert(const platform::VideoFrame& frame, QSize, const QRect& part, QImage& target,
               QPoint at) override {
    const auto* fake = dynamic_cast<const FakeFrame*>(&frame);
    if (!fake || target.depth() != 32 || !target.rect().contains(QRect(at, part.size()))) return false;
    const quint32 pixel = 0xff000000u | (fake->Colour().rgb() & 0xffffffu);
    for (int y = 0; y < part.height(); ++y) {
      auto* line = reinterpret_cast<quint32*>(target.scanLine(at.y() + y)) + at.x();
      std::fill(line, line + part.width(), pixel);
    }
    return true;
  }
};

platform::VideoConverter* MakeFakeConverter() { return new FakeConverter; }

}  // namespace

class FakeBackend : public platform::MediaSource {
 public:
  FakeBackend(std::shared_ptr<FakeMedia> media, platform::MediaSourceEvents events)
      : media_(std::move(media)), events_(std::move(events)) {
    ++media_->backends;
  }
  ~FakeBackend() override {
    Close();
    --media_->backends;
  }
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  void Open(const std::string& path, int timeoutMs) override { OpenFrom(path, timeoutMs, 0); }
  void OpenFrom(const std::string& path, int, double fraction) override {
    Close();
    media_->opened.push_back(path);
    media_->startFractions.push_back(fraction);
    file_ = path.substr(path.find_last_of("/\\") + 1);
    // Every frame is a key frame: the one at or before the fraction of the file.
    const int count = int(Video().colours.size());
    start_ = count > 0 ? std::clamp(int(std::floor(fraction * count)), 0, count - 1) : 0;
    open_ = true;
    media_->open_ = this;
    held_ = media_->holdOpen;
    if (media_->onOpen) media_->onOpen();
    if (!held_) Decide();
  }
  // The verdict of Open: told to the player, and with Loaded the first frame is there.
  void Decide() {
    held_ = false;
    const auto own = media_->verdicts.find(file_);
    platform::MediaVerdict verdict = own != media_->verdicts.end() ? own->second : media_->verdict;
    if (verdict.kind != platform::MediaVerdict::Loaded) {
      open_ = false;
      if (media_->open_ == this) media_->open_ = nullptr;
      if (events_.opened) events_.opened(verdict);
      return;
    }
    verdict.size = Video().size;
    next_ = start_;
    pass_ = 0;
    waiting_ = false;
    Queue();
    if (events_.opened) events_.opened(verdict);
    TopUp();
  }
  bool Held() const { return held_; }
  void Reopen() override {
    if (!open_ || !waiting_) return;
    ++media_->reopens;
    waiting_ = false;
    next_ = 0;
    ++pass_;
    if (!media_->automatic || !Queue()) return;
    TopUp();
  }
  void Close() override {
    if (!open_) return;
    open_ = false;
    if (media_->open_ == this) media_->open_ = nullptr;
    held_ = false;
    ++media_->closes;
    queue_.clear();
  }
  const platform::VideoFrame* Front() override {
    return queue_.empty() ? nullptr : queue_.front().frame.get();
  }
  std::unique_ptr<platform::VideoFrame> Take() override {
    if (queue_.empty()) return nullptr;
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    media_->taken.push_back({entry.index, media_->clock ? media_->clock->NowUs() : 0, file_});
    TopUp();
    return std::move(entry.frame);
  }

  // The next frame of the file into the queue, told to the player. False when nothing more comes
  // until the player's Reopen (a failed pass has been queued).
  bool Queue() {
    const FakeVideo& video = Video();
    const int count = int(video.colours.size());
    if (count == 0 || waiting_ || held_) return false;
    if (media_->cut) {
      // A pass with no frame: reported, then nothing until the player tries again.
      queue_.push_back({-1, std::make_unique<FakeFrame>(video.size, video.colours[0], 0, video.frameUs, true,
                                                        pass_, true)});
      waiting_ = true;
      if (events_.frameQueued) events_.frameQueued();
      return false;
    }
    const int index = next_;
    const int pass = pass_;
    next_ = (next_ + 1) % count;
    // The first pass of a random start counts its times from the frame it starts at.
    const qint64 start = (index - (pass == 0 ? start_ : 0)) * video.frameUs;
    if (next_ == 0) ++pass_;
    queue_.push_back({index, std::make_unique<FakeFrame>(video.size, video.colours[std::size_t(index)], start,
                                                         start + video.frameUs, index == count - 1, pass)});
    if (events_.frameQueued) events_.frameQueued();
    return true;
  }
  std::size_t Queued() const { return queue_.size(); }

 private:
  void TopUp() {
    if (!media_->automatic) return;
    while (queue_.size() < FakeMedia::kAhead && Queue()) {
    }
  }

  struct Entry {
    int index;
    std::unique_ptr<platform::VideoFrame> frame;
  };
  std::shared_ptr<FakeMedia> media_;
  platform::MediaSourceEvents events_;
  // The file's video, as the test has it now (a test may change it while it plays).
  const FakeVideo& Video() const {
    const auto own = media_->videos.find(file_);
    return own != media_->videos.end() ? own->second : media_->video;
  }
  // The file opened: its name without the folder, and the frame its first pass starts at.
  bool open_ = false;
  std::string file_;
  int start_ = 0;
  std::deque<Entry> queue_;
  int next_ = 0;
  int pass_ = 0;
  // A failed pass is queued: nothing more until Reopen.
  bool waiting_ = false;
  // Open waits for ReleaseOpen.
  bool held_ = false;
};

platform::MediaSourceMaker FakeMedia::Maker(std::shared_ptr<FakeMedia> media) {
  return [media](const platform::MediaSourceEvents& events) -> std::unique_ptr<platform::MediaSource> {
    return std::make_unique<FakeBackend>(media, events);
  };
}

bool FakeMedia::Deliver(int count) {
  if (!open_ || open_->Held()) return false;
  for (int i = 0; i < count; ++i) open_->Queue();
  return true;
}

bool FakeMedia::ReleaseOpen() {
  if (!open_ || !open_->Held()) return false;
  open_->Decide();
  return true;
}

bool FakeMedia::OpenHeld() const { return open_ && open_->Held(); }

std::size_t FakeMedia::Queued() const { return open_ ? open_->Queued() : 0; }

platform::MediaSourceEvents BackendVerdicts::Events() {
  platform::MediaSourceEvents events;
  events.opened = [this](const platform::MediaVerdict& verdict) {
    {
      std::lock_guard lock(mutex_);
      verdict_ = verdict;
    }
    told_.notify_all();
  };
  return events;
}

platform::MediaVerdict BackendVerdicts::Open(platform::MediaSource& backend, const std::string& path,
                                             int timeoutMs) {
  {
    std::lock_guard lock(mutex_);
    verdict_.reset();
  }
  backend.Open(path, timeoutMs);
  std::unique_lock lock(mutex_);
  if (!told_.wait_for(lock, std::chrono::seconds(60), [this] { return verdict_.has_value(); }))
    return {platform::MediaVerdict::NotAVideo, QStringLiteral("the back end told no verdict"), {}};
  return *verdict_;
}

void FakeMediaClock::Advance(qint64 us) {
  const qint64 until = now_ + us;
  while (wake_ && wakeAt_ <= until) {
    now_ = std::max(now_, wakeAt_);
    const std::function<void()> wake = std::move(wake_);
    wake_ = nullptr;
    wake();
  }
  now_ = until;
}

}  // namespace brisolet::test
