#pragma once

#include <cstdint>
#include <string>

// The one way numbers are written in hexadecimal for a person or a definition:
// upper-case digits, at least width of them (zero-padded).
std::string HexDigits(uint64_t value, unsigned width = 1);

// The same after "0x": 0x1A2B, or 0x00001A2B with width 8.
std::string Hex(uint64_t value, unsigned width = 1);
