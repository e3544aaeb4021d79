#include "platform/Presentation.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace brisolet::platform {

SaverInputWatch::SaverInputWatch(QWidget* saver, QPoint origin, std::optional<int> threshold,
                                 std::function<void()> onInput)
    : saver_(saver), origin_(origin), threshold_(threshold), onInput_(std::move(onInput)) {
  QCoreApplication::instance()->installEventFilter(this);
  wasActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
  // The box of an error shown over the saver keeps the application active; only another program
  // taking the activation ends the saver.
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive) {
      wasActive_ = true;
    } else if (wasActive_ && saver_ && saver_->isVisible()) {
      Fire();
    }
  });
}

SaverInputWatch::~SaverInputWatch() {
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeEventFilter(this);
}

bool SaverInputWatch::Concerns(QObject* watched) const {
  if (!saver_) return false;
  if (auto* widget = qobject_cast<QWidget*>(watched))
    return widget == saver_ || saver_->isAncestorOf(widget);
  if (auto* window = qobject_cast<QWindow*>(watched)) {
    for (const QWindow* w = window; w != nullptr; w = w->parent())
      if (w == saver_->windowHandle()) return true;
  }
  return false;
}

bool SaverInputWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      if (!Concerns(watched)) return false;
      Fire();
      return true;
    case QEvent::MouseMove: {
      if (!Concerns(watched)) return false;
      if (threshold_) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QPoint moved = at - origin_;
        if (std::abs(moved.x()) > *threshold_ || std::abs(moved.y()) > *threshold_) Fire();
      }
      return true;
    }
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
      return Concerns(watched);
    default:
      return false;
  }
}

void SaverInputWatch::Fire() {
  if (fired_) return;
  fired_ = true;
  // Queued: the saver closes after the event that ended it has been handled.
  QTimer::singleShot(0, this, [this] {
    if (onInput_) onInput_();
  });
}

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

void QuitOnTerminationSignals() {
  if (g_signalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
  ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read,
                                       QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char byte;
    [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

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
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-paint %lld\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return false;
  }
  bool done_ = false;
};

}  // namespace

void InstallFirstPaintProbe(QWidget* form) {
  if (qEnvironmentVariableIntValue("BRISOLET_BENCH_FIRST_PAINT") != 1) return;
  new FirstPaintProbe(form);
}

}  // namespace brisolet::platform
