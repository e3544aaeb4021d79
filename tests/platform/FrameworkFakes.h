#pragma once
// Test doubles for the framework's tests: an in-memory registry that is empty (no key can be opened), so
// nothing touches the user's files, and an application with it and the recording error box.

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Application.h"
#include "platform/framework/CommandLine.h"
#include "platform/registry/Registry.h"
#include "tests/support/RecordingErrors.h"

namespace brisolet::platform::testing {

class EmptyBackend : public registry::Backend {
 public:
  std::unique_ptr<registry::KeyHandle> open(std::string_view, bool, registry::Status& status) override {
    status = registry::Status::NotFound;
    return nullptr;
  }
};

// One application per test, with recorded errors and an empty registry.
struct TestApplication {
  std::vector<test_support::ShownError> errors;
  std::unique_ptr<TApplication> app;

  // `args`: the command line after the program's name.
  explicit TestApplication(const std::vector<std::string>& args = {}) {
    TApplication::Seams seams;
    seams.command = ParseCommandLine(args, nullptr);
    seams.errors = std::make_unique<test_support::RecordingErrors>(errors);
    seams.registry = std::make_unique<EmptyBackend>();
    app = std::make_unique<TApplication>(std::move(seams));
    app->SetTitle(QStringLiteral("Test Title"));
  }
};

}  // namespace brisolet::platform::testing
