// How punctually the framework's timer ticks on a real X server (run under Xvfb by
// bench/run-saver-bench.sh): TScrTimer at 50 ms for 200 ticks, the lateness of each tick measured
// from the start of the previous one (the interval is counted from there). Prints the median and the
// worst lateness in milliseconds, and the CPU time per wake-up.
//
//   saver_timer_bench [INTERVAL_MS] [TICKS]

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/framework/ScrTimer.h"

int main(int argc, char** argv) {
  // As the program itself runs on X11 (app/main.cpp): no OpenGL.
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  QApplication qt(argc, argv);
  const int interval = argc > 1 ? std::atoi(argv[1]) : 50;
  const int ticks = argc > 2 ? std::atoi(argv[2]) : 200;
  // A shown window, as the saver has, so that the GUI thread also serves the X connection.
  QWidget window;
  window.resize(200, 150);
  window.show();

  brisolet::platform::TScrTimer timer;
  timer.SetEnabled(false);
  timer.SetInterval(interval);
  QElapsedTimer clock;
  std::vector<qint64> starts;
  starts.reserve(static_cast<std::size_t>(ticks) + 1);
  timer.SetOnTimer([&] {
    starts.push_back(clock.nsecsElapsed());
    if (static_cast<int>(starts.size()) > ticks) {
      timer.SetEnabled(false);
      QCoreApplication::quit();
    }
  });
  timespec c0{}, c1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
  clock.start();
  timer.SetEnabled(true);
  QApplication::exec();
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);

  std::vector<double> late;
  for (std::size_t k = 1; k < starts.size(); ++k)
    late.push_back(static_cast<double>(starts[k] - starts[k - 1]) / 1e6 - interval);
  std::vector<double> sorted = late;
  std::sort(sorted.begin(), sorted.end());
  const double cpuUs = (static_cast<double>(c1.tv_sec - c0.tv_sec) * 1e6 +
                        static_cast<double>(c1.tv_nsec - c0.tv_nsec) / 1e3) /
                       static_cast<double>(starts.size());
  std::printf("timer_interval_ms %d\n", interval);
  std::printf("timer_ticks %zu\n", late.size());
  std::printf("timer_lateness_median_ms %.3f\n", sorted[sorted.size() / 2]);
  std::printf("timer_lateness_worst_ms %.3f\n", sorted.back());
  std::printf("timer_lateness_least_ms %.3f\n", sorted.front());
  std::printf("timer_cpu_per_tick_us %.1f\n", cpuUs);
  return 0;
}
