#pragma once
// The standard error box behind a seam. The application object owns one reporter; a test gives the
// application a recording fake (see Application.h) instead of the modal box.

#include <QString>

namespace brisolet::platform {

class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  // Shows one error: `text` is the whole text of the box (the message and its "."), `caption` the
  // application title. Returns when the user has dismissed it.
  virtual void ShowError(const QString& caption, const QString& text) = 0;
};

// The box users see: the error icon, the text, one OK button, above every other window (the saver
// covers the screen and stays on top). The text also goes to stderr, where a screen-saver host keeps
// its hacks' output.
class MessageBoxErrorReporter : public ErrorReporter {
 public:
  void ShowError(const QString& caption, const QString& text) override;
};

// For a saver drawing into a host's window: the host owns the screen (and usually grabs keyboard and
// mouse), so a modal box could never be dismissed. The error goes to stderr only.
class StderrErrorReporter : public ErrorReporter {
 public:
  void ShowError(const QString& caption, const QString& text) override;
};

// The program's error box, where Guard's reports go: the application object installs itself while it
// lives (framework/Application.h). Without one a report goes to stderr.
class ErrorBox {
 public:
  // Shows `text`, the whole text of the box (the message and its ".").
  virtual void ShowErrorText(const QString& text) = 0;

 protected:
  ~ErrorBox() = default;
};

// The whole text of the box for an exception's message: the message and its "." (for null, an
// exception of no known kind, "An unexpected error occurred.").
QString ErrorBoxText(const char* message);

// Makes `box` (null: none) the program's error box; returns the one it replaces.
ErrorBox* SetErrorBox(ErrorBox* box);
ErrorBox* CurrentErrorBox();

}  // namespace brisolet::platform
