// Windows only: the registry back end on the real registry of the current user (under Wine in the
// cross build). First what the Win32 API itself does, as measured here, then what the back end makes
// of it: sizes counted in UTF-8 so that the registry class's four-byte rule holds, texts converted
// both ways, the key opened with full access, and the status codes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/registry/WinRegistryBackend.h"
#include "tests/registry/WinTestKey.h"

namespace brisolet::registry {
namespace {

using testing::WinTestKey;
using Bytes = std::vector<std::uint8_t>;

Bytes WideBytes(const std::wstring& text, bool zero) {
  Bytes out((text.size() + (zero ? 1 : 0)) * sizeof(wchar_t));
  std::memcpy(out.data(), text.c_str(), out.size());
  return out;
}

Bytes Utf8Bytes(std::string_view text, bool zero = true) {
  Bytes out(text.begin(), text.end());
  if (zero) out.push_back(0);
  return out;
}

// A key handle of the raw API, closed at the end of its scope.
class RawKey {
 public:
  RawKey(const std::wstring& path, REGSAM access, bool create = true) {
    rc_ = create ? ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     access, nullptr, &key_, nullptr)
                 : ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key_);
  }
  RawKey(const RawKey&) = delete;
  RawKey& operator=(const RawKey&) = delete;
  ~RawKey() {
    if (rc_ == ERROR_SUCCESS) ::RegCloseKey(key_);
  }
  LONG rc() const { return rc_; }
  HKEY get() const { return key_; }

  LONG Set(const wchar_t* name, DWORD type, const Bytes& data) const {
    return ::RegSetValueExW(key_, name, 0, type, data.empty() ? nullptr : data.data(),
                            static_cast<DWORD>(data.size()));
  }
  // The value as the registry holds it (UTF-16 for texts).
  Bytes Get(const wchar_t* name, DWORD* type = nullptr) const {
    DWORD size = 0;
    DWORD t = REG_NONE;
    if (::RegQueryValueExW(key_, name, nullptr, &t, nullptr, &size) != ERROR_SUCCESS) return {};
    Bytes data(size + 1);
    if (::RegQueryValueExW(key_, name, nullptr, &t, data.data(), &size) != ERROR_SUCCESS) return {};
    data.resize(size);
    if (type) *type = t;
    return data;
  }

 private:
  HKEY key_ = nullptr;
  LONG rc_ = ERROR_INVALID_HANDLE;
};

// A key whose access list refuses everybody everything, as an administrator may leave one; its
// owner can still give the access back, which the guard does at the end of the test.
class RefusedKey {
 public:
  explicit RefusedKey(const std::wstring& path) : path_(path) {
    RawKey key(path_, KEY_ALL_ACCESS);
    SECURITY_DESCRIPTOR sd;
    ACL acl;
    ::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    ::InitializeAcl(&acl, sizeof acl, ACL_REVISION);
    ::SetSecurityDescriptorDacl(&sd, TRUE, &acl, FALSE);
    rc_ = ::RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &sd);
  }
  RefusedKey(const RefusedKey&) = delete;
  RefusedKey& operator=(const RefusedKey&) = delete;
  ~RefusedKey() {
    RawKey key(path_, WRITE_DAC, false);
    SECURITY_DESCRIPTOR sd;
    ::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    ::SetSecurityDescriptorDacl(&sd, FALSE, nullptr, FALSE);  // no list: everybody may
    if (key.rc() == ERROR_SUCCESS) ::RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &sd);
  }
  LONG rc() const { return rc_; }

 private:
  std::wstring path_;
  LONG rc_ = ERROR_SUCCESS;
};

// --- the Win32 API, as measured -----------------------------------------------------------------

struct ApiQuery {
  const char* name;
  DWORD type;
  Bytes stored;  // exactly as written with RegSetValueExW
  bool ansi;     // read with RegQueryValueExA instead of RegQueryValueExW
  DWORD capacity;
  LONG rc;     // what the query returns
  DWORD size;  // and the size it reports
};

void PrintTo(const ApiQuery& q, std::ostream* os) { *os << q.name; }

std::vector<ApiQuery> ApiQueries() {
  const Bytes dword = {240, 0, 0, 0};
  return {
      // The registry class asks an integer to fit four bytes. The wide API counts a text in UTF-16,
      // so "240" with its zero does not fit; the ANSI API, on which the class was designed, counts
      // the converted text and says it does, and the type then fails the read.
      {"Sz240_Wide", REG_SZ, WideBytes(L"240", true), false, 4, ERROR_MORE_DATA, 8},
      {"Sz240_Ansi", REG_SZ, WideBytes(L"240", true), true, 4, ERROR_SUCCESS, 4},
      {"Sz24000_Wide", REG_SZ, WideBytes(L"24000", true), false, 4, ERROR_MORE_DATA, 12},
      {"Sz24000_Ansi", REG_SZ, WideBytes(L"24000", true), true, 4, ERROR_MORE_DATA, 6},
      {"Dword_Wide", REG_DWORD, dword, false, 4, ERROR_SUCCESS, 4},
      {"Dword_ZeroCapacity", REG_DWORD, dword, false, 0, ERROR_MORE_DATA, 4},
  };
}

class WinRegistryApiQuery : public ::testing::TestWithParam<ApiQuery> {};

TEST_P(WinRegistryApiQuery, ReturnsAndReports) {
  const ApiQuery& q = GetParam();
  WinTestKey root;
  RawKey key(root.wide(), KEY_ALL_ACCESS);
  ASSERT_EQ(key.Set(L"Vsize", q.type, q.stored), ERROR_SUCCESS);
  Bytes buffer(q.capacity + 1);
  DWORD type = REG_NONE;
  DWORD size = q.capacity;
  const LONG rc = q.ansi ? ::RegQueryValueExA(key.get(), "Vsize", nullptr, &type, buffer.data(), &size)
                         : ::RegQueryValueExW(key.get(), L"Vsize", nullptr, &type, buffer.data(), &size);
  EXPECT_EQ(rc, q.rc);
  EXPECT_EQ(type, q.type);
  EXPECT_EQ(size, q.size);
}

INSTANTIATE_TEST_SUITE_P(Facts, WinRegistryApiQuery, ::testing::ValuesIn(ApiQueries()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WinRegistryApi, MissingKeyOpenedWithoutCreatingIsFileNotFound) {
  WinTestKey root;
  RawKey key(root.wide(L"Missing"), KEY_ALL_ACCESS, false);
  EXPECT_EQ(key.rc(), ERROR_FILE_NOT_FOUND);
}

TEST(WinRegistryApi, WriteOnAKeyOpenedReadOnlyIsAccessDenied) {
  WinTestKey root;
  RawKey key(root.wide(), KEY_READ, false);
  ASSERT_EQ(key.rc(), ERROR_SUCCESS);
  EXPECT_EQ(key.Set(L"Vsize", REG_DWORD, {1, 0, 0, 0}), ERROR_ACCESS_DENIED);
}

TEST(WinRegistryApi, KeyRefusingEverybodyIsAccessDeniedWithFullAccess) {
  WinTestKey root;
  const std::wstring path = root.wide(L"Refused");
  RefusedKey refused(path);
  ASSERT_EQ(refused.rc(), ERROR_SUCCESS);
  EXPECT_EQ(RawKey(path, KEY_ALL_ACCESS, false).rc(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RawKey(path, KEY_ALL_ACCESS, true).rc(), ERROR_ACCESS_DENIED);
}

TEST(WinRegistryApi, TextWrittenWithoutItsZeroGetsOneWhenTheBufferHasOneAfterIt) {
  WinTestKey root;
  RawKey key(root.wide(), KEY_ALL_ACCESS);
  // The count leaves the zero out, but the caller's buffer has it right after the data.
  const wchar_t withZeroAfter[] = L"240";
  ASSERT_EQ(::RegSetValueExW(key.get(), L"a", 0, REG_SZ, reinterpret_cast<const BYTE*>(withZeroAfter),
                             3 * sizeof(wchar_t)),
            ERROR_SUCCESS);
  EXPECT_EQ(key.Get(L"a"), WideBytes(L"240", true));
  // With something else after the data, the text is kept as it was given.
  const wchar_t noZeroAfter[] = {L'2', L'4', L'0', L'x'};
  ASSERT_EQ(::RegSetValueExW(key.get(), L"b", 0, REG_SZ, reinterpret_cast<const BYTE*>(noZeroAfter),
                             3 * sizeof(wchar_t)),
            ERROR_SUCCESS);
  EXPECT_EQ(key.Get(L"b"), WideBytes(L"240", false));
}

// --- the back end's queries ---------------------------------------------------------------------

struct BackendQuery {
  const char* name;
  DWORD type;
  Bytes stored;  // as written with RegSetValueExW
  std::size_t capacity;
  Status status;
  std::uint32_t size;  // as the back end presents it
  Bytes data;          // when the status is Ok
};

void PrintTo(const BackendQuery& q, std::ostream* os) { *os << q.name; }

std::vector<BackendQuery> BackendQueries() {
  const Bytes dword = {240, 0, 0, 0};
  const Bytes qword = {240, 0, 0, 0, 0, 0, 0, 0};
  // "Видео" in UTF-16 and in UTF-8.
  const std::wstring video = L"\u0412\u0438\u0434\u0435\u043e";
  const Bytes videoUtf8 = Utf8Bytes("\xd0\x92\xd0\xb8\xd0\xb4\xd0\xb5\xd0\xbe");
  Bytes oddSz = WideBytes(L"ab", true);
  oddSz.push_back('c');  // half a character after the zero
  Bytes loneSurrogate = WideBytes(L"a", false);
  for (std::uint8_t b : {0x00, 0xd8, 0x00, 0x00}) loneSurrogate.push_back(b);  // U+D800, then zero
  return {
      // Four bytes in UTF-8 fit the four bytes an integer read offers: the read then fails on the
      // type, as in the ANSI code page. Five or more do not fit.
      {"Sz240Fits4", REG_SZ, WideBytes(L"240", true), 4, Status::Ok, 4, Utf8Bytes("240")},
      {"Sz24000DoesNotFit4", REG_SZ, WideBytes(L"24000", true), 4, Status::MoreData, 6, {}},
      {"Sz2400DoesNotFit4", REG_SZ, WideBytes(L"2400", true), 4, Status::MoreData, 5, {}},
      {"SzSizeAsked", REG_SZ, WideBytes(L"240", true), 0, Status::MoreData, 4, {}},
      {"ExpandSz", REG_EXPAND_SZ, WideBytes(L"%HOME%", true), 64, Status::Ok, 7, Utf8Bytes("%HOME%")},
      {"MultiSz",
       REG_MULTI_SZ,
       WideBytes(std::wstring(L"a\0bc\0", 5), true),
       64,
       Status::Ok,
       6,
       {'a', 0, 'b', 'c', 0, 0}},
      {"SzOutsideAnsi", REG_SZ, WideBytes(video, true), 11, Status::Ok, 11, videoUtf8},
      {"SzOutsideAnsiOneShort", REG_SZ, WideBytes(video, true), 10, Status::MoreData, 11, {}},
      {"SzEmpty", REG_SZ, {}, 0, Status::Ok, 0, {}},
      {"SzOddLastByteLeftOut", REG_SZ, oddSz, 64, Status::Ok, 3, Utf8Bytes("ab")},
      {"SzLoneSurrogate", REG_SZ, loneSurrogate, 64, Status::Ok, 5, {'a', 0xef, 0xbf, 0xbd, 0}},
      {"Dword", REG_DWORD, dword, 4, Status::Ok, 4, dword},
      {"DwordSizeAsked", REG_DWORD, dword, 0, Status::MoreData, 4, {}},
      {"QwordDoesNotFit4", REG_QWORD, qword, 4, Status::MoreData, 8, {}},
      {"BinaryOddSize", REG_BINARY, {1, 2, 3}, 4, Status::Ok, 3, {1, 2, 3}},
      {"UnknownType", 0x1234, {9, 8}, 2, Status::Ok, 2, {9, 8}},
  };
}

class WinRegistryBackendQuery : public ::testing::TestWithParam<BackendQuery> {};

TEST_P(WinRegistryBackendQuery, PresentsTheValue) {
  const BackendQuery& q = GetParam();
  WinTestKey root;
  ASSERT_EQ(RawKey(root.wide(), KEY_ALL_ACCESS).Set(L"Value", q.type, q.stored), ERROR_SUCCESS);
  WinRegistryBackend backend(root.path());
  Status status = Status::Failed;
  auto key = backend.open("", false, status);
  ASSERT_NE(key, nullptr);
  const QueryResult r = key->query("Value", q.capacity);
  EXPECT_EQ(r.status, q.status);
  EXPECT_EQ(r.type, q.type);
  EXPECT_EQ(r.size, q.size);
  EXPECT_EQ(r.data, q.data);
}

INSTANTIATE_TEST_SUITE_P(Values, WinRegistryBackendQuery, ::testing::ValuesIn(BackendQueries()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WinRegistryBackend, MissingValueIsNotFound) {
  WinTestKey root;
  WinRegistryBackend backend(root.path());
  Status status = Status::Failed;
  auto key = backend.open("", false, status);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->query("Vsize", 4).status, Status::NotFound);
  EXPECT_EQ(key->query(std::string_view("Vsize\0x", 7), 4).status, Status::NotFound);
}

TEST(WinRegistryBackend, ValueNamesCompareWithoutRegardToCase) {
  WinTestKey root;
  ASSERT_EQ(RawKey(root.wide(), KEY_ALL_ACCESS).Set(L"Vsize", REG_DWORD, {7, 0, 0, 0}), ERROR_SUCCESS);
  WinRegistryBackend backend(root.path());
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey("", false));
  EXPECT_EQ(reg.ReadInteger("VSIZE"), 7);
}

// --- the registry class's rules on the real registry --------------------------------------------

struct IntegerRead {
  const char* name;
  DWORD type;
  Bytes stored;
  std::string error;  // empty: reads 240
};

void PrintTo(const IntegerRead& r, std::ostream* os) { *os << r.name; }

class WinRegistryIntegerRead : public ::testing::TestWithParam<IntegerRead> {};

TEST_P(WinRegistryIntegerRead, AsTheRegistryClassReads) {
  const IntegerRead& c = GetParam();
  WinTestKey root;
  ASSERT_EQ(RawKey(root.wide(), KEY_ALL_ACCESS).Set(L"Vsize", c.type, c.stored), ERROR_SUCCESS);
  WinRegistryBackend backend(root.path());
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey("", false));
  if (c.error.empty()) {
    EXPECT_EQ(reg.ReadInteger("Vsize"), 240);
  } else {
    try {
      reg.ReadInteger("Vsize");
      ADD_FAILURE() << "read without an error";
    } catch (const RegistryError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, WinRegistryIntegerRead,
    ::testing::Values(
        IntegerRead{"Dword", REG_DWORD, {240, 0, 0, 0}, ""},
        IntegerRead{"ThreeDigitText", REG_SZ, WideBytes(L"240", true), "Invalid data type for 'Vsize'"},
        IntegerRead{"FiveDigitText", REG_SZ, WideBytes(L"24000", true), "Failed to get data for 'Vsize'"},
        IntegerRead{"Qword", REG_QWORD, {240, 0, 0, 0, 0, 0, 0, 0}, "Failed to get data for 'Vsize'"},
        IntegerRead{"BinaryOfFour", REG_BINARY, {240, 0, 0, 0}, "Invalid data type for 'Vsize'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WinRegistryBackend, MissingIntegerFailsToGetData) {
  WinTestKey root;
  WinRegistryBackend backend(root.path());
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey("", false));
  EXPECT_THROW(
      {
        try {
          reg.ReadInteger("Vsize");
        } catch (const RegistryError& e) {
          EXPECT_STREQ(e.what(), "Failed to get data for 'Vsize'");
          throw;
        }
      },
      RegistryError);
}

// --- texts --------------------------------------------------------------------------------------

TEST(WinRegistryBackend, FileNameOutsideTheAnsiCodePageSurvivesARoundTrip) {
  WinTestKey root;
  // "C:\Users\Ann\Видео\魚 🐟.avi": Cyrillic, a CJK character, and one outside the BMP.
  const std::string name =
      "C:\\Users\\Ann\\\xd0\x92\xd0\xb8\xd0\xb4\xd0\xb5\xd0\xbe\\\xe9\xad\x9a \xf0\x9f\x90\x9f.avi";
  const std::wstring wide = L"C:\\Users\\Ann\\\u0412\u0438\u0434\u0435\u043e\\\u9b5a \U0001F41F.avi";
  {
    WinRegistryBackend backend(root.path());
    Registry reg(backend);
    ASSERT_TRUE(reg.OpenKey("Avi", true));
    reg.WriteString("FileName", name);
  }
  // The registry holds the text in UTF-16, as every other program reads it.
  DWORD type = REG_NONE;
  EXPECT_EQ(RawKey(root.wide(L"Avi"), KEY_READ, false).Get(L"FileName", &type), WideBytes(wide, true));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  WinRegistryBackend fresh(root.path());
  Registry reg(fresh);
  ASSERT_TRUE(reg.OpenKey("Avi", false));
  EXPECT_EQ(reg.ReadString("FileName"), name);
}

TEST(WinRegistryBackend, TextSetWithoutItsZeroReadsBackWithOne) {
  WinTestKey root;
  WinRegistryBackend backend(root.path());
  Status status = Status::Failed;
  auto key = backend.open("", false, status);
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->set("Vsize", kRegSz, Utf8Bytes("240", false)), Status::Ok);
  EXPECT_EQ(RawKey(root.wide(), KEY_READ, false).Get(L"Vsize"), WideBytes(L"240", true));
  const QueryResult r = key->query("Vsize", 4);
  EXPECT_EQ(r.status, Status::Ok);
  EXPECT_EQ(r.data, Utf8Bytes("240"));
}

TEST(WinRegistryBackend, EmptyTextsHoldOnlyTheirZeroOrNothing) {
  WinTestKey root;
  WinRegistryBackend backend(root.path());
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey("", false));
  reg.WriteString("FileName", "");
  EXPECT_EQ(RawKey(root.wide(), KEY_READ, false).Get(L"FileName"), WideBytes(L"", true));
  EXPECT_EQ(reg.GetDataSize("FileName"), 1);
  EXPECT_EQ(reg.ReadString("FileName"), "");
  Status status = Status::Failed;
  auto key = backend.open("", false, status);
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->set("ImageFile", kRegSz, {}), Status::Ok);
  DWORD type = REG_NONE;
  EXPECT_EQ(RawKey(root.wide(), KEY_READ, false).Get(L"ImageFile", &type), Bytes{});
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(reg.ReadString("ImageFile"), "");
}

TEST(WinRegistryBackend, TextWithZerosInsideKeepsThem) {
  WinTestKey root;
  WinRegistryBackend backend(root.path());
  Status status = Status::Failed;
  auto key = backend.open("", false, status);
  ASSERT_NE(key, nullptr);
  const Bytes multi = {'a', 0, 'b', 'c', 0, 0};
  ASSERT_EQ(key->set("List", kRegMultiSz, multi), Status::Ok);
  EXPECT_EQ(RawKey(root.wide(), KEY_READ, false).Get(L"List"), WideBytes(std::wstring(L"a\0bc\0", 5), true));
  EXPECT_EQ(key->query("List", 64).data, multi);
}

TEST(WinRegistryBackend, BytesThatAreNoUtf8BecomeTheReplacementCharacter) {
  WinTestKey root;
  WinRegistryBackend backend(root.path());
  Status status = Status::Failed;
  auto key = backend.open("", false, status);
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->set("FileName", kRegSz, Bytes{'a', 0xe9, 'b', 0}), Status::Ok);
  EXPECT_EQ(RawKey(root.wide(), KEY_READ, false).Get(L"FileName"), WideBytes(L"a\ufffdb", true));
}

TEST(WinRegistryBackend, OtherDataIsWrittenByteForByte) {
  WinTestKey root;
  WinRegistryBackend backend(root.path());
  Status status = Status::Failed;
  auto key = backend.open("", false, status);
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->set("Blob", kRegBinary, Bytes{1, 0, 0xe9}), Status::Ok);
  ASSERT_EQ(key->set("Nothing", kRegNone, {}), Status::Ok);
  DWORD type = REG_NONE;
  RawKey raw(root.wide(), KEY_READ, false);
  EXPECT_EQ(raw.Get(L"Blob", &type), (Bytes{1, 0, 0xe9}));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(raw.Get(L"Nothing", &type), Bytes{});
  EXPECT_EQ(type, static_cast<DWORD>(REG_NONE));
}

TEST(WinRegistryBackend, NameHoldingAZeroIsRefused) {
  WinTestKey root;
  WinRegistryBackend backend(root.path());
  Registry reg(backend);
  ASSERT_TRUE(reg.OpenKey("", false));
  // Written as it is, the name would end at the zero and replace "Vsize".
  RawKey(root.wide(), KEY_ALL_ACCESS).Set(L"Vsize", REG_DWORD, {1, 0, 0, 0});
  EXPECT_THROW(reg.WriteInteger(std::string_view("Vsize\0x", 7), 2), RegistryError);
  EXPECT_EQ(reg.ReadInteger("Vsize"), 1);
}

// --- keys ---------------------------------------------------------------------------------------

TEST(WinRegistryBackend, MissingKeyIsNotFoundUntilCreated) {
  WinTestKey root;
  WinRegistryBackend backend(root.path());
  Status status = Status::Ok;
  EXPECT_EQ(backend.open("Software\\Quorvel\\Avi", false, status), nullptr);
  EXPECT_EQ(status, Status::NotFound);
  EXPECT_EQ(RawKey(root.wide(L"Software"), KEY_READ, false).rc(), ERROR_FILE_NOT_FOUND)
      << "opening without creating makes nothing";
  EXPECT_NE(backend.open("Software\\Quorvel\\Avi", true, status), nullptr);
  EXPECT_EQ(status, Status::Ok);
  EXPECT_EQ(RawKey(root.wide(L"Software\\Quorvel\\Avi"), KEY_READ, false).rc(), ERROR_SUCCESS);
  // With or without a leading backslash, as the settings file takes it.
  EXPECT_NE(backend.open("\\Software\\Quorvel\\Avi", false, status), nullptr);
}

TEST(WinRegistryBackend, KeyRefusingFullAccessIsNotOpened) {
  WinTestKey root;
  RefusedKey refused(root.wide(L"Avi"));
  ASSERT_EQ(refused.rc(), ERROR_SUCCESS);
  WinRegistryBackend backend(root.path());
  for (bool create : {false, true}) {
    SCOPED_TRACE(create ? "create" : "open");
    Status status = Status::Ok;
    EXPECT_EQ(backend.open("Avi", create, status), nullptr);
    EXPECT_EQ(status, Status::AccessDenied);
  }
  Registry reg(backend);
  EXPECT_FALSE(reg.OpenKey("Avi", false));
  EXPECT_FALSE(reg.OpenKey("Avi", true));
  EXPECT_THROW(reg.WriteString("FileName", "x"), RegistryError) << "Failed to set data for 'FileName'";
}

TEST(WinRegistryBackend, KeyPathHoldingAZeroIsRefused) {
  WinTestKey root;
  WinRegistryBackend backend(root.path());
  Status status = Status::Ok;
  EXPECT_EQ(backend.open(std::string_view("Avi\0x", 5), true, status), nullptr);
  EXPECT_EQ(status, Status::Failed);
  EXPECT_EQ(RawKey(root.wide(L"Avi"), KEY_READ, false).rc(), ERROR_FILE_NOT_FOUND);
}

TEST(WinRegistryBackend, DefaultBackendIsTheCurrentUsersRegistry) {
  WinTestKey root;
  auto backend = MakeDefaultBackend();
  ASSERT_NE(dynamic_cast<WinRegistryBackend*>(backend.get()), nullptr);
  {
    Registry reg(*backend);
    ASSERT_TRUE(reg.OpenKey(root.path() + "\\Avi", true));
    reg.WriteInteger("Vsize", 240);
  }
  DWORD type = REG_NONE;
  EXPECT_EQ(RawKey(root.wide(L"Avi"), KEY_READ, false).Get(L"Vsize", &type), (Bytes{240, 0, 0, 0}));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
}

}  // namespace
}  // namespace brisolet::registry
