#include "design/DesignFile.h"

#ifndef _WIN32  // Windows has its own file calls, in DesignFileWin32.cpp
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <climits>
#include <filesystem>
#include <variant>

#include "platform/files/FileHandle.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SafeSave.h"
#include "platform/files/SystemPath.h"

namespace brisolet::design {

namespace {

// A value's line, by its field's type: integers in decimal, booleans "true" / "false".
std::string LineText(const std::string& value) { return value; }
std::string LineText(std::int32_t value) { return std::to_string(value); }
std::string LineText(bool value) { return value ? "true" : "false"; }

// A line the list does not have reads as the empty text.
const std::string& LineAt(std::span<const std::string> lines, std::size_t index) {
  static const std::string empty;
  return index < lines.size() ? lines[index] : empty;
}

[[noreturn]] void NotAnInteger(std::string_view text) {
  std::string message = "'";
  message += files::NameForMessage(text);  // a line may be as long as the file
  message += "' is not a valid integer value";
  throw DesignFileError(message);
}

// A file name read from a design file: one longer than the system takes names no file, and is
// refused before it reaches the working copy (a shared file may hold megabytes there).
const std::string& FileNameLine(std::span<const std::string> lines, std::size_t index) {
  const std::string& name = LineAt(lines, index);
  if (files::FileNameTooLong(name)) {
    throw DesignFileError("'" + files::NameForMessage(name) + "' is not a valid file name");
  }
  return name;
}

// A value from its line, by its field's type.
void ReadLine(std::span<const std::string> lines, std::size_t line, std::string& to) {
  to = FileNameLine(lines, line);
}
void ReadLine(std::span<const std::string> lines, std::size_t line, std::int32_t& to) {
  to = DesignTextToInteger(LineAt(lines, line));
}
void ReadLine(std::span<const std::string> lines, std::size_t line, bool& to) {
  to = DesignTextToBool(LineAt(lines, line));
}

consteval std::size_t LineOf(FieldOf<SaverSettings> field) {
  for (const LineValue& v : kLineValues) {
    if (v.field == field) return v.line;
  }
  throw "not a value of the design";
}

bool SameNameAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// An added value's line, "<name>=<text>": the text converted as the value's type, within its range.
// A failure raises the problem alone; the caller puts the line's place in front of it.
void ReadAddedText(const AddedValue&, std::string_view text, std::string& to) {
  if (files::FileNameTooLong(text)) {
    throw DesignFileError("'" + files::NameForMessage(text) + "' is not a valid file name");
  }
  to = text;
}
void ReadAddedText(const AddedValue& v, std::string_view text, std::int32_t& to) {
  const std::int32_t value = DesignTextToInteger(text);
  if (!InAddedRange(v, value)) {
    throw DesignFileError(std::to_string(value) + " is out of range (" + std::to_string(v.least) + " to " +
                          std::to_string(v.most) + ")");
  }
  to = value;
}
void ReadAddedText(const AddedValue&, std::string_view text, bool& to) {
  if (text != "true" && text != "false") {
    throw DesignFileError("'" + files::NameForMessage(text) + "' is not true or false");
  }
  to = text == "true";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<std::string> BuildDesignLines(const SaverSettings& s) {
  std::vector<std::string> lines;
  lines.reserve(kDesignLineCount);
  lines.emplace_back(kDesignHeader);
  for (const LineValue& v : kLineValues) {
    std::visit([&](auto field) { lines.push_back(LineText(s.*field)); }, v.field);
  }
  for (const AddedValue& v : kAddedValues) {
    if (AtDefault(s, v)) continue;
    std::visit([&](auto field) { lines.push_back(std::string(v.name) + "=" + LineText(s.*field)); }, v.field);
  }
  return lines;
}

bool DesignHeaderMatches(std::span<const std::string> lines) {
  return !lines.empty() && lines[0] == kDesignHeader;
}

void ReadDesignLines(std::span<const std::string> lines, SaverSettings& s) {
  const auto read = [&](const LineValue& v) {
    try {
      std::visit([&](auto field) { ReadLine(lines, v.line, s.*field); }, v.field);
    } catch (const DesignFileError& e) {
      throw DesignFileError(e.what(), v.line, v.name, e.what());
    }
  };
  // The booleans come last, so a bad line 16 or 17 leaves them as they were.
  for (const LineValue& v : kLineValues) {
    if (!std::holds_alternative<bool SaverSettings::*>(v.field)) read(v);
  }
  for (const LineValue& v : kLineValues) {
    if (std::holds_alternative<bool SaverSettings::*>(v.field)) read(v);
  }

  // The added values: a line a file does not have is the value's default.
  static const SaverSettings defaults;
  for (const AddedValue& v : kAddedValues) {
    std::visit([&](auto field) { s.*field = defaults.*field; }, v.field);
  }
  for (std::size_t i = kDesignLineCount; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, equals);
    for (const AddedValue& v : kAddedValues) {
      if (!SameNameAnyCase(name, v.name)) continue;
      try {
        std::visit([&](auto field) { ReadAddedText(v, line.substr(equals + 1), s.*field); }, v.field);
      } catch (const DesignFileError& e) {
        const std::string problem = e.what();
        throw DesignFileError("Line " + std::to_string(i + 1) + " (" + std::string(v.name) + "): " + problem,
                              i, v.name, problem);
      }
    }
  }
}

std::string DesignErrorInFile(const DesignFileError& error, std::string_view fileName,
                              std::size_t lineCount) {
  if (error.LineIndex() == std::string::npos) return error.what();
  std::string place = files::NameForMessage(fileName) + " line " + std::to_string(error.LineIndex() + 1) +
                      " (" + error.ValueName() + ")";
  if (error.LineIndex() >= lineCount) {
    return place + " is missing: the file ends after line " + std::to_string(lineCount);
  }
  return place + ": " + error.Problem();
}

std::int32_t DesignTextToInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::string_view rest = text.substr(i);
  if (rest.empty()) NotAnInteger(text);

  std::size_t prefix = 0;
  if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
    prefix = 1;
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    prefix = 2;
  }
  if (prefix > 0) {
    const std::string_view digits = rest.substr(prefix);
    if (digits.empty() || digits.size() > 8) NotAnInteger(text);
    std::uint32_t pattern = 0;
    for (const char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) NotAnInteger(text);
      pattern = (pattern << 4) | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(pattern);  // the 32-bit pattern, two's complement
  }

  std::size_t pos = 0;
  const bool negative = rest[0] == '-';
  if (rest[0] == '-' || rest[0] == '+') pos = 1;
  if (pos == rest.size()) NotAnInteger(text);
  const std::int64_t limit = negative ? std::int64_t{INT32_MAX} + 1 : std::int64_t{INT32_MAX};
  std::int64_t value = 0;
  for (; pos < rest.size(); ++pos) {
    const char c = rest[pos];
    if (c < '0' || c > '9') NotAnInteger(text);
    value = value * 10 + (c - '0');
    if (value > limit) NotAnInteger(text);
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

bool DesignTextToBool(std::string_view text) { return text == "true"; }

std::vector<std::string> SplitDesignText(std::string_view bytes) {
  const auto nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

std::string DesignFileText(std::span<const std::string> lines) {
  std::string content;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      // An added value's line says which value it holds.
      const std::size_t equals = line.find('=');
      const std::string what = i == LineOf(&SaverSettings::FileName)    ? "The video file name"
                               : i == LineOf(&SaverSettings::ImageFile) ? "The image file name"
                               : i >= kDesignLineCount && equals != std::string::npos && equals > 0
                                   ? "The " + line.substr(0, equals) + " value"
                                   : "Line " + std::to_string(i);
      throw DesignFileError(what + " holds a line break or a NUL byte");
    }
    content += line;
    content += "\r\n";
  }
  return content;
}

std::vector<std::string> LoadLinesFromFile(const std::string& fileName) {
  const auto cannotOpen = [&] {
    return DesignFileError("Cannot open file " + files::NameForMessage(fileName));
  };
  if (fileName.empty() || files::FileNameTooLong(fileName)) throw cannotOpen();
  const std::filesystem::path path = files::PathFromName(fileName);
  if (path.empty()) throw cannotOpen();
  files::OpenedFile opened = files::OpenRegularFile(path);
  if (opened.refused != files::Refusal::None) throw cannotOpen();
  // Too large for a design: no lines, which no header matches.
  if (opened.size > kDesignFileLimit) return {};

  // The header line first: a file of another kind is read no further than that.
  std::string bytes;
  files::SystemError error = 0;
  if (!files::ReadUpTo(opened.file.get(), bytes, kDesignHeader.size(), error)) throw cannotOpen();
  const bool headerThere = bytes.compare(0, kDesignHeader.size(), kDesignHeader) == 0 &&
                           (bytes.size() == kDesignHeader.size() || bytes[kDesignHeader.size()] == '\r' ||
                            bytes[kDesignHeader.size()] == '\n' || bytes[kDesignHeader.size()] == '\0');
  if (!headerThere) {
    return SplitDesignText(bytes);  // its first line is not the header
  }
  // The rest, up to the bound (the file may have grown since it was opened).
  if (!files::ReadUpTo(opened.file.get(), bytes, kDesignFileLimit, error)) throw cannotOpen();
  if (bytes.size() > kDesignFileLimit) return {};
  return SplitDesignText(bytes);
}

#ifndef _WIN32
void SaveLinesToFile(std::span<const std::string> lines, const std::string& fileName) {
  const std::string content = DesignFileText(lines);
  const auto cannotCreate = [&] {
    return DesignFileError("Cannot create file " + files::NameForMessage(fileName));
  };
  if (fileName.empty() || files::FileNameTooLong(fileName)) throw cannotCreate();

  // A symbolic link is written through, as opening it would: the file it names is replaced, in
  // its own folder.
  const std::filesystem::path target = files::FollowLinks(fileName);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  // Only a regular file is replaced. A folder, a device or a named pipe is no design file; opening
  // a pipe to write would wait for a reader for ever.
  if (exists && !S_ISREG(st.st_mode)) throw cannotCreate();

  // The file replaced keeps its permissions; a new one gets those of any file made.
  files::SaveOptions options;
  if (exists) options.mode = static_cast<unsigned>(st.st_mode & 07777);
  const files::SaveResult saved = files::SaveAtomically(target, content, options);
  // A folder flush that fails is let pass: the file itself is on the disk.
  if (saved.replaced()) return;
  // A folder we may not add to: write the file itself. Anything else (a full disk, a missing
  // folder, a read-only disk) would only destroy what is there.
  if (!exists || !saved.temporaryRefused()) throw cannotCreate();
  if (!files::WriteInPlace(target, content).ok()) throw cannotCreate();
}
#endif

}  // namespace brisolet::design
