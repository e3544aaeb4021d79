#include "platform/framework/Application.h"

#include <QApplication>
#include <QTimer>

#include "platform/controls/Guard.h"

namespace brisolet::platform {

namespace {

TApplication* g_current = nullptr;

// A saver inside a host's window cannot answer a modal box: the host owns the screen.
bool RunsInsideAHost(const Command& command) {
  return command.action == CommandAction::HostWindow || command.action == CommandAction::HostRoot;
}

}  // namespace

TApplication::TApplication(Seams seams)
    : command_(std::move(seams.command)),
      errors_(std::move(seams.errors)),
      registry_(std::move(seams.registry)),
      previous_(g_current),
      previousBox_(SetErrorBox(this)) {
  if (!errors_) {
    if (RunsInsideAHost(command_))
      errors_ = std::make_unique<StderrErrorReporter>();
    else
      errors_ = std::make_unique<MessageBoxErrorReporter>();
  }
  // The controller decides when the program ends, not the closing of a window: the alert and the
  // error box close without ending anything.
  QApplication::setQuitOnLastWindowClosed(false);
  g_current = this;
}

TApplication::~TApplication() {
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) delete it->data();
  forms_.clear();
  if (g_current == this) g_current = previous_;
  if (CurrentErrorBox() == this) SetErrorBox(previousBox_);
}

TApplication* TApplication::Current() { return g_current; }

void TApplication::SetTitle(const QString& title) {
  title_ = title;
  // Not the application display name: Qt would append it to every window's title on X11, and the
  // dialog's caption is its own.
  QCoreApplication::setApplicationName(QStringLiteral("brisolet"));
  // Ties the windows to the desktop entry, which carries the title as its name.
  QGuiApplication::setDesktopFileName(QStringLiteral("brisolet"));
}

void TApplication::Adopt(std::unique_ptr<QWidget> form) { forms_.emplace_back(form.release()); }

std::vector<QWidget*> TApplication::Forms() const {
  std::vector<QWidget*> alive;
  for (const auto& form : forms_)
    if (form) alive.push_back(form.data());
  return alive;
}

int TApplication::Run() {
  running_ = true;
  for (auto& [context, fn] : pending_)
    if (context) QTimer::singleShot(0, context.data(), std::move(fn));
  pending_.clear();
  const int code = QCoreApplication::exec();
  running_ = false;
  return code;
}

void TApplication::CallWhenRunning(QObject* context, std::function<void()> fn) {
  if (running_)
    QTimer::singleShot(0, context, std::move(fn));
  else
    pending_.emplace_back(context, std::move(fn));
}

void TApplication::Terminate(int status) { QCoreApplication::exit(status); }

void TApplication::HandleException(const std::exception& error) {
  errors_->ShowError(title_, ErrorBoxText(error.what()));
}

void TApplication::ShowErrorText(const QString& text) { errors_->ShowError(title_, text); }

void TApplication::ShowErrorMessage(const QString& message) { errors_->ShowError(title_, message + u'.'); }

registry::Backend& TApplication::RegistryBackend() {
  if (!registry_) registry_ = registry::MakeDefaultBackend();
  return *registry_;
}

void TApplication::SetHint(const QString& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  if (OnHint) Guard(OnHint);
}

}  // namespace brisolet::platform
