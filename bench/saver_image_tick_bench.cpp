// The cost of one image tick of the saver window in the real widget on a real X server (run under
// Xvfb by bench/run-saver-bench.sh): a 200 x 160 picture moving 5 pixels a tick over a full screen.
// The program's CPU and the X server's are counted over many ticks (from the kernel's per-thread
// run times, to the nanosecond), each tick being taken to the screen before the next (through Qt's
// paint, or put straight onto the window through the form's own X connection, as the form does on
// an X screen), and compared with two references measured in the same run:
//   - the same widget redrawing the whole screen on every tick;
//   - three plain copies of R's bytes (the physical floor of a tick: restore, picture, screen).
//
// The direct put is measured twice: through shared memory (what the form uses) and with the pixels
// in the request (its fall-back where the X server cannot read the program's memory).
//
//   saver_image_tick_bench XSERVER_PID [TICKS]
// prints one "name value" line per figure. Each figure is the least disturbed of five batches.

#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "design/SettingsStore.h"
#include "platform/controls/ErrorReporter.h"
#include "platform/framework/Application.h"
#include "platform/registry/FileBackend.h"
#include "saver/SaverForm.h"

namespace {

using brisolet::TSaverForm;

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

// The form whose ticks are measured.
TSaverForm* measured = nullptr;

// Waits until the X server has handled everything sent so far, on Qt's connection and on the one
// through which the form puts its ticks.
void SyncWithServer() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 != nullptr) {
    xcb_connection_t* c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  }
  if (measured != nullptr && measured->Canvas.Screen().Direct()) measured->Canvas.Screen().Direct()->Sync();
}

// The ticks that reached the screen so far: the paints and the direct puts.
int Shown(int paints) {
  const brisolet::platform::DirectPut* put =
      measured != nullptr ? measured->Canvas.Screen().Direct() : nullptr;
  return paints + (put != nullptr ? static_cast<int>(put->Puts()) : 0);
}

// Takes what is pending to the screen, as the event loop does between two ticks. The server is not
// waited for here (the saver never waits for it either); each measurement syncs once at its end, so
// that all the server's work for its rounds is counted.
void Flush() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// Counts the paints that reach the window's backing store.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct Cost {
  double programUs;
  double serverUs;
  double userUs;    // the program's part in user space
  double systemUs;  // and in the kernel
};

double Us(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); }

template <class Fn>
Cost MeasureOnce(long server, int ticks, Fn& tick) {
  const long self = static_cast<long>(getpid());
  rusage r0{}, r1{};
  getrusage(RUSAGE_SELF, &r0);
  const std::int64_t p0 = RunTimeNs(self);
  const std::int64_t s0 = RunTimeNs(server);
  for (int i = 0; i < ticks; ++i) tick();
  SyncWithServer();
  const std::int64_t p1 = RunTimeNs(self);
  const std::int64_t s1 = RunTimeNs(server);
  getrusage(RUSAGE_SELF, &r1);
  return {static_cast<double>(p1 - p0) / 1000.0 / ticks, static_cast<double>(s1 - s0) / 1000.0 / ticks,
          (Us(r1.ru_utime) - Us(r0.ru_utime)) / ticks, (Us(r1.ru_stime) - Us(r0.ru_stime)) / ticks};
}

// The machine is shared: of several batches the one least disturbed by others (the least program
// and server time together) counts.
constexpr int kBatches = 5;

template <class Fn>
Cost Measure(long server, int ticks, Fn&& tick) {
  Cost best{};
  for (int batch = 0; batch < kBatches; ++batch) {
    const Cost c = MeasureOnce(server, std::max(ticks / kBatches, 1), tick);
    if (batch == 0 || c.programUs + c.serverUs < best.programUs + best.serverUs) best = c;
  }
  return best;
}

// Three plain copies of R (220 x 180 pixels of 4 bytes) between full-screen buffers, moving by 5
// pixels per round like the picture: snapshot to buffer, picture to buffer, buffer to screen.
double ThreeCopiesUs(int screenW, int screenH, int rounds) {
  const int rw = 220;
  const int rh = 180;
  const std::size_t stride = static_cast<std::size_t>(screenW) * 4;
  std::vector<unsigned char> snapshot(stride * screenH, 1), buffer(stride * screenH, 2),
      screen(stride * screenH, 3);
  std::vector<unsigned char> picture(static_cast<std::size_t>(rw) * 4 * rh, 4);
  timespec t0{}, t1{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  int x = 0, y = 0, dx = 5, dy = 5;
  for (int round = 0; round < rounds; ++round) {
    x += dx;
    y += dy;
    if (x < 0 || x > screenW - rw) dx = -dx, x += 2 * dx;
    if (y < 0 || y > screenH - rh) dy = -dy, y += 2 * dy;
    for (int row = 0; row < rh; ++row) {
      const std::size_t at = (static_cast<std::size_t>(y + row) * stride) + static_cast<std::size_t>(x) * 4;
      std::memcpy(&buffer[at], &snapshot[at], static_cast<std::size_t>(rw) * 4);
      std::memcpy(&buffer[at], &picture[static_cast<std::size_t>(row) * rw * 4],
                  static_cast<std::size_t>(rw) * 4);
      std::memcpy(&screen[at], &buffer[at], static_cast<std::size_t>(rw) * 4);
    }
    asm volatile("" : : "r"(screen.data()) : "memory");
  }
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
  const double ns =
      static_cast<double>(t1.tv_sec - t0.tv_sec) * 1e9 + static_cast<double>(t1.tv_nsec - t0.tv_nsec);
  return ns / 1000.0 / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s XSERVER_PID [TICKS]\n", argv[0]);
    return 2;
  }
  const long server = std::strtol(argv[1], nullptr, 10);
  const int ticks = argc > 2 ? std::atoi(argv[2]) : 4000;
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

  // A 100 x 80 bitmap shown at 200 x 160 from the centre, floating by 5 and 5.
  QImage bitmap(100, 80, QImage::Format_RGB32);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) bitmap.setPixel(x, y, qRgb(x * 2, y * 3, 128));
  const QString file = QDir(dir.path()).filePath(QStringLiteral("pic.bmp"));
  bitmap.save(file, "BMP");
  brisolet::design::SaverSettings design;
  design.VideoImage = false;
  design.ImageFile = file.toStdString();
  design.ImageWidth = 200;
  design.ImageHeight = 160;
  design.Pos = 3;
  design.Effect = 1;
  design.HstepF = 5;
  design.VstepF = 5;
  design.EffectSpeed = 50;
  brisolet::design::SettingsStore(app.RegistryBackend()).Write(design, design.FileName);

  TSaverForm form(&app);
  measured = &form;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                      Qt::X11BypassWindowManagerHint);
  form.setGeometry(screen);
  form.show();
  // The benchmark drives the ticks itself.
  form.ImageTimer->SetEnabled(false);
  QElapsedTimer wait;
  wait.start();
  while ((form.windowHandle() == nullptr || !form.windowHandle()->isExposed()) && wait.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  Flush();
  PaintCounter counter;
  form.ShowBox->installEventFilter(&counter);

  auto tick = [&] {
    form.ImageTimerTimer();
    Flush();
  };
  // The fixed cost of one round: a 1 x 1 rectangle painted and taken to the screen.
  QWidget bare(&form);
  bare.setAttribute(Qt::WA_OpaquePaintEvent);
  bare.setGeometry(0, 0, 1, 1);
  bare.show();
  auto round = [&] {
    bare.update();
    Flush();
  };
  auto fullRedraw = [&] {
    form.ImageTimerTimer();
    form.ShowBox->update();
    Flush();
  };
  for (int i = 0; i < 200; ++i) tick();  // warm-up: the snapshot, caches
  counter.paints = 0;
  const int putsBefore = Shown(0);
  const Cost ours = Measure(server, ticks, tick);
  const int oursPaints = counter.paints;
  const int oursPuts = Shown(0) - putsBefore;
  const bool direct = form.Canvas.Screen().Direct() != nullptr;
  const bool shared = direct && form.Canvas.Screen().Direct()->SharedMemory();
  // Under a profiler only the ticks are of interest.
  if (qEnvironmentVariableIsSet("SAVER_BENCH_TICKS_ONLY")) {
    std::printf("tick_program_us %.1f\ntick_server_us %.1f\n", ours.programUs, ours.serverUs);
    return 0;
  }
  for (int i = 0; i < 50; ++i) round();
  const Cost fixed = Measure(server, ticks, round);
  for (int i = 0; i < 50; ++i) fullRedraw();
  const Cost full = Measure(server, std::max(ticks / 8, 100), fullRedraw);
  // The ticks at their real pace, from the form's own timer every 50 ms, for five seconds: each now
  // also pays for waking the thread up, with caches gone cold in between.
  const long self = static_cast<long>(getpid());
  form.ImageTimer->SetInterval(50);
  const std::int64_t pp0 = RunTimeNs(self);
  const std::int64_t ps0 = RunTimeNs(server);
  counter.paints = 0;
  const int pacedBefore = Shown(0);
  form.ImageTimer->SetEnabled(true);
  QEventLoop loop;
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  form.ImageTimer->SetEnabled(false);
  SyncWithServer();
  const int pacedTicks = std::max(Shown(counter.paints) - pacedBefore, 1);
  const double pacedProgramUs = static_cast<double>(RunTimeNs(self) - pp0) / 1000.0 / pacedTicks;
  const double pacedServerUs = static_cast<double>(RunTimeNs(server) - ps0) / 1000.0 / pacedTicks;
  // The direct put with the pixels in the request instead of shared memory.
  Cost plain{};
  if (direct) {
    form.Canvas.Screen().Replace(
        brisolet::platform::OpenDirectPut(form.ShowBox, brisolet::platform::DirectPutTransport::Plain));
    for (int i = 0; i < 200; ++i) tick();
    if (form.Canvas.Screen().Direct()) plain = Measure(server, ticks, tick);
  }
  double copies = 0;
  for (int batch = 0; batch < kBatches; ++batch) {
    const double c = ThreeCopiesUs(screen.width(), screen.height(), ticks);
    if (batch == 0 || c < copies) copies = c;
  }

  std::printf("screen %dx%d\n", screen.width(), screen.height());
  std::printf("ticks %d paints %d puts %d (%s)\n", ticks, oursPaints, oursPuts,
              direct ? (shared ? "direct, shared memory" : "direct, pixels in the request") : "Qt's paint");
  std::printf("tick_program_us %.1f\n", ours.programUs);
  std::printf("tick_server_us %.1f\n", ours.serverUs);
  std::printf("tick_program_user_us %.1f\n", ours.userUs);
  std::printf("tick_program_system_us %.1f\n", ours.systemUs);
  std::printf("round_program_us %.1f\n", fixed.programUs);
  std::printf("round_server_us %.1f\n", fixed.serverUs);
  std::printf("full_program_us %.1f\n", full.programUs);
  std::printf("full_server_us %.1f\n", full.serverUs);
  std::printf("paced_ticks %d\n", pacedTicks);
  std::printf("paced_program_us %.1f\n", pacedProgramUs);
  std::printf("paced_server_us %.1f\n", pacedServerUs);
  std::printf("three_copies_us %.1f\n", copies);
  if (direct && shared) {
    std::printf("tick_plain_program_us %.1f\n", plain.programUs);
    std::printf("tick_plain_server_us %.1f\n", plain.serverUs);
  }
  std::printf("ratio_tick_to_full %.3f\n",
              (ours.programUs + ours.serverUs) / (full.programUs + full.serverUs));
  std::printf("ratio_program_to_copies %.2f\n", ours.programUs / copies);
  return 0;
}
