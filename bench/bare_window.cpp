// The references for the saver's benchmarks: the barest Qt Widgets program that shows a black
// full-screen window.
//   bare_window                 shows the window. With BRISOLET_BENCH_FIRST_PAINT=1 it prints the
//                               CLOCK_MONOTONIC time of its first paint, as "first-paint <ns>", and
//                               ends, exactly as brisolet's platform layer does (the start-up
//                               benchmark's reference).
//   bare_window --timer MS      the same window with a precise timer of MS milliseconds that does
//                               nothing: the floor of a saver tick (the toolkit's own cost of
//                               waking up for a timer);
//   bare_window --repaint MS    the same timer repainting the whole window on every tick: what a
//                               tick costs that takes the whole screen through Qt's paint.
//   bare_window --end-on-term   the window until SIGTERM, which ends its event loop and the program
//                               as a Qt program ends cleanly (the whole-process start-up benchmark's
//                               reference, bench/saver_process_bench.cpp).
// With a timer it runs until it is ended (SIGTERM); the benchmark counts its CPU from the outside.

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

class BareWindow : public QWidget {
 public:
  // Each paint fills what it is asked for with a colour that changes from paint to paint, so that
  // every repaint really writes the pixels (and the server copies them).
  int shade = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter(this).fillRect(event->rect(), QColor(0, 0, shade & 1));
    if (reported_ || qEnvironmentVariableIntValue("BRISOLET_BENCH_FIRST_PAINT") != 1) return;
    reported_ = true;
    QTimer::singleShot(0, this, [] {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::printf("first-paint %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      std::fflush(stdout);
      QCoreApplication::exit(0);
    });
  }

 private:
  bool reported_ = false;
};

int g_termPipe[2] = {-1, -1};

void OnTerm(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_termPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int interval = 0;
  bool repaint = false;
  bool endOnTerm = false;
  if (argc == 2 && std::strcmp(argv[1], "--end-on-term") == 0) {
    endOnTerm = true;
  } else if (argc == 3 && (std::strcmp(argv[1], "--timer") == 0 || std::strcmp(argv[1], "--repaint") == 0)) {
    interval = std::atoi(argv[2]);
    repaint = std::strcmp(argv[1], "--repaint") == 0;
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--timer MS | --repaint MS | --end-on-term]\n", argv[0]);
    return 2;
  }
  std::unique_ptr<QSocketNotifier> term;
  if (endOnTerm && pipe(g_termPipe) == 0) {
    term = std::make_unique<QSocketNotifier>(g_termPipe[0], QSocketNotifier::Read);
    QObject::connect(term.get(), &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = OnTerm;
    sigaction(SIGTERM, &action, nullptr);
  }
  BareWindow window;
  window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::X11BypassWindowManagerHint);
  window.setGeometry(QGuiApplication::primaryScreen()->geometry());
  window.setCursor(Qt::BlankCursor);
  window.show();
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  if (interval > 0) {
    QObject::connect(&timer, &QTimer::timeout, &window, [&window, repaint] {
      if (!repaint) return;
      ++window.shade;
      window.update();
    });
    timer.start(interval);
  }
  return QApplication::exec();
}
