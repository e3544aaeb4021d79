#include "platform/registry/WinRegistryBackend.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files/WideText.h"

namespace brisolet::registry {

using files::Utf8FromWide;
using files::WideFromUtf8;

namespace {

Status FromError(LONG error) {
  switch (error) {
    case ERROR_SUCCESS:
      return Status::Ok;
    case ERROR_FILE_NOT_FOUND:
      return Status::NotFound;
    case ERROR_MORE_DATA:
      return Status::MoreData;
    case ERROR_ACCESS_DENIED:
      return Status::AccessDenied;
    default:
      return Status::Failed;
  }
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The registry's names end at their first zero; a name holding one would reach another value.
bool HoldsZero(std::string_view s) { return s.find('\0') != std::string_view::npos; }

// A name the registry can take: no zero inside, and one that converts (only a name longer than any
// the registry allows does not, and it must not turn into the empty name of the default value).
bool Convert(std::string_view name, std::wstring& wide) {
  if (HoldsZero(name)) return false;
  wide = WideFromUtf8(name);
  return name.empty() || !wide.empty();
}

// What a caller asked for, with the data in the form it is presented: UTF-8 for texts.
QueryResult Present(DWORD type, std::vector<std::uint8_t> data, std::size_t capacity) {
  QueryResult r;
  r.type = type;
  r.size = static_cast<std::uint32_t>(std::min<std::size_t>(data.size(), UINT32_MAX));
  if (data.size() > capacity) {
    r.status = Status::MoreData;
    return r;
  }
  r.status = Status::Ok;
  r.data = std::move(data);
  return r;
}

class WinKey : public KeyHandle {
 public:
  explicit WinKey(HKEY key) : key_(key) {}
  WinKey(const WinKey&) = delete;
  WinKey& operator=(const WinKey&) = delete;
  ~WinKey() override { ::RegCloseKey(key_); }

  QueryResult query(std::string_view name, std::size_t capacity) override {
    QueryResult r;
    std::wstring wname;
    if (!Convert(name, wname)) return r;  // no value can have that name
    // One read into a buffer of the capacity asked for, as RegQueryValueEx is meant to be used.
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(capacity, MAXDWORD));
    std::vector<std::uint8_t> buffer(std::max<DWORD>(asked, 1));
    DWORD type = REG_NONE;
    DWORD size = asked;
    const LONG rc = ::RegQueryValueExW(key_, wname.c_str(), nullptr, &type, buffer.data(), &size);
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) {
      r.status = FromError(rc);
      return r;
    }
    // A text's size in UTF-16 says nothing about its size in UTF-8, so a text is read whole and
    // measured after the conversion.
    if (IsText(type)) return QueryWhole(wname, capacity);
    if (rc == ERROR_MORE_DATA) {
      r.status = Status::MoreData;
      r.type = type;
      r.size = size;
      return r;
    }
    buffer.resize(size);
    return Present(type, std::move(buffer), capacity);
  }

  Status set(std::string_view name, ValueType type, std::span<const std::uint8_t> data) override {
    std::wstring wname;
    if (!Convert(name, wname)) return Status::Failed;
    LONG rc = ERROR_SUCCESS;
    if (IsText(type)) {
      const std::wstring text =
          WideFromUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
      const std::size_t bytes = text.size() * sizeof(wchar_t);
      if (bytes > MAXDWORD) return Status::Failed;
      rc = ::RegSetValueExW(key_, wname.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(bytes));
    } else {
      if (data.size() > MAXDWORD) return Status::Failed;
      rc = ::RegSetValueExW(key_, wname.c_str(), 0, type, data.empty() ? nullptr : data.data(),
                            static_cast<DWORD>(data.size()));
    }
    return FromError(rc);
  }

 private:
  // Reads the whole value, again as long as it grows between the size and the read (another
  // process may be writing it), and presents it.
  QueryResult QueryWhole(const std::wstring& wname, std::size_t capacity) {
    QueryResult r;
    DWORD type = REG_NONE;
    DWORD size = 0;
    LONG rc = ::RegQueryValueExW(key_, wname.c_str(), nullptr, &type, nullptr, &size);
    std::vector<std::uint8_t> raw;
    for (int attempt = 0; rc == ERROR_SUCCESS; ++attempt) {
      if (attempt == 16) {
        rc = ERROR_MORE_DATA;  // it keeps growing: give up rather than chase it
        break;
      }
      raw.resize(std::max<DWORD>(size, 1));
      DWORD got = size;
      rc = ::RegQueryValueExW(key_, wname.c_str(), nullptr, &type, raw.data(), &got);
      if (rc == ERROR_MORE_DATA) {
        size = got;
        rc = ERROR_SUCCESS;
        continue;
      }
      raw.resize(got);
      break;
    }
    if (rc != ERROR_SUCCESS) {
      r.status = rc == ERROR_MORE_DATA ? Status::Failed : FromError(rc);
      return r;
    }
    if (!IsText(type)) return Present(type, std::move(raw), capacity);  // changed meanwhile
    // Half a character at the end of a damaged value cannot be converted; it is left out.
    std::wstring wide(raw.size() / sizeof(wchar_t), L'\0');
    if (!wide.empty()) std::memcpy(wide.data(), raw.data(), wide.size() * sizeof(wchar_t));
    const std::string utf8 = Utf8FromWide(wide);
    return Present(type, std::vector<std::uint8_t>(utf8.begin(), utf8.end()), capacity);
  }

  HKEY key_;
};

}  // namespace

std::unique_ptr<KeyHandle> WinRegistryBackend::open(std::string_view path, bool create, Status& status) {
  if (!path.empty() && path.front() == '\\') path.remove_prefix(1);  // the API refuses a leading "\"
  std::string full = root_;
  if (!path.empty()) {
    if (!full.empty()) full += '\\';
    full.append(path);
  }
  std::wstring wpath;
  if (!Convert(full, wpath)) {
    status = Status::Failed;
    return nullptr;
  }
  HKEY key = nullptr;
  const LONG rc = create ? ::RegCreateKeyExW(HKEY_CURRENT_USER, wpath.c_str(), 0, nullptr,
                                             REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr)
                         : ::RegOpenKeyExW(HKEY_CURRENT_USER, wpath.c_str(), 0, KEY_ALL_ACCESS, &key);
  status = FromError(rc);
  if (rc != ERROR_SUCCESS) return nullptr;
  return std::make_unique<WinKey>(key);
}

// On Windows the store is the real registry of the current user.
std::unique_ptr<Backend> MakeDefaultBackend() { return std::make_unique<WinRegistryBackend>(); }

}  // namespace brisolet::registry
