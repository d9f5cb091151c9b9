#pragma once

#include "image/ExecutableImage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class AddressKind { FileOffset, Rva, Va };

// An address as a user writes it: "0x1234" (file offset), "rva:0x1234" or
// "va:0x140001234". Decimal digits are accepted too.
struct CAddress {
    AddressKind kind = AddressKind::FileOffset;
    uint64_t value = 0;
};

std::optional<CAddress> ParseAddress(std::string_view text);

// The file offset an address stands for, with the section named there; or why it
// stands for none.
CAddressResult ResolveAddress(const CAddress& address, const CExecutableImage& image);

// The address as a user writes it: "rva:0x2004".
std::string FormatAddress(const CAddress& address);
