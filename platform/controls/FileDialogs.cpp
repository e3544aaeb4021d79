#include "platform/controls/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include "platform/files/RegularFile.h"

namespace brisolet::platform {

std::string SystemFileName(const QString& name) {
#ifdef Q_OS_WIN
  return name.toStdString();
#else
  return QFile::encodeName(name).toStdString();
#endif
}

// "Video|*.avi;*.mpg" becomes the one entry "Video (*.avi *.mpg)". A last description with no "|"
// after it is ignored, since the loop needs both halves of a pair.
QStringList ConvertFilter(const QString& filter) {
  QStringList result;
  if (filter.isEmpty()) return result;
  const QStringList parts = filter.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    // Trimming can leave a blank pattern empty, as in "*.avi; ;*.mpg", after the split has already
    // skipped the empty ones.
    patterns.removeAll(QString());
    if (patterns.isEmpty()) continue;
    result << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return result;
}

QString OverwriteCaption() { return QStringLiteral("Confirm Save As"); }

QString OverwriteQuestion(const QString& path) {
  return QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName());
}

QString StartFolderPath(TStartFolder folder) {
  QStandardPaths::StandardLocation location = QStandardPaths::DocumentsLocation;
  switch (folder) {
    case TStartFolder::Documents:
      location = QStandardPaths::DocumentsLocation;
      break;
    case TStartFolder::Videos:
      location = QStandardPaths::MoviesLocation;
      break;
    case TStartFolder::Pictures:
      location = QStandardPaths::PicturesLocation;
      break;
  }
  QString path = QStandardPaths::writableLocation(location);
  if (path.isEmpty() || !QFileInfo(path).isDir()) path = QDir::homePath();
  return QDir::toNativeSeparators(path);
}

QString TQtFileDialogDriver::Run(const TFileDialogRequest& request) {
  QFileDialog dialog(request.parent, request.title);
#ifndef Q_OS_WIN
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
#endif
  // The replace question and the default extension are the caller's, so that the question is
  // asked about the name as it is written: Wine's save dialog, given an extension, adds it also to
  // a name that has one of its own. The open dialog takes only a file that exists.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  const bool save = request.kind == TFileDialogRequest::Kind::Save;
  const bool folder = request.kind == TFileDialogRequest::Kind::Folder;
  dialog.setFileMode(save     ? QFileDialog::AnyFile
                     : folder ? QFileDialog::Directory
                              : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::ShowDirsOnly, folder);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (!request.nameFilters.isEmpty()) {
    dialog.setNameFilters(request.nameFilters);
    if (request.filterIndex >= 0 && request.filterIndex < request.nameFilters.size())
      dialog.selectNameFilter(request.nameFilters[request.filterIndex]);
  }
  if (!request.history.isEmpty()) dialog.setHistory(request.history);
  if (!request.folder.isEmpty()) dialog.setDirectory(request.folder);
  if (!request.fileName.isEmpty()) dialog.selectFile(QFileInfo(request.fileName).fileName());
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  // Qt's dialog names files with forward slashes everywhere; the program stores and shows them as
  // the system writes them (C:\x.bmp on Windows).
  return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

bool TQtFileDialogDriver::ConfirmOverwrite(QWidget* parent, const QString& path) {
  QMessageBox box(QMessageBox::Warning, OverwriteCaption(), OverwriteQuestion(path),
                  QMessageBox::Yes | QMessageBox::No, parent);
  // A Return pressed without reading keeps the file.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

TCommonFileDialog::TCommonFileDialog(TFileDialogRequest::Kind kind, QWidget* owner,
                                     std::shared_ptr<TFileDialogDriver> driver)
    : kind_(kind), owner_(owner) {
  SetDriver(std::move(driver));
}

void TCommonFileDialog::SetDriver(std::shared_ptr<TFileDialogDriver> driver) {
  // A null driver selects Qt's, so driver_ is never null and Execute and Driver() can dereference
  // it unchecked.
  driver_ = driver ? std::move(driver) : std::make_shared<TQtFileDialogDriver>();
}

bool TCommonFileDialog::Execute() {
  const bool save = kind_ == TFileDialogRequest::Kind::Save;
  QString start = FileName;
  for (;;) {
    TFileDialogRequest request;
    request.kind = kind_;
    request.parent = owner_;
    request.title = Title;
    request.nameFilters = ConvertFilter(Filter);
    request.filterIndex = FilterIndex - 1;
    request.fileName = start;
    // A name with a folder starts there; otherwise the user's own folder for the kind of file, not
    // wherever the program was started from (the install folder, from the Start menu).
    const QFileInfo held(start);
    if (kind_ == TFileDialogRequest::Kind::Folder) {
      // A folder dialog opens on the folder it holds.
      request.fileName.clear();
      request.folder = !start.isEmpty() && held.isAbsolute()
                           ? QDir::toNativeSeparators(held.absoluteFilePath())
                           : StartFolderPath(InitialDir);
    } else {
      request.folder = !start.isEmpty() && held.isAbsolute() ? QDir::toNativeSeparators(held.absolutePath())
                                                             : StartFolderPath(InitialDir);
    }
    request.history = History;
    QString chosen = driver_->Run(request);
    if (chosen.isEmpty()) return false;
    // A name typed without an extension gets the default one, as Windows' dialog adds it; a name
    // ending in a dot asks for none.
    if (save && !DefaultExt.isEmpty() && QFileInfo(chosen).suffix().isEmpty() && !chosen.endsWith(u'.'))
      chosen += u'.' + DefaultExt;
    const std::string bytes = SystemFileName(chosen);
    if (files::FileNameTooLong(bytes)) {
      throw TFileDialogError("'" + files::NameForMessage(bytes) + "' is not a valid file name");
    }
    // Replacing a file without a word loses it. A folder, a pipe or a device is not asked about:
    // saving there fails with its own message.
    const QFileInfo target(chosen);
    if (save && target.isFile() && !driver_->ConfirmOverwrite(owner_, chosen)) {
      start = chosen;
      continue;
    }
    FileName = chosen;
    return true;
  }
}

}  // namespace brisolet::platform
