#pragma once

#include "scan/Pattern.h"

#include <optional>
#include <string>
#include <string_view>

// The ways a pattern is written down.
enum class PatternStyle {
    Wib,     // definition entries (the pattern as in VALUE=)
    Hex,     // 48 8B 05 ?? ?? ?? ??
    Single,  // 48 8B 05 ? ? ? ?
    CString, // "\x48\x8B\x05\x00\x00\x00\x00" "xxx????"
    Array,   // { 0x48, 0x8B, 0x05, 0x00, ... } and a mask with one bit per byte
    All,
};

std::optional<PatternStyle> ParsePatternStyle(std::string_view text);

// One line in the style (Wib and Hex give the same text).
std::string PatternLine(const CPattern& pattern, PatternStyle style);
