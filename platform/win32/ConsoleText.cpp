/*
 * Converts UTF-8 to the console's output code page by way of UTF-16.
 */
#include "platform/ConsoleText.h"

#include "platform/win32/Unicode.h"

#include <climits>
#include <windows.h>

std::string ToConsoleText(std::string_view utf8) {
    // Without a console there is no code page to meet: the text stays UTF-8.
    const UINT codePage = GetConsoleOutputCP();
    if (codePage == 0 || codePage == CP_UTF8)
        return std::string(utf8);
    const std::wstring wide = WideFromUtf8(utf8);
    if (wide.empty() || wide.size() > INT_MAX)
        return std::string();
    const int length = static_cast<int>(wide.size());
    // Without an output buffer the call only measures the bytes needed. The length is passed
    // explicitly, so no terminating zero is counted here or written below.
    const int needed =
        WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::string(utf8);
    std::string text(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), length, text.data(), needed, nullptr, nullptr);
    return text;
}
