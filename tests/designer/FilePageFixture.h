#pragma once
// The File page's tests: a designer dialog with the alert beside it, as start-up makes them, design
// files written and read in the test's own folder, and the alert answered when it comes up.

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "designer/AllertForm.h"
#include "tests/designer/DesignerFixture.h"

namespace brisolet::testing {

// The 18 lines of a design, each ended by CR LF.
inline std::string DesignText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The defaults as a design file: 103 bytes.
inline const std::vector<std::string>& DefaultDesignLines() {
  static const std::vector<std::string> lines = {"Quorvel Brisolet ScreenSaver File",
                                                 "",
                                                 "240",
                                                 "320",
                                                 "3",
                                                 "0",
                                                 "100",
                                                 "1",
                                                 "1",
                                                 "1",
                                                 "50",
                                                 "50",
                                                 "false",
                                                 "false",
                                                 "true",
                                                 "",
                                                 "0",
                                                 "0"};
  return lines;
}

class FilePageTest : public DesignerTest {
 protected:
  void TearDown() override {
    alertAnswerer.stop();
    DesignerTest::TearDown();
  }

  // The application with its alert, then the dialog shown, with the store holding `overrides`.
  void Open(const std::vector<std::string>& overrides = {}) {
    if (!overrides.empty()) WriteDesign(overrides);
    MakeApp();
    app->CreateForm(AllertForm);
    ShowForm();
    ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  }

  void ShowPage(const char* sheet) { Find<QTabWidget>("InfoPage")->setCurrentWidget(Find<QWidget>(sheet)); }
  void Press(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
  // The File page's buttons, with the file dialog answered by `path` (an empty path cancels).
  void Save(const QString& path) {
    ShowPage("FileSheet");
    files->Answer(path);
    Press("BtnSave");
  }
  void Load(const QString& path) {
    ShowPage("FileSheet");
    files->Answer(path);
    Press("BtnLoad");
  }

  QString WriteFile(const QString& name, const std::string& bytes) const {
    const QString path = Path(name);
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << bytes;
    return path;
  }
  static std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // A bitmap of w x h in the test's folder.
  QString WriteBitmap(const QString& name, int w, int h) const {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 255));
    const QString path = Path(name);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
  }

  // The line buffer, the hidden combo box's item list.
  std::vector<QString> Buffer() {
    QComboBox* box = Find<QComboBox>("FileComboBox");
    std::vector<QString> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i));
    return items;
  }
  bool Shown(const char* name) { return !Find<QWidget>(name)->isHidden(); }
  QString Text(const char* name) { return Find<QLabel>(name)->text(); }
  bool Stored(const std::string& line) const {
    return SettingsText().find("\n" + line + "\n") != std::string::npos;
  }

  // Presses the alert's "&Ok" as soon as it is up, noting that it came and whether it was modal.
  void AnswerAlert() {
    if (alertAnswerer.isActive()) return;
    alertAnswerer.setInterval(10);
    QObject::connect(&alertAnswerer, &QTimer::timeout, &alertAnswerer, [this] {
      if (!AllertForm || !AllertForm->isVisible()) return;
      ++alertsShown;
      alertModal = QApplication::activeModalWidget() == AllertForm;
      QTest::mouseClick(AllertForm->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    alertAnswerer.start();
  }

  QTimer alertAnswerer;
  int alertsShown = 0;
  bool alertModal = false;
};

}  // namespace brisolet::testing
