#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace brisolet::test_support {

TempDir::TempDir() {
#ifdef _WIN32
  // Windows has no mkdtemp: a folder named after the process and a counter, the first not taken.
  static int counter = 0;
  const std::string stem = "brisolet-test-" + std::to_string(::_getpid()) + "-";
  for (int attempt = 0; path_.empty(); ++attempt) {
    if (attempt == 1000) throw std::runtime_error("cannot make a temporary folder");
    const auto candidate = std::filesystem::temp_directory_path() / (stem + std::to_string(++counter));
    if (std::filesystem::create_directory(candidate)) path_ = candidate;
  }
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "brisolet-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have made the folder unwritable to see a write fail.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace brisolet::test_support
