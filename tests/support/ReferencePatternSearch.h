#pragma once

#include "scan/Pattern.h"

#include <cstdint>

// The pattern search as first written down: every offset from min(start, size - n) in
// the search direction, compared byte by byte. The yardstick for the fast search in
// tests, fuzzing and benchmarks.
inline bool ReferenceFindPattern(const unsigned char* image, uint64_t size, const CPattern& pattern,
                                 uint64_t start, bool forward, uint64_t& offset) {
    const uint64_t n = pattern.Length();
    if (n > size)
        return false;
    const uint64_t last = size - n;
    const uint64_t first = start < last ? start : last;
    auto matches = [&](uint64_t q) {
        for (uint64_t k = 0; k < n; ++k) {
            if ((image[q + k] & pattern.Care(k)) != (pattern.bytes[k] & pattern.Care(k)))
                return false;
        }
        return true;
    };
    for (uint64_t i = 0; forward ? first + i <= last : i <= first; ++i) {
        const uint64_t q = forward ? first + i : first - i;
        if (matches(q)) {
            offset = q;
            return true;
        }
    }
    return false;
}
