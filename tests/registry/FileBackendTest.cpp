// The settings file as the registry of the current user: where it lives, what an open makes, that
// every change replaces the file whole or not at all, that a damaged or unwritable file is never
// written over, and that two processes writing at once both keep their values.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "platform/registry/FileBackend.h"
#include "platform/registry/SettingsFile.h"
#include "tests/files/FaultyFileSystem.h"
#include "tests/registry/Fixtures.h"

namespace brisolet::registry {
namespace {

namespace fs = std::filesystem;
using files::testing::Call;
using files::testing::FaultyFileSystem;
using testing::DamagedCase;
using ::testing::ElementsAre;
using testing::FileWith;
using testing::kKey;
using testing::kKeyLine;
using testing::Names;
using testing::ReadBytes;
using testing::TempDir;
using testing::TypeCase;
using testing::WriteBytes;

// The starting file of many tests. The number is hexadecimal, so f0 reads back as 240; comparing
// the file with this text afterwards proves that a refused change wrote nothing.
const std::string kTwoValues = FileWith("\"FileName\"=\"fish.avi\"\n\"Vsize\"=dword:000000f0\n");

// The message a failed write raises, or "" when it raised none.
// Runs `body` with an ordinary user's rights (defined below).
void AsOrdinaryUser(const fs::path& dir, const std::function<void()>& body);

// Only RegistryError becomes text; another exception passes through and fails the test. A write
// that unexpectedly succeeds gives "", which matches none of the expected messages, so the
// comparison fails as well.
std::string WriteMessage(const std::function<void()>& write) {
  try {
    write();
  } catch (const RegistryError& e) {
    return e.what();
  }
  return "";
}

// --- Where the file is -------------------------------------------------------------------------------

struct PathCase {
  const char* name;
  // No value means the variable is removed, while "" sets it to an empty string. The rows need
  // both, since the two states differ for getenv but must lead to the same path.
  std::optional<std::string> xdg;
  std::optional<std::string> home;
  std::string expected;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// The environment belongs to the whole test process, so both variables are saved before a case
// changes them and put back afterwards; otherwise later tests would look for their settings in
// this case's folders.
class DefaultPath : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    Save("XDG_CONFIG_HOME", savedXdg_);
    Save("HOME", savedHome_);
  }
  void TearDown() override {
    Restore("XDG_CONFIG_HOME", savedXdg_);
    Restore("HOME", savedHome_);
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

 private:
  // The text is copied because the pointer from getenv may not survive a later setenv. An unset
  // variable leaves `into` empty, and Restore then removes the variable again.
  static void Save(const char* name, std::optional<std::string>& into) {
    const char* v = std::getenv(name);
    if (v != nullptr) into = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) { Set(name, value); }
  std::optional<std::string> savedXdg_, savedHome_;
};

TEST_P(DefaultPath, FollowsXdgConfigHomeElseTheHomeFolder) {
  const PathCase& c = GetParam();
  Set("XDG_CONFIG_HOME", c.xdg);
  Set("HOME", c.home);
  EXPECT_EQ(FileBackend::DefaultPath(), fs::path(c.expected));
  // A back end made without a path must settle on the same file as the static function, so the two
  // cannot drift apart.
  EXPECT_EQ(FileBackend().file(), fs::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Environment, DefaultPath,
    ::testing::Values(PathCase{"XdgSet", "/tmp/conf", "/home/ann", "/tmp/conf/brisolet/user.reg"},
                      PathCase{"XdgUnset", std::nullopt, "/home/ann", "/home/ann/.config/brisolet/user.reg"},
                      PathCase{"XdgEmpty", "", "/home/ann", "/home/ann/.config/brisolet/user.reg"},
                      // A relative XDG_CONFIG_HOME is not a valid one, and is passed over.
                      PathCase{"XdgRelative", "conf", "/home/ann", "/home/ann/.config/brisolet/user.reg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileBackendDefault, TheDefaultBackEndIsTheSettingsFileUnderXdgConfigHome) {
  TempDir dir;
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied before the variable is changed, since the change may invalidate the memory `saved`
  // points to.
  const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  {
    // The default back end is made while the variable names the temporary folder, so the write
    // lands there and not in the real user's settings.
    auto backend = MakeDefaultBackend();
    Registry reg(*backend);
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteInteger("Vsize", 240);
  }
  if (restore) {
    ::setenv("XDG_CONFIG_HOME", restore->c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  EXPECT_EQ(ReadBytes(dir.path() / "brisolet" / "user.reg"), FileWith("\"Vsize\"=dword:000000f0\n"));
}

// --- Opening --------------------------------------------------------------------------------------------

TEST(FileBackendOpen, CreateMakesThePrivateFolderAndWritesTheKey) {
  TempDir dir;
  const fs::path file = dir.path() / "config" / "brisolet" / "user.reg";
  FileBackend backend(file);
  Status status = Status::Failed;
  // Without create, a missing key is an answer and not an error, and asking must leave no trace:
  // even the outer folder is checked to be absent.
  EXPECT_EQ(backend.open(kKey, false, status), nullptr);
  EXPECT_EQ(status, Status::NotFound);
  EXPECT_FALSE(fs::exists(dir.path() / "config"));

  EXPECT_NE(backend.open(kKey, true, status), nullptr);
  EXPECT_EQ(status, Status::Ok);
  EXPECT_EQ(ReadBytes(file), "REGEDIT4\n\n" + kKeyLine + "\n");
  EXPECT_EQ(fs::status(file.parent_path()).permissions(), fs::perms::owner_all);
  // The lock has a file of its own that stays after the change. It cannot be the settings file
  // itself, because each change replaces that one and a lock on the old file would no longer keep
  // out writers who open the new one.
  EXPECT_THAT(Names(file.parent_path()), ElementsAre("user.reg", "user.reg.lock"));
}

TEST(FileBackendOpen, AKeyIsNamedWithOrWithoutALeadingBackslashAndMustHaveNoEmptyPart) {
  TempDir dir;
  WriteBytes(dir.File("user.reg"), kTwoValues);
  FileBackend backend(dir.File("user.reg"));
  Status status = Status::Failed;
  EXPECT_NE(backend.open("\\" + kKey, false, status), nullptr);
  // The lower-case spelling also shows that key names are matched without regard to case.
  EXPECT_NE(backend.open("software\\quorvel", false, status), nullptr);  // a parent of a key in the file
  // The doubled escapes stand for two backslashes in a row, which leaves an empty part in the
  // middle; the next path has one at its end. Both ask for create, so the unchanged bytes below
  // show that no such key was added.
  EXPECT_EQ(backend.open("Software\\\\Quorvel", true, status), nullptr);
  EXPECT_EQ(status, Status::Failed);
  EXPECT_EQ(backend.open("Software\\Quorvel\\", true, status), nullptr);
  EXPECT_EQ(ReadBytes(dir.File("user.reg")), kTwoValues);
}

// What can never be a settings file is reported, naming it, and never opened in a way that could
// block (a named pipe with no writer would hold the program in open() for ever) nor written over.
struct NotAFileCase {
  const char* name;
  // Puts the object under test at the path it is given, before the back end is constructed.
  std::function<void(const fs::path&)> make;
};

void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.name; }

class NotAFile : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFile, IsReportedNamingThePathByEveryOpenAndWrite) {
  TempDir dir;
  const fs::path file = dir.path() / "user.reg";
  GetParam().make(file);
  FileBackend backend(file);
  Registry reg(backend);
  const std::string expected = "The settings file " + file.string() + " is not a regular file";
  // Asking for create must not turn the refusal into a replacement, so both ways of opening raise
  // the same message.
  for (const bool create : {false, true}) {
    try {
      reg.OpenKey(kKey, create);
      ADD_FAILURE() << "the open went through";
    } catch (const RegistryError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
  // A batch names its key itself and so does not depend on the opens that failed above. The
  // refusal comes from the commit, and it carries the message about the path, not the usual one
  // about a value.
  reg.BeginWrites(kKey);
  reg.WriteInteger("Vsize", 1);
  EXPECT_EQ(WriteMessage([&] { reg.CommitWrites(); }), expected);
  // This check follows links, so it would also notice a link that had been replaced by an ordinary
  // file.
  EXPECT_FALSE(fs::is_regular_file(file)) << "it was replaced by a file";
}

// The links show that the kind that counts is that of the target. /dev/zero has no end of file, so
// an attempt to read it whole would never finish.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFile,
    ::testing::Values(
        NotAFileCase{"Folder", [](const fs::path& p) { fs::create_directory(p); }},
        NotAFileCase{"NamedPipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        NotAFileCase{"LinkToADevice", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        NotAFileCase{"LinkToANamedPipe",
                     [](const fs::path& p) {
                       // The pipe lies beside the link in the temporary folder, so it is removed
                       // together with it.
                       const fs::path pipe = p.parent_path() / "pipe";
                       ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
                       fs::create_symlink(pipe, p);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileBackendOpen, AFileLargerThanTheBoundIsReportedAndKept) {
  TempDir dir;
  const fs::path file = dir.path() / "user.reg";
  WriteBytes(file, kTwoValues);
  // A sparse file: the bound is checked before a byte is read, so this costs no memory.
  fs::resize_file(file, FileBackend::kLargestFile + 1);
  // One byte over the bound is enough to be refused, and the next test shows that the bound itself
  // is still accepted; together they pin the comparison.
  FileBackend backend(file);
  Registry reg(backend);
  const std::string expected = "The settings file " + file.string() + " is larger than 64 MB";
  EXPECT_EQ(WriteMessage([&] { reg.OpenKey(kKey, false); }), expected);
  reg.BeginWrites(kKey);
  reg.WriteInteger("Vsize", 1);
  EXPECT_EQ(WriteMessage([&] { reg.CommitWrites(); }), expected);
  EXPECT_EQ(fs::file_size(file), FileBackend::kLargestFile + 1);
  // The size alone would not show an overwrite in place, so the leading bytes are compared too.
  EXPECT_EQ(ReadBytes(file).substr(0, kTwoValues.size()), kTwoValues);
}

TEST(FileBackendOpen, AFileOfExactlyTheBoundIsRead) {
  TempDir dir;
  const fs::path file = dir.path() / "user.reg";
  // Comment lines up to the bound, then the key.
  std::string text = "REGEDIT4\n";
  const std::string tail = "\n" + kKeyLine + "\n\"Vsize\"=dword:000000f0\n";
  // Two characters of prefix, 1021 of text and the newline make up the 1024.
  const std::string comment = "; " + std::string(1021, 'c') + "\n";  // 1024 bytes
  while (text.size() + comment.size() + tail.size() <= FileBackend::kLargestFile) text += comment;
  // The loop stops when another comment line no longer fits, so the gap is under 1024 bytes. One
  // byte goes to the newline and the rest to semicolons, which keeps the filler a comment line
  // that the parser passes over.
  text += std::string(FileBackend::kLargestFile - text.size() - tail.size() - 1, ';') + "\n";
  text += tail;
  ASSERT_EQ(text.size(), FileBackend::kLargestFile);
  WriteBytes(file, text);
  FileBackend backend(file);
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_EQ(reg.ReadInteger("Vsize"), 240);
}

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, RaisesFromTheOpenAndIsLeftByteForByte) {
  const DamagedCase& c = GetParam();
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, c.text);
  FileBackend backend(file);
  Registry reg(backend);
  // Create is no licence to repair: a damaged file raises in both modes, and the message gives the
  // line so that the user can mend it by hand.
  for (bool create : {false, true}) {
    try {
      reg.OpenKey(kKey, create);
      ADD_FAILURE() << "opened";
    } catch (const RegistryError& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith("The settings file " + file + " is damaged at line " +
                                                  std::to_string(c.line) + ": "));
    }
  }
  // Both opens raised, so no key is open and this write has nothing to act on. That is why not
  // even a lock file appears, unlike in the test where the damage comes after a successful open.
  EXPECT_EQ(WriteMessage([&] { reg.WriteInteger("Vsize", 1); }), "Failed to set data for 'Vsize'");
  EXPECT_EQ(ReadBytes(file), c.text);
  EXPECT_THAT(Names(dir.path()), ElementsAre("user.reg"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, ::testing::ValuesIn(testing::DamagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Writing --------------------------------------------------------------------------------------------

class TypeThroughFile : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeThroughFile, IsWrittenAsItsLineAndReadBackByteForByte) {
  const TypeCase& c = GetParam();
  TempDir dir;
  FileBackend backend(dir.File("user.reg"));
  Status status = Status::Failed;
  auto key = backend.open(kKey, true, status);
  ASSERT_NE(key, nullptr);
  // A set reaches the disk before it returns; there is no separate flush or close, which is why
  // the file can be compared on the next line.
  ASSERT_EQ(key->set("V", c.type, c.data), Status::Ok);
  EXPECT_EQ(ReadBytes(dir.File("user.reg")), FileWith(c.line + "\n"));

  // A second back end on the same path has nothing in memory from the first, so what it returns
  // must have been parsed from the file.
  FileBackend again(dir.File("user.reg"));
  auto reopened = again.open(kKey, false, status);
  ASSERT_NE(reopened, nullptr);
  // The second argument is the room the caller has. One byte too few gives MoreData with the full
  // size, so the caller can ask again: a 4-byte value asked for with 3 reports 4. Empty data fits
  // in no room at all and is Ok at once. The name was stored as "V" and is found as "v".
  const QueryResult tooSmall = reopened->query("v", c.data.empty() ? 0 : c.data.size() - 1);
  EXPECT_EQ(tooSmall.status, c.data.empty() ? Status::Ok : Status::MoreData);
  EXPECT_EQ(tooSmall.size, c.data.size());
  const QueryResult r = reopened->query("v", c.data.size());
  EXPECT_EQ(r.status, Status::Ok);
  EXPECT_EQ(r.type, c.type);
  EXPECT_EQ(r.data, c.data);
}

INSTANTIATE_TEST_SUITE_P(Types, TypeThroughFile, ::testing::ValuesIn(testing::TypeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileBackendWrite, EachChangeReadsTheFileAgainSoTwoOpenKeysKeepBothValues) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  FileBackend one(file), two(file);
  Registry first(one), second(two);
  ASSERT_TRUE(first.OpenKey(kKey, false));
  ASSERT_TRUE(second.OpenKey(kKey, false));
  // Both keys were opened on the same old content. If the second wrote from what it saw at its
  // open, this Hsize would be lost when Pos is written.
  first.WriteInteger("Hsize", 320);
  second.WriteInteger("Pos", 3);
  // Changed by hand in between: kept too.
  WriteBytes(file, ReadBytes(file) + "\n[HKEY_CURRENT_USER\\Other]\n\"Mine\"=\"kept\"\n");
  first.WriteInteger("Vsize", 1);
  // A changed value keeps its place in the section, and new names follow at its end in the order
  // they were written: 320 is 140 in hexadecimal. The section added by hand comes through
  // unchanged.
  EXPECT_EQ(ReadBytes(file), FileWith("\"FileName\"=\"fish.avi\"\n\"Vsize\"=dword:00000001\n"
                                      "\"Hsize\"=dword:00000140\n\"Pos\"=dword:00000003\n") +
                                 "\n[HKEY_CURRENT_USER\\Other]\n\"Mine\"=\"kept\"\n");
}

TEST(FileBackendWrite, AFileDamagedAfterTheOpenIsNotWrittenOver) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  FileBackend backend(file);
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  const std::string damaged = kTwoValues + "\"Pos\"=dword:xyz\n";
  WriteBytes(file, damaged);
  EXPECT_EQ(WriteMessage([&] { reg.WriteInteger("Vsize", 1); }),
            "Failed to set data for 'Vsize': the settings file " + file +
                " is damaged at line 6: a dword: value needs 1 to 8 hex digits");
  EXPECT_EQ(ReadBytes(file), damaged);
  EXPECT_THAT(Names(dir.path()), ElementsAre("user.reg", "user.reg.lock"));
}

// A batch of values is one change of the file: one replacement (one temporary file, one rename)
// for all of them, the key made with them, and on a failure none of them written.
TEST(FileBackendBatch, WritesEveryValueInOneReplacementOfTheFile) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file,
             FileWith("\"Vsize\"=dword:00000001\n") + "\n[HKEY_CURRENT_USER\\Other]\n\"Mine\"=\"kept\"\n");
  // No fault is set here. The object serves for its log, which holds the calls made during the
  // save and so tells one replacement from three.
  FaultyFileSystem files;
  FileBackend backend(file, {}, files);
  Registry reg(backend);
  reg.BeginWrites(kKey);
  reg.WriteString("FileName", "a.avi");
  reg.WriteInteger("Vsize", 240);
  reg.WriteBool("VideoImage", true);
  reg.CommitWrites();
  EXPECT_EQ(std::count(files.log().begin(), files.log().end(), Call::Rename), 1);
  EXPECT_EQ(std::count(files.log().begin(), files.log().end(), Call::CreateNew), 1);
  // Vsize is changed where it stands, while the two new names are added after it in the order of
  // the calls. The boolean is stored as a dword of 1.
  EXPECT_EQ(ReadBytes(file),
            FileWith("\"Vsize\"=dword:000000f0\n\"FileName\"=\"a.avi\"\n\"VideoImage\"=dword:00000001\n") +
                "\n[HKEY_CURRENT_USER\\Other]\n\"Mine\"=\"kept\"\n");
}

TEST(FileBackendBatch, MakesAMissingKeyWithItsValuesInOneReplacement) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  FaultyFileSystem files;
  FileBackend backend(file, {}, files);
  Registry reg(backend);
  // Neither the file nor the key exists and no OpenKey comes first. Opening with create and then
  // writing would replace the file more than once; the batch makes the key and both values in a
  // single rename.
  reg.BeginWrites(kKey);
  reg.WriteInteger("Vsize", 240);
  reg.WriteInteger("Hsize", 320);
  reg.CommitWrites();
  EXPECT_EQ(std::count(files.log().begin(), files.log().end(), Call::Rename), 1);
  EXPECT_EQ(ReadBytes(file), FileWith("\"Vsize\"=dword:000000f0\n\"Hsize\"=dword:00000140\n"));
}

TEST(FileBackendBatch, AFailureWritesNoneAndNamesTheFirstValue) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  FaultyFileSystem files;
  files.Fail(Call::Write, ENOSPC, 1);
  FileBackend backend(file, {}, files);
  Registry reg(backend);
  reg.BeginWrites(kKey);
  reg.WriteString("FileName", "a.avi");
  reg.WriteInteger("Vsize", 1);
  EXPECT_EQ(WriteMessage([&] { reg.CommitWrites(); }),
            "Failed to set data for 'FileName': cannot write the settings file " + file + ": " +
                std::strerror(ENOSPC));
  EXPECT_EQ(ReadBytes(file), kTwoValues);
  EXPECT_THAT(Names(dir.path()), ElementsAre("user.reg", "user.reg.lock"));
}

TEST(FileBackendBatch, ANameTheFileCannotHoldIsNamedAndNothingIsWritten) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  FileBackend backend(file);
  Registry reg(backend);
  reg.BeginWrites(kKey);
  reg.WriteInteger("Vsize", 1);
  // Values are stored one to a line, so a line break inside a name has no place in the file. Here
  // a particular value is at fault, so the message names the second one, not the first. Vsize,
  // though valid and queued earlier, must not be written either.
  reg.WriteInteger("Bad\nName", 1);
  EXPECT_EQ(WriteMessage([&] { reg.CommitWrites(); }), "Failed to set data for 'Bad\nName'");
  EXPECT_EQ(ReadBytes(file), kTwoValues);
}

// A batch of the back end holds every change, of any key and by any means (a key made, a value
// set through an open key, a batch of the registry class), and makes them in one replacement of
// the file at its commit, as the designer's OK stores its options and its design.
namespace batch {

const std::string kOptionsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";

// The two stores of an OK: the framework's options through an open key, value by value, then the
// design through a batch of the registry class.
void StoreAnOk(Backend& backend) {
  Registry options(backend);
  ASSERT_TRUE(options.OpenKey(kOptionsKey, true));
  options.WriteInteger("MouseThresholdIndex", 2);
  options.WriteInteger("PasswordDelay", 15);
  options.WriteString("Corners", "-+--");
  options.CloseKey();
  Registry design(backend);
  design.BeginWrites(kKey);
  design.WriteString("FileName", "a.avi");
  design.WriteInteger("Vsize", 100);
  design.CommitWrites();
}

std::int64_t Renames(const FaultyFileSystem& files) {
  return std::count(files.log().begin(), files.log().end(), Call::Rename);
}

TEST(FileBackendOkBatch, EverythingAnOkStoresIsOneReplacementAtTheCommit) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  FaultyFileSystem files;
  FileBackend backend(file, {}, files);
  WriteBatch batch(backend);
  StoreAnOk(backend);
  EXPECT_EQ(Renames(files), 0) << "a change was written before the commit";
  EXPECT_EQ(ReadBytes(file), kTwoValues);
  batch.Commit();
  EXPECT_EQ(Renames(files), 1);
  EXPECT_EQ(ReadBytes(file), FileWith("\"FileName\"=\"a.avi\"\n\"Vsize\"=dword:00000064\n") +
                                 "\n[HKEY_CURRENT_USER\\" + kOptionsKey +
                                 "]\n\"MouseThresholdIndex\"=dword:00000002\n\"PasswordDelay\"=dword:"
                                 "0000000f\n\"Corners\"=\"-+--\"\n");
}

TEST(FileBackendOkBatch, WithoutABatchEachValueIsAReplacementOfItsOwn) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  FaultyFileSystem files;
  FileBackend backend(file, {}, files);
  StoreAnOk(backend);
  // The key made, three values, the design: what a batch saves.
  EXPECT_EQ(Renames(files), 5);
}

TEST(FileBackendOkBatch, ABatchNotCommittedWritesNothingAndTheNextWriteIsItsOwn) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  FaultyFileSystem files;
  FileBackend backend(file, {}, files);
  {
    WriteBatch batch(backend);
    StoreAnOk(backend);
  }
  EXPECT_EQ(Renames(files), 0);
  EXPECT_EQ(ReadBytes(file), kTwoValues);
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  reg.WriteInteger("Vsize", 7);
  EXPECT_EQ(Renames(files), 1);
  EXPECT_EQ(ReadBytes(file), FileWith("\"FileName\"=\"fish.avi\"\n\"Vsize\"=dword:00000007\n"));
}

TEST(FileBackendOkBatch, ABatchInsideAnotherIsWrittenByTheOuterCommit) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  FaultyFileSystem files;
  FileBackend backend(file, {}, files);
  WriteBatch outer(backend);
  {
    WriteBatch inner(backend);
    StoreAnOk(backend);
    inner.Commit();
  }
  EXPECT_EQ(Renames(files), 0);
  outer.Commit();
  EXPECT_EQ(Renames(files), 1);
  EXPECT_NE(ReadBytes(file).find("\"Corners\"=\"-+--\""), std::string::npos);
}

// A file that may not be written: an OK's stores are held as any others, and the commit refuses
// them all with the reason, naming the first value.
TEST(FileBackendOkBatch, AReadOnlyFileRefusesTheCommitWithTheReason) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  ::chmod(file.c_str(), 0444);
  FaultyFileSystem files;
  FileBackend backend(file, {}, files);
  WriteBatch batch(backend);
  StoreAnOk(backend);
  EXPECT_EQ(
      WriteMessage([&] { batch.Commit(); }),
      "Failed to set data for 'MouseThresholdIndex': the settings file " + file + " may not be written");
  EXPECT_EQ(ReadBytes(file), kTwoValues);
  EXPECT_EQ(Renames(files), 0);
  // Without a batch the key to be made is refused at once, as before.
  Registry reg(backend);
  EXPECT_FALSE(reg.OpenKey(kOptionsKey, true));
}

// A batch that fails is written not at all, and its message names the first value held, with the
// reason.
struct FailedBatchCase {
  const char* name;
  std::function<void(const std::string& file, FaultyFileSystem& files)> fault;
  std::function<std::string(const std::string& file)> reason;
};

void PrintTo(const FailedBatchCase& c, std::ostream* os) { *os << c.name; }

class FailedOkBatch : public ::testing::TestWithParam<FailedBatchCase> {};

TEST_P(FailedOkBatch, LeavesTheFileAsItWasAndNamesTheFirstValue) {
  const FailedBatchCase& c = GetParam();
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  FaultyFileSystem files;
  FileBackend backend(file, {}, files);
  WriteBatch batch(backend);
  StoreAnOk(backend);
  c.fault(file, files);
  const std::string before = ReadBytes(file);
  EXPECT_EQ(WriteMessage([&] { batch.Commit(); }),
            "Failed to set data for 'MouseThresholdIndex': " + c.reason(file));
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_EQ(Renames(files), 0);
  for (const std::string& name : Names(dir.path()))
    EXPECT_THAT(name, ::testing::Not(::testing::HasSubstr("tmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedOkBatch,
    ::testing::Values(
        FailedBatchCase{"FullDisk",
                        [](const std::string&, FaultyFileSystem& f) { f.Fail(Call::Write, ENOSPC); },
                        [](const std::string& file) {
                          return "cannot write the settings file " + file + ": " + std::strerror(ENOSPC);
                        }},
        // Another program wrote half a file over it, without the lock, since the designer read it.
        FailedBatchCase{"DamagedMeanwhile",
                        [](const std::string& file, FaultyFileSystem&) {
                          WriteBytes(file, "REGEDIT4\n\n" + kKeyLine + "\n\"FileName\"=\"fi");
                        },
                        [](const std::string& file) {
                          return "the settings file " + file +
                                 " is damaged at line 4: a quoted text has no closing quote";
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

// No write makes a file that the program would refuse to read: a change whose text would pass the
// bound is refused before anything is written, with the reason; one that stays within it lands.
struct BoundCase {
  const char* name;
  std::size_t size;  // of the file before the change, all of it one value's text
  bool inBatch;      // the change made as an OK makes it
  bool growing;      // a new value, or the same value again (the same length)
  bool refused;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class SizeBound : public ::testing::TestWithParam<BoundCase> {};

// A settings file of exactly `size` bytes: the design key with one long text.
std::string FileOfSize(std::size_t size) {
  const std::string head = "REGEDIT4\n\n" + kKeyLine + "\n\"Pad\"=\"";
  return head + std::string(size - head.size() - 2, 'p') + "\"\n";
}

TEST_P(SizeBound, AChangePastTheBoundIsRefusedAndTheFileKept) {
  const BoundCase& c = GetParam();
  TempDir dir;
  const std::string file = dir.File("user.reg");
  const std::string before = FileOfSize(c.size);
  WriteBytes(file, before);
  FileBackend backend(file);
  std::string message;
  if (c.inBatch) {
    WriteBatch batch(backend);
    Registry reg(backend);
    reg.BeginWrites(kKey);
    if (c.growing) reg.WriteInteger("Vsize", 1);
    reg.WriteString("Pad", std::string(before.size() - kKeyLine.size() - 20, 'q'));
    reg.CommitWrites();
    message = WriteMessage([&] { batch.Commit(); });
  } else {
    Registry reg(backend);
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    message = WriteMessage([&] {
      if (c.growing) {
        reg.WriteInteger("Vsize", 1);
      } else {
        reg.WriteString("Pad", std::string(before.size() - kKeyLine.size() - 20, 'q'));
      }
    });
  }
  const std::string first = c.growing ? "Vsize" : "Pad";
  if (c.refused) {
    EXPECT_EQ(message, "Failed to set data for '" + first + "': the settings file " + file +
                           " would be larger than 64 MB");
    EXPECT_TRUE(ReadBytes(file) == before) << "the file was changed";
  } else {
    EXPECT_EQ(message, "");
    EXPECT_LE(fs::file_size(file), FileBackend::kLargestFile);
  }
  // Whatever happened, the file reads.
  Registry again(backend);
  EXPECT_TRUE(again.OpenKey(kKey, false));
  EXPECT_THAT(Names(dir.path()), ElementsAre("user.reg", "user.reg.lock"));
}

constexpr std::size_t kBound = FileBackend::kLargestFile;
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeBound,
    ::testing::Values(BoundCase{"NewValueAtTheBound", kBound - 1, false, true, true},
                      BoundCase{"NewValueInABatchAtTheBound", kBound - 1, true, true, true},
                      BoundCase{"NewValueThatJustFits", kBound - 24, false, true, false},
                      BoundCase{"SameLengthAtTheBound", kBound, false, false, false},
                      BoundCase{"SameLengthInABatchAtTheBound", kBound, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace batch

TEST(FileBackendBatch, ManyDefinitionsOfANameAreAllRemovedButTheOneSet) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  std::string text = "REGEDIT4\n\n" + kKeyLine + "\n";
  // Seven zeros and one digit make the eight digits of a dword. With the differently spelled one
  // below, the file holds 5001 definitions of the same name, spread over two sections of the same
  // key.
  for (int i = 0; i < 5000; ++i)
    text += "\"Vsize\"=dword:" + std::string(7, '0') + std::to_string(i % 10) + "\n";
  text +=
      "\"Hsize\"=dword:00000001\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n\"vsize\"=dword:00000009\n";
  WriteBytes(file, text);
  FileBackend backend(file);
  Registry reg(backend);
  reg.BeginWrites(kKey);
  reg.WriteInteger("Vsize", 240);
  // Hsize is defined once, so it is changed in place. It also shows that the removal of the many
  // Vsize lines leaves other names in that section alone.
  reg.WriteInteger("Hsize", 320);
  reg.CommitWrites();
  // The last definition (in the second section of the key) takes the value and keeps its spelling.
  EXPECT_EQ(ReadBytes(file), "REGEDIT4\n\n" + kKeyLine + "\n\"Hsize\"=dword:00000140\n\n" +
                                 "[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n\"vsize\"=dword:000000f0\n");
}

// A settings file kept as a link (a dotfile manager's) stays a link: the file it names is
// replaced, in its own folder, and keeps its permissions.
TEST(FileBackendLinks, AWriteReplacesTheFileTheLinkNamesAndKeepsTheLink) {
  TempDir dir;
  fs::create_directory(dir.path() / "dotfiles");
  const fs::path target = dir.path() / "dotfiles" / "user.reg";
  WriteBytes(target, kTwoValues);
  ::chmod(target.c_str(), 0640);
  fs::create_directory(dir.path() / "config");
  const fs::path link = dir.path() / "config" / "user.reg";
  // A relative target is resolved from the folder of the link, not from the working directory, so
  // the back end must join the two before it can replace the file.
  fs::create_symlink("../dotfiles/user.reg", link);
  FileBackend backend(link);
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  reg.WriteInteger("Vsize", 1);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "../dotfiles/user.reg");
  EXPECT_EQ(ReadBytes(target), FileWith("\"FileName\"=\"fish.avi\"\n\"Vsize\"=dword:00000001\n"));
  // The target is a new file after the rename, so its mode is there only because the save carried
  // it over.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, fs::perms(0640));
  // Neither the temporary file nor a lock file remains in the folder of the target.
  EXPECT_THAT(Names(dir.path() / "dotfiles"), ElementsAre("user.reg"));
}

TEST(FileBackendLinks, ALinkToAFileNotThereYetMakesThatFile) {
  TempDir dir;
  fs::create_directory(dir.path() / "dotfiles");
  const fs::path target = dir.path() / "dotfiles" / "user.reg";
  const fs::path link = dir.path() / "user.reg";
  // The link points at nothing yet. A save that simply renamed over the path would destroy the
  // link, so the target has to be worked out even when it does not exist.
  fs::create_symlink(target, link);
  FileBackend backend(link);
  Registry reg(backend);
  reg.BeginWrites(kKey);
  reg.WriteInteger("Vsize", 240);
  reg.CommitWrites();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), FileWith("\"Vsize\"=dword:000000f0\n"));
}

// A link into a read-only store: read as it is; a write is refused and changes nothing.
TEST(FileBackendLinks, ALinkIntoAReadOnlyStoreIsReadAndRefusesWrites) {
  TempDir dir;
  AsOrdinaryUser(dir.path(), [&] {
    const fs::path store = dir.path() / "store";
    ASSERT_EQ(::mkdir(store.c_str(), 0755), 0);
    const fs::path target = store / "user.reg";
    WriteBytes(target, kTwoValues);
    ::chmod(target.c_str(), 0444);
    ::chmod(store.c_str(), 0555);
    const fs::path link = dir.path() / "user.reg";
    fs::create_symlink(target, link);
    FileBackend backend(link);
    Registry reg(backend);
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_EQ(reg.ReadInteger("Vsize"), 240);
    EXPECT_EQ(reg.ReadString("FileName"), "fish.avi");
    const std::string refused =
        "Failed to set data for 'Vsize': the settings file " + link.string() + " may not be written";
    EXPECT_EQ(WriteMessage([&] { reg.WriteInteger("Vsize", 1); }), refused);
    reg.BeginWrites(kKey);
    reg.WriteInteger("Vsize", 1);
    EXPECT_EQ(WriteMessage([&] { reg.CommitWrites(); }), refused);
    EXPECT_TRUE(fs::is_symlink(link));
    ::chmod(store.c_str(), 0755);
    EXPECT_EQ(ReadBytes(target), kTwoValues);
    EXPECT_THAT(Names(store), ElementsAre("user.reg"));
  });
}

TEST(FileBackendWrite, TheFileKeepsItsPermissions) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  // The mode is 0640, which differs from the 0600 typical of a private new file, so a save that
  // did not copy the mode would show.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  FileBackend backend(file);
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  reg.WriteInteger("Vsize", 1);
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(FileBackendWrite, AWriterWaitsForTheLockHeldByAnother) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  FileBackend backend(file);
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey(kKey, false));

  // A lock taken through another open file conflicts as one from another process would.
  const int held = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  // The lock belongs to this open file and ends when its last descriptor is closed. The back end
  // opens the lock file for itself, so its request has to wait.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::atomic<bool> released{false};
  // The flag is raised before the descriptor is closed. In the other order the writer could get
  // the lock and finish while the flag was still false, and the test would fail without cause.
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    released = true;
    ::close(held);
  });
  reg.WriteInteger("Vsize", 7);
  EXPECT_TRUE(released) << "the value was written while another writer held the lock";
  // The thread uses variables of this test by reference, so it must end before they do.
  holder.join();
  EXPECT_EQ(ReadBytes(file), FileWith("\"FileName\"=\"fish.avi\"\n\"Vsize\"=dword:00000007\n"));
}

// A failure at a step of a change: the back end's own steps before the save, the save itself (whose
// every call files_safe_save_test fails in turn), and the flush of the folder, which comes after
// the rename, so that there the new file is in place but the change is still reported. Either way
// no temporary file is left and the next change goes through.
struct FaultCase {
  const char* name;
  // Each row sets this or `call`, not both, so a failure can be traced to a single place.
  std::optional<FileBackend::Step> step;  // one of the back end's own steps, or
  std::optional<Call> call;               // a call of the save
  // True when the new content is already in place although the write is reported as failed; only
  // the folder flush does this.
  bool replaced;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FailedStep : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FailedStep, RaisesFailedToSetDataAndLeavesNoTemporaryFile) {
  const FaultCase& c = GetParam();
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, kTwoValues);
  std::optional<FileBackend::Step> failing = c.step;
  FaultyFileSystem files;
  if (c.call) files.Fail(*c.call, EIO);
  FileBackend backend(
      file, [&](FileBackend::Step step) { return failing == step ? EIO : 0; }, files);
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey(kKey, false));

  // The message says which step failed, on which file, with the system's reason.
  const std::string doing = c.step == FileBackend::Step::Lock   ? "cannot lock"
                            : c.step == FileBackend::Step::Read ? "cannot read"
                                                                : "cannot write";
  EXPECT_EQ(
      WriteMessage([&] { reg.WriteInteger("Vsize", 99); }),
      "Failed to set data for 'Vsize': " + doing + " the settings file " + file + ": " + std::strerror(EIO));
  const std::string after = FileWith("\"FileName\"=\"fish.avi\"\n\"Vsize\"=dword:00000063\n");
  EXPECT_EQ(ReadBytes(file), c.replaced ? after : kTwoValues);
  EXPECT_THAT(Names(dir.path()), ::testing::Contains("user.reg"));
  for (const std::string& name : Names(dir.path()))
    EXPECT_THAT(name, ::testing::Not(::testing::HasSubstr("tmp")));

  failing.reset();
  files.Reset();
  reg.WriteInteger("Vsize", 99);
  EXPECT_EQ(ReadBytes(file), after);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedStep,
                         ::testing::Values(FaultCase{"Lock", FileBackend::Step::Lock, {}, false},
                                           FaultCase{"Read", FileBackend::Step::Read, {}, false},
                                           FaultCase{"WriteTemp", {}, Call::Write, false},
                                           FaultCase{"SyncFolder", {}, Call::FlushFolder, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileBackendWrite, AFailedStepReportsAccessDeniedForARefusalAndFailedForTheRest) {
  TempDir dir;
  FaultyFileSystem files;
  FileBackend backend(dir.File("user.reg"), {}, files);
  Status status = Status::Failed;
  // The key is opened before a fault is set, so the failures below come from the set alone.
  auto key = backend.open(kKey, true, status);
  ASSERT_NE(key, nullptr);
  // The number 1 as a dword, lowest byte first.
  const std::uint8_t one[] = {1, 0, 0, 0};
  // Refused rights and a read-only file system count as a denial; a full disk and an input/output
  // error do not. The caller sees these two statuses and not the error number.
  for (auto [e, expected] : {std::pair{EACCES, Status::AccessDenied}, std::pair{EROFS, Status::AccessDenied},
                             std::pair{EPERM, Status::AccessDenied}, std::pair{ENOSPC, Status::Failed},
                             std::pair{EIO, Status::Failed}}) {
    // Clears the fault of the previous round, so each round fails with its own error alone.
    files.Reset();
    files.Fail(Call::CreateNew, e);
    EXPECT_EQ(key->set("Vsize", kRegDword, one), expected) << std::strerror(e);
  }
  // A failed open with create reports the failure as its status.
  const int error = ENOSPC;
  // This hook fails whichever step asks first, so the open cannot get as far as making the key.
  FileBackend other(dir.File("other/user.reg"), [&](FileBackend::Step) { return error; });
  EXPECT_EQ(other.open(kKey, true, status), nullptr);
  EXPECT_EQ(status, Status::Failed);
}

// --- Real failures: a full disk, a read-only disk, permission bits --------------------------------------

// Mounts made by this test process are its own: they vanish with it, whatever happens.
bool PrivateMounts() {
  // Evaluated once per process, so later tests reuse the answer and do not split off again. The
  // order matters: the process gets its own mount namespace first and then marks it private,
  // because a shared mount would still pass new mounts on to the rest of the system.
  static const bool ok = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                         ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return ok;
}

constexpr const char* kNoMount =
    "mounting a small tmpfs needs root (CAP_SYS_ADMIN) and a mount namespace of its own; "
    "the injected failures of FailedStep and files_safe_save_test cover the same code";

// Declared after the TempDir whose path it covers, so it is destroyed first: the disk is unmounted
// before the folder beneath it is removed.
class Tmpfs {
 public:
  Tmpfs(const fs::path& at, const std::string& options) : at_(at), options_(options) {
    // A constructor cannot use ASSERT, so the outcome is kept for the test to check. The
    // destructor relies on it too, and unmounts nothing that was not mounted.
    ok_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~Tmpfs() {
    // The mount is detached from the tree at once even if something still uses it, so clean-up
    // does not fail as busy.
    if (ok_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool ok() const { return ok_; }
  bool MakeReadOnly() {
    // The options are given again so that the remount keeps the size limit and changes just the
    // access.
    return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
  }

 private:
  fs::path at_;
  std::string options_;
  bool ok_ = false;
};

// Writes until the disk is full, down to the last byte that fits.
void Fill(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(65536, 'x');
  // Each size is written until a write fails or comes up short, then a smaller one takes over.
  // Single bytes at the end use up what a larger block could not.
  for (std::size_t size : {65536u, 4096u, 1u}) {
    while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  }
  ::fsync(fd);
  ::close(fd);
}

TEST(FileBackendDisk, AFullDiskFailsTheWriteAndKeepsThePreviousFile) {
  if (!PrivateMounts()) GTEST_SKIP() << kNoMount;
  TempDir dir;
  Tmpfs disk(dir.path(), "size=256k");
  ASSERT_TRUE(disk.ok()) << std::strerror(errno);
  const std::string file = dir.File("user.reg");
  FileBackend backend(file);
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("FileName", "fish.avi");
  reg.WriteInteger("Vsize", 240);
  const std::string before = ReadBytes(file);
  Fill(dir.path() / "filler");

  EXPECT_EQ(WriteMessage([&] { reg.WriteString("FileName", std::string(3000, 'f')); }),
            "Failed to set data for 'FileName': cannot write the settings file " + file + ": " +
                std::strerror(ENOSPC));
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_THAT(Names(dir.path()), ElementsAre("filler", "user.reg", "user.reg.lock"));

  fs::remove(dir.path() / "filler");
  reg.WriteString("FileName", std::string(3000, 'f'));
  EXPECT_EQ(reg.ReadString("FileName"), std::string(3000, 'f'));
}

TEST(FileBackendDisk, AReadOnlyDiskIsReadAndRefusesWrites) {
  if (!PrivateMounts()) GTEST_SKIP() << kNoMount;
  TempDir dir;
  Tmpfs disk(dir.path(), "size=256k");
  ASSERT_TRUE(disk.ok()) << std::strerror(errno);
  const std::string file = dir.File("user.reg");
  FileBackend early(file);
  Registry openedBefore(early);
  ASSERT_TRUE(openedBefore.OpenKey(kKey, true));
  openedBefore.WriteInteger("Vsize", 240);
  const std::string before = ReadBytes(file);
  ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);

  // The file is read as it is; every write is refused and leaves it so.
  FileBackend late(file);
  Registry openedAfter(late);
  ASSERT_TRUE(openedAfter.OpenKey(kKey, false));
  EXPECT_EQ(openedAfter.ReadInteger("Vsize"), 240);
  const std::string refused =
      "Failed to set data for 'Vsize': the settings file " + file + " may not be written";
  EXPECT_EQ(WriteMessage([&] { openedAfter.WriteInteger("Vsize", 1); }), refused);
  EXPECT_FALSE(openedAfter.OpenKey(kKey, true));
  EXPECT_EQ(WriteMessage([&] { openedBefore.WriteInteger("Vsize", 1); }), refused);
  EXPECT_EQ(ReadBytes(file), before);
  EXPECT_THAT(Names(dir.path()), ElementsAre("user.reg", "user.reg.lock"));
}

// Runs `body` with an ordinary user's rights. Root writes any file whatever its permission bits
// say, so as root the body runs in a child process that has given root up.
void AsOrdinaryUser(const fs::path& dir, const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  constexpr uid_t kNobody = 65534;
  // Text still in the buffer would be copied into the child and printed twice.
  std::fflush(stdout);
  const pid_t pid = ::fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    // The order is forced: the folder is handed over and the groups are dropped while the process
    // is still root, and the user id goes last, because after it the other calls would be refused.
    if (::chown(dir.c_str(), kNobody, kNobody) != 0 || ::setgroups(0, nullptr) != 0 ||
        ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      std::perror("giving up root");
      ::_exit(3);
    }
    body();
    // The child leaves through _exit, which flushes nothing, so its messages must be pushed out
    // here. It also runs no destructors, so the temporary folder stays for the parent to remove.
    // Failed checks are recorded in the child's memory alone and reach the parent as exit code 1.
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int wstatus = 0;
  ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
  // A child killed by a signal has no exit code, so this is checked before the code is read.
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << "the checks made as user 65534 failed (their messages are above)";
}

struct PermissionCase {
  const char* name;
  int fileMode;  // -1: no file
  int folderMode;
  bool subfolder;  // the file lies in a folder not made yet, below the folder
  bool create;
  // The status of the open; whether a later write is allowed is worked out in the test from the
  // two modes.
  Status expected;
};

void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

class Permissions : public ::testing::TestWithParam<PermissionCase> {};

// A file the user may read is read, whatever its write permission (how a dotfile manager keeps
// configuration); a write is then refused and leaves it as it was. A file the user may not read is a
// key that cannot be opened.
TEST_P(Permissions, AFileIsReadWhenItCanBeReadAndWrittenOnlyWhenItCanBeWritten) {
  const PermissionCase& c = GetParam();
  TempDir dir;
  AsOrdinaryUser(dir.path(), [&] {
    const fs::path folder = dir.path() / "cfg";
    // Made inside the body, so the ordinary user owns it: its permission bits then apply to that
    // user, who may also change them back.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const fs::path file = c.subfolder ? folder / "brisolet" / "user.reg" : folder / "user.reg";
    if (c.fileMode >= 0) {
      WriteBytes(file, kTwoValues);
      ::chmod(file.c_str(), static_cast<mode_t>(c.fileMode));
    }
    ::chmod(folder.c_str(), static_cast<mode_t>(c.folderMode));
    FileBackend backend(file);
    Status status = Status::Failed;
    auto key = backend.open(kKey, c.create, status);
    EXPECT_EQ(key != nullptr, c.expected == Status::Ok);
    EXPECT_EQ(status, c.expected);
    // A write is tried just in the rows that open an existing file without create. A missing file
    // has no stored value to read.
    if (key != nullptr && c.fileMode >= 0 && !c.create) {
      const QueryResult r = key->query("Vsize", 4);
      EXPECT_EQ(r.status, Status::Ok) << "the stored value is read";
      // Both bits are needed. The folder's is required to make and rename the new file. A rename
      // does not look at the mode of the file it replaces, so respecting the file's own bit is a
      // rule of the back end: 0444 in a 0755 folder must still be denied.
      const bool mayWrite = (c.fileMode & 0200) != 0 && (c.folderMode & 0200) != 0;
      const std::uint8_t one[4] = {1, 0, 0, 0};
      EXPECT_EQ(key->set("Vsize", kRegDword, one), mayWrite ? Status::Ok : Status::AccessDenied);
    }
    ::chmod(folder.c_str(), 0755);
    if (c.fileMode >= 0) {
      ::chmod(file.c_str(), 0644);
      // Of the rows with a file, this leaves out the one called Writable, where the set above
      // stored 1 and the bytes rightly differ. The rights were given back first so that a file of
      // mode 0200 can be read for the comparison.
      if (c.expected != Status::Ok || c.create || (c.fileMode & 0200) == 0 || (c.folderMode & 0200) == 0) {
        EXPECT_EQ(ReadBytes(file), kTwoValues);
      }
    } else if (c.expected != Status::Ok) {
      // A refused create must not leave an empty or partial file behind.
      EXPECT_FALSE(fs::exists(file));
    }
  });
}

// ReadOnlyFile and ReadOnlyFileWithCreate differ only in create, which turns Ok into AccessDenied.
// MissingWithoutCreate has a read-only folder and still gives NotFound, since nothing is to be
// made there.
INSTANTIATE_TEST_SUITE_P(
    Cases, Permissions,
    ::testing::Values(
        PermissionCase{"Writable", 0644, 0755, false, false, Status::Ok},
        PermissionCase{"ReadOnlyFile", 0444, 0755, false, false, Status::Ok},
        PermissionCase{"ReadOnlyFileWithCreate", 0444, 0755, false, true, Status::AccessDenied},
        PermissionCase{"UnreadableFile", 0200, 0755, false, false, Status::AccessDenied},
        PermissionCase{"ReadOnlyFolder", 0644, 0555, false, false, Status::Ok},
        PermissionCase{"ReadOnlyFileInReadOnlyFolder", 0444, 0555, false, false, Status::Ok},
        PermissionCase{"ReadOnlyFolderWithoutFile", -1, 0555, false, true, Status::AccessDenied},
        PermissionCase{"ReadOnlyParentOfMissingFolder", -1, 0555, true, true, Status::AccessDenied},
        PermissionCase{"MissingFolderMade", -1, 0755, true, true, Status::Ok},
        PermissionCase{"MissingWithoutCreate", -1, 0555, false, false, Status::NotFound}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Two processes at once --------------------------------------------------------------------------------

TEST(FileBackendProcesses, TwoWritersAtOnceBothKeepEveryValueAndTheFileAlwaysParses) {
  constexpr int kWrites = 120;
  TempDir dir;
  const std::string file = dir.File("user.reg");
  // The processes share no memory after the fork, so the parent ends the reader by making this
  // file.
  const std::string stop = dir.File("stop");

  const auto writer = [&](const std::string& prefix, unsigned seed) {
    const pid_t pid = ::fork();
    // The parent gets the process number back, or -1 when the fork failed, which is asserted
    // below. The child never returns from the lambda: it leaves by _exit, or it would run the rest
    // of the test a second time.
    if (pid != 0) return pid;
    std::minstd_rand random(seed);
    FileBackend backend(file);
    Registry reg(backend);
    try {
      if (!reg.OpenKey(kKey, true)) ::_exit(2);
      for (int i = 0; i < kWrites; ++i) {
        reg.WriteInteger(prefix + std::to_string(i), i);
        // Pauses of 0 to 1499 microseconds, from a different seed in each writer, let the two
        // drift against each other so that their changes interleave in many ways.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "writer %s: %s\n", prefix.c_str(), e.what());
      ::_exit(3);
    }
    ::_exit(0);
  };
  // Reads the file over and over: every read must parse, and no read may hold fewer values than the
  // one before (each write only adds a value).
  const auto reader = [&] {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    std::size_t seen = 0;
    int reads = 0;
    // At least one successful read is required even if the stop file is already there, so the
    // reader cannot pass without having checked anything.
    while (!fs::exists(stop) || reads == 0) {
      const std::string text = ReadBytes(file);
      if (text.empty()) continue;  // not made yet
      try {
        const std::size_t count = SettingsFile::Parse(text, file).Values(kKey).size();
        if (count < seen) {
          std::fprintf(stderr, "reader: %zu values after %zu\n", count, seen);
          ::_exit(5);
        }
        seen = count;
        ++reads;
      } catch (const RegistryError& e) {
        std::fprintf(stderr, "reader: %s\n", e.what());
        ::_exit(4);
      }
    }
    ::_exit(0);
  };

  // Started before the writers, so that it can watch the file from its first appearance.
  const pid_t watching = reader();
  const pid_t one = writer("One", 1);
  const pid_t two = writer("Two", 2);
  ASSERT_GT(watching, 0);
  ASSERT_GT(one, 0);
  ASSERT_GT(two, 0);
  const auto exitCode = [](pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A death by signal is mapped as a shell does it, so signal 9 gives 137 and cannot be mistaken
    // for the codes 2 to 5 used above.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  };
  EXPECT_EQ(exitCode(one), 0);
  EXPECT_EQ(exitCode(two), 0);
  // The stop file is made after both writers have ended, so the reader watches through all of
  // their changes.
  WriteBytes(stop, "");
  EXPECT_EQ(exitCode(watching), 0);

  const SettingsFile result = SettingsFile::Parse(ReadBytes(file), file);
  // The prefixes keep the names of the writers apart, so 2 times 120 gives 240 values; fewer would
  // mean that one writer saved over the other's work.
  EXPECT_EQ(result.Values(kKey).size(), 2u * kWrites);
  for (int i = 0; i < kWrites; ++i) {
    // The number is stored lowest byte first, and `i` stays below 120, so it fits in the first
    // byte: 119 is 119, 0, 0, 0.
    const auto data = testing::Bytes({i, 0, 0, 0});
    for (const std::string prefix : {"One", "Two"}) {
      const auto v = result.Find(kKey, prefix + std::to_string(i));
      ASSERT_TRUE(v.has_value()) << prefix << i << " was lost";
      EXPECT_EQ(v->data, data);
    }
  }
  // Besides the test's own stop file, just the settings and their lock remain; 240 competing saves
  // left no temporary file.
  EXPECT_THAT(Names(dir.path()), ElementsAre("stop", "user.reg", "user.reg.lock"));
}

}  // namespace
}  // namespace brisolet::registry
