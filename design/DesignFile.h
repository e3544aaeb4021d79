#pragma once
// The design file (".bri"): a whole design as 18 text lines, a fixed header and then one line per
// value, so that a user can keep several designs and bring one back. The designer's File page
// builds the lines, writes them to a file, and reads them back; the saver never reads these files.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/SaverSettings.h"

namespace brisolet::design {

// The first line of every design file, compared byte for byte: case, spaces and length all count.
inline constexpr std::string_view kDesignHeader = "Quorvel Brisolet ScreenSaver File";
// The header, then one line per value of kLineValues: the lines every design file has, the added
// values' lines after them.
inline constexpr std::size_t kDesignLineCount = kLineValues.size() + 1;
// A design is a few hundred bytes; a file larger than this is no design file, whatever its first
// line says, and is refused as a file of another kind is, without being read.
inline constexpr std::size_t kDesignFileLimit = 64 * 1024;

// Raised by the reading and writing below, carrying the message the user is shown (the error box
// adds the final "."). A value's line that does not read also carries where it is, so that a reader
// that knows the file's name can say "<file> line <n> (<value>): <problem>".
class DesignFileError : public std::runtime_error {
 public:
  explicit DesignFileError(const std::string& message) : std::runtime_error(message), problem_(message) {}
  DesignFileError(const std::string& message, std::size_t lineIndex, std::string_view valueName,
                  std::string problem)
      : std::runtime_error(message),
        lineIndex_(lineIndex),
        valueName_(valueName),
        problem_(std::move(problem)) {}

  // The index of the line that does not read (0 is the header), or npos for an error of the file
  // as a whole.
  std::size_t LineIndex() const { return lineIndex_; }
  // The name of the value the line holds (as in kLineValues and kAddedValues).
  const std::string& ValueName() const { return valueName_; }
  // What is wrong with the line, without its place: "'abc' is not a valid integer value".
  const std::string& Problem() const { return problem_; }

 private:
  std::size_t lineIndex_ = std::string::npos;
  std::string valueName_;
  std::string problem_;
};

// The lines of `settings`: the header, then each value on its line of kLineValues (line 1
// FileName to line 17 ImageHeight), then a line "<name>=<value>" for each added value
// (kAddedValues) that is not at its default, in the order of that table; so a design that uses
// none of them is the 18 lines alone. Integers in decimal, booleans "true" / "false".
std::vector<std::string> BuildDesignLines(const SaverSettings& settings);

// True exactly when there is a line 0 and it is the header.
bool DesignHeaderMatches(std::span<const std::string> lines);

// Assigns the values of lines 1 to 17 to `settings`, field by field, in the reading order: the
// lines in turn, the booleans (lines 12 to 14) left to the end. A line beyond the
// end of the list reads as the empty text. The first integer line that does not convert raises
// DesignFileError("'<line>' is not a valid integer value"), and a file name (line 1 or 15) longer
// than the system takes raises DesignFileError("'<name>' is not a valid file name"), the text
// shortened (files::NameForMessage); the fields before it keep their new values and the later ones
// are untouched. Line 0 is not looked at; the caller tests the header. Each of these errors carries
// the line's index and value name (DesignFileError::LineIndex), its message stays as it is.
//
// Then the added values: each is set to its default, and the lines after the eighteenth are read
// in turn. A line "<name>=<value>" whose name is that of an added value (in any letter case)
// assigns it; the last such line wins. Any other line is ignored (a value of a later version of the
// program, or no value at all). A value that does not convert, or an integer out of its range,
// raises DesignFileError("Line <n> (<name>): <problem>"), the line counted from 1 as an editor
// counts it: "'abc' is not a valid integer value", "9 is out of range (0 to 3)", "'yes' is not true
// or false".
void ReadDesignLines(std::span<const std::string> lines, SaverSettings& settings);

// The message for a value's line that does not read, naming the file: "<file> line <n> (<name>):
// <problem>", the line counted from 1; for a line the file does not have, "<file> line <n>
// (<name>) is missing: the file ends after line <m>". An error of the file as a whole keeps its
// message.
std::string DesignErrorInFile(const DesignFileError& error, std::string_view fileName, std::size_t lineCount);

// An integer line: optional leading spaces, then an optional sign and decimal digits within the
// 32-bit signed range, or one of "$", "x", "X", "0x", "0X" and one to eight hex digits taken as a
// 32-bit pattern ("$FFFFFFFF" is -1). Nothing may follow. Anything else raises DesignFileError.
std::int32_t DesignTextToInteger(std::string_view text);

// A boolean line: true exactly for "true".
bool DesignTextToBool(std::string_view text);

// Splits a file's bytes into lines: a line ends at CR, at LF, or at CR LF (one break); the text ends
// at the first NUL byte; a break at the very end adds no empty line; no bytes give no lines.
std::vector<std::string> SplitDesignText(std::string_view bytes);

// The bytes of a design file: each line followed by CR LF. A line holding a CR, an LF or a NUL
// byte would not read back as that one line: it raises DesignFileError, "The video file name holds
// a line break or a NUL byte" for line 1, "The image file name ..." for line 15, "The <name> value
// ..." for an added value's line "<name>=...", "Line <n> ..." for any other.
std::string DesignFileText(std::span<const std::string> lines);

// Writes each line followed by CR LF to `fileName`, used exactly as given, replacing a file that is
// there. The new content is written beside the file and renamed over it only when complete, so a
// full disk leaves the old file as it was. Raises DesignFileError("Cannot create file <fileName>"),
// the name shortened (files::NameForMessage), also for a name that is no regular file (a folder, a
// device, a named pipe) and for a name longer than the system takes. A line holding a line break
// or a NUL byte would not read back as one line: it raises DesignFileError naming what it holds
// (the video or the image file name), before anything is written.
void SaveLinesToFile(std::span<const std::string> lines, const std::string& fileName);

// Reads `fileName` and splits it as SplitDesignText does. Raises DesignFileError("Cannot open file
// <fileName>"), the name shortened, for a file that cannot be read and for one that is no regular
// file (a folder, a device, a named pipe), which is never opened in a way that could block. A file
// larger than kDesignFileLimit, or whose first line is not the header, is read no further: the
// lines come back without the header (none at all for a file too large), so the caller's header
// test refuses the file.
std::vector<std::string> LoadLinesFromFile(const std::string& fileName);

}  // namespace brisolet::design
