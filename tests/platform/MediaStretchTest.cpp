// The module's converter (the one an output makes from its frames, VideoConverter) stretching a
// frame a few rows at a time gives the very pixels of the long way: the whole frame converted at
// its own size, then each target pixel taken from the frame's pixel nearest to its centre; and a
// part of the stretched picture written at a point of a larger target is that part of it, with
// nothing around it touched. Real frames from the back end, of videos with detail
// in every pixel (ffmpeg's test pattern), in every chroma layout, at sizes that leave a short or odd
// last band or rows that do not end on a 64-byte line, and at target sizes wider, narrower, taller
// and shorter. The whole frame is checked against the ffmpeg program's own picture of it where the
// picture is flat (libswscale's right-most columns once came out black for rows off the line).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/media/MediaPlayerModule.h"
#include "platform/media/MediaSource.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::platform {
namespace {

struct StretchCase {
  const char* name;
  const char* pixelFormat;  // ffmpeg's name of the JPEG's chroma layout
  QSize video;
};

std::ostream& operator<<(std::ostream& out, const StretchCase& c) { return out << c.name; }

class MediaStretchTest : public testing::TestWithParam<StretchCase> {};

std::unique_ptr<VideoFrame> FirstFrameOf(const QString& file) {
  test::BackendVerdicts verdicts;
  std::unique_ptr<MediaSource> backend(MediaPlayerModule::Get()(verdicts.Events()));
  if (verdicts.Open(*backend, file.toStdString(), 8000).kind != MediaVerdict::Loaded) return nullptr;
  // The frame outlives its back end, as one the view keeps does.
  std::unique_ptr<VideoFrame> frame = backend->Take();
  backend->Close();
  return frame;
}

TEST_P(MediaStretchTest, FewRowsAtATimeGiveThePixelsOfTheWholeFrameStretched) {
  const StretchCase& c = GetParam();
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath(QStringLiteral("pattern.avi"));
  QProcess ffmpeg;
  ffmpeg.start(
      QStringLiteral("ffmpeg"),
      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
       QStringLiteral("lavfi"), QStringLiteral("-i"),
       QStringLiteral("testsrc=size=%1x%2:rate=5:duration=1").arg(c.video.width()).arg(c.video.height()),
       QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-pix_fmt"),
       QString::fromLatin1(c.pixelFormat), QStringLiteral("-q:v"), QStringLiteral("2"), file});
  ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0)
      << ffmpeg.readAllStandardError().toStdString();
  const QString png = QDir(dir.path()).filePath(QStringLiteral("first.png"));
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                file, QStringLiteral("-frames:v"), QStringLiteral("1"), png});
  ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0)
      << ffmpeg.readAllStandardError().toStdString();

  const std::unique_ptr<VideoFrame> frame = FirstFrameOf(file);
  ASSERT_NE(frame, nullptr) << "no frame came";
  ASSERT_EQ(frame->Size(), c.video);
  ASSERT_NE(frame->ConverterFactory(), nullptr);
  const std::unique_ptr<VideoConverter> converter(frame->ConverterFactory()());
  QImage whole(c.video, QImage::Format_RGB32);
  ASSERT_TRUE(converter->Convert(*frame, c.video, whole.rect(), whole, QPoint(0, 0)));
  // The whole frame itself, against ffmpeg's picture of it, where the picture is flat (at colour
  // edges ffmpeg blends the chroma, which differs by far more than rounding): the last columns of a
  // row too.
  const QImage qt = QImage(png).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(qt.size(), c.video);
  auto close = [](QRgb a, QRgb b, int by) {
    return std::abs(qRed(a) - qRed(b)) <= by && std::abs(qGreen(a) - qGreen(b)) <= by &&
           std::abs(qBlue(a) - qBlue(b)) <= by;
  };
  int far = 0, flat = 0;
  for (int y = 0; y < c.video.height(); ++y)
    for (int x = 0; x < c.video.width(); ++x) {
      bool even = true;
      for (int dy = -2; dy <= 2 && even; ++dy)
        for (int dx = -2; dx <= 2 && even; ++dx)
          even = close(qt.pixel(std::clamp(x + dx, 0, c.video.width() - 1),
                                std::clamp(y + dy, 0, c.video.height() - 1)),
                       qt.pixel(x, y), 4);
      if (!even) continue;
      ++flat;
      if (!close(whole.pixel(x, y), qt.pixel(x, y), 40)) ++far;
    }
  ASSERT_GT(flat, c.video.width() * c.video.height() / 8) << "the pattern has flat parts";
  EXPECT_EQ(far, 0) << "pixels of the converted frame far from Qt's conversion";

  const QSize targets[] = {{c.video.width() * 5 / 4, c.video.height() * 5 / 4},
                           {c.video.width() / 2 + 1, c.video.height() / 3 + 1},
                           {c.video.width(), c.video.height() + 1},
                           {c.video.width() * 2 + 3, c.video.height() - 1},
                           {1, 1}};
  for (const QSize& size : targets) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    QImage target(size, QImage::Format_RGB32);
    target.fill(0xff123456u);
    ASSERT_TRUE(converter->Convert(*frame, size, target.rect(), target, QPoint(0, 0)))
        << "every layout is stretched by rows";
    const auto stretched = [&](int x, int y) {
      const int fy = int((qint64(2 * y + 1) * c.video.height()) / (qint64(2) * size.height()));
      const int fx = int((qint64(2 * x + 1) * c.video.width()) / (qint64(2) * size.width()));
      return whole.pixel(fx, fy) | 0xff000000u;
    };
    // A picture shown smaller than a 4:2:0 frame is converted from the samples picked out of the
    // frame's planes by the converter's own rows, which may round a level or two apart from
    // libswscale's whole frame; the other layouts are converted the same way either way.
    const int rounding = QByteArray(c.pixelFormat) == "yuvj420p" ? 3 : 0;
    int wrong = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        if (!close(target.pixel(x, y), stretched(x, y), rounding)) ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels that differ from the whole frame stretched";

    // A part from the middle of the stretched picture, written at (3, 2) of a marked larger target.
    const QRect part(size.width() / 3, size.height() / 4, std::max(1, size.width() / 2),
                     std::max(1, size.height() / 2));
    QImage larger(part.width() + 7, part.height() + 5, QImage::Format_ARGB32_Premultiplied);
    constexpr QRgb kMark = 0xff654321u;
    larger.fill(kMark);
    ASSERT_TRUE(converter->Convert(*frame, size, part, larger, QPoint(3, 2)));
    int wrongInPart = 0, touchedAround = 0;
    for (int y = 0; y < larger.height(); ++y)
      for (int x = 0; x < larger.width(); ++x) {
        const QPoint in = QPoint(x, y) - QPoint(3, 2) + part.topLeft();
        if (part.contains(in))
          wrongInPart += !close(larger.pixel(x, y), stretched(in.x(), in.y()), rounding);
        else
          touchedAround += larger.pixel(x, y) != kMark;
      }
    EXPECT_EQ(wrongInPart, 0) << "pixels of the part that differ from the picture stretched";
    EXPECT_EQ(touchedAround, 0) << "pixels beyond the part written";
  }
  QImage tooSmall(4, 4, QImage::Format_RGB32);
  EXPECT_FALSE(converter->Convert(*frame, c.video, QRect(0, 0, 8, 8), tooSmall, QPoint(0, 0)))
      << "a part that does not fit the target is refused";
  EXPECT_FALSE(converter->Convert(*frame, QSize(8, 8), QRect(4, 4, 8, 8), whole, QPoint(0, 0)))
      << "a part beyond the shown picture is refused";
}

// At the frame's own size libswscale writes a canvas of whole 64-byte rows (the screen's) in one
// go, and one of other rows band by band: the same pixels either way.
TEST(MediaConvertTest, AWholeFrameWrittenStraightInMatchesOneWrittenByBands) {
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath(QStringLiteral("pattern.avi"));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=128x50:rate=5:duration=1"), QStringLiteral("-c:v"),
                QStringLiteral("mjpeg"), QStringLiteral("-pix_fmt"), QStringLiteral("yuvj420p"), file});
  ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0)
      << ffmpeg.readAllStandardError().toStdString();
  const std::unique_ptr<VideoFrame> frame = FirstFrameOf(file);
  ASSERT_NE(frame, nullptr);
  const QSize size = frame->Size();
  // Rows of 512 bytes from a 64-byte boundary, and rows of 516 bytes.
  std::vector<uchar> whole(std::size_t(512) * std::size_t(size.height()) + 64);
  uchar* aligned = whole.data() + (64 - reinterpret_cast<quintptr>(whole.data()) % 64) % 64;
  QImage straight(aligned, size.width(), size.height(), 512, QImage::Format_RGB32);
  std::vector<uchar> banded(std::size_t(516) * std::size_t(size.height()));
  QImage byBands(banded.data(), size.width(), size.height(), 516, QImage::Format_RGB32);
  straight.fill(0xff123456u);
  byBands.fill(0xff654321u);
  const std::unique_ptr<VideoConverter> converter(frame->ConverterFactory()());
  ASSERT_TRUE(converter->Convert(*frame, size, straight.rect(), straight, QPoint(0, 0)));
  ASSERT_TRUE(converter->Convert(*frame, size, byBands.rect(), byBands, QPoint(0, 0)));
  int wrong = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      wrong += (straight.pixel(x, y) | 0xff000000u) != (byBands.pixel(x, y) | 0xff000000u);
  EXPECT_EQ(wrong, 0);
}

// A frame at its own size written into a wider picture (a part of the window's backing store, rows
// of whole 64-byte lines that go on beyond the part): the frame's pixels, and nothing beyond each
// row's end written, whatever libswscale's vector code writes past a row.
TEST(MediaConvertTest, AFrameAtItsOwnSizeInAWiderPictureWritesNothingBeyondItsRows) {
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath(QStringLiteral("pattern.avi"));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc=size=100x50:rate=5:duration=1"), QStringLiteral("-c:v"),
                QStringLiteral("mjpeg"), QStringLiteral("-pix_fmt"), QStringLiteral("yuvj420p"), file});
  ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0)
      << ffmpeg.readAllStandardError().toStdString();
  const std::unique_ptr<VideoFrame> frame = FirstFrameOf(file);
  ASSERT_NE(frame, nullptr);
  const QSize size = frame->Size();
  const std::unique_ptr<VideoConverter> converter(frame->ConverterFactory()());
  QImage own(size, QImage::Format_RGB32);
  ASSERT_TRUE(converter->Convert(*frame, size, own.rect(), own, QPoint(0, 0)));
  // Rows of 576 bytes (144 pixels) from a 64-byte boundary: 44 marked pixels after each row of 100.
  std::vector<uchar> memory(std::size_t(576) * std::size_t(size.height()) + 64);
  uchar* aligned = memory.data() + (64 - reinterpret_cast<quintptr>(memory.data()) % 64) % 64;
  QImage wider(aligned, 144, size.height(), 576, QImage::Format_RGB32);
  constexpr QRgb kMark = 0xff123456u;
  wider.fill(kMark);
  ASSERT_TRUE(converter->Convert(*frame, size, own.rect(), wider, QPoint(0, 0)));
  int wrong = 0, beyond = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < 144; ++x) {
      if (x < size.width())
        wrong += (wider.pixel(x, y) | 0xff000000u) != (own.pixel(x, y) | 0xff000000u);
      else
        beyond += wider.pixel(x, y) != kMark;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(beyond, 0) << "pixels beyond the rows written";
}

INSTANTIATE_TEST_SUITE_P(Layouts, MediaStretchTest,
                         testing::Values(StretchCase{"Chroma420", "yuvj420p", QSize(64, 48)},
                                         StretchCase{"Chroma420RowsOffTheLine", "yuvj420p", QSize(66, 48)},
                                         StretchCase{"Chroma420ShortLastBand", "yuvj420p", QSize(66, 50)},
                                         StretchCase{"Chroma420OddHeight", "yuvj420p", QSize(64, 45)},
                                         StretchCase{"Chroma422", "yuvj422p", QSize(66, 50)},
                                         StretchCase{"Chroma444", "yuvj444p", QSize(70, 37)}),
                         [](const testing::TestParamInfo<StretchCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brisolet::platform
