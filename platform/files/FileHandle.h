#pragma once
// An open file of the system, closed when its owner goes: a file descriptor on POSIX, a HANDLE on
// Windows.

#include <cstdint>

namespace brisolet::files {

#ifdef _WIN32
using NativeFile = void*;  // a HANDLE
#else
using NativeFile = int;  // a file descriptor
#endif

// What stands for no file: -1, or on Windows INVALID_HANDLE_VALUE.
inline NativeFile NoFile() {
#ifdef _WIN32
  return reinterpret_cast<NativeFile>(static_cast<std::intptr_t>(-1));
#else
  return -1;
#endif
}

// Closes `file`; false when the system reports an error, which for a written file means that data
// may be lost.
bool CloseFile(NativeFile file);

class FileHandle {
 public:
  explicit FileHandle(NativeFile file = NoFile()) : file_(file) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { Close(); }

  NativeFile get() const { return file_; }
  bool valid() const { return file_ != NoFile(); }
  // Closes now and says whether closing succeeded (a delayed write error shows here).
  bool Close() {
    if (!valid()) return true;
    const NativeFile file = file_;
    file_ = NoFile();
    return CloseFile(file);
  }

 private:
  NativeFile file_;
};

}  // namespace brisolet::files
