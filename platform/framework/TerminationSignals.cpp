#include "platform/framework/TerminationSignals.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <thread>
#endif

namespace brisolet::platform {

bool EndsAtOnceWhenStuck(CommandAction mode) { return ShowsSaverWindow(mode); }

#ifdef Q_OS_UNIX

namespace {

// The loop's end of the self-pipe, and the watchdog's.
int g_signalPipe[2] = {-1, -1};
int g_watchdogPipe[2] = {-1, -1};
// Written by the GUI thread, read by the handler: only lock-free atomics are safe there. The
// signals are counted while the mode must end.
std::atomic<bool> g_endAtOnce{false};
std::atomic<int> g_signals{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Only async-signal-safe calls: write, _exit.
void OnSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  if (g_endAtOnce.load()) {
    if (g_signals.fetch_add(1) >= 1) ::_exit(0);
    if (g_watchdogPipe[1] >= 0) {
      [[maybe_unused]] const ssize_t n = ::write(g_watchdogPipe[1], &byte, 1);
    }
  }
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
  errno = savedErrno;
}

// Waits for the first signal in a mode that must end, then gives the clean end a second.
void Watchdog() {
  char byte;
  while (::read(g_watchdogPipe[0], &byte, 1) != 1) {
    if (errno != EINTR) return;
  }
  timespec left{1, 0};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  ::_exit(0);
}

void StartWatchdog() {
  if (g_watchdogPipe[0] >= 0) return;
  if (::pipe2(g_watchdogPipe, O_CLOEXEC) != 0) return;
  ::fcntl(g_watchdogPipe[1], F_SETFL, O_NONBLOCK);
  // The watchdog holds no resource of the program's: it may be left to end with the process.
  std::thread(Watchdog).detach();
}

}  // namespace

void QuitOnTerminationSignals(CommandAction mode) {
  const bool endAtOnce = EndsAtOnceWhenStuck(mode);
  // The watchdog before the flag, so that the handler never sees the flag without its pipe.
  if (endAtOnce) StartWatchdog();
  g_endAtOnce.store(endAtOnce);
  if (g_signalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
  ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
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

#else

void QuitOnTerminationSignals(CommandAction) {}

#endif

}  // namespace brisolet::platform
