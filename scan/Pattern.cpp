#include "scan/Pattern.h"

#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"

#include <algorithm>

namespace {

// One byte of the pattern: value holds the bits that must match, care says which.
void AppendByte(CPattern& pattern, unsigned char value, unsigned char care) {
    pattern.bytes.push_back(static_cast<unsigned char>(value & care));
    pattern.mask.push_back(care == 0xFF ? 1 : 0);
    const bool nibble = care != 0 && care != 0xFF;
    if (nibble && pattern.nibbles.empty())
        pattern.nibbles.assign(pattern.bytes.size() - 1, 0);
    if (nibble || !pattern.nibbles.empty())
        pattern.nibbles.push_back(nibble ? care : 0);
}

// One hexadecimal digit or "?" of a pair: its value and the four bits it fixes.
bool ReadNibble(char c, unsigned char& value, unsigned char& care) {
    if (c == '?') {
        value = 0;
        care = 0;
        return true;
    }
    value = HexDigitValue(c);
    care = 0xF;
    return value != 0xFF;
}

CResult<void, CPatternFailure> CompilePastedBytes(std::string_view text, CPattern& pattern) {
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // "\x" and two digits: a piece of another form is not hex, one cut short lone.
        if (text[i] != '\\' || (i + 1 < text.size() && text[i + 1] != 'x' && text[i + 1] != 'X'))
            return Failure(CPatternFailure{PatternError::NotHex, i});
        if (text.size() - i < 4)
            return Failure(CPatternFailure{PatternError::LoneDigit, i});
        const unsigned char h = HexDigitValue(text[i + 2]), l = HexDigitValue(text[i + 3]);
        if (h == 0xFF || l == 0xFF)
            return Failure(CPatternFailure{PatternError::NotHex, i});
        AppendByte(pattern, static_cast<unsigned char>((h << 4) | l), 0xFF);
        i += 4;
    }
    return {};
}

CResult<void, CPatternFailure> CompileExtendedPairs(std::string_view text, CPattern& pattern) {
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // "?" standing alone is a whole wildcard byte, as signature makers print it.
        if (text[i] == '?' && (i + 1 == text.size() || text[i + 1] == ' ')) {
            AppendByte(pattern, 0, 0);
            ++i;
            continue;
        }
        if (i + 1 >= text.size())
            return Failure(CPatternFailure{PatternError::LoneDigit, i});
        unsigned char high, highCare, low, lowCare;
        if (!ReadNibble(text[i], high, highCare) || !ReadNibble(text[i + 1], low, lowCare))
            return Failure(CPatternFailure{PatternError::NotHex, i});
        AppendByte(pattern, static_cast<unsigned char>((high << 4) | low),
                   static_cast<unsigned char>((highCare << 4) | lowCare));
        i += 2;
    }
    return {};
}

} // namespace

bool CPattern::HasFixedBits() const {
    return std::find(mask.begin(), mask.end(), 1) != mask.end() ||
           std::any_of(nibbles.begin(), nibbles.end(), [](unsigned char c) { return c != 0; });
}

unsigned char HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned char>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned char>(c - 'A' + 10);
    return 0xFF;
}

CResult<CPattern, CPatternFailure> CompilePattern(std::string_view text) {
    CPattern pattern;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size())
            return Failure(CPatternFailure{PatternError::LoneDigit, i});
        char high = text[i], low = text[i + 1];
        i += 2;
        if (high == '?' && low == '?') {
            pattern.bytes.push_back(0);
            pattern.mask.push_back(0);
            continue;
        }
        unsigned char h = HexDigitValue(high), l = HexDigitValue(low);
        if (h == 0xFF || l == 0xFF)
            return Failure(CPatternFailure{PatternError::NotHex, i - 2});
        pattern.bytes.push_back(static_cast<unsigned char>((h << 4) | l));
        pattern.mask.push_back(1);
    }
    return pattern;
}

CResult<CPattern, CPatternFailure> CompileExtendedPattern(std::string_view text,
                                                          std::string_view mask) {
    CPattern pattern;
    const size_t first = text.find_first_not_of(' ');
    const bool pasted = first != std::string_view::npos && text[first] == '\\';
    if (CResult<void, CPatternFailure> compiled =
            pasted ? CompilePastedBytes(text, pattern) : CompileExtendedPairs(text, pattern);
        !compiled)
        return Failure(compiled.Error());
    if (mask.empty())
        return pattern;
    if (mask.size() != pattern.Length())
        return Failure(
            CPatternFailure{PatternError::BadMask, std::min(mask.size(), pattern.Length())});
    for (size_t k = 0; k < mask.size(); ++k) {
        if (mask[k] == '?') {
            pattern.bytes[k] = 0;
            pattern.mask[k] = 0;
            if (!pattern.nibbles.empty())
                pattern.nibbles[k] = 0;
        } else if (mask[k] != 'x') {
            return Failure(CPatternFailure{PatternError::BadMask, k});
        }
    }
    return pattern;
}

bool FindPattern(const unsigned char* image, uint64_t size, const CPattern& pattern, uint64_t start,
                 bool forward, uint64_t& offset) {
    CByteHistogram histogram;
    histogram.Sample(image, size, false, CByteHistogram::SMALL_BUDGET);
    return CPatternScanner(pattern, histogram).Find(image, size, start, forward, offset);
}
