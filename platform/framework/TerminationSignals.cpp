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
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <thread>
#endif

namespace brisolet::platform {

bool EndsAtOnceWhenStuck(CommandAction mode) { return ShowsSaverWindow(mode); }

std::optional<int> EndAskedBySignal() {
  if (TerminationAsked()) return kExitDone;
  return std::nullopt;
}

#ifdef Q_OS_UNIX

namespace {

// The loop's end of the self-pipe, and the watchdog's.
int g_signalPipe[2] = {-1, -1};
int g_watchdogPipe[2] = {-1, -1};
// Written by the GUI thread, read by the handler: only lock-free atomics are safe there. The end is
// sure from the first instruction until the event loop runs; the signals are counted while it is.
std::atomic<bool> g_caught{false};
std::atomic<bool> g_endAtOnce{true};
std::atomic<bool> g_asked{false};
std::atomic<int> g_signals{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// Only async-signal-safe calls: write, _exit.
void OnSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  g_asked.store(true);
  if (g_endAtOnce.load()) {
    if (g_signals.fetch_add(1) >= 1) ::_exit(kExitDone);
    if (g_watchdogPipe[1] >= 0) {
      [[maybe_unused]] const ssize_t n = ::write(g_watchdogPipe[1], &byte, 1);
    }
  }
  if (g_signalPipe[1] >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
  }
  errno = savedErrno;
}

// Waits for the first signal while the end must be sure, then gives the clean end a second.
void Watchdog() {
  char byte;
  while (::read(g_watchdogPipe[0], &byte, 1) != 1) {
    if (errno != EINTR) return;
  }
  timespec left{1, 0};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  ::_exit(kExitDone);
}

void StartWatchdog() {
  if (::pipe2(g_watchdogPipe, O_CLOEXEC) != 0) {
    g_watchdogPipe[0] = g_watchdogPipe[1] = -1;
    return;
  }
  ::fcntl(g_watchdogPipe[1], F_SETFL, O_NONBLOCK);
  // The watchdog holds no resource of the program's: it may be left to end with the process.
  std::thread(Watchdog).detach();
}

void DrainSignalPipe() {
  char bytes[64];
  while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void CatchTerminationSignals() {
  if (g_caught.exchange(true)) return;
  // The pipes and the watchdog before the handlers, so that a handler never finds them missing.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
    g_signalPipe[0] = g_signalPipe[1] = -1;
  StartWatchdog();
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  // SIGHUP and SIGINT stay ignored when the program was started so: nohup asks for that, and so does
  // a shell for the jobs it starts in the background.
  for (const int signal : {SIGHUP, SIGINT}) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  // Ignored rather than caught: nothing to record, and no blocking call elsewhere is interrupted.
  // The program starts no other program, which would inherit it.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void QuitOnTerminationSignals(CommandAction mode) {
  CatchTerminationSignals();
  // From the loop's first run (Run's, or a start-up box's) the mode's rule holds.
  QTimer::singleShot(0, QCoreApplication::instance(),
                     [mode] { g_endAtOnce.store(EndsAtOnceWhenStuck(mode)); });
  static QSocketNotifier* notifier = nullptr;
  if (notifier || g_signalPipe[0] < 0) return;
  // A byte already there (a signal before the loop) makes the loop's first round end it.
  notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    DrainSignalPipe();
    // Every loop, nested modal ones included; main() asks TerminationAsked() before it starts
    // the main loop after a start-up box that this ended.
    QCoreApplication::exit(kExitDone);
  });
  QObject::connect(notifier, &QObject::destroyed, [] { notifier = nullptr; });
}

bool TerminationAsked() { return g_asked.load(); }

#else

void CatchTerminationSignals() {}
void QuitOnTerminationSignals(CommandAction) {}
bool TerminationAsked() { return false; }

#endif

}  // namespace brisolet::platform
