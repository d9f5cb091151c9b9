#include "signature/PatternText.h"
#include "platform/HexText.h"

// Names match exactly, case included; other text gives nullopt.
std::optional<PatternStyle> ParsePatternStyle(std::string_view text) {
    if (text == "wib")
        return PatternStyle::Wib;
    if (text == "hex")
        return PatternStyle::Hex;
    if (text == "single")
        return PatternStyle::Single;
    if (text == "c")
        return PatternStyle::CString;
    if (text == "array")
        return PatternStyle::Array;
    if (text == "all")
        return PatternStyle::All;
    return std::nullopt;
}

std::string PatternLine(const CPattern& pattern, PatternStyle style) {
    std::string line;
    const size_t n = pattern.Length();
    switch (style) {
    case PatternStyle::Wib:
    case PatternStyle::Hex:
    case PatternStyle::Single:
    case PatternStyle::All:
        for (size_t k = 0; k < n; ++k) {
            if (k)
                line += ' ';
            if (pattern.mask[k])
                line += HexDigits(pattern.bytes[k], 2);
            else
                line += style == PatternStyle::Single ? "?" : "??";
        }
        return line;
    case PatternStyle::CString: {
        std::string mask;
        line = "\"";
        for (size_t k = 0; k < n; ++k) {
            line += "\\x" + HexDigits(pattern.mask[k] ? pattern.bytes[k] : 0, 2);
            mask += pattern.mask[k] ? 'x' : '?';
        }
        return line + "\" \"" + mask + "\"";
    }
    case PatternStyle::Array: {
        // Bit k % 8 of mask byte k / 8 is set where byte k must equal.
        std::string mask;
        line = "{ ";
        for (size_t k = 0; k < n; ++k) {
            line += (k ? ", " : "") + Hex(pattern.mask[k] ? pattern.bytes[k] : 0, 2);
            if (k % 8 == 0) {
                unsigned char bits = 0;
                for (size_t j = k; j < n && j < k + 8; ++j)
                    bits |= static_cast<unsigned char>(pattern.mask[j] ? 1u << (j - k) : 0u);
                mask += (k ? ", " : "") + Hex(bits, 2);
            }
        }
        return line + " } { " + mask + " }";
    }
    }
    return line;
}
