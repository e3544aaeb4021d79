#pragma once
// The application object: the command line, the title, the forms it owns, the event loop, the
// application's hint and the standard error box. It wraps the QApplication that main() (or a test's
// main) has made; there is one TApplication at a time, reachable through TApplication::Current().
//
//   const StartLine line = ReadStartLine(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
//   QApplication qt(argc, argv);
//   TApplication app({.command = line.command});
//   app.SetTitle(u"Brisolet Screen Saver Designer"_s);
//   app.CreateForm(ConfigForm);     // new TConfigForm(&app), stored, then ConfigForm = it
//   ...
//   app.Run();

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/controls/ErrorReporter.h"
#include "platform/framework/CommandLine.h"
#include "platform/registry/Registry.h"

namespace brisolet::platform {

class TApplication : public QObject, public ErrorBox {
  Q_OBJECT

 public:
  // What the application starts with. `command` is the command line as main() read it (the
  // designer with no option when left as it is). What a test may replace besides: anything left
  // empty gets the real thing, the error box (or stderr when the command line names a screen-saver
  // host's window, where no box could be answered) and the current user's settings file.
  struct Seams {
    Command command;
    std::unique_ptr<ErrorReporter> errors;
    std::unique_ptr<registry::Backend> registry;
  };

  // A QApplication must exist already.
  explicit TApplication(Seams seams = {});
  // Destroys the forms, the last created first.
  ~TApplication() override;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The application alive now, or null.
  static TApplication* Current();

  // The caption of error boxes and the application's name on the desktop.
  const QString& Title() const { return title_; }
  void SetTitle(const QString& title);

  // Constructs a form owned by the application (its constructor receives this application), keeps
  // it, and stores it in `variable` once it is built. A constructor that throws leaves `variable` as
  // it was and keeps nothing.
  template <class T>
  T* CreateForm(T*& variable) {
    auto form = std::make_unique<T>(this);
    T* raw = form.get();
    Adopt(std::move(form));
    variable = raw;
    return raw;
  }
  template <class T>
  T* CreateForm() {
    T* unused = nullptr;
    return CreateForm(unused);
  }
  // Keeps a form built elsewhere (a test's); destroyed with the application like the others.
  void Adopt(std::unique_ptr<QWidget> form);
  // The forms still alive, in creation order.
  std::vector<QWidget*> Forms() const;

  // Runs the event loop until the presented mode ends (Terminate); returns the loop's code.
  int Run();
  bool Running() const { return running_; }
  // Queues `fn` to run once Run's event loop runs (at once, queued, when it runs already). A modal
  // box shown before Run (a start-up error) runs a loop of its own, in which this must not happen.
  void CallWhenRunning(QObject* context, std::function<void()> fn);
  // Ends the event loop, nested modal loops included; Run returns `status`.
  void Terminate(int status = 0);

  // Shows the standard error box for `error`: its message followed by ".", the title as caption.
  void HandleException(const std::exception& error);
  void ShowErrorMessage(const QString& message);
  // The program's error box (ErrorBox): Guard's reports come here while the application lives.
  void ShowErrorText(const QString& text) override;
  ErrorReporter& Errors() { return *errors_; }

  // The current user's registry (the settings file on this platform).
  registry::Backend& RegistryBackend();

  // The command line of this run: the mode, its window and the saver's options. Read once, by
  // main(); the controller presents by it and the forms ask it which mode they serve.
  const Command& CommandLine() const { return command_; }

  // The application's current hint (the long part of the hint of the control under the mouse).
  // SetHint runs OnHint only when the text changes; it starts empty.
  const QString& Hint() const { return hint_; }
  void SetHint(const QString& hint);
  std::function<void()> OnHint;

  // Runs with each form the controller presents, just before it is shown; empty in the program
  // itself (the start-up benchmark's build sets it).
  std::function<void(QWidget*)> OnPresent;

 private:
  QString title_;
  QString hint_;
  Command command_;
  std::unique_ptr<ErrorReporter> errors_;
  std::unique_ptr<registry::Backend> registry_;
  std::vector<QPointer<QWidget>> forms_;
  TApplication* previous_ = nullptr;
  ErrorBox* previousBox_ = nullptr;
  bool running_ = false;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> pending_;
};

}  // namespace brisolet::platform
