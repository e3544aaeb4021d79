#include "bench/FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <time.h>
#endif

namespace brisolet::bench {

namespace {

class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(QWidget* form) : QObject(form) { form->installEventFilter(this); }

 private:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      // After the paint handler, once the backing store has gone to the screen.
      QTimer::singleShot(0, this, [] {
#ifdef Q_OS_UNIX
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-paint %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
#else
        // The performance counter, through the standard library's monotonic clock.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("first-paint %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
#endif
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return false;
  }
  bool done_ = false;
};

}  // namespace

void InstallFirstPaintProbe(QWidget* form) { new FirstPaintProbe(form); }

}  // namespace brisolet::bench
