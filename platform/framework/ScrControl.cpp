#include "platform/framework/ScrControl.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/controls/Guard.h"
#include "platform/framework/Application.h"
#include "platform/framework/FpsMeter.h"
#include "platform/framework/MapExposure.h"
#include "platform/framework/MonitorCovers.h"
#include "platform/framework/SaverGrab.h"
#include "platform/framework/SaverInputWatch.h"
#include "platform/framework/SaverSession.h"
#include "platform/framework/ScrSettings.h"
#include "platform/os/X11.h"
#ifdef Q_OS_WIN
#include "platform/os/Win32Host.h"
#endif

namespace brisolet::platform {

namespace {

bool OnWayland() { return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")); }

FormTraits TraitsOf(QWidget* form) {
  FormTraits traits;
  if (auto* base = dynamic_cast<TScrBase*>(form)) {
    traits.purpose = base->Purpose;
    if (dynamic_cast<TScrDialog*>(form) != nullptr)
      traits.kind = FormKind::ScrDialog;
    else if (dynamic_cast<TScrForm*>(form) != nullptr)
      traits.kind = FormKind::ScrForm;
  }
  return traits;
}

// Makes a window of ours inside another program's window `foreign` and returns it; the caller puts
// the form into it.
std::unique_ptr<QWidget> MakeWindowInside(std::uint32_t foreign, QSize size, bool input) {
  auto host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
  host->setAttribute(Qt::WA_NativeWindow);
  host->setGeometry(0, 0, size.width(), size.height());
  host->winId();
  QWindow* parent = QWindow::fromWinId(foreign);
  // Qt's stand-in for the other program's window becomes the QObject parent of ours, and deleting
  // it would take our window away behind the widget's back: it is kept for the whole run (one a
  // host window, and a run shows in one), held here so that it is never lost.
  // Never destroyed, so that no stand-in goes after the toolkit at the process's end.
  static auto* standIns = new std::vector<QWindow*>();
  standIns->push_back(parent);
  if (QWindow* window = host->windowHandle()) {
    window->setParent(parent);
    window->setPosition(0, 0);
    // The host handles the input over its own window: our window lets it through.
    if (!input) window->setFlag(Qt::WindowTransparentForInput, true);
  }
  return host;
}

}  // namespace

TScrControl::TScrControl(QObject* owner, TApplication* app)
    : QObject(owner), app_(app != nullptr ? app : TApplication::Current()) {
  auto dispatch = [this] {
    if (AutoExecute) Guard([this] { Execute(); });
  };
  if (app_ != nullptr)
    app_->CallWhenRunning(this, dispatch);
  else
    QTimer::singleShot(0, this, dispatch);
}

TScrControl::~TScrControl() {
  DetachDialogPreview();
  QCoreApplication::instance()->removeEventFilter(this);
}

void TScrControl::FileApplicationForms() {
  forms_.clear();
  std::vector<FormTraits> traits;
  if (app_ != nullptr) {
    for (QWidget* form : app_->Forms()) {
      forms_.emplace_back(form);
      traits.push_back(TraitsOf(form));
    }
  }
  filing_ = FileForms(traits);
}

QWidget* TScrControl::Find(CommandAction action) const {
  const std::vector<TScrMode> order = LookUpOrder(action);
  const int index = LookUp(filing_, order);
  return index >= 0 ? forms_[static_cast<std::size_t>(index)].data() : nullptr;
}

bool TScrControl::PresentsSaverWindow(const TApplication& app) {
  return ShowsSaverWindow(app.CommandLine().action);
}

void TScrControl::Execute() { Execute(app_ != nullptr ? app_->CommandLine() : Command{}); }

void TScrControl::Execute(const Command& command) {
  FileApplicationForms();
  ended_ = false;
  QWidget* form = Find(command.action);
  // Another program's window, its root window and a dialog's owner are X windows; a Wayland
  // session has none of them to give.
  if (OnWayland()) {
    const char* needs = nullptr;
    switch (command.action) {
      case CommandAction::Preview:
        needs = "the preview in another window (/p)";
        break;
      case CommandAction::HostWindow:
        needs = "drawing into the host's window (-window-id)";
        break;
      case CommandAction::HostRoot:
        needs = "drawing on the root window (-root)";
        break;
      default:
        break;
    }
    if (needs != nullptr) {
      std::fprintf(stderr, "brisolet: %s needs an X display; this is a Wayland session\n", needs);
      return EndMode(kExitFailed);
    }
    if (command.action == CommandAction::Config && command.window != 0) {
      std::fprintf(stderr,
                   "brisolet: an owner window (/c:ID) needs an X display; the designer opens without one\n");
      Command own = command;
      own.window = 0;
      own.ownerIsActiveWindow = false;
      if (form != nullptr) return PresentDialog(static_cast<TScrDialog*>(form), own);
    }
  }
  switch (command.action) {
    case CommandAction::Help:
      std::fputs(UsageText().c_str(), stdout);
      std::fflush(stdout);
      break;
    case CommandAction::Version:
      break;  // main() answers it before the toolkit starts
    case CommandAction::UsageError:
      std::fprintf(stderr, "brisolet: %s\n%s", command.error.c_str(), UsageText().c_str());
      return EndMode(kExitUsage);
    case CommandAction::Saver:
      if (form != nullptr) {
        PresentSaver(static_cast<TScrForm*>(form));
        return ShowFps(command);
      }
      break;
    case CommandAction::Preview:
      if (form != nullptr) return PresentInWindow(static_cast<TScrForm*>(form), command.window, true);
      break;
    case CommandAction::HostWindow:
      if (form != nullptr) {
        PresentInWindow(static_cast<TScrForm*>(form), command.window, false);
        return ShowFps(command);
      }
      break;
    case CommandAction::HostRoot:
      if (form != nullptr) {
        PresentOnRoot(static_cast<TScrForm*>(form));
        return ShowFps(command);
      }
      break;
    case CommandAction::Config:
      if (form != nullptr) return PresentDialog(static_cast<TScrDialog*>(form), command);
      break;
    case CommandAction::PasswordChange:
      break;  // the host's own dialog; no form of ours takes part
  }
  EndMode();
}

void TScrControl::ShowFps(const Command& command) {
  if (command.showFps && presented_ && !ended_) fps_ = std::make_unique<FpsMeter>(presented_);
}

void TScrControl::EndMode(int status) {
  if (ended_) return;
  ended_ = true;
  grab_.reset();
  if (app_ != nullptr)
    app_->Terminate(status);
  else
    QCoreApplication::exit(status);
}

void TScrControl::PresentSaver(TScrForm* form) {
  presented_ = form;
  TScrSettings options(app_->RegistryBackend());
  options.Load();

  QScreen* primary = QGuiApplication::primaryScreen();
  const bool wayland = OnWayland();
  form->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::X11BypassWindowManagerHint);
  // The geometry first: without a window manager a full-screen request alone leaves a small window.
  // On Wayland the compositor places windows: the saver asks for the full-screen state on the
  // primary monitor's output, which also puts it above the desktop's panels.
  form->setScreen(primary);
  form->setGeometry(primary->geometry());
  form->setCursor(Qt::BlankCursor);
  // On Wayland nobody tells where the pointer stands before it moves over one of our windows.
  const std::optional<QPoint> origin = wayland ? std::nullopt : std::optional<QPoint>(QCursor::pos());
  saverInput_ =
      std::make_unique<SaverInputWatch>(form, origin, MouseThresholdPixels(options.MouseThreshold), [this] {
        if (presented_) presented_->close();
        EndMode();
      });
  FollowSaverOnWindows(form, [control = QPointer<TScrControl>(this)] {
    if (control) control->EndMode();
  });
  if (app_ != nullptr && app_->OnPresent) app_->OnPresent(form);
  mapExposure_ = std::make_unique<MapExposureFilter>();
  if (!wayland) BlackFromTheMap(form);
  if (wayland)
    form->showFullScreen();
  else
    form->show();
  PaintWithFirstExposure(form);
  // The other monitors go black once the saver has its place; the design keeps the primary
  // monitor's rectangle as its container whatever is plugged in or out later.
  covers_ = std::make_unique<MonitorCovers>(form);
  saverInput_->SetCovers(covers_.get());
  // The keyboard and the pointer are the saver's while it covers the screen (X11).
  grab_ = std::make_unique<SaverGrab>(form);
  form->raise();
  form->activateWindow();
}

void TScrControl::PresentInWindow(TScrForm* form, std::uint32_t window, bool input) {
  watcher_ = std::make_unique<ForeignWindowWatcher>(window);
  if (!watcher_->Exists()) {
    std::fprintf(stderr, "brisolet: there is no window 0x%x to draw into\n", window);
    return EndMode(kExitFailed);
  }
  presented_ = form;
  const QSize size = watcher_->Size();
  foreignHost_ = MakeWindowInside(window, size, input);
  form->setParent(foreignHost_.get());
  form->setGeometry(0, 0, size.width(), size.height());
  if (!input) form->setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(watcher_.get(), &ForeignWindowWatcher::Resized, this, [this](QSize s) {
    if (foreignHost_) foreignHost_->resize(s);
    if (presented_) presented_->resize(s);
  });
  connect(watcher_.get(), &ForeignWindowWatcher::Gone, this, [this] {
    // Our window went with the host's; Qt's later clean-up of it only meets a missing window.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb=false"));
    if (presented_) {
      presented_->hide();
      presented_->setParent(nullptr);
    }
    EndMode();
  });
  if (app_ != nullptr && app_->OnPresent) app_->OnPresent(form);
  form->show();
  foreignHost_->show();
}

void TScrControl::PresentOnRoot(TScrForm* form) {
  presented_ = form;
  QScreen* screen = QGuiApplication::primaryScreen();
  form->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput);
  form->setAttribute(Qt::WA_TransparentForMouseEvents);
  form->setGeometry(screen->virtualGeometry());
  connect(screen, &QScreen::virtualGeometryChanged, form, [form](const QRect& r) { form->setGeometry(r); });
  if (app_ != nullptr && app_->OnPresent) app_->OnPresent(form);
  form->show();
}

void TScrControl::PresentDialog(TScrDialog* dialog, const Command& command) {
  presented_ = dialog;
  dialog_ = dialog;
  std::uint32_t owner = command.window;
  if (command.ownerIsActiveWindow) owner = XActiveWindow().value_or(0);
  if (owner != 0 && XWindowSize(owner)) {
    dialog->winId();
    if (QWindow* window = dialog->windowHandle()) window->setTransientParent(QWindow::fromWinId(owner));
#ifdef Q_OS_WIN
    // Qt's Windows plugin takes another program's window for an owner only when it makes the
    // window, and drops it again when it shows the window; so the owner is set once it shows.
    QTimer::singleShot(
        0, dialog, [dialog, owner] { win32::SetOwner(static_cast<std::uint32_t>(dialog->winId()), owner); });
#endif
  }
  dialog->installEventFilter(this);
  if (app_ != nullptr && app_->OnPresent) app_->OnPresent(dialog);
  Guard([dialog] { dialog->ShowModal(); });
  // The dialog's own events are nothing to the controller once its loop is over: the dialog is
  // destroyed later, with the application, and a filter would see it half destroyed.
  dialog->removeEventFilter(this);
  DetachDialogPreview();
  EndMode();
}

bool TScrControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dialog_ && dialog_ != nullptr) {
    if (event->type() == QEvent::Show) {
      // Once the dialog's layout has settled, so the preview area has its final size.
      QTimer::singleShot(0, this, [this] { Guard([this] { HostDialogPreview(); }); });
    } else if (event->type() == QEvent::Hide) {
      DetachDialogPreview();
    }
  } else if (watched == previewArea_ && previewArea_ != nullptr && event->type() == QEvent::Resize &&
             dialogPreview_) {
    dialogPreview_->setGeometry(previewArea_->rect());
  }
  return false;
}

void TScrControl::HostDialogPreview() {
  if (!dialog_ || !dialog_->isVisible() || dialogPreview_) return;
  QWidget* area = dialog_->PreviewArea();
  if (area == nullptr) return;
  const std::vector<TScrMode> order = DialogPreviewOrder();
  const int index = LookUp(filing_, order);
  if (index < 0) return;
  QWidget* form = forms_[static_cast<std::size_t>(index)].data();
  if (form == nullptr) return;
  dialogPreview_ = form;
  previewArea_ = area;
  area->installEventFilter(this);
  form->setParent(area);
  form->setGeometry(area->rect());
  form->show();
}

void TScrControl::DetachDialogPreview() {
  if (previewArea_) previewArea_->removeEventFilter(this);
  if (dialogPreview_) {
    dialogPreview_->hide();
    dialogPreview_->setParent(nullptr);
  }
  dialogPreview_ = nullptr;
  previewArea_ = nullptr;
}

}  // namespace brisolet::platform
