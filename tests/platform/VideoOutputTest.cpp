// One player feeding several outputs: each frame shown goes to every output attached, decoded once
// for all of them, and each output shows it at its own size. With the real module and videos made
// by ffmpeg (a test pattern with detail in every pixel), each output's picture is checked pixel by
// pixel against the decoded frame stretched to that output's size; with the fake back end and a
// clock moved by hand, attaching, detaching and destroying outputs while frames come.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "MediaPlayerTestSupport.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerModule.h"
#include "platform/media/VideoView.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::platform {
namespace {

// A view that records each frame it is handed.
class RecordingView : public VideoView {
 public:
  using VideoView::VideoView;
  std::vector<const VideoFrame*> frames;

 protected:
  void FrameChanged() override {
    frames.push_back(Frame().get());
    VideoView::FrameChanged();
  }
};

// An output that keeps its whole picture in memory and lends it to the outputs handed the frame
// after it, as the views on an X screen lend what they put straight on.
class PictureOutput : public VideoOutput {
 public:
  explicit PictureOutput(QSize shown) : shown_(shown) {}
  void Place(const QRect&) override {}
  QSize ShownSize() const override { return shown_; }
  quint64 Conversions() const { return ConvertedFrames() - TakenFrames(); }
  QImage picture;

 protected:
  void FrameChanged() override {
    held_ = false;
    if (!Frame()) return;
    picture = QImage(shown_, QImage::Format_RGB32);
    const QRect whole(QPoint(), shown_);
    held_ =
        TakeFromOthers(shown_, whole, picture, QPoint()) || ConvertFrame(shown_, whole, picture, QPoint());
  }
  bool LendPicture(QSize shown, const QRect& part, QImage& target, QPoint at) const override {
    if (!held_ || shown != shown_ || !picture.rect().contains(part)) return false;
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x < part.width(); ++x)
        target.setPixel(at.x() + x, at.y() + y, picture.pixel(part.x() + x, part.y() + y));
    return true;
  }

 private:
  QSize shown_;
  bool held_ = false;
};

// The real back end, counting the frames the player takes from its decoder.
class CountingBackend : public MediaSource {
 public:
  CountingBackend(std::unique_ptr<MediaSource> real, int& taken) : real_(std::move(real)), taken_(taken) {}
  void Open(const std::string& path, int timeoutMs) override { real_->Open(path, timeoutMs); }
  void Reopen() override { real_->Reopen(); }
  void Close() override { real_->Close(); }
  const VideoFrame* Front() override { return real_->Front(); }
  std::unique_ptr<VideoFrame> Take() override {
    std::unique_ptr<VideoFrame> frame = real_->Take();
    if (frame) ++taken_;
    return frame;
  }

 private:
  std::unique_ptr<MediaSource> real_;
  int& taken_;
};

// The pixels of `view`'s picture (a grab, which paints through a picture of the part, not the
// backing store) that differ from `frame` -- decoded, converted at its own size by a converter of
// the frame's kind -- stretched to the view's size, nearest pixel at the centres. -1 when the frame
// cannot be converted.
int WrongPixels(VideoView& view, const VideoFrame& frame) {
  const std::unique_ptr<VideoConverter> converter(frame.ConverterFactory()());
  QImage decoded(frame.Size(), QImage::Format_RGB32);
  if (!converter->Convert(frame, frame.Size(), decoded.rect(), decoded, QPoint(0, 0))) return -1;
  const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (shown.size() != view.size()) return -1;
  int wrong = 0;
  for (int y = 0; y < shown.height(); ++y) {
    const int fy = int((qint64(2 * y + 1) * decoded.height()) / (qint64(2) * shown.height()));
    for (int x = 0; x < shown.width(); ++x) {
      const int fx = int((qint64(2 * x + 1) * decoded.width()) / (qint64(2) * shown.width()));
      // A picture shown smaller than its frame is converted from the samples picked out of the
      // frame's planes, which may round a level or two apart from libswscale's whole frame.
      const QRgb a = shown.pixel(x, y), b = decoded.pixel(fx, fy);
      wrong += std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3 ||
               std::abs(qBlue(a) - qBlue(b)) > 3;
    }
  }
  return wrong;
}

struct TwoOutputsCase {
  const char* name;
  QStringList codec;  // ffmpeg's arguments for the codec
};

std::ostream& operator<<(std::ostream& out, const TwoOutputsCase& c) { return out << c.name; }

class TwoOutputsTest : public testing::TestWithParam<TwoOutputsCase> {};

constexpr int kFrames = 6;

TEST_P(TwoOutputsTest, OneDecoderFeedsTwoOutputsOfDifferentSizesEachStretchedRight) {
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath(QStringLiteral("pattern.avi"));
  QProcess ffmpeg;
  ffmpeg.start(
      QStringLiteral("ffmpeg"),
      QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48:rate=10"),
                  QStringLiteral("-frames:v"), QString::number(kFrames)} +
          GetParam().codec + QStringList{file});
  ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0)
      << ffmpeg.readAllStandardError().toStdString();

  int backends = 0, taken = 0;
  TMediaPlayer player;
  player.UseSource([&](const MediaSourceEvents& events) -> std::unique_ptr<MediaSource> {
    ++backends;
    return std::make_unique<CountingBackend>(std::unique_ptr<MediaSource>(MediaPlayerModule::Get()(events)),
                                             taken);
  });
  bool ended = false;
  player.OnNotify = [&] { ended = true; };
  player.SetFileName(file.toStdString());
  player.Open();

  // The player's own output on its display, wider than the video; another one on a second window,
  // narrower and shorter.
  QWidget display;
  display.resize(240, 180);
  display.show();
  player.SetDisplay(&display);
  player.SetDisplayRect(QRect(10, 20, 150, 101));
  QWidget second;
  second.resize(100, 80);
  auto* narrow = new RecordingView(&second);
  narrow->Place(QRect(5, 5, 37, 29));
  second.show();
  player.AddOutput(narrow);
  player.AddOutput(narrow);
  VideoView* own = player.View();
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->size(), QSize(150, 101));

  player.Play();
  // The first frame, decoded by Open, goes to both at once: the very same frame.
  ASSERT_NE(own->Frame(), nullptr);
  EXPECT_EQ(own->Frame(), narrow->Frame());
  EXPECT_EQ(narrow->frames.size(), 1u) << "an output attached twice is handed each frame once";
  EXPECT_EQ(WrongPixels(*own, *own->Frame()), 0) << "the first frame on the wider output";
  EXPECT_EQ(WrongPixels(*narrow, *narrow->Frame()), 0) << "the first frame on the narrower output";

  ASSERT_TRUE(test::WaitUntil([&] { return ended; }, 15000)) << "the playback did not end";
  EXPECT_EQ(backends, 1);
  EXPECT_EQ(taken, kFrames) << "each frame of the file decoded once for both outputs";
  ASSERT_NE(narrow->Frame(), nullptr);
  EXPECT_EQ(own->Frame(), narrow->Frame()) << "both show the same frame";
  EXPECT_TRUE(narrow->Frame()->IsLast());
  EXPECT_LE(narrow->frames.size(), std::size_t(kFrames));
  for (std::size_t i = 1; i < narrow->frames.size(); ++i)
    EXPECT_NE(narrow->frames[i], narrow->frames[i - 1]) << "a frame handed twice";
  EXPECT_EQ(WrongPixels(*own, *own->Frame()), 0) << "the last frame on the wider output";
  EXPECT_EQ(WrongPixels(*narrow, *narrow->Frame()), 0) << "the last frame on the narrower output";

  player.Close();
  EXPECT_EQ(own->Frame(), nullptr);
  EXPECT_EQ(narrow->Frame(), nullptr) << "Close makes every output black";
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, TwoOutputsTest,
    testing::Values(
        // libswscale's 4:2:0, the converter's own rows for 4:4:4, and libswscale's way for RGB.
        TwoOutputsCase{"MotionJpeg420",
                       {QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-pix_fmt"),
                        QStringLiteral("yuvj420p")}},
        TwoOutputsCase{"MotionJpeg444",
                       {QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-pix_fmt"),
                        QStringLiteral("yuvj444p")}},
        TwoOutputsCase{"Uncompressed",
                       {QStringLiteral("-c:v"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                        QStringLiteral("bgr24")}}),
    [](const testing::TestParamInfo<TwoOutputsCase>& info) { return std::string(info.param.name); });

// On the fake back end and a clock moved by hand.
class OutputsOnSeamsTest : public testing::Test {
 protected:
  void SetUp() override {
    file_ = QDir(dir_.path()).filePath(QStringLiteral("video.avi"));
    QFile any(file_);
    ASSERT_TRUE(any.open(QIODevice::WriteOnly));
    any.write("any");
    any.close();
    media_->video = {QSize(16, 12), {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)}, 100000};
    media_->clock = &clock_;
    player_.UseSource(test::FakeMedia::Maker(media_), &clock_);
    player_.SetFileName(file_.toStdString());
    window_.resize(100, 50);
    window_.show();
  }

  // The colour in the middle of `view`'s picture.
  static QColor Middle(VideoView& view) {
    return view.grab().toImage().pixelColor(view.width() / 2, view.height() / 2);
  }

  QTemporaryDir dir_;
  QString file_;
  std::shared_ptr<test::FakeMedia> media_ = std::make_shared<test::FakeMedia>();
  test::FakeMediaClock clock_;
  TMediaPlayer player_;
  QWidget window_;
};

TEST_F(OutputsOnSeamsTest, OutputsAttachedAndDetachedWhileFramesComeGetTheFramesShownMeanwhile) {
  auto* a = new RecordingView(&window_);
  auto* b = new RecordingView(&window_);
  a->Place(QRect(0, 0, 40, 30));
  b->Place(QRect(50, 0, 20, 50));
  player_.Open();
  player_.AddOutput(a);
  player_.AddOutput(b);
  EXPECT_TRUE(a->frames.empty()) << "nothing is shown before Play";
  player_.Play();
  ASSERT_EQ(a->frames.size(), 1u);
  EXPECT_EQ(b->frames, a->frames);
  EXPECT_EQ(Middle(*a), QColor(255, 0, 0));
  EXPECT_EQ(Middle(*b), QColor(255, 0, 0));

  clock_.Advance(100000);
  ASSERT_EQ(a->frames.size(), 2u);
  EXPECT_EQ(b->frames, a->frames);
  EXPECT_EQ(Middle(*b), QColor(0, 255, 0));

  // Detached: b keeps its picture and gets no more frames; attached again, it shows the standing
  // frame at once.
  player_.RemoveOutput(b);
  clock_.Advance(100000);
  EXPECT_EQ(a->frames.size(), 3u);
  EXPECT_EQ(b->frames.size(), 2u);
  EXPECT_EQ(Middle(*a), QColor(0, 0, 255));
  EXPECT_EQ(Middle(*b), QColor(0, 255, 0)) << "a detached output keeps its last picture";
  player_.AddOutput(b);
  ASSERT_EQ(b->frames.size(), 3u);
  EXPECT_EQ(b->frames.back(), a->frames.back());
  EXPECT_EQ(Middle(*b), QColor(0, 0, 255));

  // An output destroyed while attached is forgotten.
  delete b;
  ASSERT_EQ(media_->taken.size(), 3u);
  clock_.Advance(100000);
  player_.Play();
  clock_.Advance(100000);
  EXPECT_EQ(a->frames.size(), 5u) << "the replay's first frame and the second";
  EXPECT_EQ(Middle(*a), QColor(0, 255, 0));

  player_.Close();
  EXPECT_EQ(a->Frame(), nullptr);
  EXPECT_EQ(Middle(*a), QColor(0, 0, 0)) << "Close makes the attached outputs black";
}

TEST_F(OutputsOnSeamsTest, WithoutADisplayTheAttachedOutputsStillGetEveryFrameAndTheReplaysFirst) {
  auto* a = new RecordingView(&window_);
  a->Place(QRect(0, 0, 40, 30));
  player_.Open();
  player_.AddOutput(a);
  std::vector<TMPNotifyValues> notes;
  player_.OnNotify = [&] { notes.push_back(player_.NotifyValue()); };
  player_.Play();
  clock_.Advance(300000);
  test_support::RunQueued();
  ASSERT_EQ(notes.size(), 1u) << "the playback of three frames ended";
  ASSERT_EQ(a->frames.size(), 3u);
  EXPECT_EQ(player_.View(), nullptr) << "no own output without a display";
  const VideoFrame* first = a->frames.front();
  player_.Play();
  ASSERT_EQ(a->frames.size(), 4u);
  EXPECT_EQ(a->frames.back(), first) << "the replay shows the kept first frame at once";
  EXPECT_EQ(Middle(*a), QColor(255, 0, 0));
}

// The outputs of one player, in the order attached, and how many of the three frames each converts
// itself: one that shows the frame at the size of an output attached before it takes that one's
// picture.
struct SharedConversionCase {
  const char* name;
  std::vector<QSize> shown;
  std::vector<quint64> conversions;
};

class SharedConversionTest : public OutputsOnSeamsTest,
                             public testing::WithParamInterface<SharedConversionCase> {};

TEST_P(SharedConversionTest, AnOutputShowingTheFrameAsOneBeforeItTakesItsPicture) {
  const SharedConversionCase& c = GetParam();
  std::vector<std::unique_ptr<PictureOutput>> outputs;
  player_.Open();
  for (QSize size : c.shown) {
    outputs.push_back(std::make_unique<PictureOutput>(size));
    player_.AddOutput(outputs.back().get());
  }
  player_.Play();
  clock_.Advance(200000);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(outputs[i]->ConvertedFrames(), 3u) << "every frame is shown";
    EXPECT_EQ(outputs[i]->Conversions(), c.conversions[i]);
    // The same picture as an output of that size converting it itself.
    PictureOutput alone(c.shown[i]);
    alone.SetFrame(outputs[i]->Frame());
    EXPECT_EQ(alone.Conversions(), 1u);
    EXPECT_EQ(outputs[i]->picture, alone.picture);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SharedConversionTest,
    testing::Values(SharedConversionCase{"OneOutput", {QSize(40, 30)}, {3}},
                    SharedConversionCase{"TwoOfTheSameSize", {QSize(40, 30), QSize(40, 30)}, {3, 0}},
                    SharedConversionCase{"TwoOfOtherSizes", {QSize(40, 30), QSize(20, 50)}, {3, 3}},
                    SharedConversionCase{
                        "TheThirdLikeTheFirst", {QSize(40, 30), QSize(20, 50), QSize(40, 30)}, {3, 3, 0}}),
    [](const testing::TestParamInfo<SharedConversionCase>& info) { return std::string(info.param.name); });

TEST_F(OutputsOnSeamsTest, AnOutputRemovedOrDestroyedLendsNoMoreAndTheNextConvertsItself) {
  auto a = std::make_unique<PictureOutput>(QSize(40, 30));
  PictureOutput b(QSize(40, 30));
  player_.Open();
  player_.AddOutput(a.get());
  player_.AddOutput(&b);
  player_.Play();
  EXPECT_EQ(b.TakenFrames(), 1u);
  EXPECT_EQ(b.Conversions(), 0u);

  // Removed, it keeps the picture of the frame it was handed last, and lends nothing of it.
  player_.RemoveOutput(a.get());
  clock_.Advance(100000);
  EXPECT_EQ(b.ConvertedFrames(), 2u);
  EXPECT_EQ(b.Conversions(), 1u) << "the frame shown after the removal is converted by the output left";
  EXPECT_EQ(a->ConvertedFrames(), 1u);

  // Attached again, it comes after b: b converts the next frame and a takes b's picture.
  player_.AddOutput(a.get());
  EXPECT_EQ(b.ConvertedFrames(), 2u) << "the standing frame goes only to the output attached";
  clock_.Advance(100000);
  EXPECT_EQ(b.Conversions(), 2u);
  EXPECT_EQ(a->TakenFrames(), 1u);
  EXPECT_EQ(a->picture, b.picture);

  // Destroyed while attached, it is never asked again: the replay's first frame is b's own.
  a.reset();
  clock_.Advance(100000);
  test_support::RunQueued();
  player_.Play();
  EXPECT_EQ(b.ConvertedFrames(), 4u);
  EXPECT_EQ(b.Conversions(), 3u);
}

}  // namespace
}  // namespace brisolet::platform
