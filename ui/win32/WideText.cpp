/*
 * Converts text between the program's UTF-8 or CP932 bytes and UTF-16 by asking Windows for the
 * length first, then filling a string of exactly that size.
 */
#include "ui/win32/WideText.h"

#include <windows.h>

namespace {

std::wstring Widen(UINT codePage, const std::string& text) {
    if (text.empty())
        return {};
    // The explicit size keeps a terminator out of the count; a size of 0 would make this call
    // fail, hence the early return.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

} // namespace

std::wstring WideFromUtf8(const std::string& utf8) {
    return Widen(CP_UTF8, utf8);
}

std::wstring WideFromCp932(const std::string& cp932) {
    return Widen(932, cp932);
}

std::string Utf8FromWide(const std::wstring& wide) {
    if (wide.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    // A failed measurement gives length 0 and so an empty result, with no error reported.
    std::string utf8(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), length, nullptr,
                            nullptr);
    return utf8;
}

// "Text|*.txt" becomes "Text\0*.txt\0", and the wstring's own terminator supplies the second
// closing zero.
std::wstring FileDialogFilter(const std::string& utf8Filter) {
    std::wstring filter = WideFromUtf8(utf8Filter);
    for (wchar_t& c : filter)
        if (c == L'|')
            c = L'\0';
    // Two terminating zeros, whatever the text ended with.
    filter.push_back(L'\0');
    return filter;
}
