/*
 * Pairs settings-file texts with what each must parse to, so tests can run over tables. TypeCases
 * gives a value line with its type and exact bytes, which serves both directions: parse the line
 * and compare bytes, or write the bytes and compare the line. DamagedCases gives a whole text and
 * the line its fault counts on. Value lines sit under one fixed three-line head, which those line
 * numbers depend on.
 */
#pragma once
// What the registry tests share: a fresh folder per test, whole-file reads and writes, and the two
// tables of settings-file texts (one value of every type; damaged files) that both the parser tests
// and the file back-end tests run.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"
#include "tests/support/TempDir.h"

namespace brisolet::registry::testing {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

// The names in a folder, sorted, to see that no temporary file was left behind.
inline std::vector<std::string> Names(const std::filesystem::path& folder) {
  // Directory iteration has no fixed order, so the names are sorted before a test compares them
  // with a list.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Takes ints so a list can mix characters and numbers, as in {'a', 0, 0xff}, without narrowing
// errors; the cast keeps the low eight bits of each.
inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> bytes) {
  std::vector<std::uint8_t> out;
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// The zero is appended by default: "fish" gives five bytes, or four with zero set to false, and an
// empty text still gives one byte.
inline std::vector<std::uint8_t> TextBytes(std::string_view text, bool zero = true) {
  std::vector<std::uint8_t> out(text.begin(), text.end());
  if (zero) out.push_back(0);
  return out;
}

// Both constants name the same key, here with root and brackets as the file spells it, below
// relative to the root as OpenKey takes it. Change them together, or tests open a key their file
// does not hold.
inline const std::string kKeyLine = "[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]";
inline const std::string kKey = "Software\\Quorvel\\Avi";

// A file holding one value line under the program's key.
inline std::string FileWith(const std::string& valueLines) {
  return "REGEDIT4\n\n" + kKeyLine + "\n" + valueLines;
}

// One value of each kind, written in its canonical line: it must read as exactly these bytes and
// be written back as exactly this line.
struct TypeCase {
  const char* name;
  std::string line;
  ValueType type;
  std::vector<std::uint8_t> data;
};

inline void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

inline std::vector<TypeCase> TypeCases() {
  std::vector<std::uint8_t> longData;
  // The cast wraps past 255, so the byte at index 37 is 259 - 256 = 3.
  for (int i = 0; i < 100; ++i) longData.push_back(static_cast<std::uint8_t>(i * 7));
  std::string longLine = "\"V\"=hex:";
  for (std::size_t i = 0; i < longData.size(); ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x", longData[i]);
    longLine += buf;
    if (i + 1 < longData.size()) longLine += ',';
    // The first line holds 8 characters of name and kind, 23 bytes of 3 characters each and the
    // backslash, 78 in all; one byte more would pass 80. Later lines hold two spaces and 25 bytes,
    // again 78 with the backslash, hence the steps of 25 from index 22.
    if (i == 22 || i == 47 || i == 72 || i == 97) longLine += "\\\n  ";  // wrapped at 80 columns
  }
  // The short forms are kept for data they can express exactly. A quoted text implies one ending
  // zero, so data without it, with two, or with a tab or newline is spelled as hex(1). A dword:
  // needs four bytes, lowest first in the data, so f0 00 00 00 is 000000f0 and three bytes become
  // hex(4).
  return {
      {"Text", "\"V\"=\"fish.avi\"", kRegSz, TextBytes("fish.avi")},
      {"TextEmpty", "\"V\"=\"\"", kRegSz, TextBytes("")},
      {"TextEscapes", "\"V\"=\"C:\\\\a \\\"b\\\"\"", kRegSz, TextBytes("C:\\a \"b\"")},
      {"TextHighBytes", "\"V\"=\"caf\xe9\"", kRegSz, TextBytes("caf\xe9")},
      {"TextNoZero", "\"V\"=hex(1):66,69,73,68", kRegSz, TextBytes("fish", false)},
      {"TextNoData", "\"V\"=hex(1):", kRegSz, {}},
      {"TextOnlyZero", "\"V\"=\"\"", kRegSz, Bytes({0})},
      {"TextTwoZeros", "\"V\"=hex(1):61,00,00", kRegSz, Bytes({'a', 0, 0})},
      {"TextEmbeddedZero", "\"V\"=hex(1):61,00,62,00", kRegSz, Bytes({'a', 0, 'b', 0})},
      {"TextNewline", "\"V\"=hex(1):61,0a,62,00", kRegSz, Bytes({'a', '\n', 'b', 0})},
      {"TextTab", "\"V\"=hex(1):61,09,62,00", kRegSz, Bytes({'a', '\t', 'b', 0})},
      {"TextCarriageReturnAtEnd", "\"V\"=hex(1):61,0d,00", kRegSz, Bytes({'a', '\r', 0})},
      {"None", "\"V\"=hex(0):01,02", kRegNone, Bytes({1, 2})},
      {"NoneEmpty", "\"V\"=hex(0):", kRegNone, {}},
      {"ExpandText", "\"V\"=hex(2):25,48,4f,4d,45,25,00", kRegExpandSz, TextBytes("%HOME%")},
      {"Binary", "\"V\"=hex:de,ad,be,ef", kRegBinary, Bytes({0xde, 0xad, 0xbe, 0xef})},
      {"BinaryEmpty", "\"V\"=hex:", kRegBinary, {}},
      {"BinaryLong", longLine, kRegBinary, longData},
      {"Dword", "\"V\"=dword:000000f0", kRegDword, Bytes({0xf0, 0, 0, 0})},
      {"DwordNegative", "\"V\"=dword:ffffff7f", kRegDword, Bytes({0x7f, 0xff, 0xff, 0xff})},
      {"DwordShort", "\"V\"=hex(4):01,02,03", kRegDword, Bytes({1, 2, 3})},
      {"DwordLong", "\"V\"=hex(4):01,02,03,04,05", kRegDword, Bytes({1, 2, 3, 4, 5})},
      {"MultiText", "\"V\"=hex(7):61,00,62,00,00", kRegMultiSz, Bytes({'a', 0, 'b', 0, 0})},
      {"Qword", "\"V\"=hex(b):01,02,03,04,05,06,07,08", kRegQword, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
      {"UnknownType", "\"V\"=hex(42):ff", 0x42, Bytes({0xff})},
      {"LargestType", "\"V\"=hex(ffffffff):00", 0xffffffffu, Bytes({0})},
  };
}

// Texts that do not parse, with the line the fault is on.
struct DamagedCase {
  const char* name;
  std::string text;
  int line;
};

inline void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

inline std::vector<DamagedCase> DamagedCases() {
  const std::string head = "REGEDIT4\n\n" + kKeyLine + "\n";  // a value line after it is line 4
  return {
      {"EmptyFile", "", 1},
      {"FirstLineNotRegedit4", "REGEDIT5\n", 1},
      {"FirstLineOfVersion5", "Windows Registry Editor Version 5.00\n\n" + kKeyLine + "\n", 1},
      {"FirstLineWithByteOrderMark", "\xef\xbb\xbfREGEDIT4\n", 1},
      {"FirstLineIndented", " REGEDIT4\n", 1},
      {"KeyLineUnclosed", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\n", 3},
      {"KeyLineOtherRoot", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n", 3},
      {"KeyLineRootPrefixOnly", "REGEDIT4\n\n[HKEY_CURRENT_USERS\\Software]\n", 3},
      {"KeyLineEmptyPart", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\\\Avi]\n", 3},
      {"KeyLineTrailingBackslash", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\]\n", 3},
      {"KeyLineDeletion", "REGEDIT4\n\n[-HKEY_CURRENT_USER\\Software]\n", 3},
      {"KeyLineTextAfter", "REGEDIT4\n\n" + kKeyLine + " x\n", 3},
      {"ValueBeforeFirstKey", "REGEDIT4\n\"Vsize\"=dword:000000f0\n", 2},
      {"ValueNameUnquoted", head + "Vsize=dword:000000f0\n", 4},
      {"ValueNameUnclosed", head + "\"Vsize=dword:000000f0\n", 4},
      {"ValueWithoutEquals", head + "\"Vsize\" dword:000000f0\n", 4},
      {"ValueDeletion", head + "\"Vsize\"=-\n", 4},
      {"ValueUnknownKind", head + "\"Vsize\"=qword:01\n", 4},
      {"ValueNothingAfterEquals", head + "\"Vsize\"=\n", 4},
      {"TextUnterminatedQuote", head + "\"FileName\"=\"fish.avi\n", 4},
      {"TextBadEscape", head + "\"FileName\"=\"C:\\Windows\"\n", 4},
      {"TextBackslashAtEnd", head + "\"FileName\"=\"C:\\\n", 4},
      {"TextAfterClosingQuote", head + "\"FileName\"=\"a\" b\n", 4},
      {"TextControlCharacter",
       head + "\"FileName\"=\"a\x01"
              "b\"\n",
       4},
      {"TextCarriageReturnInside", head + "\"FileName\"=\"a\rb\"\n", 4},
      {"NameControlCharacter", head + "\"Fi\x1bName\"=\"a\"\n", 4},
      {"DwordNineDigits", head + "\"Vsize\"=dword:000000001\n", 4},
      {"DwordNoDigits", head + "\"Vsize\"=dword:\n", 4},
      {"DwordNotHex", head + "\"Vsize\"=dword:0000000g\n", 4},
      {"DwordSigned", head + "\"Vsize\"=dword:-1\n", 4},
      {"DwordContinued", head + "\"Vsize\"=dword:00\\\n  0000f0\n", 4},
      {"HexBadDigit", head + "\"Odd\"=hex:0g\n", 4},
      {"HexThreeDigits", head + "\"Odd\"=hex:001\n", 4},
      {"HexTrailingComma", head + "\"Odd\"=hex:00,\n", 4},
      {"HexMissingComma", head + "\"Odd\"=hex:00 01\n", 4},
      {"HexDoubleComma", head + "\"Odd\"=hex:00,,01\n", 4},
      {"HexTypeNotHex", head + "\"Odd\"=hex(z):00\n", 4},
      {"HexTypeNineDigits", head + "\"Odd\"=hex(100000000):00\n", 4},
      {"HexTypeEmpty", head + "\"Odd\"=hex():00\n", 4},
      {"HexTypeUnclosed", head + "\"Odd\"=hex(2:00\n", 4},
      {"HexTypeWithoutColon", head + "\"Odd\"=hex(2)00\n", 4},
      {"HexContinuedPastEnd", head + "\"Odd\"=hex:00,\\\n", 4},
      {"HexBadByteOnContinuation", head + "\"Odd\"=hex:00,\\\n  01,\\\n  0z\n", 6},
      {"HexContinuedIntoBlankLine", head + "\"Odd\"=hex:00,\\\n\n", 5},
      {"FaultAfterCrLfLines", "REGEDIT4\r\n\r\n" + kKeyLine + "\r\n\"A\"=dword:1\r\n\"B\"=dword:x\r\n", 5},
      {"FaultAfterComments", "REGEDIT4\n; one\n\n; two\n" + kKeyLine + "\n\"A\"=\"\n", 6},
  };
}

}  // namespace brisolet::registry::testing
