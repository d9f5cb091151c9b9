#include "image/RangeIndex.h"

#include <algorithm>

void CRangeIndex::Add(uint64_t start, uint64_t size, size_t index) {
    if (size > 0)
        m_ranges.push_back(CRange{start, size, index});
}

void CRangeIndex::Seal() {
    std::sort(m_ranges.begin(), m_ranges.end(),
              [](const CRange& a, const CRange& b) { return a.start < b.start; });
}

std::optional<size_t> CRangeIndex::Find(uint64_t point) const {
    // The last range that starts at or before the point is the only one that can hold it.
    auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), point,
                                  [](uint64_t at, const CRange& r) { return at < r.start; });
    if (after == m_ranges.begin())
        return std::nullopt;
    const CRange& range = *(after - 1);
    if (point - range.start >= range.size)
        return std::nullopt;
    return range.index;
}
