#include "scan/internal/ByteHistogram.h"

#include <algorithm>

namespace {

constexpr uint64_t SLICE = 4096;

} // namespace

void CByteHistogram::Sample(const unsigned char* image, uint64_t size, bool withPairs,
                            uint64_t budget) {
    m_bytes.fill(0);
    m_pairs.assign(withPairs ? 65536 : 0, 0);
    m_byteCount = 0;
    m_pairCount = 0;

    // Slices spread over the whole image, so that code, data and padding all count.
    const uint64_t slice = std::min<uint64_t>(SLICE, std::max<uint64_t>(budget, 1));
    uint64_t slices = std::max<uint64_t>(budget / slice, 1);
    if (size <= budget)
        slices = 1;
    const uint64_t length = size <= budget ? size : slice;
    const uint64_t stride = slices > 1 ? (size - length) / (slices - 1) : 0;
    // Four tables of counts, summed at the end: one alone makes each count wait for the
    // one before it whenever two neighbouring bytes are equal, as in runs of padding.
    uint32_t counts[4][256] = {};
    for (uint64_t s = 0; s < slices; ++s) {
        const unsigned char* p = image + s * stride;
        uint64_t i = 0;
        for (; i + 4 <= length; i += 4) {
            ++counts[0][p[i]];
            ++counts[1][p[i + 1]];
            ++counts[2][p[i + 2]];
            ++counts[3][p[i + 3]];
        }
        for (; i < length; ++i)
            ++counts[0][p[i]];
        m_byteCount += length;
        if (withPairs && length >= 2) {
            for (uint64_t i = 0; i + 1 < length; ++i)
                ++m_pairs[p[i] | p[i + 1] << 8];
            m_pairCount += length - 1;
        }
    }
    for (unsigned v = 0; v < 256; ++v)
        m_bytes[v] = counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
}

double CByteHistogram::ByteRate(unsigned char value) const {
    // Half a count for a byte never seen keeps the unseen ones ordered below the rest.
    const double count = m_bytes[value] ? m_bytes[value] : 0.5;
    return count / static_cast<double>(std::max<uint64_t>(m_byteCount, 1));
}

double CByteHistogram::PairRate(unsigned char first, unsigned char second) const {
    const double product = ByteRate(first) * ByteRate(second);
    // Without pair counts the two bytes are treated as independent.
    if (m_pairs.empty())
        return product;
    const uint32_t count = m_pairs[first | second << 8];
    const double total = static_cast<double>(std::max<uint64_t>(m_pairCount, 1));
    // An unseen pair rates at most half a count, however common its bytes are.
    if (count == 0)
        return std::min(product, 0.5 / total);
    return count / total;
}
