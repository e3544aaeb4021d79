#pragma once
// The standard open and save dialogs. A form keeps one TOpenDialog and one TSaveDialog; each asks
// a TFileDialogDriver to run the modal dialog, so a test can hand the form a fake driver that
// answers at once instead of a modal loop.

#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <string>

class QWidget;

namespace brisolet::platform {

// What a dialog asks of its driver.
struct TFileDialogRequest {
  enum class Kind { Open, Save, Folder };
  Kind kind = Kind::Open;
  QWidget* parent = nullptr;
  QString title;
  QStringList nameFilters;  // Qt's form, one entry per description: "Avi Video *.avi (*.avi)"
  int filterIndex = 0;      // the entry shown first, counted from 0
  QString fileName;         // the name the dialog's name field starts with (only its last part
                            // when it names a folder too)
  QString folder;           // the folder the dialog shows first
  QStringList history;
};

class TFileDialogDriver {
 public:
  virtual ~TFileDialogDriver() = default;
  // Runs the dialog; returns the chosen full path, or an empty text when the user cancelled. An
  // open dialog takes only a file that exists, a folder dialog only a folder that exists.
  virtual QString Run(const TFileDialogRequest& request) = 0;
  // Asks whether the existing file `path` is to be replaced; true for yes.
  virtual bool ConfirmOverwrite(QWidget* parent, const QString& path) = 0;
};

// The system's own file dialog on Windows (a Windows user's folders, places and typing habits);
// elsewhere Qt's own, the same on every desktop, with a name field a script can type into. The
// path it returns has the system's separators. The replace question is a message box of ours on
// every system, worded as Windows words it.
class TQtFileDialogDriver : public TFileDialogDriver {
 public:
  QString Run(const TFileDialogRequest& request) override;
  bool ConfirmOverwrite(QWidget* parent, const QString& path) override;
};

// The replace question's caption and text, as Windows' save dialog puts them.
QString OverwriteCaption();
QString OverwriteQuestion(const QString& path);

// The user's own folders a dialog starts in when the name it holds gives no folder: the Videos,
// Pictures or Documents folder (the home folder when the system has no such folder).
enum class TStartFolder { Documents, Videos, Pictures };
QString StartFolderPath(TStartFolder folder);

// The class library's filter "description|pattern|description|pattern" in Qt's form: one entry
// "description (pattern pattern)" per pair, the ";" between patterns turned into spaces. A
// description without a pattern is dropped.
QStringList ConvertFilter(const QString& filter);

// Raised by Execute for a chosen name that no file can have.
class TFileDialogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A name as the system holds it: the toolkit's text converted with the system's file-name codec
// (QFile::encodeName; UTF-8 on Windows, where the program's names are UTF-8).
std::string SystemFileName(const QString& name);

class TCommonFileDialog {
 public:
  // Without a driver the dialog uses Qt's.
  explicit TCommonFileDialog(TFileDialogRequest::Kind kind, QWidget* owner,
                             std::shared_ptr<TFileDialogDriver> driver = {});
  virtual ~TCommonFileDialog() = default;

  QString Filter;       // the class library's filter form
  int FilterIndex = 1;  // 1-based, as the class library counts
  QString FileName;     // the chosen full path; the next Execute starts with it
  QString Title;
  QStringList History;
  // The extension (without its dot) given to a chosen name that has none; empty: none is added.
  QString DefaultExt;
  // Where the dialog starts when FileName gives no folder.
  TStartFolder InitialDir = TStartFolder::Documents;

  // Shows the dialog; true when the user chose a file, whose full path is then in FileName. A name
  // longer than the system takes (one typed, or pasted, into the name field) is refused: it raises
  // TFileDialogError("'<name>' is not a valid file name"), the name shortened to a few hundred
  // characters, and FileName keeps what it held. A save dialog adds DefaultExt to a name without
  // an extension, and asks before it gives the name of a file that exists: "No" shows the dialog
  // again on that name, as Windows' does, and a cancel there is a cancel.
  bool Execute();

  // FileName as the system's bytes (SystemFileName).
  std::string FileNameBytes() const { return SystemFileName(FileName); }

  void SetDriver(std::shared_ptr<TFileDialogDriver> driver);

 private:
  TFileDialogRequest::Kind kind_;
  QWidget* owner_;
  std::shared_ptr<TFileDialogDriver> driver_;
};

class TOpenDialog : public TCommonFileDialog {
 public:
  explicit TOpenDialog(QWidget* owner, std::shared_ptr<TFileDialogDriver> driver = {})
      : TCommonFileDialog(TFileDialogRequest::Kind::Open, owner, std::move(driver)) {
    Title = QStringLiteral("Open");
  }
};

// The folder dialog: FileName is the chosen folder, and the dialog starts in the one it holds.
class TFolderDialog : public TCommonFileDialog {
 public:
  explicit TFolderDialog(QWidget* owner, std::shared_ptr<TFileDialogDriver> driver = {})
      : TCommonFileDialog(TFileDialogRequest::Kind::Folder, owner, std::move(driver)) {
    Title = QStringLiteral("Choose a Folder");
  }
};

class TSaveDialog : public TCommonFileDialog {
 public:
  explicit TSaveDialog(QWidget* owner, std::shared_ptr<TFileDialogDriver> driver = {})
      : TCommonFileDialog(TFileDialogRequest::Kind::Save, owner, std::move(driver)) {
    Title = QStringLiteral("Save As");
  }
};

}  // namespace brisolet::platform
