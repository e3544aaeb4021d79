// Windows: the design file's reads and writes on the Win32 file API (DesignFile.cpp has the POSIX
// ones). File names are the program's UTF-8 texts, passed to the wide API, so a name outside the
// ANSI code page works. The rules are the same: a complete new file beside the old one, renamed
// over it (files::SaveAtomically); a folder is never written over; what fails leaves the old file
// and no temporary one.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "design/DesignFile.h"
#include "platform/files/FileHandle.h"
#include "platform/files/SafeSave.h"
#include "platform/files/WideText.h"

namespace brisolet::design {

void SaveLinesToFile(std::span<const std::string> lines, const std::string& fileName) {
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }
  const std::wstring target = files::WideFromUtf8(fileName);
  if (target.empty()) throw DesignFileError("Cannot create file " + fileName);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  // A folder fails just as it should; a file (or a name not there yet) is replaced by renaming.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw DesignFileError("Cannot create file " + fileName);
  }
  const files::SaveResult saved = files::SaveAtomically(target, content);
  if (saved.replaced()) return;
  // A folder we may not add to: write the file itself. Anything else would only destroy what is
  // there.
  if (!saved.temporaryRefused()) throw DesignFileError("Cannot create file " + fileName);
  if (!files::WriteInPlace(target, content).ok()) throw DesignFileError("Cannot create file " + fileName);
}

std::vector<std::string> LoadLinesFromFile(const std::string& fileName) {
  const std::wstring name = files::WideFromUtf8(fileName);
  // Without backup semantics a folder does not open, as it should not.
  files::FileHandle file(name.empty()
                             ? INVALID_HANDLE_VALUE
                             : ::CreateFileW(name.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) throw DesignFileError("Cannot open file " + fileName);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) {
      throw DesignFileError("Cannot open file " + fileName);
    }
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return SplitDesignText(bytes);
}

}  // namespace brisolet::design

#endif  // _WIN32
