/*
 * Makes the media files the player tests open and turns grabbed colours back into letters. The
 * videos start as solid-colour PNG frames, which ffmpeg then encodes; the argument list runs from
 * input to codec to output, since ffmpeg applies options to the file named after them. The file
 * with an unknown codec is made without ffmpeg, by patching bytes of an existing AVI. A helper
 * that fails reports it to the running test and gives back an empty string, so callers check for
 * that before they go on.
 */
#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

namespace brisolet::test {

namespace {

// Uses ADD_FAILURE rather than a fatal assertion, because those can only stand in functions that
// return nothing.
bool RunFfmpeg(const QStringList& arguments) {
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (ffmpeg.isEmpty()) {
    ADD_FAILURE() << "ffmpeg is needed to make the test videos (tools/setup.sh installs it)";
    return false;
  }
  QProcess process;
  // Logging errors only keeps the failure text below short, and "-y" overwrites an existing output
  // instead of asking.
  process.start(ffmpeg,
                QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
  // The wait is also false when ffmpeg did not start or ran for more than 60 seconds. The exit
  // code means something only after a normal exit, so it is tested last.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << "ffmpeg failed: " << process.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

}  // namespace

// The order is part of the contract, as the loop tests expect to see "RGBY". The static keeps the
// returned reference valid after the call.
const std::vector<QColor>& FrameColours() {
  static const std::vector<QColor> colours{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                           QColor(255, 255, 0)};
  return colours;
}

namespace {

// ffmpeg's input arguments for the frames, one picture file per colour written into `dir`.
QStringList FrameInput(const QString& dir, const QString& name, QSize size, int fps,
                       const std::vector<QColor>& colours) {
  // The folder carries the video's name, such as "raw.avi.frames", so videos made in one directory
  // don't mix their pictures.
  const QString frames = QDir(dir).filePath(name + QStringLiteral(".frames"));
  QDir().mkpath(frames);
  // Numbers run from 0 without gaps, f0.png to f3.png for four colours, because ffmpeg reads the
  // sequence by counting up.
  for (std::size_t i = 0; i < colours.size(); ++i) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(colours[i]);
    frame.save(QDir(frames).filePath(QStringLiteral("f%1.png").arg(i)));
  }
  // The frame rate stands before "-i" so that it applies to the input pictures. The "%d" is filled
  // in by ffmpeg, not by Qt.
  return {QStringLiteral("-framerate"), QString::number(fps), QStringLiteral("-i"),
          QDir(frames).filePath(QStringLiteral("f%d.png"))};
}

// Codecs without a branch here, such as msvideo1, run with ffmpeg's defaults. The high quality
// settings for the lossy ones keep the colours close enough for ColourLetter.
QStringList CodecArguments(const QString& codec) {
  QStringList arguments{QStringLiteral("-c:v"), codec};
  if (codec == QStringLiteral("rawvideo")) arguments << QStringLiteral("-pix_fmt") << QStringLiteral("bgr24");
  if (codec == QStringLiteral("libx264"))
    arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-crf")
              << QStringLiteral("10");
  if (codec == QStringLiteral("libvpx")) arguments << QStringLiteral("-b:v") << QStringLiteral("2M");
  if (codec == QStringLiteral("mjpeg"))
    arguments << QStringLiteral("-pix_fmt") << QStringLiteral("yuvj420p") << QStringLiteral("-q:v")
              << QStringLiteral("2");
  return arguments;
}

}  // namespace

QString MakeVideo(const QString& dir, const QString& name, const QString& codec, QSize size, int fps,
                  const std::vector<QColor>& colours) {
  const QString out = QDir(dir).filePath(name);
  const QStringList arguments =
      FrameInput(dir, name, size, fps, colours) + CodecArguments(codec) + QStringList{out};
  return RunFfmpeg(arguments) ? out : QString();
}

QString MakeVideoWithLongerSound(const QString& dir, const QString& name, QSize size, int fps,
                                 double soundSeconds, const std::vector<QColor>& colours) {
  const QString out = QDir(dir).filePath(name);
  // A second input, generated by ffmpeg itself. Nothing tells ffmpeg to stop at the shorter
  // stream, so four frames at 10 a second last 0.4 s while a sound of 1.5 s runs on.
  const QStringList sound{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:duration=%1").arg(soundSeconds)};
  const QStringList arguments = FrameInput(dir, name, size, fps, colours) + sound +
                                CodecArguments(QStringLiteral("mjpeg")) +
                                QStringList{QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), out};
  return RunFfmpeg(arguments) ? out : QString();
}

QString MakeUnknownCodecVideo(const QString& from, const QString& to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << from.toStdString();
    return {};
  }
  QByteArray bytes = in.readAll();
  // The stream header's handler and the bitmap header's compression both name the codec.
  const qsizetype strh = bytes.indexOf("strh");
  const qsizetype strf = bytes.indexOf("strf");
  if (strh < 0 || strf < 0) {
    ADD_FAILURE() << "no stream headers in " << from.toStdString();
    return {};
  }
  // Past the 8 bytes of tag and size, the handler is at 4 in the stream header and the compression
  // at 16 in the bitmap header. Replacing four bytes with four keeps the chunk sizes and index
  // offsets valid.
  bytes.replace(strh + 12, 4, "ZZZZ");
  bytes.replace(strf + 8 + 16, 4, "ZZZZ");
  QFile out(to);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
    ADD_FAILURE() << "cannot write " << to.toStdString();
    return {};
  }
  return to;
}

// No codec is named, so ffmpeg chooses the format from the name's extension.
QString MakeAudioOnly(const QString& dir, const QString& name) {
  const QString out = QDir(dir).filePath(name);
  return RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:duration=0.5"), out})
             ? out
             : QString();
}

// Channels from 80 to 170 count as neither high nor low, so (200, 100, 20) gives '?'. The classes
// exclude each other, so the order of the tests doesn't matter.
char ColourLetter(const QColor& colour) {
  const auto high = [](int v) { return v > 170; };
  const auto low = [](int v) { return v < 80; };
  const int r = colour.red(), g = colour.green(), b = colour.blue();
  if (high(r) && low(g) && low(b)) return 'R';
  if (low(r) && high(g) && low(b)) return 'G';
  if (low(r) && low(g) && high(b)) return 'B';
  if (high(r) && high(g) && low(b)) return 'Y';
  if (high(r) && low(g) && high(b)) return 'M';
  // Black is stricter than three low channels: (30, 30, 30) adds up to 90 and gives '?'.
  if (low(r) && low(g) && low(b) && r + g + b < 40) return 'K';
  return '?';
}

}  // namespace brisolet::test
