#pragma once
// MediaPlayerModule: finds and loads the module that holds the player's media stack
// (libbrisolet_media.so, on Windows libbrisolet_media.dll, see MediaSource.h). TMediaPlayer
// asks for it at its first Open; the module, once loaded, stays for the rest of the process. A
// failure is not kept: the next Open searches again.
//
// The module is searched for in this order:
//   0. the folder that BRISOLET_MEDIA_DIR names, when it is set to an absolute folder (the test
//      programs are told the build tree's folder so; a packager may try another build of the module
//      with it); a relative one is ignored, and said so on standard error;
//   1. the folder of the running executable (where `cmake --install` puts it on Windows);
//   2. ../lib/brisolet from there (where the build tree keeps it beside app/ and bench/), and the
//      install's library folder from there (`cmake --install` puts it into GNUInstallDirs' lib
//      dir, e.g. ../lib/x86_64-linux-gnu/brisolet for the prefix /usr on Debian);
//   3. the build tree's own lib/brisolet, as this build knows it (for the test programs).

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/media/MediaSource.h"

namespace brisolet::platform {

class MediaPlayerModule {
 public:
  // Where the search says what it passed over: a line each, "brisolet: " and the text on standard
  // error unless a test listens instead.
  using Notes = std::function<void(const QString& text)>;
  static void OnStandardError(const QString& text);

  // The module's file name.
  static QString FileName();
  // The folders searched, in order (the executable's two only when a QCoreApplication exists). A
  // relative BRISOLET_MEDIA_DIR is left out, with a note.
  static QStringList SearchPath(const Notes& notes = OnStandardError);
  // Loads the module from the first folder of `folders` that holds one that loads and has the
  // entry point. Loading runs a module's constructors, so a module of another build has run them
  // when it is found to have no entry point. Each module that is refused is named in a note with
  // its reason, and so is the one loaded after a refusal. Throws TMediaPlayerError "The video
  // player could not be loaded: <reason>" with the first refusal's reason, or the folders searched.
  static MediaSourceFactory Load(const QStringList& folders, const Notes& notes = OnStandardError);
  // The process's module: loaded from SearchPath() on the first call that finds it.
  static MediaSourceFactory Get();
};

}  // namespace brisolet::platform
