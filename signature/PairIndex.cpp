/*
 * Sorts file positions into buckets by the two bytes that start there, so a lookup is one slice
 * between neighbouring bounds.
 */
#include "signature/PairIndex.h"

namespace {

// Positions are stored in 32 bits.
constexpr uint64_t MAX_INDEXED = uint64_t{1} << 32;

// Bytes 48 8B give 0x8B48; Positions must form its key the same way.
unsigned Key(const unsigned char* at) {
    return at[0] | at[1] << 8;
}

} // namespace

CPairIndex::CPairIndex(const unsigned char* data, uint64_t size) {
    if (size < 2 || size >= MAX_INDEXED)
        return;
    // A counting sort by pair: counts, bounds, then the positions in order.
    m_starts.assign(65537, 0);
    const uint64_t last = size - 1;
    // Counting one slot up makes the running sum leave bucket k's start in m_starts[k].
    for (uint64_t p = 0; p < last; ++p)
        ++m_starts[Key(data + p) + 1];
    for (size_t k = 1; k < m_starts.size(); ++k)
        m_starts[k] += m_starts[k - 1];
    m_positions.resize(last);
    std::vector<uint32_t> next(m_starts.begin(), m_starts.end() - 1);
    for (uint64_t p = 0; p < last; ++p)
        m_positions[next[Key(data + p)]++] = static_cast<uint32_t>(p);
}

std::span<const uint32_t> CPairIndex::Positions(unsigned char first, unsigned char second) const {
    if (!IsBuilt())
        return {};
    const unsigned key = first | second << 8;
    return {m_positions.data() + m_starts[key], m_starts[key + 1] - m_starts[key]};
}
