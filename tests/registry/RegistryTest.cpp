// The typed rules of the registry class, on the settings file: what reads as a text, an integer
// and a boolean, the three messages, and what the writes store.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/registry/FileBackend.h"
#include "platform/registry/Registry.h"
#include "tests/registry/Fixtures.h"

namespace brisolet::registry {
namespace {

using testing::FileWith;
using testing::kKey;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

enum class Kind { Text, Integer, Bool };

// One read and its outcome: an empty error means the read must return the text or integer,
// whichever the kind uses, and a filled one means it must raise exactly that message.
struct ReadRule {
  const char* name;
  std::string lines;  // the key's value lines
  Kind kind;
  std::string text;          // the text read
  std::int32_t integer = 0;  // the integer read (a boolean: 0 or 1)
  std::string error;         // the message raised instead
};

void PrintTo(const ReadRule& r, std::ostream* os) { *os << r.name; }

ReadRule Text(const char* name, std::string lines, std::string text) {
  return {name, std::move(lines), Kind::Text, std::move(text), 0, {}};
}
ReadRule Integer(const char* name, std::string lines, std::int32_t value) {
  return {name, std::move(lines), Kind::Integer, {}, value, {}};
}
ReadRule Bool(const char* name, std::string lines, bool value) {
  return {name, std::move(lines), Kind::Bool, {}, value ? 1 : 0, {}};
}
// A read that wrongly returns an empty text or zero would match the unset fields here, yet the
// test still fails it, because error is not empty.
ReadRule Fails(const char* name, std::string lines, Kind kind, std::string error) {
  return {name, std::move(lines), kind, {}, 0, std::move(error)};
}

class ReadRules : public ::testing::TestWithParam<ReadRule> {};

// Runs one rule from file to result: the lines are written under the key, the key is opened, and
// the read either returns or raises RegistryError. Both ways end in a comparison with error, so a
// rule cannot pass by taking the wrong way.
TEST_P(ReadRules, ReadAsTheRegistryClassReads) {
  const ReadRule& r = GetParam();
  TempDir dir;
  WriteBytes(dir.File("user.reg"), FileWith(r.lines));
  FileBackend backend(dir.File("user.reg"));
  Registry reg(backend);
  // Has to stop the test on failure: with no key open ReadString returns the empty text, and the
  // rules that expect one would pass for the wrong reason.
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  const std::string name = r.kind == Kind::Text      ? "FileName"
                           : r.kind == Kind::Integer ? "Vsize"
                                                     : "VideoImage";
  try {
    switch (r.kind) {
      case Kind::Text:
        EXPECT_EQ(reg.ReadString(name), r.text);
        break;
      case Kind::Integer:
        EXPECT_EQ(reg.ReadInteger(name), r.integer);
        break;
      case Kind::Bool:
        EXPECT_EQ(reg.ReadBool(name), r.integer != 0);
        break;
    }
    // Reached only when nothing was raised, so this is what fails a rule that expected a message.
    EXPECT_EQ(r.error, "") << "no error raised";
  } catch (const RegistryError& e) {
    EXPECT_EQ(e.what(), r.error);
  }
}

constexpr Kind kText = Kind::Text;
constexpr Kind kInteger = Kind::Integer;
constexpr Kind kBool = Kind::Bool;
const std::string kBadFileName = "Invalid data type for 'FileName'";
const std::string kBadVsize = "Invalid data type for 'Vsize'";
const std::string kNoVsize = "Failed to get data for 'Vsize'";

// For integers a value over four bytes is refused before its type counts: the text 240 is four
// bytes with its zero and gets the type message, while 2400 is five and gets the message for data
// that cannot be fetched. A dword must be exactly four bytes, and its bits are read as signed, so
// ffffff7f is 127 - 256 = -129. The last argument makes each rule's name a test name, so names
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadRules,
    ::testing::Values(
        Text("TextWithZero", "\"FileName\"=\"fish.avi\"\n", "fish.avi"),
        Text("TextWithoutZero", "\"FileName\"=hex(1):66,69,73,68\n", "fish"),
        Text("TextEndsAtFirstZero", "\"FileName\"=hex(1):61,00,62,00\n", "a"),
        Text("TextEmpty", "\"FileName\"=\"\"\n", ""), Text("TextWithoutData", "\"FileName\"=hex(1):\n", ""),
        Text("TextMissing", "", ""), Text("TextNameWithoutCase", "\"FILENAME\"=\"x\"\n", "x"),
        Text("ExpandTextIsAText", "\"FileName\"=hex(2):25,48,4f,4d,45,25,00\n", "%HOME%"),
        Text("AnyTypeWithoutDataIsTheEmptyText", "\"FileName\"=hex(4):\n", ""),
        Fails("DwordIsNotAText", "\"FileName\"=dword:00000001\n", kText, kBadFileName),
        Fails("BinaryIsNotAText", "\"FileName\"=hex:41,00\n", kText, kBadFileName),
        Fails("MultiTextIsNotAText", "\"FileName\"=hex(7):41,00,00\n", kText, kBadFileName),
        Integer("Dword", "\"Vsize\"=dword:000000f0\n", 240),
        Integer("DwordNegative", "\"Vsize\"=dword:ffffff7f\n", -129),
        Integer("DwordLargest", "\"Vsize\"=dword:7fffffff\n", 2147483647),
        Integer("DwordSmallest", "\"Vsize\"=dword:80000000\n", -2147483647 - 1),
        Integer("DwordNameWithoutCase", "\"vSIZE\"=dword:00000014\n", 20),
        Fails("IntegerMissing", "", kInteger, kNoVsize),
        Fails("ThreeDigitTextIsTheWrongType", "\"Vsize\"=\"240\"\n", kInteger, kBadVsize),
        Fails("FiveByteTextDoesNotFit", "\"Vsize\"=\"2400\"\n", kInteger, kNoVsize),
        Fails("ShortTextIsTheWrongType", "\"Vsize\"=\"\"\n", kInteger, kBadVsize),
        Fails("FourByteBinaryIsTheWrongType", "\"Vsize\"=hex:f0,00,00,00\n", kInteger, kBadVsize),
        Fails("QwordDoesNotFit", "\"Vsize\"=hex(b):f0,00,00,00,00,00,00,00\n", kInteger, kNoVsize),
        Fails("DwordOfThreeBytes", "\"Vsize\"=hex(4):f0,00,00\n", kInteger, kNoVsize),
        Fails("DwordWithoutData", "\"Vsize\"=hex(4):\n", kInteger, kNoVsize),
        Fails("DwordOfFiveBytes", "\"Vsize\"=hex(4):f0,00,00,00,00\n", kInteger, kNoVsize),
        Bool("BoolOne", "\"VideoImage\"=dword:00000001\n", true),
        Bool("BoolZero", "\"VideoImage\"=dword:00000000\n", false),
        Bool("BoolSevenIsTrue", "\"VideoImage\"=dword:00000007\n", true),
        Bool("BoolNegativeIsTrue", "\"VideoImage\"=dword:80000000\n", true),
        Fails("BoolMissing", "", kBool, "Failed to get data for 'VideoImage'"),
        Fails("BoolAsText", "\"VideoImage\"=\"1\"\n", kBool, "Invalid data type for 'VideoImage'")),
    [](const auto& info) { return std::string(info.param.name); });

// --- Writes ----------------------------------------------------------------------------------------

class Writes : public ::testing::Test {
 protected:
  // The key's value lines after the writes.
  std::string ValueLines() {
    const std::string text = ReadBytes(file);
    const std::string head = FileWith("");
    EXPECT_EQ(text.substr(0, head.size()), head);
    // substr throws when its start lies past the end, so a file shorter than the head is cut at
    // its own length and the check above reports it instead.
    return text.substr(std::min(head.size(), text.size()));
  }

  // The order matters: each later member is built from an earlier one, and destruction runs
  // backwards, so the folder is the last to go.
  TempDir dir;
  std::string file = dir.File("user.reg");
  FileBackend backend{file};
  Registry reg{backend};
};

TEST_F(Writes, StoreTextsWithATerminatingZeroIntegersAsDwordsAndBooleansAsOneOrZero) {
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("FileName", "/home/ann/videos/fish.avi");
  reg.WriteString("ImageFile", "");
  reg.WriteInteger("Vsize", 240);
  reg.WriteInteger("Neg", -1);
  reg.WriteBool("VideoImage", true);
  reg.WriteBool("ElipseEnabled", false);
  EXPECT_EQ(ValueLines(),
            "\"FileName\"=\"/home/ann/videos/fish.avi\"\n"
            "\"ImageFile\"=\"\"\n"
            "\"Vsize\"=dword:000000f0\n"
            "\"Neg\"=dword:ffffffff\n"
            "\"VideoImage\"=dword:00000001\n"
            "\"ElipseEnabled\"=dword:00000000\n");
  // The path has 25 characters and the ending zero makes 26; the empty text below is stored as the
  // zero alone.
  EXPECT_EQ(reg.GetDataSize("FileName"), 26);
  EXPECT_EQ(reg.GetDataSize("ImageFile"), 1);
  EXPECT_EQ(reg.GetDataType("FileName"), kRegSz);
  EXPECT_EQ(reg.GetDataType("Vsize"), kRegDword);
  EXPECT_EQ(reg.GetDataSize("Vsize"), 4);
}

TEST_F(Writes, ReadBackInTheSameProcessAndInANewOne) {
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("FileName", "C:\\videos\\\"quoted\" fish.avi");
  // The control character 01 cannot stand between quotes in the file, so this text has to survive
  // in another form than the quoted one.
  reg.WriteString("Tabbed", "a\tb\x01");
  reg.WriteInteger("Vsize", -2147483647 - 1);
  EXPECT_EQ(reg.ReadString("FileName"), "C:\\videos\\\"quoted\" fish.avi");
  EXPECT_EQ(reg.ReadInteger("Vsize"), -2147483647 - 1);
  // A second backend on the same path stands in for a new process: what it reads has to come from
  // the file.
  FileBackend other(file);
  Registry again(other);
  ASSERT_TRUE(again.OpenKey(kKey, false));
  EXPECT_EQ(again.ReadString("FileName"), "C:\\videos\\\"quoted\" fish.avi");
  EXPECT_EQ(again.ReadString("Tabbed"), "a\tb\x01");
  EXPECT_EQ(again.ReadInteger("Vsize"), -2147483647 - 1);
}

TEST_F(Writes, ABooleanStoredAsSevenIsWrittenBackAsOne) {
  // The file is put in place after backend was built but before the first open, which is when it
  // gets read.
  WriteBytes(file, FileWith("\"CircleCenterEnabled\"=dword:00000007\n"));
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  const bool on = reg.ReadBool("CircleCenterEnabled");
  EXPECT_TRUE(on);
  // Only the truth of the value survives the read, so the 7 cannot be written back.
  reg.WriteBool("CircleCenterEnabled", on);
  EXPECT_EQ(ValueLines(), "\"CircleCenterEnabled\"=dword:00000001\n");
}

TEST_F(Writes, ReplaceTheValueTypeIncluded) {
  WriteBytes(file, FileWith("\"Vsize\"=\"240\"\n\"FileName\"=dword:00000001\n"));
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  reg.WriteInteger("Vsize", 240);
  reg.WriteString("FileName", "x");
  EXPECT_EQ(ValueLines(), "\"Vsize\"=dword:000000f0\n\"FileName\"=\"x\"\n");
  EXPECT_EQ(reg.ReadInteger("Vsize"), 240);
}

TEST_F(Writes, WithoutAnOpenKeyFailWithTheValueName) {
  // The inner catch checks the message and throws again, since EXPECT_THROW passes only if the
  // exception leaves the block.
  EXPECT_THROW(
      {
        try {
          reg.WriteInteger("Vsize", 1);
        } catch (const RegistryError& e) {
          EXPECT_STREQ(e.what(), "Failed to set data for 'Vsize'");
          throw;
        }
      },
      RegistryError);
  // An open that failed leaves no key open either.
  EXPECT_FALSE(reg.OpenKey(kKey, false));
  EXPECT_THROW(reg.WriteString("FileName", ""), RegistryError);
  EXPECT_THROW(reg.WriteBool("VideoImage", true), RegistryError);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Writes, ANameTheFileCannotHoldIsRefused) {
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  try {
    // A newline in the name would break the value line in two, so the write must raise and leave
    // the key without values.
    reg.WriteInteger(std::string("Bad\nName"), 1);
    FAIL() << "written";
  } catch (const RegistryError& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'Bad\nName'");
  }
  EXPECT_EQ(ValueLines(), "");
}

// --- Keys ----------------------------------------------------------------------------------------------

TEST(RegistryKeys, AMissingKeyIsNotOpenedAndNotMadeWithoutCreate) {
  TempDir dir;
  const std::string file = dir.File("sub/user.reg");
  FileBackend backend(file);
  Registry reg(backend);
  // Asking without create must leave the disk alone, down to the missing folder sub.
  EXPECT_FALSE(reg.OpenKey(kKey, false));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "sub"));
  // With no key open these queries answer with a neutral result, and so does ReadString;
  // ReadInteger has no such result and raises.
  EXPECT_FALSE(reg.ValueExists("FileName"));
  EXPECT_EQ(reg.GetDataSize("FileName"), -1);
  EXPECT_EQ(reg.GetDataType("FileName"), kRegNone);
  EXPECT_EQ(reg.ReadString("FileName"), "");
  EXPECT_THROW(reg.ReadInteger("Vsize"), RegistryError);

  EXPECT_TRUE(reg.OpenKey(kKey, true));
  // Creating writes the file at once, folder included, before any value is set. A key without
  // values then counts as existing.
  EXPECT_EQ(ReadBytes(file), FileWith(""));
  EXPECT_TRUE(reg.OpenKey(kKey, false));
  reg.CloseKey();
  EXPECT_THROW(reg.WriteInteger("Vsize", 1), RegistryError);
}

TEST(RegistryKeys, OpeningAnotherKeyClosesTheFirst) {
  TempDir dir;
  // Only A holds V, so seeing V after another open would mean A was still in use.
  WriteBytes(dir.File("user.reg"),
             "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"V\"=dword:1\n\n[HKEY_CURRENT_USER\\B]\n");
  FileBackend backend(dir.File("user.reg"));
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey("A", false));
  EXPECT_TRUE(reg.ValueExists("V"));
  ASSERT_TRUE(reg.OpenKey("B", false));
  EXPECT_FALSE(reg.ValueExists("V"));
  EXPECT_FALSE(reg.OpenKey("C", false));
  EXPECT_FALSE(reg.ValueExists("V"));
}

TEST(RegistryKeys, ADamagedFileRaisesFromTheOpenWithTheFileAndTheLine) {
  TempDir dir;
  const std::string file = dir.File("user.reg");
  WriteBytes(file, FileWith("\"Vsize\"=dword:000000001\n"));
  FileBackend backend(file);
  Registry reg(backend);
  // Passing create does not turn damage into a fresh start: both ways of opening must raise.
  for (bool create : {false, true}) {
    try {
      reg.OpenKey(kKey, create);
      // Records the failure without leaving the function, so the second way is still tried after
      // the first fails.
      ADD_FAILURE() << "opened";
    } catch (const RegistryError& e) {
      EXPECT_EQ(std::string(e.what()), "The settings file " + file +
                                           " is damaged at line 4: a dword: value needs 1 to 8 hex digits");
    }
  }
}

}  // namespace
}  // namespace brisolet::registry
