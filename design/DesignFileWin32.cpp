// Windows: the design file's reads and writes on the Win32 file API (DesignFile.cpp has the POSIX
// ones). File names are the program's UTF-8 texts, passed to the wide API, so a name outside the
// ANSI code page works. The rules are the same: a complete new file beside the old one, renamed
// over it; a folder is never written over; what fails leaves the old file and no temporary one.
#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <string>

#include "design/DesignFile.h"
#include "platform/registry/WinRegistryBackend.h"

namespace brisolet::design {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }
  void reset(HANDLE h) {
    close();
    h_ = h;
  }
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  bool close() {
    if (!valid()) return true;
    const bool ok = ::CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

bool WriteAll(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(h, data.data(), chunk, &written, nullptr) || written == 0) return false;
    data.remove_prefix(written);
  }
  return true;
}

// A name on Windows may use either slash.
std::wstring FolderOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return path.substr(0, slash == 0 || (slash == 2 && path[1] == L':') ? slash + 1 : slash);
}

std::wstring BaseOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

enum class Replace { Done, Failed, NoTemporary };

Replace ReplaceAtomically(const std::wstring& target, std::string_view content) {
  std::wstring folder = FolderOf(target);
  if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  const std::wstring stem =
      folder + L"." + BaseOf(target) + L".tmp" + std::to_wstring(::GetCurrentProcessId());
  std::wstring temp;
  Handle file;
  for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    temp = stem + L"." + std::to_wstring(attempt);
    HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      file.reset(h);
      break;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE) {
      // The folder takes no new file (or no name this long); the target itself may still be
      // writable, as it would be for a plain create-or-truncate.
      return Replace::NoTemporary;
    }
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return Replace::Failed;
  }
  if (!file.valid()) return Replace::Failed;

  bool ok = WriteAll(file.get(), content);
  ok = ok && ::FlushFileBuffers(file.get()) != 0;
  ok = file.close() && ok;
  ok = ok && ::MoveFileExW(temp.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) {
    ::DeleteFileW(temp.c_str());
    return Replace::Failed;
  }
  return Replace::Done;
}

bool WriteInPlace(const std::wstring& path, std::string_view content) {
  Handle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  return WriteAll(file.get(), content) && file.close();
}

}  // namespace

void SaveLinesToFile(std::span<const std::string> lines, const std::string& fileName) {
  std::string content;
  for (const std::string& line : lines) {
    content += line;
    content += "\r\n";
  }
  const std::wstring target = registry::WideFromUtf8(fileName);
  if (target.empty()) throw DesignFileError("Cannot create file " + fileName);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  // A folder fails just as it should; a file (or a name not there yet) is replaced by renaming.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw DesignFileError("Cannot create file " + fileName);
  }
  switch (ReplaceAtomically(target, content)) {
    case Replace::Done: return;
    case Replace::Failed: throw DesignFileError("Cannot create file " + fileName);
    case Replace::NoTemporary: break;  // a folder we may not add to: write the file itself
  }
  if (!WriteInPlace(target, content)) throw DesignFileError("Cannot create file " + fileName);
}

std::vector<std::string> LoadLinesFromFile(const std::string& fileName) {
  const std::wstring name = registry::WideFromUtf8(fileName);
  // Without backup semantics a folder does not open, as it should not.
  Handle file(name.empty() ? INVALID_HANDLE_VALUE
                           : ::CreateFileW(name.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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
