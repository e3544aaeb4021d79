/*
 * Joins the recorded texts with line breaks, leaving the captions out; no errors give an empty
 * string.
 */
#include "tests/support/RecordingErrors.h"

namespace brisolet::test_support {

std::string Texts(const std::vector<ShownError>& errors) {
  std::string out;
  for (const ShownError& e : errors) {
    if (!out.empty()) out += '\n';
    out += e.text.toStdString();
  }
  return out;
}

}  // namespace brisolet::test_support
