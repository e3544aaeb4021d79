/*
 * Turns name bytes into a system path and back, recoding them on Windows; elsewhere both
 * directions copy the bytes unchanged.
 */
#include "platform/files/SystemPath.h"

#ifdef _WIN32
#include "platform/files/WideText.h"
#endif

namespace brisolet::files {

std::filesystem::path PathFromName(std::string_view name) {
#ifdef _WIN32
  return std::filesystem::path(WideFromUtf8(name));
#else
  return std::filesystem::path(std::string(name));
#endif
}

std::string NameFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return Utf8FromWide(path.native());
#else
  return path.native();
#endif
}

}  // namespace brisolet::files
