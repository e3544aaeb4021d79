#pragma once
// The program keeps a file name as bytes: the store's, a design file's, a dialog's choice. On Linux
// they are the system's own bytes (a name need not be UTF-8); on Windows they are UTF-8. The
// system's file functions take a std::filesystem::path, which MinGW would otherwise read from bytes
// in the ANSI code page (so "café" would become "cafÃ©", and a Cyrillic or CJK name would not
// survive at all): every name the program opens or checks goes through PathFromName, and a path
// handed on as bytes (to FFmpeg, which takes UTF-8 names on Windows) through NameFromPath.
//
//   const std::filesystem::path path = files::PathFromName(settings.FileName);
//   files::OpenRegularFile(path);

#include <filesystem>
#include <string>
#include <string_view>

namespace brisolet::files {

// The path the system takes for the program's name bytes. On Windows, bytes that are not UTF-8
// become U+FFFD (no file has such a name, so it is not found rather than some other file opened).
std::filesystem::path PathFromName(std::string_view name);

// The program's bytes for a path: its native bytes on POSIX, UTF-8 on Windows.
std::string NameFromPath(const std::filesystem::path& path);

}  // namespace brisolet::files
