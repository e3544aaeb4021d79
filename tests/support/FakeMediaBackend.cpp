/*
 * Stands in for a media back end with a video made of solid colours. The maker hands out back ends
 * that share one FakeMedia, which holds the script (verdict, colours, switches) and the record of
 * what the player did. A successful Open registers the back end there and queues frames; Take
 * hands them over, notes them and refills the queue. Through that registration the test can push
 * frames itself or count the waiting ones. The clock runs its wake-up only while the test advances
 * it.
 */
#include "tests/support/FakeMediaBackend.h"

#include <QImage>
#include <algorithm>

namespace brisolet::test {

namespace {

// Declared ahead because FakeFrame hands out this function, while the converter behind it needs
// FakeFrame complete for its cast.
platform::VideoConverter* MakeFakeConverter();

class FakeFrame : public platform::TVideoFrame {
 public:
  FakeFrame(QSize size, QColor colour, qint64 start, qint64 end, bool last, bool failed = false)
      : size_(size), colour_(colour), start_(start), end_(end), last_(last), failed_(failed) {}
  QSize Size() const override { return size_; }
  platform::VideoConverterFactory ConverterFactory() const override { return &MakeFakeConverter; }
  QColor Colour() const { return colour_; }
  qint64 StartTime() const override { return start_; }
  qint64 EndTime() const override { return end_; }
  bool IsLast() const override { return last_; }
  bool PassFailed() const override { return failed_; }

 private:
  QSize size_;
  QColor colour_;
  qint64 start_, end_;
  bool last_;
  bool failed_;
};

// A solid colour is the same at every size: each pixel of the part is the frame's colour.
class FakeConverter : public platform::VideoConverter {
 public:
  bool Convert(const platform::TVideoFrame& frame, QSize, const QRect& part, QImage& target,
               QPoint at) override {
    const auto* fake = dynamic_cast<const FakeFrame*>(&frame);
    // The row pointer below steps in 32-bit pixels and fill checks no bounds, so other depths and
    // parts reaching outside the target are refused before anything is written.
    if (!fake || target.depth() != 32 || !target.rect().contains(QRect(at, part.size()))) return false;
    const quint32 pixel = 0xff000000u | (fake->Colour().rgb() & 0xffffffu);
    for (int y = 0; y < part.height(); ++y) {
      // Only the part's size counts, not its position: a 10x2 part put at (5, 3) fills x 5 to 14
      // in rows 3 and 4.
      auto* line = reinterpret_cast<quint32*>(target.scanLine(at.y() + y)) + at.x();
      std::fill(line, line + part.width(), pixel);
    }
    return true;
  }
};

platform::VideoConverter* MakeFakeConverter() { return new FakeConverter; }

}  // namespace

class FakeBackend : public platform::TMediaBackend {
 public:
  FakeBackend(std::shared_ptr<FakeMedia> media, platform::TMediaEvents events)
      : media_(std::move(media)), events_(std::move(events)) {}
  // Closing also clears the shared open_ pointer, which would otherwise dangle and be used by
  // Deliver.
  ~FakeBackend() override { Close(); }
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  platform::TMediaVerdict Open(const std::string& path, int) override {
    Close();
    // Noted before the verdict is looked at, so refused files are listed too.
    media_->opened.push_back(path);
    platform::TMediaVerdict verdict = media_->verdict;
    if (verdict.kind != platform::TMediaVerdict::Loaded) return verdict;
    verdict.size = media_->video.size;
    media_->open_ = this;
    next_ = 0;
    // The first frame is there when Open returns, as with the real back end.
    Queue();
    TopUp();
    return verdict;
  }
  void Close() override {
    // A second Close, or one after a refused Open, stops here and isn't counted in closes.
    if (media_->open_ != this) return;
    media_->open_ = nullptr;
    ++media_->closes;
    queue_.clear();
  }
  const platform::TVideoFrame* Front() override {
    return queue_.empty() ? nullptr : queue_.front().frame.get();
  }
  std::unique_ptr<platform::TVideoFrame> Take() override {
    if (queue_.empty()) return nullptr;
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    // A failed pass is noted with index -1, and without a clock the time is 0.
    media_->taken.push_back({entry.index, media_->clock ? media_->clock->NowUs() : 0});
    TopUp();
    return std::move(entry.frame);
  }

  // The next frame of the file into the queue, told to the player.
  void Queue() {
    const FakeVideo& video = media_->video;
    const int count = int(video.colours.size());
    if (count == 0) return;
    if (media_->cut) {
      // A pass with no frame: the first frame again, ending the playback as a failed one.
      next_ = 0;
      queue_.push_back(
          {-1, std::make_unique<FakeFrame>(video.size, video.colours[0], 0, video.frameUs, true, true)});
      if (events_.frameQueued) events_.frameQueued();
      return;
    }
    const int index = next_;
    next_ = (next_ + 1) % count;
    // Times start over with the file: with three colours and frameUs 40000, index 2 runs from
    // 80000 to 120000 and is the last, then index 0 starts at 0 again.
    const qint64 start = index * video.frameUs;
    queue_.push_back({index, std::make_unique<FakeFrame>(video.size, video.colours[std::size_t(index)], start,
                                                         start + video.frameUs, index == count - 1)});
    // Told after the push, so a player that looks at Front from this call finds a frame.
    if (events_.frameQueued) events_.frameQueued();
  }
  std::size_t Queued() const { return queue_.size(); }

 private:
  void TopUp() {
    // With automatic off, only the first frame comes from Open; the rest wait for Deliver.
    if (!media_->automatic) return;
    while (queue_.size() < FakeMedia::kAhead) Queue();
  }

  struct Entry {
    int index;
    std::unique_ptr<platform::TVideoFrame> frame;
  };
  std::shared_ptr<FakeMedia> media_;
  platform::TMediaEvents events_;
  std::deque<Entry> queue_;
  int next_ = 0;
};

// The maker and its back ends share ownership of the media, so it lives as long as any of them.
platform::TMediaBackendMaker FakeMedia::Maker(std::shared_ptr<FakeMedia> media) {
  return [media](const platform::TMediaEvents& events) -> std::unique_ptr<platform::TMediaBackend> {
    return std::make_unique<FakeBackend>(media, events);
  };
}

// Not limited by kAhead, so a test can queue more than the automatic filling would.
bool FakeMedia::Deliver(int count) {
  if (!open_) return false;
  for (int i = 0; i < count; ++i) open_->Queue();
  return true;
}

std::size_t FakeMedia::Queued() const { return open_ ? open_->Queued() : 0; }

void FakeMediaClock::Advance(qint64 us) {
  const qint64 until = now_ + us;
  while (wake_ && wakeAt_ <= until) {
    // An overdue wake-up must not turn the clock back.
    now_ = std::max(now_, wakeAt_);
    const std::function<void()> wake = std::move(wake_);
    // Emptied before the call, so that a wake-up armed inside it survives and runs in this same
    // Advance if due: from 0, Advance(100) with a wake at 30 that arms one for 60 runs both, then
    // stops at 100.
    wake_ = nullptr;
    wake();
  }
  now_ = until;
}

}  // namespace brisolet::test
