#pragma once
// Test doubles for the shell's tests: an error reporter that records instead of showing a box, and
// an in-memory registry that is empty (no key can be opened), so nothing touches the user's files.

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/framework/Application.h"
#include "platform/controls/ErrorReporter.h"
#include "platform/registry/Registry.h"

namespace brisolet::platform::testing {

class RecordingErrorReporter : public ErrorReporter {
 public:
  explicit RecordingErrorReporter(QStringList& texts, QStringList& captions)
      : texts_(texts), captions_(captions) {}
  void ShowError(const QString& caption, const QString& text) override {
    captions_.append(caption);
    texts_.append(text);
  }

 private:
  QStringList& texts_;
  QStringList& captions_;
};

class EmptyBackend : public registry::Backend {
 public:
  std::unique_ptr<registry::KeyHandle> open(std::string_view, bool,
                                            registry::Status& status) override {
    status = registry::Status::NotFound;
    return nullptr;
  }
};

// One application per test, with recorded errors and an empty registry.
struct TestApplication {
  QStringList errors;
  QStringList captions;
  std::unique_ptr<TApplication> app;

  explicit TestApplication(QStringList arguments = {QStringLiteral("brisolet")}) {
    TApplication::Seams seams;
    seams.errors = std::make_unique<RecordingErrorReporter>(errors, captions);
    seams.registry = std::make_unique<EmptyBackend>();
    seams.arguments = std::move(arguments);
    app = std::make_unique<TApplication>(std::move(seams));
    app->SetTitle(QStringLiteral("Test Title"));
  }
};

}  // namespace brisolet::platform::testing
