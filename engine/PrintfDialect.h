#pragma once

#include "platform/InputLimits.h"

#include <cstdint>
#include <string>
#include <string_view>

// The printf dialect of the [FORMAT] placeholders: flags - + space # 0, width,
// precision, '*', conversions d i u o x X c, size prefixes I64 h l I32, applied to a
// list of exactly two 32-bit argument words (low word of the value, then high word).
enum class FormatStatus {
    Ok,
    TooLong,      // the formatted text would exceed MAX_FORMATTED_TEXT characters
    Unsupported,  // a conversion for strings, pointers, counts, wide characters or floats
    TooManyWords, // the format needs more than the two argument words
};

// format is the whole printf format, "%" included. On Ok, out holds the formatted
// text cut at its first zero byte.
FormatStatus FormatTwoWords(std::string_view format, uint32_t low, uint32_t high, std::string& out);
