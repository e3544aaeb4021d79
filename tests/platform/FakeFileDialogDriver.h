#pragma once
// A file-dialog driver for tests: records every request and answers from a queue, at once. Like the
// real dialog's modal loop it lets the events already posted run first (a player's notification,
// a timer's tick). A request with no answer queued fails the test and cancels. The replace
// question is recorded and answered from a queue of its own; unanswered, it fails the test and
// keeps the file.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/controls/FileDialogs.h"

namespace brisolet::platform::testing {

class FakeFileDialogDriver : public TFileDialogDriver {
 public:
  void Answer(const QString& path) { answers.push_back(path); }
  void Cancel() { answers.push_back(QString()); }
  // Runs `action` while the dialog is "open" (a test's look at the state during the dialog).
  std::function<void(const TFileDialogRequest&)> whileOpen;

  QString Run(const TFileDialogRequest& request) override {
    requests.push_back(request);
    QCoreApplication::processEvents();
    if (whileOpen) whileOpen(request);
    if (answers.empty()) {
      ADD_FAILURE() << "file dialog opened with no answer queued";
      return {};
    }
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  }

  void AnswerOverwrite(bool replace) { overwriteAnswers.push_back(replace); }

  bool ConfirmOverwrite(QWidget* parent, const QString& path) override {
    overwriteQuestions.push_back(path);
    overwriteParents.push_back(parent);
    if (overwriteAnswers.empty()) {
      ADD_FAILURE() << "asked whether to replace " << path.toStdString() << " with no answer queued";
      return false;
    }
    const bool replace = overwriteAnswers.front();
    overwriteAnswers.pop_front();
    return replace;
  }

  std::deque<QString> answers;
  std::vector<TFileDialogRequest> requests;
  std::deque<bool> overwriteAnswers;
  QStringList overwriteQuestions;
  std::vector<QWidget*> overwriteParents;
};

}  // namespace brisolet::platform::testing
