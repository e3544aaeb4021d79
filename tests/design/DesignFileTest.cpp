// The design file: its 18 lines, the header test, the reading order with its partial update, the
// integer and boolean conversions, and the line files on disk.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "design/DesignFile.h"
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/UnusualDesign.h"

namespace brisolet::design {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;

// A design in which every field differs from the designer defaults.
SaverSettings Unusual() { return test_support::UnusualDesign(); }

// The index in this list is the line number used throughout the tests: 0 is the header, 1 and 15
// are the two file names, 12 to 14 the booleans, and the rest are integers. The list is written
// out by hand, so a changed default or a moved line shows up against it.
const Lines kDefaultLines = {"Quorvel Brisolet ScreenSaver File",
                             "",
                             "240",
                             "320",
                             "3",
                             "0",
                             "100",
                             "1",
                             "1",
                             "1",
                             "50",
                             "50",
                             "false",
                             "false",
                             "true",
                             "",
                             "0",
                             "0"};

// --- writing ------------------------------------------------------------------------------------

TEST(DesignFileBuild, DefaultsAreTheEighteenLines) {
  EXPECT_EQ(BuildDesignLines(SaverSettings{}), kDefaultLines);
}

// Compares raw bytes instead of going through LoadLinesFromFile, which would also accept other
// line breaks. The 103 bytes are 67 characters of text plus 18 breaks of two bytes, so the last
// line is closed by a break as well.
TEST(DesignFileBuild, DefaultsFileIsTheHundredAndThreeBytes) {
  TempDir dir;
  const std::string file = dir.File("defaults.bri");
  SaveLinesToFile(BuildDesignLines(SaverSettings{}), file);
  const std::string expected =
      "Quorvel Brisolet ScreenSaver File\r\n\r\n240\r\n320\r\n3\r\n0\r\n100\r\n1\r\n1\r\n1\r\n"
      "50\r\n50\r\nfalse\r\nfalse\r\ntrue\r\n\r\n0\r\n0\r\n";
  // Checks the literal above, not the program: a slip made while editing it is reported as such.
  EXPECT_EQ(expected.size(), 103u);
  EXPECT_EQ(ReadBytes(file), expected);
}

TEST(DesignFileBuild, LinesFollowTheFileOrderNotTheStoreOrder) {
  const Lines lines = BuildDesignLines(Unusual());
  // Spelled out by hand because the round trip tests cannot see two fields swapped in both
  // BuildDesignLines and ReadDesignLines. Since each field here differs from its default, a line
  // built from the wrong source is likely to stand out.
  const Lines expected = {"Quorvel Brisolet ScreenSaver File",
                          "/home/ann/My Videos/fish tank.avi",
                          "480",
                          "640",
                          "5",
                          "3",
                          "250",
                          "7",
                          "9",
                          "4",
                          "120",
                          "80",
                          "true",
                          "true",
                          "false",
                          "/home/ann/Pictures/sun set.bmp",
                          "300",
                          "200"};
  EXPECT_EQ(lines, expected);
}

// --- round trip ---------------------------------------------------------------------------------

struct RoundTripCase {
  // Becomes part of the GoogleTest test name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  std::string name;
  SaverSettings settings;
};

// Each record aims at a different way of losing a value on the way through text: defaults, a
// change in every field, integers at both ends of the 32-bit range, names that resemble other
// lines, and names with bytes outside ASCII.
std::vector<RoundTripCase> RoundTripCases() {
  std::vector<RoundTripCase> cases;
  cases.push_back({"Defaults", SaverSettings{}});
  cases.push_back({"EveryFieldChanged", Unusual()});
  SaverSettings extremes;
  extremes.Vsize = INT32_MIN;
  extremes.Hsize = INT32_MAX;
  extremes.Pos = -1;
  extremes.Effect = INT32_MAX;
  extremes.EffectSpeed = INT32_MIN;
  extremes.HstepF = -10;
  extremes.VstepF = -2147483647;
  extremes.CircleCenterNo = 0;
  extremes.DiaMeter = -81;
  extremes.DiaMeter1 = 1000000;
  extremes.ImageWidth = INT32_MIN;
  extremes.ImageHeight = INT32_MAX;
  cases.push_back({"Int32ExtremesAndNegatives", extremes});
  SaverSettings texts = Unusual();
  texts.FileName = "  leading and trailing spaces  ";
  // Holds a hex prefix, digits and the word true, which would be converted if a text line were
  // ever handled as an integer or boolean. The spaces around the other name show that text lines
  // are not trimmed.
  texts.ImageFile = "C:\\Bilder\\$F0 x10 true.bmp";
  cases.push_back({"TextsThatLookLikeOtherLines", texts});
  SaverSettings utf8;
  utf8.FileName = "/home/jörg/Vidéos/ölçü.avi";
  // These two bytes are not valid UTF-8. A file name has to pass through as plain bytes, so any
  // decoding and encoding again on the way would change it and fail the comparison.
  utf8.ImageFile = "/tmp/\xff\x80 raw bytes.bmp";
  cases.push_back({"NonAsciiBytes", utf8});
  return cases;
}

class DesignFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(DesignFileRoundTrip, LinesReadBackEveryValue) {
  const Lines lines = BuildDesignLines(GetParam().settings);
  // Fatal on purpose: with a wrong number of lines the comparisons below would only add confusing
  // failures.
  ASSERT_EQ(lines.size(), kDesignLineCount);
  EXPECT_TRUE(DesignHeaderMatches(lines));
  // Start from a record that differs everywhere, so that an unassigned field shows.
  SaverSettings read = GetParam().settings == Unusual() ? SaverSettings{} : Unusual();
  ReadDesignLines(lines, read);
  EXPECT_EQ(read, GetParam().settings);
}

TEST_P(DesignFileRoundTrip, FileReadsBackEveryValue) {
  TempDir dir;
  const std::string file = dir.File("design.bri");
  SaveLinesToFile(BuildDesignLines(GetParam().settings), file);
  const Lines lines = LoadLinesFromFile(file);
  // Compares the lines before converting them, so a failure tells whether the disk format or the
  // conversion to fields lost the value.
  EXPECT_EQ(lines, BuildDesignLines(GetParam().settings));
  // The record to read into must not already hold the answer. For the EveryFieldChanged case the
  // usual starting record equals the target, so the defaults are used instead, which differ from
  // it in every field.
  SaverSettings read = GetParam().settings == Unusual() ? SaverSettings{} : Unusual();
  ReadDesignLines(lines, read);
  EXPECT_EQ(read, GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(Designs, DesignFileRoundTrip, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& info) { return info.param.name; });

// --- header -------------------------------------------------------------------------------------

struct HeaderCase {
  std::string name;
  Lines lines;
  bool matches;
};

class DesignFileHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(DesignFileHeader, Matches) { EXPECT_EQ(DesignHeaderMatches(GetParam().lines), GetParam().matches); }

// The match is exact, byte for byte, and looks at the first line alone: the design lines after it
// do not matter, and a header on the second line does not count. The NUL case needs the explicit
// length 34, the 33 characters and the NUL; without it the string would end before the NUL and
// repeat the Exact case.
INSTANTIATE_TEST_SUITE_P(
    Headers, DesignFileHeader,
    ::testing::Values(
        HeaderCase{"Exact", {"Quorvel Brisolet ScreenSaver File"}, true},
        HeaderCase{"ExactWithDesignLines", kDefaultLines, true},
        HeaderCase{"LowerCase", {"quorvel brisolet screensaver file"}, false},
        HeaderCase{"OneLetterInOtherCase", {"Quorvel Brisolet Screensaver File"}, false},
        HeaderCase{"TrailingSpace", {"Quorvel Brisolet ScreenSaver File "}, false},
        HeaderCase{"LeadingSpace", {" Quorvel Brisolet ScreenSaver File"}, false},
        HeaderCase{"Shortened", {"Quorvel Brisolet ScreenSaver Fil"}, false},
        HeaderCase{"TrailingNulInLine", {std::string("Quorvel Brisolet ScreenSaver File\0", 34)}, false},
        HeaderCase{"EmptyFirstLine", {"", "Quorvel Brisolet ScreenSaver File"}, false},
        HeaderCase{"EmptyList", {}, false}),
    [](const auto& info) { return info.param.name; });

// An empty file gives no line at all, not one empty line, and the header test must cope with a
// list that has no first element. Being a plain TEST, it does not use the parameterized class of
// the same name and has no GetParam.
TEST(DesignFileHeader, EmptyFileGivesNoLinesAndNoMatch) {
  TempDir dir;
  const std::string file = dir.File("empty.bri");
  WriteBytes(file, "");
  const Lines lines = LoadLinesFromFile(file);
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(DesignHeaderMatches(lines));
}

// --- splitting a file into lines ----------------------------------------------------------------

struct SplitCase {
  std::string name;
  // A std::string and not a C string, because some cases hold NUL bytes in the middle.
  std::string bytes;
  Lines lines;
};

class DesignFileSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DesignFileSplit, Lines) { EXPECT_EQ(SplitDesignText(GetParam().bytes), GetParam().lines); }

// Runs the same table through the disk. None of these texts starts with the header, and such a
// file is read only one byte further than the header is long, so a new case has to stay within
// that length to come back whole.
TEST_P(DesignFileSplit, FromFile) {
  TempDir dir;
  const std::string file = dir.File("lines.bri");
  WriteBytes(file, GetParam().bytes);
  EXPECT_EQ(LoadLinesFromFile(file), GetParam().lines);
}

// CR LF counts as one break, and so does a CR or an LF alone; the pair LF CR is therefore two
// breaks with an empty line between. A break closes a line and does not open another: "a\r\nb\r\n"
// is two lines, and "\r\n" is one empty line. A NUL ends the text: of the 11 bytes in
// NulEndsTheText only "a" and "b" survive, and b is kept although no break closes it.
INSTANTIATE_TEST_SUITE_P(
    Breaks, DesignFileSplit,
    ::testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"NoBreak", "abc", {"abc"}},
                      SplitCase{"CrLf", "a\r\nb\r\n", {"a", "b"}}, SplitCase{"LfOnly", "a\nb\n", {"a", "b"}},
                      SplitCase{"CrOnly", "a\rb\r", {"a", "b"}},
                      SplitCase{"LastLineWithoutBreak", "a\r\nb", {"a", "b"}},
                      SplitCase{"LoneBreakIsOneEmptyLine", "\r\n", {""}},
                      SplitCase{"TwoBreaksGiveAnEmptyLine", "a\r\n\r\nb\r\n", {"a", "", "b"}},
                      SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {"a", "", "b"}},
                      SplitCase{"CrThenCrLf", "a\r\r\nb", {"a", "", "b"}},
                      SplitCase{"MixedBreaks", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
                      SplitCase{"NulEndsTheText", std::string("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}},
                      SplitCase{"NulFirst", std::string("\0abc", 4), {}},
                      SplitCase{"SpacesKept", "  a \r\n\t\r\n", {"  a ", "\t"}}),
    [](const auto& info) { return info.param.name; });

// Writes the same design with each of the three kinds of break and expects identical lines and
// identical settings. Both records start from the defaults, so a field that was not read would
// differ from Unusual().
TEST(DesignFileSplit, LfAndCrFilesReadAsTheCrLfFile) {
  std::string crlf;
  for (const std::string& line : BuildDesignLines(Unusual())) crlf += line + "\r\n";
  for (const std::string breakText : {"\n", "\r"}) {
    SCOPED_TRACE(breakText == "\n" ? "LF" : "CR");
    std::string other;
    for (const std::string& line : BuildDesignLines(Unusual())) other += line + breakText;
    TempDir dir;
    WriteBytes(dir.File("crlf.bri"), crlf);
    WriteBytes(dir.File("other.bri"), other);
    const Lines a = LoadLinesFromFile(dir.File("crlf.bri"));
    const Lines b = LoadLinesFromFile(dir.File("other.bri"));
    EXPECT_EQ(a, b);
    SaverSettings fromA;
    SaverSettings fromB;
    ReadDesignLines(a, fromA);
    ReadDesignLines(b, fromB);
    EXPECT_EQ(fromA, Unusual());
    EXPECT_EQ(fromB, Unusual());
  }
}

// --- integer conversion -------------------------------------------------------------------------

struct IntegerCase {
  std::string name;
  std::string text;
  std::int32_t value;
};

class DesignIntegerValid : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(DesignIntegerValid, Converts) { EXPECT_EQ(DesignTextToInteger(GetParam().text), GetParam().value); }

// Spaces may lead, then comes either a decimal number with an optional sign or a hex number after
// $, x, X, 0x or 0X. Hex digits are taken as a 32-bit pattern, so $FFFFFFFF is -1 and $80000000 is
// INT32_MIN, while 0x7FFFFFFF stays positive. Decimal numbers may carry many leading zeros.
INSTANTIATE_TEST_SUITE_P(
    Texts, DesignIntegerValid,
    ::testing::Values(IntegerCase{"Plain", "240", 240}, IntegerCase{"LeadingSpace", " 240", 240},
                      IntegerCase{"ManyLeadingSpaces", "     7", 7}, IntegerCase{"Zero", "0", 0},
                      IntegerCase{"MinusZero", "-0", 0}, IntegerCase{"Negative", "-81", -81},
                      IntegerCase{"SpaceThenNegative", "  -5", -5}, IntegerCase{"Plus", "+7", 7},
                      IntegerCase{"LeadingZeros", "007", 7},
                      IntegerCase{"ManyLeadingZeros", "000000000000000000001", 1},
                      IntegerCase{"Int32Max", "2147483647", INT32_MAX},
                      IntegerCase{"Int32Min", "-2147483648", INT32_MIN}, IntegerCase{"DollarHex", "$F0", 240},
                      IntegerCase{"DollarHexLowerCase", "$f0", 240}, IntegerCase{"SmallX", "x1F", 31},
                      IntegerCase{"CapitalX", "X1f", 31}, IntegerCase{"ZeroSmallX", "0x10", 16},
                      IntegerCase{"ZeroCapitalX", "0X10", 16}, IntegerCase{"SpaceThenHex", " $10", 16},
                      IntegerCase{"EightHexDigitsAllOnes", "$FFFFFFFF", -1},
                      IntegerCase{"HexSignBit", "$80000000", INT32_MIN},
                      IntegerCase{"HexInt32Max", "0x7FFFFFFF", INT32_MAX},
                      IntegerCase{"EightHexDigitsLeadingZeros", "$00000001", 1}),
    [](const auto& info) { return info.param.name; });

struct BadIntegerCase {
  std::string name;
  std::string text;
};

class DesignIntegerInvalid : public ::testing::TestWithParam<BadIntegerCase> {};

// FAIL returns from the test and throws nothing, so the handler below cannot swallow it. The
// message has to quote the text unchanged, with its spaces, tabs or a trailing CR.
TEST_P(DesignIntegerInvalid, FailsQuotingTheText) {
  try {
    DesignTextToInteger(GetParam().text);
    FAIL() << "no error for '" << GetParam().text << "'";
  } catch (const DesignFileError& e) {
    EXPECT_EQ(std::string(e.what()), "'" + GetParam().text + "' is not a valid integer value");
  }
}

// Shows where the accepted form ends. Spaces are allowed in front but not behind or inside, and a
// tab is no space. A sign cannot stand before a hex prefix. Hex is limited by its count of digits
// and not by its value: $0FFFFFFFF would fit into 32 bits but has nine digits and is refused.
// Decimal numbers fail one step beyond either end of the range, so nothing wraps around.
INSTANTIATE_TEST_SUITE_P(
    Texts, DesignIntegerInvalid,
    ::testing::Values(BadIntegerCase{"Empty", ""}, BadIntegerCase{"OnlySpaces", "   "},
                      BadIntegerCase{"TrailingSpace", "240 "}, BadIntegerCase{"InnerSpace", "2 40"},
                      BadIntegerCase{"Tab", "\t5"}, BadIntegerCase{"SignOnly", "-"},
                      BadIntegerCase{"PlusOnly", "+"}, BadIntegerCase{"SpaceAfterSign", "- 5"},
                      BadIntegerCase{"DoubleSign", "--5"}, BadIntegerCase{"SignBeforeDollar", "-$1"},
                      BadIntegerCase{"PlusBeforeDollar", "+$1"}, BadIntegerCase{"SignBeforeZeroX", "-0x1"},
                      BadIntegerCase{"DollarAlone", "$"}, BadIntegerCase{"XAlone", "x"},
                      BadIntegerCase{"ZeroXAlone", "0x"}, BadIntegerCase{"NineHexDigits", "$123456789"},
                      BadIntegerCase{"NineHexDigitsLeadingZero", "$0FFFFFFFF"},
                      BadIntegerCase{"HexNotADigit", "$G1"}, BadIntegerCase{"HexThenSpace", "$F0 "},
                      BadIntegerCase{"ZeroXX", "0xx1"}, BadIntegerCase{"DoublePrefix", "$0x1"},
                      BadIntegerCase{"Int32MaxPlusOne", "2147483648"},
                      BadIntegerCase{"Int32MinMinusOne", "-2147483649"},
                      BadIntegerCase{"Huge", "99999999999999999999999"}, BadIntegerCase{"Exponent", "1e3"},
                      BadIntegerCase{"Decimal", "1.0"}, BadIntegerCase{"Letters", "true"},
                      BadIntegerCase{"TrailingCr", "240\r"}),
    [](const auto& info) { return info.param.name; });

// --- booleans -----------------------------------------------------------------------------------

TEST(DesignFileBoolean, TrueOnlyForLowerCaseTrue) {
  // Unlike an integer line, a boolean line with an unexpected text raises no error here: whatever
  // differs from lower-case true, even by a space or a capital letter, reads as false, and so does
  // the empty text.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"true", true},   {"True", false},  {"TRUE", false},  {"1", false},  {"", false},
      {" true", false}, {"true ", false}, {"false", false}, {"yes", false}};
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE("'" + text + "'");
    // Line 14 is VideoImage; start from the opposite so that the assignment shows.
    Lines lines = BuildDesignLines(SaverSettings{});
    lines[14] = text;
    SaverSettings s;
    s.VideoImage = !value;
    ReadDesignLines(lines, s);
    EXPECT_EQ(s.VideoImage, value);
  }
}

// --- partial update -----------------------------------------------------------------------------

// Field i (1..17) of a record, as the line it is written to, so that a test can tell which fields
// a read has assigned.
std::string FieldLine(const SaverSettings& s, std::size_t line) { return BuildDesignLines(s)[line]; }

// Lines in the order they are read.
const std::vector<std::size_t> kReadingOrder = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 12, 13, 14};

// One line of a good design replaced by a text that is no integer.
struct BadLineCase {
  std::size_t line;
  std::string text;
};

class DesignFileBadLine : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(DesignFileBadLine, StopsThereWithEarlierFieldsAssigned) {
  const auto [badLine, badText] = GetParam();
  const SaverSettings before;
  const SaverSettings file = Unusual();
  Lines lines = BuildDesignLines(file);
  lines[badLine] = badText;

  SaverSettings s = before;
  try {
    ReadDesignLines(lines, s);
    FAIL() << "no error";
  } catch (const DesignFileError& e) {
    EXPECT_EQ(std::string(e.what()), "'" + badText + "' is not a valid integer value");
  }
  // Walks the lines in reading order, not in file order. The bad line itself already counts as
  // reached, because its field must stay unchanged too. The two records differ on every line, so
  // the comparison tells which of them a field came from.
  bool reached = false;
  for (const std::size_t line : kReadingOrder) {
    SCOPED_TRACE("line " + std::to_string(line));
    if (line == badLine) reached = true;
    const SaverSettings& expected = reached ? before : file;
    EXPECT_EQ(FieldLine(s, line), FieldLine(expected, line));
  }
}

// Covers the integer lines only: a boolean line accepts these texts as false, and the two text
// lines are not converted. Each line number may appear once, since the test name is made from it
// alone.
INSTANTIATE_TEST_SUITE_P(Lines, DesignFileBadLine,
                         ::testing::Values(BadLineCase{2, "240 "}, BadLineCase{3, "abc"}, BadLineCase{4, ""},
                                           BadLineCase{5, "-$1"}, BadLineCase{6, "0x"},
                                           BadLineCase{7, "$123456789"}, BadLineCase{8, "2147483648"},
                                           BadLineCase{9, "true"}, BadLineCase{10, "1 0"},
                                           BadLineCase{11, "+"}, BadLineCase{16, "300px"},
                                           BadLineCase{17, " "}),
                         [](const auto& info) { return "Line" + std::to_string(info.param.line); });

TEST(DesignFilePartial, SeventeenLinesFailAtLineSeventeen) {
  Lines lines = BuildDesignLines(Unusual());
  lines.pop_back();
  ASSERT_EQ(lines.size(), 17u);
  SaverSettings s;  // defaults: every field differs from Unusual()
  try {
    ReadDesignLines(lines, s);
    FAIL() << "no error";
  } catch (const DesignFileError& e) {
    EXPECT_STREQ(e.what(), "'' is not a valid integer value");
  }
  SaverSettings expected = Unusual();
  // Line 17 and the three booleans (lines 12 to 14) keep the defaults.
  expected.ImageHeight = SaverSettings{}.ImageHeight;
  expected.CircleCenterEnabled = SaverSettings{}.CircleCenterEnabled;
  expected.ElipseEnabled = SaverSettings{}.ElipseEnabled;
  expected.VideoImage = SaverSettings{}.VideoImage;
  EXPECT_EQ(s, expected);
}

TEST(DesignFilePartial, ShorterFilesFailAtTheirFirstMissingIntegerLine) {
  const SaverSettings file = Unusual();
  const SaverSettings before;
  for (std::size_t count = 0; count < kDesignLineCount; ++count) {
    SCOPED_TRACE(std::to_string(count) + " lines");
    Lines lines = BuildDesignLines(file);
    lines.resize(count);
    SaverSettings s = before;
    std::string error;
    try {
      ReadDesignLines(lines, s);
    } catch (const DesignFileError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, "'' is not a valid integer value");
    // Up to the first missing integer line, present lines are assigned and missing text lines read
    // as the empty text; from there on nothing is assigned.
    bool stopped = false;
    for (const std::size_t line : kReadingOrder) {
      SCOPED_TRACE("line " + std::to_string(line));
      const bool isText = line == 1 || line == 15;
      // Set before the expected value is chosen, so the first missing integer line itself is
      // expected to be unchanged. A missing text line does not stop the reading.
      if (line >= count && !isText) stopped = true;
      const std::string expected = stopped        ? FieldLine(before, line)
                                   : line < count ? FieldLine(file, line)
                                                  : std::string();
      EXPECT_EQ(FieldLine(s, line), expected);
    }
  }
}

TEST(DesignFilePartial, LinesAfterSeventeenAreIgnored) {
  Lines lines = BuildDesignLines(Unusual());
  lines.push_back("not a number");
  lines.push_back("Quorvel Brisolet ScreenSaver File");
  lines.push_back("");
  SaverSettings s;
  ReadDesignLines(lines, s);
  EXPECT_EQ(s, Unusual());
}

// ReadDesignLines does not test the header. A caller that wants to refuse other files has to ask
// DesignHeaderMatches first.
TEST(DesignFilePartial, LineZeroIsNotLookedAt) {
  Lines lines = BuildDesignLines(Unusual());
  lines[0] = "something else";
  SaverSettings s;
  ReadDesignLines(lines, s);
  EXPECT_EQ(s, Unusual());
}

// --- files on disk ------------------------------------------------------------------------------

template <typename F>
void ExpectDesignFileError(F&& call, const std::string& message) {
  // ADD_FAILURE records the failure and lets the calling test go on to its remaining checks. Only
  // DesignFileError is caught; an exception of another type leaves the helper and fails the test.
  try {
    call();
    ADD_FAILURE() << "no error, expected \"" << message << "\"";
  } catch (const DesignFileError& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

// Sorted because a directory iterator promises no order. Tests compare the whole list, so a
// temporary file left behind by a save fails them as well.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DesignFileDisk, MissingFileCannotBeOpened) {
  TempDir dir;
  const std::string file = dir.File("no such.bri");
  ExpectDesignFileError([&] { LoadLinesFromFile(file); }, "Cannot open file " + file);
}

// POSIX systems let a folder be opened for reading and only fail at the read, so it has to be
// refused explicitly to get the same message as a missing file.
TEST(DesignFileDisk, FolderCannotBeOpened) {
  TempDir dir;
  ExpectDesignFileError([&] { LoadLinesFromFile(dir.path().string()); },
                        "Cannot open file " + dir.path().string());
}

// Saving does not create missing folders, and the failed attempt leaves none behind.
TEST(DesignFileDisk, FileInMissingFolderCannotBeCreated) {
  TempDir dir;
  const std::string file = dir.File("missing/design.bri");
  ExpectDesignFileError([&] { SaveLinesToFile(kDefaultLines, file); }, "Cannot create file " + file);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

// The folder must survive as a folder, and the listing shows that the refused save left no
// temporary file next to it.
TEST(DesignFileDisk, FolderCannotBeWrittenOver) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "taken.bri");
  const std::string file = dir.File("taken.bri");
  ExpectDesignFileError([&] { SaveLinesToFile(kDefaultLines, file); }, "Cannot create file " + file);
  EXPECT_TRUE(std::filesystem::is_directory(file));
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"taken.bri"});
}

// No extension is added to a name that has none.
TEST(DesignFileDisk, NameIsUsedExactlyAsGiven) {
  TempDir dir;
  const std::string file = dir.File("my design");
  SaveLinesToFile(kDefaultLines, file);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"my design"});
  EXPECT_EQ(LoadLinesFromFile(file), kDefaultLines);
}

// A file name is UTF-8 to the program; on Windows it reaches the file system through the wide API,
// so a name outside the ANSI code page is kept.
TEST(DesignFileDisk, NameOutsideTheAnsiCodePageIsUsedAsGiven) {
  TempDir dir;
  const std::string base = "\xd0\x92\xd0\xb8\xd0\xb4\xd0\xb5\xd0\xbe \xe9\xad\x9a.bri";
  // u8string gives UTF-8 on every platform, whereas string() on Windows would convert to the ANSI
  // code page. The copy is needed because a u8string is not convertible to std::string.
  const std::u8string folder = dir.path().u8string();
  const std::string file = std::string(folder.begin(), folder.end()) + "/" + base;
  SaveLinesToFile(kDefaultLines, file);
  EXPECT_EQ(LoadLinesFromFile(file), kDefaultLines);
  // A path built from char8_t text is read as UTF-8. Built from the plain std::string, it would be
  // read in the ANSI code page on Windows and name a different file.
  const std::u8string name(reinterpret_cast<const char8_t*>(base.data()), base.size());
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / name));
  // Counts the entries without turning their names into narrow strings, as FolderEntries does,
  // because on Windows that conversion can fail for this name.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
      1);
}

TEST(DesignFileDisk, RelativeNameIsWrittenInTheWorkingFolder) {
  TempDir dir;
  // The working folder belongs to the whole process, so it is put back before the checks, which
  // then find the file by its full name.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  SaveLinesToFile(kDefaultLines, "here.bri");
  std::filesystem::current_path(previous);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"here.bri"});
  EXPECT_EQ(LoadLinesFromFile(dir.File("here.bri")), kDefaultLines);
}

TEST(DesignFileDisk, ExistingFileIsReplacedWholly) {
  TempDir dir;
  const std::string file = dir.File("old.bri");
  WriteBytes(file, std::string(5000, 'x'));
#ifndef _WIN32
  ::chmod(file.c_str(), 0640);
#endif
  // Six bytes take the place of 5000, so any remainder of the old content would show in the
  // comparison.
  SaveLinesToFile(Lines{"a", "b"}, file);
  EXPECT_EQ(ReadBytes(file), "a\r\nb\r\n");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"old.bri"});
#ifndef _WIN32  // Windows files have no permission bits
  // The mode 0640 is set beforehand because a newly created file would usually get a different
  // one, such as 0644 under the common umask 022. The mask 07777 cuts off the file type bits that
  // st_mode also holds.
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";
#endif
}

// A name holding a line break would be two lines of the file, and shift every value after it.
TEST(DesignFileDisk, ALineBreakOrNulInANameIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::size_t line;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {1, "/v/a\n1.avi", "The video file name holds a line break or a NUL byte"},
      {1, "/v/a\r.avi", "The video file name holds a line break or a NUL byte"},
      {15, std::string("/p/a\0.bmp", 9), "The image file name holds a line break or a NUL byte"},
      {15, "\r\n", "The image file name holds a line break or a NUL byte"},
      {2, "24\n0", "Line 2 holds a line break or a NUL byte"},
  };
  TempDir dir;
  const std::string file = dir.File("kept.bri");
  WriteBytes(file, "old");
  // Each text is tried on an existing file and on a new name. The checks after the loop then show
  // that the old content is still there and that no new file, not even an empty one, was made.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Lines lines = kDefaultLines;
    lines[c.line] = c.text;
    ExpectDesignFileError([&] { SaveLinesToFile(lines, file); }, c.message);
    ExpectDesignFileError([&] { SaveLinesToFile(lines, dir.File("new.bri")); }, c.message);
  }
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"kept.bri"});
}

// No lines means zero bytes, not a lone break, and the old content still has to go.
TEST(DesignFileDisk, EmptyListWritesAnEmptyFile) {
  TempDir dir;
  const std::string file = dir.File("empty.bri");
  WriteBytes(file, "old");
  SaveLinesToFile(Lines{}, file);
  EXPECT_EQ(ReadBytes(file), "");
}

#ifndef _WIN32  // links, devices, file size limits and permission bits are POSIX's
// A save that simply renamed a new file over the given name would replace the link with a regular
// file and leave the target old. The link has to be resolved first, so that its target is what
// changes.
TEST(DesignFileDisk, SymbolicLinkIsWrittenThrough) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  const std::string target = dir.File("real/design.bri");
  WriteBytes(target, "old");
  const std::string link = dir.File("link.bri");
  std::filesystem::create_symlink(target, link);
  SaveLinesToFile(kDefaultLines, link);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(LoadLinesFromFile(target), kDefaultLines);
  EXPECT_EQ(FolderEntries(dir.path() / "real"), std::vector<std::string>{"design.bri"});
}

// What is no regular file is no design file: a device, a named pipe (whose open to read or write
// would wait for the other end for ever), a link to either. Refused, never blocking, never changed.
struct NotAFileCase {
  const char* name;
  // Runs inside the test, not when the table is built, because the pipe and the link need the
  // test's own temporary folder.
  std::function<std::string(const TempDir&)> make;  // returns the name to use
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NotAFileCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.name; }

class DesignNotAFile : public ::testing::TestWithParam<NotAFileCase> {};

TEST_P(DesignNotAFile, IsRefusedByLoadAndSaveWithoutBlocking) {
  TempDir dir;
  const std::string file = GetParam().make(dir);
  // status follows links, so for the linked pipe this is the type of the pipe. The same type
  // afterwards shows that the save did not put a regular file in its place. An open that waits
  // would make this test hang, not fail.
  const auto typeBefore = std::filesystem::status(file).type();
  ExpectDesignFileError([&] { LoadLinesFromFile(file); }, "Cannot open file " + file);
  ExpectDesignFileError([&] { SaveLinesToFile(kDefaultLines, file); }, "Cannot create file " + file);
  EXPECT_EQ(std::filesystem::status(file).type(), typeBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DesignNotAFile,
    ::testing::Values(NotAFileCase{"NamedPipe",
                                   [](const TempDir& d) {
                                     const std::string p = d.File("pipe.bri");
                                     // EXPECT and not ASSERT, since a fatal assertion can only be
                                     // used in a function returning void.
                                     EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
                                     return p;
                                   }},
                      NotAFileCase{"LinkToANamedPipe",
                                   [](const TempDir& d) {
                                     const std::string p = d.File("pipe");
                                     EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
                                     std::filesystem::create_symlink(p, d.File("link.bri"));
                                     return d.File("link.bri");
                                   }},
                      NotAFileCase{"Zeros", [](const TempDir&) { return std::string("/dev/zero"); }},
                      NotAFileCase{"FullDevice", [](const TempDir&) { return std::string("/dev/full"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A design is a few hundred bytes: a file beyond 64 KB is no design, whatever its first line. It
// comes back without lines (so the header test refuses it), unread: a sparse file of gigabytes
// costs nothing.
TEST(DesignFileDisk, AFileLargerThanTheBoundHasNoLines) {
  // The file starts with a valid header, so only its size can be the reason for the refusal. It is
  // extended to 2 GiB, one byte more than a signed 32-bit size can hold, which also catches a
  // length kept in an int.
  TempDir dir;
  const std::string file = dir.File("huge.bri");
  WriteBytes(file, std::string(kDesignHeader) + "\r\n");
  std::filesystem::resize_file(file, std::uintmax_t{2} << 30);
  EXPECT_EQ(LoadLinesFromFile(file), Lines{});
  EXPECT_FALSE(DesignHeaderMatches(LoadLinesFromFile(file)));
}

TEST(DesignFileDisk, AFileOfExactlyTheBoundIsRead) {
  TempDir dir;
  const std::string file = dir.File("big.bri");
  std::string text;
  for (const std::string& line : kDefaultLines) text += line + "\r\n";
  // Fills the file up to the bound itself with one long line that has no break. It comes back as
  // an extra line after the 18 of the design, which shows that the bound is inclusive and that the
  // tail was read.
  text += std::string(kDesignFileLimit - text.size(), 'x');
  WriteBytes(file, text);
  const Lines lines = LoadLinesFromFile(file);
  ASSERT_EQ(lines.size(), kDefaultLines.size() + 1);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 18), kDefaultLines);
}

// The header is checked before anything else is read: a file of another kind gives only the start
// of its first line, which the header test refuses.
TEST(DesignFileDisk, AForeignFileIsReadNoFurtherThanItsHeader) {
  TempDir dir;
  const std::string file = dir.File("foreign.bri");
  // Long, but below the size bound, so it is the header check that stops the reading here.
  WriteBytes(file, std::string(60000, 'a') + "\r\nmore\r\n");
  const Lines lines = LoadLinesFromFile(file);
  ASSERT_EQ(lines.size(), 1u);
  // One byte more than the header is kept, and that byte matters: cut to the bare header length, a
  // first line that merely begins with the header would pass the header test. The next case shows
  // it, with the added space still there.
  EXPECT_EQ(lines[0], std::string(kDesignHeader.size() + 1, 'a'));
  EXPECT_FALSE(DesignHeaderMatches(lines));
  WriteBytes(file, std::string(kDesignHeader) + " \r\n1\r\n");
  EXPECT_EQ(LoadLinesFromFile(file), Lines{std::string(kDesignHeader) + " "});
  // A file that ends right after the header, without a break, still gives its line.
  WriteBytes(file, std::string(kDesignHeader));
  EXPECT_EQ(LoadLinesFromFile(file), Lines{std::string(kDesignHeader)});
}

// A file name in a design file longer than the system takes names no file: refused, quoted short.
TEST(DesignFileLines, AFileNameTooLongForTheSystemIsRefusedShortened) {
  const std::string longName = "/" + std::string(PATH_MAX, 'v') + ".avi";
  // The error text keeps the first 126 and the last 127 bytes with three dots between, 256 in all,
  // so the start of the path and its extension stay readable.
  const std::string shown = longName.substr(0, 126) + "..." + longName.substr(longName.size() - 127);
  for (const std::size_t line : {std::size_t{1}, std::size_t{15}}) {
    SCOPED_TRACE(line);
    Lines lines = kDefaultLines;
    lines[line] = longName;
    SaverSettings s;
    s.FileName = "kept.avi";
    s.ImageFile = "kept.bmp";
    ExpectDesignFileError([&] { ReadDesignLines(lines, s); }, "'" + shown + "' is not a valid file name");
    if (line == 1) {
      EXPECT_EQ(s.FileName, "kept.avi");
    }
    EXPECT_EQ(s.ImageFile, "kept.bmp");
  }
  Lines fits = kDefaultLines;
  // The longest name that is accepted: PATH_MAX - 1 bytes with the slash, which leaves room for
  // the terminating NUL that PATH_MAX includes.
  fits[1] = "/" + std::string(PATH_MAX - 2, 'v');
  SaverSettings s;
  ReadDesignLines(fits, s);
  EXPECT_EQ(s.FileName, fits[1]);
}

TEST(DesignFileDisk, ANameTooLongForTheSystemIsRefusedShortened) {
  // Four megabytes of name, to show that loading and saving both shorten it in the message rather
  // than repeat it in full.
  const std::string longName = "/tmp/" + std::string(4 * 1024 * 1024, 'n') + ".bri";
  const std::string shown = longName.substr(0, 126) + "..." + longName.substr(longName.size() - 127);
  ExpectDesignFileError([&] { LoadLinesFromFile(longName); }, "Cannot open file " + shown);
  ExpectDesignFileError([&] { SaveLinesToFile(kDefaultLines, longName); }, "Cannot create file " + shown);
}

// A write cut short (here by the file size limit, as a full disk would) leaves the old file whole
// and no partial file beside it.
TEST(DesignFileDisk, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  const std::string file = dir.File("kept.bri");
  const std::string old = "Quorvel Brisolet ScreenSaver File\r\nold\r\n";
  WriteBytes(file, old);

  rlimit previous{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Crossing the limit raises SIGXFSZ, which would end the test process. Ignored, it lets the
  // write fail with an error that the save can report.
  const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // The header line takes 35 bytes and the video name goes past 50, so the write fails after it
  // has begun. Only the soft limit is lowered, which allows an ordinary user to raise it again.
  small.rlim_cur = 50;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Lines lines = BuildDesignLines(Unusual());
  std::string error;
  // The error is kept and checked later, because the limit and the signal handler belong to the
  // whole process and have to be restored before anything else writes a file.
  try {
    SaveLinesToFile(lines, file);
  } catch (const DesignFileError& e) {
    error = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(error, "Cannot create file " + file);
  EXPECT_EQ(ReadBytes(file), old);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"kept.bri"});
}

TEST(DesignFileDisk, ReadOnlyFolderStillTakesAWritableFile) {
  // Permission bits do not hold root back, so the folder would not be locked at all.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder, so the case cannot arise";
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "locked");
  const std::string file = dir.File("locked/design.bri");
  WriteBytes(file, "old");
  ::chmod((dir.path() / "locked").c_str(), 0555);
  // Mode 0555 allows no new entry in the folder, so a temporary file beside the design cannot be
  // created, and the save has to succeed by writing into the existing file. The folder is made
  // writable again afterwards so that its content can be removed.
  SaveLinesToFile(kDefaultLines, file);
  ::chmod((dir.path() / "locked").c_str(), 0755);
  EXPECT_EQ(LoadLinesFromFile(file), kDefaultLines);
}
#endif

}  // namespace
}  // namespace brisolet::design
