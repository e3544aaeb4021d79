#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace brisolet::test_support {

bool RunQueued(std::chrono::milliseconds bound) {
  // A queued call of our own, behind everything queued so far; the context drops it when we leave.
  QObject context;
  bool reached = false;
  QTimer::singleShot(0, &context, [&reached] { reached = true; });
  QDeadlineTimer deadline(bound);
  while (!reached && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  return reached;
}

}  // namespace brisolet::test_support
