/*
 * Runs the open and save dialogs through a replaceable driver. Execute packs the form's public
 * fields into a request, converting the filter text and index to Qt's conventions, and the driver
 * answers with a path or an empty text. Only a path that passes the length check is stored in
 * FileName, where the next Execute picks it up.
 */
#include "platform/controls/FileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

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

QString TQtFileDialogDriver::Run(const TFileDialogRequest& request) {
  QFileDialog dialog(request.parent, request.title);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // The dialogs set no options of their own: the save dialog replaces a file without asking and
  // the open dialog takes a typed name that does not exist.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // Shows the description without the parenthesised patterns that ConvertFilter appended.
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(request.kind == TFileDialogRequest::Kind::Save ? QFileDialog::AcceptSave
                                                                      : QFileDialog::AcceptOpen);
  if (!request.nameFilters.isEmpty()) {
    dialog.setNameFilters(request.nameFilters);
    if (request.filterIndex >= 0 && request.filterIndex < request.nameFilters.size())
      dialog.selectNameFilter(request.nameFilters[request.filterIndex]);
  }
  if (!request.history.isEmpty()) dialog.setHistory(request.history);
  if (!request.fileName.isEmpty()) {
    const QFileInfo info(request.fileName);
    // A bare or relative name leaves the dialog in its default directory and only fills the name
    // field.
    if (info.isAbsolute()) dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  // Qt's dialog names files with forward slashes everywhere; the program stores and shows them as
  // the system writes them (C:\x.bmp on Windows).
  return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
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
  TFileDialogRequest request;
  request.kind = kind_;
  request.parent = owner_;
  request.title = Title;
  request.nameFilters = ConvertFilter(Filter);
  // The form's 1 becomes 0. A FilterIndex of 0 becomes -1, which the Qt driver's range check
  // passes over, leaving the dialog's own choice.
  request.filterIndex = FilterIndex - 1;
  request.fileName = FileName;
  request.history = History;
  const QString chosen = driver_->Run(request);
  if (chosen.isEmpty()) return false;
  // The length is judged on the encoded bytes, not on characters: in UTF-8 an accented letter can
  // take two.
  const std::string bytes = SystemFileName(chosen);
  if (files::FileNameTooLong(bytes)) {
    throw TFileDialogError("'" + files::NameForMessage(bytes) + "' is not a valid file name");
  }
  FileName = chosen;
  return true;
}

}  // namespace brisolet::platform
