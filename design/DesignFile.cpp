#include "design/DesignFile.h"

#ifndef _WIN32  // Windows has its own file calls, in DesignFileWin32.cpp
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/files/FileHandle.h"
#include "platform/files/SafeSave.h"

namespace brisolet::design {

namespace {

std::string IntegerText(std::int32_t value) { return std::to_string(value); }

const char* BoolText(bool value) { return value ? "true" : "false"; }

// A line the list does not have reads as the empty text.
const std::string& LineAt(std::span<const std::string> lines, std::size_t index) {
  static const std::string empty;
  return index < lines.size() ? lines[index] : empty;
}

[[noreturn]] void NotAnInteger(std::string_view text) {
  std::string message = "'";
  message.append(text);
  message += "' is not a valid integer value";
  throw DesignFileError(message);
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
  lines.push_back(s.FileName);
  lines.push_back(IntegerText(s.Vsize));
  lines.push_back(IntegerText(s.Hsize));
  lines.push_back(IntegerText(s.Pos));
  lines.push_back(IntegerText(s.Effect));
  lines.push_back(IntegerText(s.EffectSpeed));
  lines.push_back(IntegerText(s.HstepF));
  lines.push_back(IntegerText(s.VstepF));
  lines.push_back(IntegerText(s.CircleCenterNo));
  lines.push_back(IntegerText(s.DiaMeter));
  lines.push_back(IntegerText(s.DiaMeter1));
  lines.emplace_back(BoolText(s.CircleCenterEnabled));
  lines.emplace_back(BoolText(s.ElipseEnabled));
  lines.emplace_back(BoolText(s.VideoImage));
  lines.push_back(s.ImageFile);
  lines.push_back(IntegerText(s.ImageWidth));
  lines.push_back(IntegerText(s.ImageHeight));
  return lines;
}

bool DesignHeaderMatches(std::span<const std::string> lines) {
  return !lines.empty() && lines[0] == kDesignHeader;
}

void ReadDesignLines(std::span<const std::string> lines, SaverSettings& s) {
  auto line = [&](std::size_t index) -> const std::string& { return LineAt(lines, index); };
  auto integer = [&](std::size_t index) { return DesignTextToInteger(line(index)); };
  auto boolean = [&](std::size_t index) { return DesignTextToBool(line(index)); };

  s.FileName = line(1);
  s.Vsize = integer(2);
  s.Hsize = integer(3);
  s.Pos = integer(4);
  s.Effect = integer(5);
  s.EffectSpeed = integer(6);
  s.HstepF = integer(7);
  s.VstepF = integer(8);
  s.CircleCenterNo = integer(9);
  s.DiaMeter = integer(10);
  s.DiaMeter1 = integer(11);
  s.ImageFile = line(15);
  s.ImageWidth = integer(16);
  s.ImageHeight = integer(17);
  // The booleans come last, so a bad line 16 or 17 leaves them as they were.
  s.CircleCenterEnabled = boolean(12);
  s.ElipseEnabled = boolean(13);
  s.VideoImage = boolean(14);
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

#ifndef _WIN32
void SaveLinesToFile(std::span<const std::string> lines, const std::string& fileName) {
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }

  // A symbolic link is written through, as opening it would: the file it names is replaced.
  std::string target = fileName;
  struct stat st {};
  bool exists = ::lstat(fileName.c_str(), &st) == 0;
  bool inPlace = false;
  if (exists && S_ISLNK(st.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(fileName.c_str(), nullptr),
                                                     &std::free);
    if (real) {
      target = real.get();
      exists = ::stat(target.c_str(), &st) == 0;
    } else {
      inPlace = true;  // a dangling link: let the open create what it names
    }
  }
  // Only a regular file is replaced by renaming; a device or a pipe is written into, and a folder
  // fails to open just as it should.
  if (exists && !S_ISREG(st.st_mode)) inPlace = true;

  if (!inPlace) {
    // The file replaced keeps its permissions; a new one gets those of any file made.
    files::SaveOptions options;
    if (exists) options.mode = static_cast<unsigned>(st.st_mode & 07777);
    const files::SaveResult saved = files::SaveAtomically(target, content, options);
    // A folder flush that fails is let pass: the file itself is on the disk.
    if (saved.replaced()) return;
    // A folder we may not add to: write the file itself. Anything else (a full disk, a missing
    // folder, a read-only disk) would only destroy what is there.
    if (!saved.temporaryRefused()) throw DesignFileError("Cannot create file " + fileName);
  }
  if (!files::WriteInPlace(target, content).ok()) throw DesignFileError("Cannot create file " + fileName);
}

std::vector<std::string> LoadLinesFromFile(const std::string& fileName) {
  files::FileHandle fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) {
    throw DesignFileError("Cannot open file " + fileName);
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw DesignFileError("Cannot open file " + fileName);
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return SplitDesignText(bytes);
}
#endif

}  // namespace brisolet::design
