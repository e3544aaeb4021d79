// The reference for the start-up benchmark: the barest Qt Widgets program that shows a black
// full-screen window. With BRISOLET_BENCH_FIRST_PAINT=1 it prints the CLOCK_MONOTONIC time of its
// first paint, as "first-paint <ns>", and ends, exactly as brisolet's platform layer does.

#include <time.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class BareWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter(this).fillRect(event->rect(), Qt::black);
    if (reported_ || qEnvironmentVariableIntValue("BRISOLET_BENCH_FIRST_PAINT") != 1) return;
    reported_ = true;
    QTimer::singleShot(0, this, [] {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::printf("first-paint %lld\n",
                  static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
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
  BareWindow window;
  window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::X11BypassWindowManagerHint);
  window.setGeometry(QGuiApplication::primaryScreen()->geometry());
  window.setCursor(Qt::BlankCursor);
  window.show();
  return QApplication::exec();
}
