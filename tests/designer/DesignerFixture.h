#pragma once
// One designer dialog per test, on real widgets offscreen, against a real settings file in a fresh
// XDG_CONFIG_HOME. The error box and the file dialogs are answered by fakes; the controller's own
// dispatch is kept from running (the test shows the dialog itself).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "designer/ConfigForm.h"
#include "platform/framework/Application.h"
#include "platform/framework/ScrControl.h"
#include "platform/registry/FileBackend.h"
#include "tests/platform/FakeFileDialogDriver.h"
#include "tests/support/RecordingErrors.h"

namespace brisolet::testing {

using test_support::RecordingErrors;
using test_support::ShownError;

// Polls `done` while the event loop runs.
template <class Done>
bool WaitUntil(Done done, int ms = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(10);
  }
  return true;
}

class DesignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    settingsFile = std::filesystem::path(config.path().toStdString()) / "brisolet" / "user.reg";
  }
  void TearDown() override {
    form.reset();
    app.reset();
    qunsetenv("XDG_CONFIG_HOME");
  }

  // The application with the real settings file, or `backend` in its place, started with the
  // command line `args` (after the program's name; by default the designer's start, with none).
  void MakeApp(std::unique_ptr<registry::Backend> backend = {}, const std::vector<std::string>& args = {}) {
    platform::TApplication::Seams seams;
    seams.command = platform::ParseCommandLine(args, nullptr);
    seams.errors = std::make_unique<RecordingErrors>(errors);
    seams.registry = std::move(backend);
    app = std::make_unique<platform::TApplication>(std::move(seams));
    app->SetTitle(QStringLiteral("Brisolet Screen Saver Designer"));
  }

  // Builds the dialog as start-up does; the test drives it without the controller's modal loop.
  TConfigForm& MakeForm() {
    if (!app) MakeApp();
    form = std::make_unique<TConfigForm>(app.get());
    form->ScrControl->AutoExecute = false;
    form->OpenDialog.SetDriver(files);
    form->SaveDialog.SetDriver(files);
    return *form;
  }
  TConfigForm& ShowForm() {
    TConfigForm& f = form ? *form : MakeForm();
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    return f;
  }

  template <class T>
  T* Find(const char* name) const {
    T* control = form->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  void WriteSettings(const std::string& values) const {
    std::filesystem::create_directories(settingsFile.parent_path());
    std::ofstream out(settingsFile);
    out << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n" << values;
  }
  // A complete design key; `overrides` are lines that replace the default ones by value name.
  void WriteDesign(const std::vector<std::string>& overrides = {}) const {
    std::vector<std::string> lines = {"\"FileName\"=\"\"",
                                      "\"Vsize\"=dword:000000f0",
                                      "\"Hsize\"=dword:00000140",
                                      "\"Pos\"=dword:00000003",
                                      "\"Effect\"=dword:00000000",
                                      "\"EffectSpeed\"=dword:00000064",
                                      "\"HstepF\"=dword:00000001",
                                      "\"VstepF\"=dword:00000001",
                                      "\"CircleCenterNo\"=dword:00000001",
                                      "\"DiaMeter\"=dword:00000032",
                                      "\"DiaMeter1\"=dword:00000032",
                                      "\"CircleCenterEnabled\"=dword:00000000",
                                      "\"ElipseEnabled\"=dword:00000000",
                                      "\"VideoImage\"=dword:00000001",
                                      "\"ImageFile\"=\"\"",
                                      "\"ImageWidth\"=dword:00000000",
                                      "\"ImageHeight\"=dword:00000000"};
    for (const std::string& o : overrides) {
      const std::string name = o.substr(0, o.find('='));
      for (std::string& l : lines)
        if (l.substr(0, l.find('=')) == name) l = o;
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    WriteSettings(text);
  }
  std::string SettingsText() const {
    std::ifstream in(settingsFile);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool SettingsExist() const { return std::filesystem::exists(settingsFile); }

  // A path inside the test's own folder, in the form the settings file writes it.
  QString Path(const QString& name) const { return QDir(work.path()).filePath(name); }
  static std::string RegText(const QString& path) {
    std::string s = path.toStdString();
    std::string out;
    for (char c : s) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
  }

  QTemporaryDir config;
  QTemporaryDir work;
  std::filesystem::path settingsFile;
  std::vector<ShownError> errors;
  std::shared_ptr<platform::testing::FakeFileDialogDriver> files =
      std::make_shared<platform::testing::FakeFileDialogDriver>();
  std::unique_ptr<platform::TApplication> app;
  std::unique_ptr<TConfigForm> form;
};

}  // namespace brisolet::testing
