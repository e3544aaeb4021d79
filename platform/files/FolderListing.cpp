/*
 * Collects the names of the regular files directly inside one folder, with one ListFolder for
 * Windows and one for POSIX. Both refuse an overlong name, establish that the name leads to a
 * folder, read entry by entry up to the limit, and finally look the name up again, because the
 * folder can change meanwhile. What happened is returned as a status beside the names, and names
 * gathered before a truncation, a read error or a disappearance stay in the result.
 */
#include "platform/files/FolderListing.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/files/WideText.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "platform/files/RegularFile.h"

namespace brisolet::files {

namespace fs = std::filesystem;

// The switch has no default, so a compiler can warn when a new status gets no text; Failed, and a
// value outside the enumeration, reach the last return.
const char* ListingStatusText(ListingStatus s) {
  switch (s) {
    case ListingStatus::Listed:
      return "the folder was listed";
    case ListingStatus::Truncated:
      return "the folder holds more entries than are read";
    case ListingStatus::Replaced:
      return "the folder was replaced while it was read";
    case ListingStatus::Vanished:
      return "the folder went away while it was read";
    case ListingStatus::Missing:
      return "no such folder";
    case ListingStatus::NotAFolder:
      return "not a folder";
    case ListingStatus::Denied:
      return "permission denied";
    case ListingStatus::TooLong:
      return "the name is too long";
    case ListingStatus::Failed:
      break;
  }
  return "the folder cannot be read";
}

#ifdef _WIN32

namespace {

ListingStatus FromError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ListingStatus::Missing;
    case ERROR_DIRECTORY:
      return ListingStatus::NotAFolder;
    case ERROR_ACCESS_DENIED:
      return ListingStatus::Denied;
    case ERROR_FILENAME_EXCED_RANGE:
      return ListingStatus::TooLong;
    default:
      return ListingStatus::Failed;
  }
}

}  // namespace

FolderListing ListFolder(const fs::path& folder, std::size_t limit, const ListingProgress& afterEntry) {
  FolderListing r;
  // The two extra characters are the separator and the "*" that the search pattern adds further
  // down.
  if (folder.native().size() + 2 >= LongestFileName()) {
    r.status = ListingStatus::TooLong;
    return r;
  }
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    r.error = static_cast<SystemError>(::GetLastError());
    r.status = FromError(static_cast<DWORD>(r.error));
    return r;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    r.status = ListingStatus::NotAFolder;
    return r;
  }
  std::wstring pattern = folder.native();
  // "C:\pics" and "C:\pics\" both end up as "C:\pics\*".
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    r.error = static_cast<SystemError>(::GetLastError());
    // The folder's attributes were read just before, so finding no match means an empty folder,
    // such as a bare drive root, which has no "." entry.
    r.status =
        r.error == ERROR_FILE_NOT_FOUND ? ListingStatus::Listed : FromError(static_cast<DWORD>(r.error));
    return r;
  }
  r.status = ListingStatus::Listed;
  std::size_t read = 0;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (read == limit) {
      r.status = ListingStatus::Truncated;
      break;
    }
    ++read;
    std::string utf8 = Utf8FromWide(name);
    // A name that does not come back unchanged from UTF-8 could not be used to find the file
    // again, so it counts as skipped, like a folder.
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0 || utf8.empty() ||
        WideFromUtf8(utf8) != name) {
      ++r.skipped;
      if (afterEntry) afterEntry(read);
      continue;
    }
    r.files.push_back(std::move(utf8));
    if (afterEntry) afterEntry(read);
  } while (::FindNextFileW(find, &found));
  // The last error belongs to FindNextFileW only when the loop ran to its end, not after the break
  // at the limit. It is read before FindClose can overwrite it.
  if (r.status == ListingStatus::Listed) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_NO_MORE_FILES) {
      r.error = static_cast<SystemError>(error);
      r.status = ListingStatus::Failed;
    }
  }
  ::FindClose(find);
  if (r.status != ListingStatus::Failed && ::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
    r.status = ListingStatus::Vanished;
  }
  return r;
}

#else

namespace {

// ENOTDIR and ELOOP are judged by the caller, since ENOTDIR alone does not say which part of the
// path is no folder.
ListingStatus FromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ListingStatus::Missing;
    case EACCES:
    case EPERM:
      return ListingStatus::Denied;
    case ENAMETOOLONG:
      return ListingStatus::TooLong;
    default:
      return ListingStatus::Failed;
  }
}

// A folder stream, closed (with its descriptor) when it goes.
class FolderStream {
 public:
  explicit FolderStream(DIR* dir) : dir_(dir) {}
  // A second owner would close the same stream twice.
  FolderStream(const FolderStream&) = delete;
  FolderStream& operator=(const FolderStream&) = delete;
  ~FolderStream() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// True when the entry `name` of the folder open as `folderFd` is, or names through its links, a
// regular file. Only looked at, never opened: a pipe or a device stays unopened, and a loop of links
// ends in the system's ELOOP.
bool NamesRegularFile(int folderFd, const char* name, unsigned char type) {
  if (type == DT_REG) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;  // a folder, a pipe, a device, a socket
  struct stat st {};
  // Some file systems report DT_UNKNOWN, so the type has to be asked for here. Flags of 0 follow
  // links, a dangling one giving false, and the lookup goes through the open descriptor, so it
  // stays in the folder being read even if that is renamed.
  return ::fstatat(folderFd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

FolderListing ListFolder(const fs::path& folder, std::size_t limit, const ListingProgress& afterEntry) {
  FolderListing r;
  if (FileNameTooLong(folder.native())) {
    r.status = ListingStatus::TooLong;
    return r;
  }
  // O_DIRECTORY refuses a pipe or a device before it is opened, so nothing here waits on one.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    r.error = errno;
    struct stat st {};
    // For "/a/x.bmp" being a file, stat succeeds and the answer is NotAFolder; for "/a/x.bmp/sub"
    // stat fails too, and the answer is Missing.
    if (errno == ENOTDIR && ::stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
      r.status = ListingStatus::NotAFolder;
    } else {
      r.status = errno == ENOTDIR || errno == ELOOP ? ListingStatus::Missing : FromErrno(errno);
    }
    return r;
  }
  // Keeps the device and inode of the folder really opened, for the comparison at the end.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    r.error = errno;
    ::close(fd);
    return r;
  }
  // From here the stream owns fd and closes it on every return; only when fdopendir fails does fd
  // remain to be closed by hand.
  FolderStream dir(::fdopendir(fd));
  if (dir.get() == nullptr) {
    r.error = errno;
    ::close(fd);
    return r;
  }

  r.status = ListingStatus::Listed;
  std::size_t read = 0;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared on each round because fstatat or the callback may have set it.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      // A folder removed while it is read ends as an empty one; an error part way is a failure.
      if (errno != 0) {
        r.error = errno;
        r.status = ListingStatus::Failed;
      }
      break;
    }
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    // Tested before counting, so with a limit of 3 a folder of three entries is Listed and a
    // fourth makes it Truncated. Skipped entries use up the limit too.
    if (read == limit) {
      r.status = ListingStatus::Truncated;
      break;
    }
    ++read;
    if (NamesRegularFile(::dirfd(dir.get()), name, entry->d_type)) {
      r.files.emplace_back(name);
    } else {
      ++r.skipped;
    }
    if (afterEntry) afterEntry(read);
  }
  // Leaves before the check below, which would otherwise replace the read error with Vanished.
  if (r.status == ListingStatus::Failed) return r;

  // The folder read is still the one the name names, or the caller hears what happened to it.
  struct stat now {};
  if (::stat(folder.c_str(), &now) != 0 || !S_ISDIR(now.st_mode)) {
    r.status = ListingStatus::Vanished;
  } else if (now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) {
    r.status = ListingStatus::Replaced;
  }
  return r;
}

#endif

}  // namespace brisolet::files
