#pragma once

#include <array>
#include <cstdint>
#include <vector>

// How often byte values and byte pairs occur in an image, counted over evenly spread
// slices of it. Cheap enough to take once per search, exact enough to tell the rare
// bytes of a pattern from the common ones.
class CByteHistogram {
public:
    // Counts up to about budget bytes; the pair counts only when asked for.
    void Sample(const unsigned char* image, uint64_t size, bool withPairs,
                uint64_t budget = DEFAULT_BUDGET);

    // Estimated share of the image's bytes that equal value, never 0.
    double ByteRate(unsigned char value) const;
    // Estimated share of positions holding first followed by second, never 0. Falls
    // back to the product of the byte rates for a pair the sample never saw.
    double PairRate(unsigned char first, unsigned char second) const;

    static constexpr uint64_t DEFAULT_BUDGET = 256 * 1024;
    // Enough for one pattern search on an image seen once.
    static constexpr uint64_t SMALL_BUDGET = 16 * 1024;

private:
    std::array<uint32_t, 256> m_bytes{};
    std::vector<uint32_t> m_pairs; // indexed by first | second << 8
    uint64_t m_byteCount = 0;
    uint64_t m_pairCount = 0;
};
