#pragma once

#include "image/ImageError.h"

#include <cstdint>
#include <span>

// Makes a memory dump's headers give base as the image base, so that the dump read as
// mapped (without a base of its own) has its VAs where the image was loaded: a PE's
// ImageBase field; an ELF file's program headers' addresses and its entry point,
// moved by the difference between base and the lowest loadable segment's address. A
// dump that is neither PE nor ELF is left as it is; one whose headers do not parse, or
// a 32-bit image that base would put past 4 GiB, gives the failure and is not changed.
CImageResult SetImageBase(std::span<unsigned char> dump, uint64_t base);
