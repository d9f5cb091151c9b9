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
    // The bits of the anchors that must equal: 0xFF unless the pattern fixes no whole
    // byte and its anchors are nibbles ("4?"); then masked anchors says so, and the
    // kernels compare the anchors under these masks.
    unsigned char mask1 = 0xFF;
    unsigned char mask2 = 0xFF;
    bool maskedAnchors = false;
    // Mask bytes are the bits that must be equal: 0xFF for a whole byte, 0xF0 or 0x0F
    // for a nibble, 0 at wildcards.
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

// The kernels for plans with masked anchors are separate functions, so that the others
// pay nothing for them.
ScanFunction ScalarForward(bool maskedAnchors = false);
ScanFunction ScalarBackward(bool maskedAnchors = false);
#if defined(__x86_64__)
ScanFunction Sse2Forward(bool maskedAnchors = false);
ScanFunction Sse2Backward(bool maskedAnchors = false);
ScanFunction Avx2Forward(bool maskedAnchors = false);
ScanFunction Avx2Backward(bool maskedAnchors = false);
ScanFunction Avx512Forward(bool maskedAnchors = false);
ScanFunction Avx512Backward(bool maskedAnchors = false);
#endif
