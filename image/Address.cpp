/*
 * Turns address text into a typed value, that value into a place in a file, and back into text.
 * ParseAddress takes an optional prefix for the kind and leaves the number to ParseNumber; it
 * judges syntax only. ResolveAddress checks the value against one image, so an address that parsed
 * can still fail there.
 */
#include "image/Address.h"

#include "image/SectionName.h"
#include "platform/HexText.h"

#include <cinttypes>
#include <cstdio>

namespace {

std::optional<uint64_t> ParseNumber(std::string_view text) {
    unsigned base = 10;
    // The size test asks for a digit after the prefix: a bare "0x" stays decimal and is refused at
    // its "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Tested before multiplying, so the value cannot wrap. After 1844674407370955161 in
        // decimal, a final 5 gives UINT64_MAX and passes; a final 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

// Folds only the ASCII capitals of the text, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<CAddress> ParseAddress(std::string_view text) {
    CAddress address;
    if (StartsWithNoCase(text, "rva:")) {
        address.kind = AddressKind::Rva;
        text.remove_prefix(4);
    } else if (StartsWithNoCase(text, "va:")) {
        address.kind = AddressKind::Va;
        text.remove_prefix(3);
    }
    std::optional<uint64_t> value = ParseNumber(text);
    if (!value)
        return std::nullopt;
    address.value = *value;
    return address;
}

CAddressResult ResolveAddress(const CAddress& address, const CExecutableImage& image) {
    // File offsets are settled before the IsMapped test, as they need no mapping. The offset just
    // past the last byte is refused.
    if (address.kind == AddressKind::FileOffset) {
        if (address.value >= image.FileSize())
            return Failure(CAddressFailure{AddressError::OutsideFile, nullptr});
        return CFileLocation{address.value, image.SectionAtOffset(address.value)};
    }
    if (!image.IsMapped())
        return Failure(CAddressFailure{AddressError::NotAnImage, nullptr});
    return address.kind == AddressKind::Rva ? image.RvaToOffset(address.value)
                                            : image.VaToOffset(address.value);
}

std::string FormatAddress(const CAddress& address) {
    const char* prefix = address.kind == AddressKind::Rva  ? "rva:"
                         : address.kind == AddressKind::Va ? "va:"
                                                           : "";
    return prefix + Hex(address.value);
}
