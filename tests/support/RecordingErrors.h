#pragma once
// The error box of a test's application: it records each box (caption and text) instead of showing
// it, so a test reads what the user would have seen, without a modal loop.
//
//   std::vector<ShownError> errors;
//   seams.errors = std::make_unique<RecordingErrors>(errors);
//   ...
//   EXPECT_TRUE(errors.empty()) << Texts(errors);

#include <QString>
#include <string>
#include <vector>

#include "platform/controls/ErrorReporter.h"

namespace brisolet::test_support {

struct ShownError {
  QString caption;
  QString text;
};

class RecordingErrors : public platform::ErrorReporter {
 public:
  explicit RecordingErrors(std::vector<ShownError>& into) : into_(into) {}
  void ShowError(const QString& caption, const QString& text) override { into_.push_back({caption, text}); }

 private:
  std::vector<ShownError>& into_;
};

// The texts of the boxes, one a line, for a failure message.
std::string Texts(const std::vector<ShownError>& errors);

}  // namespace brisolet::test_support
