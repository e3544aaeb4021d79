// The settings file's text: what each line reads as, how values are written back, what is kept,
// and how a damaged file is reported.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/registry/SettingsFile.h"
#include "tests/registry/Fixtures.h"

namespace brisolet::registry {
namespace {

using testing::DamagedCase;
using ::testing::ElementsAre;
using testing::FileWith;
using ::testing::HasSubstr;
using testing::kKey;
using testing::kKeyLine;
using ::testing::StartsWith;
using testing::TypeCase;

// Parse gets the text itself, and this name goes along with it. The Damaged tests expect the exact
// string back in the message, ahead of the line number.
const std::string kFileName = "/home/ann/.config/brisolet/user.reg";

// Damaged text makes this throw RegistryError. Only the tests on damage catch it, so anywhere else
// the exception itself fails the test.
SettingsFile ParseText(const std::string& text) { return SettingsFile::Parse(text, kFileName); }

// --- Every type, both ways --------------------------------------------------------------------

class TypeRoundTrip : public ::testing::TestWithParam<TypeCase> {};

// Each line of the table must already be in the form the writer produces, since both
// FormatValueLine and CanonicalText have to give it back. Text would prove less here: with nothing
// changed, it returns the lines as they were read.
TEST_P(TypeRoundTrip, ReadsAsItsBytesAndIsWrittenBackAsTheSameLine) {
  const TypeCase& c = GetParam();
  const std::string text = FileWith(c.line + "\n");
  const SettingsFile file = ParseText(text);
  const auto value = file.Find(kKey, "V");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, c.type);
  EXPECT_EQ(value->data, c.data);
  EXPECT_EQ(FormatValueLine(*value), c.line);
  EXPECT_EQ(file.CanonicalText(), text);
}

// Here the value starts as bytes, so the line comes from the writer and is then read by the
// parser. The test above starts from the line instead.
TEST_P(TypeRoundTrip, SetIntoAFileAndReadAgainGivesTheSameBytes) {
  const TypeCase& c = GetParam();
  SettingsFile file;
  file.Set(kKey, {"V", c.type, c.data});
  const SettingsFile again = ParseText(file.Text());
  const auto value = again.Find(kKey, "V");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, c.type);
  EXPECT_EQ(value->data, c.data);
}

// The last argument turns the case's name into the test's name, so names in the table must be
// unique and made of letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Types, TypeRoundTrip, ::testing::ValuesIn(testing::TypeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileFormat, LongHexValuesWrapAtEightyColumnsWithBackslashes) {
  SettingsFile file;
  file.Set(kKey, {"V", kRegBinary, std::vector<std::uint8_t>(300, 0xab)});
  const std::string text = file.Text();
  std::size_t continued = 0;
  std::size_t start = 0;
  // Each line is found by its line feed, so the loop counts on the text ending in one. After the
  // last line, end + 1 equals the size and the loop stops.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    if (!line.empty() && line.back() == '\\') {
      ++continued;
      // A line may break only after a comma, so no byte's two digits are split and the comma stays
      // ahead of the backslash.
      EXPECT_THAT(line, ::testing::EndsWith(",\\"));
    }
    start = end + 1;
  }
  // The 300 bytes need 600 digits and 299 commas, and with "V"=hex: in front that makes 907
  // characters. A continued line holds at most 79 of them beside its backslash, so eleven lines in
  // all would hold only 870. At least twelve are needed, eleven of them continued.
  EXPECT_GE(continued, 11u);
  EXPECT_EQ(ParseText(text).Find(kKey, "V")->data, std::vector<std::uint8_t>(300, 0xab));
}

// --- Forms that are read but not written ----------------------------------------------------------

struct ReadCase {
  const char* name;
  // These lines go under the key line through FileWith. There may be several, and the last may
  // lack its line end.
  std::string lines;
  ValueType type;
  std::vector<std::uint8_t> data;
};

// GoogleTest finds this by its name and prints the case with it. Without it, a failure would show
// the struct as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadForms : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadForms, ReadAsTheValue) {
  const ReadCase& c = GetParam();
  const std::string text = FileWith(c.lines);
  const SettingsFile file = ParseText(text);
  const auto value = file.Find(kKey, "V");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, c.type);
  EXPECT_EQ(value->data, c.data);
  // Nothing was changed, so the lines are written as they were read (LF line ends).
  std::string lf = text;
  // Only carriage returns are dropped. Blanks after a continuing backslash, upper-case type names
  // and short digits must all come back as they stood.
  std::erase(lf, '\r');
  // Needed for LastLineWithoutLineEnd, since the writer ends the last line even where the text
  // read did not.
  if (lf.back() != '\n') lf += '\n';
  EXPECT_EQ(file.Text(), lf);
}

// A dword is written as a number and stored low byte first, so dword:f gives 15, 0, 0, 0, while
// the hex forms list the bytes in stored order. A hex list is not filled up to the size of its
// type: HEX(B):A,0B stays two bytes although it is a qword. In TextEndingInBackslashIsNotContinued
// the line's last character is the closing quote, so "W" on the next line is a value of its own.
// DefinedTwiceLastCounts finds "v" when asked for "V".
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadForms,
    ::testing::Values(
        ReadCase{"DwordOneDigit", "\"V\"=dword:f\n", kRegDword, testing::Bytes({15, 0, 0, 0})},
        ReadCase{"DwordUpperCase", "\"V\"=DWORD:000000F0\n", kRegDword, testing::Bytes({0xf0, 0, 0, 0})},
        ReadCase{"DwordAsHex4", "\"V\"=hex(4):f0,00,00,00\n", kRegDword, testing::Bytes({0xf0, 0, 0, 0})},
        ReadCase{"TextAsHex1", "\"V\"=hex(1):66,69,00\n", kRegSz, testing::TextBytes("fi")},
        ReadCase{"TextWithTab", "\"V\"=\"a\tb\"\n", kRegSz, testing::TextBytes("a\tb")},
        ReadCase{"BinaryAsHex3", "\"V\"=hex(3):01,02\n", kRegBinary, testing::Bytes({1, 2})},
        ReadCase{"HexUpperCaseAndSingleDigits", "\"V\"=HEX(B):A,0B\n", kRegQword, testing::Bytes({10, 11})},
        ReadCase{"SpacesAroundEqualsAndBytes", "  \"V\" = hex: 01 , 02 \n", kRegBinary,
                 testing::Bytes({1, 2})},
        ReadCase{"Continued", "\"V\"=hex:01,02,\\\n  03,04\n", kRegBinary, testing::Bytes({1, 2, 3, 4})},
        ReadCase{"ContinuedBeforeComma", "\"V\"=hex:01,02\\\n  ,03\n", kRegBinary, testing::Bytes({1, 2, 3})},
        ReadCase{"ContinuedRightAfterColon", "\"V\"=hex(2):\\\n  41,00\n", kRegExpandSz,
                 testing::TextBytes("A")},
        ReadCase{"ContinuedWithCrLf", "\"V\"=hex:01,\\\r\n  02,\\\r\n  03\r\n", kRegBinary,
                 testing::Bytes({1, 2, 3})},
        ReadCase{"ContinuedWithBlanksAfterBackslash", "\"V\"=hex:01,\\  \n  02\n", kRegBinary,
                 testing::Bytes({1, 2})},
        ReadCase{"TextEndingInBackslashIsNotContinued", "\"V\"=\"C:\\\\\"\n\"W\"=\"x\"\n", kRegSz,
                 testing::TextBytes("C:\\")},
        ReadCase{"LastLineWithoutLineEnd", "\"V\"=dword:00000001", kRegDword, testing::Bytes({1, 0, 0, 0})},
        ReadCase{"DefinedTwiceLastCounts", "\"V\"=dword:00000001\n\"v\"=dword:00000002\n", kRegDword,
                 testing::Bytes({2, 0, 0, 0})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileFormat, CrLfFileReadsLikeLfAndIsWrittenWithLf) {
  const std::string crlf =
      "REGEDIT4\r\n\r\n" + kKeyLine + "\r\n\"FileName\"=\"fish.avi\"\r\n\"Vsize\"=dword:000000f0\r\n";
  SettingsFile file = ParseText(crlf);
  EXPECT_EQ(file.Find(kKey, "FileName")->data, testing::TextBytes("fish.avi"));
  EXPECT_EQ(file.Find(kKey, "Vsize")->data, testing::Bytes({0xf0, 0, 0, 0}));
  EXPECT_EQ(file.Text(), FileWith("\"FileName\"=\"fish.avi\"\n\"Vsize\"=dword:000000f0\n"));
}

TEST(SettingsFileFormat, AtNamesTheDefaultValueWhichIsTheEmptyName) {
  SettingsFile file = ParseText(FileWith("@=\"standard\"\n\"@\"=\"a value named at\"\n"));
  EXPECT_EQ(file.Find(kKey, "")->data, testing::TextBytes("standard"));
  EXPECT_EQ(file.Find(kKey, "@")->data, testing::TextBytes("a value named at"));
  // An empty name must find the line that starts with a bare @ and rewrite it in place. The quoted
  // "@" is an ordinary name and stays as it was.
  file.Set(kKey, {"", kRegSz, testing::TextBytes("changed")});
  EXPECT_EQ(file.Text(), FileWith("@=\"changed\"\n\"@\"=\"a value named at\"\n"));
}

// --- Names, keys, and what a write keeps ------------------------------------------------------------

TEST(SettingsFileFormat, KeyAndValueNamesCompareWithoutCaseAndKeepTheirSpelling) {
  const std::string text =
      "REGEDIT4\n\n[hkey_current_user\\SOFTWARE\\quorvel\\AVI]\n\"vSIZE\"=dword:000000f0\n";
  SettingsFile file = ParseText(text);
  EXPECT_TRUE(file.HasKey(kKey));
  EXPECT_EQ(file.Find(kKey, "Vsize")->data, testing::Bytes({0xf0, 0, 0, 0}));
  // The caller's spelling serves only to find the value. The line keeps "vSIZE" from the file and
  // takes just the new data.
  file.Set(kKey, {"VSize", kRegDword, testing::Bytes({1, 0, 0, 0})});
  EXPECT_EQ(file.Text(),
            "REGEDIT4\n\n[hkey_current_user\\SOFTWARE\\quorvel\\AVI]\n\"vSIZE\"=dword:00000001\n");
  // Keys gives paths without the root's name, in the spelling of the file.
  EXPECT_THAT(file.Keys(), ElementsAre("SOFTWARE\\quorvel\\AVI"));
}

TEST(SettingsFileFormat, NamesCompareWithoutCaseOnlyForAsciiLetters) {
  SettingsFile file = ParseText(FileWith("\"caf\xc3\xa9\"=dword:00000001\n"));
  // The letters c, a and f match without case, while the two bytes of é are equal as they stand.
  EXPECT_TRUE(file.Find(kKey, "CAF\xc3\xa9").has_value());
  EXPECT_FALSE(file.Find(kKey, "caf\xc3\x89").has_value());  // É is not é to the registry
}

TEST(SettingsFileFormat, AKeyLineImpliesItsParentKeysButNotItsSiblings) {
  const SettingsFile file = ParseText("REGEDIT4\n\n" + kKeyLine + "\n");
  EXPECT_TRUE(file.HasKey(""));
  EXPECT_TRUE(file.HasKey("Software"));
  EXPECT_TRUE(file.HasKey("software\\QUORVEL"));
  // This path and "Soft" below are the beginnings of existing keys as plain text, so a bare prefix
  // comparison would wrongly accept them. Whole path parts have to match.
  EXPECT_FALSE(file.HasKey("Software\\Quorvel\\Av"));
  EXPECT_FALSE(file.HasKey("Software\\Quorvel\\Avi\\Sub"));
  EXPECT_FALSE(file.HasKey("Soft"));
}

TEST(SettingsFileFormat, ForeignKeysValuesAndCommentsKeepTheirOrderAndSpellingAcrossAWrite) {
  // Several values stand in forms the writer would not choose, such as dword:1 and a hex list
  // broken after one byte. Any line rewritten without need therefore shows up as a difference.
  const std::string before =
      "REGEDIT4\n"
      "; written by hand\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\n"
      "\"Zeta\"=dword:1\n"
      "\"Alpha\"=hex:01,\\\n"
      "  02\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n"
      "\"Unknown\"=\"kept\"\n"
      "\"Vsize\"=dword:00000001\n"
      "; about the next one\n"
      "\"Hsize\"=DWORD:2\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Last]\n"
      "@=\"x\"\n";
  SettingsFile file = ParseText(before);
  EXPECT_EQ(file.Text(), before);

  // The three writes cover the three places a value can land. "Vsize" is replaced where it stands,
  // and its neighbour "Hsize" keeps DWORD:2. "Pos" is new, so it follows the section's last value,
  // ahead of the blank line. "Software\New" has no section yet and gets one at the end of the
  // file, after a blank line.
  file.Set(kKey, {"Vsize", kRegDword, testing::Bytes({0xf0, 0, 0, 0})});
  file.Set(kKey, {"Pos", kRegDword, testing::Bytes({3, 0, 0, 0})});
  file.Set("Software\\New", {"A", kRegSz, testing::TextBytes("a")});
  EXPECT_EQ(file.Text(),
            "REGEDIT4\n"
            "; written by hand\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\n"
            "\"Zeta\"=dword:1\n"
            "\"Alpha\"=hex:01,\\\n"
            "  02\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n"
            "\"Unknown\"=\"kept\"\n"
            "\"Vsize\"=dword:000000f0\n"
            "; about the next one\n"
            "\"Hsize\"=DWORD:2\n"
            "\"Pos\"=dword:00000003\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Last]\n"
            "@=\"x\"\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\New]\n"
            "\"A\"=\"a\"\n");
}

TEST(SettingsFileFormat, ANewFileHasTheHeaderABlankLineAndTheKey) {
  SettingsFile file;
  // With no key there is no blank line either; it comes with the first key.
  EXPECT_EQ(file.Text(), "REGEDIT4\n");
  file.AddKey(kKey);
  file.AddKey("software\\quorvel\\avi");  // already there
  EXPECT_EQ(file.Text(), "REGEDIT4\n\n" + kKeyLine + "\n");
  file.Set(kKey, {"Vsize", kRegDword, testing::Bytes({0xf0, 0, 0, 0})});
  EXPECT_EQ(file.Text(), FileWith("\"Vsize\"=dword:000000f0\n"));
  EXPECT_EQ(ParseText(file.Text()).Text(), file.Text());
}

TEST(SettingsFileFormat, AValueDefinedInTwoSectionsOfOneKeyIsSetOnceAndKeptOnce) {
  SettingsFile file = ParseText("REGEDIT4\n\n" + kKeyLine + "\n\"A\"=dword:1\n\"B\"=dword:1\n\n" + kKeyLine +
                                "\n\"a\"=dword:2\n");
  EXPECT_EQ(file.Find(kKey, "A")->data, testing::Bytes({2, 0, 0, 0}));
  // "A" and "a" are one value, so three lines make two values.
  EXPECT_EQ(file.Values(kKey).size(), 2u);
  // The last definition is the one that counts when reading, so it is the one rewritten, in its
  // own spelling "a". The earlier "A" line is removed, and "B" stays in the first section as
  // dword:1.
  file.Set(kKey, {"A", kRegDword, testing::Bytes({3, 0, 0, 0})});
  EXPECT_EQ(file.Text(),
            "REGEDIT4\n\n" + kKeyLine + "\n\"B\"=dword:1\n\n" + kKeyLine + "\n\"a\"=dword:00000003\n");
  EXPECT_THAT(file.Keys(), ElementsAre(kKey));
}

TEST(SettingsFileFormat, TheRootKeyHasALineOfItsOwn) {
  SettingsFile file = ParseText("REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"Top\"=dword:1\n");
  EXPECT_EQ(file.Find("", "Top")->data, testing::Bytes({1, 0, 0, 0}));
  SettingsFile made;
  // The empty path stands for the root, whose line has no backslash after HKEY_CURRENT_USER.
  made.Set("", {"Top", kRegDword, testing::Bytes({1, 0, 0, 0})});
  EXPECT_EQ(made.Text(), "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\"Top\"=dword:00000001\n");
}

TEST(SettingsFileFormat, ValidNamesAndKeyPaths) {
  EXPECT_TRUE(SettingsFile::ValidKeyPath(""));
  EXPECT_TRUE(SettingsFile::ValidKeyPath(kKey));
  // A doubled, trailing or leading backslash would each leave an empty part in the path. Only the
  // path that is empty as a whole is allowed, as the root.
  EXPECT_FALSE(SettingsFile::ValidKeyPath("Software\\\\Avi"));
  EXPECT_FALSE(SettingsFile::ValidKeyPath("Software\\"));
  EXPECT_FALSE(SettingsFile::ValidKeyPath("\\Software"));
  EXPECT_FALSE(SettingsFile::ValidKeyPath("Soft\nware"));
  EXPECT_TRUE(SettingsFile::ValidName("Vsize"));
  EXPECT_TRUE(SettingsFile::ValidName("with \"quote\" and \\"));
  // The length is passed because the string would otherwise end at the zero and only "a" would be
  // tested.
  EXPECT_FALSE(SettingsFile::ValidName(std::string("a\0b", 3)));
  EXPECT_FALSE(SettingsFile::ValidName("a\nb"));
}

// --- Damaged files -----------------------------------------------------------------------------------

class Damaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(Damaged, IsReportedWithTheFileAndTheLine) {
  const DamagedCase& c = GetParam();
  try {
    ParseText(c.text);
    // Reached only when the text was accepted. An exception of another type is not caught below
    // and fails the test as well.
    FAIL() << "parsed";
  } catch (const RegistryError& e) {
    const std::string prefix =
        "The settings file " + kFileName + " is damaged at line " + std::to_string(c.line) + ": ";
    EXPECT_THAT(e.what(), StartsWith(prefix));
    // More than ten characters must follow the prefix, so a message without a reason fails for
    // every case in the table. The wording is checked only for the examples in
    // MessagesSayWhatIsWrong.
    EXPECT_GT(std::string(e.what()).size(), prefix.size() + 10) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Damaged, ::testing::ValuesIn(testing::DamagedCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileDamage, MessagesSayWhatIsWrong) {
  const auto messageOf = [](const std::string& text) {
    try {
      ParseText(text);
    } catch (const RegistryError& e) {
      return std::string(e.what());
    }
    // None of the expected parts occurs in this word, so text that is wrongly accepted fails its
    // check and the output says why.
    return std::string("parsed");
  };
  EXPECT_THAT(messageOf("REGEDIT5\n"), HasSubstr("first line must be REGEDIT4"));
  // Nine digits, one more than four bytes can hold, even though the extra one is a leading zero.
  EXPECT_THAT(messageOf(FileWith("\"V\"=dword:000000001\n")), HasSubstr("1 to 8 hex digits"));
  EXPECT_THAT(messageOf(FileWith("\"V\"=\"a\n")), HasSubstr("no closing quote"));
  EXPECT_THAT(messageOf(FileWith("\"V\"=\"C:\\x\"\n")), HasSubstr("backslash"));
  EXPECT_THAT(messageOf("REGEDIT4\n[HKEY_USERS\\x]\n"), HasSubstr("HKEY_CURRENT_USER"));
  // A comma at the end is an error only when no backslash follows it; with one, the list goes on
  // in the next line.
  EXPECT_THAT(messageOf(FileWith("\"V\"=hex:00,\n")), HasSubstr("ends in a comma"));
}

// --- Sections kept as their text ------------------------------------------------------------------
// A section nothing changed is written as it was read (line ends made LF), whichever section
// beside it changed, and reads the same values as one the program has taken apart.

const std::string kThreeKeys =
    "REGEDIT4\r\n\r\n; kept\r\n[HKEY_CURRENT_USER\\A]\r\n\"One\"=dword:1\r\n\"Hex\"=hex:01,\\\r\n  "
    "02\r\n\r\n" +
    kKeyLine + "\r\n\"Vsize\"=dword:000000f0\r\n\r\n[HKEY_CURRENT_USER\\B]\r\n;note\r\n\"Two\"=\"2\"";

std::string WithLf(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  // The line end is added without a look at the text, which suits kThreeKeys because its last line
  // has none.
  return out + "\n";
}

TEST(SettingsFileSections, AnUntouchedFileIsWrittenAsReadWithLfEnds) {
  EXPECT_EQ(ParseText(kThreeKeys).Text(), WithLf(kThreeKeys));
}

TEST(SettingsFileSections, AChangeOfOneKeyLeavesTheOthersLineForLine) {
  SettingsFile file = ParseText(kThreeKeys);
  file.Set(kKey, {"Vsize", kRegDword, {1, 0, 0, 0}});
  std::string want = WithLf(kThreeKeys);
  // The old line is 22 characters long: 7 for the quoted name, 1 for the equals sign, 6 for dword:
  // and 8 digits. The count must follow if the searched text changes.
  want.replace(want.find("\"Vsize\"=dword:000000f0"), 22, "\"Vsize\"=dword:00000001");
  EXPECT_EQ(file.Text(), want);
}

TEST(SettingsFileSections, ValuesReadTheSameFromTheTextAndAfterAChange) {
  SettingsFile file = ParseText(kThreeKeys);
  const std::vector<Value> before = file.Values("A");
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[1].data, (std::vector<std::uint8_t>{1, 2}));
  // The write makes the program take this section apart, where the values before came from its
  // text. A new value goes last, so dropping it below must leave the old ones in their old order.
  file.Set("A", {"New", kRegDword, {9, 0, 0, 0}});
  std::vector<Value> after = file.Values("A");
  ASSERT_EQ(after.size(), 3u);
  after.pop_back();
  EXPECT_EQ(after, before);
  EXPECT_EQ(file.Values("B"), ParseText(kThreeKeys).Values("B"));
}

TEST(SettingsFileSections, ACopyChangesApartFromItsOriginal) {
  SettingsFile original = ParseText(kThreeKeys);
  // Changing the original first means the section is already taken apart when the copy is made.
  // The copy must then have its own values, not share them.
  original.Set("B", {"Two", kRegSz, {'x', 0}});
  SettingsFile copy = original;
  copy.Set("B", {"Two", kRegSz, {'y', 0}});
  copy.AddKey("C");
  EXPECT_EQ(original.Find("B", "Two")->data, (std::vector<std::uint8_t>{'x', 0}));
  EXPECT_EQ(copy.Find("B", "Two")->data, (std::vector<std::uint8_t>{'y', 0}));
  EXPECT_FALSE(original.HasKey("C"));
  SettingsFile assigned;
  // Assignment to an existing object is checked apart from the copy construction above.
  assigned = copy;
  EXPECT_EQ(assigned.Text(), copy.Text());
}

TEST(SettingsFileSections, ACanonicalTextOfUntouchedSectionsIsAsIfEachValueWereSet) {
  const SettingsFile file = ParseText(kThreeKeys);
  SettingsFile set = ParseText(kThreeKeys);
  // Setting a key's own values again changes no data but has each line written anew, which gives
  // the text to compare with.
  for (const std::string& key : set.Keys()) set.SetAll(key, set.Values(key));
  EXPECT_EQ(file.CanonicalText(), set.Text());
  // The comparison above would also hold if both sides had kept dword:1, so this pins down the
  // written form with its eight digits.
  EXPECT_THAT(file.CanonicalText(), HasSubstr("\"One\"=dword:00000001\n"));
}

}  // namespace
}  // namespace brisolet::registry
