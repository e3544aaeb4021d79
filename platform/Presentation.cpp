/*
 * Puts a screen saver on the desktop: it settles Qt's scaling, blacks out the screen area the
 * saver window leaves free, ends the saver on input, on loss of activation or on a termination
 * signal, and can report the time of the first paint. PrepareForQt has to run before the
 * application object is made, because Qt reads the environment variables at start-up, while the
 * covers and the input watch need that object. Event filters notice what happens, and zero-length
 * timers put the reaction off until the current event has been handled.
 */
#include "platform/Presentation.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#else
#include <chrono>
#endif

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QRegion>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef Q_OS_WIN
#include "platform/Win32Host.h"
#endif

namespace brisolet::platform {

// Only the configuration keeps the scaling in force; for other actions ChooseDisplayPixels turns
// it off, so that one Qt unit is one screen pixel.
bool ScalesWithScreen(CommandAction action) { return action == CommandAction::Config; }

void ChooseDisplayPixels(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  if (ScalesWithScreen(ParseCommandLine(args, std::getenv("XSCREENSAVER_WINDOW")).action)) return;
  // Neither a factor of the user's nor one the platform derives from the screen.
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  qunsetenv("QT_USE_PHYSICAL_DPI");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

void PrepareForQt(int argc, char** argv) {
  // A value already set wins, while an empty one counts as unset. With "none" the xcb platform
  // loads no OpenGL integration.
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  ChooseDisplayPixels(argc, argv);
}

// With the saver at 0,0 sized 1920 x 1080 and screens of 1920 x 1080 at 0,0 and 1280 x 1024 at
// 1920,0, the first screen leaves nothing and the second comes back whole. A screen the saver
// covers in part may be split into several rectangles.
std::vector<QRect> CoverRects(const QList<QRect>& screens, const QRect& saver) {
  std::vector<QRect> rects;
  for (const QRect& screen : screens) {
    if (screen.isEmpty()) continue;
    // Nothing beside the saver is covered twice: a monitor that overlaps one before it (a mirror
    // of it) adds only what is its own.
    QRegion own = QRegion(screen) - QRegion(saver);
    for (const QRect& r : rects) own -= QRegion(r);
    for (const QRect& part : own) rects.push_back(part);
  }
  return rects;
}

MonitorCovers::MonitorCovers(QWidget* saver) : saver_(saver) {
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    Follow(screen);
    UpdateSoon();
  });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &MonitorCovers::UpdateSoon);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &MonitorCovers::UpdateSoon);
  // Screens already present send no screenAdded, so they are followed here.
  for (QScreen* screen : QGuiApplication::screens()) Follow(screen);
  Update();
}

MonitorCovers::~MonitorCovers() = default;

void MonitorCovers::Follow(QScreen* screen) {
  connect(screen, &QScreen::geometryChanged, this, &MonitorCovers::UpdateSoon);
}

// Several changes come together when a monitor is plugged in or out; the covers follow once they
// have settled, and only after Qt has taken a removed screen off its list.
void MonitorCovers::UpdateSoon() {
  if (updateQueued_) return;
  updateQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before Update runs, so that a change arriving during the update queues another one.
    updateQueued_ = false;
    Update();
  });
}

void MonitorCovers::Update() {
  // Without a saver there is no area to leave free, and the present covers stay as they are.
  if (!saver_) return;
  QList<QRect> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens.append(screen->geometry());
  const std::vector<QRect> wanted = CoverRects(screens, saver_->geometry());
  while (windows_.size() > wanted.size()) windows_.pop_back();
  // Covers are reused by index: surplus ones are gone by now, missing ones are made, and each then
  // gets its rectangle. With two windows and three rectangles only the third is new.
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (i == windows_.size()) {
      // The cover has no parent; the unique_ptr moved into windows_ is its owner.
      auto cover = std::make_unique<QWidget>(
          nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::X11BypassWindowManagerHint);
      cover->setObjectName(QStringLiteral("SaverCover"));
      cover->setWindowTitle(QStringLiteral("SaverCover"));
      cover->setAutoFillBackground(true);
      QPalette pal = cover->palette();
      pal.setColor(QPalette::Window, Qt::black);
      cover->setPalette(pal);
      cover->setCursor(Qt::BlankCursor);
      // The saver keeps the activation; a cover only hides its monitor.
      cover->setAttribute(Qt::WA_ShowWithoutActivating);
      windows_.push_back(std::move(cover));
    }
    QWidget* cover = windows_[i].get();
    cover->setGeometry(wanted[i]);
    cover->show();
    cover->raise();
  }
}

bool MonitorCovers::Owns(const QWidget* widget) const {
  if (widget == nullptr) return false;
  const QWidget* top = widget->window();
  for (const auto& cover : windows_)
    if (cover.get() == top) return true;
  return false;
}

bool MonitorCovers::OwnsWindow(const QWindow* window) const {
  // Climbs the parents so that a native child window inside a cover is recognised too.
  for (const QWindow* w = window; w != nullptr; w = w->parent())
    for (const auto& cover : windows_)
      if (cover->windowHandle() == w) return true;
  return false;
}

// The pointers are borrowed: a later Update may destroy the widgets behind them.
std::vector<QWidget*> MonitorCovers::Windows() const {
  std::vector<QWidget*> shown;
  for (const auto& cover : windows_) shown.push_back(cover.get());
  return shown;
}

// The origin is in global coordinates, as the MouseMove case compares it with globalPosition.
// Without a threshold movement is swallowed but does not end the saver.
SaverInputWatch::SaverInputWatch(QWidget* saver, QPoint origin, std::optional<int> threshold,
                                 std::function<void()> onInput)
    : saver_(saver), origin_(origin), threshold_(threshold), onInput_(std::move(onInput)) {
  QCoreApplication::instance()->installEventFilter(this);
  // A start in the inactive state must not count as a loss of activation; the handler below fires
  // only after the application has been active once.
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

// Input passes the application's filter first for a QWindow and then for a QWidget, so both kinds
// are matched. isAncestorOf stops at window borders, which leaves a dialog opened over the saver
// with its own input.
bool SaverInputWatch::Concerns(QObject* watched) const {
  if (!saver_) return false;
  if (auto* widget = qobject_cast<QWidget*>(watched))
    return widget == saver_ || saver_->isAncestorOf(widget) || (covers_ && covers_->Owns(widget));
  if (auto* window = qobject_cast<QWindow*>(watched)) {
    for (const QWindow* w = window; w != nullptr; w = w->parent())
      if (w == saver_->windowHandle()) return true;
    return covers_ && covers_->OwnsWindow(window);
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
        // Distance is measured from the fixed origin, so slow drift adds up, and one axis is
        // enough. With a threshold of 10 and an origin of 100,100, the point 110,95 does nothing
        // and 111,100 fires.
        if (std::abs(moved.x()) > *threshold_ || std::abs(moved.y()) > *threshold_) Fire();
      }
      return true;
    }
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
      // Swallowed without firing, since a release may belong to a press made before the saver came
      // up.
      return Concerns(watched);
    default:
      return false;
  }
}

void SaverInputWatch::Fire() {
  // Repeated input is ignored, so onInput_ is called at most once.
  if (fired_) return;
  fired_ = true;
  // Queued: the saver closes after the event that ended it has been handled.
  QTimer::singleShot(0, this, [this] {
    if (onInput_) onInput_();
  });
}

#ifdef Q_OS_UNIX

namespace {

// The signal handler writes to end 1 and the event loop reads from end 0. The value -1 means that
// no pair has been made yet, which is how QuitOnTerminationSignals recognises a repeated call.
int g_signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions such as write, so it passes on one
// byte and leaves the quitting to the notifier.
void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

}  // namespace

void QuitOnTerminationSignals() {
  if (g_signalPipe[0] >= 0) return;
  // If this fails, the signals keep the handling they had. The write end is made non-blocking
  // next, so a full buffer cannot hang the handler.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
  ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read,
                                       QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char byte;
    // Takes the byte out; left unread, it would activate the notifier again.
    [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
    QCoreApplication::exit(0);
  });
  // The handlers go in last, when the pair and its reader are ready.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

#else

void QuitOnTerminationSignals() {}

#endif

#ifdef Q_OS_WIN

namespace {

// Lives as long as the saver form; it tells Windows of the saver at every show and hide.
class SaverOnWindows : public QObject {
 public:
  SaverOnWindows(QWidget* saver, std::function<void()> onClosed)
      : QObject(saver), onClosed_(std::move(onClosed)) {
    saver->installEventFilter(this);
    // A saver already visible has had its Show event, so the filter would miss it.
    if (saver->isVisible()) Tell(true);
  }
  // Covers a saver destroyed without a Hide event; after one, told_ makes this call do nothing.
  ~SaverOnWindows() override { Tell(false); }

 private:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        Tell(true);
        break;
      case QEvent::Hide:
        Tell(false);
        break;
      case QEvent::Close:
        // Runs within the close event, before the form handles it; the filter returns false, so
        // the form still receives the event.
        if (onClosed_) onClosed_();
        break;
      default:
        break;
    }
    return false;
  }

  void Tell(bool running) {
    // Passes on changes only, so repeated Show or Hide events are reported once.
    if (running == told_) return;
    told_ = running;
    win32::TellScreenSaverRunning(running);
  }

  std::function<void()> onClosed_;
  bool told_ = false;
};

}  // namespace

void FollowSaverOnWindows(QWidget* saver, std::function<void()> onClosed) {
  // The saver is the parent and deletes this object with itself.
  new SaverOnWindows(saver, std::move(onClosed));
}

#else

void FollowSaverOnWindows(QWidget*, std::function<void()>) {}

#endif

namespace {

class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(QWidget* form) : QObject(form) { form->installEventFilter(this); }

 private:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      // Later paints must not queue a second report.
      done_ = true;
      // After the paint handler, once the backing store has gone to the screen.
      QTimer::singleShot(0, this, [] {
#ifdef Q_OS_UNIX
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Joins both fields into one nanosecond count: 2 s and 5 ns print as 2000000005.
        std::printf("first-paint %lld\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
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

void InstallFirstPaintProbe(QWidget* form) {
  // An unset or non-numeric variable reads as 0. The probe ends the program after its first paint,
  // so it must stay out of ordinary runs.
  if (qEnvironmentVariableIntValue("BRISOLET_BENCH_FIRST_PAINT") != 1) return;
  new FirstPaintProbe(form);
}

}  // namespace brisolet::platform
