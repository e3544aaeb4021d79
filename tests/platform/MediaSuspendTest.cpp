// The player while nobody sees its picture, on a clock moved by hand and a back end that decodes
// nothing: suspended it takes no frame, hands none to its outputs and asks for no wake-up (so the
// back end stays with its few frames decoded ahead); resumed it shows the picture that stood at
// once and goes on from where it stopped; and a gap in the clock (the process was stopped) is a
// pause, not a race through the frames it missed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MediaPlayerTestSupport.h"
#include "platform/controls/FrameCount.h"
#include "platform/media/MediaPlayer.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::platform {
namespace {

using test::DisplayWindow;
using test::FakeMedia;
using test::Names;

// Four frames (red, green, blue, yellow) of 100 ms each.
constexpr qint64 kFrameUs = 100000;
constexpr QPoint kCentre(120, 90);

// A clock moved by hand that can also jump: time goes on without any wake-up running, as for a
// process that the system did not run (stopped, or the machine asleep).
class HandClock : public MediaClock {
 public:
  qint64 NowUs() override { return now_; }
  void WakeAt(qint64 atUs, std::function<void()> wake) override {
    wakeAt_ = atUs;
    wake_ = std::move(wake);
  }
  void Cancel() override { wake_ = nullptr; }
  // Each wake-up on the way at its own time, the player's posted work after each.
  void Advance(qint64 us) {
    const qint64 until = now_ + us;
    Settle();
    while (wake_ && wakeAt_ <= until) {
      now_ = std::max(now_, wakeAt_);
      std::function<void()> wake = std::move(wake_);
      wake_ = nullptr;
      wake();
      Settle();
    }
    now_ = until;
    Settle();
  }
  // Time goes on; the wake-up that was due meanwhile comes only now, late.
  void Jump(qint64 us) {
    now_ += us;
    if (wake_ && wakeAt_ <= now_) {
      std::function<void()> wake = std::move(wake_);
      wake_ = nullptr;
      wake();
    }
    Settle();
  }
  bool Waiting() const { return bool(wake_); }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

 private:
  qint64 now_ = 1000000;
  qint64 wakeAt_ = 0;
  std::function<void()> wake_;
};

// Counts the paints of a widget.
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

class MediaSuspendTest : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(TMediaPlayer::RefusedChanges(), refusedBefore_); }
  const int refusedBefore_ = TMediaPlayer::RefusedChanges();
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    file_ = dir_.filePath(QStringLiteral("clip.avi"));
    QFile file(file_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not decoded: the fake back end has its own frames");
    media_->clock = &clock_;
    media_->video.frameUs = kFrameUs;
    player_.UseSource(FakeMedia::Maker(media_), &clock_);
    player_.OnNotify = [this] {
      notes_.push_back(player_.NotifyValue());
      notedAt_.push_back(clock_.NowUs());
    };
  }
  // Opens the file and plays it from t0_.
  void OpenAndPlay() {
    player_.SetFileName(file_.toStdString());
    player_.Open();
    player_.SetDisplay(&window_);
    player_.SetDisplayRect(QRect(0, 0, 240, 180));
    t0_ = clock_.NowUs();
    player_.Play();
  }
  std::string TakenSince(qint64 t0) const {
    std::string out;
    for (const FakeMedia::Taken& t : media_->taken)
      out += (out.empty() ? "" : " ") + std::to_string(t.index) + "@" + std::to_string(t.atUs - t0);
    return out;
  }

  QTemporaryDir dir_;
  QString file_;
  HandClock clock_;
  std::shared_ptr<FakeMedia> media_ = std::make_shared<FakeMedia>();
  DisplayWindow window_;
  TMediaPlayer player_;
  std::vector<TMPNotifyValues> notes_;
  std::vector<qint64> notedAt_;
  qint64 t0_ = 0;
};

TEST_F(MediaSuspendTest, SuspendedItTakesNothingHandsNothingOnAndAsksForNoWakeUp) {
  OpenAndPlay();
  clock_.Advance(150000);
  ASSERT_EQ(TakenSince(t0_), "0@0 1@100000");
  player_.Suspend();
  EXPECT_TRUE(player_.Suspended());
  EXPECT_FALSE(clock_.Waiting()) << "no wake-up while nobody sees the picture";
  const std::uint64_t handed = FramesCounted();
  clock_.Advance(60000000);
  EXPECT_EQ(TakenSince(t0_), "0@0 1@100000") << "a minute suspended: nothing taken";
  EXPECT_EQ(FramesCounted(), handed) << "nothing handed to the outputs";
  EXPECT_LE(media_->Queued(), FakeMedia::kAhead) << "the back end holds only its frames decoded ahead";
  EXPECT_TRUE(notes_.empty());
  EXPECT_EQ(window_.At(kCentre), 'G') << "the last picture stays";
}

// The window system shows the toolkit's copy of the window again when it is uncovered, and the
// pictures put straight onto the screen pass that copy by: Suspend paints the standing picture
// into it, once, so that an older one never comes back.
TEST_F(MediaSuspendTest, SuspendPaintsTheStandingPictureIntoTheToolkitsCopyOnce) {
  OpenAndPlay();
  clock_.Advance(150000);
  VideoView* view = player_.View();
  ASSERT_NE(view, nullptr);
  PaintCount paints(view);
  player_.Suspend();
  HandClock::Settle();
  EXPECT_EQ(paints.count, 1) << "the standing picture painted once";
  clock_.Advance(10000000);
  EXPECT_EQ(paints.count, 1) << "nothing more while suspended";
  EXPECT_EQ(window_.At(kCentre), 'G') << "(a grab paints it once more)";
}

TEST_F(MediaSuspendTest, ResumedItShowsTheStandingPictureAtOnceAndGoesOnFromWhereItStopped) {
  OpenAndPlay();
  clock_.Advance(150000);
  player_.Suspend();
  clock_.Advance(10000000);
  const std::uint64_t handed = FramesCounted();
  const qint64 resumedAt = clock_.NowUs();
  player_.Resume();
  EXPECT_FALSE(player_.Suspended());
  EXPECT_EQ(FramesCounted(), handed + 1) << "the standing picture handed on again, at once";
  EXPECT_EQ(window_.At(kCentre), 'G');
  EXPECT_EQ(TakenSince(t0_), "0@0 1@100000") << "no frame of the time that went by";
  // Frame 1 had stood 50 ms of its 100 when the picture was hidden: the rest of its time, then on.
  clock_.Advance(49999);
  EXPECT_EQ(window_.At(kCentre), 'G');
  clock_.Advance(1);
  EXPECT_EQ(window_.At(kCentre), 'B');
  clock_.Advance(200000);
  ASSERT_EQ(Names(notes_), "Successful");
  EXPECT_EQ(notedAt_[0], resumedAt + 250000) << "the playback as long as ever, the pause left out";
  EXPECT_EQ(TakenSince(resumedAt), "0@-10150000 1@-10050000 2@50000 3@150000");
}

TEST_F(MediaSuspendTest, APlayWhileSuspendedShowsNothingUntilResumed) {
  OpenAndPlay();
  clock_.Advance(4 * kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful");
  player_.Suspend();
  const std::uint64_t handed = FramesCounted();
  player_.Play();
  clock_.Advance(5000000);
  EXPECT_EQ(FramesCounted(), handed) << "the replay hands nothing on while nobody sees it";
  EXPECT_EQ(Names(notes_), "Successful");
  const qint64 resumedAt = clock_.NowUs();
  player_.Resume();
  EXPECT_EQ(window_.At(kCentre), 'R') << "the replay's first picture, at once";
  clock_.Advance(kFrameUs);
  EXPECT_EQ(window_.At(kCentre), 'G');
  clock_.Advance(3 * kFrameUs);
  EXPECT_EQ(Names(notes_), "Successful,Successful");
  EXPECT_EQ(notedAt_[1], resumedAt + 4 * kFrameUs);
}

TEST_F(MediaSuspendTest, SuspendAndResumeTwiceDoNothingMore) {
  OpenAndPlay();
  player_.Suspend();
  player_.Suspend();
  clock_.Advance(1000000);
  player_.Resume();
  const std::uint64_t handed = FramesCounted();
  player_.Resume();
  EXPECT_EQ(FramesCounted(), handed);
  clock_.Advance(kFrameUs);
  EXPECT_EQ(TakenSince(t0_), "0@0 1@1100000");
}

TEST_F(MediaSuspendTest, AGapInTheClockIsAPauseNotARace) {
  OpenAndPlay();
  clock_.Advance(150000);
  ASSERT_EQ(TakenSince(t0_), "0@0 1@100000");
  // Stopped for ten seconds: the wake-up due at 200 ms comes at 10.15 s.
  clock_.Jump(10000000);
  EXPECT_EQ(TakenSince(t0_), "0@0 1@100000 2@10150000") << "the next frame, not the one its time says";
  EXPECT_EQ(window_.At(kCentre), 'B');
  clock_.Advance(kFrameUs);
  EXPECT_EQ(TakenSince(t0_), "0@0 1@100000 2@10150000 3@10250000") << "then a frame's time later";
  EXPECT_TRUE(notes_.empty());
  clock_.Advance(kFrameUs);
  EXPECT_EQ(Names(notes_), "Successful");
}

TEST_F(MediaSuspendTest, AFrameAFewFramesLateIsNoGap) {
  media_->automatic = false;
  OpenAndPlay();
  // The decoder is held up 300 ms: frames 1 and 2 are overtaken by then and skipped, as ever.
  clock_.Advance(300000);
  ASSERT_TRUE(media_->Deliver(3));
  HandClock::Settle();
  EXPECT_EQ(TakenSince(t0_), "0@0 1@300000 2@300000 3@300000");
  EXPECT_EQ(window_.At(kCentre), 'Y');
}

// A replay asked for while suspended starts when the saver is seen again, at once: the time
// suspended before the Play is not counted twice.
TEST_F(MediaSuspendTest, APlayWhileSuspendedStartsAtTheResume) {
  OpenAndPlay();
  clock_.Advance(4 * kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful");
  player_.Suspend();
  clock_.Advance(5000000);
  player_.Play();
  clock_.Advance(5000000);
  player_.Resume();
  EXPECT_EQ(window_.At(kCentre), 'R') << "the replay's first frame at once";
  clock_.Advance(kFrameUs);
  EXPECT_EQ(window_.At(kCentre), 'G') << "its second a frame's time after the resume";
}

}  // namespace
}  // namespace brisolet::platform
