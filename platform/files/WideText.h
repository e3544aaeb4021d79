#pragma once
// Windows only: the program's texts are UTF-8; the wide Win32 API (file names, the registry) takes
// UTF-16.

#ifdef _WIN32

#include <string>
#include <string_view>

namespace brisolet::files {

// UTF-8 bytes to UTF-16 code units and back, each zero kept as a zero. A byte sequence that is not
// UTF-8, or a lone surrogate, becomes U+FFFD. The empty text, and a text too long for the API,
// give the empty text.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace brisolet::files

#endif  // _WIN32
