// The random start and the next file through the real back end (FFmpeg's libraries, the module),
// on videos made here by ffmpeg whose every frame shows its own number as its grey: Open asked to
// start at half the file shows the key frame at or before its middle first, the replay starts at
// frame 0, and a file prepared meanwhile follows the last frame at PlayNext with its own first
// frame. The player's clock is moved by hand; the test waits only for the back end's frames.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/media/MediaPlayer.h"
#include "platform/media/VideoOutput.h"
#include "tests/platform/MediaPlayerTestSupport.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::platform {
namespace {

using test::FakeMediaClock;
using test::Names;
using test::WaitUntil;

constexpr int kFrames = 60;
constexpr int kFps = 30;
constexpr int kWaitMs = 20000;
constexpr qint64 kRefreshUs = 1000000 / 60;

// Frame n's luma is 16 + 3n in the video range (16 to 235), so the full-range grey on the screen is
// 3n * 255 / 219; a tinted file's frames are reddish.
int FrameNumber(const QColor& colour) {
  const double grey = 0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue();
  return qRound(grey * 219 / (3 * 255));
}

struct Seen {
  int pass;
  int number;
  bool tinted;
  qint64 startUs;
};

// An output that writes down every frame it is handed: its pass and the number its picture shows.
class NumberingOutput : public VideoOutput {
 public:
  void Place(const QRect&) override {}
  std::vector<Seen> seen;

 protected:
  void FrameChanged() override {
    if (!Frame()) return;
    QImage pixel(1, 1, QImage::Format_RGB32);
    if (!ConvertFrame(QSize(1, 1), QRect(0, 0, 1, 1), pixel, QPoint())) {
      seen.push_back({-1, -1, false, -1});
      return;
    }
    const QColor colour = pixel.pixelColor(0, 0);
    seen.push_back(
        {Frame()->Pass(), FrameNumber(colour), colour.red() - colour.blue() > 60, Frame()->StartTime()});
  }
};

// `out` made by ffmpeg from the numbered frames with `codec` (its arguments), or a failure reported.
bool MakeNumbered(const QString& out, const QStringList& codec, bool tinted) {
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (ffmpeg.isEmpty()) {
    ADD_FAILURE() << "ffmpeg is needed to make the test videos (tools/setup.sh installs it)";
    return false;
  }
  const QString frames =
      QStringLiteral("nullsrc=s=64x48:r=%1:d=%2,format=yuv444p,geq=lum='16+3*N':cb=%3:cr=%4")
          .arg(kFps)
          .arg(double(kFrames) / kFps)
          .arg(tinted ? 90 : 128)
          .arg(tinted ? 190 : 128);
  QProcess process;
  process.start(ffmpeg, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                    QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    frames, QStringLiteral("-frames:v"), QString::number(kFrames)} +
                            codec + QStringList{out});
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << "ffmpeg failed: " << process.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

struct FileCase {
  const char* name;
  const char* file;
  QStringList codec;
  int keyFrameAtHalf;  // the key frame at or before the file's middle
};

const QStringList kMotionJpeg{QStringLiteral("-c:v"),     QStringLiteral("mjpeg"), QStringLiteral("-pix_fmt"),
                              QStringLiteral("yuvj420p"), QStringLiteral("-q:v"),  QStringLiteral("2")};
// A key frame every 20 frames and none else.
const QStringList kH264{QStringLiteral("-c:v"),
                        QStringLiteral("libx264"),
                        QStringLiteral("-pix_fmt"),
                        QStringLiteral("yuv420p"),
                        QStringLiteral("-crf"),
                        QStringLiteral("10"),
                        QStringLiteral("-g"),
                        QStringLiteral("20"),
                        QStringLiteral("-keyint_min"),
                        QStringLiteral("20"),
                        QStringLiteral("-sc_threshold"),
                        QStringLiteral("0")};

const FileCase kFileCases[] = {
    // Every frame of Motion JPEG is a key frame: the middle one itself.
    {"MotionJpegAvi", "numbered.avi", kMotionJpeg, 30},
    {"H264Matroska", "numbered.mkv", kH264, 20},
    {"H264Mp4", "numbered.mp4", kH264, 20},
};

class MediaRandomStartFile : public testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    file_ = dir_.filePath(QString::fromLatin1(GetParam().file));
    next_ = dir_.filePath(QStringLiteral("tinted.avi"));
    ASSERT_TRUE(MakeNumbered(file_, GetParam().codec, false));
    ASSERT_TRUE(MakeNumbered(next_, kMotionJpeg, true));
    // The module's back end, on a clock moved by hand.
    player_.UseSource({}, &clock_);
    player_.AddOutput(&output_);
    player_.OnNotify = [this] {
      notes_.push_back(player_.NotifyValue());
      if (onNotify_) onNotify_();
    };
  }
  // Moves the clock on, a screen refresh at a time (the player shows no more frames than that),
  // while the back end's frames come, until the playback's notification has come.
  bool PlayToTheEnd() {
    const std::size_t before = notes_.size();
    return WaitUntil(
        [&] {
          clock_.Advance(kRefreshUs);
          return notes_.size() > before;
        },
        kWaitMs);
  }

  QTemporaryDir dir_;
  QString file_, next_;
  FakeMediaClock clock_;
  NumberingOutput output_;
  TMediaPlayer player_;
  std::vector<TMPNotifyValues> notes_;
  std::function<void()> onNotify_;
};

TEST_P(MediaRandomStartFile, StartsAtTheKeyFrameBeforeTheMiddleThenLoopsFromFrameZero) {
  const FileCase& c = GetParam();
  player_.SetStartFraction(0.5);
  player_.SetFileName(file_.toStdString());
  ASSERT_NO_THROW(player_.Open());
  player_.Play();
  ASSERT_TRUE(WaitUntil([&] { return !output_.seen.empty(); }, kWaitMs));
  EXPECT_EQ(output_.seen[0].pass, 0);
  EXPECT_EQ(output_.seen[0].number, c.keyFrameAtHalf) << "the first pass starts at that key frame";

  // The replay from the notification: the second pass starts at the file's first frame.
  onNotify_ = [&] {
    if (notes_.size() == 1) player_.Play();
  };
  ASSERT_TRUE(PlayToTheEnd());
  ASSERT_EQ(Names(notes_), "Successful");
  for (const Seen& seen : output_.seen) {
    if (seen.pass == 0) {
      EXPECT_GE(seen.number, c.keyFrameAtHalf) << "the first pass shows the file's second half";
    }
  }
  ASSERT_TRUE(WaitUntil([&] { return output_.seen.back().pass == 1; }, kWaitMs));
  EXPECT_EQ(output_.seen.back().number, 0) << "the loop's second pass starts at frame 0";
  EXPECT_LE(output_.seen[output_.seen.size() - 2].number, kFrames - 1);

  // The next file, prepared while this one plays, follows its last frame at once.
  player_.PrepareNext(next_.toStdString());
  ASSERT_TRUE(
      WaitUntil([&] { return player_.NextFileState() != TMediaPlayer::NextState::Opening; }, kWaitMs));
  ASSERT_EQ(player_.NextFileState(), TMediaPlayer::NextState::Ready) << player_.NextError();
  EXPECT_EQ(player_.NextVideoSize(), QSize(64, 48));
  std::size_t seenAtEnd = 0;
  onNotify_ = [&] {
    if (notes_.size() != 2) return;
    seenAtEnd = output_.seen.size();
    player_.PlayNext(QRect(0, 0, 64, 48));
  };
  ASSERT_TRUE(PlayToTheEnd());
  ASSERT_EQ(Names(notes_), "Successful,Successful");
  ASSERT_GT(output_.seen.size(), seenAtEnd);
  EXPECT_FALSE(output_.seen[seenAtEnd - 1].tinted) << "the old file's last frame stood until PlayNext";
  EXPECT_TRUE(output_.seen[seenAtEnd].tinted) << "the next file's frame, handed at PlayNext";
  EXPECT_EQ(output_.seen[seenAtEnd].pass, 0) << "its first one";
  EXPECT_EQ(output_.seen[seenAtEnd].startUs, 0) << "its first one";
  EXPECT_EQ(player_.FileName(), next_.toStdString());
  ASSERT_TRUE(PlayToTheEnd());
  EXPECT_EQ(Names(notes_), "Successful,Successful,Successful");
  for (std::size_t i = seenAtEnd; i < output_.seen.size(); ++i) EXPECT_TRUE(output_.seen[i].tinted);
}

INSTANTIATE_TEST_SUITE_P(Table, MediaRandomStartFile, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

}  // namespace
}  // namespace brisolet::platform
