/*
 * Delivers error texts to stderr, and for the message box variant also to a modal dialog that
 * blocks until dismissed.
 */
#include "platform/controls/ErrorReporter.h"

#include <QMessageBox>
#include <cstdio>

namespace brisolet::platform {

namespace {
void ToStderr(const QString& text) {
  std::fprintf(stderr, "brisolet: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}
}  // namespace

void MessageBoxErrorReporter::ShowError(const QString& caption, const QString& text) {
  // Written first, so the text is out before exec() blocks.
  ToStderr(text);
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.exec();
}

void StderrErrorReporter::ShowError(const QString&, const QString& text) { ToStderr(text); }

}  // namespace brisolet::platform
