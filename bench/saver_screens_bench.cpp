// One round of the video saver with Screens 1 on the monitors of the X server it runs on (Xvfb,
// its monitors cut by bench/screens-bench.sh): the real saver window and the real player, a video
// of 25 frames a second in an 800 x 600 panel at the centre of every monitor. After a warm-up of
// 2 s it measures for SECONDS: the frames the player showed (each frame counts once, however many
// outputs it goes to), the frames each monitor's output converted, the program's CPU and the X
// server's. Prints one line:
//   monitors=N frames=F converted=C1,C2 program_cpu_s=P xserver_cpu_s=X seconds=S

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "design/SettingsStore.h"
#include "platform/controls/ErrorReporter.h"
#include "platform/controls/FrameCount.h"
#include "platform/framework/Application.h"
#include "platform/media/VideoView.h"
#include "platform/registry/FileBackend.h"
#include "saver/SaverForm.h"

namespace {

// Nanoseconds that all threads of process `pid` have run, from /proc/PID/task/*/schedstat.
std::int64_t RunTimeNs(long pid) {
  std::int64_t total = 0;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream in(task.path() / "schedstat");
    std::int64_t ns = 0;
    if (in >> ns) total += ns;
  }
  return total;
}

// The event loop for `ms`, waiting as the program does between events.
void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s XSERVER_PID VIDEO [SECONDS]\n", argv[0]);
    return 2;
  }
  const long server = std::strtol(argv[1], nullptr, 10);
  const std::string video = argv[2];
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 10;
  // As the program itself runs on X11 (app/main.cpp): no OpenGL.
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  QApplication qt(argc, argv);

  QTemporaryDir dir;
  brisolet::platform::TApplication::Seams seams;
  seams.errors = std::make_unique<brisolet::platform::StderrErrorReporter>();
  seams.registry = std::make_unique<brisolet::registry::FileBackend>(
      std::filesystem::path(dir.filePath(QStringLiteral("user.reg")).toStdString()));
  seams.command = brisolet::platform::ParseCommandLine({"/s"}, nullptr);
  brisolet::platform::TApplication app(std::move(seams));

  brisolet::design::SaverSettings design;
  design.VideoImage = true;
  design.FileName = video;
  design.Hsize = 800;
  design.Vsize = 600;
  design.Pos = 3;
  design.Effect = 0;
  design.Screens = 1;
  brisolet::design::SettingsStore(app.RegistryBackend()).Write(design, design.FileName);

  brisolet::TSaverForm form(&app);
  // Presented as the framework presents the saver: over the primary, spanning the rest itself.
  form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                      Qt::X11BypassWindowManagerHint);
  form.setGeometry(QGuiApplication::primaryScreen()->geometry());
  form.show();
  RunFor(2000);
  // What each monitor's output converted itself, and what it took from an output before it (the
  // same frame at the same size and part): the primary's view first.
  const auto converted = [&form] {
    std::vector<std::uint64_t> counts;
    const auto count = [&counts](const brisolet::platform::VideoView& view) {
      counts.push_back(view.ConvertedFrames() - view.TakenFrames());
      counts.push_back(view.TakenFrames());
    };
    if (const brisolet::platform::VideoView* view = form.MediaPlayer1->View()) count(*view);
    for (const auto& other : form.Others)
      if (other->view != nullptr) count(*other->view);
    return counts;
  };
  const std::vector<std::uint64_t> c0 = converted();
  const std::uint64_t f0 = brisolet::platform::FramesCounted();
  const std::int64_t p0 = RunTimeNs(static_cast<long>(QCoreApplication::applicationPid()));
  const std::int64_t x0 = RunTimeNs(server);
  QElapsedTimer clock;
  clock.start();
  RunFor(seconds * 1000);
  const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const std::uint64_t f1 = brisolet::platform::FramesCounted();
  const std::vector<std::uint64_t> c1 = converted();
  const std::int64_t p1 = RunTimeNs(static_cast<long>(QCoreApplication::applicationPid()));
  const std::int64_t x1 = RunTimeNs(server);
  std::string outputs, taken;
  for (std::size_t i = 0; i + 1 < c1.size() && i + 1 < c0.size(); i += 2) {
    outputs += (i == 0 ? "" : ",") + std::to_string(c1[i] - c0[i]);
    taken += (i == 0 ? "" : ",") + std::to_string(c1[i + 1] - c0[i + 1]);
  }
  std::printf(
      "monitors=%zu frames=%llu converted=%s taken=%s program_cpu_s=%.4f xserver_cpu_s=%.4f seconds=%.3f\n",
      form.Others.size() + 1, static_cast<unsigned long long>(f1 - f0), outputs.c_str(), taken.c_str(),
      static_cast<double>(p1 - p0) / 1e9, static_cast<double>(x1 - x0) / 1e9, elapsed);
  form.close();
  return 0;
}
