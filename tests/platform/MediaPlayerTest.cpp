// The media-player control as the forms use it: open, close, play with one posted notification per
// playback, the display window and rectangle, and the picture as a grab of the window shows it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "MediaFixtures.h"
#include "MediaPlayerTestSupport.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerModule.h"
#include "platform/media/VideoView.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::platform {
namespace {

using test::ColourLetter;
using test::DisplayWindow;
using test::Names;
using test::WaitUntil;

// One bound for the waits that must succeed. A test video lasts 4 frames at 5 a second, 800 ms, so
// 8000 ms leaves ten times its length before a wait gives up.
constexpr int kWaitMs = 8000;
// Every test video: 4 frames (red, green, blue, yellow) of 160 x 120 at 5 frames a second.
constexpr QSize kVideoSize(160, 120);

// The paths of the generated files and the temporary folder that holds them. Deleting the struct
// removes the folder and its files with it, so no path may be used after the suite is torn down.
struct Videos {
  QTemporaryDir dir;
  QString raw, msvideo1, mjpeg, unknownCodec, text, audio;
  // The other containers the player reads.
  QString h264Mp4, mjpegMkv, vp8WebM, h264Mov;
};

class MediaPlayerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    videos_ = new Videos;
    ASSERT_TRUE(videos_->dir.isValid());
    const QString dir = videos_->dir.path();
    videos_->raw = test::MakeVideo(dir, QStringLiteral("raw.avi"), QStringLiteral("rawvideo"), kVideoSize, 5);
    videos_->msvideo1 =
        test::MakeVideo(dir, QStringLiteral("msv.avi"), QStringLiteral("msvideo1"), kVideoSize, 5);
    videos_->mjpeg =
        test::MakeVideo(dir, QStringLiteral("mjpeg.avi"), QStringLiteral("mjpeg"), kVideoSize, 5);
    videos_->h264Mp4 =
        test::MakeVideo(dir, QStringLiteral("h264.mp4"), QStringLiteral("libx264"), kVideoSize, 5);
    videos_->mjpegMkv =
        test::MakeVideo(dir, QStringLiteral("mjpeg.mkv"), QStringLiteral("mjpeg"), kVideoSize, 5);
    videos_->vp8WebM =
        test::MakeVideo(dir, QStringLiteral("vp8.webm"), QStringLiteral("libvpx"), kVideoSize, 5);
    videos_->h264Mov =
        test::MakeVideo(dir, QStringLiteral("h264.mov"), QStringLiteral("libx264"), kVideoSize, 5);
    videos_->unknownCodec =
        test::MakeUnknownCodecVideo(videos_->msvideo1, QDir(dir).filePath(QStringLiteral("zzzz.avi")));
    videos_->audio = test::MakeAudioOnly(dir, QStringLiteral("tone.mka"));
    videos_->text = QDir(dir).filePath(QStringLiteral("notes.avi"));
    QFile text(videos_->text);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("These are notes, not a video.\n");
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
    player_.OnNotify = [this] { notes_.push_back(player_.NotifyValue()); };
  }

  static std::string Utf8(const QString& path) { return path.toStdString(); }
  // The order matters: Open sets the rectangle back to 0, 0, 0, 0, and one set while nothing is
  // open is ignored, so the rectangle has to follow Open. The default, 240 x 180, is the 160 x 120
  // video enlarged by half, with its centre at (120, 90), the point many tests look at.
  void OpenInto(const QString& path, QWidget* display, QRect rect = QRect(0, 0, 240, 180)) {
    player_.SetFileName(Utf8(path));
    player_.Open();
    player_.SetDisplay(display);
    player_.SetDisplayRect(rect);
  }
  bool WaitForNotes(std::size_t count, int ms = kWaitMs) {
    // Comparing with >= lets the wait end even when too many notifications arrive; the tests then
    // compare the whole list, which shows the surplus.
    return WaitUntil([&] { return notes_.size() >= count; }, ms);
  }
  // Waits until the window shows `letter` at `point`.
  static bool WaitForColour(DisplayWindow& window, QPoint point, char letter, int ms = kWaitMs) {
    return WaitUntil([&] { return window.At(point) == letter; }, ms);
  }

  // The player on the fake back end and a clock moved by hand, for what the decoding has no part
  // in: the same four colours as the test videos, 200 ms each. The file named is a real one (the
  // player looks at it first); its frames come from the fake.
  void UseFakeBackend() {
    media_->clock = &clock_;
    media_->video.frameUs = 200000;
    player_.UseSource(test::FakeMedia::Maker(media_), &clock_);
  }
  // Moves the fake clock on and runs what that made due, frames and notifications.
  void Advance(qint64 us) {
    clock_.Advance(us);
    ASSERT_TRUE(test_support::RunQueued());
  }
  // Nothing more can come of the playback: it has ended (or nothing is open), no wake-up is left,
  // and what was posted before has run.
  void ExpectNothingMoreComes(TMediaPlayer::State state) {
    EXPECT_EQ(player_.CurrentState(), state);
    ASSERT_TRUE(test_support::RunQueued());
  }

  static Videos* videos_;
  test::FakeMediaClock clock_;
  std::shared_ptr<test::FakeMedia> media_ = std::make_shared<test::FakeMedia>();
  TMediaPlayer player_;
  std::vector<TMPNotifyValues> notes_;
};
Videos* MediaPlayerTest::videos_ = nullptr;

TEST_F(MediaPlayerTest, CloseWithNothingOpenDoesNothing) {
  EXPECT_NO_THROW(player_.Close());
  EXPECT_FALSE(player_.IsOpen());
  ASSERT_TRUE(test_support::RunQueued());
  EXPECT_TRUE(notes_.empty());
}

TEST_F(MediaPlayerTest, PlayWithNothingOpenThrows) {
  try {
    player_.Play();
    FAIL() << "Play with nothing open must throw";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "No video is open");
  }
  ASSERT_TRUE(test_support::RunQueued());
  EXPECT_TRUE(notes_.empty());
}

TEST_F(MediaPlayerTest, EnabledIsAPlainMark) {
  DisplayWindow window;
  // Switched off before the file is opened, so that Open, SetDisplay and Play all run with the
  // mark off.
  player_.SetEnabled(false);
  OpenInto(videos_->raw, &window);
  player_.Play();
  EXPECT_FALSE(player_.Enabled());
  ASSERT_TRUE(WaitForColour(window, {120, 90}, 'R')) << "a disabled player still plays";
  player_.SetEnabled(true);
  EXPECT_TRUE(player_.Enabled());
}

TEST_F(MediaPlayerTest, CompletedPlaybackNotifiesOnceAfterPlayReturns) {
  DisplayWindow window;
  OpenInto(videos_->raw, &window);
  player_.Play();
  EXPECT_TRUE(notes_.empty()) << "the notification is posted, never run inside Play";
  ASSERT_TRUE(WaitForNotes(1));
  EXPECT_EQ(Names(notes_), "Successful");
  ExpectNothingMoreComes(TMediaPlayer::State::Ended);
  EXPECT_EQ(Names(notes_), "Successful") << "exactly one notification per playback";
}

TEST_F(MediaPlayerTest, CloseAbortsThePlaybackAndItsNotificationComesLater) {
  DisplayWindow window;
  OpenInto(videos_->raw, &window);
  player_.Play();
  ASSERT_TRUE(WaitForColour(window, {120, 90}, 'R'));
  player_.Close();
  EXPECT_TRUE(notes_.empty()) << "the abort notification runs from the event loop, not inside Close";
  EXPECT_FALSE(player_.IsOpen());
  ASSERT_TRUE(WaitForNotes(1));
  EXPECT_EQ(Names(notes_), "Aborted");
  ExpectNothingMoreComes(TMediaPlayer::State::Closed);
  EXPECT_EQ(Names(notes_), "Aborted") << "the closed playback never also completes";
}

TEST_F(MediaPlayerTest, APlayWhilePlayingSupersedesTheFirstNotification) {
  DisplayWindow window;
  OpenInto(videos_->raw, &window);
  player_.Play();
  ASSERT_TRUE(WaitForColour(window, {120, 90}, 'R')) << "the first playback under way";
  player_.Play();
  EXPECT_TRUE(notes_.empty());
  ASSERT_TRUE(WaitForNotes(2));
  EXPECT_EQ(Names(notes_), "Superseded,Successful");
  ExpectNothingMoreComes(TMediaPlayer::State::Ended);
  EXPECT_EQ(notes_.size(), 2u);
}

TEST_F(MediaPlayerTest, OpenOverAnOpenVideoAbortsItsPlaybackAndPlaysTheNewOne) {
  DisplayWindow window;
  OpenInto(videos_->raw, &window);
  player_.Play();
  // Opens the second file without a Close in between, so the abort of the running playback has to
  // come from Open itself. Nothing plays the new video yet, which is why exactly one entry is
  // expected until the next Play.
  OpenInto(videos_->mjpeg, &window);
  EXPECT_TRUE(player_.IsOpen());
  ASSERT_TRUE(WaitForNotes(1));
  EXPECT_EQ(Names(notes_), "Aborted");
  player_.Play();
  ASSERT_TRUE(WaitForNotes(2));
  EXPECT_EQ(Names(notes_), "Aborted,Successful");
}

TEST_F(MediaPlayerTest, AFailedOpenStillDeliversTheAbortOfThePlaybackBefore) {
  DisplayWindow window;
  OpenInto(videos_->raw, &window);
  player_.Play();
  player_.SetFileName(Utf8(QDir(videos_->dir.path()).filePath(QStringLiteral("gone.avi"))));
  EXPECT_THROW(player_.Open(), TMediaPlayerError);
  EXPECT_FALSE(player_.IsOpen());
  EXPECT_TRUE(notes_.empty());
  ASSERT_TRUE(WaitForNotes(1));
  EXPECT_EQ(Names(notes_), "Aborted");
  ExpectNothingMoreComes(TMediaPlayer::State::Closed);
  EXPECT_EQ(notes_.size(), 1u);
  EXPECT_EQ(window.At(120, 90), 'M') << "the old picture is gone";
}

TEST_F(MediaPlayerTest, PlayAtTheEndRewindsAndTheLastFrameStaysUntilTheFirstOneReturns) {
  UseFakeBackend();
  DisplayWindow window;
  OpenInto(videos_->raw, &window);
  char atEnd = 0;
  char rightAfterReplay = 0;
  // As the forms' notification handlers do: play again from the notification.
  player_.OnNotify = [&] {
    notes_.push_back(player_.NotifyValue());
    if (notes_.size() == 1) {
      atEnd = window.At(120, 90);
      player_.Play();
      rightAfterReplay = window.At(120, 90);
    }
  };
  player_.Play();
  Advance(4 * 200000);
  ASSERT_EQ(notes_.size(), 1u);
  EXPECT_EQ(atEnd, 'Y') << "the last frame is on the screen at the end";
  EXPECT_EQ(rightAfterReplay, 'R') << "the kept first frame replaces the last one at once, no black between";
  // Frame by frame on the clock: every colour the window shows.
  std::string seen(1, rightAfterReplay);
  for (int step = 0; step < 4 * 20 && notes_.size() < 2; ++step) {
    Advance(10000);
    const char now = window.At(120, 90);
    if (now != seen.back()) seen += now;
  }
  EXPECT_EQ(seen, "RGBY") << "the replay starts from the first frame, with nothing in between";
  EXPECT_EQ(Names(notes_), "Successful,Successful");
}

TEST_F(MediaPlayerTest, AReplayFromTheEndShowsTheFirstFrameBeforeTheDecoderDeliversIt) {
  // Frames come only through the event loop: a grab straight after Play, with no event processed
  // in between, shows what the player put up itself. Stretched, so the kept picture is scaled too.
  DisplayWindow window;
  OpenInto(videos_->mjpeg, &window, QRect(10, 20, 200, 150));
  player_.Play();
  // The file's first frame is decoded by Open, and Play shows it at once.
  const std::shared_ptr<const VideoFrame> first = player_.View()->Frame();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(WaitForNotes(1));
  ASSERT_EQ(window.At(110, 95), 'Y') << "the last frame is on the screen at the end";
  const quint64 converted = player_.View()->ConvertedFrames();
  player_.Play();
  EXPECT_EQ(window.At(110, 95), 'R') << "the first frame stands at once";
  EXPECT_EQ(window.At(10, 20), 'R');
  EXPECT_EQ(window.At(209, 169), 'R');
  EXPECT_EQ(window.At(9, 20), 'M') << "only at the rectangle";
  EXPECT_EQ(player_.View()->Frame(), first) << "the kept first frame stands, no frame of the decoder";
  EXPECT_EQ(player_.View()->ConvertedFrames(), converted + 1)
      << "only the kept frame was converted again, no frame of the decoder was painted yet";
  ASSERT_TRUE(WaitForNotes(2));
  EXPECT_EQ(Names(notes_), "Successful,Successful");
  EXPECT_EQ(window.At(110, 95), 'Y');
}

// The file is named by a pointer to a member because the cases are built before SetUpTestSuite has
// made any video; the path is looked up when the test runs.
struct CodecCase {
  const char* name;
  QString Videos::*file;
};
// GoogleTest finds this overload through the argument's type and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.name; }

class MediaCodecTest : public MediaPlayerTest, public testing::WithParamInterface<CodecCase> {};

TEST_P(MediaCodecTest, EveryFrameShowsStretchedInAGrabOfTheDisplayWindow) {
  // The file's own decoder (the module's back end) on the clock moved by hand: each frame is
  // looked at in its time, so none can be missed; the decoder's thread may still be at the next
  // one when its time comes, so each is waited for as it comes.
  player_.UseSource(
      [](const MediaSourceEvents& events) {
        return std::unique_ptr<MediaSource>(MediaPlayerModule::Get()(events));
      },
      &clock_);
  DisplayWindow window;
  OpenInto(videos_->*GetParam().file, &window, QRect(0, 0, 240, 180));
  player_.Play();
  std::string seen;
  for (const char frame : {'R', 'G', 'B', 'Y'}) {
    EXPECT_TRUE(WaitForColour(window, {120, 90}, frame)) << "frame " << frame << " after " << seen;
    seen += window.At(120, 90);
    // The picture is stretched over the whole rectangle.
    EXPECT_EQ(window.At(0, 0), frame);
    EXPECT_EQ(window.At(239, 179), frame);
    EXPECT_TRUE(notes_.empty()) << "the playback ended before its last frame's time";
    clock_.Advance(200000);
  }
  EXPECT_EQ(seen, "RGBY");
  ASSERT_TRUE(WaitForNotes(1));
  EXPECT_EQ(Names(notes_), "Successful");
}

// The picture is stretched straight into the image that the window is painted into, at the
// widget's place in it and only within what is painted: rendered into a larger image at an offset
// it matches the grab there, leaves the rest untouched and shows the file's colours.
TEST_P(MediaCodecTest, ThePicturePaintedIntoAnImageAtAnOffsetMatchesTheGrab) {
  DisplayWindow window;
  // An odd size that is no whole multiple of 160 x 120, away from the window's origin. It covers x
  // from 17 to 219 and y from 9 to 159, so (16, 8) and (220, 160) lie just outside it at opposite
  // corners.
  OpenInto(videos_->*GetParam().file, &window, QRect(17, 9, 203, 151));
  player_.Play();
  ASSERT_TRUE(WaitForColour(window, {118, 84}, 'R'));
  const QPoint offset(31, 22);
  QImage grabbed;
  // The image is 60 wider and 40 higher than the window. With the offset of 31 and 22 this leaves
  // 29 columns on the right and 18 rows below, so there is a margin on all four sides in which
  // stray painting would show.
  QImage rendered(window.size() + QSize(60, 40), QImage::Format_RGB32);
  // The next frame may come between the two pictures; then once more.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // QImage's comparison also requires equal formats, so the grab is brought to the format of the
    // rendered image.
    grabbed = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Filled anew for each attempt, so that nothing painted by the one before is counted as
    // touching the margin.
    rendered.fill(Qt::white);
    window.render(&rendered, offset);
    if (grabbed == rendered.copy(QRect(offset, window.size()))) break;
  }
  EXPECT_EQ(grabbed, rendered.copy(QRect(offset, window.size())));
  int touchedOutside = 0;
  for (int y = 0; y < rendered.height(); ++y)
    for (int x = 0; x < rendered.width(); ++x)
      if (!QRect(offset, window.size()).contains(x, y))
        touchedOutside += rendered.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_EQ(touchedOutside, 0);
  EXPECT_EQ(ColourLetter(grabbed.pixelColor(16, 8)), 'M') << "outside the rectangle";
  EXPECT_EQ(ColourLetter(grabbed.pixelColor(220, 160)), 'M') << "outside the rectangle";
  // The first and last pixel of the rectangle and its centre: an error in scaling or clipping
  // shows at the edges first.
  for (const QPoint point : {QPoint(17, 9), QPoint(219, 159), QPoint(118, 84)}) {
    const QColor colour = grabbed.pixelColor(point);
    // The frame is pure red (255, 0, 0); Motion JPEG shifts it a little, a wrong colour range more.
    EXPECT_GE(colour.red(), 235) << point.x() << "," << point.y();
    EXPECT_LE(colour.green(), 20) << point.x() << "," << point.y();
    EXPECT_LE(colour.blue(), 20) << point.x() << "," << point.y();
  }
}

// The generator's result becomes part of the test's name, so the case names have to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Codecs, MediaCodecTest,
    testing::Values(CodecCase{"Uncompressed", &Videos::raw}, CodecCase{"MsVideo1", &Videos::msvideo1},
                    CodecCase{"MotionJpeg", &Videos::mjpeg}, CodecCase{"H264InMp4", &Videos::h264Mp4},
                    CodecCase{"MotionJpegInMatroska", &Videos::mjpegMkv},
                    CodecCase{"Vp8InWebM", &Videos::vp8WebM}, CodecCase{"H264InQuickTime", &Videos::h264Mov}),
    [](const testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.name); });

// A width and height of 0 together ask for the video's own size at the given corner: 30, 40, 0, 0
// stands at (30, 40) with 160 x 120 pixels. Any other pair is taken as it is.
struct RectCase {
  const char* name;
  QRect rect;      // as the forms hand it over: left, top, width, height
  QRect expected;  // where the picture stands in the window
};
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class MediaDisplayRectTest : public MediaPlayerTest, public testing::WithParamInterface<RectCase> {};

TEST_P(MediaDisplayRectTest, ThePictureStandsAtTheRectangle) {
  const RectCase& c = GetParam();
  DisplayWindow window;
  OpenInto(videos_->raw, &window, c.rect);
  EXPECT_EQ(player_.DisplayRect(), c.rect);
  player_.Play();
  ASSERT_TRUE(WaitUntil([&] { return player_.View() && player_.View()->FrameSize().isValid(); }, kWaitMs));
  // The view placed at its rectangle and painted: posted work, done by now.
  ASSERT_TRUE(test_support::RunQueued());
  ASSERT_EQ(player_.View()->geometry(), c.expected);
  const QRect inside = c.expected.intersected(window.rect());
  ASSERT_FALSE(inside.isEmpty());
  for (QPoint p : {inside.topLeft(), inside.bottomRight(), inside.center()}) {
    SCOPED_TRACE(testing::Message() << "at " << p.x() << "," << p.y());
    EXPECT_EQ(window.At(p), 'R');
  }
  for (QPoint p : {c.expected.topLeft() - QPoint(1, 0), c.expected.topLeft() - QPoint(0, 1),
                   c.expected.bottomRight() + QPoint(1, 0), c.expected.bottomRight() + QPoint(0, 1)}) {
    if (!window.rect().contains(p)) continue;
    SCOPED_TRACE(testing::Message() << "outside at " << p.x() << "," << p.y());
    EXPECT_EQ(window.At(p), 'M');
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rects, MediaDisplayRectTest,
    testing::Values(RectCase{"Stretched", QRect(10, 20, 100, 50), QRect(10, 20, 100, 50)},
                    RectCase{"OwnSizeAtOrigin", QRect(0, 0, 0, 0), QRect(QPoint(0, 0), kVideoSize)},
                    RectCase{"OwnSizeAtTheAnchor", QRect(30, 40, 0, 0), QRect(QPoint(30, 40), kVideoSize)},
                    RectCase{"Enlarged", QRect(5, 6, 220, 165), QRect(5, 6, 220, 165)},
                    RectCase{"PartlyOutside", QRect(-20, -10, 100, 80), QRect(-20, -10, 100, 80)}),
    [](const testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

// Only when both extents are 0 does the video take its own size. A width of 0 with a height of 50
// stays as given, an empty strip that paints nothing.
TEST_F(MediaPlayerTest, OneZeroExtentIsNoOwnSize) {
  DisplayWindow window;
  OpenInto(videos_->raw, &window, QRect(5, 5, 0, 50));
  player_.Play();
  ASSERT_TRUE(WaitUntil([&] { return player_.View()->FrameSize().isValid(); }, kWaitMs));
  EXPECT_EQ(player_.View()->geometry().size(), QSize(0, 50));
  EXPECT_EQ(window.At(5, 5), 'M');
}

TEST_F(MediaPlayerTest, ARectangleSetWhileClosedIsIgnored) {
  DisplayWindow window;
  player_.SetDisplay(&window);
  // Set before Open on purpose, unlike in OpenInto; the display given on the line before is kept.
  player_.SetDisplayRect(QRect(10, 20, 100, 50));
  player_.SetFileName(Utf8(videos_->raw));
  player_.Open();
  EXPECT_EQ(player_.DisplayRect(), QRect(0, 0, 0, 0));
  player_.Play();
  ASSERT_TRUE(WaitForColour(window, {0, 0}, 'R'));
  EXPECT_EQ(player_.View()->geometry(), QRect(QPoint(0, 0), kVideoSize)) << "the video's own size at (0, 0)";
}

TEST_F(MediaPlayerTest, EachOpenStartsAtTheOwnSizeAgain) {
  DisplayWindow window;
  OpenInto(videos_->raw, &window, QRect(10, 20, 100, 50));
  player_.Close();
  // Ignored, as the player is closed. The Open that follows gets neither a name nor a display, so
  // both have to outlast Close.
  player_.SetDisplayRect(QRect(50, 50, 10, 10));
  player_.Open();
  EXPECT_EQ(player_.DisplayRect(), QRect(0, 0, 0, 0));
  player_.Play();
  // (159, 119) is the last pixel of 160 x 120 at the origin. The rectangle of the first Open ended
  // at (109, 69), so red here means it was not carried over.
  ASSERT_TRUE(WaitForColour(window, {159, 119}, 'R'));
  EXPECT_EQ(window.At(161, 60), 'M');
}

TEST_F(MediaPlayerTest, CloseTakesThePictureAway) {
  DisplayWindow window;
  OpenInto(videos_->raw, &window);
  player_.Play();
  ASSERT_TRUE(WaitForColour(window, {120, 90}, 'R'));
  player_.Close();
  EXPECT_EQ(window.At(120, 90), 'M');
  // The frames the back end told before Close are looked at by now.
  ExpectNothingMoreComes(TMediaPlayer::State::Closed);
  EXPECT_EQ(window.At(120, 90), 'M') << "no frame still under way comes back after Close";
}

TEST_F(MediaPlayerTest, ANewDisplayWindowTakesThePicture) {
  DisplayWindow first;
  DisplayWindow second;
  OpenInto(videos_->raw, &first);
  player_.Play();
  ASSERT_TRUE(WaitForColour(first, {120, 90}, 'R'));
  player_.SetDisplay(&second);
  // Any colour but the window's own will do, because the playback goes on during the change and
  // may have left the red frame by now.
  ASSERT_TRUE(WaitUntil([&] { return second.At(120, 90) != 'M'; }, kWaitMs));
  EXPECT_EQ(first.At(120, 90), 'M');
}

TEST_F(MediaPlayerTest, WithoutADisplayNothingIsDrawnAndThePlaybackStillEnds) {
  player_.SetFileName(Utf8(videos_->raw));
  player_.Open();
  player_.SetDisplayRect(QRect(0, 0, 100, 100));
  player_.Play();
  ASSERT_TRUE(WaitForNotes(1));
  EXPECT_EQ(Names(notes_), "Successful");
  // The view is tied to a display: without one none is made, and the end of the playback must not
  // depend on it.
  EXPECT_EQ(player_.View(), nullptr);
}

TEST_F(MediaPlayerTest, AHiddenDisplayShowsThePictureOnceItIsShown) {
  // The saver hands its panel over while the panel is still hidden.
  DisplayWindow window;
  auto* panel = new QWidget(&window);
  panel->setGeometry(20, 20, 100, 80);
  panel->hide();
  OpenInto(videos_->raw, panel, QRect(0, 0, 100, 80));
  player_.Play();
  // Frames reach the view on the hidden panel, and none shows.
  ASSERT_TRUE(WaitUntil([&] { return player_.View() && player_.View()->FrameSize().isValid(); }, kWaitMs));
  ASSERT_TRUE(test_support::RunQueued());
  EXPECT_EQ(window.At(70, 60), 'M');
  panel->show();
  EXPECT_TRUE(WaitUntil([&] { return window.At(70, 60) != 'M'; }, kWaitMs));
}

TEST_F(MediaPlayerTest, NotificationsOfADestroyedPlayerAreDropped) {
  DisplayWindow window;
  bool notified = false;
  {
    TMediaPlayer player;
    player.OnNotify = [&] { notified = true; };
    player.SetFileName(Utf8(videos_->raw));
    player.Open();
    player.SetDisplay(&window);
    player.Play();
    player.Close();  // posts the abort
  }
  ASSERT_TRUE(test_support::RunQueued());
  EXPECT_FALSE(notified);
  EXPECT_TRUE(window.findChildren<VideoView*>().isEmpty()) << "the picture goes with the player";
}

TEST_F(MediaPlayerTest, ADisplayDestroyedFirstTakesThePictureWithIt) {
  // Held by pointer so that the window can be destroyed while the player still uses it as its
  // display.
  auto window = std::make_unique<DisplayWindow>();
  OpenInto(videos_->raw, window.get());
  player_.Play();
  ASSERT_TRUE(WaitForColour(*window, {120, 90}, 'R'));
  window.reset();
  // The view was a child of the window and went with it, so the player must report none rather
  // than a dangling pointer. The playback goes on without a picture to its normal end.
  EXPECT_EQ(player_.View(), nullptr);
  ASSERT_TRUE(WaitForNotes(1));
  EXPECT_EQ(Names(notes_), "Successful");
  EXPECT_NO_THROW(player_.Close());
}

TEST_F(MediaPlayerTest, OpenRunsNoTimerTickOrNotificationOfTheProgram) {
  // Timer ticks and notifications run between handlers, never inside one: while Open waits for the
  // file's verdict it serves the window system (input, paints), but no timer falls due and no
  // notification is delivered (here the Aborted of the playback that the Open ends).
  DisplayWindow window;
  for (const QString& file : {videos_->raw, videos_->text}) {
    SCOPED_TRACE(file.toStdString());
    OpenInto(videos_->raw, &window);
    player_.Play();
    ASSERT_TRUE(test_support::RunQueued());
    notes_.clear();
    bool ticked = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { ticked = true; });
    timer.start(0);
    player_.SetFileName(Utf8(file));
    try {
      player_.Open();
    } catch (const TMediaPlayerError&) {
    }
    EXPECT_FALSE(ticked) << "a timer ran inside Open";
    EXPECT_TRUE(notes_.empty()) << "a notification ran inside Open";
    ASSERT_TRUE(test_support::RunQueued());
    EXPECT_TRUE(ticked);
    EXPECT_EQ(Names(notes_), "Aborted");
    player_.Close();
  }
}

// The file comes from a function that is called when the test runs, because the suite's folder
// does not exist yet when the cases are built. The phrase is only a part of the message expected.
struct OpenFailureCase {
  const char* name;
  QString (*file)(const Videos&);
  const char* phrase;
};
void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.name; }

// A named pipe in the test's folder (made once), which nothing ever writes to.
QString MakeFifo(const Videos& v, const char* name) {
  const QString path = QDir(v.dir.path()).filePath(QString::fromLatin1(name));
  // An existing pipe is used again, as mkfifo fails on a name that is taken. The mode lets the
  // user read it, so missing permission cannot be what makes Open fail. A null string tells the
  // caller that no pipe could be made.
  if (!QFileInfo::exists(path) && ::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) return QString();
  return path;
}

class MediaOpenFailureTest : public MediaPlayerTest, public testing::WithParamInterface<OpenFailureCase> {};

TEST_P(MediaOpenFailureTest, OpenThrowsTheReasonAndNothingIsOpen) {
  const OpenFailureCase& c = GetParam();
  const QString file = c.file(*videos_);
  DisplayWindow window;
  player_.SetDisplay(&window);
  player_.SetFileName(Utf8(file));
  std::string message;
  try {
    player_.Open();
    FAIL() << "Open must fail";
  } catch (const std::runtime_error& error) {  // the framework's guard catches this base
    message = error.what();
  }
  EXPECT_NE(message.find(c.phrase), std::string::npos) << message;
  if (!file.isEmpty()) {
    EXPECT_NE(message.find(file.toStdString()), std::string::npos) << message;
  }
  EXPECT_FALSE(message.ends_with('.')) << "the error box adds the final stop";
  EXPECT_FALSE(player_.IsOpen());
  EXPECT_THROW(player_.Play(), TMediaPlayerError);
  player_.SetDisplayRect(QRect(0, 0, 240, 180));
  ExpectNothingMoreComes(TMediaPlayer::State::Closed);
  EXPECT_TRUE(notes_.empty());
  EXPECT_EQ(window.At(120, 90), 'M');
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MediaOpenFailureTest,
    testing::Values(
        OpenFailureCase{"NoName", [](const Videos&) { return QString(); }, "No video file is named"},
        OpenFailureCase{
            "MissingFile",
            [](const Videos& v) { return QDir(v.dir.path()).filePath(QStringLiteral("nope.avi")); },
            "does not exist"},
        OpenFailureCase{"Folder", [](const Videos& v) { return v.dir.path(); },
                        "is a folder, not a video file"},
        OpenFailureCase{"TextFile", [](const Videos& v) { return v.text; }, "is not a playable video"},
        // Opened the usual way, a pipe with no writer and a terminal's master hold the GUI thread.
        OpenFailureCase{"NamedPipe", [](const Videos& v) { return MakeFifo(v, "pipe.avi"); },
                        "is not a playable video"},
        OpenFailureCase{"Terminal", [](const Videos&) { return QStringLiteral("/dev/ptmx"); },
                        "is not a playable video"},
        OpenFailureCase{"EndlessDevice", [](const Videos&) { return QStringLiteral("/dev/zero"); },
                        "is not a playable video"},
        OpenFailureCase{"UnknownCodec", [](const Videos& v) { return v.unknownCodec; },
                        "uses the ZZZZ codec, which this build cannot decode"},
        OpenFailureCase{"AudioOnly", [](const Videos& v) { return v.audio; }, "holds no video"}),
    [](const testing::TestParamInfo<OpenFailureCase>& info) { return std::string(info.param.name); });

TEST_F(MediaPlayerTest, AnUnreadableFileFailsWithTheReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file, so no file is unreadable here";
  const QString file = QDir(videos_->dir.path()).filePath(QStringLiteral("locked.avi"));
  ASSERT_TRUE(QFile::copy(videos_->raw, file));
  // With all permission bits gone the file still exists, so the message has to differ from the one
  // for a missing file.
  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
  player_.SetFileName(Utf8(file));
  try {
    player_.Open();
    FAIL() << "Open must fail";
  } catch (const TMediaPlayerError& error) {
    EXPECT_NE(std::string(error.what()).find("cannot be read"), std::string::npos) << error.what();
  }
}

TEST_F(MediaPlayerTest, ANonAsciiFileNameOpens) {
  const QString file = QDir(videos_->dir.path()).filePath(QStringLiteral("Fisch \u00fcber Wasser.avi"));
  ASSERT_TRUE(QFile::copy(videos_->raw, file));
  DisplayWindow window;
  player_.SetFileName(file.toUtf8().toStdString());
  player_.Open();
  player_.SetDisplay(&window);
  player_.SetDisplayRect(QRect(0, 0, 240, 180));
  player_.Play();
  EXPECT_TRUE(WaitForColour(window, {120, 90}, 'R'));
}

// Entries of a folder of /proc/self (its threads, its open descriptors).
int CountEntries(const char* folder) {
  int count = 0;
  // While the folder of descriptors is listed, the iterator's own descriptor is among the entries.
  // It is counted at each call, so two results can be compared, though one alone is one too high.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST_F(MediaPlayerTest, FilesThatWouldNeverDeliverDataLeaveNoThreadAndNoDescriptorBehind) {
  // The back end is loaded and its first Open done, so that what the module itself keeps is counted
  // before.
  player_.SetFileName(Utf8(videos_->raw));
  player_.Open();
  player_.Close();
  const QString pipe = MakeFifo(*videos_, "stuck.avi");
  ASSERT_FALSE(pipe.isEmpty());
  const int threads = CountEntries("/proc/self/task");
  const int fds = CountEntries("/proc/self/fd");
  for (const QString& name : {pipe, QStringLiteral("/dev/ptmx"), QStringLiteral("/dev/tty")}) {
    // Three names, three times each: something left behind by every Open would add up to nine.
    for (int i = 0; i < 3; ++i) {
      player_.SetFileName(Utf8(name));
      EXPECT_THROW(player_.Open(), TMediaPlayerError) << name.toStdString();
      EXPECT_FALSE(player_.IsOpen());
    }
  }
  // Counted right after the last failure, with no wait, so whatever Open started has to be
  // finished by the time it throws.
  EXPECT_EQ(CountEntries("/proc/self/task"), threads);
  EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
}

// A Linux name is bytes: one in Latin-1 is no UTF-8, and it still names the file.
TEST_F(MediaPlayerTest, ALatin1FileNameOpensByItsBytes) {
  // The escape ends at the "o" because that is no hexadecimal digit; a letter from a to f there
  // would be read as part of it. The name is built and copied as a std::string, so its bytes do
  // not pass through QString.
  const std::string file = Utf8(videos_->dir.path()) + "/vid\xe9o.avi";
  std::error_code error;
  std::filesystem::copy_file(Utf8(videos_->raw), file, error);
  ASSERT_FALSE(error) << error.message();
  DisplayWindow window;
  player_.SetFileName(file);
  player_.Open();
  player_.SetDisplay(&window);
  player_.SetDisplayRect(QRect(0, 0, 240, 180));
  player_.Play();
  EXPECT_TRUE(WaitForColour(window, {120, 90}, 'R'));
}

TEST_F(MediaPlayerTest, AMessageShowsANonUtf8NameAsFileNamesAreDecoded) {
  const std::string file = Utf8(videos_->dir.path()) + "/gon\xe9.avi";
  player_.SetFileName(file);
  try {
    player_.Open();
    FAIL() << "Open must fail";
  } catch (const TMediaPlayerError& error) {
    // The lone byte is not valid UTF-8, so the message cannot be searched for the raw name. The
    // expected text is decoded in the way Qt decodes file names.
    const std::string shown = QFile::decodeName(QByteArray::fromStdString(file)).toStdString();
    EXPECT_NE(std::string(error.what()).find(shown), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("does not exist"), std::string::npos) << error.what();
  }
}

// The name is "/tmp", then `folders` parts of `partBytes` letters, each with a slash, then
// "/end.avi". Three parts of 200 make 4 + 3 * 201 + 8 = 615 bytes.
struct LongNameCase {
  const char* name;
  std::size_t folders;  // parts of the name
  std::size_t partBytes;
};
void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.name; }
class MediaLongNameTest : public MediaPlayerTest, public testing::WithParamInterface<LongNameCase> {};

// A name of megabytes costs the message nothing: it is shown shortened, whatever refused it.
TEST_P(MediaLongNameTest, TheMessageShowsTheNameShortened) {
  std::string file = "/tmp";
  for (std::size_t i = 0; i < GetParam().folders; ++i) file += "/" + std::string(GetParam().partBytes, 'n');
  file += "/end.avi";
  player_.SetFileName(file);
  try {
    player_.Open();
    FAIL() << "Open must fail";
  } catch (const TMediaPlayerError& error) {
    const std::string message = error.what();
    // Even the shortest of the names, 615 bytes, is over this limit, so no case can pass with its
    // name shown in full. The end of the name has to survive the shortening, as it tells the user
    // which file is meant.
    EXPECT_LT(message.size(), 600u) << message.substr(0, 600);
    EXPECT_NE(message.find("end.avi"), std::string::npos) << message;
  }
}

// Linux takes paths of up to 4096 bytes and, on common file systems, parts of up to 255. The first
// case is over the path limit with about 804,000 bytes, the second has one part of 3000, and the
// third keeps within both and fails because no such file exists.
INSTANTIATE_TEST_SUITE_P(Names, MediaLongNameTest,
                         testing::Values(LongNameCase{"LongerThanTheSystemTakes", 4000, 200},
                                         LongNameCase{"APartLongerThanTheSystemTakes", 1, 3000},
                                         LongNameCase{"LongButTaken", 3, 200}),
                         [](const testing::TestParamInfo<LongNameCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brisolet::platform
