/*
 * Opens and reads regular files only, and reports a refusal with its reason and system error in
 * the result. ReadRegularFile drives the rest: OpenRegularFile checks what the name stands for and
 * checks again on the opened file, then ReadUpTo collects the bytes under a limit. Windows and
 * POSIX each have their own version of the system-facing functions, with the same signatures, so a
 * change to one usually needs its counterpart.
 */
#include "platform/files/RegularFile.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace brisolet::files {

namespace fs = std::filesystem;

std::size_t LongestFileName() {
#ifdef _WIN32
  return 32767;
#else
  return PATH_MAX;
#endif
}

// PATH_MAX counts the terminating zero, so a name of exactly that length is already too long.
bool FileNameTooLong(std::string_view name) { return name.size() >= LongestFileName(); }

namespace {

// UTF-8 continuation bytes have the top bits 10: 0xA9 & 0xC0 is 0x80, while the letter "a" (0x61)
// gives 0x40.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// Keeps the start and the end of a long name, since the end holds the file name. Both cuts only
// move outwards from the middle, so the result never exceeds kShownNameBytes. If that were 300,
// 297 bytes would be kept: 148 from the start and 149 from the end.
std::string NameForMessage(std::string_view name) {
  if (name.size() <= kShownNameBytes) return std::string(name);
  constexpr std::string_view kEllipsis = "...";
  const std::size_t keep = kShownNameBytes - kEllipsis.size();
  std::size_t headEnd = keep / 2;
  std::size_t tailStart = name.size() - (keep - keep / 2);
  // A UTF-8 character is at most four bytes: step back to its first byte, at most three steps (a
  // name in another encoding may have any bytes there).
  for (int i = 0; i < 3 && headEnd > 0 && Continuation(name[headEnd]); ++i) --headEnd;
  // The tail moves forward instead, dropping the rest of a character whose first byte was cut off.
  for (int i = 0; i < 3 && tailStart < name.size() && Continuation(name[tailStart]); ++i) ++tailStart;
  std::string shown(name.substr(0, headEnd));
  shown += kEllipsis;
  shown += name.substr(tailStart);
  return shown;
}

#ifdef _WIN32

namespace {

// A file that another program holds without sharing counts as Denied, like missing rights.
Refusal FromError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return Refusal::Missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return Refusal::Denied;
    case ERROR_FILENAME_EXCED_RANGE:
      return Refusal::TooLong;
    default:
      return Refusal::Failed;
  }
}

}  // namespace

OpenedFile OpenRegularFile(const fs::path& path) {
  OpenedFile r;
  if (path.native().size() >= LongestFileName()) {
    r.refused = Refusal::TooLong;
    return r;
  }
  // Folders are sorted out first, because CreateFileW without backup semantics fails on them with
  // "access denied", which would be reported as Denied. A failed query is ignored here; the open
  // below then supplies the error.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    r.refused = Refusal::NotRegular;
    return r;
  }
  // A pipe with no free instance fails at once (ERROR_PIPE_BUSY) rather than waiting; a device or a
  // pipe that opens is told apart by its type below.
  FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    // Saved at once, before another system call can replace it.
    r.error = static_cast<SystemError>(::GetLastError());
    r.refused = FromError(static_cast<DWORD>(r.error));
    // FromError would call this Failed, but a busy pipe is a pipe all the same.
    if (r.error == ERROR_PIPE_BUSY) r.refused = Refusal::NotRegular;
    return r;
  }
  LARGE_INTEGER size{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.get(), &size)) {
    r.refused = Refusal::NotRegular;
    return r;
  }
  r.size = static_cast<std::uint64_t>(size.QuadPart);
  r.file = std::move(file);
  return r;
}

// Appends to bytes until the end of the file or until it holds limit + 1 bytes. The one extra byte
// lets the caller tell a file of exactly the limit from a longer one: with limit 100, a size of
// 101 means too large. On failure, the bytes read so far stay in the string.
bool ReadUpTo(NativeFile file, std::string& bytes, std::size_t limit, SystemError& error) {
  char buffer[65536];
  while (bytes.size() <= limit) {
    const std::size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
    DWORD n = 0;
    if (!::ReadFile(file, buffer, static_cast<DWORD>(want), &n, nullptr)) {
      error = static_cast<SystemError>(::GetLastError());
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  return true;
}

fs::path FollowLinks(const fs::path& path) { return path; }

#else

namespace {

// ENOTDIR means that a folder part of the path is not a folder, so the file cannot exist there.
Refusal FromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Refusal::Missing;
    case EACCES:
    case EPERM:
      return Refusal::Denied;
    case ENAMETOOLONG:
      return Refusal::TooLong;
    default:
      return Refusal::Failed;
  }
}

}  // namespace

OpenedFile OpenRegularFile(const fs::path& path) {
  OpenedFile r;
  if (FileNameTooLong(path.native())) {
    r.refused = Refusal::TooLong;
    return r;
  }
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is accepted. Looking before opening
  // also keeps a device from being opened just to find out what it is.
  if (::stat(path.c_str(), &st) != 0) {
    r.error = errno;
    r.refused = FromErrno(errno);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.refused = Refusal::NotRegular;
    return r;
  }
  // A regular file never blocks an open, but what the name stands for may have changed since the
  // look: a pipe opened without O_NONBLOCK would wait for a writer.
  FileHandle fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) {
    r.error = errno;
    r.refused = FromErrno(errno);
    return r;
  }
  // Asks about the descriptor, not the name, so this answer holds for the very file that will be
  // read.
  if (::fstat(fd.get(), &st) != 0) {
    r.error = errno;
    r.refused = Refusal::Failed;
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.refused = Refusal::NotRegular;
    return r;
  }
  // O_NONBLOCK was needed only for the open; it is cleared so that whoever takes over the
  // descriptor gets ordinary blocking behaviour.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    r.error = errno;
    r.refused = Refusal::Failed;
    return r;
  }
  r.size = static_cast<std::uint64_t>(st.st_size);
  // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file type.
  r.mode = static_cast<unsigned>(st.st_mode & 07777);
  r.file = std::move(fd);
  return r;
}

bool ReadUpTo(NativeFile file, std::string& bytes, std::size_t limit, SystemError& error) {
  char buffer[65536];
  while (bytes.size() <= limit) {
    const std::size_t want = std::min(sizeof buffer, limit + 1 - bytes.size());
    const ssize_t n = ::read(file, buffer, want);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data came; nothing is lost by trying again.
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Resolves links in the last path part only, one hop at a time: if /a/b links to c, the result is
// /a/c. A target that does not exist is still returned as a path. The hop limit ends a circle of
// links, in which case the result is itself a link.
fs::path FollowLinks(const fs::path& path) {
  fs::path at = path;
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at, error))) return at;
    const fs::path to = fs::read_symlink(at, error);
    if (error) return at;
    at = to.is_absolute() ? to : at.parent_path() / to;  // relative to the link's own folder
  }
  return at;
}

#endif

ReadFile ReadRegularFile(const fs::path& path, std::size_t limit) {
  ReadFile r;
  OpenedFile opened = OpenRegularFile(path);
  if (opened.refused != Refusal::None) {
    r.refused = opened.refused;
    r.error = opened.error;
    return r;
  }
  // Set before the size checks, so a TooLarge result still carries the mode.
  r.mode = opened.mode;
  // Refuses by the reported size before any memory is reserved.
  if (opened.size > limit) {
    r.refused = Refusal::TooLarge;
    return r;
  }
  r.bytes.reserve(static_cast<std::size_t>(opened.size));
  if (!ReadUpTo(opened.file.get(), r.bytes, limit, r.error)) {
    r.refused = Refusal::Failed;
    r.bytes.clear();
    return r;
  }
  // The file may have grown since its size was taken, so the bytes actually read decide.
  if (r.bytes.size() > limit) {
    r.refused = Refusal::TooLarge;
    r.bytes.clear();
  }
  return r;
}

}  // namespace brisolet::files
