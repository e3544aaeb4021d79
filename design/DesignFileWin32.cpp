// Windows: the design file's save on the Win32 file API (DesignFile.cpp has the POSIX one, and the
// read for both). File names are the program's UTF-8 texts, passed to the wide API, so a name outside the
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

#include <filesystem>
#include <string>

#include "design/DesignFile.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SafeSave.h"
#include "platform/files/SystemPath.h"

namespace brisolet::design {

void SaveLinesToFile(std::span<const std::string> lines, const std::string& fileName) {
  const std::string content = DesignFileText(lines);
  const auto cannotCreate = [&] {
    return DesignFileError("Cannot create file " + files::NameForMessage(fileName));
  };
  if (files::FileNameTooLong(fileName)) throw cannotCreate();
  const std::filesystem::path target = files::PathFromName(fileName);
  if (target.empty()) throw cannotCreate();
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  // A folder fails just as it should; a file (or a name not there yet) is replaced by renaming.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    throw cannotCreate();
  const files::SaveResult saved = files::SaveAtomically(target, content);
  if (saved.replaced()) return;
  // A folder we may not add to: write the file itself. Anything else would only destroy what is
  // there.
  if (!saved.temporaryRefused()) throw cannotCreate();
  if (!files::WriteInPlace(target, content).ok()) throw cannotCreate();
}

}  // namespace brisolet::design

#endif  // _WIN32
