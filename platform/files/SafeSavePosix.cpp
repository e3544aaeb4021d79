// POSIX: the real calls of a save (SafeSaveWin32.cpp has the Windows ones).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/SafeSave.h"
#include "platform/files/SafeSaveSystem.h"

namespace brisolet::files {
namespace {

class PosixFileSystem final : public FileSystemOps {
 public:
  SystemError CreateNew(const std::filesystem::path& path, NativeFile& file) override {
    // O_EXCL makes a taken name, even a dangling link, fail with EEXIST, which SaveAtomically
    // answers by trying the next number.
    return Open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, file);
  }
  SystemError CreateOrTruncate(const std::filesystem::path& path, NativeFile& file) override {
    // Without blocking: a named pipe with no reader fails at once (ENXIO) instead of waiting for one.
    if (const SystemError error =
            Open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, file);
        error != 0)
      return error;
    // Non-blocking mode serves the open only; left on, a write to a full pipe would fail with
    // EAGAIN instead of waiting.
    const int flags = ::fcntl(file, F_GETFL);
    if (flags < 0 || ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      // Kept before close, which may overwrite errno.
      const SystemError error = errno;
      ::close(file);
      file = NoFile();
      return error;
    }
    return 0;
  }
  SystemError Write(NativeFile file, std::string_view data, std::size_t& written) override {
    for (;;) {
      const ssize_t n = ::write(file, data.data(), data.size());
      if (n >= 0) {
        written = static_cast<std::size_t>(n);
        return 0;
      }
      // EINTR means no byte was taken, so the same data can be offered again; a short write
      // returns its count and WriteAll offers the rest.
      if (errno != EINTR) return errno;
    }
  }
  SystemError SetMode(NativeFile file, unsigned mode) override {
    // Unlike the mode given to open, these bits are not reduced by the umask.
    return ::fchmod(file, static_cast<mode_t>(mode)) == 0 ? 0 : errno;
  }
  SystemError Flush(NativeFile file) override { return ::fsync(file) == 0 ? 0 : errno; }
  SystemError Close(NativeFile file) override { return ::close(file) == 0 ? 0 : errno; }
  SystemError Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  SystemError Remove(const std::filesystem::path& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
  }
  SystemError FlushFolder(const std::filesystem::path& folder) override {
    FileHandle dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The returned errno is copied before dir's destructor runs, so nothing done there can change
    // the reported error.
    if (!dir.valid() || ::fsync(dir.get()) != 0) return errno;
    return 0;
  }

 private:
  static SystemError Open(const std::filesystem::path& path, int flags, NativeFile& file) {
    // The umask takes bits from 0666 for a new file: with 022 it gets 0644. A failed open leaves
    // `file` as the caller set it.
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return errno;
    file = fd;
    return 0;
  }
};

}  // namespace

FileSystemOps& RealFileSystem() {
  static PosixFileSystem real;
  return real;
}

namespace detail {

bool AlreadyThere(SystemError error) { return error == EEXIST; }

// A full disk (ENOSPC) is not among these, so temporaryRefused() is false for it.
bool RefusesNewFile(SystemError error) { return error == EACCES || error == EPERM || error == ENAMETOOLONG; }

SystemError NoProgress() { return EIO; }

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

}  // namespace detail
}  // namespace brisolet::files
