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
// With a timer it runs until it is ended (SIGTERM); the benchmark counts its CPU from the outside.

#include <time.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int interval = 0;
  bool repaint = false;
  if (argc == 3 && (std::strcmp(argv[1], "--timer") == 0 || std::strcmp(argv[1], "--repaint") == 0)) {
    interval = std::atoi(argv[2]);
    repaint = std::strcmp(argv[1], "--repaint") == 0;
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--timer MS | --repaint MS]\n", argv[0]);
    return 2;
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
