// Finding and loading the media player's module: the folders it is searched in, and the reasons
// given when none of them holds one that loads.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerModule.h"
#include "platform/media/MediaSource.h"

namespace brisolet::platform {
namespace {

const QString kBuildTreeFolder = QStringLiteral(BRISOLET_TEST_MEDIA_MODULE_DIR);
const QString kModuleWithoutEntry = QStringLiteral(BRISOLET_TEST_MODULE_WITHOUT_ENTRY);

// Folders for the cases, each made on demand in one temporary folder.
class Folders {
 public:
  QString Empty() { return Make(QStringLiteral("empty")); }
  // A file of the module's name that is no library at all.
  QString Garbage() {
    const QString folder = Make(QStringLiteral("garbage"));
    QFile file(QDir(folder).filePath(MediaPlayerModule::FileName()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("This is not a shared library.\n");
    return folder;
  }
  // A real shared library of the module's name without the entry point.
  QString WithoutEntry() {
    const QString folder = Make(QStringLiteral("old"));
    EXPECT_TRUE(QFile::copy(kModuleWithoutEntry, QDir(folder).filePath(MediaPlayerModule::FileName())));
    return folder;
  }
  QString Module() const { return kBuildTreeFolder; }

 private:
  QString Make(const QString& name) {
    const QString folder = QDir(dir_.path()).filePath(name);
    QDir().mkpath(folder);
    return folder;
  }
  QTemporaryDir dir_;
};

// The notes of one search, in their order.
struct Listener {
  QStringList notes;
  MediaPlayerModule::Notes Notes() {
    return [this](const QString& text) { notes << text; };
  }
};

// BRISOLET_MEDIA_DIR set to a value for the life of one case, then as the tests' main() set it.
class MediaDirSetting {
 public:
  explicit MediaDirSetting(const QString& value) {
    if (value.isNull())
      qunsetenv("BRISOLET_MEDIA_DIR");
    else
      qputenv("BRISOLET_MEDIA_DIR", value.toLocal8Bit());
  }
  ~MediaDirSetting() { qputenv("BRISOLET_MEDIA_DIR", kBuildTreeFolder.toLocal8Bit()); }
  MediaDirSetting(const MediaDirSetting&) = delete;
  MediaDirSetting& operator=(const MediaDirSetting&) = delete;
};

std::string LoadError(const QStringList& folders) {
  try {
    MediaPlayerModule::Load(folders, {});
  } catch (const TMediaPlayerError& error) {
    return error.what();
  }
  return "(loaded)";
}

// Where the environment says (the tests' build tree), beside the executable, in lib/brisolet beside
// its folder, then where `cmake --install` puts it relative to the executable (no further folder
// when that is lib/brisolet too); never a folder compiled in.
TEST(MediaModuleTest, SearchedWhereToldThenBesideTheExecutableThenInItsLibFolders) {
  ASSERT_EQ(qEnvironmentVariable("BRISOLET_MEDIA_DIR"), kBuildTreeFolder) << "set by the tests' main()";
  const QString own = QCoreApplication::applicationDirPath();
  const QStringList path = MediaPlayerModule::SearchPath();
  ASSERT_GE(path.size(), 3);
  EXPECT_EQ(path.mid(0, 3),
            (QStringList{kBuildTreeFolder, own, QDir::cleanPath(own + QStringLiteral("/../lib/brisolet"))}));
  ASSERT_LE(path.size(), 4);
  if (path.size() == 4) {
    EXPECT_TRUE(path[3].startsWith(QDir::cleanPath(own + QStringLiteral("/.."))));
    EXPECT_TRUE(path[3].endsWith(QStringLiteral("/brisolet")));
  }
  qunsetenv("BRISOLET_MEDIA_DIR");
  EXPECT_FALSE(MediaPlayerModule::SearchPath().contains(kBuildTreeFolder))
      << "the build tree is not compiled into the program";
  qputenv("BRISOLET_MEDIA_DIR", kBuildTreeFolder.toLocal8Bit());
}

TEST(MediaModuleTest, TheBuildTreeHoldsTheModule) {
  ASSERT_TRUE(QFile::exists(QDir(kBuildTreeFolder).filePath(MediaPlayerModule::FileName())));
  EXPECT_NE(MediaPlayerModule::Get(), nullptr);
  EXPECT_EQ(MediaPlayerModule::Get(), MediaPlayerModule::Load({kBuildTreeFolder}, {}))
      << "the process keeps the one module it loaded";
}

TEST(MediaModuleTest, FailuresGiveTheReasonAfterTheCommonText) {
  Folders folders;
  const QString empty = folders.Empty();
  const QString garbage = folders.Garbage();
  const QString old = folders.WithoutEntry();
  const std::string garbageFile = QDir(garbage).filePath(MediaPlayerModule::FileName()).toStdString();
  const std::string oldFile = QDir(old).filePath(MediaPlayerModule::FileName()).toStdString();
  struct Case {
    const char* name;
    QStringList folders;
    std::vector<std::string> phrases;
  };
  const Case cases[] = {
      {"NoFolders", {}, {"libbrisolet_media.so is in none of (no folders)"}},
      {"NoneHoldsIt",
       {empty, QStringLiteral("/nowhere")},
       {"libbrisolet_media.so is in none of " + empty.toStdString() + ", /nowhere"}},
      {"NotALibrary", {empty, garbage}, {garbageFile}},
      {"AnotherBuild", {old}, {oldFile, std::string("has no entry point ") + kMediaSourceFactoryName}},
      // The first module found that fails is what the user hears of, not the later ones.
      {"FirstFailureWins", {old, garbage}, {oldFile, "has no entry point"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = LoadError(c.folders);
    EXPECT_TRUE(message.starts_with("The video player could not be loaded: ")) << message;
    for (const std::string& phrase : c.phrases) EXPECT_NE(message.find(phrase), std::string::npos) << message;
    EXPECT_FALSE(message.ends_with('.')) << "the error box adds the final stop";
  }
}

TEST(MediaModuleTest, AFolderWhoseModuleFailsIsPassedOver) {
  Folders folders;
  const QStringList order[] = {{folders.Empty(), folders.Module()},
                               {folders.Garbage(), folders.Module()},
                               {folders.WithoutEntry(), folders.Module()}};
  for (const QStringList& list : order) {
    SCOPED_TRACE(list.join(QStringLiteral(", ")).toStdString());
    EXPECT_EQ(MediaPlayerModule::Load(list, {}), MediaPlayerModule::Get());
  }
}

// Only an absolute folder is taken from the environment: a relative one would be a different folder
// in each folder the program is started from. What is left out is said.
TEST(MediaModuleTest, OnlyAnAbsoluteFolderIsTakenFromTheEnvironment) {
  struct Case {
    const char* name;
    QString value;  // null: unset
    QString first;  // the first folder searched when it is the one told, else empty
    QStringList notes;
  };
  const QString ignored = QStringLiteral("BRISOLET_MEDIA_DIR=%1 is not an absolute folder: ignored");
  const Case cases[] = {
      {"Unset", QString(), QString(), {}},
      {"Empty", QStringLiteral(""), QString(), {}},
      {"Absolute", QStringLiteral("/opt/media"), QStringLiteral("/opt/media"), {}},
      {"AbsoluteIsCleaned", QStringLiteral("/opt/x/../media/"), QStringLiteral("/opt/media"), {}},
      {"Relative", QStringLiteral("lib"), QString(), {ignored.arg(QStringLiteral("lib"))}},
      {"DotRelative",
       QStringLiteral("./lib/brisolet"),
       QString(),
       {ignored.arg(QStringLiteral("./lib/brisolet"))}},
      {"ParentRelative", QStringLiteral("../x"), QString(), {ignored.arg(QStringLiteral("../x"))}},
  };
  const QString own = QCoreApplication::applicationDirPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MediaDirSetting setting(c.value);
    Listener listener;
    const QStringList path = MediaPlayerModule::SearchPath(listener.Notes());
    EXPECT_EQ(listener.notes, c.notes);
    ASSERT_FALSE(path.isEmpty());
    if (c.first.isEmpty()) {
      EXPECT_EQ(path.first(), own) << "nothing before the executable's folder";
      for (const QString& folder : path) EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
    } else {
      EXPECT_EQ(path.first(), c.first);
    }
  }
}

// A module that is refused is named with its reason, whether a later folder's loads or not, and so
// is the one used instead: the program never falls back silently.
TEST(MediaModuleTest, ARefusedModuleIsNamed) {
  Folders folders;
  const QString empty = folders.Empty();
  const QString garbage = folders.Garbage();
  const QString old = folders.WithoutEntry();
  const QString file = MediaPlayerModule::FileName();
  const QString garbageFile = QDir(garbage).filePath(file);
  const QString oldFile = QDir(old).filePath(file);
  const QString moduleFile = QDir(folders.Module()).filePath(file);
  struct Case {
    const char* name;
    QStringList folders;
    bool loads;
    // Each note in order: phrases it holds.
    std::vector<QStringList> notes;
  };
  const QString refused = QStringLiteral("the video player's module is refused: ");
  const QString instead = QStringLiteral("the video player's module %1 is used instead").arg(moduleFile);
  const Case cases[] = {
      {"TheModuleAlone", {folders.Module()}, true, {}},
      {"AnEmptyFolderIsNoRefusal", {empty, folders.Module()}, true, {}},
      {"AnotherBuildBeforeIt",
       {old, folders.Module()},
       true,
       {{refused, oldFile, QStringLiteral("has no entry point")}, {instead}}},
      {"NoLibraryBeforeIt", {garbage, folders.Module()}, true, {{refused, garbageFile}, {instead}}},
      {"EveryOneRefused", {old, empty, garbage}, false, {{refused, oldFile}, {refused, garbageFile}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Listener listener;
    bool loaded = false;
    try {
      loaded = MediaPlayerModule::Load(c.folders, listener.Notes()) != nullptr;
    } catch (const TMediaPlayerError&) {
    }
    EXPECT_EQ(loaded, c.loads);
    ASSERT_EQ(listener.notes.size(), static_cast<qsizetype>(c.notes.size()))
        << listener.notes.join(u'|').toStdString();
    for (std::size_t i = 0; i < c.notes.size(); ++i) {
      const QString& note = listener.notes[static_cast<qsizetype>(i)];
      if (i + 1 < c.notes.size() || !c.loads) {
        EXPECT_TRUE(note.startsWith(refused)) << note.toStdString();
      }
      for (const QString& phrase : c.notes[i]) EXPECT_TRUE(note.contains(phrase)) << note.toStdString();
    }
  }
}

}  // namespace
}  // namespace brisolet::platform
