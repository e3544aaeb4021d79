// Reading a file whose name came from anyone: only a regular file is opened, never in a way that
// blocks; a read stops one byte past its bound; links are followed to the file they name; a name in
// a message is shortened with "..." in the middle, never cutting a UTF-8 character.

#include <gtest/gtest.h>

#include "platform/files/RegularFile.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <climits>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace brisolet::files {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::WriteBytes;

// One input and the text NameForMessage must make of it. The `name` ends up in the test's name,
// where googletest takes letters, digits and underscores.
struct ShownCase {
  const char* name;
  std::string input;
  std::string shown;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ShownCase.
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class Shown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(Shown, KeepsTheStartAndTheEndOfALongName) {
  EXPECT_EQ(NameForMessage(GetParam().input), GetParam().shown);
  EXPECT_LE(NameForMessage(GetParam().input).size(), kShownNameBytes);
}

const std::string kA300 = std::string(150, 'a') + std::string(150, 'z');
// 127 ASCII bytes, then "é" (two bytes) across the place where the head is cut.
const std::string kCutInUtf8 = std::string(125, 'a') + "\xc3\xa9" + std::string(200, 'b');

// The bound is 256 bytes: a name of 256 stays whole, one of 257 becomes 126 + 3 dots + 127 = 256.
// In Utf8NotCut the two bytes of "é" follow 125 letters, so a head of 126 bytes would end between
// them; the head stops at 125 instead and the result is 255 bytes long.
INSTANTIATE_TEST_SUITE_P(
    Names, Shown,
    ::testing::Values(ShownCase{"Short", "/home/ann/fish.avi", "/home/ann/fish.avi"},
                      ShownCase{"Empty", "", ""},
                      ShownCase{"AtTheBound", std::string(256, 'x'), std::string(256, 'x')},
                      ShownCase{"OneOver", std::string(128, 'a') + "b" + std::string(128, 'c'),
                                std::string(126, 'a') + "..." + std::string(127, 'c')},
                      ShownCase{"Long", kA300, std::string(126, 'a') + "..." + std::string(127, 'z')},
                      ShownCase{"Utf8NotCut", kCutInUtf8,
                                std::string(125, 'a') + "..." + std::string(127, 'b')}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit itself already counts as too long; the longest name accepted is one byte shorter.
TEST(RegularFile, NamesAtTheSystemsLimitAreTooLong) {
  EXPECT_FALSE(FileNameTooLong(std::string(LongestFileName() - 1, 'n')));
  EXPECT_TRUE(FileNameTooLong(std::string(LongestFileName(), 'n')));
}

TEST(RegularFile, ReadsAFileUpToItsBoundAndRefusesOneByteMore) {
  TempDir dir;
  const fs::path file = dir.path() / "f";
  WriteBytes(file.string(), std::string(100, 'x'));
  EXPECT_EQ(ReadRegularFile(file, 100).bytes, std::string(100, 'x'));
  EXPECT_EQ(ReadRegularFile(file, 100).refused, Refusal::None);
  // A refused read hands back no bytes at all, not the first 99, so a caller cannot mistake a part
  // for the whole.
  EXPECT_EQ(ReadRegularFile(file, 99).refused, Refusal::TooLarge);
  EXPECT_TRUE(ReadRegularFile(file, 99).bytes.empty());
  EXPECT_EQ(ReadRegularFile(dir.path() / "none", 100).refused, Refusal::Missing);
  EXPECT_EQ(ReadRegularFile(dir.path(), 100).refused, Refusal::NotRegular);
}

#ifndef _WIN32
// Opening a pipe for reading normally waits for a writer, and none ever comes here, so a blocking
// open would hang the test rather than fail it. /dev/zero stands for a device, whose reading would
// never end.
TEST(RegularFile, ANamedPipeIsRefusedWithoutBlocking) {
  TempDir dir;
  const fs::path pipe = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(OpenRegularFile(pipe).refused, Refusal::NotRegular);
  EXPECT_EQ(ReadRegularFile(pipe, 10).refused, Refusal::NotRegular);
  EXPECT_EQ(OpenRegularFile("/dev/zero").refused, Refusal::NotRegular);
}

TEST(RegularFile, AnOpenedFileBlocksAgainAndGivesItsSizeAndMode) {
  TempDir dir;
  const fs::path file = dir.path() / "f";
  WriteBytes(file.string(), "12345");
  ::chmod(file.c_str(), 0640);
  OpenedFile opened = OpenRegularFile(file);
  ASSERT_EQ(opened.refused, Refusal::None);
  EXPECT_EQ(opened.size, 5u);
  EXPECT_EQ(opened.mode, 0640u);
  // Reads after the open should wait as usual, so the flag must be gone. A failing fcntl gives -1,
  // which has the bit set, and fails the check too.
  EXPECT_EQ(::fcntl(opened.file.get(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(RegularFile, FollowsLinksToTheFileTheyName) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  fs::create_symlink("real/target", dir.path() / "one");
  fs::create_symlink(dir.path() / "one", dir.path() / "two");
  // "two" leads to "one" by its full path, and "one" holds the relative "real/target", which
  // counts from the folder of the link and not from the working folder.
  EXPECT_EQ(FollowLinks(dir.path() / "two"), dir.path() / "real/target") << "a link to a name not there yet";
  EXPECT_EQ(FollowLinks(dir.path() / "real"), dir.path() / "real");
  fs::create_symlink("loop", dir.path() / "loop");
  EXPECT_EQ(FollowLinks(dir.path() / "loop"), dir.path() / "loop") << "a loop ends";
}
#endif

}  // namespace
}  // namespace brisolet::files
