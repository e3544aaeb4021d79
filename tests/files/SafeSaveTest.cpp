// Saving a file whole or not at all: a failure at each call of the sequence leaves the old file as it
// was and no temporary file; a save that goes through replaces the file by a rename, after flushing
// the new one, and flushes the folder after; writes cut short add up; the temporary names; and the
// plain write in place beside it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files/SafeSave.h"
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/files/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace brisolet::files {
namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using testing::Call;
using testing::CallName;
using ::testing::ElementsAre;
using testing::FaultyFileSystem;

// The system's own codes for a full disk, a name taken, a refusal and a name too long.
#ifdef _WIN32
constexpr SystemError kDiskFull = ERROR_DISK_FULL;
constexpr SystemError kTaken = ERROR_FILE_EXISTS;
constexpr SystemError kRefused = ERROR_ACCESS_DENIED;
constexpr SystemError kNameTooLong = ERROR_FILENAME_EXCED_RANGE;
#else
constexpr SystemError kDiskFull = ENOSPC;
// Of these four codes this is the one that makes SaveAtomically go on to another temporary name;
// the other three end the save at the first try.
constexpr SystemError kTaken = EEXIST;
constexpr SystemError kRefused = EACCES;
constexpr SystemError kNameTooLong = ENAMETOOLONG;
#endif

// Both texts hold \r\n, so a save that changed line ends would not compare equal.
const std::string kOld = "the old content, which must survive any failure\r\n";
// 219 bytes long, which is what the counts of short writes below come from.
const std::string kNew = std::string(200, 'n') + "\r\nthe new content\r\n";

// The iterator gives names in no fixed order, hence the sort before ElementsAre compares them in
// order. Hidden names are listed too, so a temporary file left behind shows up here.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Text(const fs::path& file) { return ReadBytes(file.string()); }

// --- a failure at each call -----------------------------------------------------------------------

struct FailureCase {
  const char* name;
  Call call;
  // Also the number of such calls expected in the end, because the save must not make that call
  // again once it has failed. It has to be 1 or more: FaultyFileSystem takes 0 as "fail at every
  // call".
  int nth;                           // which call of its kind fails
  // Empty leaves writes unlimited.
  std::optional<std::size_t> limit;  // bytes a write takes at most
  SaveStep step;                     // the step reported
  // When true the target already holds the new content although the save reports a failure.
  bool replaced;                     // the rename had gone through
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SaveFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SaveFailure, LeavesTheOldFileWholeAndNoTemporaryFile) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  WriteBytes(target.string(), kOld);
  FaultyFileSystem ops;
  ops.Fail(c.call, kDiskFull, c.nth);
  if (c.limit) ops.LimitWrites(*c.limit);

  // The mode is given so that SetMode is called at all: a save without one skips that step, and
  // the SetMode case would then never meet its fault.
  const SaveResult result = SaveAtomically(target, kNew, SaveOptions{.mode = 0644}, ops);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.failed, c.step);
  EXPECT_EQ(result.error, kDiskFull);
  EXPECT_EQ(result.replaced(), c.replaced);
  // A full disk is no refusal by the folder, even when it is the creation of the temporary file
  // that fails.
  EXPECT_FALSE(result.temporaryRefused());
  EXPECT_EQ(ops.count(c.call), c.nth) << "the sequence went on past the failed " << CallName(c.call);
  // Up to and including the rename a failure leaves the old content. A failed FlushFolder comes
  // after it, when the name already stands for the new file and there is nothing to go back to.
  EXPECT_EQ(Text(target), c.replaced ? kNew : kOld);
  EXPECT_THAT(Names(dir.path()), ElementsAre("target.txt"));
  // Failed calls are counted too, so a CreateNew that failed is taken off: it made no file to
  // close. In the Close case the one failed call is the whole count, which shows that closing is
  // not tried a second time.
  EXPECT_EQ(ops.count(Call::Close), ops.count(Call::CreateNew) - (c.call == Call::CreateNew ? 1 : 0))
      << "every file made was closed";

  // Nothing is left in the way of the next save.
  ops.Reset();
  EXPECT_TRUE(SaveAtomically(target, kNew, {}, ops).ok());
  EXPECT_EQ(Text(target), kNew);
  EXPECT_THAT(Names(dir.path()), ElementsAre("target.txt"));
}

// FifthOfShortWrites fails in the middle of the content: at 16 bytes a write the 219 bytes need 14
// writes, and the fifth fails with 64 bytes already in the temporary file. FlushFolder is the one
// row with `replaced` true, since it is the one step after the rename.
INSTANTIATE_TEST_SUITE_P(
    Calls, SaveFailure,
    ::testing::Values(FailureCase{"CreateTemporary", Call::CreateNew, 1, {}, SaveStep::Create, false},
                      FailureCase{"SetMode", Call::SetMode, 1, {}, SaveStep::SetMode, false},
                      FailureCase{"FirstWrite", Call::Write, 1, {}, SaveStep::Write, false},
                      FailureCase{"FifthOfShortWrites", Call::Write, 5, 16, SaveStep::Write, false},
                      FailureCase{"Flush", Call::Flush, 1, {}, SaveStep::Flush, false},
                      FailureCase{"Close", Call::Close, 1, {}, SaveStep::Close, false},
                      FailureCase{"Rename", Call::Rename, 1, {}, SaveStep::Rename, false},
                      FailureCase{"FlushFolder", Call::FlushFolder, 1, {}, SaveStep::FlushFolder, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST, run once: it is listed under SaveFailure, while the parameterized cases are listed
// under Calls/SaveFailure, which matters when filtering by name.
TEST(SaveFailure, AWriteThatTakesNothingFailsInsteadOfLoopingForever) {
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  WriteBytes(target.string(), kOld);
  FaultyFileSystem ops;
  ops.LimitWrites(0);
  const SaveResult result = SaveAtomically(target, kNew, {}, ops);
  EXPECT_EQ(result.failed, SaveStep::Write);
  // The write itself reported no error, so SaveAtomically has to supply a code of its own; a 0
  // here would leave a failed step without a cause.
  EXPECT_NE(result.error, 0);
  EXPECT_EQ(ops.count(Call::Write), 1);
  EXPECT_EQ(Text(target), kOld);
  EXPECT_THAT(Names(dir.path()), ElementsAre("target.txt"));
}

// --- a save that goes through ---------------------------------------------------------------------

TEST(SaveAtomically, FlushesTheNewFileBeforeTheRenameAndTheFolderAfterIt) {
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  // Much longer than the new content, so a tail of the old file left behind would show in the
  // comparison.
  WriteBytes(target.string(), std::string(5000, 'x'));
  FaultyFileSystem ops;
  ASSERT_TRUE(SaveAtomically(target, kNew, {}, ops).ok());
  EXPECT_EQ(Text(target), kNew);
  EXPECT_THAT(Names(dir.path()), ElementsAre("target.txt"));
  // The order is what protects the content: renaming before the flush could, after a crash, leave
  // the name on a file whose bytes never reached the disk. The folder is flushed last because the
  // rename is a change to the folder. SetMode is absent as no mode was asked for, and Remove
  // because the rename used up the temporary name.
  EXPECT_THAT(ops.log(), ElementsAre(Call::CreateNew, Call::Write, Call::Flush, Call::Close, Call::Rename,
                                     Call::FlushFolder));
  EXPECT_THAT(ops.flushedFolders(), ElementsAre(dir.path()));
}

TEST(SaveAtomically, MakesAFileThatWasNotThere) {
  TempDir dir;
  const fs::path target = dir.path() / "new.txt";
  ASSERT_TRUE(SaveAtomically(target, kNew).ok());
  EXPECT_EQ(Text(target), kNew);
  EXPECT_THAT(Names(dir.path()), ElementsAre("new.txt"));
}

TEST(SaveAtomically, EmptyContentGivesAnEmptyFile) {
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  WriteBytes(target.string(), kOld);
  FaultyFileSystem ops;
  ASSERT_TRUE(SaveAtomically(target, "", {}, ops).ok());
  EXPECT_EQ(Text(target), "");
  // Empty content must skip the write altogether, since a write that takes nothing counts as a
  // failure.
  EXPECT_EQ(ops.count(Call::Write), 0);
}

TEST(SaveAtomically, WritesCutShortAddUpToTheWholeContent) {
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  std::string content;
  // The letters run from a to z over and over, so a piece of three bytes skipped or written twice
  // breaks the run and is noticed.
  for (int i = 0; i < 100; ++i) content += static_cast<char>('a' + i % 26);
  FaultyFileSystem ops;
  ops.LimitWrites(3);
  ASSERT_TRUE(SaveAtomically(target, content, {}, ops).ok());
  EXPECT_EQ(Text(target), content);
  // 33 writes of 3 bytes make 99, and the 34th takes the last one.
  EXPECT_EQ(ops.count(Call::Write), 34);
}

TEST(SaveAtomically, ABareNameIsSavedInTheWorkingFolder) {
  TempDir dir;
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  FaultyFileSystem ops;
  // The result is kept and checked later, because a failing ASSERT returns from the test at once
  // and would leave the whole process in the temporary folder.
  const bool ok = SaveAtomically("here.txt", kNew, {}, ops).ok();
  fs::current_path(previous);
  ASSERT_TRUE(ok);
  EXPECT_EQ(Text(dir.path() / "here.txt"), kNew);
  // A bare name has an empty parent path, which names no folder to flush, so the save uses "."
  // instead.
  EXPECT_THAT(ops.flushedFolders(), ElementsAre(fs::path(".")));
  EXPECT_THAT(Names(dir.path()), ElementsAre("here.txt"));
}

// --- temporary names ------------------------------------------------------------------------------

TEST(TemporaryName, IsHiddenBesideTheTargetAndKnownAsItsTemporary) {
  TempDir dir;
  const fs::path target = dir.path() / "user.reg";
  FaultyFileSystem ops;
  ASSERT_TRUE(SaveAtomically(target, kNew, {}, ops).ok());
  ASSERT_EQ(ops.created().size(), 1u);
  // FaultyFileSystem notes the name as it is asked for, which is the way to see it here: after the
  // rename it is gone from the folder.
  const fs::path temp = ops.created()[0];
  EXPECT_EQ(temp.parent_path(), dir.path());
  EXPECT_EQ(temp.filename().string().front(), '.');
  EXPECT_TRUE(IsTemporaryName(target, temp.filename())) << temp;
  // The same name is not taken for a temporary of another target in the same folder, so cleaning
  // up for one file leaves its neighbour's alone.
  EXPECT_FALSE(IsTemporaryName(dir.path() / "other.reg", temp.filename())) << temp;
}

TEST(TemporaryName, ATakenNameIsPassedOverForTheNext) {
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  WriteBytes(target.string(), kOld);
  FaultyFileSystem ops;
  // The fault stops the first call before it reaches the system, so the name was never really
  // taken; only the reported code sends the save on to the next one.
  ops.Fail(Call::CreateNew, kTaken, 1);
  ASSERT_TRUE(SaveAtomically(target, kNew, {}, ops).ok());
  ASSERT_EQ(ops.created().size(), 2u);
  EXPECT_NE(ops.created()[0], ops.created()[1]);
  EXPECT_EQ(Text(target), kNew);
}

TEST(TemporaryName, WhenEveryNameIsTakenTheSaveFailsAndTheOldFileStays) {
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  WriteBytes(target.string(), kOld);
  FaultyFileSystem ops;
  ops.Fail(Call::CreateNew, kTaken);
  const SaveResult result = SaveAtomically(target, kNew, {}, ops);
  EXPECT_EQ(result.failed, SaveStep::Create);
  EXPECT_EQ(result.error, kTaken);
  EXPECT_FALSE(result.temporaryRefused());
  // The search for a free name is bounded: after 100 taken names the save gives up and reports the
  // code of a taken name.
  EXPECT_EQ(ops.count(Call::CreateNew), 100);
  EXPECT_EQ(Text(target), kOld);
}

struct RefusalCase {
  const char* name;
  Call call;
  SystemError error;
  // What temporaryRefused() must say: true where writing in place may still work although no new
  // file can be made beside the target.
  bool refused;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class TemporaryRefused : public ::testing::TestWithParam<RefusalCase> {};

// A folder that takes no new file is told apart from a failure that would hit a write in place too.
TEST_P(TemporaryRefused, OnlyWhenTheFolderTakesNoNewFile) {
  const RefusalCase& c = GetParam();
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  WriteBytes(target.string(), kOld);
  FaultyFileSystem ops;
  // Without a number the fault hits every such call, so a second attempt would fail as well and
  // show in the count of CreateNew below.
  ops.Fail(c.call, c.error);
  const SaveResult result = SaveAtomically(target, kNew, {}, ops);
  EXPECT_EQ(result.temporaryRefused(), c.refused);
  EXPECT_EQ(ops.count(Call::CreateNew), 1) << "a refusal or a failure is not tried again";
  EXPECT_EQ(Text(target), kOld);
}

// A function rather than a list inside the macro, because a preprocessor condition among macro
// arguments has no defined behaviour.
std::vector<RefusalCase> RefusalCases() {
  // The code alone does not decide: kRefused is a refusal when it comes from CreateNew, but not
  // when it comes from Write. A name too long counts as a refusal since the temporary name is
  // longer than the target's, so the target itself may still fit.
  std::vector<RefusalCase> cases = {{"NoPermission", Call::CreateNew, kRefused, true},
                                    {"NameTooLong", Call::CreateNew, kNameTooLong, true},
                                    {"DiskFull", Call::CreateNew, kDiskFull, false},
                                    {"RefusedWrite", Call::Write, kRefused, false}};
#ifndef _WIN32
  cases.push_back({"NotPermitted", Call::CreateNew, EPERM, true});
  // No refusal, because a read-only disk would stop a write in place just the same.
  cases.push_back({"ReadOnlyDisk", Call::CreateNew, EROFS, false});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Errors, TemporaryRefused, ::testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
  const char* name;
  // A bare name, which the test places beside user.reg.
  const char* file;
  bool temporary;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class StaleTemporaries : public ::testing::TestWithParam<NameCase> {};

TEST_P(StaleTemporaries, AreTheTargetsTemporariesOnly) {
  const NameCase& c = GetParam();
  // This check goes by the names alone; no file called folder/user.reg is made for it.
  EXPECT_EQ(IsTemporaryName("folder/user.reg", c.file), c.temporary);
  TempDir dir;
  WriteBytes((dir.path() / "user.reg").string(), kOld);
  WriteBytes((dir.path() / c.file).string(), "left by a save that died");
  RemoveStaleTemporaries(dir.path() / "user.reg");
  // Checks both directions: a temporary of this target must be gone, and any other file must still
  // be there, so a pattern that matches too much fails as surely as one that matches too little.
  EXPECT_EQ(fs::exists(dir.path() / c.file), !c.temporary);
  EXPECT_EQ(Text(dir.path() / "user.reg"), kOld);
}

// A match is a dot, the target's name, ".tmp", digits, a dot and digits up to the end:
// ".user.reg.tmp1234.0" fits. The false rows each break one part of this, as ".user.reg.tmp.0" has
// no digits before the last dot and ".user.reg.tmp1234.0x" goes on after them.
std::vector<NameCase> NameCases() {
  std::vector<NameCase> cases = {{"OfThisTarget", ".user.reg.tmp1234.0", true},
                                 {"LaterAttempt", ".user.reg.tmp7.99", true},
                                 {"OfAnotherTarget", ".other.reg.tmp1234.0", false},
                                 {"NotHidden", "user.reg.tmp1234.0", false},
                                 {"NoProcess", ".user.reg.tmp.0", false},
                                 {"NoDot", ".user.reg.tmp1234", false},
                                 {"LettersAfter", ".user.reg.tmp1234.0x", false},
                                 {"TheLockFile", "user.reg.lock", false},
                                 {"ABackup", "user.reg.bak", false}};
#ifndef _WIN32  // Windows drops a dot at the end of a name
  cases.push_back({"NoAttempt", ".user.reg.tmp1234.", false});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Names, StaleTemporaries, ::testing::ValuesIn(NameCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// End to end: what a save leaves when its process dies before the rename is what the clean-up takes.
TEST(StaleTemporaries, TheTemporaryOfASaveThatDiedIsTakenAway) {
  TempDir dir;
  const fs::path target = dir.path() / "user.reg";
  WriteBytes(target.string(), kOld);
  FaultyFileSystem dying;  // the rename never comes, nor the clean-up after it
  dying.Fail(Call::Rename, kDiskFull);
  // Both faults are needed: after the failed rename SaveAtomically would otherwise remove its
  // temporary file, and nothing would be left to clean up.
  dying.Fail(Call::Remove, kDiskFull);
  ASSERT_FALSE(SaveAtomically(target, kNew, {}, dying).ok());
  ASSERT_EQ(Names(dir.path()).size(), 2u) << "the dead save's temporary file is there";

  // Works on the real system and not through `dying`, so the fault on Remove does not touch it.
  // The file is taken although the process that made it, this test, is still running.
  RemoveStaleTemporaries(target);
  EXPECT_THAT(Names(dir.path()), ElementsAre("user.reg"));
  EXPECT_EQ(Text(target), kOld);
}

// --- writing in place -----------------------------------------------------------------------------

TEST(WriteInPlace, EmptiesTheFileAndWritesTheContent) {
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  WriteBytes(target.string(), std::string(5000, 'x'));
  FaultyFileSystem ops;
  // At 7 bytes a write the 219 bytes take 32 writes, the last of 2 bytes, so the plain write has
  // to add up short writes as well.
  ops.LimitWrites(7);
  ASSERT_TRUE(WriteInPlace(target, kNew, ops).ok());
  EXPECT_EQ(Text(target), kNew);
  EXPECT_THAT(Names(dir.path()), ElementsAre("target.txt"));
  // Neither a temporary file nor a rename: the target itself is opened and emptied, so unlike
  // SaveAtomically this has no old content to fall back on once it has begun.
  EXPECT_EQ(ops.count(Call::CreateNew), 0);
  EXPECT_EQ(ops.count(Call::Rename), 0);
}

struct InPlaceCase {
  const char* name;
  Call call;
  SaveStep step;
};

void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

class WriteInPlaceFailure : public ::testing::TestWithParam<InPlaceCase> {};

// The target's content is not checked, since a write in place that fails makes no promise about
// it; what counts is the step, the code and the closed file.
TEST_P(WriteInPlaceFailure, ReportsItsStepAndClosesTheFile) {
  const InPlaceCase& c = GetParam();
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  FaultyFileSystem ops;
  ops.Fail(c.call, kDiskFull);
  const SaveResult result = WriteInPlace(target, kNew, ops);
  EXPECT_EQ(result.failed, c.step);
  EXPECT_EQ(result.error, kDiskFull);
  // A failed open gives nothing to close, so 1 - 1 = 0 closes are expected there and one close in
  // the other two cases.
  EXPECT_EQ(ops.count(Call::Close),
            ops.count(Call::CreateOrTruncate) - (c.call == Call::CreateOrTruncate ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Calls, WriteInPlaceFailure,
                         ::testing::Values(InPlaceCase{"Create", Call::CreateOrTruncate, SaveStep::Create},
                                           InPlaceCase{"Write", Call::Write, SaveStep::Write},
                                           InPlaceCase{"Close", Call::Close, SaveStep::Close}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- what only POSIX has: permission bits, links, open files of the old content -------------------

#ifndef _WIN32
unsigned ModeOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return 0;
  // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. The
  // 0 given when stat fails equals none of the modes expected below.
  return st.st_mode & 07777;
}

TEST(SaveAtomicallyPosix, TheModeAskedForIsSetBeforeAnyByteIsWritten) {
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  WriteBytes(target.string(), kOld);
  ::chmod(target.c_str(), 0644);
  FaultyFileSystem ops;
  // Differs from the 0644 of the old file, so a mode merely copied from it would not pass.
  ASSERT_TRUE(SaveAtomically(target, kNew, SaveOptions{.mode = 0600}, ops).ok());
  EXPECT_EQ(ModeOf(target), 0600u);
  ASSERT_GE(ops.log().size(), 2u);
  // Entry 0 is CreateNew, so the mode is set before the first write and the content is never in a
  // file with wider permissions than those asked for.
  EXPECT_EQ(ops.log()[1], Call::SetMode);
}

TEST(SaveAtomicallyPosix, WithoutAModeTheFileGetsThoseOfAnyNewFile) {
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  WriteBytes(target.string(), kOld);
  ::chmod(target.c_str(), 0600);
  // The umask belongs to the whole process, so it is put back before the ASSERT that may end the
  // test. It also makes the result predictable: 0666 without the bits of 027 is 0640, and not the
  // 0600 of the old file.
  const mode_t previous = ::umask(027);
  const bool ok = SaveAtomically(target, kNew).ok();
  ::umask(previous);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ModeOf(target), 0640u);
}

// The old file is never written into: a reader that has it open goes on reading the old content
// whole, and the name now stands for another file.
TEST(SaveAtomicallyPosix, TheOldFileIsReplacedNotRewritten) {
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  WriteBytes(target.string(), kOld);
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  // Opened before the save, so the descriptor stays with the old file even after its name has gone
  // to the new one.
  const int reader = ::open(target.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(SaveAtomically(target, kNew).ok());
  // Ten bytes more than the old content, so anything added to the old file would be read too and
  // spoil the comparison.
  std::string seen(kOld.size() + 10, '\0');
  const ssize_t n = ::read(reader, seen.data(), seen.size());
  ::close(reader);
  ASSERT_GE(n, 0);
  seen.resize(static_cast<std::size_t>(n));
  EXPECT_EQ(seen, kOld);
  struct stat after {};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  // The new file was made while the old one still existed, so the two cannot have the same inode
  // number.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(Text(target), kNew);
}

TEST(SaveAtomicallyPosix, ALinkIsReplacedNotFollowed) {
  TempDir dir;
  const fs::path real = dir.path() / "real.txt";
  const fs::path link = dir.path() / "link.txt";
  WriteBytes(real.string(), kOld);
  fs::create_symlink(real, link);
  // A rename acts on the link and not on the file it names. A caller that wants the linked file
  // replaced has to resolve the link first.
  ASSERT_TRUE(SaveAtomically(link, kNew).ok());
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(Text(link), kNew);
  EXPECT_EQ(Text(real), kOld);
}

TEST(SaveAtomicallyPosix, AFolderThatTakesNoNewFileIsARefusalAndTheFileCanBeWrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may add to any folder, so the case cannot arise";
  TempDir dir;
  const fs::path folder = dir.path() / "locked";
  fs::create_directory(folder);
  const fs::path target = folder / "target.txt";
  WriteBytes(target.string(), kOld);
  ::chmod(folder.c_str(), 0555);
  // Mode 0555 forbids adding names to the folder but not writing to a file already in it, which is
  // why this save fails while the write in place succeeds. Both results are kept and checked after
  // the folder is writable again, so that it can be cleaned up.
  const SaveResult saved = SaveAtomically(target, kNew);
  const bool inPlace = WriteInPlace(target, kNew).ok();
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(saved.failed, SaveStep::Create);
  EXPECT_EQ(saved.error, EACCES);
  EXPECT_TRUE(saved.temporaryRefused());
  EXPECT_TRUE(inPlace);
  EXPECT_EQ(Text(target), kNew);
  EXPECT_THAT(Names(folder), ElementsAre("target.txt"));
}

TEST(WriteInPlacePosix, WritesIntoTheFileItself) {
  TempDir dir;
  const fs::path target = dir.path() / "target.txt";
  WriteBytes(target.string(), std::string(5000, 'x'));
  ::chmod(target.c_str(), 0604);
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  ASSERT_TRUE(WriteInPlace(target, kNew).ok());
  struct stat after {};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  // The same inode and the unusual mode 0604 show that the file was kept and refilled; a file made
  // anew would have neither for certain.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ModeOf(target), 0604u);
  EXPECT_EQ(Text(target), kNew);
}
#endif

}  // namespace
}  // namespace brisolet::files
