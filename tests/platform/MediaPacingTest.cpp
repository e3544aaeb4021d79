// The player's pacing and loop on a clock moved by hand, with a back end that decodes nothing: each
// frame is taken at its time to the microsecond, the playback ends when the last frame's time is
// over (not before), a replay from the notification takes the next pass's second frame one frame
// time after the end, frames that come late are shown when they come and those overtaken are
// skipped, and Open's failures read as the forms show them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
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
using test::FakeMediaClock;
using test::Names;

// Four frames (red, green, blue, yellow) of 100 ms each.
constexpr qint64 kFrameUs = 100000;
constexpr QPoint kCentre(120, 90);

class MediaPacingTest : public testing::Test {
 protected:
  // Every change of the player's state in the test is one of its table.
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
      if (onNotify_) onNotify_();
    };
  }
  void Open() {
    player_.SetFileName(file_.toStdString());
    player_.Open();
    player_.SetDisplay(&window_);
    player_.SetDisplayRect(QRect(0, 0, 240, 180));
  }
  // The posted work of the player (frames told by the back end, notifications) runs.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  void Advance(qint64 us) {
    clock_.Advance(us);
    Settle();
  }
  // The frames taken so far as "index@µs after t0".
  std::string TakenSince(qint64 t0) const {
    std::string out;
    for (const FakeMedia::Taken& t : media_->taken)
      out += (out.empty() ? "" : " ") + std::to_string(t.index) + "@" + std::to_string(t.atUs - t0);
    return out;
  }

  QTemporaryDir dir_;
  QString file_;
  FakeMediaClock clock_;
  std::shared_ptr<FakeMedia> media_ = std::make_shared<FakeMedia>();
  DisplayWindow window_;
  TMediaPlayer player_;
  std::vector<TMPNotifyValues> notes_;
  std::vector<qint64> notedAt_;
  std::function<void()> onNotify_;
};

TEST_F(MediaPacingTest, EachFrameIsTakenAtItsTimeAndThePlaybackEndsWhenTheLastFramesTimeIsOver) {
  Open();
  const qint64 t0 = clock_.NowUs();
  player_.Play();
  EXPECT_EQ(TakenSince(t0), "0@0") << "the first frame at once";
  Advance(4 * kFrameUs - 1);
  EXPECT_EQ(TakenSince(t0), "0@0 1@100000 2@200000 3@300000");
  EXPECT_TRUE(notes_.empty()) << "the last frame still stands";
  EXPECT_EQ(clock_.WakeAt(), t0 + 4 * kFrameUs) << "woken when its time is over";
  Advance(1);
  ASSERT_EQ(Names(notes_), "Successful");
  EXPECT_EQ(window_.At(kCentre), 'Y') << "the last frame stays";
  Advance(kFrameUs * 10);
  EXPECT_EQ(Names(notes_), "Successful") << "one notification per playback";
  EXPECT_EQ(media_->taken.size(), 4u) << "nothing is taken after the end until the next Play";
}

// Counts the calls posted to an object (QMetaObject::invokeMethod, queued): each is a wake-up of
// the GUI thread.
class PostedCalls : public QObject {
 public:
  explicit PostedCalls(QObject* watched) { watched->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MetaCall) ++count;
    return false;
  }
};

TEST_F(MediaPacingTest, AFrameQueuedWhileThePlayerHoldsItsNextOneWakesNothing) {
  Open();
  const qint64 t0 = clock_.NowUs();
  player_.Play();
  Settle();
  const PostedCalls posted(&player_);
  // The back end queues the next frame as each one is taken: the player, which has its next
  // frame already and is woken at its time, is not woken for it as well.
  for (int i = 1; i <= 3; ++i) Advance(kFrameUs);
  EXPECT_EQ(TakenSince(t0), "0@0 1@100000 2@200000 3@300000");
  EXPECT_EQ(posted.count, 0) << "one wake-up a frame, the clock's";
}

TEST_F(MediaPacingTest, AReplayFromTheNotificationFollowsTheLastFrameByOneFrameTime) {
  Open();
  const qint64 t0 = clock_.NowUs();
  char shownAtPlay = 0;
  onNotify_ = [&] {
    if (notes_.size() > 2) return;
    player_.Play();
    shownAtPlay = window_.At(kCentre);
  };
  player_.Play();
  Advance(4 * kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful");
  EXPECT_EQ(notedAt_[0], t0 + 4 * kFrameUs);
  EXPECT_EQ(shownAtPlay, 'R') << "the kept first frame stands at once";
  // The next pass's first frame is the kept one's: taken at the end, not shown again.
  EXPECT_EQ(TakenSince(t0), "0@0 1@100000 2@200000 3@300000 0@400000");
  Advance(kFrameUs);
  EXPECT_EQ(window_.At(kCentre), 'G');
  Advance(3 * kFrameUs);
  EXPECT_EQ(TakenSince(t0), "0@0 1@100000 2@200000 3@300000 0@400000 1@500000 2@600000 3@700000 0@800000");
  EXPECT_EQ(Names(notes_), "Successful,Successful");
  EXPECT_EQ(notedAt_[1], t0 + 8 * kFrameUs) << "the second playback as long as the first";
}

TEST_F(MediaPacingTest, AReplayThatComesLaterStartsWhenItComes) {
  Open();
  const qint64 t0 = clock_.NowUs();
  player_.Play();
  Advance(4 * kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful");
  Advance(300000);
  EXPECT_EQ(window_.At(kCentre), 'Y') << "the last frame stands until the replay";
  player_.Play();
  EXPECT_EQ(window_.At(kCentre), 'R');
  Advance(kFrameUs);
  EXPECT_EQ(TakenSince(t0), "0@0 1@100000 2@200000 3@300000 0@700000 1@800000");
}

TEST_F(MediaPacingTest, FramesThatComeLateAreShownWhenTheyComeAndOvertakenOnesAreSkipped) {
  media_->automatic = false;
  Open();
  const qint64 t0 = clock_.NowUs();
  player_.Play();
  // The decoder is held up: the second frame comes 50 ms after its time.
  Advance(150000);
  ASSERT_TRUE(media_->Deliver(1));
  Settle();
  EXPECT_EQ(TakenSince(t0), "0@0 1@150000");
  EXPECT_EQ(window_.At(kCentre), 'G');
  // Then the next two at once, when both are due: only the later one is shown.
  Advance(200000);
  ASSERT_TRUE(media_->Deliver(2));
  Settle();
  EXPECT_EQ(TakenSince(t0), "0@0 1@150000 2@350000 3@350000");
  EXPECT_EQ(window_.At(kCentre), 'Y');
  EXPECT_TRUE(notes_.empty());
  Advance(50000);
  EXPECT_EQ(Names(notes_), "Successful") << "the end keeps to the file's times";
  EXPECT_EQ(notedAt_[0], t0 + 4 * kFrameUs);
}

// The file is cut short while it plays (truncate -s 0, a copy over it): the playback that finds
// no frame of it fails, reported once; the player then tries again by itself, a second later and
// then less and less often, never in a busy loop, and plays on by itself once the file is whole.
TEST_F(MediaPacingTest, APlaybackThatFindsNoFrameFailsOnceAndIsRetriedWithABackOff) {
  Open();
  const qint64 t0 = clock_.NowUs();
  // As the forms do: replay, except after a failure.
  onNotify_ = [&] {
    if (player_.NotifyValue() != TMPNotifyValues::nvFailure) player_.Play();
  };
  player_.Play();
  Advance(4 * kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful");
  media_->cut = true;
  // The three frames decoded ahead still play; the pass after them has none.
  Advance(4 * kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful,Successful,Failure");
  const qint64 failedAt = notedAt_[2];
  EXPECT_EQ(failedAt, t0 + 8 * kFrameUs);
  Advance(60000000);
  EXPECT_EQ(Names(notes_), "Successful,Successful,Failure") << "a failure is reported once";
  std::vector<qint64> tries;
  for (const FakeMedia::Taken& t : media_->taken)
    if (t.index == -1) tries.push_back(t.atUs - failedAt);
  // The failed pass itself, then the player's own tries: 1, 2, 4, 8, 16 and 30 s apart.
  const std::vector<qint64> want{0, 1000000, 3000000, 7000000, 15000000, 31000000};
  EXPECT_EQ(std::vector<qint64>(tries.begin(), tries.begin() + std::min(tries.size(), want.size())), want);
  EXPECT_LE(tries.size(), 7u) << "no busy loop: at most one try a second, less and less often";

  // The file is whole again: once the failed passes decoded ahead are used up (one a try), a try
  // plays it, and the player goes on replaying it by itself.
  media_->cut = false;
  const std::size_t takenBefore = media_->taken.size();
  Advance(150000000);
  int played = 0;
  for (std::size_t i = takenBefore; i < media_->taken.size(); ++i) played += media_->taken[i].index == 3;
  EXPECT_GE(played, 2) << "the file plays again, pass after pass";
  EXPECT_EQ(Names(notes_), "Successful,Successful,Failure") << "the player's own replays notify nothing";
  // A Play of the form's takes over: one notification for it.
  player_.Play();
  Advance(4 * kFrameUs);
  Advance(4 * kFrameUs);
  EXPECT_EQ(Names(notes_).rfind("Successful,Successful,Failure,", 0), 0u) << Names(notes_);
  EXPECT_GE(notes_.size(), 4u);
}

// Another file copied over the name while the player waits to try again: the try's pass is a new
// file's, so its first frame is shown (no kept frame of the old one stands in for it), and the
// replays from then on keep the new file's first frame.
TEST_F(MediaPacingTest, TheTryAfterAFailureShowsTheFileUnderTheNameFromItsFirstFrame) {
  Open();
  onNotify_ = [&] {
    if (player_.NotifyValue() != TMPNotifyValues::nvFailure) player_.Play();
  };
  player_.Play();
  Advance(4 * kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful");
  media_->cut = true;
  Advance(4 * kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful,Successful,Failure");
  EXPECT_EQ(player_.CurrentState(), TMediaPlayer::State::WaitingToRetry);
  EXPECT_EQ(window_.At(kCentre), 'R') << "the replay that found nothing put up the kept first frame";
  // The new file: magenta first, then blue.
  media_->cut = false;
  media_->video.colours = {QColor(255, 0, 255), QColor(0, 0, 255)};
  Advance(TMediaPlayer::kFirstRetryUs);
  EXPECT_EQ(media_->reopens, 1);
  EXPECT_EQ(window_.At(kCentre), 'M') << "the new file's first frame, at the try";
  Advance(kFrameUs);
  EXPECT_EQ(window_.At(kCentre), 'B');
  // The player's own replay: the new first frame stands in at once.
  Advance(kFrameUs);
  EXPECT_EQ(player_.CurrentState(), TMediaPlayer::State::Playing);
  EXPECT_EQ(window_.At(kCentre), 'M');
  EXPECT_EQ(Names(notes_), "Successful,Successful,Failure") << "the player's own replays notify nothing";
}

struct ChangeCase {
  const char* name;
  TMediaPlayer::State from, to;
  bool allowed;
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class MediaStateChangeTest : public testing::TestWithParam<ChangeCase> {};

// A few changes the player makes and a few that would skip a step (a playback that ends without its
// last frame standing, a Play of nothing open, a retry that was never waited for).
TEST_P(MediaStateChangeTest, TheTableHoldsTheChangesThePlayerMakes) {
  const ChangeCase& c = GetParam();
  EXPECT_EQ(TMediaPlayer::Changes(c.from, c.to), c.allowed);
}

using S = TMediaPlayer::State;
INSTANTIATE_TEST_SUITE_P(
    Changes, MediaStateChangeTest,
    testing::Values(ChangeCase{"OpenFromClosed", S::Closed, S::Opening, true},
                    ChangeCase{"VerdictLoaded", S::Opening, S::Ready, true},
                    ChangeCase{"ReplayFromTheEnd", S::Ended, S::Playing, true},
                    ChangeCase{"TheTry", S::WaitingToRetry, S::Playing, true},
                    ChangeCase{"CloseWhileTheLastFrameStands", S::LastFrameStands, S::Closed, true},
                    ChangeCase{"EndWithoutTheLastFrame", S::Playing, S::Ended, false},
                    ChangeCase{"PlayOfNothingOpen", S::Closed, S::Playing, false},
                    ChangeCase{"PlayWhileOpening", S::Opening, S::Playing, false},
                    ChangeCase{"RetryWithoutAFailure", S::Ready, S::WaitingToRetry, false},
                    ChangeCase{"PlayAfterAGivenUpOpen", S::GivenUp, S::Playing, false},
                    ChangeCase{"CloseTwice", S::Closed, S::Closed, false}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// A file of 1000 frames a second: no screen shows them all, so the player shows no more than one a
// refresh, drops the rest, and still ends the playback at the last frame's time with that frame.
TEST_F(MediaPacingTest, FramesComingFasterThanTheScreenRefreshesAreShownAtMostOnceARefresh) {
  media_->video.frameUs = 1000;
  media_->video.colours.assign(99, QColor(255, 0, 0));
  media_->video.colours.push_back(QColor(0, 0, 255));
  Open();
  const qint64 t0 = clock_.NowUs();
  const std::uint64_t before = FramesCounted();
  player_.Play();
  // The event loop as it runs: the clock goes on a millisecond at a time.
  for (int ms = 0; ms < 100 && notes_.empty(); ++ms) Advance(1000);
  const std::uint64_t shown = FramesCounted() - before;
  ASSERT_EQ(Names(notes_), "Successful");
  EXPECT_EQ(notedAt_[0], t0 + 100000) << "the playback lasts as long as its frames";
  EXPECT_EQ(window_.At(kCentre), 'B') << "the last frame is shown";
  // 100 ms hold 6 refreshes of a 60 Hz screen, 12 of one of 120 Hz.
  EXPECT_GE(shown, 3u);
  EXPECT_LE(shown, 14u) << "frames shown faster than any screen refreshes";
  EXPECT_EQ(media_->taken.size(), 100u) << "the frames not shown are dropped, not kept";
}

TEST_F(MediaPacingTest, APlayWhileTheLastFrameStandsEndsWithThatFrame) {
  Open();
  const qint64 t0 = clock_.NowUs();
  player_.Play();
  Advance(3 * kFrameUs + 10);
  player_.Play();
  Advance(kFrameUs - 10);
  EXPECT_EQ(Names(notes_), "Superseded,Successful");
  EXPECT_EQ(notedAt_[1], t0 + 4 * kFrameUs);
  EXPECT_EQ(media_->taken.size(), 4u) << "no rewind";
}

TEST_F(MediaPacingTest, CloseWhileTheLastFrameStandsAbortsAndNothingElseComes) {
  Open();
  player_.Play();
  Advance(3 * kFrameUs + 10);
  player_.Close();
  Advance(10 * kFrameUs);
  EXPECT_EQ(Names(notes_), "Aborted");
  EXPECT_EQ(clock_.WakeAt(), -1) << "no wake-up is left";
  EXPECT_EQ(window_.At(kCentre), 'M');
  EXPECT_EQ(media_->closes, 1);
}

struct VerdictCase {
  const char* name;
  MediaVerdict verdict;
  const char* message;  // after "<file>"
  const char* before;   // before "<file>"
};
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class MediaVerdictTest : public MediaPacingTest, public testing::WithParamInterface<VerdictCase> {};

TEST_P(MediaVerdictTest, OpenSaysWhyTheFileCannotPlay) {
  const VerdictCase& c = GetParam();
  media_->verdict = c.verdict;
  player_.SetFileName(file_.toStdString());
  try {
    player_.Open();
    FAIL() << "Open must fail";
  } catch (const TMediaPlayerError& error) {
    EXPECT_EQ(std::string(error.what()), c.before + file_.toStdString() + c.message);
  }
  EXPECT_FALSE(player_.IsOpen());
  EXPECT_THROW(player_.Play(), TMediaPlayerError);
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, MediaVerdictTest,
    testing::Values(
        VerdictCase{
            "NotAVideo",
            {MediaVerdict::NotAVideo, QStringLiteral("Invalid data found when processing input."), {}},
            " is not a playable video (Invalid data found when processing input)",
            "The file "},
        VerdictCase{"NotAVideoWithoutAReason",
                    {MediaVerdict::NotAVideo, {}, {}},
                    " is not a playable video",
                    "The file "},
        VerdictCase{"NoVideoTrack", {MediaVerdict::NoVideo, {}, {}}, " holds no video", "The file "},
        VerdictCase{"NoDecoder",
                    {MediaVerdict::NoDecoder, QStringLiteral("HEVC"), {}},
                    " uses the HEVC codec, which this build cannot decode (the package "
                    "libavcodec-extra59 has more decoders)",
                    "The video file "},
        VerdictCase{"DecoderRefusedTheData",
                    {MediaVerdict::Refused, QStringLiteral("MSVIDEO1"), {}},
                    " uses the MSVIDEO1 codec, whose decoder refused this file's data",
                    "The video file "},
        VerdictCase{"FramesBeyondTheBudget",
                    {MediaVerdict::TooCostly, {}, QSize(8192, 8192)},
                    " has frames of 8192 x 8192 pixels, more than fit in the 256 MB this player keeps for a "
                    "video's frames",
                    "The video file "},
        VerdictCase{"TooLarge",
                    {MediaVerdict::TooLarge, {}, QSize(16384, 16384)},
                    " has frames of 16384 x 16384 pixels, larger than the 8192 x 8192 this player shows",
                    "The video file "},
        VerdictCase{"NoPicture",
                    {MediaVerdict::NoPicture, {}, {}},
                    " holds no frame that can be decoded",
                    "The video file "},
        VerdictCase{"TimedOut",
                    {MediaVerdict::TimedOut, {}, {}},
                    " did not open within 10 seconds",
                    "The video file "}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisolet::platform
