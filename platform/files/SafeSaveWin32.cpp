// Windows: the real calls of a save on the wide Win32 file API (SafeSavePosix.cpp has the POSIX
// ones). The rename is MoveFileExW with MOVEFILE_WRITE_THROUGH, which returns only once the rename
// is on the disk, so the folder needs no flush of its own.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "platform/files/SafeSave.h"
#include "platform/files/SafeSaveSystem.h"

namespace brisolet::files {
namespace {

SystemError LastError() { return static_cast<SystemError>(::GetLastError()); }

class WinFileSystem final : public FileSystemOps {
 public:
  // The temporary file is shared with no one until it is renamed.
  SystemError CreateNew(const std::filesystem::path& path, NativeFile& file) override {
    return Open(path, 0, CREATE_NEW, file);
  }
  SystemError CreateOrTruncate(const std::filesystem::path& path, NativeFile& file) override {
    return Open(path, FILE_SHARE_READ, CREATE_ALWAYS, file);
  }
  SystemError Write(NativeFile file, std::string_view data, std::size_t& written) override {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(file, data.data(), chunk, &n, nullptr)) return LastError();
    written = n;
    return 0;
  }
  SystemError SetMode(NativeFile, unsigned) override { return 0; }
  SystemError Flush(NativeFile file) override { return ::FlushFileBuffers(file) ? 0 : LastError(); }
  SystemError Close(NativeFile file) override { return ::CloseHandle(file) ? 0 : LastError(); }
  SystemError Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastError();
  }
  SystemError Remove(const std::filesystem::path& path) override {
    return ::DeleteFileW(path.c_str()) ? 0 : LastError();
  }
  SystemError FlushFolder(const std::filesystem::path&) override { return 0; }

 private:
  static SystemError Open(const std::filesystem::path& path, DWORD share, DWORD disposition,
                          NativeFile& file) {
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, disposition,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    file = h;
    return 0;
  }
};

}  // namespace

FileSystemOps& RealFileSystem() {
  static WinFileSystem real;
  return real;
}

namespace detail {

bool AlreadyThere(SystemError error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

bool RefusesNewFile(SystemError error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE;
}

SystemError NoProgress() { return ERROR_WRITE_FAULT; }

unsigned long ProcessId() { return ::GetCurrentProcessId(); }

}  // namespace detail
}  // namespace brisolet::files
