#pragma once

#include <cstddef>
#include <string_view>

// Byte-level text rules shared by the reader and the engine. Text is CP932.

// White space: the bytes 0x09 to 0x0D and 0x20; no byte of 0x80 or above.
inline bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A CP932 lead byte: the first byte of a double-byte character.
inline bool IsLeadByte(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// 0 to 15 for a hexadecimal digit of either case, -1 for any other byte.
inline int HexDigitNumber(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

inline bool IsHexDigit(char c) {
    return HexDigitNumber(c) >= 0;
}

inline char FoldAsciiCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Equal when only the case of the ASCII letters differs.
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i]))
            return false;
    }
    return true;
}

inline std::string_view Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Position of the first c at or after from, stepping over double-byte characters
// (a lead byte and the byte after it together); npos when there is none.
inline size_t FindCharacter(std::string_view text, char c, size_t from = 0) {
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == c)
            return i;
        if (IsLeadByte(text[i]))
            ++i;
    }
    return std::string_view::npos;
}
