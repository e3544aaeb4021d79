// The video's loop point, as the forms play it (a Play from each notification): every playback ends
// once, when its last frame's time is over, and the replay starts again from the first frame; a
// Play that takes over goes on from where the playback stands; Close and Open while the last frame
// stands end the playback and nothing more comes of it.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "MediaFixtures.h"
#include "MediaPlayerTestSupport.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerModule.h"
#include "platform/media/MediaSource.h"
#include "tests/support/EventLoop.h"

namespace brisolet::platform {
namespace {

using test::DisplayWindow;
using test::Names;
using test::WaitUntil;

constexpr int kWaitMs = 8000;
// The test videos: 4 frames (red, green, blue, yellow) of 160 x 120 at 10 frames a second, so
// each frame stands 100 ms: long enough for a grab every few ms to see every one of them.
constexpr QSize kVideoSize(160, 120);
constexpr int kFps = 10;
constexpr QPoint kCentre(120, 90);

struct Videos {
  QTemporaryDir dir;
  QString raw, mjpeg, longerSound;
  // At 4 frames a second: the last frame stands 250 ms, so a test can act well inside that time.
  QString slow;
};

// What a grab shows at the centre, as a string of the colours seen one after the other.
void Note(std::string& seen, char now) {
  if (seen.empty() || seen.back() != now) seen += now;
}

// The colours of one playback without what stood before its first frame: black or the window
// before the first playback, the last frame of the one before (until the replay's first frame).
std::string OwnColours(std::string seen, char before) {
  while (!seen.empty() && seen.front() == before) seen.erase(0, 1);
  return seen;
}

class MediaLoopTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    videos_ = new Videos;
    ASSERT_TRUE(videos_->dir.isValid());
    const QString dir = videos_->dir.path();
    videos_->raw =
        test::MakeVideo(dir, QStringLiteral("raw.avi"), QStringLiteral("rawvideo"), kVideoSize, kFps);
    videos_->mjpeg =
        test::MakeVideo(dir, QStringLiteral("mjpeg.avi"), QStringLiteral("mjpeg"), kVideoSize, kFps);
    videos_->longerSound =
        test::MakeVideoWithLongerSound(dir, QStringLiteral("sound.mkv"), kVideoSize, kFps, 1.5);
    videos_->slow = test::MakeVideo(dir, QStringLiteral("slow.avi"), QStringLiteral("mjpeg"), kVideoSize, 4);
  }
  static void TearDownTestSuite() {
    delete videos_;
    videos_ = nullptr;
  }
  // Every change of the player's state in the test is one of its table.
  void TearDown() override { EXPECT_EQ(TMediaPlayer::RefusedChanges(), refusedBefore_); }
  const int refusedBefore_ = TMediaPlayer::RefusedChanges();
  void SetUp() override {
    ASSERT_FALSE(videos_->raw.isEmpty());
    ASSERT_FALSE(videos_->mjpeg.isEmpty());
    ASSERT_FALSE(videos_->longerSound.isEmpty());
    ASSERT_FALSE(videos_->slow.isEmpty());
  }
  void OpenInto(const QString& path, QWidget* display) {
    player_.SetFileName(path.toStdString());
    player_.Open();
    player_.SetDisplay(display);
    player_.SetDisplayRect(QRect(0, 0, 240, 180));
  }

  static Videos* videos_;
  TMediaPlayer player_;
  std::vector<TMPNotifyValues> notes_;
};
Videos* MediaLoopTest::videos_ = nullptr;

// When the form's handler plays again: from the notification itself, as the forms do, or 300 ms
// after it, when the player has long stood at the end.
enum class Replay { AtOnce, Later };

// The GUI thread stands still for a while (another handler, a busy machine) once a grab shows this
// colour: 'Y', the last frame, through what is left of its time and beyond; 'B', the frame before,
// so that the last frame is taken late.
struct Stall {
  char at = 0;
  int ms = 0;
};

struct LoopCase {
  const char* name;
  QString Videos::*file;
  Replay replay;
  Stall stall;
};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class MediaLoopCaseTest : public MediaLoopTest, public testing::WithParamInterface<LoopCase> {};

TEST_P(MediaLoopCaseTest, EachPlaybackEndsOnceAtItsLastFrameAndTheReplayStartsAtTheFirst) {
  const LoopCase& c = GetParam();
  constexpr std::size_t kPlaybacks = 4;
  DisplayWindow window;
  OpenInto(videos_->*c.file, &window);
  std::vector<char> shownAtNotification;
  player_.OnNotify = [&] {
    notes_.push_back(player_.NotifyValue());
    shownAtNotification.push_back(window.At(kCentre));
    if (notes_.size() >= kPlaybacks) return;
    if (c.replay == Replay::Later)
      QTimer::singleShot(300, &player_, [&] { player_.Play(); });
    else
      player_.Play();
  };
  player_.Play();
  // The colours each playback showed, in order; a playback's list starts at the notification of
  // the one before.
  std::vector<std::string> seen(kPlaybacks);
  std::vector<bool> stalled(kPlaybacks);
  const bool done = WaitUntil(
      [&] {
        if (notes_.size() >= kPlaybacks) return true;
        std::string& now = seen[notes_.size()];
        Note(now, window.At(kCentre));
        if (c.stall.at != 0 && now.back() == c.stall.at && !stalled[notes_.size()]) {
          stalled[notes_.size()] = true;
          QThread::msleep(c.stall.ms);
        }
        return false;
      },
      kPlaybacks * kWaitMs);
  ASSERT_TRUE(done) << Names(notes_);
  // The last handler played no more: the playback has ended, no wake-up is left, and nothing more
  // can come of it once what was posted has run.
  EXPECT_EQ(player_.CurrentState(), TMediaPlayer::State::Ended);
  ASSERT_TRUE(test_support::RunQueued());
  EXPECT_EQ(Names(notes_), "Successful,Successful,Successful,Successful") << "exactly one per playback";
  for (std::size_t i = 0; i < kPlaybacks; ++i) {
    SCOPED_TRACE(testing::Message() << "playback " << i + 1);
    EXPECT_EQ(OwnColours(seen[i], i == 0 ? 'K' : 'Y'), "RGBY") << seen[i];
    EXPECT_EQ(shownAtNotification[i], 'Y') << "the notification comes after the last frame has come";
  }
  EXPECT_EQ(window.At(kCentre), 'Y') << "the last frame stays after the last playback";
}

INSTANTIATE_TEST_SUITE_P(
    Loops, MediaLoopCaseTest,
    testing::Values(
        LoopCase{"MotionJpegAtOnce", &Videos::mjpeg, Replay::AtOnce, {}},
        LoopCase{"UncompressedAtOnce", &Videos::raw, Replay::AtOnce, {}},
        LoopCase{"MotionJpegLater", &Videos::mjpeg, Replay::Later, {}},
        LoopCase{"MotionJpegStallThroughTheLastFrame", &Videos::mjpeg, Replay::AtOnce, {'Y', 350}},
        // The last frame comes 60 ms late, when 40 ms of its time are left.
        LoopCase{"MotionJpegLateLastFrame", &Videos::mjpeg, Replay::AtOnce, {'B', 160}},
        LoopCase{"MotionJpegLateLastFrameReplayLater", &Videos::mjpeg, Replay::Later, {'B', 160}},
        // Its video ends before the file's duration (the sound's): the video's last frame ends it.
        LoopCase{"LongerSoundAtOnce", &Videos::longerSound, Replay::AtOnce, {}},
        LoopCase{"LongerSoundLater", &Videos::longerSound, Replay::Later, {}}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

struct SupersedeCase {
  const char* name;
  char when;              // the colour on the screen when the second Play comes
  const char* continues;  // the colours from then on up to the end
};
void PrintTo(const SupersedeCase& c, std::ostream* os) { *os << c.name; }

class MediaSupersedeTest : public MediaLoopTest, public testing::WithParamInterface<SupersedeCase> {};

TEST_P(MediaSupersedeTest, APlayThatTakesOverGoesOnFromWhereThePlaybackStands) {
  const SupersedeCase& c = GetParam();
  DisplayWindow window;
  OpenInto(videos_->mjpeg, &window);
  player_.OnNotify = [&] { notes_.push_back(player_.NotifyValue()); };
  player_.Play();
  ASSERT_TRUE(WaitUntil([&] { return window.At(kCentre) == c.when; }, kWaitMs));
  player_.Play();
  std::string seen(1, c.when);
  ASSERT_TRUE(WaitUntil(
      [&] {
        Note(seen, window.At(kCentre));
        return notes_.size() >= 2;
      },
      kWaitMs));
  EXPECT_EQ(Names(notes_), "Superseded,Successful");
  EXPECT_EQ(seen, c.continues) << "no rewind";
  EXPECT_EQ(player_.CurrentState(), TMediaPlayer::State::Ended) << "nothing more to come";
  ASSERT_TRUE(test_support::RunQueued());
  EXPECT_EQ(notes_.size(), 2u);
  EXPECT_EQ(window.At(kCentre), 'Y') << "the last frame stays";
}

INSTANTIATE_TEST_SUITE_P(Supersede, MediaSupersedeTest,
                         testing::Values(SupersedeCase{"WhileTheSecondFrameStands", 'G', "GBY"},
                                         SupersedeCase{"WhileTheLastFrameStands", 'Y', "Y"}),
                         [](const testing::TestParamInfo<SupersedeCase>& info) {
                           return std::string(info.param.name);
                         });

// The module's back end, counting the frames it queues and the player takes: how many it holds
// decoded ahead.
class CountingBackend : public MediaSource {
 public:
  static MediaSourceMaker Maker(std::shared_ptr<std::atomic<int>> ahead) {
    return [ahead](const MediaSourceEvents& events) -> std::unique_ptr<MediaSource> {
      MediaSourceEvents counted = events;
      counted.frameQueued = [ahead, told = events.frameQueued] {
        ++*ahead;
        if (told) told();
      };
      return std::make_unique<CountingBackend>(MediaPlayerModule::Get()(counted), ahead);
    };
  }
  CountingBackend(MediaSource* inner, std::shared_ptr<std::atomic<int>> ahead)
      : inner_(inner), ahead_(std::move(ahead)) {}
  void Open(const std::string& path, int timeoutMs) override {
    *ahead_ = 0;
    inner_->Open(path, timeoutMs);
  }
  void Reopen() override { inner_->Reopen(); }
  void Close() override { inner_->Close(); }
  const VideoFrame* Front() override { return inner_->Front(); }
  std::unique_ptr<VideoFrame> Take() override {
    std::unique_ptr<VideoFrame> frame = inner_->Take();
    if (frame) --*ahead_;
    return frame;
  }

 private:
  std::unique_ptr<MediaSource> inner_;
  std::shared_ptr<std::atomic<int>> ahead_;
};

// The module's back end decodes this many frames ahead and then stands still.
constexpr int kDecodedAhead = 3;

struct EndCase {
  const char* name;
  bool reopen;       // Open the file again rather than Close
  bool standsStill;  // act once the back end has decoded the next pass's first frames and stands
                     // still, rather than as the last frame comes
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class MediaEndWhileLastFrameTest : public MediaLoopTest, public testing::WithParamInterface<EndCase> {};

TEST_P(MediaEndWhileLastFrameTest, ClosingOrOpeningWhileTheLastFrameStandsAbortsAndNothingElseComes) {
  const EndCase& c = GetParam();
  auto ahead = std::make_shared<std::atomic<int>>(0);
  player_.UseSource(CountingBackend::Maker(ahead));
  DisplayWindow window;
  OpenInto(videos_->slow, &window);
  player_.OnNotify = [&] { notes_.push_back(player_.NotifyValue()); };
  player_.Play();
  ASSERT_TRUE(WaitUntil([&] { return window.At(kCentre) == 'Y'; }, kWaitMs));
  // As the last frame comes the back end still decodes the next pass; a few milliseconds later,
  // well inside the last frame's 250 ms, it stands still with that pass's first frames.
  if (c.standsStill) {
    ASSERT_TRUE(WaitUntil([&] { return ahead->load() == kDecodedAhead; }, kWaitMs));
  }
  ASSERT_TRUE(notes_.empty()) << "the last frame's time was over before the test could act";
  if (c.reopen)
    OpenInto(videos_->slow, &window);
  else
    player_.Close();
  EXPECT_TRUE(notes_.empty()) << "posted, not run inside " << (c.reopen ? "Open" : "Close");
  ASSERT_TRUE(WaitUntil([&] { return !notes_.empty(); }, kWaitMs));
  // Closed, or opened again and not played: nothing of the ended playback is left to come.
  EXPECT_EQ(player_.CurrentState(), c.reopen ? TMediaPlayer::State::Ready : TMediaPlayer::State::Closed);
  ASSERT_TRUE(test_support::RunQueued());
  EXPECT_EQ(Names(notes_), "Aborted") << "the ended playback never also completes";
  if (!c.reopen) {
    EXPECT_EQ(window.At(kCentre), 'M') << "the picture is gone";
    return;
  }
  player_.Play();
  std::string seen;
  ASSERT_TRUE(WaitUntil(
      [&] {
        Note(seen, window.At(kCentre));
        return notes_.size() >= 2;
      },
      kWaitMs));
  EXPECT_EQ(Names(notes_), "Aborted,Successful");
  EXPECT_EQ(OwnColours(seen, 'K'), "RGBY") << "the file opened again plays from its start";
}

INSTANTIATE_TEST_SUITE_P(
    EndWhileLastFrame, MediaEndWhileLastFrameTest,
    testing::Values(EndCase{"CloseAsItComes", false, false}, EndCase{"CloseWhileItStands", false, true},
                    EndCase{"OpenAsItComes", true, false}, EndCase{"OpenWhileItStands", true, true}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisolet::platform
