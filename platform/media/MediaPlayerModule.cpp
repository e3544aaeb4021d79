#include "platform/media/MediaPlayerModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cstdio>

namespace brisolet::platform {

namespace {

[[noreturn]] void Fail(const QString& reason) {
  QString text = reason.trimmed();
  while (text.endsWith(u'.')) text.chop(1);
  throw TMediaPlayerError(QStringLiteral("The video player could not be loaded: %1").arg(text).toStdString());
}

}  // namespace

void MediaPlayerModule::OnStandardError(const QString& text) {
  std::fprintf(stderr, "brisolet: %s\n", text.toLocal8Bit().constData());
}

QString MediaPlayerModule::FileName() {
  // The build knows the name the module has on this platform (libbrisolet_media.dll with MinGW).
#ifdef BRISOLET_MEDIA_FILE_NAME
  return QStringLiteral(BRISOLET_MEDIA_FILE_NAME);
#else
  return QStringLiteral("libbrisolet_media.so");
#endif
}

QStringList MediaPlayerModule::SearchPath(const Notes& notes) {
  QStringList folders;
  // Programs run from the build tree (the tests) are told where the build put it. Only an absolute
  // folder: a relative one would name a different folder in each folder the program is started in.
  const QString told = qEnvironmentVariable("BRISOLET_MEDIA_DIR");
  if (QDir::isAbsolutePath(told))
    folders << QDir::cleanPath(told);
  else if (!told.isEmpty() && notes)
    notes(QStringLiteral("BRISOLET_MEDIA_DIR=%1 is not an absolute folder: ignored").arg(told));
  if (QCoreApplication::instance()) {
    const QString own = QCoreApplication::applicationDirPath();
    folders << own << QDir::cleanPath(own + QStringLiteral("/../lib/brisolet"));
#ifdef BRISOLET_MEDIA_INSTALL_DIR
    folders << QDir::cleanPath(own + QStringLiteral("/" BRISOLET_MEDIA_INSTALL_DIR));
#endif
  }
  folders.removeDuplicates();
  return folders;
}

MediaSourceFactory MediaPlayerModule::Load(const QStringList& folders, const Notes& notes) {
  // A module that is there but does not load is the likelier news than the absence of one further
  // down the list, so the first such failure is what is reported.
  QString firstFailure;
  const auto refuse = [&](const QString& path, const QString& reason) {
    if (firstFailure.isEmpty()) firstFailure = reason;
    // The reasons name the file; one that would not gets it put in front.
    if (notes)
      notes(QStringLiteral("the video player's module is refused: %1")
                .arg(reason.contains(path) ? reason : path + QStringLiteral(": ") + reason));
  };
  for (const QString& folder : folders) {
    const QString path = QDir(folder).filePath(FileName());
    if (!QFileInfo(path).isFile()) continue;
    QLibrary library(path);
    if (!library.load()) {
      refuse(path, library.errorString());
      continue;
    }
    // The library stays loaded: nothing ever unloads it, and the QLibrary object may go.
    if (auto factory = reinterpret_cast<MediaSourceFactory>(library.resolve(kMediaSourceFactoryName))) {
      if (!firstFailure.isEmpty() && notes)
        notes(QStringLiteral("the video player's module %1 is used instead").arg(path));
      return factory;
    }
    refuse(path, QStringLiteral("%1 has no entry point %2 (a module of another build)")
                     .arg(path, QString::fromLatin1(kMediaSourceFactoryName)));
    library.unload();
  }
  if (!firstFailure.isEmpty()) Fail(firstFailure);
  Fail(QStringLiteral("%1 is in none of %2")
           .arg(FileName(),
                folders.isEmpty() ? QStringLiteral("(no folders)") : folders.join(QStringLiteral(", "))));
}

MediaSourceFactory MediaPlayerModule::Get() {
  // Players live on the GUI thread only, so this needs no lock.
  static MediaSourceFactory factory = nullptr;
  if (!factory) factory = Load(SearchPath());
  return factory;
}

}  // namespace brisolet::platform
