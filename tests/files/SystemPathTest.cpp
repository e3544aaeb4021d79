// The program's name bytes and the system's paths: a name made, opened and listed through
// PathFromName is the very file the name says, whatever its characters (on Windows the bytes are
// UTF-8 and must not be read in the ANSI code page); a path comes back as the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/RegularFile.h"
#include "platform/files/SystemPath.h"
#include "tests/support/TempDir.h"

namespace brisolet::files {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::WriteBytes;

struct NameCase {
  const char* label;
  std::string name;  // UTF-8
  std::u16string utf16;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class NamesOfEveryKind : public ::testing::TestWithParam<NameCase> {};

TEST_P(NamesOfEveryKind, NameTheFileTheySay) {
  const TempDir dir;
  const std::string folder = NameFromPath(dir.path());
  const std::string name = folder + "/" + GetParam().name;
  WriteBytes(PathFromName(name), "content");

  // Opened by its bytes.
  const ReadFile read = ReadRegularFile(PathFromName(name), 100);
  ASSERT_EQ(read.refused, Refusal::None) << name;
  EXPECT_EQ(read.bytes, "content");

  // The folder holds exactly that name, with the characters meant, and it comes back as the bytes.
  int entries = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
    ++entries;
    EXPECT_EQ(NameFromPath(entry.path().filename()), GetParam().name);
    EXPECT_EQ(entry.path().filename().u16string(), GetParam().utf16);
  }
  EXPECT_EQ(entries, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamesOfEveryKind,
    ::testing::Values(NameCase{"Ascii", "fish.avi", u"fish.avi"},
                      NameCase{"Accent", "caf\xc3\xa9.avi", u"caf\u00e9.avi"},
                      NameCase{"Cyrillic", "\xd0\xb4\xd0\xb8\xd0\xb7\xd0\xb0\xd0\xb9\xd0\xbd.bri",
                               u"\u0434\u0438\u0437\u0430\u0439\u043d.bri"},
                      NameCase{"Cjk", "\xe5\x8b\x95\xe7\x94\xbb.avi", u"\u52d5\u753b.avi"},
                      // Outside the basic plane: a surrogate pair in UTF-16.
                      NameCase{"Emoji", "\xf0\x9f\x90\x9f.bmp", u"\U0001F41F.bmp"},
                      // No single-byte ANSI code page holds Greek, Hebrew and Arabic together.
                      NameCase{"NoAnsiCodePage", "\xce\xb1\xd7\x90\xd8\xb9.bmp", u"\u03b1\u05d0\u0639.bmp"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SystemPath, AMissingNameIsMissing) {
  const TempDir dir;
  const std::string name = NameFromPath(dir.path()) + "/caf\xc3\xa9.avi";
  WriteBytes(PathFromName(NameFromPath(dir.path()) + "/cafe.avi"), "x");
  EXPECT_EQ(OpenRegularFile(PathFromName(name)).refused, Refusal::Missing);
}

#ifndef _WIN32
TEST(SystemPath, PosixNamesAreBytesNotUtf8) {
  // A Latin-1 name is no UTF-8; the system's bytes go through unchanged.
  const std::string latin1 = "caf\xe9.avi";
  EXPECT_EQ(PathFromName(latin1).native(), latin1);
  EXPECT_EQ(NameFromPath(fs::path(latin1)), latin1);
}
#endif

}  // namespace
}  // namespace brisolet::files
