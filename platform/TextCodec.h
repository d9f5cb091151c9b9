#pragma once

#include <string>
#include <string_view>

// CP932 <-> UTF-8 through iconv. Bytes that are not valid CP932 become U+FFFD;
// characters CP932 cannot hold become "?".
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
