#pragma once

#include <string>
#include <string_view>

// Paths and messages cross the Win32 calls as UTF-16 and the rest of the program as
// UTF-8. Ill-formed input becomes U+FFFD rather than failing.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
