#pragma once
// Windows only: a key of the current user's registry for one test,
// HKEY_CURRENT_USER\Software\Quorvel\AviTest-<process>-<n>, made fresh and removed with everything
// under it when the test ends. Tests write there and never under the program's own key.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace brisolet::registry::testing {

class WinTestKey {
 public:
  WinTestKey() {
    static std::atomic<int> counter{0};
    path_ = "Software\\Quorvel\\AviTest-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(++counter);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, wide().c_str());  // a leftover of a crashed run
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, wide().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
      throw std::runtime_error("cannot make the test key " + path_);
    }
    ::RegCloseKey(key);
  }
  WinTestKey(const WinTestKey&) = delete;
  WinTestKey& operator=(const WinTestKey&) = delete;
  ~WinTestKey() { ::RegDeleteTreeW(HKEY_CURRENT_USER, wide().c_str()); }

  // Relative to HKEY_CURRENT_USER; only ASCII, so also its UTF-8 form.
  const std::string& path() const { return path_; }
  std::wstring wide() const { return std::wstring(path_.begin(), path_.end()); }
  std::wstring wide(const std::wstring& sub) const { return wide() + L"\\" + sub; }

 private:
  std::string path_;
};

}  // namespace brisolet::registry::testing
