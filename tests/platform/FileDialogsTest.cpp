// The open, save and folder dialogs: the filter conversion and the dialog object's own state, answered by a
// fake driver.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <climits>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/FileDialogs.h"
#include "tests/platform/FakeFileDialogDriver.h"

namespace brisolet::platform {
namespace {

// Drives the file dialogs with no real dialog on screen. A dialog object is given a shared fake
// driver, which the test keeps to queue answers before Execute() and to read the recorded requests
// afterwards; that order is needed because the fake answers at once and fails the test when its
// queue is empty. Filter conversion, the replace question's wording and the users' start folders
// are checked as plain functions too. Tables of cases cover the parts with many variants, and the
// tests that need real files or folders make them in a temporary folder.
struct FilterCase {
  const char* name;
  const char16_t* filter;
  // The entries in order, one for each description and pattern pair; the whole list is compared,
  // so a missing, extra or reordered entry fails.
  std::vector<const char16_t*> expected;
};

class FilterConversionTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterConversionTest, PairsBecomeQtEntries) {
  const FilterCase& c = GetParam();
  QStringList expected;
  // The table holds zero-terminated UTF-16 literals, and fromUtf16 without a length reads up to
  // that zero.
  for (const char16_t* e : c.expected) expected << QString::fromUtf16(e);
  EXPECT_EQ(ConvertFilter(QString::fromUtf16(c.filter)), expected);
}

// A description is kept word for word and the pattern is added in parentheses, so "Avi Video
// *.avi|*.avi" shows its pattern twice. "Pictures|*.bmp;*.dib" becomes "Pictures (*.bmp *.dib)"
// because Qt separates patterns with spaces. The third piece "Odd" has no partner and yields
// nothing, and an empty filter yields an empty list, not a list with one empty entry. The lambda
// names the cases; GoogleTest wants such names unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterConversionTest,
    ::testing::Values(
        FilterCase{"OnePair", u"Avi Video *.avi|*.avi", {u"Avi Video *.avi (*.avi)"}},
        FilterCase{"TwoPairs",
                   u"Brisolet Scr File .bri|*.bri|All Files *.*|*.*",
                   {u"Brisolet Scr File .bri (*.bri)", u"All Files *.* (*.*)"}},
        FilterCase{
            "APatternWithoutAStarIsKept", u"Brisolet Scr File .bri|.bri", {u"Brisolet Scr File .bri (.bri)"}},
        FilterCase{"SemicolonsSeparatePatterns", u"Pictures|*.bmp;*.dib", {u"Pictures (*.bmp *.dib)"}},
        FilterCase{"ADescriptionWithoutPatternIsDropped",
                   u"Bmp Image *.bmp|*.bmp|Odd",
                   {u"Bmp Image *.bmp (*.bmp)"}},
        FilterCase{"Empty", u"", {}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(FileDialogTest, ExecuteHandsTheDriverTheConvertedFilterAndKeepsTheChosenName) {
  // Shared by the test and the dialog, so the test can still read the recorded requests after
  // Execute().
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  QWidget owner;
  TOpenDialog dialog(&owner, driver);
  dialog.Filter = QStringLiteral("Avi Video *.avi|*.avi");
  driver->Answer(QStringLiteral("/videos/fish.avi"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, QStringLiteral("/videos/fish.avi"));
  // An ASSERT, not an EXPECT: the lines below index requests[0] and must not run when the list is
  // empty.
  ASSERT_EQ(driver->requests.size(), 1u);
  EXPECT_EQ(driver->requests[0].kind, TFileDialogRequest::Kind::Open);
  EXPECT_EQ(driver->requests[0].parent, &owner);
  EXPECT_EQ(driver->requests[0].nameFilters, QStringList{QStringLiteral("Avi Video *.avi (*.avi)")});
  // FileName was empty before this run. The fake stores a copy of the request, so the name chosen
  // later does not show up in it.
  EXPECT_TRUE(driver->requests[0].fileName.isEmpty());
}

// Runs the same dialog three times: one choice, then two cancels. The second request is the first
// one made after a choice, so it is the one that must carry the remembered name.
TEST(FileDialogTest, TheNextUseStartsWithTheLastChosenNameWhateverItsFilter) {
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  TOpenDialog dialog(nullptr, driver);
  dialog.Filter = QStringLiteral("Avi Video *.avi|*.avi");
  driver->Answer(QStringLiteral("/videos/fish.avi"));
  dialog.Execute();
  // A new filter between two runs must not clear the held name, even though "fish.avi" does not
  // match "*.bmp".
  dialog.Filter = QStringLiteral("Bmp Image *.bmp|*.bmp");
  // Cancel() queues an empty string, which is how the driver tells the dialog that nothing was
  // chosen.
  driver->Cancel();
  EXPECT_FALSE(dialog.Execute());
  driver->Cancel();
  dialog.Execute();
  ASSERT_EQ(driver->requests.size(), 3u);
  EXPECT_EQ(driver->requests[1].fileName, QStringLiteral("/videos/fish.avi"));
  EXPECT_EQ(dialog.FileName, QStringLiteral("/videos/fish.avi")) << "a cancel keeps the last name";
}

TEST(FileDialogTest, TheSaveDialogAsksForASave) {
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  TSaveDialog dialog(nullptr, driver);
  // Only the filter mentions ".bri" here and DefaultExt stays unset, so "/designs/mine" must come
  // back unchanged: a filter's pattern is not a default extension.
  dialog.Filter = QStringLiteral("Brisolet Scr File .bri|.bri");
  driver->Answer(QStringLiteral("/designs/mine"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(driver->requests[0].kind, TFileDialogRequest::Kind::Save);
  EXPECT_EQ(dialog.FileName, QStringLiteral("/designs/mine")) << "no extension is added";
}

// A name typed or pasted into the name field that is longer than the system takes names no file:
// refused with the name shortened, and the dialog keeps the name it had.
TEST(FileDialogTest, ANameLongerThanTheSystemTakesIsRefusedShortened) {
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  TOpenDialog dialog(nullptr, driver);
  dialog.FileName = QStringLiteral("/home/ann/fish.avi");
  // 5 + 4,194,304 + 4 = 4,194,313 characters, all ASCII, so the byte count is the same and the
  // shortening below cannot cut through a character.
  const QString longName = QStringLiteral("/tmp/") + QString(4 * 1024 * 1024, u'n') + QStringLiteral(".avi");
  driver->Answer(longName);
  const std::string bytes = longName.toStdString();
  try {
    dialog.Execute();
    // Reached only when Execute() returns instead of throwing; without it the test would pass with
    // the long name accepted.
    ADD_FAILURE() << "the name was taken";
  } catch (const TFileDialogError& e) {
    // The shortened name is the first 126 bytes, "..." and the last 127 bytes, 256 in all between
    // the quotes. Both ends stay readable, so the message still shows the folder and the
    // extension.
    EXPECT_EQ(std::string(e.what()), "'" + bytes.substr(0, 126) + "..." + bytes.substr(bytes.size() - 127) +
                                         "' is not a valid file name");
  }
  EXPECT_EQ(dialog.FileName, QStringLiteral("/home/ann/fish.avi"));
  // The longest path that must still be taken. PATH_MAX counts the terminating zero, so "/" plus
  // PATH_MAX - 2 letters gives PATH_MAX - 1 bytes: 4095 where PATH_MAX is 4096. The same dialog is
  // used again, so this also shows that a refusal leaves it usable.
  const QString fits = QStringLiteral("/") + QString(PATH_MAX - 2, u'n');
  driver->Answer(fits);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileNameBytes(), fits.toStdString());
}

TEST(FileDialogTest, AnUnansweredFakeFailsTheTestInsteadOfBlocking) {
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  TOpenDialog dialog(nullptr, driver);
  // Catches the failure the fake raises, so this test passes only if exactly one nonfatal failure
  // containing "no answer" occurs. The nonfatal macro can use the local dialog; its fatal
  // counterpart cannot refer to local variables.
  EXPECT_NONFATAL_FAILURE(dialog.Execute(), "no answer");
}

// --- the save dialog's extension and replace question, and where a dialog starts ----------------

struct SaveCase {
  const char* label;
  // Passed straight to the common dialog class, so one test body covers saving and opening.
  TFileDialogRequest::Kind kind;
  QString defaultExt;
  std::vector<const char*> existing;  // files (a trailing "/" a folder) in the test's folder
  std::vector<const char*> typed;     // what the dialog gives, run after run ("" cancels)
  std::vector<bool> replace;          // the answers to the replace questions, in order
  // What Execute() must return: true once a name is accepted, false when the last showing was
  // cancelled.
  bool chosen;
  const char* fileName;            // FileName afterwards ("" when the dialog kept its old one)
  std::vector<const char*> asked;  // the names the replace question was asked about
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SaveCase. Without it a failing case could be printed as raw bytes instead of its label.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.label; }

class SaveDialogTest : public ::testing::TestWithParam<SaveCase> {};

// Builds the files of the case, queues both kinds of answers, runs the dialog once and then checks
// the result, the questions and the files. Execute() may show the dialog several times within that
// one call, taking one typed name per showing.
TEST_P(SaveDialogTest, AddsTheExtensionAndAsksBeforeReplacing) {
  const SaveCase& c = GetParam();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Expected names go through the same native separators as the typed ones, so the comparisons
  // also hold where the separator is a backslash.
  const auto in = [&](const char* name) {
    return QDir::toNativeSeparators(dir.filePath(QString::fromUtf8(name)));
  };
  for (const char* name : c.existing) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    if (path.endsWith(u'/')) {
      ASSERT_TRUE(QDir().mkpath(path));
    } else {
      // The file object ends with each turn of the loop, which closes it and writes its content
      // out before the dialog runs.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("old");
    }
  }
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  QWidget owner;
  TCommonFileDialog dialog(c.kind, &owner, driver);
  dialog.DefaultExt = c.defaultExt;
  // A name outside the temporary folder, so a kept old name cannot be confused with one chosen in
  // the case.
  dialog.FileName = QStringLiteral("/before/held.bri");
  // An empty entry becomes an empty string without going through in(), which would turn it into
  // the folder's path and no longer mean a cancel.
  for (const char* typed : c.typed) driver->Answer(*typed ? in(typed) : QString());
  for (bool replace : c.replace) driver->AnswerOverwrite(replace);

  EXPECT_EQ(dialog.Execute(), c.chosen);
  EXPECT_EQ(dialog.FileName, *c.fileName ? in(c.fileName) : QStringLiteral("/before/held.bri"));
  QStringList asked;
  for (const char* name : c.asked) asked << in(name);
  // Compares names, number and order together. A second question about the same name must appear
  // twice, as in NoThenYes.
  EXPECT_EQ(driver->overwriteQuestions, asked);
  for (QWidget* parent : driver->overwriteParents) EXPECT_EQ(parent, &owner);
  // The fake fails when a queue runs dry, and these two checks fail when something is left over;
  // together they pin the exact number of showings and of questions.
  EXPECT_TRUE(driver->answers.empty()) << "the dialog came fewer times than expected";
  EXPECT_TRUE(driver->overwriteAnswers.empty()) << "fewer questions than expected";
  // Each new showing after a "No" starts on the name asked about, in its folder.
  for (std::size_t i = 1; i < driver->requests.size(); ++i) {
    // Request i follows the "No" to question i - 1, hence the shifted index. In NoThenAnotherName,
    // request 1 must carry "old.bri", the name in asked[0]. The loop starts at 1 because the first
    // showing starts from the name held before.
    EXPECT_EQ(driver->requests[i].fileName, asked[i - 1]);
    EXPECT_EQ(driver->requests[i].folder, QDir::toNativeSeparators(dir.path()));
  }
  // Nothing was written by the dialog itself.
  for (const char* name : c.existing) {
    QFile file(dir.filePath(QString::fromUtf8(name)));
    // Entries ending in "/" are folders and have no content to compare. An existing file must
    // still hold "old" even after a "Yes", since choosing a name does not write.
    if (!file.fileName().endsWith(u'/') && file.open(QIODevice::ReadOnly)) {
      EXPECT_EQ(file.readAll(), QByteArray("old"));
    }
  }
}

constexpr auto kSave = TFileDialogRequest::Kind::Save;
constexpr auto kOpen = TFileDialogRequest::Kind::Open;

// With default "bri", "mydesign" becomes "mydesign.bri", while "mydesign.txt" and "mydesign." stay
// as typed: a final dot counts as an extension already given. In the case with both "old" and
// "old.bri" on disk, typing "old" asks once, about "old.bri", because the extension is added
// before the check for an existing file. After a "No", "other" becomes "other.bri" and raises no
// question, as no such file exists. The open dialog neither adds the extension nor asks, so "old"
// comes back as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveDialogTest,
    ::testing::Values(
        SaveCase{"ANewName", kSave, QStringLiteral("bri"), {}, {"new.bri"}, {}, true, "new.bri", {}},
        SaveCase{"NoExtensionGetsTheDefault",
                 kSave,
                 QStringLiteral("bri"),
                 {},
                 {"mydesign"},
                 {},
                 true,
                 "mydesign.bri",
                 {}},
        SaveCase{"AnExtensionOfItsOwnIsKept",
                 kSave,
                 QStringLiteral("bri"),
                 {},
                 {"mydesign.txt"},
                 {},
                 true,
                 "mydesign.txt",
                 {}},
        SaveCase{"ADotAtTheEndAsksForNone",
                 kSave,
                 QStringLiteral("bri"),
                 {},
                 {"mydesign."},
                 {},
                 true,
                 "mydesign.",
                 {}},
        SaveCase{
            "WithoutADefaultNothingIsAdded", kSave, QString(), {}, {"mydesign"}, {}, true, "mydesign", {}},
        SaveCase{"AnExistingFileReplacedOnYes",
                 kSave,
                 QStringLiteral("bri"),
                 {"old.bri"},
                 {"old.bri"},
                 {true},
                 true,
                 "old.bri",
                 {"old.bri"}},
        SaveCase{"NoShowsTheDialogAgainAndACancelKeepsTheOldName",
                 kSave,
                 QStringLiteral("bri"),
                 {"old.bri"},
                 {"old.bri", ""},
                 {false},
                 false,
                 "",
                 {"old.bri"}},
        SaveCase{"NoThenAnotherName",
                 kSave,
                 QStringLiteral("bri"),
                 {"old.bri"},
                 {"old.bri", "other"},
                 {false},
                 true,
                 "other.bri",
                 {"old.bri"}},
        SaveCase{"NoThenYes",
                 kSave,
                 QStringLiteral("bri"),
                 {"old.bri"},
                 {"old.bri", "old.bri"},
                 {false, true},
                 true,
                 "old.bri",
                 {"old.bri", "old.bri"}},
        SaveCase{"TheQuestionIsAboutTheNameWithItsExtension",
                 kSave,
                 QStringLiteral("bri"),
                 {"old.bri", "old"},
                 {"old"},
                 {true},
                 true,
                 "old.bri",
                 {"old.bri"}},
        SaveCase{
            "AFolderIsNotAskedAbout", kSave, QString(), {"designs/"}, {"designs"}, {}, true, "designs", {}},
        SaveCase{"AnOpenDialogNeverAsks",
                 kOpen,
                 QStringLiteral("bri"),
                 {"old.bri"},
                 {"old"},
                 {},
                 true,
                 "old",
                 {}}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.label); });

#ifndef _WIN32
TEST(FileDialogTest, APipeIsNotAskedAboutItIsNoFileToReplace) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pipe = dir.filePath(QStringLiteral("pipe.bri"));
  // mkfifo makes a named pipe that the owner may read and write, and returns 0 on success. It is a
  // POSIX call, which is why this test is left out on Windows. encodeName gives the path in the
  // encoding the file system uses.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  TSaveDialog dialog(nullptr, driver);
  dialog.DefaultExt = QStringLiteral("bri");
  // The name already ends in ".bri" and exists on disk, so only its being a pipe and not a regular
  // file keeps the question away.
  driver->Answer(pipe);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, pipe);
  EXPECT_TRUE(driver->overwriteQuestions.isEmpty());
}
#endif

// Only the last part of the path appears in the question: "/home/ann/designs/mine.bri" is asked
// about as "mine.bri".
TEST(FileDialogTest, TheReplaceQuestionIsWindowsOwn) {
  EXPECT_EQ(OverwriteCaption(), QStringLiteral("Confirm Save As"));
  EXPECT_EQ(OverwriteQuestion(QStringLiteral("/home/ann/designs/mine.bri")),
            QStringLiteral("mine.bri already exists.\nDo you want to replace it?"));
}

struct StartCase {
  const char* label;
  TStartFolder initialDir;
  const char* fileName;  // the name the dialog holds
  const char* folder;    // "" for the user's folder of that kind, else the folder expected
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.label; }

class StartFolderTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartFolderTest, ANameWithoutAFolderStartsInTheUsersFolderOfItsKind) {
  const StartCase& c = GetParam();
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  TOpenDialog dialog(nullptr, driver);
  dialog.InitialDir = c.initialDir;
  dialog.FileName = QString::fromUtf8(c.fileName);
  // A cancel is enough here: the request is recorded before the answer is taken, and the test
  // looks only at the request.
  driver->Cancel();
  dialog.Execute();
  ASSERT_EQ(driver->requests.size(), 1u);
  // An empty folder in the table means the system's own answer for that kind, which differs
  // between machines and so cannot be written into the table.
  const QString expected =
      *c.folder ? QDir::toNativeSeparators(QString::fromUtf8(c.folder)) : StartFolderPath(c.initialDir);
  EXPECT_EQ(driver->requests[0].folder, expected);
  // The held name is passed on unchanged, a full path included; the folder is given beside it and
  // is not cut off the name.
  EXPECT_EQ(driver->requests[0].fileName, QString::fromUtf8(c.fileName));
}

// "fish.avi" has no folder part and falls back to the user's Videos folder, while
// "/srv/media/fish.avi" starts in "/srv/media" although its InitialDir is Videos: a full path wins
// over InitialDir. The test does not create "/srv/media".
INSTANTIATE_TEST_SUITE_P(Cases, StartFolderTest,
                         ::testing::Values(StartCase{"NoNameVideos", TStartFolder::Videos, "", ""},
                                           StartCase{"NoNamePictures", TStartFolder::Pictures, "", ""},
                                           StartCase{"NoNameDocuments", TStartFolder::Documents, "", ""},
                                           StartCase{"ABareName", TStartFolder::Videos, "fish.avi", ""},
                                           StartCase{"AFullPathStartsInItsFolder", TStartFolder::Videos,
                                                     "/srv/media/fish.avi", "/srv/media"}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           return std::string(info.param.label);
                         });

// The folder dialog asks for a folder with no name in its name field, and opens on the folder it
// holds, not on the folder around it; a relative one or none starts in the user's folder.
struct FolderStartCase {
  const char* label;
  const char* held;    // the folder the dialog holds
  const char* folder;  // "" for the user's Pictures folder, else the folder expected
};

class FolderDialogTest : public ::testing::TestWithParam<FolderStartCase> {};

// Three runs on one dialog: a cancel, a choice and another cancel. Their requests show where it
// opens at first, after a cancel and after a choice.
TEST_P(FolderDialogTest, OpensOnTheFolderItHoldsAndKeepsItOnACancel) {
  const FolderStartCase& c = GetParam();
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  QWidget owner;
  TFolderDialog dialog(&owner, driver);
  dialog.InitialDir = TStartFolder::Pictures;
  dialog.FileName = QString::fromUtf8(c.held);
  driver->Cancel();
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, QString::fromUtf8(c.held)) << "a cancel keeps the folder";
  driver->Answer(QStringLiteral("/srv/photos/2026"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, QStringLiteral("/srv/photos/2026"));
  driver->Cancel();
  dialog.Execute();
  ASSERT_EQ(driver->requests.size(), 3u);
  // A reference into the driver's vector, taken after the last Execute(): another run would append
  // to the vector and could move its elements.
  const TFileDialogRequest& first = driver->requests[0];
  EXPECT_EQ(first.kind, TFileDialogRequest::Kind::Folder);
  EXPECT_EQ(first.parent, &owner);
  EXPECT_TRUE(first.nameFilters.isEmpty());
  // The held folder travels in the folder field alone; for "/srv/media/clips" the name stays empty
  // and the folder is that path itself, not "/srv/media".
  EXPECT_TRUE(first.fileName.isEmpty()) << first.fileName.toStdString();
  EXPECT_EQ(first.folder, *c.folder ? QDir::toNativeSeparators(QString::fromUtf8(c.folder))
                                    : StartFolderPath(TStartFolder::Pictures));
  // The first run was cancelled, so the second must open in the same place.
  EXPECT_EQ(driver->requests[1].folder, first.folder);
  EXPECT_EQ(driver->requests[2].folder, QDir::toNativeSeparators(QStringLiteral("/srv/photos/2026")))
      << "the next use opens on the folder chosen";
}

// "clips" is relative and cannot say where to start, so the dialog opens in the user's Pictures
// folder; a cancel still leaves "clips" in FileName.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderDialogTest,
    ::testing::Values(FolderStartCase{"NoFolder", "", ""},
                      FolderStartCase{"AFolderItself", "/srv/media/clips", "/srv/media/clips"},
                      FolderStartCase{"ARelativeName", "clips", ""}),
    [](const ::testing::TestParamInfo<FolderStartCase>& info) { return std::string(info.param.label); });

// The user's folders as the system names them; without one of them, the home folder.
TEST(FileDialogTest, TheUsersFoldersAndTheHomeFolderWithoutThem) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QByteArray oldHome = qgetenv("HOME");
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", home.path().toUtf8());
  // On Linux, Qt reads the names of the user's folders from a file in the configuration folder.
  // Pointing that at the empty temporary home keeps the settings of the machine's user out, so the
  // default names below apply.
  qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
  const std::vector<std::pair<TStartFolder, QString>> folders = {
      {TStartFolder::Videos, QStringLiteral("Videos")},
      {TStartFolder::Pictures, QStringLiteral("Pictures")},
      {TStartFolder::Documents, QStringLiteral("Documents")}};
  for (const auto& [folder, name] : folders) {
    SCOPED_TRACE(name.toStdString());
    // Asked before and after the folder is made, within one process: the home folder comes first
    // and the new folder next, so the answer must follow the disk and not be remembered from the
    // first call.
    EXPECT_EQ(StartFolderPath(folder), QDir::toNativeSeparators(home.path())) << "no such folder yet";
    ASSERT_TRUE(QDir(home.path()).mkdir(name));
    EXPECT_EQ(StartFolderPath(folder), QDir::toNativeSeparators(home.path() + u'/' + name));
  }
  // The environment belongs to the whole process, so the old values go back for the tests that run
  // later.
  qputenv("HOME", oldHome);
  // qgetenv gives an empty array for an unset variable, so an empty old value is restored by
  // unsetting it rather than by setting it to nothing.
  if (oldConfig.isEmpty()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", oldConfig);
  }
}

}  // namespace
}  // namespace brisolet::platform
