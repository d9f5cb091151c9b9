#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// What a scan kernel needs of a pattern: two anchor bytes that every match has at
// fixed distances from its start, and the whole pattern for the final comparison.
struct CScanPlan {
    uint64_t length = 0;
    uint64_t pos1 = 0; // the rarer anchor
    uint64_t pos2 = 0; // may equal pos1 when the pattern has one fixed byte
    unsigned char byte1 = 0;
    unsigned char byte2 = 0;
    // Mask bytes are 0xFF where the byte must be equal, 0 at wildcards.
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> mask;

    // Whether the pattern matches the length bytes at at.
    bool Verify(const unsigned char* at) const {
        const unsigned char* want8 = bytes.data();
        const unsigned char* care8 = mask.data();
        uint64_t k = 0;
        for (; k + 8 <= length; k += 8) {
            uint64_t word, want, care;
            std::memcpy(&word, at + k, 8);
            std::memcpy(&want, want8 + k, 8);
            std::memcpy(&care, care8 + k, 8);
            if ((word ^ want) & care)
                return false;
        }
        for (; k < length; ++k) {
            if ((at[k] ^ want8[k]) & care8[k])
                return false;
        }
        return true;
    }
};

// The first verified candidate among the count offsets from lo on: the lowest one
// forward, the highest one backward. Every byte read lies within [lo, lo + count - 1 +
// length - 1], so an image of lo + count - 1 + length bytes is never read past.
using ScanFunction = bool (*)(const CScanPlan& plan, const unsigned char* image, uint64_t lo,
                              uint64_t count, uint64_t& offset);

ScanFunction ScalarForward();
ScanFunction ScalarBackward();
#if defined(__x86_64__)
ScanFunction Sse2Forward();
ScanFunction Sse2Backward();
ScanFunction Avx2Forward();
ScanFunction Avx2Backward();
#endif
