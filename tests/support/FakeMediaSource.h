#pragma once
// A back end for TMediaPlayer that decodes nothing: its "file" is a list of solid colours of one
// size, one frame each, and its frames come as the real back end's do (a few ahead, each marked with
// its pass, after the last one the first again; after a failed pass nothing until the player's
// Reopen) or only when the test delivers them. Open tells its verdict at once, or, held, only when
// the test lets it go. With FakeMediaClock the player's pacing runs on a clock the test moves by
// hand.
//
//   auto media = std::make_shared<test::FakeMedia>();
//   media->video = {QSize(160, 120), {Qt::red, Qt::green}, 100000};
//   player.UseSource(test::FakeMedia::Maker(media), &clock);
//
// The player still checks that the file exists and can be read before it asks the back end, so a
// test names a file that is there (any content). Each file may have a video and a verdict of its
// own (`videos`, `verdicts`, by the file's name without its folder), so that a player's next file
// (TMediaPlayer::PrepareNext, on a back end of its own) is told from the open one.
#include <QColor>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/MediaClock.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaSource.h"

namespace brisolet::test {

struct FakeVideo {
  QSize size{160, 120};
  std::vector<QColor> colours{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
  qint64 frameUs = 100000;  // each frame's time
};

// What the test sets and reads; shared by every back end the maker makes.
class FakeMedia {
 public:
  // A maker for TMediaPlayer::UseSource.
  static platform::MediaSourceMaker Maker(std::shared_ptr<FakeMedia> media);

  FakeVideo video;
  // What Open answers; Loaded plays `video`.
  platform::MediaVerdict verdict{platform::MediaVerdict::Loaded, {}, {}};
  // The video and the verdict of a file by its name without the folder, in place of `video` and
  // `verdict`.
  std::map<std::string, FakeVideo> videos;
  std::map<std::string, platform::MediaVerdict> verdicts;
  // Frames are decoded ahead by themselves (as the real back end does, kAhead of them); when false,
  // only Deliver queues them (after Open has queued the first).
  bool automatic = true;
  static constexpr std::size_t kAhead = 3;
  // The file is cut short: from the next frame queued on, each pass of it yields no frame, and the
  // back end queues a failed pass's frame (VideoFrame::PassFailed, index -1) in place of each,
  // then nothing until the player's Reopen.
  bool cut = false;

  // Open is held: it comes to no verdict until ReleaseOpen, as a file on a network share that
  // stopped answering (the back ends' Opens from now on, the next file's too). `onOpen` runs inside the back
  // end's Open (the player's Open then waits), so a test can queue what the user does meanwhile.
  bool holdOpen = false;
  std::function<void()> onOpen;
  // Lets the held Open come to its verdict (Loaded: the first frame queued). False when no Open is
  // held (never held, released already, or closed meanwhile).
  bool ReleaseOpen();
  bool OpenHeld() const;

  // Queues the next `count` frames of the open file (of the back end opened last), each told to the
  // player as the real back end tells it (from "its thread": here, at once). False when nothing is
  // open.
  bool Deliver(int count = 1);

  // What the player did: the paths it opened (their bytes), how often it closed, and for each frame it took,
  // the frame's index in the file and (with a FakeMediaClock) the clock's time then.
  std::vector<std::string> opened;
  // For each Open, where its first pass was asked to start (MediaSource::OpenFrom; 0: Open).
  std::vector<double> startFractions;
  int closes = 0;
  // How many back ends exist (made by the maker, not yet destroyed).
  int backends = 0;
  // How often the player asked for the file again after a failed pass.
  int reopens = 0;
  struct Taken {
    int index;
    qint64 atUs;
    // The file's name without its folder.
    std::string file;
  };
  std::vector<Taken> taken;
  // Frames waiting in the queue.
  std::size_t Queued() const;

  // The clock the taken times are read from (null: none).
  platform::MediaClock* clock = nullptr;

 private:
  friend class FakeBackend;
  class FakeBackend* open_ = nullptr;
};

// For a test of a real back end without a player: the verdicts it tells from its own thread, and an
// Open that waits for one (bounded, in case the back end never tells).
class BackendVerdicts {
 public:
  platform::MediaSourceEvents Events();
  platform::MediaVerdict Open(platform::MediaSource& backend, const std::string& path, int timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable told_;
  std::optional<platform::MediaVerdict> verdict_;
};

// A clock that stands still until the test moves it.
class FakeMediaClock : public platform::MediaClock {
 public:
  qint64 NowUs() override { return now_; }
  void WakeAt(qint64 atUs, std::function<void()> wake) override {
    wakeAt_ = atUs;
    wake_ = std::move(wake);
  }
  void Cancel() override { wake_ = nullptr; }
  // Moves the time on by `us`, running each wake-up that falls due on the way at its own time.
  void Advance(qint64 us);
  // Where the pending wake-up is asked for; -1 when there is none.
  qint64 WakeAt() const { return wake_ ? wakeAt_ : -1; }

 private:
  qint64 now_ = 1000000;
  qint64 wakeAt_ = 0;
  std::function<void()> wake_;
};

}  // namespace brisolet::test
