// CPU seconds per second of playback: TMediaPlayer playing a 640 x 480, 25 fps AVI into an 800 x 600
// display rectangle (decoding, conversion of each frame, one stretched paint), against ffmpeg's bare
// decode of the same file on one thread (-threads 1 -f null), measured in the same run. Counters:
// player_cpu_per_s, ffmpeg_cpu_per_s, ratio (player / ffmpeg), painted_fps, open_ms (how long the
// first Open of the run held the GUI thread; the first one in the process also loads the module and
// FFmpeg's libraries), reopen_ms (Open of the same file again) and peak_rss_mb. The case OnTwoOutputs
// feeds a second output of 1024 x 768 on a window of its own from the same player (the frames
// decoded once for both), and counts its painted frames too (second_painted_fps).
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, so the figure leaves out
// what an X server spends putting the pixels on a screen.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <ctime>

#include "platform/media/MediaPlayer.h"
#include "platform/media/VideoView.h"

namespace {

using brisolet::platform::TMediaPlayer;

constexpr int kSeconds = 8;

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double PeakRssMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

bool RunFfmpeg(const QStringList& arguments) {
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (ffmpeg.isEmpty()) return false;
  QProcess process;
  process.start(ffmpeg,
                QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
  return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

QTemporaryDir& Folder() {
  static QTemporaryDir dir;
  return dir;
}

// A moving test pattern, so that every frame differs as in a real video.
QString MakeVideo(const char* codec) {
  const QString out = QDir(Folder().path()).filePath(QString::fromUtf8(codec) + QStringLiteral(".avi"));
  if (QFile::exists(out)) return out;
  QStringList arguments{
      QStringLiteral("-f"),   QStringLiteral("lavfi"),
      QStringLiteral("-i"),   QStringLiteral("testsrc=size=640x480:rate=25:duration=%1").arg(kSeconds),
      QStringLiteral("-c:v"), QString::fromUtf8(codec)};
  if (QByteArrayView(codec) == "mjpeg") arguments << QStringLiteral("-q:v") << QStringLiteral("3");
  if (QByteArrayView(codec) == "rawvideo") arguments << QStringLiteral("-pix_fmt") << QStringLiteral("bgr24");
  arguments << out;
  return RunFfmpeg(arguments) ? out : QString();
}

void PlayerVersusFfmpeg(benchmark::State& state, const char* codec, int outputs = 1) {
  const QString video = MakeVideo(codec);
  if (video.isEmpty()) {
    state.SkipWithError("ffmpeg could not make the video");
    return;
  }
  for (auto _ : state) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    TMediaPlayer player;
    bool ended = false;
    player.OnNotify = [&] { ended = true; };
    player.SetFileName(video.toStdString());
    QElapsedTimer opening;
    opening.start();
    player.Open();
    const double openMs = double(opening.nsecsElapsed()) / 1e6;
    player.SetDisplay(&window);
    player.SetDisplayRect(QRect(0, 0, 800, 600));
    QWidget second;
    brisolet::platform::VideoView* extra = nullptr;
    if (outputs > 1) {
      second.resize(1024, 768);
      second.show();
      extra = new brisolet::platform::VideoView(&second);
      extra->Place(QRect(0, 0, 1024, 768));
      extra->show();
      player.AddOutput(extra);
    }
    const double cpu0 = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    player.Play();
    while (!ended && wall.elapsed() < (kSeconds + 20) * 1000) QTest::qWait(5);
    const double playerCpu = ProcessCpuSeconds() - cpu0;
    const double seconds = double(wall.elapsed()) / 1000.0;
    const double painted = player.View() ? double(player.View()->ConvertedFrames()) : 0.0;
    const double secondPainted = extra ? double(extra->ConvertedFrames()) : 0.0;

    const double child0 = ChildrenCpuSeconds();
    opening.restart();
    player.Open();
    const double reopenMs = double(opening.nsecsElapsed()) / 1e6;
    player.Close();
    const bool ok = RunFfmpeg({QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-i"), video,
                               QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    const double ffmpegCpu = ChildrenCpuSeconds() - child0;
    if (!ok || !ended) {
      state.SkipWithError("playback or the ffmpeg reference failed");
      return;
    }
    state.SetIterationTime(seconds);
    state.counters["player_cpu_per_s"] = playerCpu / seconds;
    state.counters["ffmpeg_cpu_per_s"] = ffmpegCpu / kSeconds;
    state.counters["ratio"] = (playerCpu / seconds) / (ffmpegCpu / kSeconds);
    state.counters["painted_fps"] = painted / seconds;
    if (extra) state.counters["second_painted_fps"] = secondPainted / seconds;
    state.counters["open_ms"] = openMs;
    state.counters["reopen_ms"] = reopenMs;
    state.counters["peak_rss_mb"] = PeakRssMb();
  }
}

BENCHMARK_CAPTURE(PlayerVersusFfmpeg, MotionJpeg, "mjpeg")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PlayerVersusFfmpeg, MotionJpegOnTwoOutputs, "mjpeg", 2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PlayerVersusFfmpeg, MsVideo1, "msvideo1")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PlayerVersusFfmpeg, Uncompressed, "rawvideo")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
