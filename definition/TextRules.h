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

// The text without white space at either end. It walks by characters: a lead byte and
// the byte after it are one character and never white space, even when that byte is
// a CR or a space.
inline std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size() && IsWhiteSpace(text[begin]))
        ++begin;
    size_t end = begin;
    for (size_t i = begin; i < text.size(); ++i) {
        if (IsLeadByte(text[i]) && i + 1 < text.size()) {
            end = ++i + 1;
        } else if (!IsWhiteSpace(text[i])) {
            end = i + 1;
        }
    }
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
