#pragma once

#include "platform/Result.h"

#include <cstdint>
#include <string_view>
#include <vector>

// A compiled byte pattern: the bytes to match and, per byte, whether it must match.
struct CPattern {
    std::vector<unsigned char> bytes; // the bits that must match; 0 at wildcard positions
    std::vector<unsigned char> mask;  // 1 where the whole byte must equal, 0 otherwise
    // Per byte, the bits that must equal where only one nibble is fixed ("4?", "?F"),
    // 0 elsewhere; empty when the pattern has no such byte, as every pattern of the
    // first syntax.
    std::vector<unsigned char> nibbles = {};

    size_t Length() const { return bytes.size(); }
    // The bits of byte k that must equal: 0xFF, 0xF0, 0x0F or 0.
    unsigned char Care(size_t k) const { return mask[k] ? 0xFF : nibbles.empty() ? 0 : nibbles[k]; }
    // Whether any bit must match: a pattern without one matches everywhere.
    bool HasFixedBits() const;
};

// 0 to 15 for a hexadecimal digit of either case, 0xFF for every other character.
unsigned char HexDigitValue(char c);

// Why a pattern text does not compile, and where.
enum class PatternError {
    LoneDigit, // a digit or "?" with no second one beside it before the text ends
    NotHex,    // a pair that is neither two hexadecimal digits nor "??"
    BadMask,   // the second syntax's MASK: another length, or a character not x or ?
};
struct CPatternFailure {
    PatternError code = PatternError::NotHex;
    size_t position = 0; // of the pair's first byte in the text; for BadMask, in the mask
};

// Compiles "4D 5A ?? 00"-style text: pairs of hex digits or "??", spaces between
// pairs skipped.
CResult<CPattern, CPatternFailure> CompilePattern(std::string_view text);

// The second syntax's pattern text: what the first accepts, and also nibble
// wildcards ("4?", "?F"), a single "?" between spaces as a whole wildcard byte, and
// the pasted form of code ("\x48\x8B\x05"). mask, when not empty, is one character
// per byte, "x" to keep the byte and "?" to make it a wildcard ("xx??"). Fails where
// the text is malformed, or with BadMask for a mask of another length or with another
// character.
CResult<CPattern, CPatternFailure> CompileExtendedPattern(std::string_view text,
                                                          std::string_view mask);

// The first offset matching in the search direction, starting at
// min(start, size - n): forward up to size - n, backward down to 0.
// Returns false when none matches or the pattern is longer than the image.
bool FindPattern(const unsigned char* image, uint64_t size, const CPattern& pattern, uint64_t start,
                 bool forward, uint64_t& offset);
