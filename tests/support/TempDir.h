#pragma once
// A fresh folder for one test, removed with everything in it when the test ends (also when the test
// took its own permissions away), and whole-file reads and writes.
//
//   TempDir dir;
//   WriteBytes(dir.File("user.reg"), "REGEDIT4\n");

#include <filesystem>
#include <string>

namespace brisolet::test_support {

class TempDir {
 public:
  TempDir();  // throws std::runtime_error when no folder can be made
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The whole file, byte for byte; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);
// Replaces the file with `bytes`.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace brisolet::test_support
