/*
 * Turns exceptions into error texts and sends them to the installed box, or to stderr when there
 * is none. The reporting functions are noexcept and swallow their own failures, so they can be
 * called from a catch block without raising anything new.
 */
#include "platform/controls/Guard.h"

#include <QString>
#include <QTimer>
#include <cstdio>
#include <string>

#include "platform/controls/ErrorReporter.h"

namespace brisolet::platform {

namespace {
ErrorBox* g_box = nullptr;
}  // namespace

QString ErrorBoxText(const char* message) {
  return (message != nullptr ? QString::fromLocal8Bit(message)
                             : QStringLiteral("An unexpected error occurred")) +
         u'.';
}

// Hands back the old box so that the caller can reinstall it later.
ErrorBox* SetErrorBox(ErrorBox* box) {
  ErrorBox* previous = g_box;
  g_box = box;
  return previous;
}

ErrorBox* CurrentErrorBox() { return g_box; }

void ReportErrorMessage(const char* message) noexcept {
  try {
    if (g_box != nullptr) {
      g_box->ShowErrorText(ErrorBoxText(message));
      return;
    }
    std::fprintf(stderr, "brisolet: %s\n", ErrorBoxText(message).toLocal8Bit().constData());
  } catch (...) {
    // The reporter itself failed; there is nobody left to tell.
  }
}

void ReportException(const std::exception& error) noexcept { ReportErrorMessage(error.what()); }
void ReportUnknownException() noexcept { ReportErrorMessage(nullptr); }

namespace detail {
// Reports from the event loop instead of at once. The text is copied because the exception that
// owns `message` may be gone by then, and `known` keeps a null message distinct from an empty one.
void ReportLater(const char* message) noexcept {
  try {
    const bool known = message != nullptr;
    QTimer::singleShot(0, [text = std::string(known ? message : ""), known] {
      ReportErrorMessage(known ? text.c_str() : nullptr);
    });
  } catch (...) {
    // Queuing failed, so the report is made immediately, while `message` is still valid.
    ReportErrorMessage(message);
  }
}
}  // namespace detail

}  // namespace brisolet::platform
