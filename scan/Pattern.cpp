/*
 * Turns pattern text into bytes and a mask, and answers a single query by sampling the image's
 * byte counts, preparing a scanner from them and running it once.
 */
#include "scan/Pattern.h"

#include "scan/internal/ByteHistogram.h"
#include "scan/internal/PatternScanner.h"

unsigned char HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned char>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned char>(c - 'A' + 10);
    return 0xFF;
}

bool CompilePattern(std::string_view text, CPattern& pattern) {
    // A reused pattern must not keep old bytes. On failure it holds the pairs read so far; empty
    // text succeeds with length 0.
    pattern.bytes.clear();
    pattern.mask.clear();
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // Also keeps the read of text[i + 1] in range: "4D 5" fails here at i = 3.
        if (i + 1 >= text.size())
            return false;
        char high = text[i], low = text[i + 1];
        i += 2;
        if (high == '?' && low == '?') {
            pattern.bytes.push_back(0);
            pattern.mask.push_back(0);
            continue;
        }
        // A half wildcard such as "4?" ends up here and is refused, since '?' gives 0xFF.
        unsigned char h = HexDigitValue(high), l = HexDigitValue(low);
        if (h == 0xFF || l == 0xFF)
            return false;
        pattern.bytes.push_back(static_cast<unsigned char>((h << 4) | l));
        pattern.mask.push_back(1);
    }
    return true;
}

bool FindPattern(const unsigned char* image, uint64_t size, const CPattern& pattern, uint64_t start,
                 bool forward, uint64_t& offset) {
    CByteHistogram histogram;
    histogram.Sample(image, size, false, CByteHistogram::SMALL_BUDGET);
    return CPatternScanner(pattern, histogram).Find(image, size, start, forward, offset);
}
