#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A compiled byte pattern: the bytes to match and, per byte, whether it must match.
struct CPattern {
    std::vector<unsigned char> bytes; // 0 at wildcard positions
    std::vector<unsigned char> mask;  // 1 where the byte must equal, 0 for "??"

    size_t Length() const { return bytes.size(); }
};

// 0 to 15 for a hexadecimal digit of either case, 0xFF for every other character.
unsigned char HexDigitValue(char c);

// Compiles "4D 5A ?? 00"-style text: pairs of hex digits or "??", spaces between
// pairs skipped. False for a malformed text.
bool CompilePattern(std::string_view text, CPattern& pattern);

// The first offset matching in the search direction, starting at
// min(start, size - n): forward up to size - n, backward down to 0.
// Returns false when none matches or the pattern is longer than the image.
bool FindPattern(const unsigned char* image, uint64_t size, const CPattern& pattern, uint64_t start,
                 bool forward, uint64_t& offset);
