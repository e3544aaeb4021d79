#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.

#include <cstdlib>
#ifdef _WIN32
#include <process.h>
#endif
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace brisolet::design::testing {

class TempDir {
 public:
  TempDir() {
#ifdef _WIN32
    // Windows has no mkdtemp: a folder named after the process and a counter, the first not taken.
    static int counter = 0;
    const std::string stem = "brisolet-design-" + std::to_string(::_getpid()) + "-";
    for (int attempt = 0; path_.empty(); ++attempt) {
      if (attempt == 1000) throw std::runtime_error("cannot make a temporary folder");
      const auto candidate = std::filesystem::temp_directory_path() / (stem + std::to_string(++counter));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "brisolet-design-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace brisolet::design::testing
