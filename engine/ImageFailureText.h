#pragma once

#include "image/Address.h"
#include "image/ImageError.h"
#include "messages/Language.h"

#include <cstdint>
#include <string>

// The texts of an image's headers that could not be used, for a person (CP932).

// The kind of failure from the catalog, and where it was found: "two sections overlap
// (.data)".
std::string ImageFailureMessage(const CImageFailure& failure, Language language);

// Why address stands for no byte of the file: "address rva:0x2004 lies in .bss, which
// has no bytes in the file".
std::string AddressFailureMessage(const CAddressFailure& failure, const CAddress& address,
                                  Language language);

// What a file of fileSize bytes that is neither PE nor ELF is, to stand in a sentence
// about it: "an empty file", or "not an executable image (neither PE nor ELF)".
std::string NotAnImageMessage(uint64_t fileSize, Language language);
