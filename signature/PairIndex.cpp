#include "signature/PairIndex.h"

#include <cstring>

namespace {

constexpr uint64_t MAX_INDEXED = uint64_t{1} << 32;
// Every SAMPLE_STRIDE-th position is counted for the sample.
constexpr uint64_t SAMPLE_STRIDE = 13;

// Bytes 48 8B give 0x8B48; Positions must form its key the same way.
unsigned Key(const unsigned char* at) {
    return at[0] | at[1] << 8;
}

unsigned Key(unsigned char first, unsigned char second) {
    return first | second << 8;
}

} // namespace

CPairIndex::CPairIndex(const unsigned char* data, uint64_t size)
    : m_data(data), m_size(size), m_usable(size >= 2 && size < MAX_INDEXED) {}

void CPairIndex::Sample() const {
    std::call_once(m_sampled, [this] {
        m_sample.assign(65536, 0);
        m_byteSample.assign(256, 0);
        for (uint64_t p = 0; p + 1 < m_size; p += SAMPLE_STRIDE) {
            ++m_sample[Key(m_data + p)];
            ++m_byteSample[m_data[p]];
        }
    });
}

uint64_t CPairIndex::Commonness(unsigned char first, unsigned char second) const {
    if (!m_usable)
        return 0;
    const unsigned key = Key(first, second);
    if (m_whole.load(std::memory_order_acquire))
        return m_starts[key + 1] - m_starts[key];
    Sample();
    return m_sample[key];
}

std::vector<uint32_t> CPairIndex::Scan(unsigned char first, unsigned char second) const {
    // memchr for the rarer byte of the two, then a look at its neighbour.
    Sample();
    const bool byFirst = m_byteSample[first] <= m_byteSample[second];
    const unsigned char sought = byFirst ? first : second;
    std::vector<uint32_t> found;
    const uint64_t last = m_size - 1; // positions 0 .. last - 1 start a pair
    const unsigned char* data = m_data;
    uint64_t from = byFirst ? 0 : 1;
    const uint64_t end = byFirst ? last : m_size;
    while (from < end) {
        const void* hit = std::memchr(data + from, sought, static_cast<size_t>(end - from));
        if (!hit)
            break;
        const uint64_t at = static_cast<const unsigned char*>(hit) - data;
        const uint64_t p = byFirst ? at : at - 1;
        if (data[p] == first && data[p + 1] == second)
            found.push_back(static_cast<uint32_t>(p));
        from = at + 1;
    }
    return found;
}

void CPairIndex::BuildWhole() const {
    // A counting sort by pair: counts, bounds, then the positions in order.
    m_starts.assign(65537, 0);
    const uint64_t last = m_size - 1;
    for (uint64_t p = 0; p < last; ++p)
        ++m_starts[Key(m_data + p) + 1];
    for (size_t k = 1; k < m_starts.size(); ++k)
        m_starts[k] += m_starts[k - 1];
    m_positions.resize(last);
    std::vector<uint32_t> next(m_starts.begin(), m_starts.end() - 1);
    for (uint64_t p = 0; p < last; ++p)
        m_positions[next[Key(m_data + p)]++] = static_cast<uint32_t>(p);
    m_whole.store(true, std::memory_order_release);
}

std::span<const uint32_t> CPairIndex::Positions(unsigned char first, unsigned char second) const {
    if (!m_usable)
        return {};
    const unsigned key = Key(first, second);
    if (!m_whole.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_whole.load(std::memory_order_relaxed)) {
            auto known = m_scanned.find(key);
            if (known != m_scanned.end())
                return known->second;
            if (m_scanned.size() < LAZY_PAIRS) {
                // Nodes stay put as the map grows: the span outlives later insertions.
                return m_scanned.emplace(key, Scan(first, second)).first->second;
            }
            BuildWhole();
        }
    }
    return {m_positions.data() + m_starts[key], m_starts[key + 1] - m_starts[key]};
}
