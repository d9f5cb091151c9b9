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

enum class AddressError {
    None,
    OutsideFile, // at or past the end of the file
    NoFileBytes, // mapped, but not by bytes of the file (.bss)
    Unmapped,    // in no section or segment of the image
    NotAnImage,  // an RVA or VA for a file that is neither PE nor ELF
};

struct CResolvedAddress {
    AddressError error = AddressError::None;
    uint64_t offset = 0;
    std::string section; // the section named at the address, where there is one

    explicit operator bool() const { return error == AddressError::None; }
};

// The file offset an address stands for.
CResolvedAddress ResolveAddress(const CAddress& address, const CExecutableImage& image);

// A one-line English reason for an address error, naming the address.
std::string AddressErrorMessage(AddressError error, const CAddress& address,
                                const std::string& section = "");
std::string FormatAddress(const CAddress& address);
