// Listing a design's folder: only its regular files, links looked through but nothing opened, names
// as the system's bytes, a bound on the entries read, and a clear answer for a folder that is no
// folder, goes away or is replaced while it is read.

#include <gtest/gtest.h>

#include "platform/files/FolderListing.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/files/RegularFile.h"
#include "tests/support/TempDir.h"

namespace brisolet::files {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::WriteBytes;
using Names = std::set<std::string>;

// Folders give their entries in no fixed order, so the tests compare sets. A set also swallows
// duplicates, which is why tests that care about them check the size of the list as well.
Names Sorted(const std::vector<std::string>& names) { return Names(names.begin(), names.end()); }

#ifndef _WIN32

// One entry beside a regular file "a.avi", and whether the listing lists it.
struct EntryCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and hold only
  // characters GoogleTest takes there: letters and digits, no spaces.
  const char* name;
  // Runs once a.avi is in place. It may also put things in the folder's parent, which the listing
  // does not read.
  std::function<void(const fs::path& folder)> make;
  Names listed;  // besides a.avi
  // Counts entries of the folder itself that were read but not listed; nothing deeper down or
  // outside adds to it.
  std::size_t skipped;
};

// GoogleTest finds this by argument type and uses it to show the parameter; without it a failure
// would print the struct as raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class FolderEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(FolderEntry, IsListedOnlyWhenItIsOrNamesARegularFile) {
  const EntryCase& c = GetParam();
  TempDir dir;
  // A folder inside the temporary one, so that a case can put a link's target beside it through
  // parent_path() without adding an entry to the listing.
  const fs::path folder = dir.path() / "videos";
  fs::create_directory(folder);
  // Written before the case's own entry, because ALinkToALink points at it, and checked in every
  // case, so that an odd neighbour cannot make an ordinary file disappear unnoticed.
  WriteBytes(folder / "a.avi", "RIFF");
  c.make(folder);
  const FolderListing listing = ListFolder(folder);
  EXPECT_EQ(listing.status, ListingStatus::Listed);
  Names expected = c.listed;
  expected.insert("a.avi");
  EXPECT_EQ(Sorted(listing.files), expected);
  // The set comparison above would pass if a name came twice; the length of the raw list would
  // not.
  EXPECT_EQ(listing.files.size(), expected.size()) << "each once";
  EXPECT_EQ(listing.skipped, c.skipped);
}

// Returns void because the ASSERT macros need that. A failed one leaves only this helper, not the
// test that called it.
void MakeSocket(const fs::path& at) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = at.string();
  // Strictly less, because the copy below takes the terminating zero too and sun_path is a short
  // fixed array. A long temporary folder path fails here instead of overrunning it.
  ASSERT_LT(name.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  // Binding is what creates the entry in the folder. Closing the descriptor afterwards does not
  // remove the name, so the socket is still there to be listed.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// In each case the listed names and the skipped count together account for all entries the case
// adds to the folder. TwoLinksInALoop adds two and lists none, so it skips 2; ALinkToALink adds
// two and lists both, so it skips 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FolderEntry,
    ::testing::Values(
        EntryCase{"AnotherFile", [](const fs::path& f) { WriteBytes(f / "b.jpg", "x"); }, {"b.jpg"}, 0},
        EntryCase{"AnEmptyFile", [](const fs::path& f) { WriteBytes(f / "empty", ""); }, {"empty"}, 0},
        EntryCase{"AFileNobodyMayRead",
                  [](const fs::path& f) {
                    // Learning a file's kind takes search permission on the folder, not read
                    // permission on the file, so mode 0 does not keep the name out. Whether the
                    // file can be read shows only when it is opened.
                    WriteBytes(f / "locked.avi", "x");
                    ::chmod((f / "locked.avi").c_str(), 0);
                  },
                  {"locked.avi"},
                  0},
        EntryCase{"ASubFolderIsNotEntered",
                  [](const fs::path& f) {
                    // Counts as one skipped entry, not two: inner.avi must appear neither in the
                    // names nor in the count.
                    fs::create_directory(f / "sub");
                    WriteBytes(f / "sub" / "inner.avi", "x");
                  },
                  {},
                  1},
        EntryCase{"ANamedPipe",
                  [](const fs::path& f) { ASSERT_EQ(::mkfifo((f / "pipe").c_str(), 0600), 0); },
                  {},
                  1},
        EntryCase{"ASocket", [](const fs::path& f) { MakeSocket(f / "sock"); }, {}, 1},
        EntryCase{"ALinkToItself", [](const fs::path& f) { fs::create_symlink("loop", f / "loop"); }, {}, 1},
        EntryCase{"TwoLinksInALoop",
                  [](const fs::path& f) {
                    // The target does not exist yet at this point; a symbolic link can be made
                    // without it, which is what lets the two point at each other.
                    fs::create_symlink("two", f / "one");
                    fs::create_symlink("one", f / "two");
                  },
                  {},
                  2},
        EntryCase{"ALinkToDevNull",
                  [](const fs::path& f) { fs::create_symlink("/dev/null", f / "null.avi"); },
                  {},
                  1},
        EntryCase{"ALinkToAPipe",
                  [](const fs::path& f) {
                    // The pipe lies outside the listed folder, so the link is the only entry
                    // added. A relative target is resolved from the folder holding the link, hence
                    // the "../" below.
                    ASSERT_EQ(::mkfifo((f.parent_path() / "outside-pipe").c_str(), 0600), 0);
                    fs::create_symlink("../outside-pipe", f / "pipe.avi");
                  },
                  {},
                  1},
        EntryCase{"ALinkToAFolder",
                  [](const fs::path& f) { fs::create_directory_symlink("/", f / "root"); },
                  {},
                  1},
        EntryCase{"ALinkToNothing",
                  [](const fs::path& f) { fs::create_symlink("gone.avi", f / "dangling"); },
                  {},
                  1},
        EntryCase{"ALinkToAFileElsewhere",
                  [](const fs::path& f) {
                    // The target's own name must not show up: the listing gives the name of the
                    // link, there.avi, which is the one that can be opened in this folder.
                    WriteBytes(f.parent_path() / "elsewhere.avi", "x");
                    fs::create_symlink("../elsewhere.avi", f / "there.avi");
                  },
                  {"there.avi"},
                  0},
        EntryCase{"ALinkToALink",
                  [](const fs::path& f) {
                    // The chain is second, first, a.avi. All three names lead to one file and each
                    // is expected in the list, so files are not merged by what they point to.
                    fs::create_symlink("a.avi", f / "first");
                    fs::create_symlink("first", f / "second");
                  },
                  {"first", "second"},
                  0},
        EntryCase{"ANameNotInUtf8",
                  [](const fs::path& f) { WriteBytes(f / "\xff\xfe clip.avi", "x"); },
                  {"\xff\xfe clip.avi"},
                  0},
        EntryCase{"ANameInLatin1",
                  [](const fs::path& f) { WriteBytes(f / "caf\xe9.avi", "x"); },
                  {"caf\xe9.avi"},
                  0},
        EntryCase{"ANameWithABreak",
                  [](const fs::path& f) { WriteBytes(f / "two\nlines.avi", "x"); },
                  {"two\nlines.avi"},
                  0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FolderListing, ANameNotInUtf8OpensByTheBytesListed) {
  TempDir dir;
  // The byte 0xff occurs in no valid UTF-8 text. A hex escape swallows every hex digit after it,
  // so the next character in such a literal must not be one; here the dot ends it.
  WriteBytes(dir.path() / "\xff\xfe.avi", "12345");
  const FolderListing listing = ListFolder(dir.path());
  ASSERT_EQ(listing.files.size(), 1u);
  // The path is rebuilt from the listed string alone. Had the listing replaced or converted a
  // byte, no such file would exist and the opening would be refused.
  const OpenedFile opened = OpenRegularFile(dir.path() / listing.files[0]);
  EXPECT_EQ(opened.refused, Refusal::None);
  EXPECT_EQ(opened.size, 5u);
}

// A listing tells only what was there when it was read, so the kind of file has to be checked
// again at opening. This pins that second check.
TEST(FolderListing, AFileThatTurnsIntoAPipeAfterTheListingIsRefusedWhenOpened) {
  TempDir dir;
  WriteBytes(dir.path() / "clip.avi", "x");
  const FolderListing listing = ListFolder(dir.path());
  ASSERT_EQ(listing.files, std::vector<std::string>{"clip.avi"});
  // The old entry must go first, since mkfifo fails on a name that exists.
  fs::remove(dir.path() / "clip.avi");
  ASSERT_EQ(::mkfifo((dir.path() / "clip.avi").c_str(), 0600), 0);
  // Refused at once, without waiting for a writer.
  EXPECT_EQ(OpenRegularFile(dir.path() / listing.files[0]).refused, Refusal::NotRegular);
  // Second round, with a device reached through a link: /dev/zero never ends, so reading it as a
  // clip would never finish.
  fs::remove(dir.path() / "clip.avi");
  fs::create_symlink("/dev/zero", dir.path() / "clip.avi");
  EXPECT_EQ(OpenRegularFile(dir.path() / listing.files[0]).refused, Refusal::NotRegular);
}

// A name that is no folder, and what the listing says of it.
struct FolderCase {
  const char* name;
  // Called with the temporary folder; sets up what the case needs there and returns the path,
  // which need not exist.
  std::function<fs::path(const fs::path& dir)> make;  // gives the name to list
  ListingStatus status;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class NotAListableFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(NotAListableFolder, GivesItsReasonAndNoNames) {
  const FolderCase& c = GetParam();
  TempDir dir;
  const FolderListing listing = ListFolder(c.make(dir.path()));
  EXPECT_EQ(listing.status, c.status) << ListingStatusText(listing.status);
  EXPECT_TRUE(listing.files.empty());
  // Separates these outcomes from Truncated, Replaced and Vanished, where the folder was opened
  // and names may have been gathered.
  EXPECT_FALSE(FolderWasRead(listing.status));
}

// Missing covers more than an absent name: a path below a regular file, a link to itself and a
// dangling link are all expected to give it. TooLong joins a name of LongestFileName() characters
// to the temporary folder, so the whole path is longer than that value.
INSTANTIATE_TEST_SUITE_P(
    Names, NotAListableFolder,
    ::testing::Values(
        FolderCase{"Missing", [](const fs::path& d) { return d / "none"; }, ListingStatus::Missing},
        FolderCase{"InAMissingFolder", [](const fs::path& d) { return d / "none" / "deeper"; },
                   ListingStatus::Missing},
        FolderCase{"AFile",
                   [](const fs::path& d) {
                     WriteBytes(d / "file.avi", "x");
                     return d / "file.avi";
                   },
                   ListingStatus::NotAFolder},
        FolderCase{"UnderAFile",
                   [](const fs::path& d) {
                     // The file is only the parent here. The name asked for is "sub" below it,
                     // which cannot exist, so Missing is expected rather than NotAFolder as in the
                     // case AFile.
                     WriteBytes(d / "file.avi", "x");
                     return d / "file.avi" / "sub";
                   },
                   ListingStatus::Missing},
        FolderCase{"ANamedPipe",
                   [](const fs::path& d) {
                     ::mkfifo((d / "pipe").c_str(), 0600);
                     // Opening a pipe for reading normally waits for a writer, and there is none,
                     // so a listing that did so would hang the test instead of failing it.
                     return d / "pipe";
                   },
                   ListingStatus::NotAFolder},
        FolderCase{"ADevice", [](const fs::path&) { return fs::path("/dev/null"); },
                   ListingStatus::NotAFolder},
        FolderCase{"ALinkToItself",
                   [](const fs::path& d) {
                     fs::create_symlink("loop", d / "loop");
                     return d / "loop";
                   },
                   ListingStatus::Missing},
        FolderCase{"ADanglingLink",
                   [](const fs::path& d) {
                     fs::create_symlink("gone", d / "link");
                     return d / "link";
                   },
                   ListingStatus::Missing},
        FolderCase{"TooLong", [](const fs::path& d) { return d / std::string(LongestFileName(), 'n'); },
                   ListingStatus::TooLong}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FolderListing, AFolderNobodyMayReadIsDenied) {
  // Root reads a folder whatever its mode, so the listing would succeed and the check for Denied
  // would fail.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  TempDir dir;
  fs::create_directory(dir.path() / "closed");
  WriteBytes(dir.path() / "closed" / "a.avi", "x");
  ::chmod((dir.path() / "closed").c_str(), 0);
  // The mode is restored straight after this call and before the checks, because an ordinary user
  // cannot empty a folder of mode 0 when it is to be removed.
  const FolderListing listing = ListFolder(dir.path() / "closed");
  ::chmod((dir.path() / "closed").c_str(), 0700);
  EXPECT_EQ(listing.status, ListingStatus::Denied);
  EXPECT_TRUE(listing.files.empty());
}

// The folder named by the caller is followed through a link, unlike a link to a folder found among
// the entries, which is skipped.
TEST(FolderListing, AFolderThroughALinkIsListed) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  WriteBytes(dir.path() / "real" / "a.avi", "x");
  fs::create_directory_symlink("real", dir.path() / "link");
  const FolderListing listing = ListFolder(dir.path() / "link");
  EXPECT_EQ(listing.status, ListingStatus::Listed);
  EXPECT_EQ(listing.files, std::vector<std::string>{"a.avi"});
}

// A folder replaced, or removed, after its first entry was looked at.
TEST(FolderListing, AFolderReplacedWhileItIsReadSaysSoAndGivesWhatWasRead) {
  TempDir dir;
  const fs::path folder = dir.path() / "videos";
  fs::create_directory(folder);
  for (const char* name : {"1.avi", "2.avi", "3.avi"}) WriteBytes(folder / name, "x");
  int calls = 0;
  const FolderListing listing = ListFolder(folder, kFolderEntryLimit, [&](std::size_t) {
    // The swap must happen once. A second one would try to rename the new folder onto "old", which
    // is not empty, and would throw.
    if (++calls != 1) return;
    // Renaming keeps the opened folder and its three files intact under another name, so reading
    // can go on to the end; only the path now leads elsewhere.
    fs::rename(folder, dir.path() / "old");
    fs::create_directory(folder);
    WriteBytes(folder / "new.avi", "x");
  });
  EXPECT_EQ(listing.status, ListingStatus::Replaced) << ListingStatusText(listing.status);
  EXPECT_TRUE(FolderWasRead(listing.status));
  EXPECT_EQ(Sorted(listing.files), (Names{"1.avi", "2.avi", "3.avi"}))
      << "the folder opened, not the new one";
  EXPECT_EQ(Sorted(ListFolder(folder).files), Names{"new.avi"}) << "read again, the new one";
}

TEST(FolderListing, AFolderRemovedWhileItIsReadSaysItVanished) {
  TempDir dir;
  const fs::path folder = dir.path() / "videos";
  fs::create_directory(folder);
  // How many entries are still delivered after the removal depends on how far the system had read
  // ahead, so the checks below give an upper bound instead of an exact count.
  for (int i = 0; i < 300; ++i) WriteBytes(folder / (std::to_string(i) + ".avi"), "x");
  int calls = 0;
  const FolderListing listing = ListFolder(folder, kFolderEntryLimit, [&](std::size_t) {
    if (++calls == 1) fs::remove_all(folder);
  });
  EXPECT_EQ(listing.status, ListingStatus::Vanished) << ListingStatusText(listing.status);
  EXPECT_LE(listing.files.size() + listing.skipped, 300u);
  for (const std::string& name : listing.files) EXPECT_TRUE(name.ends_with(".avi")) << name;
}

TEST(FolderListing, AFolderLinkRetargetedWhileItIsReadIsReplaced) {
  TempDir dir;
  fs::create_directory(dir.path() / "one");
  fs::create_directory(dir.path() / "two");
  WriteBytes(dir.path() / "one" / "a.avi", "x");
  WriteBytes(dir.path() / "one" / "b.avi", "x");
  fs::create_directory_symlink("one", dir.path() / "current");
  // The swap hangs on the callback being given 1 at some point. If it never were, the link would
  // stay as it was and the check for Replaced would fail.
  const FolderListing listing = ListFolder(dir.path() / "current", kFolderEntryLimit, [&](std::size_t n) {
    if (n != 1) return;
    // Removes the link, not the folder behind it. "one" stays untouched, so both its files are
    // still expected although the name has moved on to "two".
    fs::remove(dir.path() / "current");
    fs::create_directory_symlink("two", dir.path() / "current");
  });
  EXPECT_EQ(listing.status, ListingStatus::Replaced);
  EXPECT_EQ(Sorted(listing.files), (Names{"a.avi", "b.avi"}));
}

#endif  // !_WIN32

TEST(FolderListing, AnEmptyFolderIsListedEmpty) {
  TempDir dir;
  const FolderListing listing = ListFolder(dir.path());
  EXPECT_EQ(listing.status, ListingStatus::Listed);
  EXPECT_TRUE(listing.files.empty());
  EXPECT_EQ(listing.skipped, 0u);
}

TEST(FolderListing, TenThousandFilesAreEachListedOnce) {
  TempDir dir;
  Names made;
  for (int i = 0; i < 10000; ++i) {
    const std::string name = "clip " + std::to_string(i) + ".avi";
    WriteBytes(dir.path() / name, "");
    made.insert(name);
  }
  // One entry that is no file, so the skipped count is checked in a large folder too. With it the
  // folder holds 10001 entries, which the default limit must allow for the status to be Listed.
  fs::create_directory(dir.path() / "sub");
  const FolderListing listing = ListFolder(dir.path());
  EXPECT_EQ(listing.status, ListingStatus::Listed);
  EXPECT_EQ(listing.files.size(), 10000u);
  EXPECT_EQ(Sorted(listing.files), made);
  EXPECT_EQ(listing.skipped, 1u);
}

TEST(FolderListing, AFolderOfMoreEntriesThanTheBoundReadsNoMoreAndSaysSo) {
  struct Row {
    std::size_t files;
    std::size_t folders;
    std::size_t limit;
    ListingStatus status;
  };
  const Row rows[] = {
      {50, 0, 20, ListingStatus::Truncated},
      {10, 30, 20, ListingStatus::Truncated},  // the bound counts every entry, folders too
      {20, 0, 20, ListingStatus::Listed},      // at the bound: read whole
      {19, 1, 20, ListingStatus::Listed},
      {5, 0, 0, ListingStatus::Truncated},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.files) + " files, " + std::to_string(row.folders) + " folders, limit " +
                 std::to_string(row.limit));
    // A fresh folder for each row, so that files of one row do not count towards the next.
    TempDir dir;
    for (std::size_t i = 0; i < row.files; ++i) WriteBytes(dir.path() / ("f" + std::to_string(i)), "");
    for (std::size_t i = 0; i < row.folders; ++i)
      fs::create_directory(dir.path() / ("d" + std::to_string(i)));
    const FolderListing listing = ListFolder(dir.path(), row.limit);
    EXPECT_EQ(listing.status, row.status);
    // Each entry read ends up either listed or skipped. With 10 files, 30 folders and a limit of
    // 20 the split depends on the order of reading, but the sum is 20; with a limit of 0 it is 0.
    EXPECT_EQ(listing.files.size() + listing.skipped, std::min(row.limit, row.files + row.folders));
    EXPECT_TRUE(FolderWasRead(listing.status));
  }
}

TEST(FolderListing, EveryStatusHasItsWords) {
  // Kept by hand: a status added to the enum is not checked until it is added here as well.
  const ListingStatus all[] = {ListingStatus::Listed,   ListingStatus::Truncated, ListingStatus::Replaced,
                               ListingStatus::Vanished, ListingStatus::Missing,   ListingStatus::NotAFolder,
                               ListingStatus::Denied,   ListingStatus::TooLong,   ListingStatus::Failed};
  std::set<std::string> texts;
  for (const ListingStatus s : all) texts.insert(ListingStatusText(s));
  // Two statuses sharing a text would collapse into one element and leave the set smaller than the
  // array.
  EXPECT_EQ(texts.size(), std::size(all)) << "no two alike";
}

}  // namespace
}  // namespace brisolet::files
