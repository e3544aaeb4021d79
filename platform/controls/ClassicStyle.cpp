/*
 * Shares one Qt style object among widget trees and registers font files with the application.
 */
#include "platform/controls/ClassicStyle.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace brisolet::platform {

namespace {
QStyle* Classic() {
  // The QPointer turns null when the application deletes the style, so a later call creates a new
  // one.
  static QPointer<QStyle> style;
  if (!style) {
    style = QStyleFactory::create(QStringLiteral("Windows"));
    if (style) style->setParent(qApp);  // lives as long as the application
  }
  return style;
}
}  // namespace

void ApplyClassicStyle(QWidget* root) {
  QStyle* style = Classic();
  if (!style) return;
  root->setStyle(style);
  // A widget's style does not pass to its children, so controls added later need another call.
  for (QWidget* w : root->findChildren<QWidget*>()) w->setStyle(style);
}

int AddFontsFrom(const QString& folder) {
  int added = 0;
  const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
  for (const QFileInfo& file : files)
    if (QFontDatabase::addApplicationFont(file.filePath()) >= 0) ++added;
  return added;
}

int AddShippedFonts() {
  const QDir program(QCoreApplication::applicationDirPath());
  int added = AddFontsFrom(program.filePath(QStringLiteral("fonts")));
  // Tried only when the first folder added nothing; one font loaded there skips this.
  if (added == 0) added = AddFontsFrom(program.filePath(QStringLiteral("../share/brisolet/fonts")));
  return added;
}

}  // namespace brisolet::platform
