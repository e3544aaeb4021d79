// The player's next file and random start on a clock moved by hand, with a back end that decodes
// nothing: a file prepared beside the open one (its own back end, its verdict posted), taken over at
// PlayNext with its first frame on every output at once and nothing else between, the playback it
// takes over told Superseded; a replaced preparation, a failed one with Open's message, a PlayNext
// that comes too soon, a player destroyed while its next file opens; and where Open starts the
// first pass when asked for a random start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/media/MediaPlayer.h"
#include "platform/media/VideoOutput.h"
#include "platform/media/VideoView.h"
#include "tests/platform/MediaPlayerTestSupport.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::platform {
namespace {

using test::ColourLetter;
using test::DisplayWindow;
using test::FakeMedia;
using test::FakeMediaClock;
using test::FakeVideo;
using test::Names;

constexpr qint64 kFrameUs = 100000;
constexpr QPoint kCentre(120, 90);
const QRect kWhole(0, 0, 240, 180);

// An output that writes down the picture of every frame it is handed (one letter: its colour), and
// 'K' when it is made black.
class RecordingOutput : public VideoOutput {
 public:
  void Place(const QRect&) override {}
  std::string seen;

 protected:
  void FrameChanged() override {
    if (!Frame()) {
      seen += 'K';
      return;
    }
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::magenta);
    seen += ConvertFrame(QSize(1, 1), QRect(0, 0, 1, 1), pixel, QPoint())
                ? ColourLetter(pixel.pixelColor(0, 0))
                : '?';
  }
};

class MediaNextFileTest : public testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* name : {"one.avi", "two.avi", "three.avi"}) {
      QFile file(dir_.filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("not decoded: the fake back end has its own frames");
    }
    // one: red, green; two: blue, yellow and smaller; three: yellow alone.
    media_->videos["one.avi"] = FakeVideo{QSize(160, 120), {QColor(255, 0, 0), QColor(0, 255, 0)}, kFrameUs};
    media_->videos["two.avi"] = FakeVideo{QSize(80, 60), {QColor(0, 0, 255), QColor(255, 255, 0)}, kFrameUs};
    media_->videos["three.avi"] = FakeVideo{QSize(40, 30), {QColor(255, 255, 0)}, kFrameUs};
    media_->clock = &clock_;
    player_.UseSource(FakeMedia::Maker(media_), &clock_);
    player_.AddOutput(&output_);
    player_.OnNotify = [this] {
      notes_.push_back(player_.NotifyValue());
      if (onNotify_) onNotify_();
    };
    player_.OnNextVerdict = [this] {
      ++verdicts_;
      if (onNextVerdict_) onNextVerdict_();
    };
  }
  void TearDown() override { EXPECT_EQ(TMediaPlayer::RefusedChanges(), refusedBefore_); }

  std::string Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)).toStdString(); }
  void Open(const char* name = "one.avi") {
    player_.SetFileName(Path(name));
    player_.Open();
    player_.SetDisplay(&window_);
    player_.SetDisplayRect(kWhole);
  }
  // The posted work of the player (frames told by the back end, verdicts, notifications) runs.
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  void Advance(qint64 us) {
    clock_.Advance(us);
    Settle();
  }
  // The files and frames taken since `from` (an index into media_->taken), as "file:index@µs".
  std::string TakenSince(std::size_t from, qint64 t0) const {
    std::string out;
    for (std::size_t i = from; i < media_->taken.size(); ++i) {
      const FakeMedia::Taken& t = media_->taken[i];
      out += (out.empty() ? "" : " ") + t.file.substr(0, t.file.find('.')) + ":" + std::to_string(t.index) +
             "@" + std::to_string(t.atUs - t0);
    }
    return out;
  }

  const int refusedBefore_ = TMediaPlayer::RefusedChanges();
  QTemporaryDir dir_;
  FakeMediaClock clock_;
  std::shared_ptr<FakeMedia> media_ = std::make_shared<FakeMedia>();
  DisplayWindow window_;
  RecordingOutput output_;
  TMediaPlayer player_;
  std::vector<TMPNotifyValues> notes_;
  std::function<void()> onNotify_;
  int verdicts_ = 0;
  std::function<void()> onNextVerdict_;
};

// The saver's way through a folder: the next file prepared as soon as the current one plays, and
// played from the current one's Successful notification.
TEST_F(MediaNextFileTest, TheNextFilesFirstFrameFollowsTheLastFrameWithNothingBetween) {
  Open();
  const qint64 t0 = clock_.NowUs();
  player_.Play();
  player_.PrepareNext(Path("two.avi"));
  EXPECT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Opening);
  EXPECT_EQ(player_.NextFileName(), Path("two.avi"));
  EXPECT_EQ(verdicts_, 0) << "the verdict is posted, never told inside PrepareNext";
  Settle();
  ASSERT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Ready);
  EXPECT_EQ(verdicts_, 1);
  EXPECT_EQ(player_.NextVideoSize(), QSize(80, 60));
  EXPECT_EQ(media_->backends, 2) << "the next file opens on a back end of its own";
  Advance(kFrameUs);
  EXPECT_EQ(output_.seen, "RG") << "nothing of the next file is shown while it waits";
  EXPECT_EQ(TakenSince(0, t0), "one:0@0 one:1@100000") << "nor taken";

  char shownAtPlayNext = 0;
  onNotify_ = [&] {
    if (notes_.size() != 1) return;
    player_.PlayNext(QRect(10, 20, 160, 120));
    shownAtPlayNext = window_.At(kCentre);
  };
  Advance(kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful");
  EXPECT_EQ(output_.seen, "RGB") << "the old last frame, then the new first one at once: no black between";
  EXPECT_EQ(shownAtPlayNext, 'B') << "the own output shows it at once too";
  EXPECT_EQ(player_.FileName(), Path("two.avi"));
  EXPECT_EQ(player_.View()->geometry(), QRect(10, 20, 160, 120)) << "at the rectangle PlayNext was given";
  EXPECT_EQ(window_.At(5, 5), 'M');
  EXPECT_EQ(player_.NextFileState(), TMediaPlayer::NextState::None);
  EXPECT_EQ(player_.NextFileName(), "");
  EXPECT_EQ(media_->backends, 1) << "the old back end is closed and gone";
  EXPECT_EQ(player_.CurrentState(), TMediaPlayer::State::Playing);

  Advance(2 * kFrameUs);
  EXPECT_EQ(TakenSince(0, t0), "one:0@0 one:1@100000 two:0@200000 two:1@300000");
  EXPECT_EQ(Names(notes_), "Successful,Successful") << "PlayNext asked for a notification, as Play does";
  EXPECT_EQ(output_.seen, "RGBY");
  EXPECT_EQ(verdicts_, 1) << "one verdict for one PrepareNext";
}

// The next file's back end decodes ahead while the open one plays: its frames, told as they are
// queued, wake nothing, and take nothing from the open file's: a frame the open file's back end
// queues later, while the player waits for one, still wakes it.
TEST_F(MediaNextFileTest, TheNextFilesFramesDoNotTakeTheOpenFilesWakeUp) {
  media_->automatic = false;
  Open();
  player_.Play();
  Settle();
  ASSERT_EQ(output_.seen, "R");
  ASSERT_EQ(media_->Queued(), 0u) << "the player waits for the open file's next frame";
  player_.PrepareNext(Path("two.avi"));
  Settle();
  ASSERT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Ready);
  ASSERT_TRUE(media_->DeliverTo("one.avi"));
  Advance(kFrameUs);
  EXPECT_EQ(output_.seen, "RG") << "the open file's frame came, told, and was shown at its time";
}

// The saver's way when the next file is slower to open than the current one is to play: the last
// frame stands after the end until the verdict, whose handler plays the next file; and a handler
// told of a failure prepares the file after it.
TEST_F(MediaNextFileTest, TheLastFrameStandsUntilTheVerdictAndAFailureHandsOnToTheFileAfter) {
  Open();
  player_.Play();
  media_->holdOpen = true;
  player_.PrepareNext(Path("gone.avi"));
  onNextVerdict_ = [this] {
    if (player_.NextFileState() == TMediaPlayer::NextState::Failed)
      player_.PrepareNext(Path("two.avi"));
    else if (player_.NextFileState() == TMediaPlayer::NextState::Ready)
      player_.PlayNext(kWhole);
  };
  for (int i = 0; i < 2; ++i) Advance(kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful");
  EXPECT_EQ(verdicts_, 1) << "the failure told";
  ASSERT_EQ(player_.NextFileName(), Path("two.avi"));
  ASSERT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Opening);
  Advance(10 * kFrameUs);
  EXPECT_EQ(window_.At(kCentre), 'G') << "the last frame stands while the next file opens";
  EXPECT_EQ(player_.CurrentState(), TMediaPlayer::State::Ended);
  ASSERT_TRUE(media_->ReleaseOpen());
  Settle();
  EXPECT_EQ(verdicts_, 2);
  EXPECT_EQ(window_.At(kCentre), 'B');
  EXPECT_EQ(output_.seen, "RGB");
  EXPECT_EQ(player_.FileName(), Path("two.avi"));
  for (int i = 0; i < 2; ++i) Advance(kFrameUs);
  EXPECT_EQ(Names(notes_), "Successful,Successful");
}

// A file played from PlayNext goes on like any other: its replay shows its own first frame, and the
// next file after it can be prepared on a new back end.
TEST_F(MediaNextFileTest, TheFilePlayedNextReplaysAndHandsOnToTheOneAfterIt) {
  Open();
  player_.Play();
  player_.PrepareNext(Path("two.avi"));
  Settle();
  onNotify_ = [&] {
    if (notes_.size() == 1) {
      player_.PlayNext(kWhole);
      player_.PrepareNext(Path("three.avi"));
    } else if (notes_.size() == 2) {
      player_.Play();
    } else if (notes_.size() == 3) {
      player_.PlayNext(QRect(0, 0, 0, 0));
    }
  };
  // A frame's time at a time, so that each notification's handler runs at the playback's end.
  for (int i = 0; i < 2; ++i) Advance(kFrameUs);
  EXPECT_EQ(media_->backends, 2);
  for (int i = 0; i < 4; ++i) Advance(kFrameUs);
  EXPECT_EQ(Names(notes_), "Successful,Successful,Successful");
  EXPECT_EQ(output_.seen, "RGBYBYY") << "two played twice, then three";
  EXPECT_EQ(player_.FileName(), Path("three.avi"));
  EXPECT_EQ(player_.View()->geometry(), QRect(0, 0, 40, 30)) << "0 x 0: the file's own size";
  EXPECT_EQ(media_->backends, 1);
}

// PlayNext in each state of the file it takes the place of: a playback still waiting for its
// notification hears Superseded first; the new first frame is shown at once in every one.
struct FromStateCase {
  const char* name;
  void (*reach)(MediaNextFileTest& test, TMediaPlayer& player, FakeMedia& media, FakeMediaClock& clock);
  TMediaPlayer::State state;
  const char* notesBefore;  // the notifications delivered before PlayNext
  const char* notesAfter;   // ... and after it, once the settled events have run
  const char* seenBefore;
};

class MediaNextFileFromState : public MediaNextFileTest, public testing::WithParamInterface<FromStateCase> {};

const FromStateCase kFromStateCases[] = {
    {"NothingOpen", [](MediaNextFileTest&, TMediaPlayer&, FakeMedia&, FakeMediaClock&) {},
     TMediaPlayer::State::Closed, "", "", ""},
    {"OpenNotPlayed", [](MediaNextFileTest& t, TMediaPlayer&, FakeMedia&, FakeMediaClock&) { t.Open(); },
     TMediaPlayer::State::Ready, "", "", ""},
    {"Playing",
     [](MediaNextFileTest& t, TMediaPlayer& p, FakeMedia&, FakeMediaClock&) {
       t.Open();
       p.Play();
     },
     TMediaPlayer::State::Playing, "", "Superseded", "R"},
    {"LastFrameStands",
     [](MediaNextFileTest& t, TMediaPlayer& p, FakeMedia&, FakeMediaClock&) {
       t.Open();
       p.Play();
       t.Advance(kFrameUs);
     },
     TMediaPlayer::State::LastFrameStands, "", "Superseded", "RG"},
    {"Ended",
     [](MediaNextFileTest& t, TMediaPlayer& p, FakeMedia&, FakeMediaClock&) {
       t.Open();
       p.Play();
       t.Advance(2 * kFrameUs);
     },
     TMediaPlayer::State::Ended, "Successful", "Successful", "RG"},
    {"WaitingToRetry",
     [](MediaNextFileTest& t, TMediaPlayer& p, FakeMedia& m, FakeMediaClock&) {
       // The file is cut short: its pass has no frame.
       m.cut = true;
       t.Open();
       p.Play();
       t.Advance(0);
       m.cut = false;
     },
     TMediaPlayer::State::WaitingToRetry, "Failure", "Failure", ""},
    {"ClosedAfterPlaying",
     [](MediaNextFileTest& t, TMediaPlayer& p, FakeMedia&, FakeMediaClock&) {
       t.Open();
       p.Play();
       p.Close();
     },
     TMediaPlayer::State::Closed, "Aborted", "Aborted", "RK"},
};

TEST_P(MediaNextFileFromState, TakesOverAndShowsTheFirstFrameAtOnce) {
  const FromStateCase& c = GetParam();
  player_.SetDisplay(&window_);
  player_.PrepareNext(Path("two.avi"));
  c.reach(*this, player_, *media_, clock_);
  Settle();
  ASSERT_EQ(player_.CurrentState(), c.state);
  ASSERT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Ready);
  ASSERT_EQ(Names(notes_), c.notesBefore);
  ASSERT_EQ(output_.seen, c.seenBefore);
  const std::size_t takenBefore = media_->taken.size();
  const qint64 t0 = clock_.NowUs();
  player_.PlayNext(kWhole);
  EXPECT_EQ(output_.seen, std::string(c.seenBefore) + "B") << "handed at once, nothing between";
  EXPECT_EQ(window_.At(kCentre), 'B');
  EXPECT_EQ(player_.CurrentState(), TMediaPlayer::State::Playing);
  EXPECT_EQ(Names(notes_), c.notesBefore) << "notifications are posted, never told inside PlayNext";
  Settle();
  EXPECT_EQ(Names(notes_), c.notesAfter);
  Advance(2 * kFrameUs);
  EXPECT_EQ(TakenSince(takenBefore, t0), "two:0@0 two:1@100000");
  EXPECT_EQ(Names(notes_), std::string(c.notesAfter) + (*c.notesAfter ? "," : "") + "Successful");
  EXPECT_EQ(media_->backends, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, MediaNextFileFromState, testing::ValuesIn(kFromStateCases),
                         [](const testing::TestParamInfo<FromStateCase>& info) { return info.param.name; });

// A PlayNext from a handler that runs while an Open waits (the forms' handlers run in its event
// loop): the waiting Open returns quietly, and the file played next stands.
TEST_F(MediaNextFileTest, PlayNextWhileAnOpenWaitsTakesItsPlace) {
  player_.PrepareNext(Path("two.avi"));
  Settle();
  ASSERT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Ready);
  player_.SetDisplay(&window_);
  media_->holdOpen = true;
  media_->onOpen = [this] {
    QMetaObject::invokeMethod(
        &player_, [this] { player_.PlayNext(kWhole); }, Qt::QueuedConnection);
  };
  player_.SetFileName(Path("three.avi"));
  player_.Open();
  EXPECT_EQ(player_.FileName(), Path("two.avi"));
  EXPECT_EQ(player_.CurrentState(), TMediaPlayer::State::Playing);
  EXPECT_EQ(output_.seen, "B");
  EXPECT_FALSE(media_->OpenHeld()) << "the waiting Open's back end is closed";
  media_->onOpen = nullptr;
  Advance(2 * kFrameUs);
  EXPECT_EQ(Names(notes_), "Successful");
}

// The verdict, like a notification, never runs inside a handler whose Open waits: it is held until
// the Open has returned.
TEST_F(MediaNextFileTest, TheVerdictWaitsWhileAnOpenWaits) {
  player_.PrepareNext(Path("two.avi"));
  int toldInTheWait = -1;
  media_->holdOpen = true;
  media_->onOpen = [this, &toldInTheWait] {
    // Twice queued, so that the next file's verdict, told before, has had its turn in the wait.
    QMetaObject::invokeMethod(
        &player_,
        [this, &toldInTheWait] {
          QMetaObject::invokeMethod(
              &player_,
              [this, &toldInTheWait] {
                toldInTheWait = verdicts_;
                EXPECT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Ready);
                media_->ReleaseOpen();
              },
              Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
  };
  player_.SetFileName(Path("one.avi"));
  player_.Open();
  media_->onOpen = nullptr;
  EXPECT_EQ(toldInTheWait, 0);
  EXPECT_EQ(player_.CurrentState(), TMediaPlayer::State::Ready);
  EXPECT_EQ(verdicts_, 0) << "nor inside Open";
  Settle();
  EXPECT_EQ(verdicts_, 1);
}

TEST_F(MediaNextFileTest, APrepareNextWhileTheNextFileOpensReplacesIt) {
  Open();
  player_.Play();
  media_->holdOpen = true;
  player_.PrepareNext(Path("two.avi"));
  Settle();
  ASSERT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Opening);
  const int closesBefore = media_->closes;
  player_.PrepareNext(Path("three.avi"));
  EXPECT_EQ(media_->closes, closesBefore + 1) << "the opening of two is given up";
  EXPECT_EQ(player_.NextFileName(), Path("three.avi"));
  EXPECT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Opening);
  ASSERT_TRUE(media_->ReleaseOpen());
  Settle();
  EXPECT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Ready);
  EXPECT_EQ(player_.NextVideoSize(), QSize(40, 30));
  EXPECT_EQ(verdicts_, 1);
  EXPECT_EQ(media_->backends, 2) << "one back end for the next file, whichever it is";
  player_.PlayNext(kWhole);
  EXPECT_EQ(output_.seen, "RY");
  EXPECT_EQ(player_.FileName(), Path("three.avi"));
}

// A verdict already on its way when a PrepareNext replaces the file is not told: OnNextVerdict runs
// once, for the file prepared last.
TEST_F(MediaNextFileTest, AVerdictOnItsWayForAReplacedFileIsNotTold) {
  Open();
  player_.PrepareNext(Path("two.avi"));
  player_.PrepareNext(Path("missing.avi"));
  player_.PrepareNext(Path("three.avi"));
  std::string toldFor;
  onNextVerdict_ = [&] { toldFor += player_.NextFileName() + ";"; };
  Settle();
  EXPECT_EQ(toldFor, Path("three.avi") + ";");
  EXPECT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Ready);
}

// A file the next Open would refuse fails its preparation with the very message Open throws for it,
// told through OnNextVerdict; the open file plays on and the next back end is closed.
struct FailedCase {
  const char* name;
  const char* file;
  void (*make)(FakeMedia& media, const QString& dir);
  const char* says;
};

class MediaNextFileFailed : public MediaNextFileTest, public testing::WithParamInterface<FailedCase> {};

const FailedCase kFailedCases[] = {
    {"Missing", "gone.avi", [](FakeMedia&, const QString&) {}, "does not exist"},
    {"AFolder", "folder.avi",
     [](FakeMedia&, const QString& dir) { QDir(dir).mkdir(QStringLiteral("folder.avi")); },
     "is a folder, not a video file"},
    {"NoVideoTrack", "two.avi",
     [](FakeMedia& media, const QString&) {
       media.verdicts["two.avi"] = {MediaVerdict::NoVideo, {}, {}};
     },
     "holds no video"},
    {"NoDecoder", "two.avi",
     [](FakeMedia& media, const QString&) {
       media.verdicts["two.avi"] = {MediaVerdict::NoDecoder, QStringLiteral("HEVC"), {}};
     },
     "uses the HEVC codec, which this build cannot decode"},
    {"TimedOut", "two.avi",
     [](FakeMedia& media, const QString&) {
       media.verdicts["two.avi"] = {MediaVerdict::TimedOut, {}, {}};
     },
     "did not open within 10 seconds"},
    {"NotAVideo", "two.avi",
     [](FakeMedia& media, const QString&) {
       media.verdicts["two.avi"] = {MediaVerdict::NotAVideo, QStringLiteral("Invalid data found."), {}};
     },
     "is not a playable video (Invalid data found)"},
};

TEST_P(MediaNextFileFailed, WithOpensMessage) {
  const FailedCase& c = GetParam();
  c.make(*media_, dir_.path());
  Open();
  player_.Play();
  const int closesBefore = media_->closes;
  player_.PrepareNext(Path(c.file));
  EXPECT_EQ(verdicts_, 0) << "posted, even for a name refused at once";
  Settle();
  ASSERT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Failed);
  EXPECT_EQ(verdicts_, 1);
  EXPECT_NE(player_.NextError().find(c.says), std::string::npos) << player_.NextError();
  EXPECT_NE(player_.NextError().back(), '.') << "no final stop: the error box adds it";

  // Open says the same of the same file.
  TMediaPlayer other;
  other.UseSource(FakeMedia::Maker(media_), &clock_);
  other.SetFileName(Path(c.file));
  std::string thrown;
  try {
    other.Open();
  } catch (const TMediaPlayerError& error) {
    thrown = error.what();
  }
  EXPECT_EQ(player_.NextError(), thrown);

  EXPECT_THROW(player_.PlayNext(kWhole), TMediaPlayerError);
  EXPECT_EQ(player_.FileName(), Path("one.avi")) << "the open file plays on";
  EXPECT_GE(media_->closes, closesBefore) << "a next back end that failed holds nothing open";
  Advance(2 * kFrameUs);
  EXPECT_EQ(output_.seen, "RG");
  EXPECT_EQ(Names(notes_), "Successful");
}

INSTANTIATE_TEST_SUITE_P(Table, MediaNextFileFailed, testing::ValuesIn(kFailedCases),
                         [](const testing::TestParamInfo<FailedCase>& info) { return info.param.name; });

// PlayNext only when the next file is Ready: otherwise it throws and changes nothing.
struct NotReadyCase {
  const char* name;
  void (*reach)(MediaNextFileTest& test, TMediaPlayer& player, FakeMedia& media);
  TMediaPlayer::NextState state;
};

class MediaNextFileNotReady : public MediaNextFileTest, public testing::WithParamInterface<NotReadyCase> {};

const NotReadyCase kNotReadyCases[] = {
    {"NonePrepared", [](MediaNextFileTest&, TMediaPlayer&, FakeMedia&) {}, TMediaPlayer::NextState::None},
    {"StillOpening",
     [](MediaNextFileTest& t, TMediaPlayer& p, FakeMedia& m) {
       m.holdOpen = true;
       p.PrepareNext(t.Path("two.avi"));
     },
     TMediaPlayer::NextState::Opening},
    {"Failed", [](MediaNextFileTest& t, TMediaPlayer& p, FakeMedia&) { p.PrepareNext(t.Path("gone.avi")); },
     TMediaPlayer::NextState::Failed},
    {"PlayedAlready",
     [](MediaNextFileTest& t, TMediaPlayer& p, FakeMedia&) {
       p.PrepareNext(t.Path("two.avi"));
       QCoreApplication::processEvents();
       p.PlayNext(QRect(0, 0, 240, 180));
     },
     TMediaPlayer::NextState::None},
};

TEST_P(MediaNextFileNotReady, PlayNextThrowsAndChangesNothing) {
  const NotReadyCase& c = GetParam();
  Open("three.avi");
  player_.Play();
  c.reach(*this, player_, *media_);
  Settle();
  ASSERT_EQ(player_.NextFileState(), c.state);
  const std::string notesBefore = Names(notes_);
  const std::string fileBefore = player_.FileName();
  const std::string seenBefore = output_.seen;
  const TMediaPlayer::State stateBefore = player_.CurrentState();
  EXPECT_THROW(player_.PlayNext(kWhole), TMediaPlayerError);
  EXPECT_EQ(player_.FileName(), fileBefore);
  EXPECT_EQ(player_.CurrentState(), stateBefore);
  EXPECT_EQ(player_.NextFileState(), c.state);
  EXPECT_EQ(output_.seen, seenBefore);
  Settle();
  EXPECT_EQ(Names(notes_), notesBefore) << "the playback still waits for its own end";
}

INSTANTIATE_TEST_SUITE_P(Table, MediaNextFileNotReady, testing::ValuesIn(kNotReadyCases),
                         [](const testing::TestParamInfo<NotReadyCase>& info) { return info.param.name; });

// A player destroyed while its next file opens, or with its verdict still posted: its back ends are
// closed and gone, nothing is told afterwards.
TEST_F(MediaNextFileTest, APlayerDestroyedWhileItsNextFileOpensLeavesNothing) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "opening held" : "verdict posted");
    auto media = std::make_shared<FakeMedia>();
    media->holdOpen = held;
    int told = 0;
    {
      auto player = std::make_unique<TMediaPlayer>();
      player->UseSource(FakeMedia::Maker(media), &clock_);
      player->OnNextVerdict = [&] { ++told; };
      player->SetFileName(Path("one.avi"));
      media->holdOpen = false;
      player->Open();
      player->Play();
      media->holdOpen = held;
      player->PrepareNext(Path("two.avi"));
      EXPECT_EQ(media->backends, 2);
    }
    EXPECT_EQ(media->backends, 0);
    EXPECT_FALSE(media->OpenHeld());
    EXPECT_FALSE(media->ReleaseOpen());
    Settle();
    EXPECT_EQ(told, 0);
  }
}

// Random start: Open starts the first pass at the frame at or before the fraction asked for (here
// every frame is a key frame), and the replay from the beginning; PrepareNext does not take it, and
// each Open forgets it.
struct StartCase {
  const char* name;
  double fraction;
  double asked;      // what the back end is asked for
  const char* seen;  // the first pass, then the replay's first two frames
};

class MediaRandomStart : public MediaNextFileTest, public testing::WithParamInterface<StartCase> {};

const StartCase kStartCases[] = {
    {"Zero", 0.0, 0.0, "RGBY|RG"},        {"Half", 0.5, 0.5, "BY|RG"},  {"ThreeQuarters", 0.75, 0.75, "Y|RG"},
    {"AlmostTheEnd", 0.99, 0.99, "Y|RG"}, {"TheEnd", 1.0, 1.0, "Y|RG"}, {"BeyondTheEnd", 7.0, 1.0, "Y|RG"},
    {"Negative", -0.5, 0.0, "RGBY|RG"},
};

TEST_P(MediaRandomStart, StartsTheFirstPassThereAndTheReplayAtTheBeginning) {
  const StartCase& c = GetParam();
  media_->video = FakeVideo{};  // red, green, blue, yellow
  QFile file(dir_.filePath(QStringLiteral("four.avi")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("four frames");
  file.close();
  player_.SetStartFraction(c.fraction);
  player_.PrepareNext(Path("two.avi"));
  player_.SetFileName(Path("four.avi"));
  player_.Open();
  player_.SetDisplay(&window_);
  player_.SetDisplayRect(kWhole);
  ASSERT_EQ(media_->startFractions.size(), 2u);
  EXPECT_EQ(media_->startFractions[0], 0.0) << "PrepareNext starts at the first frame";
  EXPECT_EQ(media_->startFractions[1], c.asked);
  const qint64 t0 = clock_.NowUs();
  player_.Play();
  const std::size_t firstPass = std::string(c.seen).find('|');
  Advance(qint64(firstPass) * kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful") << "the first pass is as long as the frames it shows";
  EXPECT_EQ(clock_.NowUs() - t0, qint64(firstPass) * kFrameUs);
  output_.seen += '|';
  player_.Play();
  EXPECT_EQ(window_.At(kCentre), 'R') << "the replay starts at the file's first frame, at once";
  Advance(kFrameUs);
  EXPECT_EQ(output_.seen, c.seen);
  Advance(3 * kFrameUs);
  EXPECT_EQ(Names(notes_), "Successful,Successful") << "the second pass is the whole file";

  player_.Open();
  EXPECT_EQ(media_->startFractions.back(), 0.0) << "each Open forgets the random start";
}

INSTANTIATE_TEST_SUITE_P(Table, MediaRandomStart, testing::ValuesIn(kStartCases),
                         [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// A next file that takes over while the saver is not seen shows its own first frame at the resume,
// not the old file's last one, and goes on from there: the time suspended is counted once.
TEST_F(MediaNextFileTest, PlayNextWhileSuspendedShowsTheNewFileAtTheResume) {
  Open();
  player_.Play();
  Advance(2 * kFrameUs);
  ASSERT_EQ(Names(notes_), "Successful");
  player_.Suspend();
  Advance(5000000);
  player_.PrepareNext(Path("two.avi"));
  Settle();
  ASSERT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Ready);
  player_.PlayNext(kWhole);
  const std::size_t before = output_.seen.size();
  Advance(5000000);
  player_.Resume();
  EXPECT_EQ(output_.seen.substr(before), "B") << "the new first frame at once, nothing before it";
  Advance(kFrameUs);
  EXPECT_EQ(output_.seen.substr(before), "BY") << "its second a frame's time after the resume";
}

}  // namespace
}  // namespace brisolet::platform
