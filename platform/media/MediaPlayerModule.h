#pragma once
// MediaPlayerModule: finds and loads the module that holds the player's media stack
// (libbrisolet_media.so, on Windows libbrisolet_media.dll, see MediaSource.h). TMediaPlayer
// asks for it at its first Open; the module, once loaded, stays for the rest of the process. A
// failure is not kept: the next Open searches again.
//
// The module is searched for in this order:
//   1. the folder of the running executable (where `cmake --install` puts it on Windows);
//   2. ../lib/brisolet from there (where the build tree keeps it beside app/ and bench/), and the
//      install's library folder from there (`cmake --install` puts it into GNUInstallDirs' lib
//      dir, e.g. ../lib/x86_64-linux-gnu/brisolet for the prefix /usr on Debian);
//   3. the build tree's own lib/brisolet, as this build knows it (for the test programs).

#include <QString>
#include <QStringList>

#include "platform/media/MediaSource.h"

namespace brisolet::platform {

class MediaPlayerModule {
 public:
  // The module's file name.
  static QString FileName();
  // The folders searched, in order (the executable's two only when a QCoreApplication exists).
  static QStringList SearchPath();
  // Loads the module from the first folder of `folders` that holds one that loads and has the
  // entry point. Throws TMediaPlayerError "The video player could not be loaded: <reason>".
  static MediaSourceFactory Load(const QStringList& folders);
  // The process's module: loaded from SearchPath() on the first call that finds it.
  static MediaSourceFactory Get();
};

}  // namespace brisolet::platform
